#pragma once
// The clerk's stores and saves: opening the rental editor and the settlement, storing a rent-out
// and a settlement, saving a vehicle and a customer from their lists and renaming the customer
// with the most contracts.
#include <QtGlobal>

class MainWindow;

// Each prints its figures; false when a window did not do what it should. On a chain (branch
// above 0) the cars rented out and saved are the branch's own.
bool contractFigures(MainWindow& main, qint64 branch = 0);
bool saveFigures(MainWindow& main, qint64 branch = 0);
