#include "report_command.h"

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
    if (args.isEmpty())
        return refuse(QStringLiteral("缺少报表名称"));
    const auto kind = reports::reportKindNamed(args[0]);
    if (!kind)
        return refuse(QStringLiteral("没有这种报表: %1").arg(args[0]));
    reports::ReportOptions options;
    options.kind = *kind;
    QString location, from, to, by, clerk;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        QString* value = a == QLatin1String("--from")    ? &from
                         : a == QLatin1String("--to")    ? &to
                         : a == QLatin1String("--by")    ? &by
                         : a == QLatin1String("--clerk") ? &clerk
                                                         : nullptr;
        if (value) {
            if (i + 1 >= args.size())
                return refuse(QStringLiteral("选项 %1 缺少值").arg(a));
            *value = args[++i];
            continue;
        }
        if (a.startsWith(QLatin1String("--")))
            return refuse(QStringLiteral("不认识的选项: %1").arg(a));
        if (!location.isEmpty())
            return refuse(QStringLiteral("多余的参数: %1").arg(a));
        location = a;
    }
    if (location.isEmpty())
        return refuse(QStringLiteral("缺少数据库位置"));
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
