// The rental contract editor over a contract opened from the rental list, and the checks that
// refuse a save, on every engine. The clock stands at Friday 2008-05-02 10:00:00.
#include "rental_edit_fixture.h"

using namespace rental_edit;

class TestRentalEditWindowChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void init() { fixClock(friday()); }
    void cleanup() { setClock({}); }

    // Opened from the rental list: the contract shown, written back by 保存, deleted by 删除.
    void editMode()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const Contract c = rentedOut(o);
        PromptScript prompts;
        {
            auto w = openWindow<RentalEditWindow>(condition(c.id));
            QCOMPARE(line(w.get(), "Text2")->text(), c.values.number);
            // The vehicle in use is shown, though the list offers only free ones.
            QCOMPARE(combo(w.get(), "Text3")->Text(), QStringLiteral("京A12345"));
            QVERIFY(!items(combo(w.get(), "Text3")).contains(QStringLiteral("京A12345")));
            QCOMPARE(combo(w.get(), "Text4")->Text(), o.zhang);
            QCOMPARE(combo(w.get(), "Text5")->Text(), QStringLiteral("日租"));
            QCOMPARE(picker(w.get(), "Text6")->Value(), c.values.start);
            QCOMPARE(picker(w.get(), "Text7")->Value(), c.values.plannedReturn);
            QCOMPARE(child<QComboBox>(w.get(), "Text8")->currentText(), QStringLiteral("是"));
            QCOMPARE(line(w.get(), "Text9")->text(), QStringLiteral("810"));
            QCOMPARE(line(w.get(), "Text1")->text(), QStringLiteral("5810"));
            QVERIFY(button(w.get(), "cmdSave")->isEnabled());
            QVERIFY(button(w.get(), "cmdDelData")->isEnabled());

            // 添加 from an open contract would put its vehicle on a second contract: said as it is.
            button(w.get(), "cmdAddNew")->click();
            QCOMPARE(prompts.texts(), QStringList{"该车已由本合同租出, 请选择其它车辆!"});
            QCOMPARE(contractCount(gCurrentDb()), 1);
            prompts.clear();

            // Two more days and the other free vehicle: written back, the vehicles swapped.
            picker(w.get(), "Text7")->setValue(c.values.plannedReturn.addDays(2));
            combo(w.get(), "Text3")->setText(QStringLiteral("京B45678"));
            line(w.get(), "Text1")->setText(QStringLiteral("7000"));
            button(w.get(), "cmdSave")->click();
            QCOMPARE(prompts.count(), 0);
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(column(c.id, "还车时间"), QStringLiteral("2008-05-07 10:00:00"));
        QCOMPARE(column(c.id, "租车费用"), QStringLiteral("1278")); // Fri to Wed: (2 × 320 + 3 × 260) × 0.9
        QCOMPARE(column(c.id, "实收押金费用"), QStringLiteral("7000"));
        QCOMPARE(column(c.id, "车牌ID"), QStringLiteral("京B45678"));
        QCOMPARE(column(c.id, "合同编号"), c.values.number);
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("正常"));
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京B45678")), QStringLiteral("使用中"));

        {
            prompts.answer(vbNo);
            auto w = openWindow<RentalEditWindow>(condition(c.id));
            button(w.get(), "cmdDelData")->click();
            QCOMPARE(prompts.texts(), QStringList{"是否删除该记录?"});
            QCOMPARE(contractCount(gCurrentDb()), 1);
            QVERIFY(w->isVisible());
            prompts.answer(vbYes);
            button(w.get(), "cmdDelData")->click();
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(contractCount(gCurrentDb()), 0);
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京B45678")), QStringLiteral("正常"));
    }

    // Saved with a real click, the vehicle unchanged: the vehicle box, whose plate is not among
    // the free ones, never had the focus, so nothing refuses the click.
    void editModeSaveByMouse()
    {
        TestDatabase t;
        const Office o = addOffice(gCurrentDb());
        const Contract c = rentedOut(o);
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>(condition(c.id));
        QCOMPARE(QApplication::focusWidget(), combo(w.get(), "Text4"));
        picker(w.get(), "Text7")->setValue(c.values.plannedReturn.addDays(1));
        QTest::mouseClick(button(w.get(), "cmdSave"), Qt::LeftButton);
        QTRY_VERIFY(!w->isVisible());
        // One more day: the rent, and with it what must be paid, rises.
        QCOMPARE(prompts.texts(), QStringList{kRaised});
        QCOMPARE(column(c.id, "实收押金费用"), QStringLiteral("6044"));
        QCOMPARE(column(c.id, "还车时间"), QStringLiteral("2008-05-06 10:00:00"));
        QCOMPARE(column(c.id, "租车费用"), QStringLiteral("1044"));
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("使用中"));
    }

    void deleteInAddMode()
    {
        TestDatabase t;
        addOffice(gCurrentDb());
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>();
        button(w.get(), "cmdDelData")->setEnabled(true);
        prompts.answer(vbYes);
        button(w.get(), "cmdDelData")->click();
        QCOMPARE(prompts.texts(), QStringList({"是否删除该记录?", "新增模式,无法删除指定记录!"}));
        QVERIFY(w->isVisible());
    }

    // With the real message box, pressed with the keyboard as an operator does: the message
    // names each empty required field in turn, and the focus lands on it once the box is gone.
    void requiredFieldNamedAndFocused()
    {
        TestDatabase t;
        const Office o = addOffice(gCurrentDb());
        installWidgetPrompts();
        QStringList shown;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        answerer.start(20);
        auto w = openWindow<RentalEditWindow>();
        const QList<std::pair<const char*, QString>> steps = {{"Text3", QStringLiteral("必填项 车牌ID 不允许为空!")},
                                                              {"Text4", QStringLiteral("必填项 客户ID 不允许为空!")},
                                                              {"Text5", QStringLiteral("必填项 租赁模式 不允许为空!")}};
        for (const auto& [name, message] : steps) {
            shown.clear();
            QTest::keyClick(button(w.get(), "Command1"), Qt::Key_Space);
            QTRY_COMPARE(shown, QStringList{message});
            // The window's own focus, which it gets back as the box closes (the offscreen test
            // platform gives no window the focus back by itself).
            QTest::qWait(100);
            QTRY_COMPARE(w->focusWidget(), combo(w.get(), name));
            if (QByteArray(name) == "Text3")
                combo(w.get(), name)->setText(QStringLiteral("京A12345"));
            else if (QByteArray(name) == "Text4")
                combo(w.get(), name)->setText(o.zhang);
        }
        answerer.stop();
        w->reject();
    }

    void escapeCloses()
    {
        TestDatabase t;
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(contractCount(gCurrentDb()), 0);
    }

    // At "添加", a combo's text must be one of its items: a part of one (which passes the check
    // on leaving the field) is refused, and nothing is stored. The rent computation, which
    // comes first, already names what it cannot find.
    void partialComboTextRefused_data()
    {
        QTest::addColumn<QString>("comboName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("vehicle") << "Text3"
                                 << "京A123"
                                 << "没有车牌号码为 京A123 的车辆, 无法计算租金!";
        QTest::newRow("customer") << "Text4"
                                  << "张伟"
                                  << "没有客户 张伟, 无法计算租金!";
        QTest::newRow("mode") << "Text5"
                              << "日"
                              << "租赁模式 日 无法计算租金, 请选择日租、周租或月租!";
    }
    void partialComboTextRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, comboName);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        fixClock(friday());
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>();
        combo(w.get(), "Text3")->setText(QStringLiteral("京A12345"));
        combo(w.get(), "Text4")->setText(o.zhang);
        combo(w.get(), "Text5")->setText(modes::daily);
        child<QComboBox>(w.get(), "Text8")->setEditText(status::papersComplete);
        combo(w.get(), comboName.toLatin1().constData())->setText(text);
        QVERIFY(combo(w.get(), comboName.toLatin1().constData())->textPasses());
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.texts(), QStringList{message});
        QVERIFY(w->isVisible());
        QCOMPARE(contractCount(gCurrentDb()), 0);
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("正常"));
    }

    // "添加" and "合计费用" on the same input name the same first problem: the required and
    // number checks come before the check that a combo's text is a whole item.
    void addAndComputeNameTheSameFirstProblem()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        fixClock(friday());
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>();
        combo(w.get(), "Text3")->setText(QStringLiteral("京A123")); // a part of a plate
        combo(w.get(), "Text4")->setText(o.zhang);
        combo(w.get(), "Text5")->setText(modes::daily);
        // 证件是否齐全 left empty.
        button(w.get(), "Command1")->click();
        const QStringList computed = prompts.texts();
        prompts.clear();
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.texts(), computed);
        QCOMPARE(computed, QStringList{QStringLiteral("必填项 证件是否齐全 不允许为空!")});
        QCOMPARE(contractCount(gCurrentDb()), 0);
    }

    // Workstation B changes the open contract while A has it open: A's save is refused, and
    // B's change stays.
    void staleSaveRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const rental::ContractValues c =
            sampleContract(QStringLiteral("2008050210000050"), QStringLiteral("京A12345"), o.zhang);
        QVERIFY(rental::rentOut(gCurrentDb(), c).ok());
        const qint64 id = contractId(gCurrentDb(), c.number);
        fixClock(friday());
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>(condition(id));
        rental::ContractValues other = c;
        other.customer = o.wang;
        QVERIFY(rental::saveContract(*t.connect(), id, other).ok());

        line(w.get(), "Text1")->setText(QStringLiteral("9000"));
        button(w.get(), "cmdSave")->click();
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.texts()[0].contains(QStringLiteral("已被修改 (客户ID)")), qPrintable(prompts.texts()[0]));
        QVERIFY(w->isVisible());
        QCOMPARE(t.text(QStringLiteral("select \"客户ID\" from \"汽车租赁信息\" where \"ID\"=?"), {id}), o.wang);
        QCOMPARE(t.text(QStringLiteral("select \"实收押金费用\" from \"汽车租赁信息\" where \"ID\"=?"), {id}),
                 QStringLiteral("5810"));
    }

    // A rename elsewhere of the contract's customer or vehicle: the window says the contract
    // changed (and which column) before it computes anything from its loaded texts.
    void renamedElsewhereBeforeComputing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("changedColumn");
        QTest::newRow("customer") << QStringLiteral(
                                         "update \"客户信息\" set \"客户名称\"='张伟伟' where \"客户名称\"='张伟'")
                                  << QStringLiteral("客户ID");
        QTest::newRow("plate") << QStringLiteral(
                                      "update \"车辆信息\" set \"车牌号码\"='京Z99999' where \"车牌号码\"='京A12345'")
                               << QStringLiteral("车牌ID");
    }
    void renamedElsewhereBeforeComputing()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, changedColumn);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const Contract c = rentedOut(o);
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>(condition(c.id));
        QCOMPARE(t.connect()->ExeSql(sql), 1);
        button(w.get(), "Command1")->click();
        button(w.get(), "cmdSave")->click();
        const QString told = QStringLiteral("该合同在您打开之后已被修改 (%1)").arg(changedColumn);
        QCOMPARE(prompts.count(), 2);
        QVERIFY2(prompts.texts()[0].startsWith(told) && prompts.texts()[1].startsWith(told),
                 qPrintable(prompts.texts().join('\n')));
        QVERIFY(w->isVisible());
        QCOMPARE(column(c.id, "实收押金费用"), QStringLiteral("5810"));
    }

    // Two contracts made in the same second: the second takes the next second's number.
    void sameSecondTakesTheNextNumber()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        // Another workstation has just stored a contract under this second's number.
        rental::ContractValues elsewhere = sampleContract(GetTimeStampNo(), QStringLiteral("京B45678"), o.wang);
        QVERIFY(rental::rentOut(*t.connect(), elsewhere).ok());
        PromptScript prompts;
        prompts.answer(vbNo);
        prompts.answer(vbNo);
        auto w = openWindow<RentalEditWindow>();
        choose(w.get(), QStringLiteral("京A12345"), o.zhang);
        line(w.get(), "Text1")->setText(QStringLiteral("6000"));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(numbersHidden(prompts.texts()), (QStringList{kAgreementOffer, kContinue}));
        const QString next = GetTimeStampNo(currentDateTime().addSecs(1));
        QCOMPARE(t.text(QStringLiteral("select \"车牌ID\" from \"汽车租赁信息\" where \"合同编号\"=?"), {next}),
                 QStringLiteral("京A12345"));
        QCOMPARE(contractCount(gCurrentDb()), 2);
    }
};

QTEST_MAIN(TestRentalEditWindowChecks)
#include "tst_rental_edit_window_checks.moc"
