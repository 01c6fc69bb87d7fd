#include "common/command_line.h"

#include <QRegularExpression>
#include <cstdio>

QList<CommandOption> optionsFromSynopsis(const QString& synopsis)
{
    QList<CommandOption> options;
    static const QRegularExpression group(QStringLiteral("\\[([^\\]]*)\\]"));
    for (auto it = group.globalMatch(synopsis); it.hasNext();) {
        const QStringList words = it.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < words.size(); ++i) {
            if (!words[i].startsWith(QLatin1Char('-')))
                continue;
            const bool takesValue = i + 1 < words.size() && !words[i + 1].startsWith(QLatin1Char('-'));
            options.append({words[i], takesValue ? words[i + 1] : QString()});
        }
    }
    return options;
}

ParsedCommandLine parseCommandLine(const QStringList& words, const QList<CommandOption>& known)
{
    ParsedCommandLine line;
    bool optionsEnded = false;
    for (int i = 0; i < words.size() && line.problem.isEmpty(); ++i) {
        const QString& word = words[i];
        if (optionsEnded || !word.startsWith(QLatin1Char('-'))) {
            line.positional.append(word);
            continue;
        }
        if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const int equals = word.indexOf(QLatin1Char('='));
        const QString name = equals > 0 ? word.left(equals) : word;
        const CommandOption* option = nullptr;
        for (const CommandOption& candidate : known)
            if (candidate.name == name)
                option = &candidate;
        if (!option) {
            line.problem = QStringLiteral("未知的选项: %1").arg(word);
        } else if (option->valueName.isEmpty()) {
            if (equals > 0)
                line.problem = QStringLiteral("选项 %1 不带值").arg(name);
            else
                line.given.insert(name, QString());
        } else if (equals > 0) {
            line.given.insert(name, word.mid(equals + 1));
        } else if (i + 1 < words.size() && !words[i + 1].startsWith(QLatin1Char('-'))) {
            line.given.insert(name, words[++i]);
        } else {
            line.problem = QStringLiteral("选项 %1 缺少值 %2").arg(name, option->valueName);
        }
    }
    return line;
}

namespace {
bool asksFor(const QStringList& words, std::initializer_list<const char*> names)
{
    for (const QString& word : words) {
        if (word == QLatin1String("--"))
            return false;
        for (const char* name : names)
            if (word == QLatin1String(name))
                return true;
    }
    return false;
}
} // namespace

bool asksForHelp(const QStringList& words)
{
    return asksFor(words, {"--help", "-h"});
}

bool asksForVersion(const QStringList& words)
{
    return asksFor(words, {"--version"});
}

int answerOptionsOnlyCommandLine(const char* program, const char* version, const char* usage,
                                 const QList<CommandOption>& known, int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    if (asksForHelp(words)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (asksForVersion(words)) {
        std::printf("%s %s\n", program, version);
        return 0;
    }
    const ParsedCommandLine line = parseCommandLine(words, known);
    QString problem = line.problem;
    if (problem.isEmpty() && !line.positional.isEmpty())
        problem = QStringLiteral("多余的参数: %1").arg(line.positional.first());
    if (problem.isEmpty())
        return -1;
    std::fprintf(stderr, "%s: %s\n%s", program, qUtf8Printable(problem), usage);
    return 2;
}

namespace {

void dropQtNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

} // namespace

void keepQtNoticesOffErrorStream()
{
    qInstallMessageHandler(dropQtNotices);
}
