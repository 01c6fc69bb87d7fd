// carrental-bench: the list windows on ten years of contracts. Makes the database once (a file
// in --data DIR, $BENCH_DATA, else bench-data/ of the source tree; or, with --location
// postgresql://..., an empty server database filled with COPY), then measures each figure as
// the median of five runs beside its floor, measured in the same run, and prints one
// tab-separated line per figure: name, value, unit, floor, ratio.
//
//   carrental-bench [--rows N] [--data DIR] [--location postgresql://server/db] [--make-only]
//                   [--verify-office]
//
// --make-only makes the database and measures nothing; --verify-office fails when the office
// could not exist (see office_check.h).
#include "app/main_window.h"
#include "app/register_windows.h"
#include "bench_database.h"
#include "bench_options.h"
#include "branch_lists.h"
#include "chain_check.h"
#include "clerk_figures.h"
#include "common/command_line.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/branch_table.h"
#include "data/session.h"
#include "drill.h"
#include "office_check.h"
#include "rental_list_figures.h"
#include "tool_figures.h"
#include "windows/list/print_recordset.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

const char kUsage[] =
    "用法: carrental-bench [--rows N] [--data DIR] [--location URI] [--shape SHAPE] [--check-timeout S] "
    "[--branches B] [--make-only] [--verify-office] [--clerk-only] [--drill SECONDS] [--bare-loop SECONDS]\n"
    "       carrental-bench --help | --version\n"
    "  在 N 份合同 (默认 100000) 的数据库上测量店员等待的每一步, 每项一行: 名称、数值、单位、下限、比值、最长无响应。\n"
    "  --shape real|stress: 真实的营业所 (默认) 或全部合同未还的压力形状\n"
    "  --branches B: B 个网点的连锁 (同一车队, 异地还车与调车), 测量第一个网点自己的窗口\n"
    "  --check-timeout S: carrental-db check 最多等 S 秒 (默认 600)\n"
    "  --clerk-only: 只测量店员的各项\n"
    "  --data DIR: 数据库文件和打印的表格所在的文件夹 (默认 $BENCH_DATA, 否则源代码树的 bench-data/)\n"
    "  --location URI: 改用服务器数据库 (postgresql://server/db), 空库时用 COPY 填入\n"
    "  --make-only: 只建数据库, 不测量\n"
    "  --drill SECONDS: 三个工作站在 --location 上租车、还车 SECONDS 秒 (主备切换演练), 然后打印服务器确认的与留下的\n"
    "  --bare-loop SECONDS: 只用 libpq 每 100 毫秒插入一行, 量出服务器自身的切换时间 (--location 是一个专用的数据库)\n"
    "  --verify-office: 确认营业所是能存在的: 没有一辆车同时在两份合同中, 还车晚于租车, 没有在此刻之后归还的合同\n"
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
        std::fprintf(stderr, "bench: --rows wants a whole number above 0, --shape real or stress, --branches 1 to 500 "
                             "(real shape only)\n");
        return 2;
    }
    const bool server = isServerLocation(options.location);
    if (server && !serverLocationProblem(options.location).isEmpty()) {
        std::fprintf(stderr, "bench: %s\n", qUtf8Printable(serverLocationProblem(options.location)));
        return 2;
    }
    // The failover drill and its bare loop need no office of the benchmark's, only a location.
    for (const char* timed : {"--drill", "--bare-loop"}) {
        const QString seconds = argument(args, timed);
        if (seconds.isEmpty())
            continue;
        if (seconds.toInt() < 1 || argument(args, "--location").isEmpty()) {
            std::fprintf(stderr, "bench: %s wants a whole number of seconds above 0 and --location URI\n", timed);
            return 2;
        }
        if (QLatin1String(timed) == QLatin1String("--drill"))
            return runDrill(options.location, seconds.toInt(),
                            findDatabaseTool(QCoreApplication::applicationDirPath()));
        return runBareLoop(options.location, seconds.toInt());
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
    answers.input = [](const QString&, const QString&, const QString&, const QStringList&) {
        return std::optional<QString>();
    };
    setPromptHandlers(answers);
    if (args.contains(QStringLiteral("--peak-child")))
        return peakChild(options, out);

    // The tool is looked for first: a benchmark copied away from it says so before it works.
    const QString tool = findDatabaseTool(QCoreApplication::applicationDirPath());
    const bool measuring = !args.contains(QStringLiteral("--make-only"));
    if (measuring && tool.isEmpty()) {
        std::fprintf(stderr, "bench: carrental-db is missing: it is neither beside %s nor on the PATH\n",
                     qUtf8Printable(QCoreApplication::applicationFilePath()));
        return 1;
    }
    MakeFigures made;
    try {
        QDir().mkpath(options.folder);
        made = ensureBenchDatabase(
            options.location, BenchSize::forContracts(options.rows, options.shape, options.branches), options.folder);
        if (args.contains(QStringLiteral("--verify-office"))) {
            clsCurrentDb db(options.location);
            if (!db.isOpen())
                throw DbError(db.openError());
            QStringList broken = impossibleContracts(db);
            if (options.branches > 0)
                broken += impossibleChain(db);
            for (const QString& line : broken)
                std::fprintf(stderr, "bench: the office cannot exist: %s\n", qUtf8Printable(line));
            if (!broken.isEmpty())
                return 1;
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    if (!measuring)
        return 0;
    setCurrentDb(std::make_unique<clsCurrentDb>(options.location));
    if (!gCurrentDb().isOpen()) {
        std::fprintf(stderr, "bench: %s\n", qUtf8Printable(gCurrentDb().openError()));
        return 1;
    }
    std::fprintf(stderr, "bench: %d contracts on %s, %d cores\n", options.rows, server ? "PostgreSQL" : "SQLite",
                 QThread::idealThreadCount());
    // What the figures were measured on, as comment lines before them.
    {
        const QString version = server ? gCurrentDb().OpenRecordset(QStringLiteral("show server_version")).text(0, 0)
                                       : QString::fromLatin1(sqlite3_libversion());
        std::printf("# cores\t%d\n# engine\t%s %s\n# contracts\t%d\n", QThread::idealThreadCount(),
                    server ? "PostgreSQL" : "SQLite", qUtf8Printable(version), options.rows);
        std::fflush(stdout);
    }
    registerAllWindows();
    // On a chain the clerk works at the first branch, and its lists are that branch's.
    qint64 branch = 0;
    if (options.branches > 0) {
        branch = firstBranchId(gCurrentDb()).value_or(0);
        workAtBranch(branch, branchNameOf(gCurrentDb(), branch),
                     QDir(options.folder).filePath(QStringLiteral("counter")));
        std::printf("# branch\t%s (1 of %d)\n", qUtf8Printable(branchNameOf(gCurrentDb(), branch)), options.branches);
        std::fflush(stdout);
    }
    setPrintFolder(out);
    setPrintOpener([](const QString&) { return true; });
    countGridPaints();

    MainWindow main;
    main.show();
    QCoreApplication::processEvents();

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
        clerk.tool = tool;
        clerk.checkTimeoutSeconds = options.checkTimeout;
        clerk.branch = branch;
        // A chain's copy is left out: pg_dump of the whole chain is not a branch's wait.
        clerk.backup = branch == 0;
        const bool ok = runClerkFigures(main, clerk);
        PQfinish(clerk.rawServer);
        if (!ok)
            return 1;
    }
    // The rental list's own figures (filter, sort, print, peak memory) are the office's.
    if (args.contains(QStringLiteral("--clerk-only")) || branch > 0)
        return 0;
    return rentalListFigures(main, options, out) ? 0 : 1;
}
