#pragma once
// The rental contract editor, the return settlement, the booking windows and what the rental
// rules give the list windows.
void registerRentalWindows();
