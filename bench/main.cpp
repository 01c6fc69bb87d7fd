// carrental-bench: the list windows on ten years of contracts. Makes the database once (a file
// in --data DIR, $BENCH_DATA, else bench-data/ of the source tree; or, with --location
// postgresql://..., an empty server database filled with COPY), then measures each figure as
// the median of five runs beside its floor, measured in the same run, and prints one
// tab-separated line per figure: name, value, unit, floor, ratio.
//
//   carrental-bench [--rows N] [--data DIR] [--location postgresql://server/db] [--make-only]
//
// --make-only makes the database and measures nothing.
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/register_windows.h"
#include "bench_database.h"
#include "clerk_figures.h"
#include "common/command_line.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "figure_line.h"
#include "floors.h"
#include "measure.h"
#include "paint_gaps.h"
#include "rental/register_rental_lists.h"
#include "windows/list/column_widths.h"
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
#include <QScopeGuard>
#include <QTableView>
#include <QThread>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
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

void line(const char* name, double value, const char* unit, double floor = -1)
{
    printFigure(name, value, unit, floor);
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

QString argument(const QStringList& args, const char* name)
{
    const QString option = QString::fromLatin1(name);
    for (const QString& arg : args)
        if (arg.startsWith(option + QLatin1Char('=')))
            return arg.mid(option.size() + 1);
    const int at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

struct Options
{
    QString folder; // the database file (when no location is given) and the printed sheets
    int rows = 100000;
    QString location; // the database: a file in folder, or a server
    OfficeShape shape = OfficeShape::Real;
    int checkTimeout = 600; // seconds

    explicit Options(const QStringList& args)
    {
        folder = argument(args, "--data");
        if (folder.isEmpty())
            folder = qEnvironmentVariable("BENCH_DATA");
        if (folder.isEmpty())
            folder = QStringLiteral(CARRENTAL_BENCH_DATA);
        const QString rowsText = argument(args, "--rows");
        if (!rowsText.isEmpty()) {
            bool ok = false;
            rows = rowsText.toInt(&ok);
            if (!ok || rows < 1)
                rows = 0;
        }
        if (argument(args, "--shape") == QLatin1String("stress"))
            shape = OfficeShape::Stress;
        else if (!argument(args, "--shape").isEmpty() && argument(args, "--shape") != QLatin1String("real"))
            rows = 0;
        if (!argument(args, "--check-timeout").isEmpty())
            checkTimeout = std::max(1, argument(args, "--check-timeout").toInt());
        location = argument(args, "--location");
        if (location.isEmpty()) {
            const QString size = rows % 1000 == 0 ? QStringLiteral("%1k").arg(rows / 1000) : QString::number(rows);
            location = QDir(folder).filePath(
                QStringLiteral("rental-%1%2.db")
                    .arg(shape == OfficeShape::Stress ? QStringLiteral("stress-") : QString(), size));
        }
    }
    QStringList childArguments() const
    {
        return {QStringLiteral("--data"),
                folder,
                QStringLiteral("--rows"),
                QString::number(rows),
                QStringLiteral("--location"),
                location,
                QStringLiteral("--shape"),
                shape == OfficeShape::Stress ? QStringLiteral("stress") : QStringLiteral("real")};
    }
};

// The size in MB of the list's values stored as compactly as they come: the bytes of each text,
// eight bytes for each number and date.
double payloadMB(const RecordSet& rs)
{
    double bytes = 0;
    for (int c = 0; c < rs.fieldCount(); ++c) {
        const FieldKind kind = rs.field(c).kind;
        for (int row = 0; row < rs.RecordCount(); ++row)
            bytes += (kind == FieldKind::Number || kind == FieldKind::Date) ? 8.0 : rs.utf8(row, c).size();
    }
    return bytes / (1024.0 * 1024.0);
}

// A libpq connection of its own to the server the session uses.
PGconn* connectRaw(const QString& location)
{
    const QByteArray uri = location.trimmed().toUtf8();
    PGconn* conn = PQconnectdb(uri.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "bench: %s\n", PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    PQclear(PQexec(conn, "SET client_encoding TO 'UTF8'; SET datestyle TO ISO, YMD"));
    return conn;
}

// One figure beside its floor: the median of five runs of each.
template <typename Floor> void figureWithFloor(const char* name, const std::function<void()>& action, Floor floor)
{
    std::vector<double> floors;
    for (int i = 0; i < kRuns; ++i)
        floors.push_back(millisecondsOf(floor));
    line(name, timedOnGrid(action), "ms", median(floors));
}

// The peak of a process that signs in, opens the list and works it as an operator would:
// filter, 返回, sort, print. Run in its own process so the floors' buffers do not count. Prints
// the peak and its floor: the larger of the peak of signing in and the memory before the list
// opened plus the list's values stored compactly.
int peakChild(const Options& options, const QString& out)
{
    setCurrentDb(std::make_unique<clsCurrentDb>(options.location));
    {
        LoginWindow login;
        login.findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("admin"));
        login.findChild<QLineEdit*>(QStringLiteral("txtPws"))->setText(QStringLiteral("kelpo"));
        login.cmdOK_Click();
        if (gUserName != QLatin1String("admin")) {
            std::fprintf(stderr, "bench: the sign-in failed\n");
            return 1;
        }
    }
    const double signInPeak = peakResidentMB();
    registerListWindows();
    registerRentalLists();
    setPrintFolder(out);
    setPrintOpener([](const QString&) { return true; });
    MainWindow main;
    main.show();
    settle();
    malloc_trim(0);
    const double before = residentMB();
    // Where the peak is reached: resident memory and the peak so far after each step.
    const auto step = [](const char* what) {
        std::fprintf(stderr, "bench: peak_memory: after %s %.1f MB resident, %.1f MB peak\n", what, residentMB(),
                     peakResidentMB());
    };
    std::fprintf(stderr, "bench: peak_memory: signing in peaks at %.1f MB, %.1f MB before the list\n", signInPeak,
                 before);
    const Open o = openRentalList(main);
    step("opening");
    const double payload = payloadMB(o.window->view().records());
    o.filter("客户ID", QStringLiteral("张"));
    step("a filter");
    o.button("cmdBack")->click();
    step("返回");
    o.headerClick("客户ID");
    o.headerClick("租车费用");
    step("two sorts");
    const QString file = PrintRecordset(o.window->view().records(), o.window->view().rows());
    QFile::remove(file);
    step("printing");
    std::printf("%.1f %.1f\n", peakResidentMB(), std::max(signInPeak, before + payload));
    return 0;
}

const char kUsage[] =
    "用法: carrental-bench [--rows N] [--data DIR] [--location URI] [--shape SHAPE] [--check-timeout S] "
    "[--make-only] [--clerk-only]\n"
    "       carrental-bench --help | --version\n"
    "  在 N 份合同 (默认 100000) 的数据库上测量店员等待的每一步, 每项一行: 名称、数值、单位、下限、比值、最长无响应。\n"
    "  --shape real|stress: 真实的营业所 (默认) 或全部合同未还的压力形状\n"
    "  --check-timeout S: carrental-db check 最多等 S 秒 (默认 600)\n"
    "  --clerk-only: 只测量店员的各项\n"
    "  --data DIR: 数据库文件和打印的表格所在的文件夹 (默认 $BENCH_DATA, 否则源代码树的 bench-data/)\n"
    "  --location URI: 改用服务器数据库 (postgresql://server/db), 空库时用 COPY 填入\n"
    "  --make-only: 只建数据库, 不测量\n"
    "退出状态: 0 完成; 1 失败; 2 命令行有误。\n";

} // namespace

int main(int argc, char** argv)
{
    keepQtNoticesOffErrorStream();
    // --peak-child: the child process the peak-memory figure is measured in.
    QList<CommandOption> known = optionsFromSynopsis(QString::fromUtf8(kUsage).section(QLatin1Char('\n'), 0, 0));
    known.append({QStringLiteral("--peak-child"), QString()});
    if (const int answered =
            answerOptionsOnlyCommandLine("carrental-bench", CARRENTAL_VERSION, kUsage, known, argc, argv);
        answered >= 0)
        return answered;
    // Measured off screen unless told otherwise: the same paint work, no window manager.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Options options(args);
    if (options.rows < 1) {
        std::fprintf(stderr, "bench: --rows wants a whole number above 0, --shape real or stress\n");
        return 2;
    }
    const bool server = isServerLocation(options.location);
    if (server && !serverLocationProblem(options.location).isEmpty()) {
        std::fprintf(stderr, "bench: %s\n", qUtf8Printable(serverLocationProblem(options.location)));
        return 2;
    }
    const QString out = QDir(options.folder).filePath(QStringLiteral("print-out"));
    QDir().mkpath(out);
    // The office stands at its own moment, whenever its database was made; every question is
    // answered as a clerk in a hurry would (no, OK), and papers go to the print folder.
    setClock([] { return benchNow(); });
    PromptHandlers answers;
    answers.message = [](const QString&, int buttons) {
        const int kind = buttons & 0x0F;
        return kind == vbYesNo ? vbNo : vbOK;
    };
    answers.input = [](const QString&, const QString&, const QString&) { return std::optional<QString>(); };
    setPromptHandlers(answers);
    if (args.contains(QStringLiteral("--peak-child")))
        return peakChild(options, out);

    MakeFigures made;
    try {
        QDir().mkpath(options.folder);
        made =
            ensureBenchDatabase(options.location, BenchSize::forContracts(options.rows, options.shape), options.folder);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    if (args.contains(QStringLiteral("--make-only")))
        return 0;
    setCurrentDb(std::make_unique<clsCurrentDb>(options.location));
    if (!gCurrentDb().isOpen()) {
        std::fprintf(stderr, "bench: %s\n", qUtf8Printable(gCurrentDb().openError()));
        return 1;
    }
    std::fprintf(stderr, "bench: %d contracts on %s, %d cores\n", options.rows, server ? "PostgreSQL" : "SQLite",
                 QThread::idealThreadCount());
    registerAllWindows();
    setPrintFolder(out);
    setPrintOpener([](const QString&) { return true; });
    painter();

    MainWindow main;
    main.show();
    settle();

    {
        ClerkContext clerk;
        clerk.location = options.location;
        clerk.server = server;
        // The session's own SQLite connection: the floor then reads through the same page cache
        // as the list does (a second connection measures 50% slower here, all of it cache).
        clerk.rawSqlite = gCurrentDb().sqliteHandle();
        clerk.rawServer = server ? connectRaw(options.location) : nullptr;
        clerk.out = out;
        clerk.made = made;
        clerk.tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../carrental-db"));
        clerk.checkTimeoutSeconds = options.checkTimeout;
        const bool ok = runClerkFigures(main, clerk);
        PQfinish(clerk.rawServer);
        if (!ok)
            return 1;
    }
    if (args.contains(QStringLiteral("--clerk-only")))
        return 0;

    // open_list: query, record set, grid painted; against the engine's own API reading every
    // value of the same query (SQLite on the session's own connection, libpq on a connection
    // of its own).
    const ListWindowEntry& entry = *findListWindowEntry(kRentalList);
    sqlite3* rawSqlite = gCurrentDb().sqliteHandle();
    PGconn* rawServer = server ? connectRaw(options.location) : nullptr;
    const auto closeRaw = qScopeGuard([&] { PQfinish(rawServer); });
    if (!rawSqlite && !rawServer) {
        std::fprintf(stderr, "bench: no raw connection for the floor\n");
        return 1;
    }
    const auto rawScan = [&] {
        return rawSqlite ? rawSqliteScan(rawSqlite, entry.sql, entry.params)
                         : rawPostgresScan(rawServer, entry.sql, entry.params);
    };
    std::vector<double> ours, floors;
    int rows = 0;
    for (int i = 0; i < kRuns; ++i) {
        floors.push_back(millisecondsOf([&] { rows = rawScan(); }));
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
    // column_widths: the widths the list takes from its sample. It has no floor: it measures
    // fewer texts than any plain loop would; measuring every sampled text is shown beside it.
    {
        const RecordView& shown = o.window->view();
        const QFontMetrics metrics = o.grid()->fontMetrics();
        std::vector<double> fits, measures;
        volatile int sink = 0;
        for (int i = 0; i < kRuns; ++i) {
            fits.push_back(millisecondsOf([&] { sink = sink + fittingColumnWidths(*o.grid(), shown).front(); }));
            measures.push_back(millisecondsOf([&] {
                for (const int row : sampleRows(*o.grid(), shown)) {
                    for (int c = 0; c < rs.fieldCount(); ++c)
                        sink = sink + metrics.horizontalAdvance(rs.text(shown.recordAt(row), c));
                }
            }));
        }
        std::fprintf(stderr, "bench: column_widths: measuring every sampled text %.1f ms\n", median(measures));
        line("column_widths", median(fits), "ms");
    }
    const int middle = rs.RecordCount() / 2;
    const QString fee = rs.text(middle, o.column("租车费用"));
    const QString time = rs.text(middle, o.column("租车时间"));
    const QByteArray needle = QStringLiteral("张").toUtf8();
    figureWithFloor(
        "filter_text", [&] { o.filter("客户ID", QStringLiteral("张")); },
        [&] { plainTextFilter(rs, o.column("客户ID"), needle.toStdString()); });
    std::fprintf(stderr, "bench: filter_text keeps %d rows\n", o.window->view().rowCount());
    figureWithFloor(
        "filter_number", [&] { o.filter("租车费用", fee); },
        [&] { plainNumberFilter(rs, o.column("租车费用"), fee.toDouble()); });
    std::fprintf(stderr, "bench: filter_number keeps %d rows\n", o.window->view().rowCount());
    figureWithFloor(
        "filter_date", [&] { o.filter("租车时间", time); },
        [&] { plainDateFilter(rs, o.column("租车时间"), rs.dateKey(middle, o.column("租车时间"))); });
    std::fprintf(stderr, "bench: filter_date keeps %d rows\n", o.window->view().rowCount());
    o.button("cmdBack")->click();
    settle();
    figureWithFloor(
        "sort_text", [&] { o.headerClick("客户ID"); }, [&] { plainSort(rs, o.column("客户ID")); });
    figureWithFloor(
        "sort_number", [&] { o.headerClick("租车费用"); }, [&] { plainSort(rs, o.column("租车费用")); });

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
    line("print_memory_growth", median(ourGrowth), "MB", median(floorGrowth));

    // print_stall: the same print from the list's 打印 button, its question answered 是, while
    // the grid asks to be repainted: the longest the window goes unpainted.
    {
        PromptHandlers yes;
        yes.message = [](const QString&, int buttons) { return (buttons & 0x0F) == vbYesNo ? vbYes : vbOK; };
        const PromptHandlers previous = setPromptHandlers(yes);
        std::vector<double> stalls, times;
        for (int i = 0; i < kRuns; ++i) {
            double took = 0;
            stalls.push_back(longestPaintGap(&main, o.grid()->viewport(),
                                             [&] { took = millisecondsOf([&] { o.button("cmdPrint")->click(); }); }));
            times.push_back(took);
            for (const QString& f : QDir(out).entryList({QStringLiteral("*.xlsx")}, QDir::Files))
                QFile::remove(QDir(out).filePath(f));
        }
        setPromptHandlers(previous);
        std::fprintf(stderr, "bench: print_stall: the print took %.0f ms, %.2f of its floor\n", median(times),
                     median(times) / median(floors));
        line("print_stall", median(stalls), "ms");
    }

    // peak_memory: a process of its own that signs in, opens the list and works it.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--peak-child")} + options.childArguments());
    child.waitForFinished(-1);
    const QList<QByteArray> peak = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || peak.size() != 2 || peak[0].toDouble() <= 0) {
        std::fprintf(stderr, "bench: the memory run failed: %s\n", child.readAllStandardError().constData());
        return 1;
    }
    line("peak_memory", peak[0].toDouble(), "MB", peak[1].toDouble());
    return 0;
}
