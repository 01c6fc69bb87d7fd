// The contract windows and the papers with who may drive and what may go: the rental editor
// shows the customer's standing and the car's papers (or that they are not recorded), takes
// the mileage and fuel out (the car's current mileage offered) and tells a refusal with its
// date; the settlement takes them in, refuses a mileage below the rent-out's and shows the
// distance; both papers print them.
#include "data/fitness_tables.h"
#include "rental/core/contract_condition.h"
#include "rental/core/paper_documents.h"
#include "rental/rental_edit_window.h"
#include "rental/return_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

using namespace fixture;

namespace {

void addPapers(clsCurrentDb& db)
{
    db.ExeSql(QStringLiteral("insert into \"车辆证件\" (\"车辆ID\",\"保险到期\",\"当前里程\") values "
                             "(1, '2030-01-01 00:00:00', 12000)"));
}

void banWang(clsCurrentDb& db)
{
    db.ExeSql(
        QStringLiteral("insert into \"客户资质\" (\"客户ID\",\"驾驶证号\",\"驾驶证到期\",\"禁止租车\",\"禁止原因\","
                       "\"禁止时间\",\"禁止人\") values (2, 'B123', '2030-06-30 00:00:00', '是', '拖欠租金', "
                       "'2008-04-01 09:00:00', '小王')"));
}

QString handoverNote(QWidget* w)
{
    return label(w, "lblHandover");
}

QString conditionRow(qint64 id)
{
    const rental::ContractCondition c = rental::readContractCondition(gCurrentDb(), id);
    const auto n = [](const auto& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    return QStringList{n(c.mileageOut), n(c.fuelOut), n(c.mileageIn), n(c.fuelIn)}.join(QLatin1Char('|'));
}

} // namespace

class TestHandoverWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanup() { setClock({}); }

    void rentOutWithMileageAndFuel()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        addPapers(gCurrentDb());
        banWang(gCurrentDb());
        fixClock(friday());
        PromptScript prompts;
        auto w = openWindow<RentalEditWindow>();
        combo(w.get(), "Text3")->setText(QStringLiteral("京A12345"));
        combo(w.get(), "Text4")->setText(o.wang);
        QCOMPARE(handoverNote(w.get()),
                 QStringLiteral("客户: 禁止租车 (拖欠租金); 驾驶证 B123 到期 2030-06-30\n"
                                "车辆: 保险到期 2030-01-01; 年检到期 未登记; 当前里程 12000 km"));
        QCOMPARE(line(w.get(), "Text19")->text(), QStringLiteral("12000"));
        combo(w.get(), "Text5")->setText(modes::daily);
        child<QComboBox>(w.get(), "Text8")->setEditText(status::papersComplete);
        line(w.get(), "Text1")->setText(QStringLiteral("6000"));
        line(w.get(), "Text20")->setText(QStringLiteral("9"));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.last(), QStringLiteral("出车油量 必须填写 0 到 8 之间的整数 (几分之八箱)!"));
        line(w.get(), "Text20")->setText(QStringLiteral("6"));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.last(),
                 QStringLiteral("该客户已被列入禁止租车名单 (原因: 拖欠租金), 2008-04-01 由 小王 设置, 不能出租!"));
        QCOMPARE(contractCount(gCurrentDb()), 0);

        combo(w.get(), "Text4")->setText(o.zhang);
        QCOMPARE(handoverNote(w.get()).section(QLatin1Char('\n'), 0, 0), QStringLiteral("客户: 驾驶证未登记"));
        prompts.answer(vbNo); // no agreement
        prompts.answer(vbNo); // no other contract
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.unusedAnswers(), 0);
        const qint64 id = t.scalar(QStringLiteral("select max(\"ID\") from \"汽车租赁信息\""));
        QCOMPARE(conditionRow(id), QStringLiteral("12000|6|-|-"));
    }

    void settleWithMileageAndFuel()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        addPapers(gCurrentDb());
        rental::ContractValues c = sampleContract(QStringLiteral("C1"), QStringLiteral("京A12345"), o.zhang);
        c.mileageOut = 12000;
        c.fuelOut = 8;
        QVERIFY(rental::rentOut(gCurrentDb(), c).ok());
        const qint64 id = contractId(gCurrentDb(), c.number);
        fixClock(c.plannedReturn);
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));
        QCOMPARE(line(w.get(), "Text19")->text(), QStringLiteral("12000"));
        QCOMPARE(line(w.get(), "Text20")->text(), QStringLiteral("8"));
        QVERIFY(!line(w.get(), "Text19")->isEnabled());
        line(w.get(), "Text21")->setText(QStringLiteral("11000"));
        button(w.get(), "Command1")->click();
        QCOMPARE(prompts.last(), QStringLiteral("还车里程 11000 km 小于出车里程 12000 km, 请检查!"));
        line(w.get(), "Text21")->setText(QStringLiteral("12345"));
        line(w.get(), "Text22")->setText(QStringLiteral("3"));
        button(w.get(), "Command1")->click();
        QCOMPARE(handoverNote(w.get()), QStringLiteral("行驶里程: 345 km"));
        prompts.answer(vbNo); // no receipt
        button(w.get(), "cmdSave")->click();
        QCOMPARE(prompts.unusedAnswers(), 0);
        QCOMPARE(conditionRow(id), QStringLiteral("12000|8|12345|3"));
        // One row of kept terms holds the settlement's figures and the car's.
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"合同条款\" where \"合同ID\"=? and \"结算时间\" is not "
                                         "null and \"出车里程\"=12000 and \"还车油量\"=3"),
                          {id}),
                 1.0);
        QCOMPARE(t.scalar(QStringLiteral("select \"当前里程\" from \"车辆证件\" where \"车辆ID\"=1")), 12345.0);

        // Both papers print the figures; the licence not recorded says so.
        const QString agreement = rental::agreementHtml(*rental::loadAgreementPaper(gCurrentDb(), id));
        for (const char* text : {"驾驶证与车况", "未登记", "2030-01-01", "12000 km", "8/8"})
            QVERIFY2(agreement.contains(QString::fromUtf8(text)), text);
        QVERIFY(!agreement.contains(QStringLiteral("还车里程")));
        const QString receipt = rental::receiptHtml(*rental::loadReceiptPaper(gCurrentDb(), id));
        for (const char* text : {"12000 km", "8/8", "12345 km", "3/8", "行驶里程", "345 km"})
            QVERIFY2(receipt.contains(QString::fromUtf8(text)), text);
    }
};

QTEST_MAIN(TestHandoverWindows)
#include "tst_handover_windows.moc"
