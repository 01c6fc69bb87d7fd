#include "data/location.h"

#include "common/prompts.h"
#include "data/database_builder.h"
#include "data/db_error.h"
#include "data/engine.h"
#include "data/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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

bool usable(const QString& location)
{
    if (!isServerLocation(location))
        return locationExists(location);
    QString reason;
    if (serverAnswers(location, &reason))
        return true;
    ShowMsg(reason, vbInformation);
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

} // namespace

QString locationForDisplay(const QString& location)
{
    if (!isServerLocation(location))
        return location;
    QString shown = location;
    // user:password@ in the authority, password=... among the parameters.
    static const QRegularExpression userInfo(QStringLiteral("^([A-Za-z]+://[^/?#@:]*):[^/?#@]*@"));
    static const QRegularExpression parameter(QStringLiteral("([?&])password=[^&#]*(&?)"),
                                              QRegularExpression::CaseInsensitiveOption);
    shown.replace(userInfo, QStringLiteral("\\1@"));
    shown.replace(parameter, QStringLiteral("\\1"));
    if (shown.endsWith(QLatin1Char('&')) || shown.endsWith(QLatin1Char('?')))
        shown.chop(1);
    return shown;
}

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

    QString path = ReadIni(QLatin1String(kDatabasePathKey));
    if (path.isEmpty() || !usable(path))
        path.clear();
    if (!path.isEmpty())
        return path;

    const QString prompt = QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!");
    for (;;) {
        if (path.isEmpty())
            path = userDataFolder() + QLatin1Char('/') + QLatin1String(kDatabaseFileName);
        // A password typed into a server location is not shown back.
        const std::optional<QString> reply = InputBox(prompt, GetCaptionTag(), locationForDisplay(path));
        path = expandHome(reply.value_or(QString()).trimmed());
        if (path.isEmpty())
            endProgram(0);
        if (usable(path) || offerNewDatabase(path))
            break;
    }
    storeLocation(path);
    return path;
}
