#include "windows/list/list_window.h"

#include "common/prompts.h"
#include "windows/list/column_widths.h"
#include "windows/list/print_recordset.h"
#include "windows/list/record_set_model.h"
#include "windows/support/window_utils.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <vector>

void ListWindow::fillColumnList()
{
    // The column list is filled once, from the opening's result (or, when the opening failed,
    // from the first result there is); later refreshes leave it alone.
    if (m_combo->count() == 0 && view().records().fieldCount() > 0) {
        const QString typed = m_combo->currentText();
        const RecordSet& rs = view().records();
        for (int i = 0; i < rs.fieldCount(); ++i)
            m_combo->addItem(rs.field(i).name);
        m_combo->setCurrentIndex(-1);
        if (m_combo->isEditable())
            m_combo->setEditText(typed);
    }
}

std::vector<int> ListWindow::columnWidths() const
{
    const QHeaderView* header = m_grid->horizontalHeader();
    std::vector<int> widths;
    for (int c = 0; c < header->count(); ++c)
        widths.push_back(header->sectionSize(c));
    return widths;
}

void ListWindow::fitColumnWidths(const std::vector<int>& before)
{
    // The grid forgets its column widths when its rows are replaced. A first result gets widths
    // from a sample spread over all its rows; later a column keeps the operator's width and is
    // widened, never narrowed, when the rows now on show hold a longer text.
    QHeaderView* header = m_grid->horizontalHeader();
    if (header->count() == 0)
        return;
    const std::vector<int> fitting = fittingColumnWidths(*m_grid);
    const bool first = static_cast<int>(before.size()) != header->count();
    for (int c = 0; c < header->count(); ++c) {
        const int fit = fitting[static_cast<size_t>(c)];
        header->resizeSection(c, first ? fit : std::max(before[static_cast<size_t>(c)], fit));
    }
}

void ListWindow::changeView(const std::function<void(RecordView&)>& change)
{
    const std::vector<int> widths = columnWidths();
    m_model->change([&](RecordView& v) { change(v); });
    fitColumnWidths(widths);
}

void ListWindow::cmdFilter_Click()
{
    const QString column = m_combo->currentText();
    if (column.isEmpty())
        return;
    const QString value = m_value->text();
    if (waitForAllRows(QStringLiteral("筛选"), [this, column, value] {
            setColumnText(column);
            m_value->setText(value);
            cmdFilter_Click();
        }))
        return;
    switch (view().checkFilter(column, value)) {
    case RecordView::FilterResult::Applied:
        changeView([&](RecordView& v) { v.setFilter(column, value); });
        break;
    case RecordView::FilterResult::BadValue:
        ShowMsg(QStringLiteral("请输入查询条件"), vbInformation);
        m_value->setFocus(Qt::OtherFocusReason);
        break;
    case RecordView::FilterResult::NoSuchColumn:
        ShowMsg(QStringLiteral("找不到列: ") + column.trimmed(), vbInformation);
        break;
    case RecordView::FilterResult::NotFilterable:
        break;
    }
}

void ListWindow::cmdPrint_Click()
{
    if (ShowMsg(QStringLiteral("是否打印?"), vbYesNo + vbQuestion) == vbNo)
        return;
    if (waitForAllRows(QStringLiteral("打印"), [this] { PrintRecordset(view().records(), view().rows(), m_caption); }))
        return;
    PrintRecordset(view().records(), view().rows(), m_caption);
}

void ListWindow::cmdClose_Click()
{
    stopReading();
    m_model->change([](RecordView& v) { v.reset(RecordSet()); });
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void ListWindow::DG_HeadClick(int column)
{
    if (column < 0 || column >= view().records().fieldCount())
        return;
    setColumnText(view().records().field(column).name);
    if (waitForAllRows(QStringLiteral("排序"), [this, column] { DG_HeadClick(column); }))
        return;
    // One direction for the whole window: the first click sorts ascending, each further click
    // flips it, whichever column is clicked.
    const bool ascending = tagOf(m_print) != kAscending;
    setTag(m_print, ascending ? kAscending : kDescending);
    changeView([&](RecordView& v) { v.sort(column, ascending); });
}

void ListWindow::setColumnText(const QString& name)
{
    if (m_combo->isEditable()) {
        m_combo->setEditText(name);
        return;
    }
    const int at = m_combo->findText(name, Qt::MatchExactly);
    if (at >= 0)
        m_combo->setCurrentIndex(at);
}
