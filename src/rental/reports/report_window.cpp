#include "rental/reports/report_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/db_error.h"
#include "data/office_table.h"
#include "data/session.h"
#include "rental/reports/report_chart.h"
#include "windows/list/paper_printer.h"
#include "windows/list/print_recordset.h"
#include "windows/support/window_utils.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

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

QTableView* makeGrid(QWidget* parent, const char* name, RecordSetModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

// A table of the paper: the header row, then the records, numbers to the right.
QString tableHtml(const RecordSet& rs)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    for (int c = 0; c < rs.fieldCount(); ++c)
        html += QStringLiteral("<th>%1</th>").arg(rs.field(c).name.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < rs.RecordCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < rs.fieldCount(); ++c) {
            const bool number = rs.field(c).kind == FieldKind::Number;
            html += QStringLiteral("<td%1>%2</td>")
                        .arg(number ? QStringLiteral(" align=\"right\"") : QString(), rs.text(r, c).toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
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

    const QDate today = currentDateTime().date();
    auto* period = new QHBoxLayout;
    if (kind == ReportKind::Daily) {
        m_from = makeDatePicker(this, "dtpDate", today);
        auto* label = new QLabel(QStringLiteral("日期(&D)"), this);
        label->setBuddy(m_from);
        period->addWidget(label);
        period->addWidget(m_from);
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
        m_chart->setMinimumHeight(220);
        splitter->addWidget(m_chart);
    }
    m_model = new RecordSetModel(this);
    m_grid = makeGrid(splitter, "DG", m_model);
    splitter->addWidget(m_grid);
    if (kind == ReportKind::Daily || kind == ReportKind::Utilisation) {
        auto* second = new QWidget(splitter);
        auto* secondLayout = new QVBoxLayout(second);
        secondLayout->setContentsMargins(0, 0, 0, 0);
        m_secondTitle = new QLabel(second);
        m_secondModel = new RecordSetModel(this);
        m_second = makeGrid(second, "DG2", m_secondModel);
        secondLayout->addWidget(m_secondTitle);
        secondLayout->addWidget(m_second);
        splitter->addWidget(second);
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
    o.from = m_from->date();
    o.to = m_to ? m_to->date() : o.from;
    if (m_bucket)
        o.by = static_cast<reports::Bucket>(m_bucket->currentData().toInt());
    o.now = currentDateTime();
    return o;
}

QString ReportWindow::periodText() const
{
    const reports::ReportOptions o = options();
    const QString from = o.from.toString(QStringLiteral("yyyy-MM-dd"));
    return o.from == o.to ? from : from + QStringLiteral(" 至 ") + o.to.toString(QStringLiteral("yyyy-MM-dd"));
}

void ReportWindow::cmdRefresh_Click()
{
    const reports::ReportOptions o = options();
    if (o.to < o.from) {
        ShowMsg(QStringLiteral("结束日期不能早于开始日期!"), vbInformation);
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
    m_tables = std::move(tables);
    m_model->change([&](RecordView& v) { v.reset(m_tables.front().records); });
    m_grid->resizeColumnsToContents();
    if (m_second && m_tables.size() > 1) {
        m_secondTitle->setText(m_tables[1].title);
        m_secondModel->change([&](RecordView& v) { v.reset(m_tables[1].records); });
        m_second->resizeColumnsToContents();
    }
    if (m_chart) {
        QChart* old = m_chart->chart();
        m_chart->setChart(makeBarChart(chartBarsOf(m_kind, m_tables.front().records),
                                       QStringLiteral("%1 %2").arg(reports::reportCaption(m_kind), periodText())));
        delete old;
    }
}

void ReportWindow::cmdPrint_Click()
{
    if (m_tables.empty() || m_tables.front().records.isEmpty()) {
        ShowMsg(QStringLiteral("没有可以打印的记录!"), vbInformation);
        return;
    }
    PrintRecordset(m_tables.front().records, reports::reportCaption(m_kind));
}

QString ReportWindow::chartPageHtml() const
{
    QString office;
    try {
        office = readOfficeDetails(gCurrentDb()).name;
    } catch (const DbError&) {
        // The paper goes without the office's name rather than not at all.
    }
    QString html = QStringLiteral("<html><body>");
    if (!office.isEmpty())
        html += QStringLiteral("<h2 align=\"center\">%1</h2>").arg(office.toHtmlEscaped());
    html += QStringLiteral("<h3 align=\"center\">%1 (%2)</h3>")
                .arg(reports::reportCaption(m_kind).toHtmlEscaped(), periodText().toHtmlEscaped());
    if (m_chart)
        html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"520\"></p>").arg(kChartImage);
    for (const reports::ReportTable& t : m_tables) {
        if (m_tables.size() > 1)
            html += QStringLiteral("<h4>%1</h4>").arg(t.title.toHtmlEscaped());
        html += tableHtml(t.records);
    }
    return html + QStringLiteral("</body></html>");
}

void ReportWindow::cmdPrintChart_Click()
{
    if (m_tables.empty())
        return;
    PaperImages images;
    if (m_chart) {
        // Drawn again at a size of its own, so the paper does not depend on the window's.
        QChartView view(makeBarChart(chartBarsOf(m_kind, m_tables.front().records),
                                     QStringLiteral("%1 %2").arg(reports::reportCaption(m_kind), periodText())));
        view.setRenderHint(QPainter::Antialiasing);
        view.resize(640, 360);
        images.append({kChartImage, view.grab().toImage()});
    }
    printPaper(PaperDocument{chartPageHtml(), reports::reportCaption(m_kind), QString(), images}, this);
}

void registerReportWindows()
{
    for (const ReportKind kind :
         {ReportKind::Daily, ReportKind::Revenue, ReportKind::Utilisation, ReportKind::Customers})
        registerChildWindow(ReportWindow::windowName(kind), [kind]() -> QWidget* { return new ReportWindow(kind); });
}
