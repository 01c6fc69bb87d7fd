#include "rental/reports/report_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/db_error.h"
#include "data/office_table.h"
#include "data/session.h"
#include "data/workstation_branch.h"
#include "rental/reports/report_chart.h"
#include "rental/reports/report_paper.h"
#include "rental/reports/report_table_model.h"
#include "rental/reports/report_workbook.h"
#include "windows/list/paper_printer.h"
#include "windows/list/print_recordset.h"
#include "windows/support/window_utils.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using reports::ReportKind;

QDateEdit* makeDatePicker(QWidget* parent, const char* name, const QDate& date)
{
    auto* picker = new QDateEdit(date, parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QTableView* makeGrid(QWidget* parent, const char* name, ReportTableModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->hide();
    return grid;
}

// A grid with its table's title above it.
QWidget* titledGrid(QWidget* parent, const char* name, ReportTableModel* model, QTableView** grid, QLabel** title)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    *title = new QLabel(box);
    *grid = makeGrid(box, name, model);
    layout->addWidget(*title);
    layout->addWidget(*grid);
    return box;
}

const QString kChartImage = QStringLiteral("report-chart.png");

struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QString ReportWindow::windowName(ReportKind kind)
{
    return QStringLiteral("frm%1Report").arg(reports::reportCaption(kind));
}

ReportWindow::ReportWindow(ReportKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setObjectName(windowName(kind));
    setWindowTitle(reports::reportCaption(kind));

    const QDateTime now = currentDateTime();
    const QDate today = now.date();
    auto* period = new QHBoxLayout;
    if (kind == ReportKind::Daily) {
        m_from = makeDatePicker(this, "dtpDate", today);
        auto* label = new QLabel(QStringLiteral("日期(&D)"), this);
        label->setBuddy(m_from);
        period->addWidget(label);
        period->addWidget(m_from);
    } else if (kind == ReportKind::Holdings) {
        m_at = new QDateTimeEdit(QDateTime(today, QTime(now.time().hour(), now.time().minute())), this);
        m_at->setObjectName(QStringLiteral("dtpAt"));
        m_at->setCalendarPopup(true);
        m_at->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        auto* label = new QLabel(QStringLiteral("截至(&T)"), this);
        label->setBuddy(m_at);
        period->addWidget(label);
        period->addWidget(m_at);
    } else {
        const QDate first(today.year(), today.month(), 1);
        m_from = makeDatePicker(this, "dtpFrom", first);
        m_to = makeDatePicker(this, "dtpTo", first.addMonths(1).addDays(-1));
        auto* fromLabel = new QLabel(QStringLiteral("从(&M)"), this);
        fromLabel->setBuddy(m_from);
        auto* toLabel = new QLabel(QStringLiteral("到(&O)"), this);
        toLabel->setBuddy(m_to);
        period->addWidget(fromLabel);
        period->addWidget(m_from);
        period->addWidget(toLabel);
        period->addWidget(m_to);
    }
    if (kind == ReportKind::Revenue) {
        m_bucket = new QComboBox(this);
        m_bucket->setObjectName(QStringLiteral("cboBucket"));
        m_bucket->addItem(QStringLiteral("按日"), static_cast<int>(reports::Bucket::Day));
        m_bucket->addItem(QStringLiteral("按周"), static_cast<int>(reports::Bucket::Week));
        m_bucket->addItem(QStringLiteral("按月"), static_cast<int>(reports::Bucket::Month));
        m_bucket->setCurrentIndex(0);
        auto* label = new QLabel(QStringLiteral("汇总(&B)"), this);
        label->setBuddy(m_bucket);
        period->addWidget(label);
        period->addWidget(m_bucket);
    }
    // A chain's counter reports its own branch; the whole chain one click away.
    if (workstationBranch().chain && workstationBranch().id > 0) {
        m_allBranches = new QCheckBox(kAllBranches, this);
        m_allBranches->setObjectName(QStringLiteral("chkAllBranches"));
        period->addWidget(m_allBranches);
        connect(m_allBranches, &QCheckBox::clicked, this, [this] {
            showBranchCaption();
            cmdRefresh_Click();
        });
        showBranchCaption();
    }
    m_refresh = makeCommandButton(this, "cmdRefresh", QStringLiteral("刷新(&R)"));
    m_print = makeCommandButton(this, "cmdPrint", QStringLiteral("打印(&P)"));
    m_printChart = makeCommandButton(this, "cmdPrintChart", QStringLiteral("打印图表"));
    m_close = makeCommandButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    period->addWidget(m_refresh);
    period->addStretch();
    period->addWidget(m_print);
    period->addWidget(m_printChart);
    period->addWidget(m_close);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    if (hasChart(kind)) {
        m_chart = new QChartView(splitter);
        m_chart->setObjectName(QStringLiteral("chtReport"));
        m_chart->setRenderHint(QPainter::Antialiasing);
        m_chart->setMinimumHeight(240);
        splitter->addWidget(m_chart);
    }
    m_model = new ReportTableModel(this);
    splitter->addWidget(titledGrid(splitter, "DG", m_model, &m_grid, &m_firstTitle));
    if (kind != ReportKind::Customers) {
        m_secondModel = new ReportTableModel(this);
        splitter->addWidget(titledGrid(splitter, "DG2", m_secondModel, &m_second, &m_secondTitle));
    }

    splitter->setStretchFactor(0, 3);
    for (int i = 1; i < splitter->count(); ++i)
        splitter->setStretchFactor(i, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(splitter, 1);

    connect(m_refresh, &QPushButton::clicked, this, &ReportWindow::cmdRefresh_Click);
    connect(m_print, &QPushButton::clicked, this, &ReportWindow::cmdPrint_Click);
    connect(m_printChart, &QPushButton::clicked, this, &ReportWindow::cmdPrintChart_Click);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close(); // the child window's frame
        else
            close();
    });
    cmdRefresh_Click();
}

reports::ReportOptions ReportWindow::options() const
{
    reports::ReportOptions o;
    o.kind = m_kind;
    if (m_at) {
        o.now = m_at->dateTime();
        o.branch = reportBranch();
        return o;
    }
    o.from = m_from->date();
    o.to = m_to ? m_to->date() : o.from;
    if (m_bucket)
        o.by = static_cast<reports::Bucket>(m_bucket->currentData().toInt());
    o.now = currentDateTime();
    o.branch = reportBranch();
    return o;
}

std::optional<qint64> ReportWindow::reportBranch() const
{
    if (!m_allBranches || m_allBranches->isChecked())
        return std::nullopt;
    return workstationBranch().id;
}

QString ReportWindow::branchText() const
{
    if (!m_allBranches)
        return QString();
    return m_allBranches->isChecked() ? kAllBranches : workstationBranch().name;
}

void ReportWindow::showBranchCaption()
{
    setWindowTitle(reports::reportCaption(m_kind) + QStringLiteral("  [") + branchText() + QLatin1Char(']'));
    StampCaptions();
}

QString ReportWindow::periodText() const
{
    const reports::ReportOptions o = options();
    // A chain's report says whose it is.
    const QString branch = m_allBranches ? QStringLiteral("  ") + branchText() : QString();
    if (m_at)
        return QStringLiteral("截至 ") + o.now.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + branch;
    const QString from = o.from.toString(QStringLiteral("yyyy-MM-dd"));
    return (o.from == o.to ? from : from + QStringLiteral(" 至 ") + o.to.toString(QStringLiteral("yyyy-MM-dd"))) +
           branch;
}

void ReportWindow::cmdRefresh_Click()
{
    const reports::ReportOptions o = options();
    if (const QString problem = reports::periodProblem(o); !problem.isEmpty()) {
        ShowMsg(problem + QLatin1Char('!'), vbInformation);
        return;
    }
    std::vector<reports::ReportTable> tables;
    try {
        WaitCursor wait;
        tables = reports::computeReport(gCurrentDb(), o);
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("无法计算报表: ") + e.message(), vbInformation);
        return;
    }
    m_model->setTable(nullptr);
    if (m_secondModel)
        m_secondModel->setTable(nullptr);
    m_tables = std::move(tables);
    m_firstTitle->setText(m_tables.front().title);
    m_model->setTable(&m_tables.front());
    m_grid->resizeColumnsToContents();
    if (m_second && m_tables.size() > 1) {
        m_secondTitle->setText(m_tables[1].title);
        m_secondModel->setTable(&m_tables[1]);
        m_second->resizeColumnsToContents();
    }
    if (m_chart) {
        QChart* old = m_chart->chart();
        const ChartBars bars = chartBarsOf(m_kind, m_tables.front());
        m_chart->setMinimumHeight(chartHeightFor(bars));
        m_chart->setChart(
            makeBarChart(bars, QStringLiteral("%1 %2").arg(reports::reportCaption(m_kind), periodText())));
        delete old;
    }
}

QString ReportWindow::officeName() const
{
    try {
        return readOfficeDetails(gCurrentDb()).name;
    } catch (const DbError&) {
        // The paper goes without the office's name rather than not at all.
        return QString();
    }
}

void ReportWindow::cmdPrint_Click()
{
    if (m_tables.empty()) {
        ShowMsg(QStringLiteral("没有可以打印的记录!"), vbInformation);
        return;
    }
    const QString caption = reports::reportCaption(m_kind);
    QString error;
    const QString path = reservePrintFile(caption, QStringLiteral(".xlsx"), &error);
    bool written = false;
    if (!path.isEmpty()) {
        WaitCursor wait;
        written = writeReportWorkbook({officeName(), caption, periodText(), &m_tables}, path, &error);
    }
    if (!written) {
        if (!path.isEmpty())
            QFile::remove(path);
        ShowMsg(QStringLiteral("打印失败: ") + error, vbInformation);
        return;
    }
    if (!openPrintedFile(path))
        ShowMsg(QStringLiteral("没有找到可以打开电子表格的程序。\n文件已保存在: ") + QDir::toNativeSeparators(path),
                vbInformation);
}

void ReportWindow::cmdPrintChart_Click()
{
    if (m_tables.empty())
        return;
    PaperImages images;
    if (m_chart) {
        // Drawn again at a size of its own, so the paper does not depend on the window's.
        const ChartBars bars = chartBarsOf(m_kind, m_tables.front());
        QChartView view(makeBarChart(bars, QStringLiteral("%1 %2").arg(reports::reportCaption(m_kind), periodText())));
        view.setRenderHint(QPainter::Antialiasing);
        view.resize(720, std::max(400, chartHeightFor(bars)));
        images.append({kChartImage, view.grab().toImage()});
    }
    const ReportPaper paper{officeName(), reports::reportCaption(m_kind),
                            periodText(), m_chart ? kChartImage : QString(),
                            m_kind,       &m_tables};
    printPaper(PaperDocument{reportPaperHtml(paper), reports::reportCaption(m_kind), QString(), images}, this);
}

void registerReportWindows()
{
    for (const ReportKind kind :
         {ReportKind::Daily, ReportKind::Revenue, ReportKind::Utilisation, ReportKind::Customers, ReportKind::Holdings})
        registerChildWindow(ReportWindow::windowName(kind), [kind]() -> QWidget* { return new ReportWindow(kind); });
}
