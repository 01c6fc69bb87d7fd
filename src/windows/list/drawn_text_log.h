#pragma once
// What the list grids draw, cell by cell, written to the file that CARRENTAL_DRAWN_TEXTS names:
// the window, the column, its width, the text, the width the text needs in the font it is drawn
// in, the room the cell gives it and whether it was cut. The end-to-end run sets the variable
// to see on a real display, in the fonts found there, that no text is cut; without it the grid
// draws as always.
class QTableView;

// Puts the log on the grid when the variable is set.
void logDrawnTexts(QTableView* grid);
