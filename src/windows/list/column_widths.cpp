#include "windows/list/column_widths.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kSpread = 400;      // rows evenly spread over the rows on show
constexpr int kViewRowsMax = 200; // rows in view, at most

// What a cell adds to its text's width: the margins the style leaves either side of an item
// view's text, and one pixel of grid line.
int cellExtra(const QTableView& grid)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return 2 * margin + (grid.showGrid() ? 1 : 0);
}

int textWidth(const QFontMetricsF& metrics, const QString& text)
{
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
}

// The rows in view: from the top row to the last one the viewport shows (before the grid is
// first laid out, the first screenful), at most kViewRowsMax.
std::pair<int, int> rowsInView(const QTableView& grid, int rowCount)
{
    const int top = std::max(0, grid.rowAt(0));
    int bottom = grid.rowAt(grid.viewport()->height() - 1);
    if (bottom < 0)
        bottom = top + 60;
    bottom = std::min({bottom, rowCount - 1, top + kViewRowsMax - 1});
    return {top, bottom};
}

} // namespace

int columnWidthFor(const QTableView& grid, const QString& text)
{
    return textWidth(QFontMetricsF(grid.font()), text) + cellExtra(grid);
}

std::vector<int> sampleRows(const QTableView& grid)
{
    const int n = grid.model() ? grid.model()->rowCount() : 0;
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
    const auto [top, bottom] = rowsInView(grid, n);
    for (int r = top; r <= bottom; ++r)
        rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<int> fittingColumnWidths(const QTableView& grid, const std::vector<int>& rows)
{
    const QAbstractItemModel* model = grid.model();
    const QHeaderView* header = grid.horizontalHeader();
    const int columns = model ? model->columnCount() : 0;
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    const QFontMetricsF metrics(grid.font());
    const int extra = cellExtra(grid);
    for (int c = 0; c < columns; ++c) {
        int widest = -1;
        for (const int row : rows) {
            const QString text = model->data(model->index(row, c)).toString();
            if (!text.isEmpty())
                widest = std::max(widest, textWidth(metrics, text));
        }
        const int content = widest < 0 ? 0 : widest + extra;
        widths[static_cast<size_t>(c)] = std::max(content, header->isHidden() ? 0 : header->sectionSizeHint(c));
    }
    return widths;
}

std::vector<int> fittingColumnWidths(const QTableView& grid)
{
    return fittingColumnWidths(grid, sampleRows(grid));
}

void widenColumnsToFit(QTableView& grid, int first, int last)
{
    const int n = grid.model() ? grid.model()->rowCount() : 0;
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (first > last)
        return;
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(last - first + 1));
    for (int r = first; r <= last; ++r)
        rows.push_back(r);
    const std::vector<int> fitting = fittingColumnWidths(grid, rows);
    QHeaderView* header = grid.horizontalHeader();
    for (int c = 0; c < static_cast<int>(fitting.size()) && c < header->count(); ++c) {
        if (header->sectionSize(c) < fitting[static_cast<size_t>(c)])
            header->resizeSection(c, fitting[static_cast<size_t>(c)]);
    }
}

void widenColumnsToFitRowsInView(QTableView& grid)
{
    const int n = grid.model() ? grid.model()->rowCount() : 0;
    if (n == 0)
        return;
    const auto [top, bottom] = rowsInView(grid, n);
    widenColumnsToFit(grid, top, bottom);
}
