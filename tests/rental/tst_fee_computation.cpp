// The rent of a contract: one row per business rule. Weekdays for reading the rows: 2008-05-02
// was a Friday, 05-03 a Saturday, 05-04 a Sunday, 05-05 a Monday.
#include "common/amounts.h"
#include "common/utilities.h"
#include "fake_fee_lookup.h"
#include "rental/core/fee_computation.h"

#include <QTest>

using namespace rental;

namespace {
const QDate fri(2008, 5, 2), sat(2008, 5, 3), sun(2008, 5, 4), mon(2008, 5, 5);

QDateTime at(const QDate& d, int hour = 10, int minute = 0)
{
    return QDateTime(d, QTime(hour, minute));
}
} // namespace

class TestFeeComputation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The office's vehicle: deposit 5000, 日租金 260, 周末租金 320, 周租金 1500, 月租金 5200;
    // the customer's 打折率 0.9 unless the row says otherwise.
    void rent_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<double>("discount");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("weekend");
        QTest::addColumn<double>("undiscounted");
        QTest::addColumn<QString>("modePiece");

        const QString d = QStringLiteral("日租"), w = QStringLiteral("周租"), m = QStringLiteral("月租");
        QTest::newRow("same day, a Sunday: one weekend day")
            << d << at(sun, 9) << at(sun, 18) << 0.9 << 1 << 1 << 320.0 << "日租 周末数 1 非周末数 0";
        QTest::newRow("same day, a Saturday: one ordinary day")
            << d << at(sat, 9) << at(sat, 18) << 0.9 << 1 << 0 << 260.0 << "日租 周末数 0 非周末数 1";
        QTest::newRow("end earlier on the same day: 1 unit")
            << d << at(mon, 18) << at(mon, 9) << 0.9 << 1 << 0 << 260.0 << "日租 周末数 0 非周末数 1";
        QTest::newRow("23:00 to 01:00 is one day")
            << d << at(mon, 23) << at(mon.addDays(1), 1) << 0.9 << 1 << 0 << 260.0 << "日租 周末数 0 非周末数 1";
        QTest::newRow("Friday to Saturday")
            << d << at(fri) << at(sat) << 0.9 << 1 << 0 << 260.0 << "日租 周末数 0 非周末数 1";
        QTest::newRow("Friday to Monday")
            << d << at(fri) << at(mon) << 0.9 << 3 << 2 << 900.0 << "日租 周末数 2 非周末数 1";
        QTest::newRow("Saturday to Sunday: a negative ordinary count")
            << d << at(sat) << at(sun) << 0.9 << 1 << 2 << 380.0 << "日租 周末数 2 非周末数 -1";
        QTest::newRow("two weeks Monday to Monday")
            << d << at(mon) << at(mon.addDays(14)) << 0.9 << 14 << 4 << 3880.0 << "日租 周末数 4 非周末数 10";
        QTest::newRow("discount 1: rent is the undiscounted amount")
            << d << at(fri) << at(mon) << 1.0 << 3 << 2 << 900.0 << "日租 周末数 2 非周末数 1";

        QTest::newRow("week, same day") << w << at(mon, 9) << at(mon, 18) << 0.9 << 1 << 0 << 1500.0 << "周租 数 1";
        QTest::newRow("week, Monday to Saturday: no Sunday, counted 1")
            << w << at(mon) << at(mon.addDays(5)) << 0.9 << 1 << 0 << 1500.0 << "周租 数 1";
        QTest::newRow("week, Saturday to Sunday: 1")
            << w << at(sat) << at(sun) << 0.9 << 1 << 0 << 1500.0 << "周租 数 1";
        QTest::newRow("week, Sunday to the next Sunday: 1")
            << w << at(sun) << at(sun.addDays(7)) << 0.9 << 1 << 0 << 1500.0 << "周租 数 1";
        QTest::newRow("week, Saturday to the Sunday after next: 2")
            << w << at(sat) << at(sun.addDays(7)) << 0.9 << 2 << 0 << 3000.0 << "周租 数 2";

        QTest::newRow("month, same day") << m << at(QDate(2008, 1, 31)) << at(QDate(2008, 1, 31)) << 0.9 << 1 << 0
                                         << 5200.0 << "月租 数 1";
        QTest::newRow("month, 31 January to 1 February: 1")
            << m << at(QDate(2008, 1, 31)) << at(QDate(2008, 2, 1)) << 0.9 << 1 << 0 << 5200.0 << "月租 数 1";
        QTest::newRow("month, 1 January to 31 January: 0, counted 1")
            << m << at(QDate(2008, 1, 1)) << at(QDate(2008, 1, 31)) << 0.9 << 1 << 0 << 5200.0 << "月租 数 1";
        QTest::newRow("month, 15 January to 14 March: 2")
            << m << at(QDate(2008, 1, 15)) << at(QDate(2008, 3, 14)) << 0.9 << 2 << 0 << 10400.0 << "月租 数 2";
        QTest::newRow("month, across the new year")
            << m << at(QDate(2007, 12, 31)) << at(QDate(2008, 1, 1)) << 0.9 << 1 << 0 << 5200.0 << "月租 数 1";
    }
    void rent()
    {
        QFETCH(QString, mode);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(double, discount);
        QFETCH(int, units);
        QFETCH(int, weekend);
        QFETCH(double, undiscounted);
        QFETCH(QString, modePiece);

        FakeFeeLookup lookup = FakeFeeLookup::office();
        lookup.discount = discount;
        const FeeResult r =
            computeFee({QStringLiteral("京A12345"), QStringLiteral("张伟 1101 #1"), mode, start, end}, lookup);
        QCOMPARE(int(r.status), int(FeeStatus::Ok));
        QCOMPARE(r.unitCount, qint64(units));
        QCOMPARE(r.weekendDays, qint64(weekend));
        QCOMPARE(r.undiscounted, undiscounted);
        QCOMPARE(r.discountRate, discount);
        QCOMPARE(r.rent, discount * undiscounted);
        QCOMPARE(r.deposit, 5000.0);
        QCOMPARE(r.upFront, discount * undiscounted + 5000);
        QCOMPARE(r.modePiece, modePiece);
        QCOMPARE(r.memberPiece, QStringLiteral(" 会员类型 : 金卡会员"));
        QCOMPARE(r.discountPiece, QStringLiteral("  打折率 ") + plainNumber(discount) + QStringLiteral("  原金额 ") +
                                      plainNumber(undiscounted) + QStringLiteral(" 折扣后 ") +
                                      plainNumber(discount * undiscounted));
        QCOMPARE(r.depositPiece, QStringLiteral("该车 押金 :5000"));
        // The mode's own rate column only; an unknown mode asks for none (its text never
        // becomes a column name).
        QCOMPARE(lookup.asked.contains(QStringLiteral("?")), false);
        QCOMPARE(lookup.asked.contains(QStringLiteral("周末租金")), mode == QStringLiteral("日租"));
    }

    void summaryTexts()
    {
        FakeFeeLookup lookup = FakeFeeLookup::office();
        const FeeResult r = computeFee(
            {QStringLiteral("京A12345"), QStringLiteral("c"), QStringLiteral("日租"), at(fri), at(mon)}, lookup);
        QCOMPARE(r.oneLine(),
                 QStringLiteral("日租 周末数 2 非周末数 1 会员类型 : 金卡会员  打折率 0.9  原金额 900 折扣后 810"));
        QCOMPARE(r.depositPiece, QStringLiteral("该车 押金 :5000"));
        QCOMPARE(r.upFront, 5810.0);
        QCOMPARE(lookup.asked, QStringList({"押金", "日租金", "周末租金", "会员类型", "打折率"}));

        // Plain decimal text: 3 × 0.1 shows as 0.3.
        lookup.monthly = 0.1;
        lookup.discount = 1.0;
        const FeeResult m = computeFee({QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("月租"),
                                        at(QDate(2008, 1, 15)), at(QDate(2008, 4, 14))},
                                       lookup);
        QCOMPARE(m.unitCount, qint64(3));
        QCOMPARE(m.discountPiece, QStringLiteral("  打折率 1  原金额 0.3 折扣后 0.3"));
    }

    void periodCheck()
    {
        FakeFeeLookup lookup = FakeFeeLookup::office();
        const FeeResult r = computeFee(
            {QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("日租"), at(mon, 9), at(sun, 23)}, lookup);
        QCOMPARE(int(r.status), int(FeeStatus::BadPeriod));
        QCOMPARE(r.message, QStringLiteral("时间设置有误! 无法还车!"));
        QVERIFY(lookup.asked.isEmpty());
        QVERIFY(r.depositPiece.isEmpty());
    }

    // A vehicle, customer or mode that names nothing, and a null value, stop the computation
    // with a message instead of renting the car out for nothing.
    void missingAndNullValues_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("oneLine");
        QTest::addColumn<QString>("depositPiece");
        QTest::addColumn<double>("upFront");

        const int ok = int(FeeStatus::Ok), missing = int(FeeStatus::MissingValue);
        const int noRow = int(FeeStatus::NoRow);
        QTest::newRow("no vehicle row") << "日租"
                                        << "no vehicle" << noRow << "没有车牌号码为 p 的车辆, 无法计算租金!"
                                        << ""
                                        << "" << 0.0;
        QTest::newRow("no customer row") << "日租"
                                         << "no customer" << noRow << "没有客户 c, 无法计算租金!"
                                         << ""
                                         << "该车 押金 :5000" << 0.0;
        QTest::newRow("vehicle without a daily rate") << "日租"
                                                      << "daily null" << missing << "该车没有设定日租金, 无法计算租金!"
                                                      << ""
                                                      << "该车 押金 :5000" << 0.0;
        QTest::newRow("vehicle without a weekend rate, daily mode")
            << "日租"
            << "weekend null" << missing << "该车没有设定周末租金, 无法计算租金!"
            << ""
            << "该车 押金 :5000" << 0.0;
        QTest::newRow("vehicle without a weekend rate, weekly mode")
            << "周租"
            << "weekend null" << ok << ""
            << "周租 数 1 会员类型 : 金卡会员  打折率 0.9  原金额 1500 折扣后 1350"
            << "该车 押金 :5000" << 6350.0;
        QTest::newRow("vehicle without a monthly rate")
            << "月租"
            << "monthly null" << missing << "该车没有设定月租金, 无法计算租金!"
            << ""
            << "该车 押金 :5000" << 0.0;
        QTest::newRow("vehicle without a deposit") << "日租"
                                                   << "deposit null" << missing << "该车没有设定押金, 无法计算租金!"
                                                   << ""
                                                   << "" << 0.0;
        QTest::newRow("member type without a discount rate")
            << "日租"
            << "discount null" << missing << "该客户的会员类型没有设定打折率, 无法计算租金!"
            << ""
            << "该车 押金 :5000" << 0.0;
        QTest::newRow("unknown mode") << "包月"
                                      << "" << noRow << "租赁模式 包月 无法计算租金, 请选择日租、周租或月租!"
                                      << ""
                                      << "该车 押金 :5000" << 0.0;
        QTest::newRow("a part of a mode is no mode")
            << "日"
            << "" << noRow << "租赁模式 日 无法计算租金, 请选择日租、周租或月租!"
            << ""
            << "该车 押金 :5000" << 0.0;
    }
    void missingAndNullValues()
    {
        QFETCH(QString, mode);
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, oneLine);
        QFETCH(QString, depositPiece);
        QFETCH(double, upFront);

        FakeFeeLookup lookup = FakeFeeLookup::office();
        if (change == QLatin1String("no vehicle"))
            lookup.vehicle = false;
        else if (change == QLatin1String("no customer"))
            lookup.customer = false;
        else if (change == QLatin1String("daily null"))
            lookup.daily = QVariant();
        else if (change == QLatin1String("weekend null"))
            lookup.weekend = QVariant();
        else if (change == QLatin1String("monthly null"))
            lookup.monthly = QVariant();
        else if (change == QLatin1String("deposit null"))
            lookup.depositValue = QVariant();
        else if (change == QLatin1String("discount null"))
            lookup.discount = QVariant();

        const FeeResult r = computeFee({QStringLiteral("p"), QStringLiteral("c"), mode, at(fri), at(mon)}, lookup);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.message, message);
        QCOMPARE(r.depositPiece, depositPiece);
        if (status == int(FeeStatus::Ok)) {
            QCOMPARE(r.oneLine(), oneLine);
            QCOMPARE(r.upFront, upFront);
        }
    }

    void readAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("40000") << "40000" << true << 40000.0;
        QTest::newRow("blanks around") << " 12.5 " << true << 12.5;
        QTest::newRow("sign") << "+3" << true << 3.0;
        QTest::newRow("negative") << "-1.5" << true << -1.5;
        QTest::newRow("point first") << ".5" << true << 0.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("lone sign") << "-" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
    }
    void readAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        const std::optional<double> read = ::readAmount(text);
        QCOMPARE(read.has_value(), number);
        if (number)
            QCOMPARE(*read, value);
    }

    void compareAmounts()
    {
        QCOMPARE(::compareAmounts(0.1 + 0.2, 0.3), 0);
        QCOMPARE(::compareAmounts(5000, 5000.01), -1);
        QCOMPARE(::compareAmounts(5000.01, 5000), 1);
    }
};

QTEST_GUILESS_MAIN(TestFeeComputation)
#include "tst_fee_computation.moc"
