// The report windows on the reports' office (see report_fixture.h): opened from the menu, their
// table equal to what carrental-db report prints for the same period, their chart's bars equal to
// the table, and both prints written. With CARRENTAL_SCREENSHOTS set to a folder, each window
// is also saved there as a picture.
#include "app/main_window.h"
#include "app/register_windows.h"
#include "common/utilities.h"
#include "rental/report_fixture.h"
#include "rental/reports/report_chart.h"
#include "rental/reports/report_window.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/print_recordset.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using reports::ReportKind;
Q_DECLARE_METATYPE(reports::ReportKind)

namespace {

// The grid as the command prints a table: header, then the rows, tab-separated.
QString gridText(QTableView* grid)
{
    const QAbstractItemModel* m = grid->model();
    QStringList header;
    for (int c = 0; c < m->columnCount(); ++c)
        header << m->headerData(c, Qt::Horizontal).toString();
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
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
        RecordSet table;
        const int plate = table.addField(reports::column::plate, FieldKind::Text);
        const int share = table.addField(reports::column::utilisation, FieldKind::Text);
        const int cars = kMaxVehicleBars + 41;
        for (int i = 0; i < cars; ++i) {
            table.appendText(plate, QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0')));
            table.appendText(share, QString::number(std::max(0, 90 - i)) + QStringLiteral(".0"));
            table.endRow();
        }
        const ChartBars bars = chartBarsOf(ReportKind::Utilisation, table);
        QCOMPARE(bars.values.size(), kMaxVehicleBars);
        QCOMPARE(bars.labels.first(), QStringLiteral("京A%1").arg(cars - 1, 5, 10, QLatin1Char('0')));
        QCOMPARE(bars.values.first(), 0.0);
        QCOMPARE(bars.labels.last(), QStringLiteral("京A00000"));
        QCOMPARE(bars.values.last(), 90.0);
        QCOMPARE(bars.labels.at(kMaxVehicleBars / 2),
                 QStringLiteral("京A%1").arg(kMaxVehicleBars / 2 - 1, 5, 10, QLatin1Char('0')));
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
        QTest::newRow("revenue") << "mnuRevenueReport" << ReportKind::Revenue << "revenue" << QDate(2026, 12, 1)
                                 << QDate(2027, 1, 1) << 1 << 5;
        // Ending before the contract still out began, so the command's own clock does not matter.
        QTest::newRow("utilisation") << "mnuUtilisationReport" << ReportKind::Utilisation << "utilisation"
                                     << QDate(2026, 12, 1) << QDate(2026, 12, 19) << -1 << 4;
        QTest::newRow("customers") << "mnuCustomersReport" << ReportKind::Customers << "customers" << QDate(2026, 11, 1)
                                   << QDate(2027, 1, 31) << -1 << 3;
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
        main.resize(1100, 760);
        main.show();
        main.findChild<QAction*>(menuItem)->trigger();
        auto* window = qobject_cast<ReportWindow*>(main.activeChild());
        QVERIFY(window);
        QCOMPARE(window->kind(), kind);
        // The period starts at today (the day's cash) or this month.
        const auto* first = window->findChild<QDateEdit*>(kind == ReportKind::Daily ? "dtpDate" : "dtpFrom");
        QCOMPARE(first->date(), kind == ReportKind::Daily ? QDate(2026, 12, 25) : QDate(2026, 12, 1));
        if (auto* last = window->findChild<QDateEdit*>("dtpTo"))
            QCOMPARE(last->date(), QDate(2026, 12, 31));

        window->findChild<QDateEdit*>(kind == ReportKind::Daily ? "dtpDate" : "dtpFrom")->setDate(from);
        if (to.isValid())
            window->findChild<QDateEdit*>("dtpTo")->setDate(to);
        if (bucket >= 0)
            window->findChild<QComboBox*>("cboBucket")->setCurrentIndex(bucket);
        window->findChild<QPushButton*>("cmdRefresh")->click();

        // The table: what the command prints for the same period.
        QStringList args{QStringLiteral("report"),
                         command,
                         db.location(),
                         QStringLiteral("--from"),
                         from.toString(Qt::ISODate),
                         QStringLiteral("--to"),
                         (to.isValid() ? to : from).toString(Qt::ISODate)};
        if (bucket >= 0)
            args << QStringLiteral("--by") << QStringLiteral("week");
        QString shown = gridText(window->findChild<QTableView*>("DG"));
        if (auto* second = window->findChild<QTableView*>("DG2"))
            shown += QLatin1Char('\n') + gridText(second);
        QCOMPARE(shown, commandOutput(args));

        // The chart: one bar for each row drawn, the same figure, the same label.
        auto* view = window->findChild<QChartView*>("chtReport");
        QCOMPARE(view != nullptr, bars > 0);
        if (view) {
            auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
            QVERIFY(series);
            QBarSet* set = series->barSets().value(0);
            auto* axis = qobject_cast<QBarCategoryAxis*>(series->attachedAxes().value(0));
            if (!axis)
                axis = qobject_cast<QBarCategoryAxis*>(series->attachedAxes().value(1));
            QVERIFY(set && axis);
            QCOMPARE(set->count(), bars);
            QTableView* grid = window->findChild<QTableView*>("DG");
            const int value =
                column(grid, kind == ReportKind::Utilisation ? reports::column::utilisation : reports::column::revenue);
            const int label = column(grid, kind == ReportKind::Revenue       ? reports::column::period
                                           : kind == ReportKind::Utilisation ? reports::column::plate
                                                                             : reports::column::customer);
            for (int bar = 0; bar < bars; ++bar) {
                // A horizontal chart draws its first bar lowest: the table's last row.
                const int row = kind == ReportKind::Utilisation ? bars - 1 - bar : bar;
                QCOMPARE(set->at(bar), grid->model()->index(row, value).data().toString().toDouble());
                QVERIFY2(grid->model()->index(row, label).data().toString().startsWith(axis->at(bar)),
                         qPrintable(axis->at(bar)));
            }
        }

        if (!qEnvironmentVariableIsEmpty("CARRENTAL_SCREENSHOTS")) {
            QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
            sub->showMaximized();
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
        }
        setPrintFolder(QString());
        setPrintOpener({});
    }
};

QTEST_MAIN(TestReportWindows)
#include "tst_report_windows.moc"
