#include "drill.h"

#include "data/schema_names.h"
#include "data/session.h"
#include "drill_worker.h"

#include <QProcess>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kWorkers = 3;
const QString kCustomer = QStringLiteral("演练客户");

QString drillPlate(int worker)
{
    return QStringLiteral("演A%1").arg(worker + 1, 5, 10, QLatin1Char('0'));
}

void line(const char* name, const QString& value)
{
    std::printf("%s\t%s\n", name, qUtf8Printable(value));
    std::fflush(stdout);
}

// The drill's cars, customer and their master data, made once per database.
void addDrillOffice(clsCurrentDb& db)
{
    WriteTransaction tx(db);
    const auto missing = [&](const char* sql, const QString& value) {
        return db.OpenRecordset(QString::fromUtf8(sql), {value}).RecordCount() == 0;
    };
    if (missing("select 1 from \"会员类型信息\" where \"会员类型名称\"=?", QStringLiteral("演练会员")))
        db.ExeSql(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
                  {QStringLiteral("演练会员"), 1.0});
    if (missing("select 1 from \"保险公司信息\" where \"保险公司\"=?", QStringLiteral("演练保险")))
        db.ExeSql(QStringLiteral("insert into \"保险公司信息\" (\"保险公司\") values (?)"),
                  {QStringLiteral("演练保险")});
    if (missing("select 1 from \"销售商信息\" where \"销售商\"=?", QStringLiteral("演练车行")))
        db.ExeSql(QStringLiteral("insert into \"销售商信息\" (\"销售商\") values (?)"), {QStringLiteral("演练车行")});
    if (missing("select 1 from \"客户信息\" where \"客户名称\"=?", kCustomer))
        db.ExeSql(QStringLiteral(
                      "insert into \"客户信息\" (\"客户名称\",\"性别\",\"身份证号\",\"会员类型\") values (?,?,?,?)"),
                  {kCustomer, QStringLiteral("男"), QStringLiteral("310101198001010017"), QStringLiteral("演练会员")});
    for (int w = 0; w < kWorkers; ++w) {
        if (!missing("select 1 from \"车辆信息\" where \"车牌号码\"=?", drillPlate(w)))
            continue;
        const QString place = QStringLiteral("演%1").arg(w + 1, 4, 10, QLatin1Char('0'));
        db.ExeSql(QStringLiteral("insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values (?,?,?)"),
                  {QStringLiteral("12"), place, QStringLiteral("")});
        db.ExeSql(QStringLiteral("insert into \"车辆信息\" (\"保险\",\"车位\",\"销售商\",\"车牌号码\",\"车辆类型\","
                                 "\"车辆名称\",\"车辆颜色\",\"汽车状态\",\"押金\",\"日租金\",\"周末租金\",\"周租金\","
                                 "\"月租金\",\"超时费用\",\"车辆描述\") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {QStringLiteral("演练保险"), place, QStringLiteral("演练车行"), drillPlate(w), QStringLiteral("轿车"),
                   QStringLiteral("演练车"), QStringLiteral("白"), status::vehicleAvailable, 2000.0, 150.0, 180.0,
                   900.0, 3000.0, 20.0, QStringLiteral("")});
    }
    tx.commit();
}

// The customer as the contract names it (the customer view's text).
QString customerText(clsCurrentDb& db)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like ?"),
                         {kCustomer + QLatin1Char('%')});
    return rs.RecordCount() > 0 ? rs.text(0, 0) : kCustomer;
}

int countOf(clsCurrentDb& db, const QString& sql, const QVariantList& params)
{
    return static_cast<int>(db.OpenRecordset(sql, params).number(0, 0));
}

} // namespace

int runDrill(const QString& location, int seconds, const QString& tool)
{
    QString customer;
    {
        clsCurrentDb db(location);
        if (!db.isOpen()) {
            std::fprintf(stderr, "drill: %s\n", qUtf8Printable(db.openError()));
            return 1;
        }
        try {
            addDrillOffice(db);
            customer = customerText(db);
        } catch (const DbError& e) {
            std::fprintf(stderr, "drill: %s\n", qUtf8Printable(e.message()));
            return 1;
        }
    }
    std::atomic<bool> stop{false};
    std::vector<DrillAcknowledged> acks(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] { acks[w] = drillWorker(location, w, drillPlate(w), customer, stop); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (std::thread& t : workers)
        t.join();

    int committed = 0, found = 0, doubled = 0;
    double longestGap = 0;
    clsCurrentDb db(location);
    if (!db.isOpen()) {
        std::fprintf(stderr, "drill: afterwards: %s\n", qUtf8Printable(db.openError()));
        return 1;
    }
    try {
        for (int w = 0; w < kWorkers; ++w) {
            const DrillAcknowledged& a = acks[w];
            std::fprintf(stderr, "drill: worker %d: %zu rent-outs, %zu settlements, %d failures, longest gap %.2f s\n",
                         w, a.rentOuts.size(), a.settlements.size(), a.failures, a.longestGapS);
            for (const QString& e : a.errors)
                std::fprintf(stderr, "drill: worker %d: %s\n", w, qUtf8Printable(e));
            longestGap = std::max(longestGap, a.longestGapS);
            committed += static_cast<int>(a.rentOuts.size() + a.settlements.size());
            for (const auto& r : a.rentOuts)
                found += countOf(db,
                                 QStringLiteral("select count(*) from \"汽车租赁信息\" where \"合同编号\"=? and "
                                                "\"车牌ID\"=? and \"租车时间\"=?"),
                                 {r.number, r.plate, r.start}) > 0;
            for (const qint64 id : a.settlements)
                found +=
                    countOf(db,
                            QStringLiteral("select count(*) from \"汽车租赁信息\" where \"ID\"=? and \"合同状态\"=?"),
                            {id, status::contractReturned}) > 0;
            // A car on two open contracts, or one rent-out stored twice (the same car from the
            // same moment).
            doubled +=
                countOf(db,
                        QStringLiteral("select count(*) from (select \"车牌ID\" from \"汽车租赁信息\" where "
                                       "\"车牌ID\"=? and \"合同状态\"=? group by \"车牌ID\" having count(*)>1) d"),
                        {drillPlate(w), status::contractOpen});
            doubled += countOf(db,
                               QStringLiteral("select count(*) from (select \"租车时间\" from \"汽车租赁信息\" where "
                                              "\"车牌ID\"=? group by \"租车时间\" having count(*)>1) d"),
                               {drillPlate(w)});
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "drill: afterwards: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    int checkExit = -1;
    if (!tool.isEmpty()) {
        QProcess check;
        check.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        check.start(tool, {QStringLiteral("check"), location});
        if (check.waitForFinished(600000) && check.exitStatus() == QProcess::NormalExit)
            checkExit = check.exitCode();
    }
    line("drill_committed", QString::number(committed));
    line("drill_found", QString::number(found));
    line("drill_lost", QString::number(committed - found));
    line("drill_doubled", QString::number(doubled));
    line("drill_longest_gap_s", QString::number(longestGap, 'f', 2));
    line("drill_check_exit", QString::number(checkExit));
    return committed - found == 0 && doubled == 0 && checkExit == 0 ? 0 : 1;
}
