#include "data/database_builder.h"

#include "common/utilities.h"
#include "data/location.h"
#include "data/password.h"
#include "data/schema_names.h"
#include "data/schema_version.h"
#include "data/session.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <memory>
#include <utility>

namespace {
DemoOfficeMaker& demoOfficeMaker()
{
    static DemoOfficeMaker maker = nullptr;
    return maker;
}
DemoOfficeMaker& demoChainMaker()
{
    static DemoOfficeMaker maker = nullptr;
    return maker;
}
} // namespace

DemoOfficeMaker setDemoOfficeMaker(DemoOfficeMaker maker)
{
    return std::exchange(demoOfficeMaker(), maker);
}

DemoOfficeMaker setDemoChainMaker(DemoOfficeMaker maker)
{
    return std::exchange(demoChainMaker(), maker);
}

namespace {

// Where a new database file is made before it is renamed into place: beside it, so the rename
// stays on one disk, under a name no program looks for.
QString temporaryBeside(const QString& location)
{
    const QFileInfo info(location);
    // Made as any new file is (the user's umask), which QTemporaryFile's private mode is not.
    const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".creating-") +
                         QUuid::createUuid().toString(QUuid::Id128).left(12);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DbError(QStringLiteral("无法创建 %1: %2").arg(location, file.errorString()));
    return name;
}

} // namespace

void createDatabase(const QString& location, const CreateOptions& options)
{
    const DemoOfficeMaker demo = options.chain ? demoChainMaker() : demoOfficeMaker();
    if (options.demo && !demo)
        throw DbError(QStringLiteral("本程序不能建立演示数据"));
    const bool server = isServerLocation(location);
    // A file is written under a temporary name and renamed into place once complete, so that a
    // create killed part way leaves nothing at the location.
    QString target = location;
    if (!server) {
        if (QFileInfo::exists(location))
            throw DbError(QStringLiteral("%1 已经存在, 不会覆盖").arg(location));
        target = temporaryBeside(location);
    }
    auto db = std::make_unique<clsCurrentDb>(target, clsCurrentDb::SchemaCheck::None);
    if (!db->isOpen()) {
        const QString error = db->openError();
        db.reset();
        if (!server)
            QFile::remove(target);
        throw DbError(error);
    }
    if (server) {
        const RecordSet existing =
            db->OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where table_name = ?"),
                              {QStringLiteral("管理员信息")});
        if (existing.number(0, 0) > 0)
            throw DbError(QStringLiteral("%1 已经有本系统的表, 不会覆盖").arg(locationForDisplay(location)));
    }
    try {
        WriteTransaction tx(*db);
        makeNewestSchema(*db);
        for (const QString& mode : {modes::daily, modes::weekly, modes::monthly})
            db->ExeSql(QStringLiteral("insert into \"租赁模式\" (\"租赁模式\") values (?)"), {mode});
        db->ExeSql(QStringLiteral("insert into \"管理员信息\" (\"名称\", \"密码\") values (?, ?)"),
                   {options.adminName, hashPassword(options.adminPassword)});
        if (options.demo)
            demo(*db);
        tx.commit();
        // The planner's statistics from the start (a demo office has rows to count).
        db->executeScript(QStringLiteral("ANALYZE"));
    } catch (...) {
        db.reset();
        if (!server)
            QFile::remove(target);
        throw;
    }
    if (server)
        return;
    // Closed first, so that the file holds everything (no journal beside it).
    db.reset();
    // A rename never replaces a file that appeared at the location meanwhile.
    if (!QFile::rename(target, location)) {
        QFile::remove(target);
        if (QFileInfo::exists(location))
            throw DbError(QStringLiteral("%1 已经存在, 不会覆盖").arg(location));
        throw DbError(QStringLiteral("无法创建 %1").arg(location));
    }
}
