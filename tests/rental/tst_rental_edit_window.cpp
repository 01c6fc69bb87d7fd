// The rental contract editor driven as an operator drives it, on every engine: the new
// contract, the rent on "合计费用", the received deposit, renting out, and a contract opened
// from the rental list. The clock stands at Friday 2008-05-02 10:00:00.
#include "rental/rental_edit_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include "windows/support/widget_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace fixture;

namespace {

const QString kRaised = QStringLiteral("租车实收押金费用 少于汽车租金+汽车担保押金 默认为 他们的合计费用");
const QString kContinue = QStringLiteral("新增记录成功,是否继续新增?");

QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Vehicle, customer and daily mode chosen; both pickers stay at the opening time.
void choose(QWidget* w, const QString& plate, const QString& customer, const QString& mode = modes::daily)
{
    combo(w, "Text3")->setText(plate);
    combo(w, "Text4")->setText(customer);
    combo(w, "Text5")->setText(mode);
    child<QComboBox>(w, "Text8")->setEditText(status::papersComplete);
}

struct Contract
{
    qint64 id;
    rental::ContractValues values;
};

// An open contract for 京A12345, Friday to Monday: rent 810, paid 5810.
Contract rentedOut(const Office& o)
{
    Contract c{0, sampleContract(QStringLiteral("2008050109300051"), QStringLiteral("京A12345"), o.zhang)};
    if (!rental::rentOut(gCurrentDb(), c.values).ok())
        qFatal("contract not stored");
    c.id = contractId(gCurrentDb(), c.values.number);
    return c;
}

QString column(qint64 id, const char* name)
{
    const RecordSet rs = gCurrentDb().OpenRecordset(
        QStringLiteral("select \"%1\" from \"汽车租赁信息\" where \"ID\"=?").arg(QString::fromUtf8(name)), {id});
    return rs.RecordCount() == 0 ? QStringLiteral("<no row>") : rs.text(0, 0);
}

} // namespace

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

QTEST_MAIN(TestRentalEditWindow)
#include "tst_rental_edit_window.moc"
