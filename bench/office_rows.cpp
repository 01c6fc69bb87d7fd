#include "office_rows.h"

#include "chain_rows.h"
#include "office_plan.h"
#include "row_sinks.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/schema_names.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <set>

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

struct Vehicle
{
    QString plate, place;
    double deposit, daily, weekly, monthly;
};

struct Customer
{
    QString text;
    double discount;
};

const double kDiscounts[] = {1, 0.95, 0.9, 0.85, 0.8};

void fillMasterData(RowSink& sink, const BenchSize& size, std::mt19937& rng, const Pools& p,
                    std::vector<Vehicle>& vehicles, std::vector<Customer>& customers)
{
    const auto pick = [&](const QStringList& list) { return list[static_cast<int>(rng() % list.size())]; };
    const auto between = [&](int low, int high) { return low + static_cast<int>(rng() % (high - low + 1)); };

    sink.begin("会员类型信息", "会员类型名称,打折率");
    for (int i = 0; i < p.members.size(); ++i)
        sink.row({p.members[i], kDiscounts[i]});
    sink.end();
    sink.begin("保险公司信息", "保险公司,电话,所在地,信誉等级");
    for (const char* insurer : {"中国人保财险", "平安产险", "太平洋产险", "大地保险"})
        sink.row({QString::fromUtf8(insurer), QStringLiteral("95518"), QStringLiteral("北京"), QStringLiteral("AAA")});
    sink.end();
    sink.begin("销售商信息", "销售商,联系人,销售商所在地");
    for (const char* dealer : {"北京运通汽车销售", "上海永达汽车", "广州广物汽贸"})
        sink.row({QString::fromUtf8(dealer), QStringLiteral("王经理"), QStringLiteral("北京")});
    sink.end();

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
            {name + QLatin1Char(' ') + card + QStringLiteral(" #") + QString::number(i + 1), kDiscounts[member]});
    }
    sink.end();
}

class ContractPlanner
{
public:
    ContractPlanner(std::mt19937& rng, const QDateTime& first) : m_rng(rng), m_first(first) {}

    int between(int low, int high) { return low + static_cast<int>(m_rng() % static_cast<unsigned>(high - low + 1)); }

    Terms terms()
    {
        const int r = between(0, 99);
        if (r < 80)
            return {0, between(1, 7)};
        if (r < 94)
            return {1, between(1, 2)};
        return {2, 1};
    }

    // The planned return of a contract starting at from (seconds from the first day).
    qint64 plannedReturn(qint64 from, const Terms& t) const
    {
        if (t.mode == 2) {
            const QDateTime start = m_first.addSecs(from);
            return m_first.secsTo(start.addMonths(t.units));
        }
        return from + (t.mode == 0 ? t.units : 7 * t.units) * kDay;
    }

    // A start no other contract has: each second stands for one contract number.
    qint64 freeSecond(qint64 at)
    {
        while (!m_used.insert(at).second)
            ++at;
        return at;
    }

    // The returned contracts of one car, laid out one after the other between the first day and
    // end (its open contract's start, or the office's moment), with gaps of at least an hour.
    void layOut(int vehicle, int count, qint64 end, std::vector<Planned>& out)
    {
        if (count == 0)
            return;
        std::vector<Terms> all(static_cast<size_t>(count));
        qint64 held = 0;
        for (Terms& t : all) {
            t = terms();
            held += longestHold(t);
        }
        // A fleet too small for its contracts rents for shorter spells.
        const qint64 gaps = static_cast<qint64>(count + 1) * kHour;
        while (held + gaps > end) {
            auto longest = std::max_element(
                all.begin(), all.end(), [](const Terms& a, const Terms& b) { return longestHold(a) < longestHold(b); });
            if (longestHold(*longest) == longestHold(Terms{}))
                throw DbError(QStringLiteral("%1 份合同放不进一辆车的十年").arg(count));
            held -= longestHold(*longest) - longestHold(Terms{});
            *longest = Terms{};
        }
        const double spare = static_cast<double>(end - held - gaps);
        std::vector<double> weights(static_cast<size_t>(count) + 1);
        std::uniform_real_distribution<double> unit(1e-9, 1.0);
        double sum = 0;
        for (double& w : weights) {
            w = -std::log(unit(m_rng));
            sum += w;
        }
        const auto gapAfter = [&](size_t i) { return kHour + static_cast<qint64>(spare * weights[i] / sum); };
        qint64 at = gapAfter(0);
        for (size_t i = 0; i < all.size(); ++i) {
            Planned c;
            c.vehicle = vehicle;
            c.terms = all[i];
            c.from = freeSecond(at);
            c.to = plannedReturn(c.from, c.terms);
            c.late = between(0, 9) < 8 ? 0 : between(1, 5);
            c.back = c.to + c.late * kHour - between(0, 7200);
            out.push_back(c);
            at = c.from + longestHold(c.terms) + gapAfter(i + 1);
        }
    }

private:
    std::mt19937& m_rng;
    QDateTime m_first;
    std::set<qint64> m_used;
};

// One row of the action log, its text made as it is written: a sign-in at a branch's counter
// (contract 0), a rent-out or a settlement of a contract.
struct LogRow
{
    qint64 at; // seconds from the first day
    int contract;
    int vehicle;
    short branch;
    bool settled;
};

} // namespace

void fillOffice(RowSink& sink, const BenchSize& size)
{
    std::mt19937 rng(20240501);
    const Pools p;
    std::vector<Vehicle> vehicles;
    std::vector<Customer> customers;
    fillMasterData(sink, size, rng, p, vehicles, customers);
    const auto pick = [&](const QStringList& list) { return list[static_cast<int>(rng() % list.size())]; };

    const QDateTime now = benchNow();
    const QDateTime first = now.addYears(-10);
    const qint64 nowAt = first.secsTo(now);
    const bool stress = size.shape == OfficeShape::Stress;
    ContractPlanner plan(rng, first);
    std::vector<Planned> contracts;
    contracts.reserve(static_cast<size_t>(size.contracts));

    // The cars out now: a car of their own each, taken in the last month; the first few are
    // due back today or late. Every other car's last contract came back before now.
    std::vector<qint64> ends(vehicles.size(), nowAt - kHour);
    std::vector<int> order(vehicles.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    for (int i = 0; i < size.open; ++i) {
        Planned c;
        c.vehicle = order[static_cast<size_t>(i)];
        c.terms = plan.terms();
        if (stress) {
            c.from = plan.freeSecond(static_cast<qint64>(rng() % static_cast<uint32_t>(nowAt - kDay)));
            c.to = plan.plannedReturn(c.from, c.terms);
        } else if (i < size.due) {
            // Due today or up to three days ago: taken as long before as its terms run.
            const qint64 due = nowAt - plan.between(0, 72 * 3600);
            c.from = plan.freeSecond(due - (longestHold(c.terms) - kLongestLate));
            c.to = plan.plannedReturn(c.from, c.terms);
            if (c.to > due)
                c.to = due;
        } else {
            c.from = plan.freeSecond(nowAt - plan.between(3600, 30 * 24 * 3600));
            c.to = plan.plannedReturn(c.from, c.terms);
            if (c.to <= nowAt + kDay)
                c.to = nowAt + plan.between(2, 30) * kDay;
        }
        ends[static_cast<size_t>(c.vehicle)] = c.from;
        contracts.push_back(c);
    }
    if (!stress) {
        const int returned = size.contracts - size.open;
        const int fleet = static_cast<int>(vehicles.size());
        for (int v = 0; v < fleet; ++v)
            plan.layOut(v, returned / fleet + (v < returned % fleet ? 1 : 0), ends[static_cast<size_t>(v)], contracts);
    }
    std::fprintf(stderr, "bench: %zu contracts, %d open\n", contracts.size(), size.open);
    // Numbered in the order they were made.
    std::sort(contracts.begin(), contracts.end(), [](const Planned& a, const Planned& b) { return a.from < b.from; });

    // A chain: each contract's branches and the cars' transfers, the branches and the fee
    // table before the contracts, whose one-way fees the settlements charged.
    std::optional<ChainPlan> chain;
    if (size.branches > 0) {
        ChainPlan::setRulesAside(sink);
        chain.emplace(size.branches, size.vehicles, rng);
        chain->assign(contracts, nowAt);
        chain->writeBranches(sink);
        chain->writeVehicleBranches(sink);
        chain->writeFees(sink);
        std::fprintf(stderr, "bench: %d branches, %zu transfers\n", size.branches, chain->transfers().size());
    }

    const auto numberOf = [](const QDateTime& from) {
        return from.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(from.date().month()) +
               QString::number(from.time().second());
    };
    std::vector<LogRow> log;
    log.reserve(contracts.size() * 2);
    sink.begin("汽车租赁信息", "合同编号,车牌ID,客户ID,租赁模式,租车时间,还车时间,证件是否齐全,租车费用,实收押金费用,"
                               "合同状态,实际租车费用,超时时间,归还日期,加油费,罚单,维修费用,其它费用,备注");
    // The company's are the oldest returned ten thousand (at most a tenth of them).
    const int company = std::min(10000, (size.contracts - size.open) / 10);
    int companyMade = 0;
    int contractId = 0;
    for (const Planned& c : contracts) {
        const Vehicle& v = vehicles[static_cast<size_t>(c.vehicle)];
        const bool open = c.back < 0;
        const bool forCompany = !open && companyMade < company;
        companyMade += forCompany ? 1 : 0;
        const Customer& who = forCompany ? customers[0] : customers[rng() % customers.size()];
        const double rate = c.terms.mode == 0 ? v.daily : (c.terms.mode == 1 ? v.weekly : v.monthly);
        const double rent = c.terms.units * rate * who.discount;
        const QString mode = c.terms.mode == 0 ? modes::daily : (c.terms.mode == 1 ? modes::weekly : modes::monthly);
        const QDateTime from = first.addSecs(c.from);
        const QDateTime to = first.addSecs(c.to);
        const QVariant papers = plan.between(0, 19) ? status::papersComplete : status::papersIncomplete;
        ++contractId;
        log.push_back({c.from, contractId, c.vehicle, c.pickup, false});
        if (open) {
            sink.row({numberOf(from), v.plate, who.text, mode, formatDateTime(from), formatDateTime(to), papers, rent,
                      rent + v.deposit, status::contractOpen, QVariant(), 0.0, QVariant(), 0.0, 0.0, 0.0, 0.0,
                      plan.between(0, 9) ? QVariant() : QVariant(pick(p.notes))});
            continue;
        }
        const QDateTime back = first.addSecs(c.back);
        const double fuel = plan.between(0, 3) ? 0 : 10.0 * plan.between(5, 30);
        const double fine = plan.between(0, 19) ? 0 : 200;
        const double repair = plan.between(0, 49) ? 0 : 100.0 * plan.between(5, 40);
        const double actual = rent + c.late * std::round(v.daily / 6) + fuel + fine + repair + c.oneWayFee;
        sink.row({numberOf(from), v.plate, who.text, mode, formatDateTime(from), formatDateTime(to), papers, rent,
                  rent + v.deposit, status::contractReturned, actual, c.late, formatDateTime(back), fuel, fine, repair,
                  0.0, plan.between(0, 9) ? QVariant() : QVariant(pick(p.notes))});
        log.push_back({c.back, contractId, c.vehicle, c.actual, true});
    }
    sink.end();
    if (chain) {
        chain->writeTerms(sink, contracts);
        chain->writeTransfers(sink, first);
        ChainPlan::putRulesBack(sink);
    }

    // The action log in the order it was written: a sign-in on each working day at each
    // counter, then the rows.
    if (!stress) {
        const int counters = chain ? chain->branches() : 1;
        for (QDate day = first.date(); day < now.date(); day = day.addDays(1))
            for (int b = 0; b < counters; ++b)
                log.push_back({first.secsTo(QDateTime(day, QTime(8, 30))), 0, 0, static_cast<short>(b), false});
        std::stable_sort(log.begin(), log.end(), [](const LogRow& a, const LogRow& b) { return a.at < b.at; });
        std::fprintf(stderr, "bench: %zu action log rows\n", log.size());
        const QString counter = QStringLiteral("前台");
        sink.begin("操作日志", "时间,管理员,工作站,表名,记录ID,操作,修改内容");
        for (const LogRow& r : log) {
            const bool signIn = r.contract == 0;
            const QVariant changes =
                signIn
                    ? QVariant()
                    : (r.settled
                           ? QVariant(QStringLiteral("合同状态: \"出租\" -> \"归还\""))
                           : QVariant(
                                 QStringLiteral("车牌ID: \"%1\"").arg(vehicles[static_cast<size_t>(r.vehicle)].plate)));
            sink.row({formatDateTime(first.addSecs(r.at)), QStringLiteral("admin"),
                      chain ? chain->workstation(r.branch) : counter,
                      signIn ? QStringLiteral("管理员信息") : QStringLiteral("汽车租赁信息"), signIn ? 1 : r.contract,
                      signIn ? actionlog::signedIn : (r.settled ? actionlog::settled : actionlog::rentedOut), changes});
        }
        sink.end();
    }
}
