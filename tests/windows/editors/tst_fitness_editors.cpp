// The second group of the customer and vehicle editors: the licence and the do-not-rent list,
// the insurance, inspection and mileage, each written with the record in one transaction
// (only what the operator changed), logged, and gone with the record. Setting "禁止租车" asks
// for the reason and records who and when.
#include "common/utilities.h"
#include "data/fitness_tables.h"
#include "editor_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/editors/linked_fields.h"

namespace {
const QString kCustomerEditor = QStringLiteral("frm客户信息Edit");
const QString kVehicleEditor = QStringLiteral("frm汽车Edit");

void click(EditorWindow* editor, const char* name)
{
    QTest::mouseClick(button(editor, name), Qt::LeftButton);
}

void setLinked(EditorWindow* editor, const QString& table, const QString& column, const QString& text)
{
    editor->linkedGroup(table)->fields().setText(column, text);
}

QString standingCell(qint64 customer, const char* column)
{
    return cell(QStringLiteral("select \"%1\" from \"客户资质\" where \"客户ID\"=?").arg(QString::fromUtf8(column)),
                {customer});
}

qint64 addCustomer()
{
    gCurrentDb().ExeSql(
        QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values ('普通会员', 1)"));
    return insertRow(QStringLiteral("insert into \"客户信息\" (\"客户名称\",\"身份证号\",\"电话\",\"会员类型\") values "
                                    "('张伟', '110101198903071234', '13800000000', '普通会员')"),
                     {}, QStringLiteral("客户信息"));
}

QStringList logOf(const QString& table)
{
    const RecordSet rs = gCurrentDb().OpenRecordset(
        QStringLiteral("select \"操作\",\"修改内容\" from \"操作日志\" where \"表名\"=? order by \"ID\""), {table});
    QStringList lines;
    for (int r = 0; r < rs.RecordCount(); ++r)
        lines << rs.text(r, 0) + QLatin1Char('|') + rs.text(r, 1);
    return lines;
}
} // namespace

class TestFitnessEditors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        gUserName = QStringLiteral("小王");
        setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5)); });
    }
    void cleanup()
    {
        gUserName.clear();
        setClock({});
    }

    // A licence entered, a ban set with its reason, the ban lifted; a cancelled reason saves
    // nothing.
    void customerStanding()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        const qint64 id = addCustomer();
        PromptScript prompts;
        {
            auto editor = openEditorWindow(kCustomerEditor, condition(id));
            QCOMPARE(editor->linkedGroup(standing::table)->fields().trimmedText(standing::banned), standing::no);
            setLinked(editor.get(), standing::table, standing::licenceNumber, QStringLiteral("110101198903071234"));
            setLinked(editor.get(), standing::table, standing::licenceExpiry, QStringLiteral("2030-02-30"));
            click(editor.get(), "cmdSave");
            QCOMPARE(prompts.last(), QStringLiteral("驾驶证到期 必须填写日期, 如 2024-03-15!"));
            setLinked(editor.get(), standing::table, standing::licenceExpiry, QStringLiteral("2030-02-28"));
            click(editor.get(), "cmdSave");
        }
        QCOMPARE(standingCell(id, "驾驶证到期"), QStringLiteral("2030-02-28 00:00:00"));
        QCOMPARE(standingCell(id, "禁止租车"), standing::no);
        {
            prompts.reply(std::nullopt); // the reason: cancelled
            auto editor = openEditorWindow(kCustomerEditor, condition(id));
            QCOMPARE(editor->linkedGroup(standing::table)->fields().trimmedText(standing::licenceExpiry),
                     QStringLiteral("2030-02-28"));
            setLinked(editor.get(), standing::table, standing::banned, standing::yes);
            click(editor.get(), "cmdSave");
            QCOMPARE(standingCell(id, "禁止租车"), standing::no);
            prompts.reply(QStringLiteral(" 拖欠租金 "));
            click(editor.get(), "cmdSave");
        }
        QCOMPARE(prompts.inputs().size(), 2);
        QCOMPARE(prompts.inputs().last().prompt, QStringLiteral("请输入禁止该客户租车的原因:"));
        QCOMPARE(standingCell(id, "禁止租车"), standing::yes);
        QCOMPARE(standingCell(id, "禁止原因"), QStringLiteral("拖欠租金"));
        QCOMPARE(standingCell(id, "禁止时间"), QStringLiteral("2024-03-15 10:30:05"));
        QCOMPARE(standingCell(id, "禁止人"), QStringLiteral("小王"));
        {
            auto editor = openEditorWindow(kCustomerEditor, condition(id));
            setLinked(editor.get(), standing::table, standing::banned, standing::no);
            click(editor.get(), "cmdSave");
        }
        QCOMPARE(standingCell(id, "禁止原因"), QStringLiteral("<null>"));
        QCOMPARE(prompts.unusedAnswers(), 0);
        const QStringList log = logOf(standing::table);
        QCOMPARE(log.size(), 3);
        QVERIFY2(log[0].startsWith(QStringLiteral("添加|客户ID: \"\" -> \"%1\"").arg(id)), qPrintable(log[0]));
        QVERIFY2(log[1].contains(QStringLiteral("禁止租车: \"否\" -> \"是\"; 禁止原因: \"\" -> \"拖欠租金\"")),
                 qPrintable(log[1]));
        QVERIFY2(log[2].contains(QStringLiteral("禁止人: \"小王\" -> \"\"")), qPrintable(log[2]));
        // The customer's own log row names only the customer's columns: nothing of theirs changed.
        QCOMPARE(logOf(QStringLiteral("客户信息")).size(), 0);
    }

    // A new vehicle with its papers; the papers go with the vehicle and their going is logged.
    void vehiclePapers()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        gCurrentDb().ExeSql(QStringLiteral("insert into \"保险公司信息\" (\"保险公司\") values ('人保')"));
        gCurrentDb().ExeSql(QStringLiteral("insert into \"销售商信息\" (\"销售商\") values ('北京汽贸')"));
        gCurrentDb().ExeSql(QStringLiteral("insert into \"车库信息\" (\"车库名称\",\"车牌号\") values ('A01', '')"));
        PromptScript prompts;
        prompts.answer(vbNo); // no second vehicle
        {
            auto editor = openEditorWindow(kVehicleEditor);
            const QList<std::pair<QString, QString>> own = {{QStringLiteral("保险"), QStringLiteral("人保")},
                                                            {QStringLiteral("车位"), QStringLiteral("A01")},
                                                            {QStringLiteral("销售商"), QStringLiteral("北京汽贸")},
                                                            {QStringLiteral("车牌号码"), QStringLiteral("京A1")},
                                                            {QStringLiteral("车辆类型"), QStringLiteral("轿车")},
                                                            {QStringLiteral("车辆名称"), QStringLiteral("捷达")},
                                                            {QStringLiteral("汽车状态"), QStringLiteral("正常")}};
            for (const auto& [column, text] : own)
                editor->setControlText(column, text);
            for (const char* amount : {"押金", "日租金", "周末租金", "周租金", "月租金", "超时费用"})
                editor->setControlText(QString::fromUtf8(amount), QStringLiteral("100"));
            setLinked(editor.get(), papers::table, papers::insuranceExpiry, QStringLiteral("2024-04-01"));
            setLinked(editor.get(), papers::table, papers::mileage, QStringLiteral("abc"));
            click(editor.get(), "cmdAddNew");
            QCOMPARE(prompts.last(), QStringLiteral("必须填写数字!"));
            QCOMPARE(countRows(QStringLiteral("车辆信息")), 0.0);
            setLinked(editor.get(), papers::table, papers::mileage, QStringLiteral("15230"));
            click(editor.get(), "cmdAddNew");
        }
        const qint64 vehicle = lastId(QStringLiteral("车辆信息")).toLongLong();
        QCOMPARE(cell(QStringLiteral("select \"保险到期\" from \"车辆证件\" where \"车辆ID\"=?"), {vehicle}),
                 QStringLiteral("2024-04-01 00:00:00"));
        QCOMPARE(cell(QStringLiteral("select \"年检到期\" from \"车辆证件\" where \"车辆ID\"=?"), {vehicle}),
                 QStringLiteral("<null>"));
        QCOMPARE(cell(QStringLiteral("select \"当前里程\" from \"车辆证件\" where \"车辆ID\"=?"), {vehicle}),
                 QStringLiteral("15230"));
        prompts.answer(vbYes); // delete it
        {
            auto editor = openEditorWindow(kVehicleEditor, condition(vehicle));
            click(editor.get(), "cmdDelData");
        }
        QCOMPARE(prompts.unusedAnswers(), 0);
        QCOMPARE(countRows(papers::table), 0.0);
        const QStringList log = logOf(papers::table);
        QCOMPARE(log.size(), 2);
        QVERIFY2(log[0].startsWith(QStringLiteral("添加|")), qPrintable(log[0]));
        QVERIFY2(log[1].startsWith(QStringLiteral("删除|")) &&
                     log[1].contains(QStringLiteral("当前里程: \"15230\" -> \"\"")),
                 qPrintable(log[1]));
    }
};

QTEST_MAIN(TestFitnessEditors)
#include "tst_fitness_editors.moc"
