#pragma once
// The clerk's stores and saves: opening the rental editor and the settlement, storing a rent-out
// and a settlement, saving a vehicle and a customer from their lists and renaming the customer
// with the most contracts.
class MainWindow;

// Each prints its figures; false when a window did not do what it should.
bool contractFigures(MainWindow& main);
bool saveFigures(MainWindow& main);
