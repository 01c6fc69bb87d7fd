#include "windows/list/record_set_model.h"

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
    if (role != Qt::DisplayRole || !index.isValid())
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
