#include "rental/reports/report_table_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

QString shownCell(const reports::ReportTable& table, int row, int column)
{
    const QString text = table.cellText(row, column);
    if (table.isMoney(column) && !text.isEmpty())
        return text + QStringLiteral(" 元");
    return text;
}

bool isFigureColumn(const reports::ReportTable& table, int column)
{
    if (table.isMoney(column) || table.records.field(column).kind == FieldKind::Number)
        return true;
    const QString name = table.records.field(column).name;
    return name.endsWith(QStringLiteral("小时")) || name.endsWith(QStringLiteral("(%)")) ||
           name == QStringLiteral("名次");
}

void ReportTableModel::setTable(const reports::ReportTable* table)
{
    beginResetModel();
    m_table = table;
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->records.RecordCount();
}

int ReportTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->records.fieldCount();
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_table || !index.isValid())
        return QVariant();
    const bool total = m_table->totalRow && index.row() == m_table->records.RecordCount() - 1;
    switch (role) {
    case Qt::DisplayRole:
        return shownCell(*m_table, index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (isFigureColumn(*m_table, index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
        if (total) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case Qt::BackgroundRole:
        return total ? QVariant(QBrush(QColor(232, 232, 232))) : QVariant();
    default:
        return QVariant();
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString();
    if (section < 0 || section >= m_table->records.fieldCount())
        return QVariant();
    return m_table->records.field(section).name;
}
