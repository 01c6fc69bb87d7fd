// The program's own copies in the backup folder: their names, the turn workstations take there,
// and which of them stay as they age.
#include "data/backup.h"

#include "data/backup_copy.h"
#include "data/db_error.h"
#include "data/engine.h"
#include "data/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace {

using copying::kBusyWaitMs;

QString copyStem(const QString& location)
{
    if (isServerLocation(location))
        return QStringLiteral("postgres");
    const QString base = QFileInfo(location).completeBaseName();
    return base.isEmpty() ? QStringLiteral("Data") : base;
}

const QString kManualTag = QStringLiteral("manual-");

// Daily copies: "Data-20260201-081503.db"; manual ones: "Data-manual-20260201-081503.db".
QRegularExpression copyPattern(const QString& location, bool manual = false)
{
    return QRegularExpression(
        QStringLiteral("^%1-%2(\\d{8})-\\d{6}\\.(db|dump)$")
            .arg(QRegularExpression::escape(copyStem(location)), manual ? kManualTag : QString()));
}

QStringList copiesIn(const QString& folder, const QString& location, bool manual = false)
{
    const QRegularExpression pattern = copyPattern(location, manual);
    QStringList copies;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (pattern.match(name).hasMatch())
            copies << name;
    }
    return copies; // oldest first: the names sort by time
}

// A backup killed while writing leaves its ".part" (and a journal of it) behind.
void removeLeftParts(const QString& folder, const QString& location)
{
    const QRegularExpression part(
        QStringLiteral("^%1-.*\\.part(-journal|-wal|-shm)?$").arg(QRegularExpression::escape(copyStem(location))));
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (part.match(name).hasMatch())
            QFile::remove(QDir(folder).filePath(name));
}

void countCopies(const QString& folder, const QString& location, BackupOutcome* outcome)
{
    for (const bool manual : {false, true}) {
        int& count = manual ? outcome->manualCopies : outcome->dailyCopies;
        qint64& bytes = manual ? outcome->manualBytes : outcome->dailyBytes;
        count = 0;
        bytes = 0;
        for (const QString& name : copiesIn(folder, location, manual)) {
            ++count;
            bytes += QFileInfo(QDir(folder).filePath(name)).size();
        }
    }
}

QString newCopyName(const QString& location, const QDateTime& now, bool manual)
{
    return QStringLiteral("%1-%2%3.%4")
        .arg(copyStem(location), manual ? kManualTag : QString(), now.toString(QStringLiteral("yyyyMMdd-HHmmss")),
             isServerLocation(location) ? QStringLiteral("dump") : QStringLiteral("db"));
}

// One copy into folder, then what is kept of that kind: toRemove gets the kind's names, oldest
// first, and returns those to remove.
BackupOutcome takeCopy(const QString& location, const QString& folder, const QDateTime& now, bool manual,
                       const std::function<QStringList(const QStringList&)>& toRemove)
{
    BackupOutcome outcome;
    try {
        if (!QDir().mkpath(folder))
            throw DbError(QStringLiteral("无法建立备份文件夹 %1。请检查这个文件夹所在的磁盘和它的写权限, 或在 "
                                         "UserDefault.ini 中用 BackupFolder 指定另一个文件夹。")
                              .arg(QDir::toNativeSeparators(folder)));
        // Workstations that back up into one folder take turns; while this one holds the turn,
        // a ".part" there is a killed backup's.
        QLockFile turn(QDir(folder).filePath(QStringLiteral(".carrental-backup.lock")));
        turn.setStaleLockTime(0);
        if (turn.tryLock(kBusyWaitMs))
            removeLeftParts(folder, location);
        outcome.file = QDir(folder).filePath(newCopyName(location, now, manual));
        backupDatabase(location, outcome.file);
        outcome.taken = true;
        for (const QString& name : toRemove(copiesIn(folder, location, manual)))
            QFile::remove(QDir(folder).filePath(name));
    } catch (const DbError& e) {
        outcome.error = e.message();
    }
    countCopies(folder, location, &outcome);
    return outcome;
}

} // namespace

QString backupFolderFor(const QString& location)
{
    const QString setting = ReadIni(QString::fromLatin1(kBackupFolderKey));
    if (!setting.isEmpty())
        return setting;
    const QString beside = isServerLocation(location) ? AppPath() : QFileInfo(location).absolutePath();
    return QDir(beside).filePath(QStringLiteral("backup"));
}

BackupOutcome backupNow(const QString& location, const QString& folder, const QDateTime& now, int keep)
{
    return takeCopy(location, folder, now, true, [keep](QStringList copies) {
        QStringList remove;
        while (copies.size() > keep)
            remove << copies.takeFirst();
        return remove;
    });
}

QList<QDate> dailyCopiesKept(QList<QDate> days)
{
    std::sort(days.begin(), days.end(), std::greater<QDate>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // Newest first: a day, a week or a month is "seen" by its newest copy.
    QList<QDate> kept;
    QSet<qint64> weeks, months;
    for (const QDate& day : days) {
        int weekYear = 0;
        const int week = day.weekNumber(&weekYear);
        const qint64 weekKey = weekYear * 100LL + week;
        const qint64 monthKey = day.year() * 100LL + day.month();
        const bool newDay = kept.size() < 7;
        const bool newWeek = !weeks.contains(weekKey) && weeks.size() < 4;
        const bool newMonth = !months.contains(monthKey) && months.size() < 12;
        if (newWeek)
            weeks.insert(weekKey);
        if (newMonth)
            months.insert(monthKey);
        if (newDay || newWeek || newMonth)
            kept << day;
    }
    return kept;
}

BackupOutcome dailyBackup(const QString& location, const QString& folder, const QDateTime& now)
{
    const QString today = now.toString(QStringLiteral("yyyyMMdd"));
    const QRegularExpression pattern = copyPattern(location);
    for (const QString& name : copiesIn(folder, location)) {
        if (pattern.match(name).captured(1) == today) {
            BackupOutcome already;
            already.file = QDir(folder).filePath(name);
            countCopies(folder, location, &already);
            return already;
        }
    }
    return takeCopy(location, folder, now, false, [&pattern](const QStringList& copies) {
        const auto dayOf = [&pattern](const QString& name) {
            return QDate::fromString(pattern.match(name).captured(1), QStringLiteral("yyyyMMdd"));
        };
        QList<QDate> days;
        for (const QString& name : copies)
            days << dayOf(name);
        const QList<QDate> kept = dailyCopiesKept(days);
        QStringList remove;
        // Of several copies on one day (copied in by hand), the newest stands for the day.
        for (qsizetype i = 0; i < copies.size(); ++i) {
            const bool newestOfDay = i + 1 == copies.size() || dayOf(copies[i + 1]) != dayOf(copies[i]);
            if (!newestOfDay || !kept.contains(dayOf(copies[i])))
                remove << copies[i];
        }
        return remove;
    });
}

QString backupSpaceText(const BackupOutcome& outcome)
{
    const auto megabytes = [](qint64 bytes) { return QString::number(bytes / 1048576.0, 'f', 1); };
    return QStringLiteral("每日备份 %1 份 (%2 MB), 手动备份 %3 份 (%4 MB)")
        .arg(outcome.dailyCopies)
        .arg(megabytes(outcome.dailyBytes))
        .arg(outcome.manualCopies)
        .arg(megabytes(outcome.manualBytes));
}
