#include "rental_list_figures.h"

#include "bench_options.h"
#include "clerk_measure.h"

#include "app/login_window.h"
#include "app/main_window.h"
#include "common/prompts.h"
#include "common/utilities.h"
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
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

namespace {

const QString kRentalList = QStringLiteral("frm租车Manage");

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

// Until the list has all its rows.
Open openRentalList(MainWindow& main)
{
    Open o;
    o.window = qobject_cast<ListWindow*>(main.showChild(kRentalList));
    settle();
    waitFor([&] { return !o.window || !o.window->isReading(); });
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

// One figure beside its floor: the median of five runs of each.
template <typename Floor> void figureWithFloor(const char* name, const std::function<void()>& action, Floor floor)
{
    std::vector<double> floors;
    for (int i = 0; i < kRuns; ++i)
        floors.push_back(millisecondsOf(floor));
    line(name, timedOnGrid(action), "ms", median(floors));
}

} // namespace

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

void countGridPaints()
{
    painter();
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

bool rentalListFigures(MainWindow& main, const Options& options, const QString& out)
{
    const bool server = isServerLocation(options.location);
    // open_list: query, record set, grid painted; against the engine's own API reading every
    // value of the same query (SQLite on the session's own connection, libpq on a connection
    // of its own).
    const ListWindowEntry& entry = *findListWindowEntry(kRentalList);
    sqlite3* rawSqlite = gCurrentDb().sqliteHandle();
    PGconn* rawServer = server ? connectRaw(options.location) : nullptr;
    const auto closeRaw = qScopeGuard([&] { PQfinish(rawServer); });
    if (!rawSqlite && !rawServer) {
        std::fprintf(stderr, "bench: no raw connection for the floor\n");
        return false;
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
            return false;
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
    // column_widths: the widths the list takes from its sample, every sampled text measured at
    // the precision it is drawn with. A plain loop measuring the same texts is shown beside it.
    {
        const RecordView& shown = o.window->view();
        const QFontMetrics metrics = o.grid()->fontMetrics();
        std::vector<double> fits, measures;
        volatile int sink = 0;
        for (int i = 0; i < kRuns; ++i) {
            fits.push_back(millisecondsOf([&] { sink = sink + fittingColumnWidths(*o.grid()).front(); }));
            measures.push_back(millisecondsOf([&] {
                for (const int row : sampleRows(*o.grid())) {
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
            return false;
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
        return false;
    }
    line("peak_memory", peak[0].toDouble(), "MB", peak[1].toDouble());
    return true;
}
