#include "bench_database.h"

#include "row_sinks.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/database_builder.h"
#include "data/schema_names.h"
#include "data/session.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <random>
#include <set>
#include <sqlite3.h>

namespace {

QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

struct Pools
{
    QStringList provinces = words("京 津 沪 冀 粤 苏 浙 鲁 川 鄂");
    QStringList surnames =
        words("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹");
    QStringList given = words("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀英 华 建国 志强 桂英 玉兰 "
                              "海燕 晓明 子轩 欣怡 浩然 梓涵 一诺");
    QStringList types = words("轿车 SUV MPV");
    QStringList names = words("大众帕萨特 丰田凯美瑞 本田雅阁 日产奇骏 丰田汉兰达 别克GL8 比亚迪汉 大众朗逸 "
                              "丰田卡罗拉 本田CR-V 大众途观L 奥迪A4L 宝马3系 吉利星越L 长安逸动 哈弗H6 红旗H5");
    QStringList colours = words("黑色 白色 银色 灰色 红色 蓝色 香槟色");
    QStringList employers = words("北京华信科技有限公司 中信银行 京东集团 北京协和医院 北京城建集团 天津港集团 "
                                  "上海汽车集团 南京银行 自由职业 北京联合大学 百度在线 四川航空");
    QStringList cities = words("北京市朝阳区 北京市海淀区 天津市和平区 上海市黄浦区 南京市玄武区 成都市锦江区 "
                               "广州市荔湾区 杭州市西湖区");
    QStringList roads = words("建国路 中山路 人民路 解放路 长安街 南京路 和平路 花园路");
    QStringList members = words("普通会员 银卡会员 金卡会员 钻石会员 企业客户");
    QStringList notes = words("客户要求加装儿童座椅 已提醒按时还车 异地还车 续租一次 车内禁烟");
};

// An identity card number with its check character, so it looks like the real thing.
QString idCard(std::mt19937& rng, const QDate& birth)
{
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    QString s = QStringLiteral("%1%2%3")
                    .arg(110101 + static_cast<int>(rng() % 20))
                    .arg(birth.toString(QStringLiteral("yyyyMMdd")))
                    .arg(static_cast<int>(rng() % 1000), 3, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (s[i].unicode() - '0') * weights[i];
    return s + QLatin1Char(checks[sum % 11]);
}

int countRows(clsCurrentDb& db, const char* table, const QString& where = QString(), const QVariantList& params = {})
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select count(*) from \"%1\"%2").arg(QString::fromUtf8(table), where), params);
    return static_cast<int>(rs.number(0, 0));
}

void fill(RowSink& sink, const BenchSize& size)
{
    std::mt19937 rng(20240501);
    const auto pick = [&](const QStringList& list) { return list[static_cast<int>(rng() % list.size())]; };
    const auto between = [&](int low, int high) { return low + static_cast<int>(rng() % (high - low + 1)); };
    Pools p;

    const double discounts[] = {1, 0.95, 0.9, 0.85, 0.8};
    sink.begin("会员类型信息", "会员类型名称,打折率");
    for (int i = 0; i < p.members.size(); ++i)
        sink.row({p.members[i], discounts[i]});
    sink.end();
    sink.begin("保险公司信息", "保险公司,电话,所在地,信誉等级");
    for (const char* insurer : {"中国人保财险", "平安产险", "太平洋产险", "大地保险"})
        sink.row({QString::fromUtf8(insurer), QStringLiteral("95518"), QStringLiteral("北京"), QStringLiteral("AAA")});
    sink.end();
    sink.begin("销售商信息", "销售商,联系人,销售商所在地");
    for (const char* dealer : {"北京运通汽车销售", "上海永达汽车", "广州广物汽贸"})
        sink.row({QString::fromUtf8(dealer), QStringLiteral("王经理"), QStringLiteral("北京")});
    sink.end();

    struct Vehicle
    {
        QString plate, place;
        double deposit, daily, weekly, monthly;
    };
    std::vector<Vehicle> vehicles;
    vehicles.reserve(static_cast<size_t>(size.vehicles));
    std::fprintf(stderr, "bench: %d vehicles\n", size.vehicles);
    std::vector<QVariantList> vehicleRows;
    for (int i = 0; i < size.vehicles; ++i) {
        Vehicle v;
        v.plate = p.provinces[i % p.provinces.size()] +
                  QChar(static_cast<char16_t>(u'A' + (i / p.provinces.size()) % 8)) +
                  QStringLiteral("%1").arg(10000 + i, 5, 10, QLatin1Char('0'));
        const QString type = pick(p.types);
        const double base = type == QLatin1String("MPV") ? 400 : (type == QLatin1String("SUV") ? 320 : 220);
        v.daily = base + 10 * between(0, 20);
        v.weekly = v.daily * 6;
        v.monthly = v.daily * 22;
        v.deposit = 1000.0 * between(2, 10);
        v.place = QStringLiteral("%1区%2")
                      .arg(QChar(static_cast<char16_t>(u'A' + i % 26)))
                      .arg(i / 26 + 1, 3, 10, QLatin1Char('0'));
        vehicleRows.push_back({QStringLiteral("平安产险"), v.place, QStringLiteral("北京运通汽车销售"), v.plate, type,
                               pick(p.names), pick(p.colours), status::vehicleAvailable, v.deposit, v.daily,
                               v.daily * 1.2, v.weekly, v.monthly, std::round(v.daily / 6)});
        vehicles.push_back(v);
    }
    // The places first, free: each vehicle takes the one it names (the database books it).
    sink.begin("车库信息", "车库面积,车库名称,车牌号");
    for (const Vehicle& v : vehicles)
        sink.row({QStringLiteral("15"), v.place, QString(QStringLiteral(""))});
    sink.end();
    sink.begin("车辆信息", "保险,车位,销售商,车牌号码,车辆类型,车辆名称,车辆颜色,汽车状态,押金,日租金,周末租金,"
                           "周租金,月租金,超时费用");
    for (const QVariantList& row : vehicleRows)
        sink.row(row);
    sink.end();

    struct Customer
    {
        QString text;
        double discount;
    };
    std::vector<Customer> customers;
    customers.reserve(static_cast<size_t>(size.customers));
    std::fprintf(stderr, "bench: %d customers\n", size.customers);
    sink.begin("客户信息", "客户名称,性别,年龄,身份证号,电话,工作单位,地址,邮编,EMAIL,会员类型");
    for (int i = 0; i < size.customers; ++i) {
        // The first is the company that rents most.
        const QString name = i == 0 ? QStringLiteral("北京华信科技有限公司") : pick(p.surnames) + pick(p.given);
        const QDate birth = QDate(1960, 1, 1).addDays(between(0, 16000));
        const QString card = i == 0 ? QStringLiteral("91110108MA01ABCD2X") : idCard(rng, birth);
        const int member = i == 0 ? 4 : between(0, 4);
        const QString phone = QStringLiteral("1%1%2").arg(between(30, 89)).arg(between(10000000, 99999999));
        sink.row({name, (rng() % 2) ? QStringLiteral("男") : QStringLiteral("女"), QString::number(2024 - birth.year()),
                  card, phone, pick(p.employers),
                  pick(p.cities) + pick(p.roads) + QString::number(between(1, 300)) + QStringLiteral("号"),
                  QString::number(between(100000, 899999)), QStringLiteral("kehu%1@example.com").arg(i + 1),
                  p.members[member]});
        customers.push_back(
            {name + QLatin1Char(' ') + card + QStringLiteral(" #") + QString::number(i + 1), discounts[member]});
    }
    sink.end();

    // Ten years of rentals at distinct seconds, so every contract number is distinct. The open
    // ones began in the last month; the returned ones before it.
    std::fprintf(stderr, "bench: %d contracts, %d open\n", size.contracts, size.open);
    const QDateTime now = benchNow();
    const QDateTime first = now.addYears(-10);
    const QDateTime openFrom = now.addDays(-30);
    const bool stress = size.shape == OfficeShape::Stress;
    const qint64 span = first.secsTo(stress ? now : openFrom.addDays(-40));
    std::set<qint64> seconds;
    const int returned = size.contracts - size.open;
    while (static_cast<int>(seconds.size()) < (stress ? size.contracts : returned))
        seconds.insert(static_cast<qint64>(rng() % static_cast<uint32_t>(span)));
    std::set<qint64> openSeconds;
    while (!stress && static_cast<int>(openSeconds.size()) < size.open)
        openSeconds.insert(static_cast<qint64>(rng() % static_cast<uint32_t>(openFrom.secsTo(now.addSecs(-3600)))));

    struct Made
    {
        QDateTime from, to;
        QString modeName;
        double rent;
    };
    const auto makeTerms = [&](const QDateTime& from, const Vehicle& v, const Customer& c) {
        const int mode = between(0, 9) < 7 ? 0 : (between(0, 1) ? 1 : 2);
        Made m{from, {}, {}, 0};
        if (mode == 0) {
            const int days = between(1, 10);
            m.to = from.addDays(days);
            m.rent = days * v.daily * c.discount;
        } else if (mode == 1) {
            const int weeks = between(1, 4);
            m.to = from.addDays(7 * weeks);
            m.rent = weeks * v.weekly * c.discount;
        } else {
            const int months = between(1, 3);
            m.to = from.addMonths(months);
            m.rent = months * v.monthly * c.discount;
        }
        m.modeName = mode == 0 ? modes::daily : (mode == 1 ? modes::weekly : modes::monthly);
        return m;
    };
    const auto numberOf = [](const QDateTime& from) {
        return from.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(from.date().month()) +
               QString::number(from.time().second());
    };
    struct LogRow
    {
        QDateTime at;
        QString action, changes;
        int contract;
    };
    std::vector<LogRow> log;
    log.reserve(static_cast<size_t>(size.contracts) * 2);
    sink.begin("汽车租赁信息", "合同编号,车牌ID,客户ID,租赁模式,租车时间,还车时间,证件是否齐全,租车费用,实收押金费用,"
                               "合同状态,实际租车费用,超时时间,归还日期,加油费,罚单,维修费用,其它费用,备注");
    int contractId = 0;
    // The returned contracts, oldest first; the company's are the oldest ten thousand (at most a
    // tenth of them).
    const int company = std::min(10000, returned / 10);
    for (const qint64 s : stress ? std::set<qint64>() : seconds) {
        const QDateTime from = first.addSecs(s);
        const Vehicle& v = vehicles[rng() % vehicles.size()];
        const Customer& c = contractId < company ? customers[0] : customers[rng() % customers.size()];
        const Made m = makeTerms(from, v, c);
        const int late = between(0, 9) < 8 ? 0 : between(1, 5);
        const QDateTime back = m.to.addSecs(late * 3600 - between(0, 7200));
        const double fuel = between(0, 3) ? 0 : 10.0 * between(5, 30);
        const double fine = between(0, 19) ? 0 : 200;
        const double repair = between(0, 49) ? 0 : 100.0 * between(5, 40);
        const double actual = m.rent + late * std::round(v.daily / 6) + fuel + fine + repair;
        ++contractId;
        sink.row({numberOf(from), v.plate, c.text, m.modeName, formatDateTime(from), formatDateTime(m.to),
                  between(0, 19) ? status::papersComplete : status::papersIncomplete, m.rent, m.rent + v.deposit,
                  status::contractReturned, actual, late, formatDateTime(back), fuel, fine, repair, 0.0,
                  between(0, 9) ? QVariant() : QVariant(pick(p.notes))});
        log.push_back({from, actionlog::rentedOut, QStringLiteral("车牌ID: \"%1\"").arg(v.plate), contractId});
        log.push_back({back, actionlog::settled, QStringLiteral("合同状态: \"出租\" -> \"归还\""), contractId});
    }
    // The open ones: each on a car of its own, as the database requires; the car becomes
    // "使用中" with its contract. The first few are due back today or are late.
    std::vector<size_t> order(vehicles.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    size_t next = 0;
    int dueMade = 0;
    for (const qint64 s : stress ? seconds : openSeconds) {
        const QDateTime from = (stress ? first : openFrom).addSecs(s);
        const Vehicle& v = vehicles[order[next++]];
        const Customer& c = customers[rng() % customers.size()];
        Made m = makeTerms(from, v, c);
        if (!stress) {
            // Due today or up to three days late, or due in the coming weeks.
            if (dueMade < size.due) {
                m.to = now.addSecs(-between(0, 72 * 3600));
                ++dueMade;
            } else if (m.to <= now.addDays(1)) {
                m.to = now.addDays(between(2, 30));
            }
        }
        ++contractId;
        sink.row({numberOf(from), v.plate, c.text, m.modeName, formatDateTime(from), formatDateTime(m.to),
                  between(0, 19) ? status::papersComplete : status::papersIncomplete, m.rent, m.rent + v.deposit,
                  status::contractOpen, QVariant(), 0.0, QVariant(), 0.0, 0.0, 0.0, 0.0,
                  between(0, 9) ? QVariant() : QVariant(pick(p.notes))});
        if (!stress)
            log.push_back({from, actionlog::rentedOut, QStringLiteral("车牌ID: \"%1\"").arg(v.plate), contractId});
    }
    sink.end();

    // The action log in the order it was written: a sign-in on each working day, then the rows.
    if (!stress) {
        for (QDate day = first.date(); day < now.date(); day = day.addDays(1))
            log.push_back({QDateTime(day, QTime(8, 30)), actionlog::signedIn, QString(), 0});
        std::sort(log.begin(), log.end(), [](const LogRow& a, const LogRow& b) { return a.at < b.at; });
        std::fprintf(stderr, "bench: %zu action log rows\n", log.size());
        sink.begin("操作日志", "时间,管理员,工作站,表名,记录ID,操作,修改内容");
        for (const LogRow& r : log) {
            const bool signIn = r.contract == 0;
            sink.row({formatDateTime(r.at), QStringLiteral("admin"), QStringLiteral("前台"),
                      signIn ? QStringLiteral("管理员信息") : QStringLiteral("汽车租赁信息"), signIn ? 1 : r.contract,
                      r.action, r.changes.isEmpty() ? QVariant() : QVariant(r.changes)});
        }
        sink.end();
    }
}

// The rent-outs and settlements that the benchmark stores add contracts; the office stays.
bool complete(clsCurrentDb& db, const BenchSize& size)
{
    return countRows(db, "车辆信息") == size.vehicles && countRows(db, "客户信息") == size.customers &&
           countRows(db, "汽车租赁信息") >= size.contracts;
}

bool empty(clsCurrentDb& db)
{
    return countRows(db, "车辆信息") == 0 && countRows(db, "客户信息") == 0 && countRows(db, "汽车租赁信息") == 0;
}

void writeFigures(const QString& file, const MakeFigures& f)
{
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        QTextStream(&out) << f.seconds << ' ' << f.floorSeconds << '\n';
}

MakeFigures readFigures(const QString& file)
{
    MakeFigures f;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly))
        QTextStream(&in) >> f.seconds >> f.floorSeconds;
    return f;
}

// The rows into a SQLite file on a connection of the C API's own, in one transaction, with the
// settings the program works with; then the planner's statistics (plain: none).
double fillSqliteFile(const QString& path, const BenchSize& size, bool plain)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw DbError(why);
    }
    const auto close = qScopeGuard([&] { sqlite3_close(db); });
    QElapsedTimer timer;
    timer.start();
    {
        InsertSink sink(db, plain);
        sink.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN");
        fill(sink, size);
        sink.exec("COMMIT");
        if (!plain)
            sink.exec("ANALYZE");
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

MakeFigures ensureFileDatabase(const QString& path, const BenchSize& size)
{
    const QString figures = path + QStringLiteral(".make");
    if (QFile::exists(path)) {
        clsCurrentDb db(path);
        if (db.isOpen() && complete(db, size))
            return readFigures(figures);
        throw DbError(QStringLiteral("%1 is not a complete benchmark database; delete it to make a new one").arg(path));
    }
    // Made under another name and renamed when complete, so a broken run leaves nothing to reuse.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    std::fprintf(stderr, "bench: making %s (once)\n", qUtf8Printable(path));
    createDatabase(part, CreateOptions{});
    MakeFigures made;
    made.seconds = fillSqliteFile(part, size, false);
    // The floor: the same rows the same way into bare tables of a file of their own.
    const QString bare = path + QStringLiteral(".floor");
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(bare + suffix);
    made.floorSeconds = fillSqliteFile(bare, size, true);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(bare + suffix);
    std::fprintf(stderr, "bench: made in %.1f s, the bare inserts %.1f s\n", made.seconds, made.floorSeconds);
    // Closing the last connection folds the journal into the file; a left-over goes with it.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(part + suffix))
            QFile::rename(part + suffix, path + suffix);
    }
    if (!QFile::rename(part, path))
        throw DbError(QStringLiteral("cannot rename %1 to %2").arg(part, path));
    writeFigures(figures, made);
    return made;
}

// A server database is filled in one transaction, so a broken run leaves the tables empty and
// the next run fills them again.
MakeFigures ensureServerDatabase(const QString& location, const BenchSize& size, const QString& figures)
{
    bool haveTables = false;
    {
        clsCurrentDb db(location, clsCurrentDb::SchemaCheck::None);
        if (!db.isOpen())
            throw DbError(db.openError());
        haveTables = serverHasTables(db);
        if (haveTables) {
            if (complete(db, size))
                return readFigures(figures);
            if (!empty(db))
                throw DbError(
                    QStringLiteral("%1 holds other data than a benchmark of this size; give an empty database")
                        .arg(location));
        }
    }
    std::fprintf(stderr, "bench: filling %s (once)\n", qUtf8Printable(location));
    if (!haveTables)
        createDatabase(location, CreateOptions{});
    PGconn* conn = connectToFill(location);
    const auto finish = qScopeGuard([&] { PQfinish(conn); });
    MakeFigures made;
    QElapsedTimer timer;
    timer.start();
    copyCommitted(conn, [&](RowSink& sink) { fill(sink, size); });
    made.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // The floor: the same COPY into bare temporary tables of the same columns, then undone.
    timer.restart();
    PQclear(PQexec(conn, "BEGIN"));
    {
        CopySink sink(conn, true);
        fill(sink, size);
    }
    PQclear(PQexec(conn, "ROLLBACK"));
    made.floorSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::fprintf(stderr, "bench: filled in %.1f s, the bare copy %.1f s\n", made.seconds, made.floorSeconds);
    // What the server's autovacuum does within a minute of a bulk load, untimed: the figures
    // that follow would otherwise pay for marking a million fresh rows visible.
    PQclear(PQexec(conn, "VACUUM"));
    writeFigures(figures, made);
    return made;
}

} // namespace

QDateTime benchNow()
{
    return QDateTime(QDate(2024, 12, 31), QTime(10, 0));
}

QString companyCustomerText()
{
    return QStringLiteral("北京华信科技有限公司 91110108MA01ABCD2X #1");
}

BenchSize BenchSize::forContracts(int contracts, OfficeShape shape)
{
    BenchSize s;
    s.shape = shape;
    s.contracts = std::max(1, contracts);
    if (shape == OfficeShape::Stress) {
        s.vehicles = s.contracts + 10; // one car for each open contract, and a few free
        s.customers = std::max(1, s.contracts / 2);
        s.open = s.contracts;
        s.due = 0;
        return s;
    }
    s.vehicles = std::max(50, s.contracts / 500);
    s.customers = std::max(1, s.contracts / 5);
    s.open = std::min(s.contracts, static_cast<int>(std::lround(s.vehicles * 0.6)));
    s.due = std::min(36, s.open / 3);
    return s;
}

MakeFigures ensureBenchDatabase(const QString& location, const BenchSize& size, const QString& folder)
{
    if (isServerLocation(location)) {
        const QString name = location.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0);
        return ensureServerDatabase(location, size, QDir(folder).filePath(QStringLiteral("server-%1.make").arg(name)));
    }
    return ensureFileDatabase(location, size);
}
