// The return settlement driven as an operator drives it, on every engine. The contract went
// out on Friday 2008-05-02 10:00 for 京A12345 (押金 5000, 日租金 260, 周末租金 320, 超时费用 40)
// to a 金卡会员 customer (0.9), planned back on Monday 05-05 10:00: rent 810.
#include "return_window_fixture.h"

using namespace return_window;

class TestReturnWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanup() { setClock({}); }

    // Opened over a main window (from 还车信息管理 or 到期提醒), the settlement sits inside the
    // main window's client area, title bar and all, even where that area is shorter than it.
    void placedInsideTheMainWindow()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = rentedOut(o, 5810);
        QMainWindow main;
        auto* client = new QWidget(&main);
        main.setCentralWidget(client);
        main.setGeometry(60, 140, 900, 380);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        PromptScript prompts;
        ReturnWindow w(client);
        setTag(&w, condition(id));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect area(client->mapToGlobal(QPoint(0, 0)), client->size());
        const QRect frame = w.frameGeometry();
        QVERIFY2(area.contains(frame.topLeft()), qPrintable(QStringLiteral("%1,%2 outside %3,%4 %5x%6")
                                                                .arg(frame.left())
                                                                .arg(frame.top())
                                                                .arg(area.left())
                                                                .arg(area.top())
                                                                .arg(area.width())
                                                                .arg(area.height())));
        QVERIFY(w.geometry().top() >= area.top());
        if (w.minimumSizeHint().height() <= area.height())
            QVERIFY(area.contains(frame.bottomRight()));
    }

    // On time, nothing extra: the whole deposit comes back; the settlement is stored.
    void settleOnTime()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = rentedOut(o, 5810);
        fixClock(kMonday.addSecs(125));
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));

        QCOMPARE(w->windowTitle(), QStringLiteral("还车"));
        QCOMPARE(line(w.get(), "Text2")->text(), QStringLiteral("2008050210000050"));
        QCOMPARE(combo(w.get(), "Text3")->Text(), QStringLiteral("京A12345"));
        QCOMPARE(line(w.get(), "Text4")->text(), o.zhang);
        QCOMPARE(line(w.get(), "Text5")->text(), QStringLiteral("日租"));
        QCOMPARE(picker(w.get(), "Text6")->Value(), QDateTime(QDate(2008, 5, 2), QTime(10, 0)));
        QCOMPARE(picker(w.get(), "Text7")->Value(), kMonday);
        QCOMPARE(line(w.get(), "Text8")->text(), QStringLiteral("是"));
        QCOMPARE(line(w.get(), "Text9")->text(), QStringLiteral("810"));
        QCOMPARE(line(w.get(), "Text10")->text(), QStringLiteral("5810"));
        QCOMPARE(picker(w.get(), "Text11")->Value(), kMonday.addSecs(125));
        for (const char* charge : {"Text12", "Text13", "Text14", "Text15", "Text16"})
            QCOMPARE(line(w.get(), charge)->text(), QStringLiteral("0"));
        for (const char* shown : {"Text2", "Text4", "Text5", "Text8", "Text9", "Text10"})
            QVERIFY(!line(w.get(), shown)->isEnabled());
        QVERIFY(!combo(w.get(), "Text3")->isEnabled());
        QCOMPARE(button(w.get(), "cmdSave")->text(), QStringLiteral("确定还车(&S)"));

        button(w.get(), "Command1")->click();
        QCOMPARE(prompts.count(), 0);
        const QString expected = QStringLiteral("\n日租 周末数 2 非周末数 1\n 会员类型 : 金卡会员\n"
                                                "  打折率 0.9  原金额 900 折扣后 810\n 超时费用每小时为 40 合计 :0\n"
                                                "实际租车费用 810\n 计算押金费用  应该: 找零 5000");
        QCOMPARE(summary(w.get()), expected);
        QCOMPARE(line(w.get(), "Text18")->text(), QStringLiteral("810"));
        QCOMPARE(column(id, "合同状态"), QStringLiteral("出租"));

        child<QPlainTextEdit>(w.get(), "Text17")->setPlainText(QStringLiteral("  车况良好 "));
        prompts.answer(vbNo); // no receipt
        button(w.get(), "cmdSave")->click();
        QCOMPARE(prompts.texts(), QStringList{kReceiptOffer});
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(column(id, "合同状态"), QStringLiteral("归还"));
        QCOMPARE(column(id, "实际租车费用"), QStringLiteral("810"));
        QCOMPARE(column(id, "归还日期"), QStringLiteral("2008-05-05 10:02:05"));
        QCOMPARE(column(id, "实收押金费用"), QStringLiteral("5810"));
        QCOMPARE(column(id, "租车费用"), QStringLiteral("810"));
        QCOMPARE(column(id, "备注"), QStringLiteral("车况良好"));
        QCOMPARE(column(id, "加油费"), QStringLiteral("0"));
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("正常"));
    }

    // The last lines against what was paid at rent-out.
    void settlementLines_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<QDateTime>("returnDate");
        QTest::addColumn<QStringList>("charges"); // Text12 to Text16
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("last");
        struct Case
        {
            const char* name;
            double received;
            QDateTime returnDate;
            QStringList charges;
            const char *actual, *last;
        };
        const Case cases[] = {
            {"charges and overtime equal to the deposit",
             5810,
             kMonday,
             {"1000", "1000", "1000", "25", "1000"},
             "5810",
             " 计算押金费用  和实际租金相等! "},
            {"above the deposit: the balance",
             5810,
             kMonday,
             {"2000", "1000", "1000", "25", "1500.5"},
             "7310.5",
             " 计算押金费用  应该: 补齐差价 1500.5"},
            {"empty charges read as 0", 5810, kMonday, {"", " ", "", "", ""}, "810", " 计算押金费用  应该: 找零 5000"},
            {"early return: the prepaid rent comes back",
             5810,
             kMonday.addDays(-3).addSecs(3600),
             {},
             "234",
             " 计算押金费用  应该: 找零 5576"},
            {"late return: the rent runs to the return",
             5810,
             kMonday.addDays(1).addSecs(3 * 3600),
             {"0", "0", "0", "3", "0"},
             "1164",
             " 计算押金费用  应该: 找零 4646"},
            {"a larger deposit paid", 8000, kMonday, {}, "810", " 计算押金费用  应该: 找零 7190"},
        };
        for (const Case& c : cases) {
            QTest::newRow(c.name) << c.received << c.returnDate << c.charges << QString::fromUtf8(c.actual)
                                  << QString::fromUtf8(c.last);
        }
    }
    void settlementLines()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(double, received);
        QFETCH(QDateTime, returnDate);
        QFETCH(QStringList, charges);
        QFETCH(QString, actual);
        QFETCH(QString, last);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = rentedOut(o, received);
        fixClock(returnDate);
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));
        const char* fields[] = {"Text12", "Text13", "Text14", "Text15", "Text16"};
        for (int i = 0; i < charges.size(); ++i)
            line(w.get(), fields[i])->setText(charges[i]);

        prompts.answer(vbNo); // no receipt
        button(w.get(), "cmdSave")->click();
        QCOMPARE(prompts.texts(), QStringList{kReceiptOffer});
        QCOMPARE(line(w.get(), "Text18")->text(), actual);
        const QStringList lines = summary(w.get()).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(5), QStringLiteral("实际租车费用 ") + actual);
        QCOMPARE(lines.value(6), last);
        QCOMPARE(column(id, "合同状态"), QStringLiteral("归还"));
        QCOMPARE(column(id, "实际租车费用"), actual);
        // What was paid stays as it was paid.
        QCOMPARE(column(id, "实收押金费用"), line(w.get(), "Text10")->text());
        QCOMPARE(line(w.get(), "Text10")->text(), QString::number(received));
    }

    // Two operators have the same contract open; the second settlement is refused.
    void secondSettlementRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = rentedOut(o, 5810);
        fixClock(kMonday);
        PromptScript prompts;
        auto first = openWindow<ReturnWindow>(condition(id));
        auto second = openWindow<ReturnWindow>(condition(id));

        line(first.get(), "Text12")->setText(QStringLiteral("150"));
        prompts.answer(vbNo); // no receipt
        button(first.get(), "cmdSave")->click();
        QVERIFY(!first->isVisible());

        line(second.get(), "Text16")->setText(QStringLiteral("99"));
        button(second.get(), "cmdSave")->click();
        QCOMPARE(prompts.texts(), (QStringList{kReceiptOffer, "该合同已经还车, 不能重复结算!"}));
        QVERIFY(second->isVisible());
        QCOMPARE(column(id, "实际租车费用"), QStringLiteral("960"));
        QCOMPARE(column(id, "其它费用"), QStringLiteral("0"));
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("正常"));
    }
};

QTEST_MAIN(TestReturnWindow)
#include "tst_return_window.moc"
