#pragma once
// The rental contract editor and the return settlement.
void registerRentalWindows();
