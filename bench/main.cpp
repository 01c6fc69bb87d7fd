// carrental-bench: the list windows on ten years of contracts. Makes the database once (in
// $BENCH_DATA, else bench-data/ of the source tree), then measures each figure as the median
// of five runs, beside its floor where it has one, and prints one tab-separated line per
// figure: name, value, unit, floor (or -), ratio (or -).
#include "app/main_window.h"
#include "bench_database.h"
#include "common/prompts.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "floors.h"
#include "measure.h"
#include "paint_gaps.h"
#include "windows/list/list_window.h"
#include "windows/list/print_recordset.h"
#include "windows/list/record_view.h"
#include "windows/list/register_list_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTableView>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int kRuns = 5;
const QString kRentalList = QStringLiteral("frm租车Manage");

// Counts the grid's paints, so a figure that says "the grid showing the result" is one.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->parent() &&
            watched->parent()->objectName() == QLatin1String("DG"))
            ++paints;
        return false;
    }
};

PaintCounter* painter()
{
    static PaintCounter* counter = [] {
        auto* c = new PaintCounter;
        qApp->installEventFilter(c);
        return c;
    }();
    return counter;
}

// Lets the window system deliver what the last action asked for, the grid's paint included.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void line(const char* name, double value, const char* unit, double floor = -1, bool ratio = true)
{
    if (floor >= 0 && !ratio)
        std::printf("%s\t%.1f\t%s\t%.1f\t-\n", name, value, unit, floor);
    else if (floor > 0)
        std::printf("%s\t%.1f\t%s\t%.1f\t%.2f\n", name, value, unit, floor, value / floor);
    else
        std::printf("%s\t%.1f\t%s\t-\t-\n", name, value, unit);
    std::fflush(stdout);
}

struct Open
{
    QPointer<ListWindow> window;
    QTableView* grid() const { return window->findChild<QTableView*>(QStringLiteral("DG")); }
    QComboBox* combo() const { return window->findChild<QComboBox*>(QStringLiteral("Combo1")); }
    QLineEdit* value() const { return window->findChild<QLineEdit*>(QStringLiteral("Text1")); }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }
    int column(const char* name) const { return window->view().records().fieldIndex(QString::fromUtf8(name)); }
    void filter(const char* column, const QString& text) const
    {
        combo()->setEditText(QString::fromUtf8(column));
        value()->setText(text);
        button("cmdFilter")->click();
        settle();
    }
    void headerClick(const char* name) const
    {
        emit grid()->horizontalHeader()->sectionClicked(column(name));
        settle();
    }
};

Open openRentalList(MainWindow& main)
{
    Open o;
    o.window = qobject_cast<ListWindow*>(main.showChild(kRentalList));
    settle();
    return o;
}

void closeActive(MainWindow& main)
{
    main.mnCloseAc_Click();
    settle();
}

// One figure without a floor: the median of five runs; each run must paint the grid.
double timedOnGrid(const std::function<void()>& action)
{
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        const int before = painter()->paints;
        runs.push_back(millisecondsOf(action));
        if (painter()->paints == before)
            std::fprintf(stderr, "bench: warning: the grid did not paint\n");
    }
    return median(runs);
}

// The session's own SQLite connection: the floor then reads through the same page cache as
// the list does (a second connection measures 50% slower here, all of it cache).
sqlite3* sessionConnection()
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QVariant handle = QSqlDatabase::database(name, false).driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            return *static_cast<sqlite3* const*>(handle.data());
    }
    return nullptr;
}

QString dataFolder(const QStringList& args)
{
    const int at = args.indexOf(QStringLiteral("--data"));
    if (at >= 0 && at + 1 < args.size())
        return args[at + 1];
    const QString env = qEnvironmentVariable("BENCH_DATA");
    return env.isEmpty() ? QStringLiteral(CARRENTAL_BENCH_DATA) : env;
}

// The peak of a process that opens the list and works it as an operator would: filter, sort,
// print. Run in its own process so the floors' buffers do not count.
int peakChild(const QString& db, const QString& out)
{
    setCurrentDb(std::make_unique<clsCurrentDb>(db));
    registerListWindows();
    setPrintFolder(out);
    setPrintOpener([](const QString&) { return true; });
    MainWindow main;
    main.show();
    settle();
    const Open o = openRentalList(main);
    o.filter("客户ID", QStringLiteral("张"));
    o.button("cmdBack")->click();
    o.headerClick("客户ID");
    o.headerClick("租车费用");
    const QString file = PrintRecordset(o.window->view().records(), o.window->view().rows());
    QFile::remove(file);
    std::printf("%.1f\n", peakResidentMB());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Measured off screen unless told otherwise: the same paint work, no window manager.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = dataFolder(args);
    const QString dbPath = QDir(folder).filePath(QStringLiteral("rental-100k.db"));
    const QString out = QDir(folder).filePath(QStringLiteral("print-out"));
    QDir().mkpath(out);
    if (args.contains(QStringLiteral("--peak-child")))
        return peakChild(dbPath, out);

    try {
        QDir().mkpath(folder);
        ensureBenchDatabase(dbPath, BenchSize{});
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    setCurrentDb(std::make_unique<clsCurrentDb>(dbPath));
    if (!gCurrentDb().isOpen()) {
        std::fprintf(stderr, "bench: %s\n", qUtf8Printable(gCurrentDb().openError()));
        return 1;
    }
    registerListWindows();
    setPrintFolder(out);
    setPrintOpener([](const QString&) { return true; });
    painter();

    MainWindow main;
    main.show();
    settle();

    // open_list: query, record set, grid painted; against stepping the same query in SQLite on
    // the same connection.
    const ListWindowEntry& entry = *findListWindowEntry(kRentalList);
    sqlite3* raw = sessionConnection();
    if (!raw) {
        std::fprintf(stderr, "bench: no SQLite connection in the session\n");
        return 1;
    }
    std::vector<double> ours, floors;
    int rows = 0;
    for (int i = 0; i < kRuns; ++i) {
        floors.push_back(millisecondsOf([&] { rows = rawSqliteScan(raw, entry.sql, entry.params); }));
        const int before = painter()->paints;
        Open o;
        ours.push_back(millisecondsOf([&] { o = openRentalList(main); }));
        if (!o.window || o.window->view().rowCount() != rows || painter()->paints == before) {
            std::fprintf(stderr, "bench: the list did not open with %d rows and paint\n", rows);
            return 1;
        }
        closeActive(main);
        if (o.window)
            std::fprintf(stderr, "bench: warning: the list window was not deleted\n");
    }
    // How much of the opening is the query into the record set alone.
    std::vector<double> query;
    for (int i = 0; i < kRuns; ++i)
        query.push_back(millisecondsOf([&] { gCurrentDb().OpenRecordset(entry.sql, entry.params); }));
    std::fprintf(stderr, "bench: open_list: the query alone %.1f ms\n", median(query));
    line("open_list", median(ours), "ms", median(floors));

    const Open o = openRentalList(main);
    const RecordSet& rs = o.window->view().records();
    const int middle = rs.RecordCount() / 2;
    const QString fee = rs.text(middle, o.column("租车费用"));
    const QString time = rs.text(middle, o.column("租车时间"));
    line("filter_text", timedOnGrid([&] { o.filter("客户ID", QStringLiteral("张")); }), "ms");
    std::fprintf(stderr, "bench: filter_text keeps %d rows\n", o.window->view().rowCount());
    line("filter_number", timedOnGrid([&] { o.filter("租车费用", fee); }), "ms");
    std::fprintf(stderr, "bench: filter_number keeps %d rows\n", o.window->view().rowCount());
    line("filter_date", timedOnGrid([&] { o.filter("租车时间", time); }), "ms");
    std::fprintf(stderr, "bench: filter_date keeps %d rows\n", o.window->view().rowCount());
    o.button("cmdBack")->click();
    settle();
    line("sort_text", timedOnGrid([&] { o.headerClick("客户ID"); }), "ms");
    line("sort_number", timedOnGrid([&] { o.headerClick("租车费用"); }), "ms");

    // print_xlsx: every row on show, against raw libxlsxwriter writing the same cells made
    // ready beforehand; memory is watched while each writes.
    o.button("cmdBack")->click();
    settle();
    const RecordView& view = o.window->view();
    const PreparedCells cells(view.records(), view.rows());
    ours.clear();
    floors.clear();
    std::vector<double> ourGrowth, floorGrowth;
    for (int i = 0; i < kRuns; ++i) {
        const QString floorFile = QDir(out).filePath(QStringLiteral("floor.xlsx"));
        {
            MemoryWatch watch;
            floors.push_back(millisecondsOf([&] { cells.write(floorFile); }));
            watch.stop();
            floorGrowth.push_back(watch.growthMB());
        }
        QFile::remove(floorFile);
        QString printed;
        {
            MemoryWatch watch;
            ours.push_back(
                millisecondsOf([&] { printed = PrintRecordset(view.records(), view.rows(), entry.caption); }));
            watch.stop();
            ourGrowth.push_back(watch.growthMB());
        }
        if (printed.isEmpty()) {
            std::fprintf(stderr, "bench: printing failed\n");
            return 1;
        }
        QFile::remove(printed);
    }
    line("print_xlsx", median(ours), "ms", median(floors));
    line("print_memory_growth", median(ourGrowth), "MB", median(floorGrowth), false);

    // print_stall: the same print from the list's 打印 button, its question answered 是, while
    // the grid asks to be repainted: the longest the window goes unpainted.
    {
        PromptHandlers yes;
        yes.message = [](const QString&, int buttons) { return (buttons & 0x0F) == vbYesNo ? vbYes : vbOK; };
        const PromptHandlers previous = setPromptHandlers(yes);
        std::vector<double> stalls, times;
        for (int i = 0; i < kRuns; ++i) {
            double took = 0;
            stalls.push_back(longestPaintGap(&main, o.grid()->viewport(), [&] {
                took = millisecondsOf([&] { o.button("cmdPrint")->click(); });
            }));
            times.push_back(took);
            for (const QString& f : QDir(out).entryList({QStringLiteral("*.xlsx")}, QDir::Files))
                QFile::remove(QDir(out).filePath(f));
        }
        setPromptHandlers(previous);
        std::fprintf(stderr, "bench: print_stall: the print took %.0f ms, %.2f of its floor\n", median(times),
                     median(times) / median(floors));
        line("print_stall", median(stalls), "ms");
    }

    // peak_memory: a process of its own that opens the list and works it.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak-child"), QStringLiteral("--data"), folder});
    child.waitForFinished(-1);
    const double peak = child.readAllStandardOutput().trimmed().toDouble();
    if (child.exitCode() != 0 || peak <= 0) {
        std::fprintf(stderr, "bench: the memory run failed: %s\n", child.readAllStandardError().constData());
        return 1;
    }
    line("peak_memory", peak, "MB");
    return 0;
}
