#include "tool_figures.h"

#include "clerk_measure.h"

#include "data/backup.h"
#include "data/db_error.h"
#include "figure_line.h"
#include "measure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

namespace {

struct CheckRun
{
    enum class Outcome
    {
        Done,
        TimedOut,
        NotRun // the program could not be started, or did not check
    };
    Outcome outcome = Outcome::Done;
    double ms = 0;
};

CheckRun timedCheck(const ClerkContext& c)
{
    QProcess check;
    QElapsedTimer t;
    t.start();
    check.start(c.tool, {QStringLiteral("check"), c.location});
    if (!check.waitForStarted()) {
        std::fprintf(stderr, "bench: check: %s cannot be started: %s\n", qUtf8Printable(c.tool),
                     qUtf8Printable(check.errorString()));
        return {CheckRun::Outcome::NotRun, 0};
    }
    if (!check.waitForFinished(c.checkTimeoutSeconds * 1000)) {
        check.kill();
        check.waitForFinished();
        return {CheckRun::Outcome::TimedOut, 0};
    }
    const double ms = since(t);
    // 0: nothing broken; 1: broken records listed (the benchmark's office has none). Anything
    // else is a check that did not run.
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() > 1) {
        std::fprintf(stderr, "bench: check did not run: %s\n", check.readAllStandardError().constData());
        return {CheckRun::Outcome::NotRun, ms};
    }
    if (check.exitCode() == 1)
        std::fprintf(stderr, "bench: check: the office has broken records:\n%s\n",
                     check.readAllStandardOutput().constData());
    return {CheckRun::Outcome::Done, ms};
}

double sqliteQuickCheck(sqlite3* db)
{
    return millisecondsOf([&] { sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr); });
}

} // namespace

QString findDatabaseTool(const QString& benchFolder)
{
    const QDir here(benchFolder);
    for (const QString& beside : {QStringLiteral("../carrental-db"), QStringLiteral("carrental-db")}) {
        const QFileInfo tool(here.filePath(beside));
        if (tool.isFile() && tool.isExecutable())
            return tool.canonicalFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("carrental-db"));
}

bool toolFigures(const ClerkContext& c)
{
    // check: the whole database's rules; its floor on SQLite is the file's own quick check.
    std::vector<double> values, floors;
    bool timedOut = false;
    for (int i = 0; i < kRuns && !timedOut; ++i) {
        if (c.rawSqlite)
            floors.push_back(sqliteQuickCheck(c.rawSqlite) / 1000);
        const CheckRun run = timedCheck(c);
        if (run.outcome == CheckRun::Outcome::NotRun)
            return false;
        if (run.outcome == CheckRun::Outcome::TimedOut)
            timedOut = true;
        else
            values.push_back(run.ms / 1000);
    }
    if (timedOut) {
        std::fprintf(stderr, "bench: check: not done after %d s, stopped\n", c.checkTimeoutSeconds);
        std::printf("check\t>%d\ts\t%s\t-\t-\n", c.checkTimeoutSeconds,
                    floors.empty() ? "-" : qPrintable(QString::number(median(floors), 'f', 2)));
        std::fflush(stdout);
    } else {
        spread("check", values, "runs");
        spread("check", floors, "floor");
        printFigure("check", median(values), "s", floors.empty() ? -1 : median(floors));
    }

    if (!c.backup) {
        printFigure("make_database", c.made.seconds, "s", c.made.floorSeconds);
        return true;
    }
    // backup: the program's own copy, in the window's thread; the floor is SQLite's online backup
    // in one step with a quick check of the copy, or pg_dump.
    const QString folder = QDir(c.out).filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    int run = 0;
    figure(
        "backup", "s",
        [&] {
            const QString file = QDir(folder).filePath(QStringLiteral("copy-%1.db").arg(run++));
            QFile::remove(file);
            // Off the window's thread, as the program takes it; the window answers meanwhile.
            const double ms = millisecondsOf([&] {
                std::atomic<bool> done{false};
                std::thread copy([&] {
                    try {
                        backupDatabase(c.location, file);
                    } catch (const DbError& e) {
                        std::fprintf(stderr, "bench: backup: %s\n", qUtf8Printable(e.message()));
                    }
                    done.store(true);
                });
                waitFor([&] { return done.load(); });
                copy.join();
            });
            QFile::remove(file);
            return ms;
        },
        [&] {
            const QString file = QDir(folder).filePath(QStringLiteral("floor.db"));
            QFile::remove(file);
            const double ms = millisecondsOf([&] {
                if (c.rawSqlite) {
                    sqlite3* to = nullptr;
                    sqlite3_open(file.toUtf8().constData(), &to);
                    sqlite3_backup* b = sqlite3_backup_init(to, "main", c.rawSqlite, "main");
                    if (b) {
                        sqlite3_backup_step(b, -1);
                        sqlite3_backup_finish(b);
                    }
                    sqlite3_exec(to, "PRAGMA quick_check", nullptr, nullptr, nullptr);
                    sqlite3_close(to);
                } else {
                    QProcess dump;
                    dump.start(QStringLiteral("pg_dump"),
                               {QStringLiteral("--format=custom"), QStringLiteral("--file=") + file, c.location});
                    dump.waitForFinished(-1);
                }
            });
            QFile::remove(file);
            return ms;
        },
        1000);
    printFigure("make_database", c.made.seconds, "s", c.made.floorSeconds);
    return true;
}
