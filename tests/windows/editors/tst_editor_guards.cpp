// What keeps an editor from breaking the records the money is computed from, on the demo
// office: no save over a record changed on another workstation since it was loaded, the
// database's refusals shown with the window left open, a stored word kept when its list no
// longer offers it, and no part of a list item taken for the item.
#include "editor_fixture.h"
#include "rental/core/contract_actions.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/controls/usr_combo.h"

#include <QApplication>
#include <QLineEdit>

namespace {

const QString kVehicle = QStringLiteral("frm汽车Edit");
const QString kCustomer = QStringLiteral("frm客户信息Edit");
const QString kGarage = QStringLiteral("frm车库信息Edit");
const QString kMemberType = QStringLiteral("frm会员类型Edit");
// In the demo office: 京A12345 is out on an open contract of customer 2; 京C33445 is free;
// B区12 is a free place.
const QString kRented = QStringLiteral("京A12345");
const QString kFree = QStringLiteral("京C33445");

qint64 idOf(const QString& sql, const QVariantList& params)
{
    return cell(sql, params).toLongLong();
}

qint64 vehicleId(const QString& plate)
{
    return idOf(QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"=?"), {plate});
}

QString vehicleColumn(const QString& plate, const char* column)
{
    return cell(QStringLiteral("select \"%1\" from \"车辆信息\" where \"车牌号码\"=?").arg(QString::fromUtf8(column)),
                {plate});
}

// What a second workstation does meanwhile.
void rentOutElsewhere(clsCurrentDb& other, const QString& plate)
{
    rental::ContractValues c;
    c.number = QStringLiteral("B-1");
    c.plate = plate;
    c.customer = QStringLiteral("张伟 110101198903071234 #1");
    c.mode = QStringLiteral("日租");
    // After the demo office's last contract of the car: a car is on one contract at a time.
    c.start = QDateTime(QDate::currentDate().addDays(1), QTime(9, 0));
    c.plannedReturn = c.start.addDays(2);
    c.papers = QStringLiteral("是");
    if (!rental::rentOut(other, c).ok())
        qFatal("the second workstation could not rent out");
}

} // namespace

class TestEditorGuards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    // Workstation A opens a record, B changes it, A saves a field of its own: refused, nothing
    // written, the window open with A's input.
    void staleSaveRefused_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"vehicle rented", "garage place taken"})
            QTest::newRow(kind) << kind;
    }
    void staleSaveRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, kind);
        TestDatabase db(engine, true);
        const auto other = db.connect();
        PromptScript prompts;
        const bool vehicle = kind == QLatin1String("vehicle rented");
        const QString table = vehicle ? QStringLiteral("车辆信息") : QStringLiteral("车库信息");
        const qint64 id = vehicle ? vehicleId(kFree)
                                  : idOf(QStringLiteral("select \"ID\" from \"车库信息\" where \"车库名称\"=?"),
                                         {QStringLiteral("B区12")});
        auto editor = openEditorWindow(vehicle ? kVehicle : kGarage, condition(id));
        const QString column = vehicle ? QStringLiteral("车辆颜色") : QStringLiteral("车库面积");
        editor->setControlText(column, QStringLiteral("99"));
        if (vehicle)
            rentOutElsewhere(*other, kFree);
        else {
            // The vehicle moves onto this place: its own place is given up first.
            WriteTransaction tx(*other);
            other->ExeSql(QStringLiteral("update \"车库信息\" set \"车牌号\"='' where \"车牌号\"=?"), {kFree});
            other->ExeSql(QStringLiteral("update \"车库信息\" set \"车牌号\"=? where \"ID\"=?"), {kFree, id});
            tx.commit();
        }

        QTest::mouseClick(button(editor.get(), "cmdSave"), Qt::LeftButton);
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.texts()[0].contains(QStringLiteral("已被修改")), qPrintable(prompts.texts()[0]));
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->controlText(column), QStringLiteral("99"));
        QVERIFY(cell(QStringLiteral("select \"%1\" from \"%2\" where \"ID\"=?").arg(column, table), {id}) !=
                QStringLiteral("99"));
        if (vehicle)
            QCOMPARE(vehicleColumn(kFree, "汽车状态"), QStringLiteral("使用中"));
        else
            QCOMPARE(cell(QStringLiteral("select \"车牌号\" from \"车库信息\" where \"ID\"=?"), {id}), kFree);
    }

    // A change the database refuses is shown with its reason; the window stays open.
    void refusalShown_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("action"); // "delete", or "column=value" to save
        QTest::addColumn<QString>("message");
        QTest::newRow("rented vehicle deleted") << kVehicle << "delete"
                                                << "删除记录失败: 该车有未还车的合同, 不能删除!";
        QTest::newRow("rented vehicle set 正常") << kVehicle << "汽车状态=正常"
                                                 << "保存记录失败: 该车有未还车的合同, 汽车状态必须是使用中!";
        QTest::newRow("free vehicle set 使用中") << kVehicle << "汽车状态=使用中"
                                                 << "保存记录失败: 该车没有未还车的合同, 不能设为使用中!";
        QTest::newRow("customer with an open contract deleted") << kCustomer << "delete"
                                                                << "删除记录失败: 该客户有未还车的合同, 不能删除!";
        QTest::newRow("member type in use deleted") << kMemberType << "delete"
                                                    << "删除记录失败: 该会员类型正被客户使用, 不能删除!";
    }
    void refusalShown()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, editor);
        QFETCH(QString, action);
        QFETCH(QString, message);
        TestDatabase db(engine, true);
        PromptScript prompts;
        qint64 id = 2; // the customer with an open contract
        QString plate = kRented;
        if (editor == kVehicle) {
            plate = action == QStringLiteral("汽车状态=使用中") ? kFree : kRented;
            id = vehicleId(plate);
        } else if (editor == kMemberType) {
            id = idOf(QStringLiteral("select m.\"ID\" from \"会员类型信息\" m where m.\"会员类型名称\" = "
                                     "(select \"会员类型\" from \"客户信息\" where \"ID\"=2)"),
                      {});
        }
        const QString before = cell(QStringLiteral("select count(*) from \"汽车租赁信息\""));
        auto w = openEditorWindow(editor, condition(id));
        if (action == QLatin1String("delete")) {
            prompts.answer(vbYes);
            QTest::mouseClick(button(w.get(), "cmdDelData"), Qt::LeftButton);
            QCOMPARE(prompts.texts(), QStringList({QStringLiteral("是否删除该记录?"), message}));
        } else {
            w->setControlText(action.section(QLatin1Char('='), 0, 0), action.section(QLatin1Char('='), 1));
            QTest::mouseClick(button(w.get(), "cmdSave"), Qt::LeftButton);
            QCOMPARE(prompts.texts(), QStringList{message});
            QCOMPARE(vehicleColumn(plate, "汽车状态"),
                     plate == kRented ? QStringLiteral("使用中") : QStringLiteral("正常"));
        }
        QVERIFY(w->isVisible());
        QCOMPARE(cell(QStringLiteral("select count(*) from \"%1\" where \"ID\"=?").arg(w->definition().table), {id}),
                 QStringLiteral("1"));
        QCOMPARE(cell(QStringLiteral("select count(*) from \"汽车租赁信息\"")), before);
    }

    // A vehicle whose insurer is gone from the list opens with it shown; the operator leaves
    // the field, saves another field and deletes the vehicle without choosing a new insurer.
    void storedWordKept()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true);
        PromptScript prompts;
        const QString insurer = vehicleColumn(kFree, "保险");
        const QString place = vehicleColumn(kFree, "车位");
        // As an older program left it.
        writeWithoutRules(gCurrentDb(), [&] {
            gCurrentDb().ExeSql(QStringLiteral("delete from \"保险公司信息\" where \"保险公司\"=?"), {insurer});
        });
        const qint64 id = vehicleId(kFree);
        auto w = openEditorWindow(kVehicle, condition(id));
        auto* box = qobject_cast<usrCombo*>(w->control(QStringLiteral("usrCombo1")));
        QCOMPARE(box->Text(), insurer);
        QVERIFY(!box->checkText().contains(insurer));
        box->setFocus();
        w->control(QStringLiteral("Text5"))->setFocus();
        QApplication::processEvents();
        QCOMPARE(prompts.count(), 0);
        QVERIFY(!usrCombo::refusalInProgress());

        w->setControlText(QStringLiteral("车辆颜色"), QStringLiteral("绿色"));
        QTest::mouseClick(button(w.get(), "cmdSave"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList());
        QVERIFY(!w->isVisible());
        QCOMPARE(vehicleColumn(kFree, "车辆颜色"), QStringLiteral("绿色"));
        QCOMPARE(vehicleColumn(kFree, "保险"), insurer);
        QCOMPARE(vehicleColumn(kFree, "车位"), place);
        QCOMPARE(cell(QStringLiteral("select \"车牌号\" from \"车库信息\" where \"车库名称\"=?"), {place}), kFree);

        auto again = openEditorWindow(kVehicle, condition(id));
        prompts.answer(vbYes);
        QTest::mouseClick(button(again.get(), "cmdDelData"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("是否删除该记录?")});
        QCOMPARE(vehicleColumn(kFree, "ID"), QStringLiteral("<no row>"));
    }

    // A part of an item passes the check on leaving the field, but not an add or a save.
    void partialItemRefused_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("column");
        QTest::newRow("vehicle's garage place") << kVehicle << "车位";
        QTest::newRow("customer's member type") << kCustomer << "会员类型";
    }
    void partialItemRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, editor);
        QFETCH(QString, column);
        TestDatabase db(engine, true);
        PromptScript prompts;
        const qint64 id = editor == kVehicle ? vehicleId(kFree) : 5;
        const QString table = editor == kVehicle ? QStringLiteral("车辆信息") : QStringLiteral("客户信息");
        const QString stored =
            cell(QStringLiteral("select \"%1\" from \"%2\" where \"ID\"=?").arg(column, table), {id});
        auto w = openEditorWindow(editor, condition(id));
        auto* box = qobject_cast<usrCombo*>(w->controlOfColumn(column));
        QVERIFY(box->count() > 0);
        const QString partial = box->itemText(box->count() - 1).left(2);
        box->setText(partial);
        QVERIFY(box->textPasses());
        const QString message = QStringLiteral("%1 必须从下拉列表中选择, \"%2\" 不在列表中!").arg(column, partial);
        QTest::mouseClick(button(w.get(), "cmdSave"), Qt::LeftButton);
        prompts.answer(vbNo);
        QTest::mouseClick(button(w.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList({message, message}));
        QVERIFY(w->isVisible());
        QCOMPARE(cell(QStringLiteral("select \"%1\" from \"%2\" where \"ID\"=?").arg(column, table), {id}), stored);
        QCOMPARE(cell(QStringLiteral("select count(*) from \"%1\" where \"%2\"=?").arg(table, column), {partial}),
                 QStringLiteral("0"));
    }
};

QTEST_MAIN(TestEditorGuards)
#include "tst_editor_guards.moc"
