#pragma once
// One of the owner's reports as a child window of the main window: its period (the day's cash a
// single date, default today; the others from/to, default this month), the chart where it says
// more than the table, the table, and 打印(&P) (the table to a workbook) and 打印图表 (chart and
// table on A4 as a PDF, the office's name at the top).
#include "rental/core/reports.h"
#include "windows/list/record_set_model.h"

#include <QWidget>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

class ReportWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportWindow(reports::ReportKind kind, QWidget* parent = nullptr);

    reports::ReportKind kind() const { return m_kind; }
    // The options the pickers stand at.
    reports::ReportOptions options() const;
    const std::vector<reports::ReportTable>& tables() const { return m_tables; }

    // The window's name: "frm日结Report" and so on.
    static QString windowName(reports::ReportKind kind);

public Q_SLOTS:
    void cmdRefresh_Click();
    void cmdPrint_Click();
    void cmdPrintChart_Click();

private:
    QString periodText() const;
    QString chartPageHtml() const;

    reports::ReportKind m_kind;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_bucket = nullptr;
    QChartView* m_chart = nullptr;
    QTableView* m_grid = nullptr;
    QTableView* m_second = nullptr;
    QLabel* m_secondTitle = nullptr;
    RecordSetModel* m_model = nullptr;
    RecordSetModel* m_secondModel = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_printChart = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<reports::ReportTable> m_tables;
};

void registerReportWindows();
