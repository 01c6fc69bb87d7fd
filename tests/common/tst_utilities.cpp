// The shared rules whose details are easy to get wrong.
#include "common/utilities.h"

#include <QTest>

class TestUtilities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isNumberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("12a") << "12a" << false;
        QTest::newRow("-1.5") << "-1.5" << true;
        QTest::newRow("1.2.3") << "1.2.3" << true;
        QTest::newRow("+-") << "+-" << true;
        QTest::newRow("blank inside") << "1 2" << false;
        QTest::newRow("full-width digit") << QStringLiteral("１") << false;
    }
    void isNumberText()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(IsNumberText(text), number);
    }

    void toInteger_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << 0;
        QTest::newRow("40000") << QVariant(QStringLiteral("40000")) << 0;
        QTest::newRow("2.5 to even") << QVariant(QStringLiteral("2.5")) << 2;
        QTest::newRow("3.5 to even") << QVariant(QStringLiteral("3.5")) << 4;
        QTest::newRow("-2.5") << QVariant(QStringLiteral("-2.5")) << -2;
        QTest::newRow("32767") << QVariant(QStringLiteral("32767")) << 32767;
        QTest::newRow("-32768") << QVariant(-32768.0) << -32768;
        QTest::newRow("32768") << QVariant(32768) << 0;
        QTest::newRow("empty") << QVariant(QString()) << 0;
        QTest::newRow("missing") << QVariant() << 0;
        QTest::newRow("blanks around") << QVariant(QStringLiteral(" 12 ")) << 12;
    }
    void toInteger()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        QCOMPARE(int(ToInteger(value)), expected);
    }

    // Weekday names for readability: 2008-05-03 was a Saturday.
    void countWeekendDays_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("expected");
        const QDate sat(2008, 5, 3), sun(2008, 5, 4), mon(2008, 5, 5), fri(2008, 5, 2);
        QTest::newRow("same Sunday") << sun << sun << 1;
        QTest::newRow("same Saturday") << sat << sat << 0;
        QTest::newRow("Saturday to Sunday") << sat << sun << 2;
        QTest::newRow("Friday to Saturday") << fri << sat << 0;
        QTest::newRow("Friday to Monday") << fri << mon << 2;
        QTest::newRow("Monday to Monday") << mon << mon.addDays(7) << 2;
        QTest::newRow("two weeks Sat to Sat") << sat << sat.addDays(14) << 4;
        QTest::newRow("one day back") << sun << sat << 0;
    }
    void countWeekendDays()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, expected);
        QCOMPARE(CountWeekendDays(start, end), expected);
    }

    void timeStamp()
    {
        setClock([] { return QDateTime(QDate(2008, 3, 5), QTime(14, 7, 9)); });
        QCOMPARE(GetTimeStampNo(), QStringLiteral("2008030514070939"));
        setClock([] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)); });
        QCOMPARE(GetTimeStampNo(), QStringLiteral("20241231235958"
                                                  "12"
                                                  "58"));
        setClock({});
        QCOMPARE(GetTimeStampNo().size() >= 16, true);
    }

    void plainNumberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
        QTest::newRow("integer") << 150.0 << "150";
        QTest::newRow("negative") << -1.0 << "-1";
        QTest::newRow("fraction") << 1234.5 << "1234.5";
        QTest::newRow("large, no exponent") << 1e15 << "1000000000000000";
        QTest::newRow("small, no exponent") << 0.00001234 << "0.00001234";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("discounted") << 0.9 * 740 << "666";
    }
    void plainNumberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(plainNumber(value), text);
    }
};

QTEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
