#include "windows/list/record_set_model.h"

#include <QColor>

void RecordSetModel::setMarks(QHash<qint64, QString> marks)
{
    m_marks = std::move(marks);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::BackgroundRole, Qt::ToolTipRole});
}

void RecordSetModel::appendRecords(RecordSet more, int firstRow)
{
    const int before = rowCount();
    const int after = firstRow + more.RecordCount();
    // The first rows bring the columns: the grid starts over.
    if (columnCount() == 0 || firstRow > before || after < before) {
        change([&](RecordView& v) { v.appendRecords(std::move(more), firstRow); });
        return;
    }
    // The rows from firstRow to before come again as they were (an early look made whole).
    if (after == before) {
        m_view.appendRecords(std::move(more), firstRow);
        return;
    }
    beginInsertRows(QModelIndex(), before, after - 1);
    m_view.appendRecords(std::move(more), firstRow);
    endInsertRows();
}

const QString* RecordSetModel::markOf(int row) const
{
    if (m_marks.isEmpty())
        return nullptr;
    const RecordSet& rs = m_view.records();
    const int idColumn = rs.fieldIndex(QStringLiteral("ID"));
    if (idColumn < 0)
        return nullptr;
    const int record = m_view.recordAt(row);
    if (rs.isNull(record, idColumn))
        return nullptr;
    const auto found = m_marks.constFind(static_cast<qint64>(rs.number(record, idColumn)));
    return found == m_marks.constEnd() ? nullptr : &found.value();
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_view.rowCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_view.records().fieldCount();
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::BackgroundRole || role == Qt::ToolTipRole) {
        const QString* mark = markOf(index.row());
        if (!mark)
            return QVariant();
        return role == Qt::ToolTipRole ? QVariant(*mark) : QVariant(QColor(255, 214, 214));
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    return m_view.records().text(m_view.recordAt(index.row()), index.column());
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // The rows have a plain record selector, no numbers.
    if (orientation == Qt::Vertical)
        return QString();
    if (section < 0 || section >= m_view.records().fieldCount())
        return QVariant();
    return m_view.records().field(section).name;
}
