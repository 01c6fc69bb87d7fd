// The owner's reports on a small office (see report_fixture.h), figures worked out by hand: the
// day's cash by clerk, revenue by day, ISO week and month across a month's and a year's end,
// utilisation with a contract still out and an idle car, the customers' ranking; and the
// command line giving the same text, or refusing a bad option with exit 2.
#include "data/db_error.h"
#include "rental/core/reports.h"
#include "report_fixture.h"
#include "support/test_database.h"

#include <QProcess>
#include <QTest>
#include <map>
#include <memory>

using reports::Bucket;
using reports::ReportKind;

Q_DECLARE_METATYPE(reports::ReportKind)
Q_DECLARE_METATYPE(reports::Bucket)

namespace {

QString carrentalDb()
{
    return qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db");
}

QString lines(std::initializer_list<const char*> rows)
{
    QString text;
    for (const char* row : rows)
        text += QString::fromUtf8(row) + QLatin1Char('\n');
    return text;
}

const char* kindName(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Daily:
        return "daily";
    case ReportKind::Revenue:
        return "revenue";
    case ReportKind::Utilisation:
        return "utilisation";
    case ReportKind::Customers:
        return "customers";
    case ReportKind::Holdings:
        return "holdings";
    }
    return "";
}

const char* bucketName(Bucket by)
{
    return by == Bucket::Day ? "day" : by == Bucket::Week ? "week" : "month";
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT
    struct Office
    {
        std::unique_ptr<TestDatabase> database;
        std::unique_ptr<clsCurrentDb> session;
    };
    std::map<QString, Office> m_offices;

    clsCurrentDb& office(const QString& engine)
    {
        Office& o = m_offices[engine];
        if (!o.session) {
            o.database = std::make_unique<TestDatabase>(engine, false, false);
            o.session = o.database->connect();
            reportfixture::addOffice(*o.session);
        }
        return *o.session;
    }

private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_offices.clear(); }

    void figures_data()
    {
        QTest::addColumn<ReportKind>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<Bucket>("by");
        QTest::addColumn<QString>("clerk");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");

        // Worked by hand from the office in report_fixture.h.
        const QDate dec1(2026, 12, 1), dec31(2026, 12, 31), jan1(2027, 1, 1);
        const QDateTime now = reportfixture::kNow;
        const auto day = [](int month, int d) { return QDate(2026, month, d); };
        const QString dailyHeader = QStringLiteral("时间\t单号\t客户\t车辆\t类别\t金额\t经办人\n");
        const QString totalsHeader =
            QStringLiteral("\n经办人\t定金收款\t租车收款\t还车补收\t还车退款\t定金退还\t应点现金\t没收定金\n");
        const QString nothing = totalsHeader + lines({"合计\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00"});
        QTest::newRow("daily: two rent-outs by two clerks on the year's last evening")
            << ReportKind::Daily << dec31 << dec31 << Bucket::Day << QString() << now
            << dailyHeader +
                   lines({"2026-12-31 20:00:00\t2026123120000000\t张伟 110101198903071234 "
                          "#1\t京B00002\t租车收款\t2000.00\t小王",
                          "2026-12-31 22:00:00\t2026123122000000\t李娜 110103199001013456 "
                          "#3\t京A00001\t租车收款\t60.00\t小李"}) +
                   totalsHeader +
                   lines({"小李\t0.00\t60.00\t0.00\t0.00\t0.00\t60.00\t0.00",
                          "小王\t0.00\t2000.00\t0.00\t0.00\t0.00\t2000.00\t0.00",
                          "合计\t0.00\t2060.00\t0.00\t0.00\t0.00\t2060.00\t0.00"});
        QTest::newRow("daily: one clerk only")
            << ReportKind::Daily << dec31 << dec31 << Bucket::Day << QStringLiteral("小李") << now
            << dailyHeader +
                   lines({"2026-12-31 22:00:00\t2026123122000000\t李娜 110103199001013456 "
                          "#3\t京A00001\t租车收款\t60.00\t小李"}) +
                   totalsHeader +
                   lines({"小李\t0.00\t60.00\t0.00\t0.00\t0.00\t60.00\t0.00",
                          "合计\t0.00\t60.00\t0.00\t0.00\t0.00\t60.00\t0.00"});
        // K1 went out on 11-30 and came back after midnight: its change is on 12-01; K5 came back
        // at 00:00 exactly with nothing to give or take.
        QTest::newRow("daily: change given back after a night across the month's end")
            << ReportKind::Daily << dec1 << dec1 << Bucket::Day << QString() << now
            << dailyHeader +
                   lines({"2026-12-01 10:00:00\t2026113022000000\t张伟 110101198903071234 "
                          "#1\t京A00001\t还车退款\t-699.75\t小李"}) +
                   totalsHeader +
                   lines({"小李\t0.00\t0.00\t0.00\t699.75\t0.00\t-699.75\t0.00",
                          "合计\t0.00\t0.00\t0.00\t699.75\t0.00\t-699.75\t0.00"});
        QTest::newRow("daily: a balance taken")
            << ReportKind::Daily << day(12, 16) << day(12, 16) << Bucket::Day << QString() << now
            << dailyHeader +
                   lines({"2026-12-16 09:30:00\t2026121509300000\t王芳 110102199506152345 "
                          "#2\t京A00001\t还车补收\t300.10\t小王"}) +
                   totalsHeader +
                   lines({"小王\t0.00\t0.00\t300.10\t0.00\t0.00\t300.10\t0.00",
                          "合计\t0.00\t0.00\t300.10\t0.00\t0.00\t300.10\t0.00"});
        QTest::newRow("daily: nothing moved (a repair is no cash)")
            << ReportKind::Daily << day(12, 7) << day(12, 7) << Bucket::Day << QString() << now
            << dailyHeader + nothing;
        QTest::newRow("daily: an advance taken")
            << ReportKind::Daily << day(12, 5) << day(12, 5) << Bucket::Day << QString() << now
            << dailyHeader +
                   lines({"2026-12-05 10:00:00\tY3\t李娜 110103199001013456 #3\t京B00002\t定金收款\t500.00\t小王"}) +
                   totalsHeader +
                   lines({"小王\t500.00\t0.00\t0.00\t0.00\t0.00\t500.00\t0.00",
                          "合计\t500.00\t0.00\t0.00\t0.00\t0.00\t500.00\t0.00"});
        QTest::newRow("daily: a cancelled booking's advance given back, a car rented out")
            << ReportKind::Daily << day(12, 3) << day(12, 3) << Bucket::Day << QString() << now
            << dailyHeader +
                   lines({"2026-12-03 08:00:00\t2026120308000000\t李娜 110103199001013456 "
                          "#3\t京F00006\t租车收款\t800.00\t小王",
                          "2026-12-03 15:00:00\tY2\t张伟 110101198903071234 #1\t京A00001\t定金退还\t-200.00\t小王"}) +
                   totalsHeader +
                   lines({"小王\t0.00\t800.00\t0.00\t0.00\t200.00\t600.00\t0.00",
                          "合计\t0.00\t800.00\t0.00\t0.00\t200.00\t600.00\t0.00"});
        QTest::newRow("daily: an advance kept moves no cash")
            << ReportKind::Daily << day(12, 8) << day(12, 8) << Bucket::Day << QString() << now
            << dailyHeader +
                   lines({"2026-12-08 18:00:00\tY3\t李娜 110103199001013456 #3\t京B00002\t定金没收\t0.00\t小李"}) +
                   totalsHeader +
                   lines({"小李\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t500.00",
                          "合计\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t500.00"});
        QTest::newRow("daily: the advance of a booking on the day it was made")
            << ReportKind::Daily << day(12, 10) << day(12, 10) << Bucket::Day << QString() << now
            << dailyHeader +
                   lines({"2026-12-10 11:00:00\tY1\t王芳 110102199506152345 #2\t京C00003\t定金收款\t300.00\t小王"}) +
                   totalsHeader +
                   lines({"小王\t300.00\t0.00\t0.00\t0.00\t0.00\t300.00\t0.00",
                          "合计\t300.00\t0.00\t0.00\t0.00\t0.00\t300.00\t0.00"});
        QTest::newRow("daily: a pickup takes only what is beyond the advance")
            << ReportKind::Daily << day(12, 12) << day(12, 12) << Bucket::Day << QString() << now
            << dailyHeader +
                   lines({"2026-12-12 10:00:00\t2026121210000000\t王芳 110102199506152345 "
                          "#2\t京C00003\t租车收款\t1000.00\t小李"}) +
                   totalsHeader +
                   lines({"小李\t0.00\t1000.00\t0.00\t0.00\t0.00\t1000.00\t0.00",
                          "合计\t0.00\t1000.00\t0.00\t0.00\t0.00\t1000.00\t0.00"});
        QTest::newRow("daily: a back-dated return is not on the day typed")
            << ReportKind::Daily << day(12, 19) << day(12, 19) << Bucket::Day << QString() << now
            << dailyHeader + nothing;
        QTest::newRow("daily: a back-dated return on the day it was settled")
            << ReportKind::Daily << day(12, 21) << day(12, 21) << Bucket::Day << QString() << now
            << dailyHeader +
                   lines({"2026-12-21 11:00:00\t2026121809000000\t王芳 110102199506152345 "
                          "#2\t京E00005\t还车退款\t-980.00\t小李"}) +
                   totalsHeader +
                   lines({"小李\t0.00\t0.00\t0.00\t980.00\t0.00\t-980.00\t0.00",
                          "合计\t0.00\t0.00\t0.00\t980.00\t0.00\t-980.00\t0.00"});
        const QString unrecorded =
            dailyHeader +
            lines({"2026-12-24 09:00:00\tY4\t张伟 110101198903071234 #1\t京C00003\t定金收款\t400.00\t未记录"}) +
            totalsHeader +
            lines({"未记录\t400.00\t0.00\t0.00\t0.00\t0.00\t400.00\t0.00",
                   "合计\t400.00\t0.00\t0.00\t0.00\t0.00\t400.00\t0.00"});
        QTest::newRow("daily: a movement nobody was recorded for")
            << ReportKind::Daily << day(12, 24) << day(12, 24) << Bucket::Day << QString() << now << unrecorded;
        QTest::newRow("daily: asked for 未记录") << ReportKind::Daily << day(12, 24) << day(12, 24) << Bucket::Day
                                                 << QStringLiteral("未记录") << now << unrecorded;

        const QString revenueHeader = QStringLiteral("期间\t合同数\t租金\t加油费\t罚单\t维修费用\t其它费用\t营业额\n");
        const QString compareHeader = QStringLiteral("\n项目\t本期\t上期\t环比(%)\t去年同期\t同比(%)\n");
        const auto noCharges = [](const char* rent, const char* before, const char* c1, const char* lastYear,
                                  const char* c2) {
            return QStringLiteral("租金\t%1\t%2\t%3\t%4\t%5\n")
                .arg(QString::fromUtf8(rent), QString::fromUtf8(before), QString::fromUtf8(c1),
                     QString::fromUtf8(lastYear), QString::fromUtf8(c2));
        };
        // K5 back at 12-01 00:00 counts in December; K6 back at 01-01 00:00 does not. Three whole
        // months: the three before had nothing, a year before K0 brought 1000.
        QTest::newRow("revenue by month across the year's end")
            << ReportKind::Revenue << QDate(2026, 11, 1) << QDate(2027, 1, 31) << Bucket::Month << QString() << now
            << revenueHeader +
                   lines({"2026-11\t1\t400.00\t0.00\t0.00\t0.00\t0.00\t400.00",
                          "2026-12\t6\t2090.35\t50.00\t100.00\t0.00\t0.00\t2240.35",
                          "2027-01\t2\t510.00\t0.00\t0.00\t0.00\t0.00\t510.00",
                          "合计\t9\t3000.35\t50.00\t100.00\t0.00\t0.00\t3150.35"}) +
                   compareHeader + noCharges("3000.35", "0.00", "-", "1000.00", "+200.0") +
                   lines({"加油费\t50.00\t0.00\t-\t0.00\t-", "罚单\t100.00\t0.00\t-\t0.00\t-",
                          "维修费用\t0.00\t0.00\t-\t0.00\t-", "其它费用\t0.00\t0.00\t-\t0.00\t-",
                          "营业额\t3150.35\t0.00\t-\t1000.00\t+215.0"});
        // December against November (400) and December 2025 (1000): 2240.35 is +460.1 % and
        // +124.0 %; the rent 2090.35 is +422.6 % and +109.0 %.
        QTest::newRow("revenue: December against November and a year before")
            << ReportKind::Revenue << dec1 << dec31 << Bucket::Month << QString() << now
            << revenueHeader +
                   lines({"2026-12\t6\t2090.35\t50.00\t100.00\t0.00\t0.00\t2240.35",
                          "合计\t6\t2090.35\t50.00\t100.00\t0.00\t0.00\t2240.35"}) +
                   compareHeader + noCharges("2090.35", "400.00", "+422.6", "1000.00", "+109.0") +
                   lines({"加油费\t50.00\t0.00\t-\t0.00\t-", "罚单\t100.00\t0.00\t-\t0.00\t-",
                          "维修费用\t0.00\t0.00\t-\t0.00\t-", "其它费用\t0.00\t0.00\t-\t0.00\t-",
                          "营业额\t2240.35\t400.00\t+460.1\t1000.00\t+124.0"});
        // January 510 against December 2240.35: 77.2 % less.
        QTest::newRow("revenue: a fall from the month before")
            << ReportKind::Revenue << jan1 << QDate(2027, 1, 31) << Bucket::Month << QString() << now
            << revenueHeader +
                   lines({"2027-01\t2\t510.00\t0.00\t0.00\t0.00\t0.00\t510.00",
                          "合计\t2\t510.00\t0.00\t0.00\t0.00\t0.00\t510.00"}) +
                   compareHeader + noCharges("510.00", "2090.35", "-75.6", "0.00", "-") +
                   lines({"加油费\t0.00\t50.00\t-100.0\t0.00\t-", "罚单\t0.00\t100.00\t-100.0\t0.00\t-",
                          "维修费用\t0.00\t0.00\t-\t0.00\t-", "其它费用\t0.00\t0.00\t-\t0.00\t-",
                          "营业额\t510.00\t2240.35\t-77.2\t0.00\t-"});
        // 32 days: the 32 before (10-30 to 11-30) had K10's 400, a year before K0's 1000.
        QTest::newRow("revenue by ISO week: 2026 has 53")
            << ReportKind::Revenue << dec1 << jan1 << Bucket::Week << QString() << now
            << revenueHeader +
                   lines({"2026-W49\t3\t660.25\t0.00\t0.00\t0.00\t0.00\t660.25",
                          "2026-W50\t1\t260.00\t0.00\t0.00\t0.00\t0.00\t260.00",
                          "2026-W51\t2\t1170.10\t50.00\t100.00\t0.00\t0.00\t1320.10",
                          "2026-W52\t0\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00",
                          "2026-W53\t2\t510.00\t0.00\t0.00\t0.00\t0.00\t510.00",
                          "合计\t8\t2600.35\t50.00\t100.00\t0.00\t0.00\t2750.35"}) +
                   compareHeader + noCharges("2600.35", "400.00", "+550.1", "1000.00", "+160.0") +
                   lines({"加油费\t50.00\t0.00\t-\t0.00\t-", "罚单\t100.00\t0.00\t-\t0.00\t-",
                          "维修费用\t0.00\t0.00\t-\t0.00\t-", "其它费用\t0.00\t0.00\t-\t0.00\t-",
                          "营业额\t2750.35\t400.00\t+587.6\t1000.00\t+175.0"});
        QTest::newRow("revenue by day at the year's end")
            << ReportKind::Revenue << dec31 << jan1 << Bucket::Day << QString() << now
            << revenueHeader +
                   lines({"2026-12-31\t0\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00",
                          "2027-01-01\t2\t510.00\t0.00\t0.00\t0.00\t0.00\t510.00",
                          "合计\t2\t510.00\t0.00\t0.00\t0.00\t0.00\t510.00"}) +
                   compareHeader + noCharges("510.00", "0.00", "-", "0.00", "-") +
                   lines({"加油费\t0.00\t0.00\t-\t0.00\t-", "罚单\t0.00\t0.00\t-\t0.00\t-",
                          "维修费用\t0.00\t0.00\t-\t0.00\t-", "其它费用\t0.00\t0.00\t-\t0.00\t-",
                          "营业额\t510.00\t0.00\t-\t0.00\t-"});

        // December up to the clock's 12-25 12:00: 588 hours, no more. 京A: 10 h of K1 after
        // midnight and K2's 24 h (K6 is after the clock); 京B: K5 ended at the period's first
        // second; 京C: K7's 24 h of 540 (48 h in repair); 京D out since 12-20 12:00; 京E in the
        // fleet from 12-15 12:00 (240 h), K8's 24 h; 京F, deleted 12-06 10:00, named from K9's
        // terms: 24 h of 130. The revenue is December's, as 营业额 has it.
        const QString vehiclesHeader =
            QStringLiteral("车牌号码\t车辆名称\t车辆类型\t出租小时\t维修小时\t可用小时\t利用率(%)\t营业额\t备注\n");
        const QString typesHeader =
            QStringLiteral("\n车辆类型\t车辆数\t出租小时\t维修小时\t可用小时\t利用率(%)\t营业额\n");
        QTest::newRow("utilisation in December, up to now")
            << ReportKind::Utilisation << dec1 << dec31 << Bucket::Month << QString() << now
            << vehiclesHeader +
                   lines({"京D00004\t汉兰达\tSUV\t120.0\t0.0\t588.0\t20.4\t0.00\t",
                          "京F00006\t捷达\t轿车\t24.0\t0.0\t130.0\t18.5\t260.00\t已删除",
                          "京E00005\t朗逸\t轿车\t24.0\t0.0\t240.0\t10.0\t520.00\t",
                          "京A00001\t帕萨特\t轿车\t34.0\t0.0\t588.0\t5.8\t1100.35\t",
                          "京C00003\t途观\tSUV\t24.0\t48.0\t540.0\t4.4\t260.00\t",
                          "京B00002\t卡罗拉\t轿车\t0.0\t0.0\t588.0\t0.0\t100.00\t",
                          "合计\t\t\t226.0\t48.0\t2674.0\t8.5\t2240.35\t6 辆"}) +
                   typesHeader +
                   lines({"SUV\t2\t144.0\t48.0\t1128.0\t12.8\t260.00", "轿车\t4\t82.0\t0.0\t1546.0\t5.3\t1980.35",
                          "合计\t6\t226.0\t48.0\t2674.0\t8.5\t2240.35"});
        // The period ends before the clock (504 h): 京D counts until the period's end (36 h),
        // 京E from 12-15 12:00 (156 h).
        QTest::newRow("utilisation: a contract still out, cut at the period's end")
            << ReportKind::Utilisation << dec1 << day(12, 21) << Bucket::Month << QString() << now
            << vehiclesHeader +
                   lines({"京F00006\t捷达\t轿车\t24.0\t0.0\t130.0\t18.5\t260.00\t已删除",
                          "京E00005\t朗逸\t轿车\t24.0\t0.0\t156.0\t15.4\t520.00\t",
                          "京D00004\t汉兰达\tSUV\t36.0\t0.0\t504.0\t7.1\t0.00\t",
                          "京A00001\t帕萨特\t轿车\t34.0\t0.0\t504.0\t6.7\t1100.35\t",
                          "京C00003\t途观\tSUV\t24.0\t48.0\t456.0\t5.3\t260.00\t",
                          "京B00002\t卡罗拉\t轿车\t0.0\t0.0\t504.0\t0.0\t100.00\t",
                          "合计\t\t\t142.0\t48.0\t2254.0\t6.3\t2240.35\t6 辆"}) +
                   typesHeader +
                   lines({"轿车\t4\t82.0\t0.0\t1294.0\t6.3\t1980.35", "SUV\t2\t60.0\t48.0\t960.0\t6.3\t260.00",
                          "合计\t6\t142.0\t48.0\t2254.0\t6.3\t2240.35"});

        const QString customersHeader = QStringLiteral("名次\t客户\t合同数\t营业额\n");
        QTest::newRow("customers in December")
            << ReportKind::Customers << dec1 << dec31 << Bucket::Month << QString() << now
            << customersHeader +
                   lines({"1\t王芳 110102199506152345 #2\t4\t1680.10", "2\t张伟 110101198903071234 #1\t1\t300.25",
                          "3\t李娜 110103199001013456 #3\t1\t260.00", "\t合计\t6\t2240.35"});
        QTest::newRow("customers in January")
            << ReportKind::Customers << jan1 << QDate(2027, 1, 31) << Bucket::Month << QString() << now
            << customersHeader + lines({"1\t张伟 110101198903071234 #1\t1\t450.00",
                                        "2\t李娜 110103199001013456 #3\t1\t60.00", "\t合计\t2\t510.00"});

        // At the clock: K4 out with 3000 received, four days late; its rent at the kept rates
        // from Sunday 12-20 12:00 to Friday 12-25 12:00 is one weekend day at 320 and four at 260,
        // 1360, paid until 12-25 12:00, less the 100 taken: 1260 owed. Y4's 400 is held.
        const QString holdingsHeader =
            QStringLiteral("客户\t在押合同数\t实收押金\t超期合同数\t超期应收\t预约数\t预付定金\n");
        const QString itemsHeader =
            QStringLiteral("\n类别\t单号\t客户\t车辆\t开始\t应还\t实收押金\t超期应收\t预付定金\n");
        QTest::newRow("holdings at the clock")
            << ReportKind::Holdings << QDate() << QDate() << Bucket::Month << QString() << now
            << holdingsHeader +
                   lines({"张伟 110101198903071234 #1\t0\t0.00\t0\t0.00\t1\t400.00",
                          "李娜 110103199001013456 #3\t1\t3000.00\t1\t1260.00\t0\t0.00",
                          "合计\t1\t3000.00\t1\t1260.00\t1\t400.00"}) +
                   itemsHeader +
                   lines({"预约定金\tY4\t张伟 110101198903071234 #1\t京C00003\t2026-12-28 10:00:00\t2026-12-29 "
                          "10:00:00\t0.00\t0.00\t400.00",
                          "超期合同\t2026122012000000\t李娜 110103199001013456 #3\t京D00004\t2026-12-20 "
                          "12:00:00\t2026-12-21 12:00:00\t3000.00\t1260.00\t0.00"});
        // On 12-20 12:00 K8 was back (typed 12-19 09:00, on time) but not settled until 12-21: its
        // 1500 still held, nothing owed; K4 had just gone out.
        QTest::newRow("holdings: a car back, its settlement still to come")
            << ReportKind::Holdings << QDate() << QDate() << Bucket::Month << QString()
            << reportfixture::at(2026, 12, 20, 12)
            << holdingsHeader +
                   lines({"李娜 110103199001013456 #3\t1\t3000.00\t0\t0.00\t0\t0.00",
                          "王芳 110102199506152345 #2\t1\t1500.00\t0\t0.00\t0\t0.00",
                          "合计\t2\t4500.00\t0\t0.00\t0\t0.00"}) +
                   itemsHeader +
                   lines({"在押合同\t2026122012000000\t李娜 110103199001013456 #3\t京D00004\t2026-12-20 "
                          "12:00:00\t2026-12-21 12:00:00\t3000.00\t0.00\t0.00",
                          "在押合同\t2026121809000000\t王芳 110102199506152345 #2\t京E00005\t2026-12-18 "
                          "09:00:00\t2026-12-19 09:00:00\t1500.00\t0.00\t0.00"});
        // On 12-10 12:00 nothing was out; Y1's 300 was held until its pickup on 12-12.
        QTest::newRow("holdings at a past moment")
            << ReportKind::Holdings << QDate() << QDate() << Bucket::Month << QString()
            << reportfixture::at(2026, 12, 10, 12)
            << holdingsHeader +
                   lines({"王芳 110102199506152345 #2\t0\t0.00\t0\t0.00\t1\t300.00",
                          "合计\t0\t0.00\t0\t0.00\t1\t300.00"}) +
                   itemsHeader +
                   lines({"预约定金\tY1\t王芳 110102199506152345 #2\t京C00003\t2026-12-12 10:00:00\t2026-12-13 "
                          "10:00:00\t0.00\t0.00\t300.00"});
    }

    void figures()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(ReportKind, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(Bucket, by);
        QFETCH(QString, clerk);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        clsCurrentDb& db = office(engine);
        QVERIFY(!QTest::currentTestFailed());

        reports::ReportOptions o;
        o.kind = kind;
        o.from = from;
        o.to = to;
        o.by = by;
        o.clerk = clerk;
        o.now = now;
        QString actual;
        try {
            actual = reports::reportText(reports::computeReport(db, o));
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        if (actual != expected)
            qInfo().noquote() << actual;
        QCOMPARE(actual, expected);

        // The command line: the same text. It reads the open contract's end from its own clock,
        // so it is asked only where no contract is still out at the period's end.
        if (kind == ReportKind::Utilisation && to >= QDate(2026, 12, 20))
            return;
        QStringList args{QStringLiteral("report"), QString::fromLatin1(kindName(kind)),
                         m_offices[engine].database->location()};
        if (kind == ReportKind::Holdings)
            args << QStringLiteral("--at") << now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        else
            args << QStringLiteral("--from") << from.toString(Qt::ISODate) << QStringLiteral("--to")
                 << to.toString(Qt::ISODate);
        if (kind == ReportKind::Revenue)
            args << QStringLiteral("--by") << QString::fromLatin1(bucketName(by));
        if (!clerk.isEmpty())
            args << QStringLiteral("--clerk") << clerk;
        QProcess command;
        command.start(carrentalDb(), args);
        QVERIFY(command.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(command.readAllStandardError()), QString());
        QCOMPARE(command.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(command.readAllStandardOutput()), expected);
    }

    void badOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such report") << QStringList{"weekly", "@", "--from", "2026-12-01", "--to", "2026-12-31"}
                                        << "没有这种报表: weekly";
        QTest::newRow("no such day") << QStringList{"revenue", "@", "--from", "2026-02-30", "--to", "2026-12-31"}
                                     << "日期不对: 2026-02-30";
        QTest::newRow("not a date") << QStringList{"revenue", "@", "--from", "2026-12-01", "--to", "12/31/2026"}
                                    << "日期不对: 12/31/2026";
        QTest::newRow("backwards") << QStringList{"customers", "@", "--from", "2026-12-31", "--to", "2026-12-01"}
                                   << "结束日期 2026-12-01 早于开始日期 2026-12-31";
        QTest::newRow("no end") << QStringList{"revenue", "@", "--from", "2026-12-01"} << "需要 --from 和 --to";
        QTest::newRow("bad bucket") << QStringList{"revenue", "@",          "--from", "2026-12-01",
                                                   "--to",    "2026-12-31", "--by",   "year"}
                                    << "--by 只能是 day, week 或 month: year";
        QTest::newRow("bucket of another report")
            << QStringList{"daily", "@", "--from", "2026-12-01", "--by", "day"} << "--by 只用于 revenue";
        QTest::newRow("unknown option") << QStringList{"daily", "@", "--from", "2026-12-01", "--all"}
                                        << "未知的选项: --all";
        QTest::newRow("value missing") << QStringList{"daily", "@", "--from"} << "选项 --from 缺少值";
        QTest::newRow("no location") << QStringList{"daily", "--from", "2026-12-01"} << "report 的参数个数不对";
        QTest::newRow("unknown clerk") << QStringList{"daily", "@", "--from", "2026-12-01", "--clerk", "无此人"}
                                       << "没有这个经办人: 无此人";
        QTest::newRow("empty clerk") << QStringList{"daily", "@", "--from", "2026-12-01", "--clerk", ""}
                                     << "--clerk 需要经办人的名字";
        QTest::newRow("by day over three years")
            << QStringList{"revenue", "@", "--from", "2024-01-01", "--to", "2027-01-01", "--by", "day"}
            << "按日汇总的期间不能超过三年";
        QTest::newRow("over a hundred years")
            << QStringList{"customers", "@", "--from", "0001-01-01", "--to", "9999-12-31"} << "不能超过 100 年";
        QTest::newRow("holdings with a period")
            << QStringList{"holdings", "@", "--from", "2026-12-01"} << "--from 不用于 holdings";
        QTest::newRow("holdings at no moment")
            << QStringList{"holdings", "@", "--at", "2026-12-10"} << "时间不对: 2026-12-10";
    }

    void badOptions()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the options are read before any database is opened");
        office(engine);
        args.replaceInStrings(QStringLiteral("@"), m_offices[engine].database->location());
        QProcess command;
        command.start(carrentalDb(), QStringList{QStringLiteral("report")} + args);
        QVERIFY(command.waitForFinished(60000));
        QCOMPARE(command.exitCode(), 2);
        const QString err = QString::fromUtf8(command.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        QCOMPARE(command.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
