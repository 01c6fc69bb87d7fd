// The report windows on the reports' office (see report_fixture.h): opened from the menu, their
// tables equal to what carrental-db report prints for the same period (money with 元 and to the
// right, the total row in bold), their chart's bars equal to the table with an amount axis in
// even steps titled with its unit, the workbook holding the title, period and every table, and
// the paper repeating a long table's header on each page. With CARRENTAL_SCREENSHOTS set to a
// folder, each window is also saved there as a picture.
#include "app/main_window.h"
#include "app/register_windows.h"
#include "common/utilities.h"
#include "rental/report_fixture.h"
#include "rental/reports/report_chart.h"
#include "rental/reports/report_window.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/print_recordset.h"
#include "windows/list/xlsx_sheet.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <cmath>

using reports::ReportKind;
Q_DECLARE_METATYPE(reports::ReportKind)

namespace {

// The grid as the command prints a table: header, then the rows, tab-separated, the 元 after an
// amount left out.
QString gridText(QTableView* grid)
{
    const QAbstractItemModel* m = grid->model();
    QStringList header;
    for (int c = 0; c < m->columnCount(); ++c)
        header << m->headerData(c, Qt::Horizontal).toString();
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) {
            QString cell = m->index(r, c).data().toString();
            if (cell.endsWith(QStringLiteral(" 元")))
                cell.chop(2);
            cells << cell;
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString commandOutput(const QStringList& args)
{
    QProcess command;
    command.start(qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db"), args);
    if (!command.waitForFinished(60000) || command.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(command.readAllStandardError());
    return QString::fromUtf8(command.readAllStandardOutput());
}

int column(QTableView* grid, const QString& name)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == name)
            return c;
    }
    return -1;
}

} // namespace

class TestReportWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { registerAllWindows(); }
    void cleanup() { setClock({}); }

    // A fleet too large to draw every car: the busiest half at the top, the least used (the idle
    // ones) at the bottom.
    void manyCars()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("no database involved");
        reports::ReportTable report;
        RecordSet& table = report.records;
        const int plate = table.addField(reports::column::plate, FieldKind::Text);
        const int share = table.addField(reports::column::utilisation, FieldKind::Text);
        const int cars = kMaxVehicleBars + 41;
        for (int i = 0; i < cars; ++i) {
            table.appendText(plate, QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0')));
            table.appendText(share, QString::number(std::max(0, 50 - i)) + QStringLiteral(".0"));
            table.endRow();
        }
        // The total row is no car.
        table.appendText(plate, reports::column::total);
        table.appendText(share, QStringLiteral("50.0"));
        table.endRow();
        report.totalRow = true;
        const ChartBars bars = chartBarsOf(ReportKind::Utilisation, report);
        QCOMPARE(bars.values.size(), kMaxVehicleBars);
        QCOMPARE(bars.labels.first(), QStringLiteral("京A%1").arg(cars - 1, 5, 10, QLatin1Char('0')));
        QCOMPARE(bars.values.first(), 0.0);
        QCOMPARE(bars.labels.last(), QStringLiteral("京A00000"));
        QCOMPARE(bars.values.last(), 50.0);
        QCOMPARE(bars.labels.at(kMaxVehicleBars / 2),
                 QStringLiteral("京A%1").arg(kMaxVehicleBars / 2 - 1, 5, 10, QLatin1Char('0')));
        if (!qEnvironmentVariableIsEmpty("CARRENTAL_SCREENSHOTS")) {
            // As large as the window gives it: a line for each car, its plate readable.
            QChartView view(makeBarChart(bars, QStringLiteral("车辆利用率")));
            view.resize(1100, chartHeightFor(bars));
            view.grab().save(QDir(qEnvironmentVariable("CARRENTAL_SCREENSHOTS"))
                                 .filePath(QStringLiteral("report-utilisation-fleet.png")));
        }
    }

    void evenSteps_data()
    {
        QTest::addColumn<double>("highest");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("count");
        QTest::newRow("3355 (was 0 / 1678 / 3355)") << 3355.0 << 1000.0 << 4;
        QTest::newRow("800.1") << 800.1 << 200.0 << 5;
        QTest::newRow("exactly on a step") << 1000.0 << 200.0 << 5;
        QTest::newRow("small") << 0.3 << 0.1 << 3;
        QTest::newRow("nothing") << 0.0 << 1.0 << 1;
    }
    void evenSteps()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("no database involved");
        QFETCH(double, highest);
        QFETCH(double, step);
        QFETCH(int, count);
        const AxisSteps s = ::evenSteps(highest);
        QVERIFY(qFuzzyCompare(s.step, step));
        QCOMPARE(s.count, count);
    }

    void window_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<ReportKind>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("bucket"); // the revenue window's choice
        QTest::addColumn<int>("bars");
        // The day's cash of the year's last evening.
        QTest::newRow("daily") << "mnuDailyReport" << ReportKind::Daily << "daily" << QDate(2026, 12, 31) << QDate()
                               << -1 << 0;
        // By day, a label for each of December's 31 days.
        QTest::newRow("revenue") << "mnuRevenueReport" << ReportKind::Revenue << "revenue" << QDate(2026, 12, 1)
                                 << QDate(2026, 12, 31) << 0 << 31;
        QTest::newRow("revenue by week") << "mnuRevenueReport" << ReportKind::Revenue << "revenue-weeks"
                                         << QDate(2026, 12, 1) << QDate(2027, 1, 1) << 1 << 5;
        // Ending before the contract still out began, so the command's own clock does not matter.
        QTest::newRow("utilisation") << "mnuUtilisationReport" << ReportKind::Utilisation << "utilisation"
                                     << QDate(2026, 12, 1) << QDate(2026, 12, 19) << -1 << 6;
        QTest::newRow("customers") << "mnuCustomersReport" << ReportKind::Customers << "customers" << QDate(2026, 11, 1)
                                   << QDate(2027, 1, 31) << -1 << 3;
        // At the clock's moment.
        QTest::newRow("holdings") << "mnuHoldingsReport" << ReportKind::Holdings << "holdings" << QDate() << QDate()
                                  << -1 << 0;
    }

    void window()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, menuItem);
        QFETCH(ReportKind, kind);
        QFETCH(QString, command);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, bucket);
        QFETCH(int, bars);

        TestDatabase db(engine);
        reportfixture::addOffice(gCurrentDb());
        QVERIFY(!QTest::currentTestFailed());
        gCurrentDb().ExeSql(QStringLiteral("insert into \"公司信息\" (\"公司名称\") values (?)"),
                            {QStringLiteral("示范汽车租赁公司")});
        setClock([] { return reportfixture::kNow; });
        PromptScript prompts;
        prompts.sendPapersTo(PaperDestination::Pdf);
        QTemporaryDir printed;
        setPrintFolder(printed.path());
        setPrintOpener([](const QString&) { return true; });

        MainWindow main;
        main.resize(1200, 900);
        main.show();
        main.findChild<QAction*>(menuItem)->trigger();
        auto* window = qobject_cast<ReportWindow*>(main.activeChild());
        QVERIFY(window);
        QCOMPARE(window->kind(), kind);
        // The period starts at today (the day's cash) or this month.
        if (kind == ReportKind::Holdings) {
            QCOMPARE(window->findChild<QDateTimeEdit*>("dtpAt")->dateTime(), reportfixture::kNow);
        } else {
            const auto* first = window->findChild<QDateEdit*>(kind == ReportKind::Daily ? "dtpDate" : "dtpFrom");
            QCOMPARE(first->date(), kind == ReportKind::Daily ? QDate(2026, 12, 25) : QDate(2026, 12, 1));
            if (auto* last = window->findChild<QDateEdit*>("dtpTo"))
                QCOMPARE(last->date(), QDate(2026, 12, 31));
            window->findChild<QDateEdit*>(kind == ReportKind::Daily ? "dtpDate" : "dtpFrom")->setDate(from);
        }
        if (to.isValid())
            window->findChild<QDateEdit*>("dtpTo")->setDate(to);
        if (bucket >= 0)
            window->findChild<QComboBox*>("cboBucket")->setCurrentIndex(bucket);
        window->findChild<QPushButton*>("cmdRefresh")->click();

        // The table: what the command prints for the same period.
        QStringList args{QStringLiteral("report"), command.section(QLatin1Char('-'), 0, 0), db.location()};
        if (kind == ReportKind::Holdings)
            args << QStringLiteral("--at") << QStringLiteral("2026-12-25 12:00");
        else
            args << QStringLiteral("--from") << from.toString(Qt::ISODate) << QStringLiteral("--to")
                 << (to.isValid() ? to : from).toString(Qt::ISODate);
        if (bucket >= 0)
            args << QStringLiteral("--by") << (bucket == 0 ? QStringLiteral("day") : QStringLiteral("week"));
        QString shown = gridText(window->findChild<QTableView*>("DG"));
        if (auto* second = window->findChild<QTableView*>("DG2"))
            shown += QLatin1Char('\n') + gridText(second);
        QCOMPARE(shown, commandOutput(args));

        // Money with two decimals and 元 to the right; the total row, last, in bold.
        for (QTableView* grid : window->findChildren<QTableView*>()) {
            const QAbstractItemModel* m = grid->model();
            QVERIFY(m->rowCount() > 0);
            const int last = m->rowCount() - 1;
            bool money = false;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString cell = m->index(last, c).data().toString();
                if (cell.endsWith(QStringLiteral(" 元"))) {
                    money = true;
                    QVERIFY2(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d\\d 元$")).match(cell).hasMatch(),
                             qPrintable(cell));
                    QVERIFY(m->index(last, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
                }
            }
            QVERIFY2(money, qPrintable(grid->objectName()));
            // Every table but the holdings' list of contracts and bookings ends in its total.
            if (!(kind == ReportKind::Holdings && grid->objectName() == QLatin1String("DG2")) &&
                !(kind == ReportKind::Daily && grid->objectName() == QLatin1String("DG"))) {
                QVERIFY(m->index(last, 0).data(Qt::FontRole).value<QFont>().bold() ||
                        m->index(last, 1).data(Qt::FontRole).value<QFont>().bold());
                // The revenue's comparison ends in the revenue itself.
                QVERIFY(
                    gridText(grid).contains(kind == ReportKind::Revenue && grid->objectName() == QLatin1String("DG2")
                                                ? QStringLiteral("\n营业额\t")
                                                : reports::column::total));
            }
        }

        // The chart: one bar for each row drawn, the same figure, the same label.
        auto* view = window->findChild<QChartView*>("chtReport");
        QCOMPARE(view != nullptr, bars > 0);
        if (view) {
            auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
            QVERIFY(series);
            QBarSet* set = series->barSets().value(0);
            QBarCategoryAxis* named = nullptr; // a label for every bar
            QCategoryAxis* thinned = nullptr;  // a label for every n-th bar, at its value
            QValueAxis* amounts = nullptr;
            for (QAbstractAxis* a : series->attachedAxes()) {
                if (auto* c = qobject_cast<QBarCategoryAxis*>(a))
                    named = c;
                else if (auto* t = qobject_cast<QCategoryAxis*>(a))
                    thinned = t;
                else if (auto* v = qobject_cast<QValueAxis*>(a))
                    amounts = v;
            }
            QVERIFY(set && (named || thinned) && amounts);
            QCOMPARE(set->count(), bars);
            // The amount axis: titled with its unit, from 0 in even steps.
            QVERIFY2(amounts->titleText().endsWith(QStringLiteral("(元)")) ||
                         amounts->titleText().endsWith(QStringLiteral("(%)")),
                     qPrintable(amounts->titleText()));
            QCOMPARE(amounts->min(), 0.0);
            const double step = amounts->max() / (amounts->tickCount() - 1);
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
            QVERIFY2(qFuzzyCompare(mantissa, 1.0) || qFuzzyCompare(mantissa, 2.0) || qFuzzyCompare(mantissa, 5.0),
                     qPrintable(QString::number(step)));
            // Many periods: turned upright and thinned to at most kMaxPeriodLabels labels.
            if (thinned) {
                QVERIFY(bars > kMaxPeriodLabels);
                QVERIFY(thinned->count() <= kMaxPeriodLabels);
                QCOMPARE(thinned->labelsAngle(), -90);
            }
            QTableView* grid = window->findChild<QTableView*>("DG");
            const int value =
                column(grid, kind == ReportKind::Utilisation ? reports::column::utilisation : reports::column::revenue);
            const int label = column(grid, kind == ReportKind::Revenue       ? reports::column::period
                                           : kind == ReportKind::Utilisation ? reports::column::plate
                                                                             : reports::column::customer);
            for (int bar = 0; bar < bars; ++bar) {
                // A horizontal chart draws its first bar lowest: the table's last row.
                const int row = kind == ReportKind::Utilisation ? bars - 1 - bar : bar;
                QCOMPARE(set->at(bar),
                         grid->model()->index(row, value).data().toString().remove(QStringLiteral(" 元")).toDouble());
                if (named)
                    QVERIFY2(grid->model()->index(row, label).data().toString().contains(named->at(bar)),
                             qPrintable(named->at(bar)));
            }
            // A thinned label stands on its own bar.
            if (thinned) {
                for (const QString& shown : thinned->categoriesLabels()) {
                    const int row = qRound(thinned->endValue(shown));
                    QVERIFY2(grid->model()->index(row, label).data().toString().contains(shown), qPrintable(shown));
                }
            }
        }

        if (!qEnvironmentVariableIsEmpty("CARRENTAL_SCREENSHOTS")) {
            QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
            sub->showMaximized();
            // The totals in sight: a long table shows its end.
            for (QTableView* grid : window->findChildren<QTableView*>())
                grid->scrollToBottom();
            QTest::qWait(50);
            sub->grab().save(QDir(qEnvironmentVariable("CARRENTAL_SCREENSHOTS"))
                                 .filePath(QStringLiteral("report-%1.png").arg(command)));
        }

        // 打印(&P): the table to a workbook; 打印图表: chart and table as a PDF with the office's name.
        window->findChild<QPushButton*>("cmdPrint")->click();
        window->findChild<QPushButton*>("cmdPrintChart")->click();
        QCOMPARE(prompts.texts(), QStringList());
        const QStringList files = QDir(printed.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        const QString pdf = QDir(printed.path()).filePath(files.filter(QStringLiteral(".pdf")).value(0));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(files.filter(QStringLiteral(".xlsx")).size() == 1);
        if (canReadSheets()) {
            // The workbook: the office and title, the period, then each table under its title.
            const auto sheet = readSheet(QDir(printed.path()).filePath(files.filter(QStringLiteral(".xlsx")).value(0)));
            QVERIFY(sheet);
            QCOMPARE(sheet->value(0).value(0).toString(),
                     QStringLiteral("示范汽车租赁公司  ") + reports::reportCaption(kind));
            QCOMPARE(sheet->value(1).value(0).toString(), window->periodText());
            QStringList cells;
            for (const QVariantList& row : *sheet) {
                for (const QVariant& cell : row)
                    cells << cell.toString();
            }
            for (const reports::ReportTable& t : window->tables())
                QVERIFY2(cells.contains(t.title), qPrintable(t.title));
            QVERIFY(cells.contains(reports::column::total));
        }
        if (!qEnvironmentVariableIsEmpty("CARRENTAL_SCREENSHOTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("CARRENTAL_SCREENSHOTS"))
                                 .filePath(QStringLiteral("report-%1.pdf").arg(command)));
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            QVERIFY(text.waitForFinished(30000));
            const QString words = QString::fromUtf8(text.readAllStandardOutput());
            QVERIFY2(words.contains(QStringLiteral("示范汽车租赁公司")), qPrintable(words));
            QVERIFY2(words.contains(reports::reportCaption(kind)), qPrintable(words));
            // The day's cash ends with the cash to count and the lines to sign.
            if (kind == ReportKind::Daily) {
                QVERIFY2(words.contains(QStringLiteral("应点现金: 2060.00 元")), qPrintable(words));
                QVERIFY2(words.contains(QStringLiteral("清点人签字")), qPrintable(words));
            }
        }
        setPrintFolder(QString());
        setPrintOpener({});
    }

    // A period the report cannot sensibly draw is refused with a word, and the tables stay.
    void periodRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("refused before any database is read");
        TestDatabase db(engine);
        setClock([] { return reportfixture::kNow; });
        PromptScript prompts;
        ReportWindow window(ReportKind::Revenue);
        window.findChild<QDateEdit*>("dtpFrom")->setDate(QDate(2020, 1, 1));
        window.findChild<QDateEdit*>("dtpTo")->setDate(QDate(2023, 1, 1));
        window.findChild<QPushButton*>("cmdRefresh")->click();
        window.findChild<QComboBox*>("cboBucket")->setCurrentIndex(2); // by month: allowed
        window.findChild<QPushButton*>("cmdRefresh")->click();
        window.findChild<QDateEdit*>("dtpFrom")->setDate(QDate(1900, 1, 1));
        window.findChild<QDateEdit*>("dtpTo")->setDate(QDate(2000, 1, 1));
        window.findChild<QPushButton*>("cmdRefresh")->click();
        QCOMPARE(prompts.texts(), (QStringList{QStringLiteral("按日汇总的期间不能超过三年, 请按周或按月汇总!"),
                                               QStringLiteral("报表期间不能超过 100 年!")}));
        // The by-month tables of 2020-01 to 2023-01 and their total stay.
        QCOMPARE(window.tables().front().records.RecordCount(), 37 + 1);
    }

    // A year of revenue by day runs over several pages: each repeats the table's header row.
    void headerOnEveryPage()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the paper's layout does not depend on the engine");
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        TestDatabase db(engine);
        reportfixture::addOffice(gCurrentDb());
        setClock([] { return reportfixture::kNow; });
        PromptScript prompts;
        prompts.sendPapersTo(PaperDestination::Pdf);
        QTemporaryDir printed;
        setPrintFolder(printed.path());
        setPrintOpener([](const QString&) { return true; });
        ReportWindow window(ReportKind::Revenue);
        window.findChild<QDateEdit*>("dtpFrom")->setDate(QDate(2026, 1, 1));
        window.findChild<QDateEdit*>("dtpTo")->setDate(QDate(2026, 12, 31));
        window.findChild<QPushButton*>("cmdRefresh")->click();
        window.findChild<QPushButton*>("cmdPrintChart")->click();
        const QStringList files = QDir(printed.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString pdf = QDir(printed.path()).filePath(files.first());
        for (const int page : {2, 3, 4}) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"),
                       {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                        QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            QVERIFY(text.waitForFinished(30000));
            const QString words = QString::fromUtf8(text.readAllStandardOutput());
            QVERIFY2(words.contains(QStringLiteral("合同数")) && words.contains(QStringLiteral("营业额")),
                     qPrintable(words.left(400)));
        }
        setPrintFolder(QString());
        setPrintOpener({});
    }
};

QTEST_MAIN(TestReportWindows)
#include "tst_report_windows.moc"
