#include "bench_database.h"

#include "common/utilities.h"
#include "data/database_builder.h"
#include "data/schema_names.h"
#include "data/session.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <random>
#include <set>

namespace {

// Where the made rows go: one table after the other, its rows in the given column order.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void begin(const char* table, const char* columns) = 0;
    virtual void row(const QVariantList& values) = 0;
    virtual void end() = 0;

protected:
    static QStringList columnList(const char* columns)
    {
        return QString::fromUtf8(columns).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
};

// SQLite: one prepared insert per row, all in one transaction (a million rows in minutes).
class InsertSink final : public RowSink
{
public:
    explicit InsertSink(clsCurrentDb& db) : m_db(db) {}
    void begin(const char* table, const char* columns) override
    {
        const QStringList names = columnList(columns);
        QStringList quoted, marks;
        for (const QString& n : names) {
            quoted << QLatin1Char('"') + n + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        m_sql = QStringLiteral("insert into \"%1\" (%2) values (%3)")
                    .arg(QString::fromUtf8(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    void row(const QVariantList& values) override { m_db.ExeSql(m_sql, values); }
    void end() override {}

private:
    clsCurrentDb& m_db;
    QString m_sql;
};

// PostgreSQL: COPY ... FROM STDIN in the text format, a megabyte at a time.
class CopySink final : public RowSink
{
public:
    explicit CopySink(PGconn* conn) : m_conn(conn) {}
    void begin(const char* table, const char* columns) override
    {
        QStringList quoted;
        for (const QString& n : columnList(columns))
            quoted << QLatin1Char('"') + n + QLatin1Char('"');
        const QByteArray sql = QStringLiteral("COPY \"%1\" (%2) FROM STDIN")
                                   .arg(QString::fromUtf8(table), quoted.join(QLatin1Char(',')))
                                   .toUtf8();
        PGresult* r = PQexec(m_conn, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!ok)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }
    void row(const QVariantList& values) override
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                m_buffer += '\t';
            append(values[i]);
        }
        m_buffer += '\n';
        if (m_buffer.size() > (1 << 20))
            flush();
    }
    void end() override
    {
        flush();
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        PGresult* r = PQgetResult(m_conn);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        while ((r = PQgetResult(m_conn)))
            PQclear(r);
        if (!ok)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }

private:
    void append(const QVariant& v)
    {
        if (!v.isValid() || v.isNull()) {
            m_buffer += "\\N";
            return;
        }
        if (v.typeId() == QMetaType::Double) {
            m_buffer += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            return;
        }
        // The text format's escapes: backslash, tab, newline and carriage return.
        for (const char c : v.toString().toUtf8()) {
            switch (c) {
            case '\\':
                m_buffer += "\\\\";
                break;
            case '\t':
                m_buffer += "\\t";
                break;
            case '\n':
                m_buffer += "\\n";
                break;
            case '\r':
                m_buffer += "\\r";
                break;
            default:
                m_buffer += c;
            }
        }
    }
    void flush()
    {
        if (!m_buffer.isEmpty() && PQputCopyData(m_conn, m_buffer.constData(), static_cast<int>(m_buffer.size())) != 1)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        m_buffer.clear();
    }

    PGconn* m_conn;
    QByteArray m_buffer;
};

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
        const QString name = pick(p.surnames) + pick(p.given);
        const QDate birth = QDate(1960, 1, 1).addDays(between(0, 16000));
        const QString card = idCard(rng, birth);
        const int member = between(0, 4);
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

    // Ten years of rentals at distinct seconds, so every contract number is distinct.
    std::fprintf(stderr, "bench: %d contracts\n", size.contracts);
    const QDateTime first(QDate(2015, 1, 1), QTime(8, 0));
    const qint64 span = first.secsTo(QDateTime(QDate(2024, 12, 31), QTime(18, 0)));
    std::set<qint64> seconds;
    while (static_cast<int>(seconds.size()) < size.contracts)
        seconds.insert(static_cast<qint64>(rng() % static_cast<uint32_t>(span)));
    sink.begin("汽车租赁信息",
               "合同编号,车牌ID,客户ID,租赁模式,租车时间,还车时间,证件是否齐全,租车费用,实收押金费用,合同状态,备注");
    // Each open contract has a car of its own, as the database requires; the car becomes
    // "使用中" with its contract.
    std::vector<size_t> order(vehicles.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    size_t next = 0;
    for (const qint64 s : seconds) {
        const QDateTime from = first.addSecs(s);
        const Vehicle& v = vehicles[order[next++]];
        const Customer& c = customers[rng() % customers.size()];
        const int mode = between(0, 9) < 7 ? 0 : (between(0, 1) ? 1 : 2);
        QDateTime to;
        double rent;
        if (mode == 0) {
            const int days = between(1, 10);
            to = from.addDays(days);
            rent = days * v.daily * c.discount;
        } else if (mode == 1) {
            const int weeks = between(1, 4);
            to = from.addDays(7 * weeks);
            rent = weeks * v.weekly * c.discount;
        } else {
            const int months = between(1, 3);
            to = from.addMonths(months);
            rent = months * v.monthly * c.discount;
        }
        const QString number = from.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(from.date().month()) +
                               QString::number(from.time().second());
        const QString modeName = mode == 0 ? modes::daily : (mode == 1 ? modes::weekly : modes::monthly);
        sink.row({number, v.plate, c.text, modeName, formatDateTime(from), formatDateTime(to),
                  between(0, 19) ? status::papersComplete : status::papersIncomplete, rent, rent + v.deposit,
                  status::contractOpen, between(0, 9) ? QVariant() : QVariant(pick(p.notes))});
    }
    sink.end();
}

bool complete(clsCurrentDb& db, const BenchSize& size)
{
    return countRows(db, "车辆信息") == size.vehicles && countRows(db, "客户信息") == size.customers &&
           countRows(db, "汽车租赁信息", QStringLiteral(" where \"合同状态\"=?"), {status::contractOpen}) ==
               size.contracts;
}

bool empty(clsCurrentDb& db)
{
    return countRows(db, "车辆信息") == 0 && countRows(db, "客户信息") == 0 && countRows(db, "汽车租赁信息") == 0;
}

void ensureFileDatabase(const QString& path, const BenchSize& size)
{
    if (QFile::exists(path)) {
        clsCurrentDb db(path);
        if (db.isOpen() && complete(db, size))
            return;
        throw DbError(QStringLiteral("%1 is not a complete benchmark database; delete it to make a new one").arg(path));
    }
    // Made under another name and renamed when complete, so a broken run leaves nothing to reuse.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    std::fprintf(stderr, "bench: making %s (once)\n", qUtf8Printable(path));
    createDatabase(part, CreateOptions{});
    {
        clsCurrentDb db(part);
        if (!db.isOpen())
            throw DbError(db.openError());
        WriteTransaction tx(db);
        InsertSink sink(db);
        fill(sink, size);
        tx.commit();
    }
    // Closing the last connection folds the journal into the file; a left-over goes with it.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(part + suffix))
            QFile::rename(part + suffix, path + suffix);
    }
    if (!QFile::rename(part, path))
        throw DbError(QStringLiteral("cannot rename %1 to %2").arg(part, path));
}

// A server database is filled in one transaction, so a broken run leaves the tables empty and
// the next run fills them again.
void ensureServerDatabase(const QString& location, const BenchSize& size)
{
    bool haveTables = false;
    {
        clsCurrentDb db(location, clsCurrentDb::SchemaCheck::None);
        if (!db.isOpen())
            throw DbError(db.openError());
        const RecordSet tables =
            db.OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where table_name = ?"),
                             {QStringLiteral("汽车租赁信息")});
        haveTables = tables.number(0, 0) > 0;
        if (haveTables) {
            if (complete(db, size))
                return;
            if (!empty(db))
                throw DbError(
                    QStringLiteral("%1 holds other data than a benchmark of this size; give an empty database")
                        .arg(location));
        }
    }
    std::fprintf(stderr, "bench: filling %s (once)\n", qUtf8Printable(location));
    if (!haveTables)
        createDatabase(location, CreateOptions{});
    const QByteArray uri = location.toUtf8();
    PGconn* conn = PQconnectdb(uri.constData());
    const auto finish = qScopeGuard([&] { PQfinish(conn); });
    if (PQstatus(conn) != CONNECTION_OK)
        throw DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    PQclear(PQexec(conn, "SET client_encoding TO 'UTF8'; SET datestyle TO ISO, YMD"));
    PQclear(PQexec(conn, "BEGIN"));
    CopySink sink(conn);
    fill(sink, size);
    PGresult* r = PQexec(conn, "COMMIT");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok)
        throw DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    PQclear(PQexec(conn, "ANALYZE"));
}

} // namespace

BenchSize BenchSize::forContracts(int contracts)
{
    BenchSize s;
    s.contracts = std::max(1, contracts);
    s.vehicles = s.contracts; // one car for each open contract
    s.customers = std::max(1, s.contracts / 2);
    return s;
}

void ensureBenchDatabase(const QString& location, const BenchSize& size)
{
    if (isServerLocation(location))
        ensureServerDatabase(location, size);
    else
        ensureFileDatabase(location, size);
}
