// The settlement lines of a return, measured against what the customer paid at rent-out. The
// office's vehicle (deposit 5000, 日租金 260, 周末租金 320, 超时费用 40 an hour) went out on
// Friday 2008-05-02 10:00, planned back on Monday 05-05: rent 0.9 × 900 = 810, paid 5810.
#include "fake_fee_lookup.h"
#include "rental/core/settlement.h"

#include <QTest>

using namespace rental;

namespace {
const QDateTime out(QDate(2008, 5, 2), QTime(10, 0));
}

class TestSettlement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QDateTime>("returnDate");
        QTest::addColumn<double>("received");
        QTest::addColumn<QList<double>>("charges"); // fuel, fine, repair, overtime hours, other
        QTest::addColumn<QString>("modePiece");
        QTest::addColumn<QString>("discountPiece");
        QTest::addColumn<QString>("overtimeLine");
        QTest::addColumn<QString>("actualLine");
        QTest::addColumn<QString>("lastLine");

        const QDateTime monday = out.addDays(3);
        const QList<double> none{0, 0, 0, 0, 0};
        QTest::newRow("on time, nothing extra: the deposit back")
            << monday << 5810.0 << none << "日租 周末数 2 非周末数 1"
            << "  打折率 0.9  原金额 900 折扣后 810"
            << " 超时费用每小时为 40 合计 :0"
            << "实际租车费用 810"
            << " 计算押金费用  应该: 找零 5000";
        QTest::newRow("charges and overtime equal to the deposit")
            << monday << 5810.0 << QList<double>{1000, 1000, 1000, 25, 1000} << "日租 周末数 2 非周末数 1"
            << "  打折率 0.9  原金额 900 折扣后 810"
            << " 超时费用每小时为 40 合计 :1000"
            << "实际租车费用 5810"
            << " 计算押金费用  和实际租金相等! ";
        QTest::newRow("charges above the deposit: the balance")
            << monday << 5810.0 << QList<double>{1200.5, 300, 2000, 10, 1500} << "日租 周末数 2 非周末数 1"
            << "  打折率 0.9  原金额 900 折扣后 810"
            << " 超时费用每小时为 40 合计 :400"
            << "实际租车费用 6210.5"
            << " 计算押金费用  应该: 补齐差价 400.5";
        QTest::newRow("early return: the prepaid rent comes back too")
            << out.addDays(1) << 5810.0 << none << "日租 周末数 0 非周末数 1"
            << "  打折率 0.9  原金额 260 折扣后 234"
            << " 超时费用每小时为 40 合计 :0"
            << "实际租车费用 234"
            << " 计算押金费用  应该: 找零 5576";
        QTest::newRow("late return raises the rent, besides the overtime hours")
            << out.addDays(4).addSecs(3 * 3600) << 5810.0 << QList<double>{0, 0, 0, 3, 0} << "日租 周末数 2 非周末数 2"
            << "  打折率 0.9  原金额 1160 折扣后 1044"
            << " 超时费用每小时为 40 合计 :120"
            << "实际租车费用 1164"
            << " 计算押金费用  应该: 找零 4646";
        QTest::newRow("a larger deposit paid") << monday << 8000.0 << none << "日租 周末数 2 非周末数 1"
                                               << "  打折率 0.9  原金额 900 折扣后 810"
                                               << " 超时费用每小时为 40 合计 :0"
                                               << "实际租车费用 810"
                                               << " 计算押金费用  应该: 找零 7190";
        QTest::newRow("return earlier on the day it went out: 1 day")
            << out.addSecs(-3600) << 5810.0 << none << "日租 周末数 0 非周末数 1"
            << "  打折率 0.9  原金额 260 折扣后 234"
            << " 超时费用每小时为 40 合计 :0"
            << "实际租车费用 234"
            << " 计算押金费用  应该: 找零 5576";
        QTest::newRow("cents that add up to the amount paid")
            << monday << 810.3 << QList<double>{0.1, 0.2, 0, 0, 0} << "日租 周末数 2 非周末数 1"
            << "  打折率 0.9  原金额 900 折扣后 810"
            << " 超时费用每小时为 40 合计 :0"
            << "实际租车费用 810.3"
            << " 计算押金费用  和实际租金相等! ";
    }
    void lines()
    {
        QFETCH(QDateTime, returnDate);
        QFETCH(double, received);
        QFETCH(QList<double>, charges);
        QFETCH(QString, modePiece);
        QFETCH(QString, discountPiece);
        QFETCH(QString, overtimeLine);
        QFETCH(QString, actualLine);
        QFETCH(QString, lastLine);

        FakeFeeLookup lookup = FakeFeeLookup::office();
        SettlementInput in;
        in.fee = {QStringLiteral("京A12345"), QStringLiteral("c"), QStringLiteral("日租"), out, returnDate};
        in.received = received;
        in.fuel = charges[0];
        in.fine = charges[1];
        in.repair = charges[2];
        in.overtimeHours = charges[3];
        in.other = charges[4];
        const SettlementResult s = computeSettlement(in, lookup);
        QCOMPARE(int(s.status), int(FeeStatus::Ok));
        const QStringList expected{QString(),     modePiece,    QStringLiteral(" 会员类型 : 金卡会员"),
                                   discountPiece, overtimeLine, actualLine,
                                   lastLine};
        QCOMPARE(s.lines, expected);
        QCOMPARE(s.summary(), expected.join(QStringLiteral("\r\n")));
        QCOMPARE(s.received, received);
    }

    void unknownModeIsRefused()
    {
        FakeFeeLookup lookup = FakeFeeLookup::office();
        SettlementInput in;
        in.fee = {QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("年租"), out, out.addDays(3)};
        in.received = 5000;
        const SettlementResult s = computeSettlement(in, lookup);
        QCOMPARE(int(s.status), int(FeeStatus::NoRow));
        QCOMPARE(s.message, QStringLiteral("租赁模式 年租 无法计算租金, 请选择日租、周租或月租!"));
        QCOMPARE(s.actualFee, 0.0);
    }

    void refusals_data()
    {
        QTest::addColumn<QDateTime>("returnDate");
        QTest::addColumn<bool>("overtimeNull");
        QTest::addColumn<double>("hours");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("returned a day before it went out")
            << out.addDays(-1) << false << 0.0 << int(FeeStatus::BadPeriod) << "时间设置有误! 无法还车!";
        QTest::newRow("overtime charged without an hourly rate")
            << out.addDays(3) << true << 2.0 << int(FeeStatus::MissingValue)
            << "该车没有设定超时费用, 无法计算超时费用!";
        QTest::newRow("no hourly rate, no overtime") << out.addDays(3) << true << 0.0 << int(FeeStatus::Ok) << "";
    }
    void refusals()
    {
        QFETCH(QDateTime, returnDate);
        QFETCH(bool, overtimeNull);
        QFETCH(double, hours);
        QFETCH(int, status);
        QFETCH(QString, message);
        FakeFeeLookup lookup = FakeFeeLookup::office();
        if (overtimeNull)
            lookup.overtime = QVariant();
        SettlementInput in;
        in.fee = {QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("日租"), out, returnDate};
        in.received = 5810;
        in.overtimeHours = hours;
        const SettlementResult s = computeSettlement(in, lookup);
        QCOMPARE(int(s.status), status);
        QCOMPARE(s.message, message);
        if (status != int(FeeStatus::Ok))
            QVERIFY(s.lines.isEmpty());
        else
            QCOMPARE(s.lines.value(4), QStringLiteral(" 超时费用每小时为  合计 :0"));
    }
};

QTEST_GUILESS_MAIN(TestSettlement)
#include "tst_settlement.moc"
