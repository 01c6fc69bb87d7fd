#include "report_command.h"

#include "common/command_line.h"
#include "data/branch_table.h"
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
                 "--to YYYY-MM-DD [--by day|week|month] [--clerk NAME] [--branch NAME]\n"
                 "      carrental-db report holdings LOCATION [--at \"YYYY-MM-DD HH:MM\"] [--branch NAME]\n",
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

// A moment written exactly as YYYY-MM-DD HH:MM.
std::optional<QDateTime> readMoment(const QString& text)
{
    if (text.size() != 16)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// branch: one branch of the chain by its name; empty: the whole chain.
int printReport(const QString& location, reports::ReportOptions options, const QString& branch)
{
    try {
        clsCurrentDb db(location);
        if (!db.isOpen()) {
            std::fprintf(stderr, "carrental-db report: %s\n", qUtf8Printable(db.openError()));
            return 1;
        }
        if (!options.clerk.isEmpty() && !reports::isKnownClerk(db, options.clerk))
            return refuse(QStringLiteral("没有这个经办人: %1").arg(options.clerk));
        if (!branch.isEmpty()) {
            options.branch = branchIdNamed(db, branch);
            if (!options.branch)
                return refuse(QStringLiteral("没有这个网点: %1").arg(branch));
        }
        const QByteArray bytes = reports::reportText(reports::computeReport(db, options)).toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        return 0;
    } catch (const DbError& e) {
        std::fprintf(stderr, "carrental-db report: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
}

} // namespace

int runReportCommand(const QStringList& args)
{
    const ParsedCommandLine line = parseCommandLine(
        args,
        optionsFromSynopsis(QStringLiteral("[--from D] [--to D] [--by B] [--clerk NAME] [--at T] [--branch NAME]")));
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
    const QString branch = line.value(QStringLiteral("--branch"));
    if (line.has(QStringLiteral("--branch")) && branch.trimmed().isEmpty())
        return refuse(QStringLiteral("--branch 需要网点名称"));

    if (options.kind == reports::ReportKind::Holdings) {
        for (const char* other : {"--from", "--to", "--by", "--clerk"}) {
            if (line.has(QString::fromLatin1(other)))
                return refuse(QStringLiteral("%1 不用于 holdings 报表 (只有 --at)").arg(QString::fromLatin1(other)));
        }
        if (line.has(QStringLiteral("--at"))) {
            const QString text = line.value(QStringLiteral("--at"));
            const auto at = readMoment(text);
            if (!at)
                return refuse(QStringLiteral("时间不对: %1 (应为 YYYY-MM-DD HH:MM)").arg(text));
            options.now = *at;
        }
        return printReport(location, options, branch);
    }
    if (line.has(QStringLiteral("--at")))
        return refuse(QStringLiteral("--at 只用于 holdings 报表"));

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
    if (line.has(QStringLiteral("--clerk"))) {
        if (options.kind != reports::ReportKind::Daily)
            return refuse(QStringLiteral("--clerk 只用于 daily 报表"));
        if (clerk.trimmed().isEmpty())
            return refuse(QStringLiteral("--clerk 需要经办人的名字"));
        options.clerk = clerk;
    }
    if (const QString problem = reports::periodProblem(options); !problem.isEmpty())
        return refuse(problem);
    return printReport(location, options, branch);
}
