#pragma once
// Column widths that fit the texts of a grid over a record view, without measuring every row:
// a list of a million contracts must still open at once. The rows measured are a sample spread
// over all the rows on show (the first, the last and evenly between) together with the rows in
// view; their texts are measured in the grid's font, and the few widest of each column are
// sized as the grid sizes a cell.
#include <vector>

class QTableView;
class RecordView;

// The rows (view positions) the widths are taken from.
std::vector<int> sampleRows(const QTableView& grid, const RecordView& view);

// For each column, the width its caption and its sampled texts need, as the grid itself would
// size the column to its contents.
std::vector<int> fittingColumnWidths(const QTableView& grid, const RecordView& view);
