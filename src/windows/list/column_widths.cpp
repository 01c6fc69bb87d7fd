#include "windows/list/column_widths.h"

#include "windows/list/record_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace {

constexpr int kSpread = 400;      // rows evenly spread over the rows on show
constexpr int kMeasured = 3;      // the widest texts of a column, measured as the grid sizes a cell
constexpr int kViewRowsMax = 200; // rows in view, at most

// How wide a sampled text draws in the grid's font (texts of equal length can differ a lot:
// "京D556..." against "京A12345"); -1 for an empty cell.
int drawnWidth(const QFontMetrics& metrics, const RecordSet& rs, int record, int column)
{
    if (rs.isNull(record, column))
        return -1;
    switch (rs.field(column).kind) {
    case FieldKind::Number:
    case FieldKind::Date:
        return metrics.horizontalAdvance(rs.text(record, column));
    default:
        return metrics.horizontalAdvance(QString::fromUtf8(rs.utf8(record, column)));
    }
}

} // namespace

std::vector<int> sampleRows(const QTableView& grid, const RecordView& view)
{
    const int n = view.rowCount();
    std::vector<int> rows;
    if (n == 0)
        return rows;
    if (n <= kSpread) {
        rows.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            rows[static_cast<size_t>(i)] = i;
        return rows;
    }
    rows.reserve(kSpread + kViewRowsMax);
    for (int i = 0; i < kSpread; ++i)
        rows.push_back(static_cast<int>(static_cast<long long>(i) * (n - 1) / (kSpread - 1)));
    // The rows in view (before the grid is first laid out, the first screenful).
    const int top = std::max(0, grid.rowAt(0));
    int bottom = grid.rowAt(grid.viewport()->height() - 1);
    if (bottom < 0)
        bottom = top + 60;
    bottom = std::min({bottom, n - 1, top + kViewRowsMax - 1});
    for (int r = top; r <= bottom; ++r)
        rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<int> fittingColumnWidths(const QTableView& grid, const RecordView& view)
{
    const RecordSet& rs = view.records();
    const int columns = rs.fieldCount();
    const std::vector<int> rows = sampleRows(grid, view);
    const QHeaderView* header = grid.horizontalHeader();
    const QAbstractItemModel* model = grid.model();
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    const QFontMetrics metrics(grid.font());
    struct Candidate
    {
        int drawn;
        int row;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(rows.size());
    for (int c = 0; c < columns; ++c) {
        candidates.clear();
        for (const int row : rows) {
            const int drawn = drawnWidth(metrics, rs, view.recordAt(row), c);
            if (drawn >= 0)
                candidates.push_back({drawn, row});
        }
        const size_t measured = std::min<size_t>(candidates.size(), kMeasured);
        std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(measured),
                          candidates.end(), [](const Candidate& a, const Candidate& b) { return a.drawn > b.drawn; });
        int content = 0;
        for (size_t i = 0; i < measured; ++i)
            content = std::max(content, grid.sizeHintForIndex(model->index(candidates[i].row, c)).width());
        // As the grid sizes a column to its contents: the cells, one pixel of grid line, the
        // caption.
        if (content > 0 && grid.showGrid())
            content += 1;
        widths[static_cast<size_t>(c)] = std::max(content, header->isHidden() ? 0 : header->sectionSizeHint(c));
    }
    return widths;
}
