#include "data/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QString kSection = QStringLiteral("UserDefault");

QString& appPathOverride()
{
    static QString folder;
    return folder;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QStringList readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSectionLine(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Key lookup as the profile functions do it: section and key ignore case.
std::optional<QString> findValue(const QStringList& lines, const QString& key)
{
    bool inSection = false;
    for (const QString& line : lines) {
        QString name;
        if (isSectionLine(line, &name)) {
            inSection = name.compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return std::nullopt;
}

QString chosenFile(const QString& file)
{
    return file.isEmpty() ? defaultSettingsFile() : file;
}

QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

} // namespace

QString AppPath()
{
    if (!appPathOverride().isEmpty())
        return appPathOverride();
    return withSlash(QCoreApplication::applicationDirPath());
}

void setAppPathForTests(const QString& folder)
{
    appPathOverride() = folder.isEmpty() ? QString() : withSlash(folder);
}

QString userSettingsFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return withSlash(config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config) +
           QStringLiteral("carrental/");
}

QString defaultSettingsFile()
{
    const QString beside = AppPath() + QStringLiteral("UserDefault.ini");
    const QFileInfo besideInfo(beside);
    // An installed program (in /usr/bin, /usr/local/bin) keeps its hands off the system's
    // folders even where it could write them (run as root).
    const bool installed = AppPath().startsWith(QLatin1String("/usr/"));
    if (!installed && (besideInfo.exists() ? besideInfo.isWritable() : QFileInfo(AppPath()).isWritable()))
        return beside;
    const QString userFile = userSettingsFolder() + QStringLiteral("UserDefault.ini");
    // A read-only file beside the program still wins for reading until the user has one.
    if (besideInfo.exists() && !QFileInfo::exists(userFile))
        return beside;
    // Earlier versions kept the file one folder deeper (carrental/carrental/); it stays in use
    // until the user has one in the folder named in the documentation.
    const QString earlierFile = userSettingsFolder() + QStringLiteral("carrental/UserDefault.ini");
    if (!QFileInfo::exists(userFile) && QFileInfo::exists(earlierFile))
        return earlierFile;
    return userFile;
}

QString ReadIni(const QString& key, const std::optional<QString>& defaultValue, const QString& file)
{
    const QString path = chosenFile(file);
    const std::optional<QString> stored = findValue(readLines(path), key);
    const QString value = stored.value_or(QString());
    if (defaultValue && value.isEmpty()) {
        WriteIni(key, *defaultValue, path);
        return *defaultValue;
    }
    return trimBlanks(value);
}

std::optional<QString> readIniEntry(const QString& key, const QString& file)
{
    const std::optional<QString> stored = findValue(readLines(chosenFile(file)), key);
    if (!stored)
        return std::nullopt;
    return trimBlanks(*stored);
}

bool WriteIni(const QString& key, const QString& value, const QString& file)
{
    QString path = chosenFile(file);
    QStringList lines = readLines(path);
    const QString entry = key + QLatin1Char('=') + value;
    bool inSection = false, sectionSeen = false, written = false;
    qsizetype sectionEnd = -1;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        QString name;
        if (isSectionLine(lines[i], &name)) {
            if (inSection)
                break;
            inSection = name.compare(kSection, Qt::CaseInsensitive) == 0;
            sectionSeen = sectionSeen || inSection;
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0 && lines[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            sectionEnd = i + 1;
        }
    }
    if (!written) {
        if (sectionSeen) {
            lines.insert(sectionEnd, entry);
        } else {
            lines << QLatin1Char('[') + kSection + QLatin1Char(']') << entry;
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}
