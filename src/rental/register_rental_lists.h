#pragma once
// What the rental rules give the generic list windows: the due list's rows, and the marks of a
// customer who may not rent and of a car whose papers are due.
void registerRentalLists();
