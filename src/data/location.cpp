#include "data/location.h"

#include "common/prompts.h"
#include "data/database_builder.h"
#include "data/db_error.h"
#include "data/engine.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/sqlite_file_check.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

namespace {
// A server location can be used when a connection can be made; otherwise the server's reason
// (a password written into the location, no such database, no password for it in ~/.pgpass, the
// server down) is worth more to the operator than a silent second question.
bool serverAnswers(const QString& location, QString* reason)
{
    const std::unique_ptr<DbEngine> engine = openPostgresEngine(location);
    if (engine->isOpen())
        return true;
    *reason = engine->openError();
    return false;
}

// Why the location cannot be reached now; empty when it can.
QString unreachableBecause(const QString& location)
{
    if (isServerLocation(location)) {
        QString reason;
        return serverAnswers(location, &reason) ? QString() : reason;
    }
    if (QFileInfo(location).isFile())
        return QString();
    const QString problem = sqliteFileProblem(location);
    return problem.isEmpty() ? QStringLiteral("数据库文件 %1 不存在。").arg(location) : problem;
}

// A reachable location that is no database of this system (another program's file, a text
// file): the reason; empty for one of ours. Opening it this way writes nothing into a foreign
// file.
QString notOurDatabase(const QString& location)
{
    const clsCurrentDb db(location, clsCurrentDb::SchemaCheck::TablesOnly);
    return db.isForeign() ? db.openError() : QString();
}

bool usable(const QString& location)
{
    const QString reason = unreachableBecause(location);
    if (!reason.isEmpty()) {
        if (isServerLocation(location))
            ShowMsg(reason, vbInformation);
        return false;
    }
    const QString foreign = notOurDatabase(location);
    if (foreign.isEmpty())
        return true;
    ShowMsg(foreign + QStringLiteral("\n请输入本系统数据库的位置。"), vbInformation);
    return false;
}

QString userDataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : data) + QStringLiteral("/carrental");
}

// "~/..." as a shell would read it.
QString expandHome(const QString& path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// A file path that names no file, in a folder that exists (or the program's own data folder,
// made on demand): a place where a new database can be made.
bool canCreateAt(const QString& path)
{
    if (isServerLocation(path) || QFileInfo::exists(path) || path.endsWith(QLatin1Char('/')))
        return false;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    return QFileInfo(folder).isDir() || QDir::cleanPath(folder) == QDir::cleanPath(userDataFolder());
}

// Offers a new database where none is; true when one was made.
bool offerNewDatabase(const QString& path)
{
    if (!canCreateAt(path))
        return false;
    if (ShowMsg(QStringLiteral("%1 不存在。是否在此新建一个数据库?").arg(path), vbYesNo + vbQuestion) != vbYes)
        return false;
    CreateOptions options;
    options.demo =
        ShowMsg(QStringLiteral("是否填入演示数据(一个示例租车行)?\n选“否”则新建空数据库, 只含管理员 admin。"),
                vbYesNo + vbQuestion) == vbYes;
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        createDatabase(path, options);
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("新建数据库失败: ") + e.message(), vbInformation);
        return false;
    }
    ShowMsg(QStringLiteral("已新建数据库 %1\n用户名 admin, 密码 kelpo, 登录后请尽快修改密码。").arg(path),
            vbInformation);
    return true;
}

void storeLocation(const QString& path)
{
    if (WriteIni(QLatin1String(kDatabasePathKey), path))
        return;
    ShowMsg(QStringLiteral("数据库位置未能保存: 设置文件 %1 无法写入。\n本次运行使用 %2, 下次启动时会再次询问。\n"
                           "请让该文件及其文件夹可写, 或把 Data.db 放到程序目录中。")
                .arg(defaultSettingsFile(), locationForDisplay(path)),
            vbInformation);
}

enum class Offer
{
    NewDatabase, // a name that is not there may become a new database (the first start)
    ExistingOnly // replacing a configured location: only a database that is already there
};

// Asks until the operator names a usable database (stored then) or cancels (the program ends).
QString askForLocation(QString path, Offer offer)
{
    const QString prompt = offer == Offer::NewDatabase ? QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!")
                                                       : QStringLiteral("请输入另一个已有数据库的位置 (服务器或文件):");
    for (;;) {
        if (path.isEmpty())
            path = userDataFolder() + QLatin1Char('/') + QLatin1String(kDatabaseFileName);
        // A password typed into a server location is not shown back, nor what libpq cannot read.
        const std::optional<QString> reply =
            InputBox(prompt, GetCaptionTag(), locationCanBeShown(path) ? locationForDisplay(path) : QString());
        path = expandHome(reply.value_or(QString()).trimmed());
        if (path.isEmpty())
            endProgram(0);
        if (usable(path))
            break;
        if (offer == Offer::NewDatabase) {
            if (offerNewDatabase(path))
                break;
        } else if (!isServerLocation(path) && !QFileInfo::exists(path)) {
            ShowMsg(QStringLiteral("%1 不是已有的数据库。这里只能选一个已有的数据库; 新的数据库请用 carrental-db "
                                   "create 新建。")
                        .arg(path),
                    vbInformation);
        }
    }
    storeLocation(path);
    return path;
}

// Asked before the configured location is given up: the data typed from now on would go there
// and not to the office's database.
bool confirmElsewhere(const QString& stored)
{
    return ShowMsg(QStringLiteral("另选数据库位置后, 本工作站以后都使用新的位置, 不再使用 %1:\n"
                                  "新录入的合同等数据不会进入原来的数据库。\n确定要另选数据库位置吗?")
                       .arg(locationForDisplay(stored)),
                   vbYesNo + vbQuestion) == vbYes;
}

// A configured location that cannot be reached now (the server down, a network folder not
// connected) stays configured: the operator retries, quits, or deliberately names another.
QString waitForStoredLocation(const QString& stored)
{
    for (;;) {
        const QString reason = unreachableBecause(stored);
        if (reason.isEmpty())
            return stored;
        const int answer = ShowMsg(QStringLiteral("无法使用设置文件 %1 中的数据库位置 %2:\n%3\n\n"
                                                  "请检查服务器或网络文件夹后按“重试”; “退出”结束程序; "
                                                  "“另选数据库位置”则本工作站改用另一个已有的数据库。")
                                       .arg(defaultSettingsFile(), locationForDisplay(stored), reason),
                                   vbRetryQuitElsewhere + vbExclamation);
        if (answer == vbRetry)
            continue;
        if (answer == vbElsewhere && confirmElsewhere(stored))
            return askForLocation(stored, Offer::ExistingOnly);
        if (answer != vbElsewhere)
            endProgram(0);
    }
}

} // namespace

bool locationExists(const QString& location)
{
    if (location.trimmed().isEmpty())
        return false;
    QString reason;
    if (isServerLocation(location))
        return serverAnswers(location, &reason);
    return QFileInfo(location).isFile();
}

QString GetDataBaseFilePath()
{
    const QString beside = AppPath() + QLatin1String(kDatabaseFileName);
    if (QFileInfo(beside).isFile())
        return beside;

    const QString stored = ReadIni(QLatin1String(kDatabasePathKey));
    if (stored.isEmpty())
        return askForLocation(QString(), Offer::NewDatabase);
    // A location that can never work as written (a password in it, a malformed server
    // location): say why and where it is written, and ask for a usable one.
    const QString wrong = isServerLocation(stored) ? serverLocationProblem(stored) : QString();
    if (!wrong.isEmpty()) {
        ShowMsg(QStringLiteral("设置文件 %1 中的数据库位置不能使用:\n%2").arg(defaultSettingsFile(), wrong),
                vbInformation);
        return askForLocation(locationCanBeShown(stored) ? locationForDisplay(stored) : QString(), Offer::ExistingOnly);
    }
    return waitForStoredLocation(stored);
}

bool isStoredLocation(const QString& location)
{
    return !location.isEmpty() && location != AppPath() + QLatin1String(kDatabaseFileName) &&
           ReadIni(QLatin1String(kDatabasePathKey)) == location;
}

bool replaceForeignStoredLocation(const QString& location, const QString& reason)
{
    const int answer = ShowMsg(QStringLiteral("%1\n\n这个位置写在设置文件 %2 (DataBaseFilePath) 中。"
                                              "是否另选数据库位置?")
                                   .arg(reason, defaultSettingsFile()),
                               vbYesNo + vbQuestion);
    if (answer != vbYes)
        return false;
    askForLocation(location, Offer::ExistingOnly);
    return true;
}

bool chooseAnotherLocation(const QString& location)
{
    if (!confirmElsewhere(location))
        return false;
    askForLocation(location, Offer::ExistingOnly);
    return true;
}
