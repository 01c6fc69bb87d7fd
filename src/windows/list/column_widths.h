#pragma once
// Column widths that fit the texts a grid draws. A column is as wide as its caption and the
// widest of its texts need, each text measured in the grid's font, at the precision the text is
// drawn with (a plate "京D55667" draws a fraction of a pixel wider than "京A12345"), plus the
// margins the style leaves either side of a text and the grid line.
//
// A list of a million contracts must still open at once, so on opening only a sample is
// measured: rows spread over all the rows on show (the first, the last and evenly between)
// together with the rows in view. The rows that come into view later, or arrive later, widen
// their columns when needed (widenColumnsToFit); a column is never narrowed by them.
#include <vector>

class QString;
class QTableView;

// The width a column needs to draw the text in full in the grid's font.
int columnWidthFor(const QTableView& grid, const QString& text);

// The rows (view positions) the widths are taken from on opening.
std::vector<int> sampleRows(const QTableView& grid);

// For each column, the width its caption and the texts of the given rows (view positions) need.
std::vector<int> fittingColumnWidths(const QTableView& grid, const std::vector<int>& rows);
// The same over the sampled rows.
std::vector<int> fittingColumnWidths(const QTableView& grid);

// Widens each column that the texts of rows first to last (view positions) do not fit in; no
// column is narrowed.
void widenColumnsToFit(QTableView& grid, int first, int last);
// The same for the rows now in view.
void widenColumnsToFitRowsInView(QTableView& grid);
