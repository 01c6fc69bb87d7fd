// The rental contract editor driven as an operator drives it, on every engine: the new
// contract, the rent on "合计费用", the received deposit, renting out, and a contract opened
// from the rental list. The clock stands at Friday 2008-05-02 10:00:00.
#include "rental_edit_fixture.h"

using namespace rental_edit;

class TestRentalEditWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void init() { fixClock(friday()); }
    void cleanup() { setClock({}); }

    void addModeAndFirstComputation()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>();

        QCOMPARE(w->windowTitle(), QStringLiteral("汽车租赁信息编辑"));
        // The number is taken when the contract is stored: until then the field says so.
        QCOMPARE(line(w.get(), "Text2")->text(), ContractWindow::kNumberOnSave);
        QVERIFY(line(w.get(), "Text2")->isReadOnly());
        for (const char* name : {"Text3", "Text4", "Text5"})
            QCOMPARE(combo(w.get(), name)->Text(), QString());
        QCOMPARE(child<QComboBox>(w.get(), "Text8")->currentText(), QString());
        QCOMPARE(items(child<QComboBox>(w.get(), "Text8")), QStringList({"是", "否"}));
        QCOMPARE(picker(w.get(), "Text6")->Value(), friday());
        QCOMPARE(picker(w.get(), "Text7")->Value(), friday());
        QVERIFY(!button(w.get(), "cmdSave")->isEnabled());
        QVERIFY(!button(w.get(), "cmdDelData")->isEnabled());
        QVERIFY(button(w.get(), "cmdAddNew")->isEnabled());
        // Only the vehicles that are free.
        QCOMPARE(items(combo(w.get(), "Text3")), QStringList({"京A12345", "京B45678"}));
        QCOMPARE(items(combo(w.get(), "Text5")), QStringList({"日租", "周租", "月租"}));

        // Nothing chosen: the first required field.
        button(w.get(), "Command1")->click();
        QCOMPARE(prompts.texts(), QStringList{"必填项 车牌ID 不允许为空!"});
        QCOMPARE(QApplication::focusWidget(), combo(w.get(), "Text3"));
        prompts.clear();

        // Computing at once counts one day (a Friday, an ordinary day).
        choose(w.get(), QStringLiteral("京A12345"), o.zhang);
        button(w.get(), "Command1")->click();
        QCOMPARE(label(w.get(), "Label10"), QStringLiteral("该车 押金 :5000"));
        QCOMPARE(label(w.get(), "Label1"),
                 QStringLiteral("日租 周末数 0 非周末数 1 会员类型 : 金卡会员  打折率 0.9  原金额 260 折扣后 234"));
        QCOMPARE(line(w.get(), "Text9")->text(), QStringLiteral("234"));
        QCOMPARE(prompts.texts(), QStringList{kRaised});
        QCOMPARE(line(w.get(), "Text1")->text(), QStringLiteral("5234"));
        QCOMPARE(contractCount(gCurrentDb()), 0);
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("正常"));

        // Monthly: one month however short; the label carries the new mode only.
        combo(w.get(), "Text5")->setText(modes::monthly);
        button(w.get(), "Command1")->click();
        QCOMPARE(label(w.get(), "Label1"),
                 QStringLiteral("月租 数 1 会员类型 : 金卡会员  打折率 0.9  原金额 5200 折扣后 4680"));
        // A mode that is none of the three is refused, not priced at 0.
        combo(w.get(), "Text5")->setText(QStringLiteral("日"));
        PromptScript refused;
        button(w.get(), "Command1")->click();
        QCOMPARE(refused.texts(), QStringList{QStringLiteral("租赁模式 日 无法计算租金, 请选择日租、周租或月租!")});
        QCOMPARE(line(w.get(), "Text9")->text(), QStringLiteral("4680"));
    }

    // The received deposit against rent + vehicle deposit (234 + 5000 = 5234 for one Friday).
    void receivedDeposit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        struct Case
        {
            const char *name, *typed;
            bool raised;
            const char *shown, *stored;
        };
        const Case cases[] = {
            {"letters", "abc", true, "5234", "5234"},
            {"empty", "", true, "5234", "5234"},
            {"not quite a number", "1.2.3", true, "5234", "5234"},
            {"less", "5233.99", true, "5234", "5234"},
            {"40000, beyond a 16-bit integer", "40000", false, "40000", "40000"},
            {"equal", "5234", false, "5234", "5234"},
            {"above, with cents", " 6000.5 ", false, " 6000.5 ", "6000.5"},
        };
        for (const Case& c : cases) {
            QTest::newRow(c.name) << QString::fromUtf8(c.typed) << c.raised << QString::fromUtf8(c.shown)
                                  << QString::fromUtf8(c.stored);
        }
    }
    void receivedDeposit()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, typed);
        QFETCH(bool, raised);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        PromptScript prompts;
        prompts.answer(vbNo); // no agreement
        prompts.answer(vbNo); // no second contract
        auto w = openWindow<RentalEditWindow>();
        choose(w.get(), QStringLiteral("京A12345"), o.zhang);
        line(w.get(), "Text1")->setText(typed);

        fixClock(friday().addSecs(5));
        button(w.get(), "cmdAddNew")->click();
        QStringList expected;
        if (raised)
            expected << kRaised;
        expected << kAgreementOffer << kContinue;
        QCOMPARE(numbersHidden(prompts.texts()), expected);
        QCOMPARE(line(w.get(), "Text1")->text(), shown);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));

        // Stored under the number taken at the press, not the one shown at opening.
        const qint64 id = contractId(gCurrentDb(), QStringLiteral("2008050210000555"));
        QVERIFY(id > 0);
        QCOMPARE(column(id, "实收押金费用"), stored);
        QCOMPARE(column(id, "租车费用"), QStringLiteral("234"));
        QCOMPARE(column(id, "合同状态"), QStringLiteral("出租"));
        QCOMPARE(column(id, "客户ID"), o.zhang);
        QCOMPARE(column(id, "租车时间"), QStringLiteral("2008-05-02 10:00:00"));
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("使用中"));
    }

    void periodCheck()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>();
        choose(w.get(), QStringLiteral("京A12345"), o.zhang);
        line(w.get(), "Text1")->setText(QStringLiteral("9000"));

        picker(w.get(), "Text7")->setValue(QDateTime(QDate(2008, 5, 1), QTime(23, 59)));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.texts(), QStringList{"时间设置有误! 无法还车!"});
        QCOMPARE(contractCount(gCurrentDb()), 0);
        QVERIFY(w->isVisible());
        prompts.clear();

        // Earlier on the same day passes and counts one day.
        picker(w.get(), "Text7")->setValue(QDateTime(QDate(2008, 5, 2), QTime(8, 0)));
        button(w.get(), "Command1")->click();
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(label(w.get(), "Label1").left(16), QStringLiteral("日租 周末数 0 非周末数 1 "));
    }

    // 添加 twice with Yes in between: two contracts under two numbers, each vehicle out.
    void addTwice()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        PromptScript prompts;
        for (const int answer : {vbNo, vbYes, vbNo, vbNo}) // each agreement, then whether to go on
            prompts.answer(answer);
        auto w = openWindow<RentalEditWindow>();

        choose(w.get(), QStringLiteral("京A12345"), o.zhang);
        line(w.get(), "Text1")->setText(QStringLiteral("6000"));
        fixClock(friday().addSecs(61));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(numbersHidden(prompts.texts()), (QStringList{kAgreementOffer, kContinue}));
        QVERIFY(w->isVisible());
        // Cleared for the next contract, its number again to be taken when it is stored; the
        // vehicle just rented is gone from the list.
        QCOMPARE(line(w.get(), "Text2")->text(), ContractWindow::kNumberOnSave);
        QCOMPARE(combo(w.get(), "Text3")->Text(), QString());
        QCOMPARE(line(w.get(), "Text1")->text(), QString());
        QCOMPARE(items(combo(w.get(), "Text3")), QStringList({"京B45678"}));
        QVERIFY(!button(w.get(), "cmdSave")->isEnabled());

        choose(w.get(), QStringLiteral("京B45678"), o.wang, modes::weekly);
        fixClock(friday().addSecs(122));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.count(), 5); // raised deposit and the second two questions
        QVERIFY(!w->isVisible());

        QCOMPARE(contractCount(gCurrentDb()), 2);
        const qint64 first = contractId(gCurrentDb(), QStringLiteral("2008050210010151"));
        const qint64 second = contractId(gCurrentDb(), QStringLiteral("2008050210020252"));
        QVERIFY(first > 0 && second > 0);
        QCOMPARE(column(second, "租赁模式"), QStringLiteral("周租"));
        QCOMPARE(column(second, "租车费用"), QStringLiteral("1500"));
        QCOMPARE(column(second, "实收押金费用"), QStringLiteral("6500"));
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("使用中"));
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京B45678")), QStringLiteral("使用中"));
    }

    // The window offered the vehicle; another workstation rented it meanwhile.
    void vehicleRentedElsewhere()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>();
        QVERIFY(items(combo(w.get(), "Text3")).contains(QStringLiteral("京A12345")));

        std::unique_ptr<clsCurrentDb> other = t.connect();
        QVERIFY(rental::rentOut(*other, sampleContract(QStringLiteral("elsewhere"), QStringLiteral("京A12345"), o.wang))
                    .ok());

        choose(w.get(), QStringLiteral("京A12345"), o.zhang);
        line(w.get(), "Text1")->setText(QStringLiteral("6000"));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.texts(), QStringList{"该车刚刚已被租出, 请选择其它车辆!"});
        QVERIFY(w->isVisible());
        QCOMPARE(contractCount(gCurrentDb()), 1);
        QCOMPARE(column(contractId(gCurrentDb(), QStringLiteral("elsewhere")), "客户ID"), o.wang);
    }

    void nullDiscount()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        addOffice(gCurrentDb());
        // A member type without a discount (the database keeps every customer on a type that exists).
        addMemberType(gCurrentDb(), QStringLiteral("无此类型"), QVariant());
        const QString noRate =
            addCustomer(gCurrentDb(), QStringLiteral("李娜"), QStringLiteral("1101"), QStringLiteral("无此类型"));
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>();
        choose(w.get(), QStringLiteral("京A12345"), noRate);
        line(w.get(), "Text1")->setText(QStringLiteral("9000"));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.texts(), QStringList{"该客户的会员类型没有设定打折率, 无法计算租金!"});
        QCOMPARE(contractCount(gCurrentDb()), 0);
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("正常"));
    }
};

QTEST_MAIN(TestRentalEditWindow)
#include "tst_rental_edit_window.moc"
