#include "windows/list/list_window.h"

#include "data/session.h"
#include "windows/list/list_row_refresh.h"
#include "windows/list/record_set_model.h"
#include "windows/window_registry.h"

#include <QTableView>
#include <algorithm>

void ListWindow::DG_Click()
{
    DG_RowColChange();
}

void ListWindow::DG_RowColChange()
{
    if (currentCellPastFirstColumn())
        setColumnText(view().records().field(m_grid->currentIndex().column()).name);
}

void ListWindow::DG_DblClick()
{
    if (m_entry.editor.isEmpty() || !currentCellPastFirstColumn())
        return;
    const RecordSet& rs = view().records();
    const int idColumn = rs.fieldIndex(QStringLiteral("ID"));
    if (idColumn < 0)
        return;
    const int record = view().recordAt(m_grid->currentIndex().row());
    const QString id = rs.text(record, idColumn);
    // A licence or papers row of the due list names no contract.
    if (id.isEmpty())
        return;
    if (openEditor(m_entry.editor, this, QStringLiteral(" ID=") + id, QStringLiteral("当前编辑记录  ID=") + id))
        refreshRecord(record);
}

void ListWindow::refreshRecord(int record)
{
    const RecordSet& rs = view().records();
    const int idColumn = rs.fieldIndex(QStringLiteral("ID"));
    // A list worked out beyond one query is small: it is read again whole; so is a list whose
    // rows are still coming in.
    if (m_entry.load || isReading() || idColumn < 0 || record < 0 || record >= rs.RecordCount() ||
        rs.field(idColumn).kind != FieldKind::Number) {
        DataRefresh();
        return;
    }
    double highest = 0;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        if (!rs.isNull(r, idColumn))
            highest = std::max(highest, rs.number(r, idColumn));
    }
    RecordSet fresh;
    RecordSet added;
    try {
        const QString query = m_listQuery.isEmpty() ? m_entry.sql : m_listQuery;
        // Whole numbers: compared with a double, the server would not use the key's index.
        QVariantList one = m_listParams;
        one << static_cast<qint64>(rs.number(record, idColumn));
        fresh = gCurrentDb().OpenRecordset(QStringLiteral("select * from (%1) q where q.\"ID\"=?").arg(query), one);
        QVariantList later = m_listParams;
        later << static_cast<qint64>(highest);
        added = gCurrentDb().OpenRecordset(
            QStringLiteral("select * from (%1) q where q.\"ID\">? order by q.\"ID\"").arg(query), later);
    } catch (const DbError&) {
        DataRefresh(); // which says what is wrong
        return;
    }
    const std::vector<int> widths = columnWidths();
    const bool refreshed = m_model->change([&](RecordView& v) {
        RecordSet records = v.takeRecords();
        const bool done = refreshRecordIn(records, record, fresh, added);
        v.reset(std::move(records));
        return done;
    });
    if (!refreshed) {
        DataRefresh();
        return;
    }
    fitColumnWidths(widths);
}

bool ListWindow::currentCellPastFirstColumn() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() && current.row() < view().rowCount() && current.column() > 0;
}
