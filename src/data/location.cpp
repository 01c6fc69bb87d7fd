#include "data/location.h"

#include "common/prompts.h"
#include "data/engine.h"
#include "data/settings.h"

#include <QFileInfo>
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
        return LocationExists(location);
    QString reason;
    if (serverAnswers(location, &reason))
        return true;
    ShowMsg(reason, vbInformation);
    return false;
}
} // namespace

bool LocationExists(const QString& location)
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
            path = QStringLiteral("/mnt/server/share/Data.db");
        const std::optional<QString> reply = InputBox(prompt, GetCaptionTag(), path);
        path = reply.value_or(QString()).trimmed();
        if (path.isEmpty())
            EndProgram(0);
        if (usable(path))
            break;
    }
    WriteIni(QLatin1String(kDatabasePathKey), path);
    return path;
}
