#include "bench_options.h"

#include <QDir>
#include <algorithm>

QString argument(const QStringList& args, const char* name)
{
    const QString option = QString::fromLatin1(name);
    for (const QString& arg : args)
        if (arg.startsWith(option + QLatin1Char('=')))
            return arg.mid(option.size() + 1);
    const int at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

Options::Options(const QStringList& args)
{
    folder = argument(args, "--data");
    if (folder.isEmpty())
        folder = qEnvironmentVariable("BENCH_DATA");
    if (folder.isEmpty())
        folder = QStringLiteral(CARRENTAL_BENCH_DATA);
    const QString rowsText = argument(args, "--rows");
    if (!rowsText.isEmpty()) {
        bool ok = false;
        rows = rowsText.toInt(&ok);
        if (!ok || rows < 1)
            rows = 0;
    }
    if (argument(args, "--shape") == QLatin1String("stress"))
        shape = OfficeShape::Stress;
    else if (!argument(args, "--shape").isEmpty() && argument(args, "--shape") != QLatin1String("real"))
        rows = 0;
    const QString branchesText = argument(args, "--branches");
    if (!branchesText.isEmpty()) {
        bool ok = false;
        branches = branchesText.toInt(&ok);
        // A chain is of the real shape, of one branch at least and at most a few hundred.
        if (!ok || branches < 1 || branches > 500 || shape == OfficeShape::Stress)
            rows = 0;
    }
    if (!argument(args, "--check-timeout").isEmpty())
        checkTimeout = std::max(1, argument(args, "--check-timeout").toInt());
    location = argument(args, "--location");
    if (location.isEmpty()) {
        const QString size = rows % 1000 == 0 ? QStringLiteral("%1k").arg(rows / 1000) : QString::number(rows);
        location =
            QDir(folder).filePath(QStringLiteral("rental-%1%2%3.db")
                                      .arg(shape == OfficeShape::Stress ? QStringLiteral("stress-") : QString(),
                                           branches > 0 ? QStringLiteral("chain%1-").arg(branches) : QString(), size));
    }
}
QStringList Options::childArguments() const
{
    QStringList args = {
        QStringLiteral("--data"),     folder,
        QStringLiteral("--rows"),     QString::number(rows),
        QStringLiteral("--location"), location,
        QStringLiteral("--shape"),    shape == OfficeShape::Stress ? QStringLiteral("stress") : QStringLiteral("real")};
    if (branches > 0)
        args << QStringLiteral("--branches") << QString::number(branches);
    return args;
}
