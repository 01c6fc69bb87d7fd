#include "chain_rows.h"

#include "row_sinks.h"

#include "common/utilities.h"
#include "data/schema.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace {

QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const QStringList& branchNames()
{
    // The first is the branch the database is made with (named 总店 when the office has no name).
    static const QStringList names =
        words("总店 朝阳店 海淀店 西城店 东城店 丰台店 通州店 首都机场店 大兴机场店 北京南站店 "
              "天津和平店 天津滨海店 上海浦东店 上海虹桥店 南京玄武店 杭州西湖店 "
              "成都锦江店 广州天河店 深圳福田店 武汉江汉店 西安雁塔店");
    return names;
}

const QStringList& managers()
{
    static const QStringList names = words("王建国 李秀英 张伟 刘芳 陈静 杨磊 赵军 黄丽 周涛 吴敏");
    return names;
}

// Of 100 returns, how many were agreed one-way, and how many came back elsewhere than agreed.
constexpr int kOneWay = 8;
constexpr int kElsewhere = 2;
// Of 100 cars left away from home with the time for it, how many are driven back.
constexpr int kDrivenHome = 70;
// A transfer takes two to six hours on the road; it leaves at least an hour after the car is
// back and arrives at least three before its next contract.
constexpr qint64 kShortestGapForTransfer = 10 * kHour;
// Transfers under way at the office's moment, per branch.
constexpr int kUnderWayPerBranch = 2;

std::vector<SchemaObject> chainTableRules(EngineKind engine)
{
    const QStringList tables = {QStringLiteral("合同条款"), QStringLiteral("车辆网点"), QStringLiteral("调车记录")};
    std::vector<SchemaObject> rules;
    for (const SchemaObject& o : schemaObjects(engine))
        if (o.type == SchemaObjectType::Trigger && tables.contains(o.table))
            rules.push_back(o);
    return rules;
}

} // namespace

void ChainPlan::setRulesAside(RowSink& sink)
{
    if (sink.plain())
        return;
    for (const SchemaObject& o : chainTableRules(sink.engine()))
        sink.exec(dropStatement(o).toUtf8());
}

void ChainPlan::putRulesBack(RowSink& sink)
{
    if (sink.plain())
        return;
    for (const SchemaObject& o : chainTableRules(sink.engine()))
        sink.exec(o.create.toUtf8());
}

ChainPlan::ChainPlan(int branches, int vehicles, std::mt19937& rng)
    : m_branches(std::max(1, branches)), m_rng(rng), m_current(static_cast<size_t>(vehicles))
{
    for (int v = 0; v < vehicles; ++v)
        m_current[static_cast<size_t>(v)] = homeOf(v);
}

double ChainPlan::fee(int from, int to) const
{
    if (from == to)
        return 0;
    // Farther apart in the list, farther on the road: 80 to 580 元.
    return 80.0 + 100.0 * (std::abs(from - to) % 6);
}

QString ChainPlan::name(int branch) const
{
    return branch < branchNames().size() ? branchNames()[branch] : QStringLiteral("第%1店").arg(branch + 1);
}

QString ChainPlan::workstation(int branch) const
{
    return name(branch) + QStringLiteral("前台");
}

int ChainPlan::otherThan(int branch)
{
    if (m_branches < 2)
        return branch;
    const int other = static_cast<int>(m_rng() % static_cast<unsigned>(m_branches - 1));
    return other >= branch ? other + 1 : other;
}

bool ChainPlan::driveHome(int vehicle, int& at, qint64 from, qint64 until)
{
    const int home = homeOf(vehicle);
    if (at == home || until - from < kShortestGapForTransfer || static_cast<int>(m_rng() % 100) >= kDrivenHome)
        return false;
    Transfer t;
    t.vehicle = vehicle;
    t.from = static_cast<short>(at);
    t.to = static_cast<short>(home);
    const qint64 room = std::min<qint64>(until - from - kShortestGapForTransfer, 2 * kDay);
    t.depart = from + kHour + static_cast<qint64>(m_rng() % static_cast<unsigned>(room + 1));
    t.arrive = t.depart + 2 * kHour + static_cast<qint64>(m_rng() % static_cast<unsigned>(4 * kHour));
    // Now and then one is called off before the car leaves: it stays where it was.
    if (m_rng() % 50 == 0) {
        t.state = 'C';
        t.arrive = -1;
        m_transfers.push_back(t);
        return false;
    }
    m_transfers.push_back(t);
    at = home;
    return true;
}

void ChainPlan::assign(std::vector<Planned>& contracts, qint64 nowAt)
{
    std::vector<qint64> lastBack(m_current.size(), 0);
    std::vector<char> out(m_current.size(), 0);
    for (Planned& c : contracts) {
        const size_t v = static_cast<size_t>(c.vehicle);
        int at = m_current[v];
        driveHome(c.vehicle, at, lastBack[v], c.from);
        c.pickup = static_cast<short>(at);
        c.agreed = static_cast<short>(static_cast<int>(m_rng() % 100) < kOneWay ? otherThan(at) : at);
        if (c.back < 0) {
            c.actual = -1;
            c.oneWayFee = static_cast<float>(fee(c.pickup, c.agreed));
            out[v] = 1;
        } else {
            c.actual =
                static_cast<short>(static_cast<int>(m_rng() % 100) < kElsewhere ? otherThan(c.agreed) : c.agreed);
            c.oneWayFee = static_cast<float>(fee(c.pickup, c.actual));
            at = c.actual;
            lastBack[v] = c.back;
        }
        m_current[v] = at;
    }
    // After the last return: home when there was time; a few on the road now.
    std::vector<int> idle;
    for (size_t v = 0; v < m_current.size(); ++v) {
        if (out[v])
            continue;
        driveHome(static_cast<int>(v), m_current[v], lastBack[v], nowAt - 6 * kHour);
        // A transfer home arrives by nine hours before now: the road is free.
        if (lastBack[v] < nowAt - 4 * kHour)
            idle.push_back(static_cast<int>(v));
    }
    std::shuffle(idle.begin(), idle.end(), m_rng);
    const size_t underWay = std::min(idle.size(), static_cast<size_t>(kUnderWayPerBranch * m_branches));
    for (size_t i = 0; i < underWay && m_branches > 1; ++i) {
        const int v = idle[i];
        Transfer t;
        t.vehicle = v;
        t.from = static_cast<short>(m_current[static_cast<size_t>(v)]);
        t.to = static_cast<short>(t.from == homeOf(v) ? otherThan(t.from) : homeOf(v));
        t.depart = nowAt - kHour - static_cast<qint64>(m_rng() % static_cast<unsigned>(2 * kHour));
        // Expected in before the day ends, so the branch's due list shows it.
        t.arrive = nowAt + kHour + static_cast<qint64>(m_rng() % static_cast<unsigned>(5 * kHour));
        t.state = 'T';
        m_transfers.push_back(t);
    }
    std::stable_sort(m_transfers.begin(), m_transfers.end(),
                     [](const Transfer& a, const Transfer& b) { return a.depart < b.depart; });
}

void ChainPlan::writeBranches(RowSink& sink) const
{
    // The first branch is the one the database was made with; the others follow it.
    sink.begin("网点信息", "网点名称,地址,电话,负责人,备注");
    for (int b = sink.plain() ? 0 : 1; b < m_branches; ++b)
        sink.row({name(b), QStringLiteral("%1路%2号").arg(name(b).chopped(1)).arg(100 + 7 * b),
                  QStringLiteral("010-6%1").arg(5550000 + b, 7, 10, QLatin1Char('0')),
                  managers()[b % managers().size()], QVariant()});
    sink.end();
}

void ChainPlan::writeVehicleBranches(RowSink& sink) const
{
    const auto rows = [&] {
        for (size_t v = 0; v < m_current.size(); ++v)
            sink.row({static_cast<qlonglong>(v + 1), homeOf(static_cast<int>(v)) + 1, m_current[v] + 1});
        sink.end();
    };
    if (sink.plain()) {
        sink.begin("车辆网点", "车辆ID,所属网点ID,当前网点ID");
        rows();
        return;
    }
    // The database made each car's row with the car, at the first branch: each is moved to
    // where the car belongs and stands, from a table of the benchmark's own (and made where the
    // database did not make it).
    sink.exec("CREATE TEMP TABLE bench_vehicle_branch (\"车辆ID\" integer, \"所属网点ID\" integer, "
              "\"当前网点ID\" integer)");
    sink.begin("bench_vehicle_branch", "车辆ID,所属网点ID,当前网点ID");
    rows();
    sink.exec("UPDATE \"车辆网点\" SET \"所属网点ID\" = s.\"所属网点ID\", \"当前网点ID\" = s.\"当前网点ID\" FROM "
              "bench_vehicle_branch s WHERE \"车辆网点\".\"车辆ID\" = s.\"车辆ID\"");
    sink.exec("INSERT INTO \"车辆网点\" (\"车辆ID\", \"所属网点ID\", \"当前网点ID\") SELECT s.\"车辆ID\", "
              "s.\"所属网点ID\", s.\"当前网点ID\" FROM bench_vehicle_branch s WHERE NOT EXISTS (SELECT 1 FROM "
              "\"车辆网点\" b WHERE b.\"车辆ID\" = s.\"车辆ID\")");
    sink.exec("DROP TABLE bench_vehicle_branch");
}

void ChainPlan::writeFees(RowSink& sink) const
{
    sink.begin("异地还车费", "取车网点ID,还车网点ID,费用");
    for (int from = 0; from < m_branches; ++from)
        for (int to = 0; to < m_branches; ++to)
            if (from != to)
                sink.row({from + 1, to + 1, fee(from, to)});
    sink.end();
}

void ChainPlan::writeTerms(RowSink& sink, const std::vector<Planned>& contracts) const
{
    sink.begin("合同条款", "合同ID,取车网点ID,还车网点ID,实际还车网点ID,异地还车费");
    qlonglong id = 0;
    for (const Planned& c : contracts)
        sink.row({++id, c.pickup + 1, c.agreed + 1, c.actual < 0 ? QVariant() : QVariant(c.actual + 1),
                  static_cast<double>(c.oneWayFee)});
    sink.end();
}

void ChainPlan::writeTransfers(RowSink& sink, const QDateTime& first) const
{
    sink.begin("调车记录", "车辆ID,调出网点ID,调入网点ID,出发时间,到达时间,调车状态,经办人");
    for (const Transfer& t : m_transfers) {
        const QString state = t.state == 'A' ? QStringLiteral("已到达")
                                             : (t.state == 'C' ? QStringLiteral("已取消") : QStringLiteral("在途"));
        sink.row({t.vehicle + 1, t.from + 1, t.to + 1, formatDateTime(first.addSecs(t.depart)),
                  t.arrive < 0 ? QVariant() : QVariant(formatDateTime(first.addSecs(t.arrive))), state,
                  QStringLiteral("admin")});
    }
    sink.end();
}
