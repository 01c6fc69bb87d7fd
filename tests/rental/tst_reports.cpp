// The owner's reports on a small office (see report_fixture.h), figures worked out by hand: the
// day's cash by clerk, revenue by day, ISO week and month across a month's and a year's end,
// utilisation with a contract still out and an idle car, the customers' ranking; and the
// command line giving the same text, or refusing a bad option with exit 2.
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
        QTest::addColumn<QString>("expected");

        const QDate dec1(2026, 12, 1), dec31(2026, 12, 31), jan1(2027, 1, 1);
        const QString dailyHeader = QStringLiteral("时间\t合同编号\t客户\t车辆\t类别\t金额\t经办人\n");
        const QString totalsHeader = QStringLiteral("\n经办人\t租车收款\t还车补收\t还车退款\t净收\n");
        QTest::newRow("daily: two rent-outs by two clerks on the year's last evening")
            << ReportKind::Daily << dec31 << dec31 << Bucket::Day << QString()
            << dailyHeader +
                   lines({"2026-12-31 20:00:00\t2026123120000000\t张伟 110101198903071234 "
                          "#1\t京B00002\t租车收款\t2000\t小王",
                          "2026-12-31 22:00:00\t2026123122000000\t李娜 110103199001013456 "
                          "#3\t京A00001\t租车收款\t60\t小李"}) +
                   totalsHeader + lines({"小李\t60\t0\t0\t60", "小王\t2000\t0\t0\t2000", "合计\t2060\t0\t0\t2060"});
        QTest::newRow("daily: one clerk only")
            << ReportKind::Daily << dec31 << dec31 << Bucket::Day << QStringLiteral("小李")
            << dailyHeader +
                   lines({"2026-12-31 22:00:00\t2026123122000000\t李娜 110103199001013456 "
                          "#3\t京A00001\t租车收款\t60\t小李"}) +
                   totalsHeader + lines({"小李\t60\t0\t0\t60", "合计\t60\t0\t0\t60"});
        // K1 went out on 11-30 and came back after midnight: its change is on 12-01; K5 came back
        // at 00:00 exactly with nothing to give or take.
        QTest::newRow("daily: change given back after a night across the month's end")
            << ReportKind::Daily << dec1 << dec1 << Bucket::Day << QString()
            << dailyHeader +
                   lines({"2026-12-01 10:00:00\t2026113022000000\t张伟 110101198903071234 "
                          "#1\t京A00001\t还车退款\t-699.75\t小李"}) +
                   totalsHeader + lines({"小李\t0\t0\t699.75\t-699.75", "合计\t0\t0\t699.75\t-699.75"});
        QTest::newRow("daily: a balance taken")
            << ReportKind::Daily << QDate(2026, 12, 16) << QDate(2026, 12, 16) << Bucket::Day << QString()
            << dailyHeader +
                   lines({"2026-12-16 09:30:00\t2026121509300000\t王芳 110102199506152345 "
                          "#2\t京A00001\t还车补收\t300.1\t小王"}) +
                   totalsHeader + lines({"小王\t0\t300.1\t0\t300.1", "合计\t0\t300.1\t0\t300.1"});
        QTest::newRow("daily: nothing moved")
            << ReportKind::Daily << QDate(2026, 12, 5) << QDate(2026, 12, 5) << Bucket::Day << QString()
            << dailyHeader + totalsHeader + lines({"合计\t0\t0\t0\t0"});

        const QString revenueHeader = QStringLiteral("期间\t合同数\t营业额\n");
        // K5 back at 12-01 00:00 counts in December; K6 back at 01-01 00:00 does not.
        QTest::newRow("revenue by month across the year's end")
            << ReportKind::Revenue << QDate(2026, 11, 1) << QDate(2027, 1, 31) << Bucket::Month << QString()
            << revenueHeader + lines({"2026-11\t0\t0", "2026-12\t3\t1200.35", "2027-01\t2\t510"});
        QTest::newRow("revenue by ISO week: 2026 has 53")
            << ReportKind::Revenue << dec1 << jan1 << Bucket::Week << QString()
            << revenueHeader + lines({"2026-W49\t2\t400.25", "2026-W50\t0\t0", "2026-W51\t1\t800.1", "2026-W52\t0\t0",
                                      "2026-W53\t2\t510"});
        QTest::newRow("revenue by day at the year's end")
            << ReportKind::Revenue << dec31 << jan1 << Bucket::Day << QString()
            << revenueHeader + lines({"2026-12-31\t0\t0", "2027-01-01\t2\t510"});

        // December is 744 hours. 京A: 10 h of K1 after midnight, K2's 24 h, K6's 2 h before the
        // year's end; 京B: K3's 4 h (K5 ended at the period's first second); 京D out since
        // 12-20 12:00, until the clock's 12-25 12:00.
        QTest::newRow("utilisation in December")
            << ReportKind::Utilisation << dec1 << dec31 << Bucket::Month << QString()
            << QStringLiteral("车牌号码\t车辆名称\t车辆类型\t出租小时\t利用率(%)\t营业额\n") +
                   lines({"京D00004\t汉兰达\tSUV\t120.0\t16.1\t0", "京A00001\t帕萨特\t轿车\t36.0\t4.8\t1100.35",
                          "京B00002\t卡罗拉\t轿车\t4.0\t0.5\t100", "京C00003\t途观\tSUV\t0.0\t0.0\t0"}) +
                   QStringLiteral("\n车辆类型\t车辆数\t出租小时\t利用率(%)\t营业额\n") +
                   lines({"SUV\t2\t120.0\t8.1\t0", "轿车\t2\t40.0\t2.7\t1200.35"});
        // The period ends before the clock: 京D counts until the period's end (36 h of 504).
        QTest::newRow("utilisation: a contract still out, cut at the period's end")
            << ReportKind::Utilisation << QDate(2026, 12, 1) << QDate(2026, 12, 21) << Bucket::Month << QString()
            << QStringLiteral("车牌号码\t车辆名称\t车辆类型\t出租小时\t利用率(%)\t营业额\n") +
                   lines({"京D00004\t汉兰达\tSUV\t36.0\t7.1\t0", "京A00001\t帕萨特\t轿车\t34.0\t6.7\t1100.35",
                          "京B00002\t卡罗拉\t轿车\t0.0\t0.0\t100", "京C00003\t途观\tSUV\t0.0\t0.0\t0"}) +
                   QStringLiteral("\n车辆类型\t车辆数\t出租小时\t利用率(%)\t营业额\n") +
                   lines({"SUV\t2\t36.0\t3.6\t0", "轿车\t2\t34.0\t3.4\t1200.35"});

        const QString customersHeader = QStringLiteral("名次\t客户\t合同数\t营业额\n");
        QTest::newRow("customers in December")
            << ReportKind::Customers << dec1 << dec31 << Bucket::Month << QString()
            << customersHeader +
                   lines({"1\t王芳 110102199506152345 #2\t2\t900.1", "2\t张伟 110101198903071234 #1\t1\t300.25"});
        QTest::newRow("customers in January")
            << ReportKind::Customers << jan1 << QDate(2027, 1, 31) << Bucket::Month << QString()
            << customersHeader +
                   lines({"1\t张伟 110101198903071234 #1\t1\t450", "2\t李娜 110103199001013456 #3\t1\t60"});
    }

    void figures()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(ReportKind, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(Bucket, by);
        QFETCH(QString, clerk);
        QFETCH(QString, expected);
        clsCurrentDb& db = office(engine);
        QVERIFY(!QTest::currentTestFailed());

        reports::ReportOptions o;
        o.kind = kind;
        o.from = from;
        o.to = to;
        o.by = by;
        o.clerk = clerk;
        o.now = reportfixture::kNow;
        const QString actual = reports::reportText(reports::computeReport(db, o));
        if (actual != expected)
            qInfo().noquote() << actual;
        QCOMPARE(actual, expected);

        // The command line: the same text. It reads the open contract's end from its own clock,
        // so it is asked only where no contract is still out at the period's end.
        if (kind == ReportKind::Utilisation && to >= QDate(2026, 12, 20))
            return;
        QStringList args{
            QStringLiteral("report"), QString::fromLatin1(kindName(kind)), m_offices[engine].database->location(),
            QStringLiteral("--from"), from.toString(Qt::ISODate),          QStringLiteral("--to"),
            to.toString(Qt::ISODate)};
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
