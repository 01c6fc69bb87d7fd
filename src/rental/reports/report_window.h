#pragma once
// One of the owner's reports as a child window of the main window: its period (the day's cash a
// single date, default today; the holdings a moment, default now; the others from/to, default
// this month), the chart where it says more than the table, the tables (money with two decimals
// and 元 to the right, the total row in bold), and 打印(&P) (the report to a workbook: title,
// period, every table) and 打印图表 (chart and tables on A4 as a PDF, the office's name at the
// top, each table's header repeated on every page).
#include "rental/core/reports.h"

#include <QWidget>

class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableView;
class ReportTableModel;

class ReportWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportWindow(reports::ReportKind kind, QWidget* parent = nullptr);

    reports::ReportKind kind() const { return m_kind; }
    // The options the pickers stand at.
    reports::ReportOptions options() const;
    const std::vector<reports::ReportTable>& tables() const { return m_tables; }
    // "2026-12-31", "2026-12-01 至 2026-12-31", "截至 2026-12-25 12:00"; on a chain followed by the
    // branch or "全部网点".
    QString periodText() const;

    // The window's name: "frm日结Report" and so on.
    static QString windowName(reports::ReportKind kind);

public Q_SLOTS:
    void cmdRefresh_Click();
    void cmdPrint_Click();
    void cmdPrintChart_Click();

private:
    // On a chain: this workstation's branch, or nothing for the whole chain; and its name.
    std::optional<qint64> reportBranch() const;
    QString branchText() const;
    void showBranchCaption();
    QString officeName() const;

    reports::ReportKind m_kind;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QDateTimeEdit* m_at = nullptr;
    QComboBox* m_bucket = nullptr;
    QCheckBox* m_allBranches = nullptr; // chkAllBranches, on a chain only
    QChartView* m_chart = nullptr;
    QTableView* m_grid = nullptr;
    QTableView* m_second = nullptr;
    QLabel* m_firstTitle = nullptr;
    QLabel* m_secondTitle = nullptr;
    ReportTableModel* m_model = nullptr;
    ReportTableModel* m_secondModel = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_printChart = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<reports::ReportTable> m_tables;
};

void registerReportWindows();
