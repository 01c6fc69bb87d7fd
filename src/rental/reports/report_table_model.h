#pragma once
// A report's table in a grid: money with two decimals and "元", figures to the right, the total
// row in bold on grey.
#include "rental/core/reports.h"

#include <QAbstractTableModel>

class ReportTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(const reports::ReportTable* table);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const reports::ReportTable* m_table = nullptr;
};

// The cell as the windows and papers show it: money as "800.10 元", else as the report has it.
QString shownCell(const reports::ReportTable& table, int row, int column);
// Whether the column holds figures, which stand to the right: money, numbers, hours and shares.
bool isFigureColumn(const reports::ReportTable& table, int column);
