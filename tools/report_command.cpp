#include "report_command.h"

#include "common/command_line.h"
#include "data/db_error.h"
#include "data/session.h"
#include "rental/core/reports.h"

#include <cstdio>

namespace {

int refuse(const QString& message)
{
    std::fprintf(stderr,
                 "carrental-db report: %s\n"
                 "用法: carrental-db report daily|revenue|utilisation|customers LOCATION --from YYYY-MM-DD "
                 "--to YYYY-MM-DD [--by day|week|month] [--clerk NAME]\n",
                 qUtf8Printable(message));
    return 2;
}

// A calendar date written exactly as YYYY-MM-DD.
std::optional<QDate> readDate(const QString& text)
{
    if (text.size() != 10)
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

int runReportCommand(const QStringList& args)
{
    const ParsedCommandLine line =
        parseCommandLine(args, optionsFromSynopsis(QStringLiteral("[--from D] [--to D] [--by B] [--clerk NAME]")));
    if (!line.problem.isEmpty())
        return refuse(line.problem);
    if (line.positional.isEmpty())
        return refuse(QStringLiteral("缺少报表名称"));
    const auto kind = reports::reportKindNamed(line.positional[0]);
    if (!kind)
        return refuse(QStringLiteral("没有这种报表: %1").arg(line.positional[0]));
    if (line.positional.size() < 2)
        return refuse(QStringLiteral("缺少数据库位置"));
    if (line.positional.size() > 2)
        return refuse(QStringLiteral("多余的参数: %1").arg(line.positional[2]));
    reports::ReportOptions options;
    options.kind = *kind;
    const QString location = line.positional[1];
    const QString from = line.value(QStringLiteral("--from"));
    QString to = line.value(QStringLiteral("--to"));
    const QString by = line.value(QStringLiteral("--by"));
    const QString clerk = line.value(QStringLiteral("--clerk"));
    // The day's cash is for one date: --to may be left out.
    if (to.isEmpty() && options.kind == reports::ReportKind::Daily)
        to = from;
    if (from.isEmpty() || to.isEmpty())
        return refuse(QStringLiteral("需要 --from 和 --to 两个日期"));
    const auto fromDate = readDate(from);
    const auto toDate = readDate(to);
    if (!fromDate)
        return refuse(QStringLiteral("日期不对: %1 (应为 YYYY-MM-DD)").arg(from));
    if (!toDate)
        return refuse(QStringLiteral("日期不对: %1 (应为 YYYY-MM-DD)").arg(to));
    if (*toDate < *fromDate)
        return refuse(QStringLiteral("结束日期 %1 早于开始日期 %2").arg(to, from));
    options.from = *fromDate;
    options.to = *toDate;
    if (!by.isEmpty()) {
        if (options.kind != reports::ReportKind::Revenue)
            return refuse(QStringLiteral("--by 只用于 revenue 报表"));
        const auto bucket = reports::bucketNamed(by);
        if (!bucket)
            return refuse(QStringLiteral("--by 只能是 day, week 或 month: %1").arg(by));
        options.by = *bucket;
    }
    if (!clerk.isEmpty()) {
        if (options.kind != reports::ReportKind::Daily)
            return refuse(QStringLiteral("--clerk 只用于 daily 报表"));
        options.clerk = clerk;
    }

    try {
        clsCurrentDb db(location);
        if (!db.isOpen()) {
            std::fprintf(stderr, "carrental-db report: %s\n", qUtf8Printable(db.openError()));
            return 1;
        }
        const QByteArray bytes = reports::reportText(reports::computeReport(db, options)).toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        return 0;
    } catch (const DbError& e) {
        std::fprintf(stderr, "carrental-db report: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
}
