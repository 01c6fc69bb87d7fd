#pragma once
// The one table model of the list windows: the rows of a RecordView, one column per field,
// captioned with the field names. A cell's text is made only when the grid asks for it, so a
// grid over 100,000 records costs no more to paint than one over a screenful.
#include "windows/list/record_view.h"

#include <QAbstractTableModel>
#include <QHash>

class RecordSetModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordSetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    const RecordView& view() const { return m_view; }
    // Changes the view (new records, filter, sort) and tells the grid its rows changed.
    template <typename Change> auto change(Change&& changeView)
    {
        beginResetModel();
        struct EndReset
        {
            RecordSetModel* model;
            ~EndReset() { model->endResetModel(); }
        } end{this};
        return changeView(m_view);
    }

    // Rows read further (see RecordView::appendRecords), told to the grid as rows added after the
    // ones it has, so that it keeps its place, its current cell and its column widths.
    void appendRecords(RecordSet more, int firstRow);

    // Rows whose "ID" is a key here show in a colour of their own, with the text as tooltip.
    void setMarks(QHash<qint64, QString> marks);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QString* markOf(int row) const;

    RecordView m_view;
    QHash<qint64, QString> m_marks;
};
