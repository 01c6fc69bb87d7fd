// The vehicle editor: the unique plate, the loaded plate in the plate field's Tag, booking and
// freeing garage places, and one transaction for the garage and vehicle statements.
#include "data/branch_table.h"
#include "editor_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/controls/usr_combo.h"

namespace {

const QString kVehicle = QStringLiteral("frm汽车Edit");
const QString kDuplicate = QStringLiteral("车牌号不能重复!,请重新录入");

qint64 addGarage(const QString& name, const QString& plate)
{
    return insertRow(QStringLiteral("insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values (?,?,?)"),
                     {QStringLiteral("20"), name, plate}, QStringLiteral("车库信息"));
}

qint64 addVehicle(const QString& plate, const QString& place)
{
    return insertRow(QStringLiteral("insert into \"车辆信息\" (\"保险\",\"车位\",\"销售商\",\"车牌号码\",\"车辆类型\","
                                    "\"车辆名称\",\"汽车状态\",\"押金\",\"日租金\",\"周末租金\",\"周租金\",\"月租金\","
                                    "\"超时费用\") values (?,?,?,?,?,?,?,5000,260,320,1500,5200,40)"),
                     {QStringLiteral("人保"), place, QStringLiteral("运通"), plate, QStringLiteral("轿车"),
                      QStringLiteral("帕萨特"), QStringLiteral("正常")},
                     QStringLiteral("车辆信息"));
}

// The plate each garage holds, by name: "A01=京A1 A02= B01=..."
QString garages()
{
    const RecordSet rs =
        gCurrentDb().OpenRecordset(QStringLiteral("select \"车库名称\",\"车牌号\" from \"车库信息\" order by \"ID\""));
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r)
        out << rs.text(r, 0) + QLatin1Char('=') + rs.text(r, 1);
    return out.join(QLatin1Char(' '));
}

// Every field of a new vehicle.
void fillNew(EditorWindow& editor, const QString& plate, const QString& place, const QString& deposit = "5000")
{
    const QStringList values = {"人保",  place, "运通", plate,  "轿车", "帕萨特", "白",  "正常",
                                deposit, "260", "320",  "1500", "5200", "40",     "描述"};
    const auto& fields = editor.definition().fields;
    for (int i = 0; i < fields.size(); ++i)
        editor.setControlText(fields[i].column, values[i]);
}

// Two free places, one place holding the vehicle 京A1, which a second vehicle 京A2 has none.
struct Office
{
    TestDatabase db;
    qint64 v1 = 0, v2 = 0;
    explicit Office(const QString& engine) : db(engine)
    {
        auto& s = gCurrentDb();
        s.ExeSql(QStringLiteral("insert into \"保险公司信息\" (\"保险公司\") values ('人保')"));
        s.ExeSql(QStringLiteral("insert into \"销售商信息\" (\"销售商\") values ('运通')"));
        addGarage(QStringLiteral("A01"), QString(""));
        addGarage(QStringLiteral("A02"), QString(""));
        addGarage(QStringLiteral("B01"), QString("")); // taken by 京A1 below
        v1 = addVehicle(QStringLiteral("京A1"), QStringLiteral("B01"));
        v2 = addVehicle(QStringLiteral("京A2"), QString(""));
    }
};

} // namespace

class TestVehicleEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    // Edit mode keeps the loaded plate in the plate field's Tag, so the required check passes
    // it by; add mode keeps the required mark. The garage combo offers only free places, while
    // showing the vehicle's own.
    void loadedPlateInTag()
    {
        QFETCH_GLOBAL(QString, engine);
        Office office(engine);
        PromptScript prompts;
        auto edit = openEditorWindow(kVehicle, condition(office.v1));
        QCOMPARE(tagOf(edit->control(QStringLiteral("Text2"))), QStringLiteral("京A1"));
        QCOMPARE(edit->controlText(QStringLiteral("车位")), QStringLiteral("B01"));
        QCOMPARE(edit->controlText(QStringLiteral("押金")), QStringLiteral("5000"));
        auto* place = qobject_cast<usrCombo*>(edit->control(QStringLiteral("usrCombo3")));
        QCOMPARE(place->checkText(), QStringLiteral("A01|A02|"));
        auto add = openEditorWindow(kVehicle);
        QCOMPARE(tagOf(add->control(QStringLiteral("Text2"))), QStringLiteral("1"));
        QCOMPARE(prompts.count(), 0);
    }

    void addBooksPlace()
    {
        QFETCH_GLOBAL(QString, engine);
        Office office(engine);
        addGarage(QStringLiteral("C01"), QString(""));
        PromptScript prompts;
        prompts.answer(vbNo);
        auto editor = openEditorWindow(kVehicle);
        fillNew(*editor, QStringLiteral("京N1"), QStringLiteral("C01"));
        QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("新增记录成功,是否继续新增?")});
        QCOMPARE(garages(), QStringLiteral("A01= A02= B01=京A1 C01=京N1"));
        QCOMPARE(
            cell(QStringLiteral("select \"车位\" from \"车辆信息\" where \"车牌号码\"=?"), {QStringLiteral("京N1")}),
            QStringLiteral("C01"));
        QCOMPARE(cell(QStringLiteral("select \"车辆描述\" from \"车辆信息\" where \"车牌号码\"=?"),
                      {QStringLiteral("京N1")}),
                 QStringLiteral("描述"));
    }

    // "添加" on an opened vehicle, unchanged: its plate is in use, which is said before its own
    // place (no free place any more) is looked at.
    void addInEditModeNamesThePlate()
    {
        QFETCH_GLOBAL(QString, engine);
        Office office(engine);
        PromptScript prompts;
        auto editor = openEditorWindow(kVehicle, condition(office.v1));
        QCOMPARE(editor->controlText(QStringLiteral("车位")), QStringLiteral("B01"));
        QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{kDuplicate});
        QCOMPARE(countRows(QStringLiteral("车辆信息")), 2.0);
        QCOMPARE(garages(), QStringLiteral("A01= A02= B01=京A1"));
    }

    void duplicatePlateRefused_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::newRow("add") << false;
        QTest::newRow("save") << true;
    }
    // A plate another vehicle has is refused before any table changes; the window stays open.
    void duplicatePlateRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, editMode);
        Office office(engine);
        PromptScript prompts;
        auto editor = openEditorWindow(kVehicle, editMode ? condition(office.v2) : QString());
        if (editMode)
            editor->setControlText(QStringLiteral("车牌号码"), QStringLiteral("京A1"));
        else
            fillNew(*editor, QStringLiteral("京A1"), QStringLiteral("A01"));
        editor->setControlText(QStringLiteral("车位"), QStringLiteral("A02"));
        QTest::mouseClick(button(editor.get(), editMode ? "cmdSave" : "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{kDuplicate});
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->controlText(QStringLiteral("车牌号码")), QStringLiteral("京A1"));
        QCOMPARE(garages(), QStringLiteral("A01= A02= B01=京A1"));
        QCOMPARE(countRows(QStringLiteral("车辆信息")), 2.0);
        QCOMPARE(cell(QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"ID\"=?"), {office.v2}),
                 QStringLiteral("京A2"));
    }

    void saveMovesPlace_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("after");
        // Unchanged plate: no lookup (it would find the vehicle itself), the vehicle moves.
        QTest::newRow("same plate, new place")
            << QStringLiteral("京A1") << QStringLiteral("A01") << QStringLiteral("A01=京A1 A02= B01=");
        QTest::newRow("same plate, own place")
            << QStringLiteral("京A1") << QStringLiteral("B01") << QStringLiteral("A01= A02= B01=京A1");
        // A new plate: the old plate's place is given up too.
        QTest::newRow("new plate") << QStringLiteral("京N9") << QStringLiteral("A02")
                                   << QStringLiteral("A01= A02=京N9 B01=");
        // An emptied plate is saved (no vehicle counts as having the empty plate).
        QTest::newRow("emptied plate") << QString() << QStringLiteral("A01") << QStringLiteral("A01= A02= B01=");
    }
    void saveMovesPlace()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, plate);
        QFETCH(QString, place);
        QFETCH(QString, after);
        Office office(engine);
        PromptScript prompts;
        auto editor = openEditorWindow(kVehicle, condition(office.v1));
        editor->setControlText(QStringLiteral("车牌号码"), plate);
        editor->setControlText(QStringLiteral("车位"), place);
        QTest::mouseClick(button(editor.get(), "cmdSave"), Qt::LeftButton);
        QCOMPARE(prompts.count(), 0);
        QVERIFY(!editor->isVisible());
        QCOMPARE(garages(), after);
        QCOMPARE(cell(QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"ID\"=?"), {office.v1}), plate);
        QCOMPARE(cell(QStringLiteral("select \"车位\" from \"车辆信息\" where \"ID\"=?"), {office.v1}), place);
    }

    void placeTakenMeanwhileRefused_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::newRow("add") << false;
        QTest::newRow("save") << true;
    }
    // The place was free when chosen; another workstation parked a car on it before the save:
    // a clear message, nothing written, the window open.
    void placeTakenMeanwhileRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, editMode);
        Office office(engine);
        PromptScript prompts;
        auto editor = openEditorWindow(kVehicle, editMode ? condition(office.v2) : QString());
        if (!editMode)
            fillNew(*editor, QStringLiteral("京N1"), QStringLiteral("A01"));
        editor->setControlText(QStringLiteral("车位"), QStringLiteral("A01"));
        office.db.connect()->ExeSql(
            QStringLiteral("insert into \"车辆信息\" (\"车牌号码\",\"车位\") values ('京X9', 'A01')"));
        QTest::mouseClick(button(editor.get(), editMode ? "cmdSave" : "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("该车位已被其他车辆占用, 请另选车位!")});
        QVERIFY(editor->isVisible());
        QCOMPARE(garages(), QStringLiteral("A01=京X9 A02= B01=京A1"));
        QCOMPARE(countRows(QStringLiteral("车辆信息")), 3.0);
        QCOMPARE(cell(QStringLiteral("select \"车位\" from \"车辆信息\" where \"ID\"=?"), {office.v2}), QString());
    }

    void deleteFreesPlace()
    {
        QFETCH_GLOBAL(QString, engine);
        Office office(engine);
        PromptScript prompts;
        auto editor = openEditorWindow(kVehicle, condition(office.v1));
        prompts.answer(vbYes);
        QTest::mouseClick(button(editor.get(), "cmdDelData"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("是否删除该记录?")});
        QVERIFY(!editor->isVisible());
        QCOMPARE(countRows(QStringLiteral("车辆信息"), QStringLiteral("\"ID\"=?"), {office.v1}), 0.0);
        QCOMPARE(garages(), QStringLiteral("A01= A02= B01="));
    }

    void refusedStatementWritesNothing_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::newRow("add") << false;
        QTest::newRow("save") << true;
    }
    // The vehicle statement refused after the garage statements ran: the garage changes are
    // rolled back with it. The database refuses a day rate of 13 here (a trigger of the test).
    void refusedStatementWritesNothing()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, editMode);
        Office office(engine);
        if (gCurrentDb().engine() == EngineKind::Sqlite) {
            gCurrentDb().ExeSql(QStringLiteral("create trigger refuse13 before update on \"车辆信息\" when "
                                               "new.\"日租金\"=13 begin select raise(abort, 'refused'); end"));
            gCurrentDb().ExeSql(QStringLiteral("create trigger refuse13n before insert on \"车辆信息\" when "
                                               "new.\"日租金\"=13 begin select raise(abort, 'refused'); end"));
        } else {
            gCurrentDb().ExeSql(QStringLiteral("create function refuse13() returns trigger as $$ begin if "
                                               "new.\"日租金\"=13 then raise exception 'refused'; end if; return new; "
                                               "end $$ language plpgsql"));
            gCurrentDb().ExeSql(QStringLiteral("create trigger refuse13 before insert or update on \"车辆信息\" "
                                               "for each row execute function refuse13()"));
        }
        PromptScript prompts;
        auto editor = openEditorWindow(kVehicle, editMode ? condition(office.v1) : QString());
        if (editMode) {
            editor->setControlText(QStringLiteral("车位"), QStringLiteral("A01"));
            editor->setControlText(QStringLiteral("日租金"), QStringLiteral("13"));
        } else {
            fillNew(*editor, QStringLiteral("京N1"), QStringLiteral("A01"));
            editor->setControlText(QStringLiteral("日租金"), QStringLiteral("13"));
        }
        QTest::mouseClick(button(editor.get(), editMode ? "cmdSave" : "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(
            prompts.last().startsWith(editMode ? QStringLiteral("保存记录失败: ") : QStringLiteral("新增记录失败: ")),
            qPrintable(prompts.last()));
        QVERIFY(editor->isVisible());
        QCOMPARE(garages(), QStringLiteral("A01= A02= B01=京A1"));
        QCOMPARE(countRows(QStringLiteral("车辆信息")), 2.0);
        QCOMPARE(cell(QStringLiteral("select \"日租金\" from \"车辆信息\" where \"ID\"=?"), {office.v1}),
                 QStringLiteral("260"));
    }

    // A new car belongs to, and is at, the workstation's branch; in a chain a workstation that
    // has not chosen one cannot add a car.
    void newCarAtTheWorkstationsBranch_data()
    {
        QTest::addColumn<QString>("workstation");
        QTest::addColumn<QString>("placedAt"); // empty: refused
        QTest::newRow("the one branch of an office") << ""
                                                     << "总店";
        QTest::newRow("a branch of the chain") << "东站店"
                                               << "东站店";
        QTest::newRow("no branch chosen in a chain") << "chain"
                                                     << "";
    }
    void newCarAtTheWorkstationsBranch()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, workstation);
        QFETCH(QString, placedAt);
        Office office(engine);
        if (!workstation.isEmpty())
            gCurrentDb().ExeSql(QStringLiteral("insert into \"网点信息\" (\"网点名称\") values ('东站店')"));
        setWorkstationBranchName(workstation == QLatin1String("chain") ? QString() : workstation);
        PromptScript prompts;
        prompts.answer(vbNo);
        auto editor = openEditorWindow(kVehicle);
        fillNew(*editor, QStringLiteral("京N1"), QStringLiteral("A01"));
        QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
        setWorkstationBranchName(QString());
        const QString at =
            cell(QStringLiteral("select b.\"网点名称\" || '/' || h.\"网点名称\" from \"车辆网点\" vb join "
                                "\"车辆信息\" v on v.\"ID\" = vb.\"车辆ID\" join \"网点信息\" b on b.\"ID\" = "
                                "vb.\"当前网点ID\" join \"网点信息\" h on h.\"ID\" = vb.\"所属网点ID\" "
                                "where v.\"车牌号码\" = ?"),
                 {QStringLiteral("京N1")});
        QCOMPARE(at, placedAt.isEmpty() ? QStringLiteral("<no row>") : placedAt + QLatin1Char('/') + placedAt);
        if (placedAt.isEmpty())
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("本工作站还没有设定网点, 请先选择本工作站的网点!")});
    }
};

QTEST_MAIN(TestVehicleEditor)
#include "tst_vehicle_editor.moc"
