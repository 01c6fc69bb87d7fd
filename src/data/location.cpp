#include "data/location.h"

#include "common/prompts.h"
#include "data/engine.h"
#include "data/settings.h"

#include <QFileInfo>

bool LocationExists(const QString& location)
{
    if (location.trimmed().isEmpty())
        return false;
    if (isServerLocation(location))
        return openPostgresEngine(location)->isOpen();
    return QFileInfo(location).isFile();
}

QString GetDataBaseFilePath()
{
    const QString beside = AppPath() + QLatin1String(kDatabaseFileName);
    if (QFileInfo(beside).isFile())
        return beside;

    QString path = ReadIni(QLatin1String(kDatabasePathKey));
    if (!LocationExists(path))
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
        if (LocationExists(path))
            break;
    }
    WriteIni(QLatin1String(kDatabasePathKey), path);
    return path;
}
