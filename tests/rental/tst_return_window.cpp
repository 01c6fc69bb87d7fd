// The return settlement driven as an operator drives it, on every engine. The contract went
// out on Friday 2008-05-02 10:00 for 京A12345 (押金 5000, 日租金 260, 周末租金 320, 超时费用 40)
// to a 金卡会员 customer (0.9), planned back on Monday 05-05 10:00: rent 810.
#include "rental/return_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include <QApplication>
#include <QMainWindow>
#include <QWheelEvent>

using namespace fixture;

namespace {

const QDateTime kMonday = QDateTime(QDate(2008, 5, 5), QTime(10, 0));

qint64 rentedOut(const Office& o, double received)
{
    rental::ContractValues c = sampleContract(QStringLiteral("2008050210000050"), QStringLiteral("京A12345"), o.zhang);
    c.received = received;
    if (!rental::rentOut(gCurrentDb(), c).ok())
        qFatal("contract not stored");
    return contractId(gCurrentDb(), c.number);
}

QString column(qint64 id, const char* name)
{
    const RecordSet rs = gCurrentDb().OpenRecordset(
        QStringLiteral("select \"%1\" from \"汽车租赁信息\" where \"ID\"=?").arg(QString::fromUtf8(name)), {id});
    return rs.RecordCount() == 0 ? QStringLiteral("<no row>") : rs.text(0, 0);
}

QString summary(QWidget* w)
{
    return child<QPlainTextEdit>(w, "Text1")->toPlainText();
}

} // namespace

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

    // The checks stop at the first failure; nothing is stored.
    void refusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("backDays");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const auto row = [&](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("a letter in 罚单") << "Text13"
                                << "1a" << 0 << "必须填写数字!"
                                << "Text13";
        row("not quite a number in 加油费") << "Text12"
                                            << "1.2.3" << 0 << "必须填写数字!"
                                            << "Text12";
        row("a lone sign in 超时时间") << "Text15"
                                       << "-" << 0 << "必须填写数字!"
                                       << "Text15";
        // A number too large to keep is said as every window says it.
        row("400 digits in 加油费") << "Text12" << QString(400, QLatin1Char('9')) << 0
                                    << "加油费 的数字太大, 无法照原样保存!"
                                    << "Text12";
        row("returned the day before it went out") << ""
                                                   << "" << -4 << "时间设置有误! 无法还车!"
                                                   << "";
    }
    void refusals()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, backDays);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = rentedOut(o, 5810);
        fixClock(kMonday.addDays(backDays));
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));
        button(w.get(), "Command1")->click();
        QCOMPARE(prompts.count(), backDays < 0 ? 1 : 0);
        prompts.clear();
        if (!field.isEmpty()) {
            line(w.get(), field.toLatin1().constData())->setText(text);
            // A later field that is no number either is not looked at.
            line(w.get(), "Text16")->setText(QStringLiteral("x"));
        }

        prompts.answer(vbNo); // no receipt
        button(w.get(), "cmdSave")->click();
        QCOMPARE(prompts.texts(), QStringList{message});
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), line(w.get(), focus.toLatin1().constData()));
        QCOMPARE(summary(w.get()), QString());
        QVERIFY(w->isVisible());
        QCOMPARE(column(id, "合同状态"), QStringLiteral("出租"));
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("使用中"));
    }

    void withoutRecordCondition()
    {
        TestDatabase t;
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>();
        QVERIFY(!button(w.get(), "cmdSave")->isEnabled());
        QCOMPARE(line(w.get(), "Text2")->text(), QString());
        button(w.get(), "Command1")->click();
        QCOMPARE(prompts.texts(), QStringList{"必填项 合同编号 不允许为空!"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // 超时时间 starts as the whole hours from the planned return to now that the rent over the
    // actual period does not pay for; it follows the actual return date until the operator types
    // a figure, which 合计费用 then charges.
    void overtimeSuggested_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("hours");
        const struct
        {
            const char* name;
            QDateTime now;
            const char* hours;
        } cases[] = {
            {"early", kMonday.addSecs(-30 * 60), "0"},
            {"on time", kMonday, "0"},
            {"90 minutes late", kMonday.addSecs(90 * 60), "1"},
            {"3 days late: paid by the rent", kMonday.addDays(3), "0"},
            {"3 days and 2 hours late", kMonday.addDays(3).addSecs(2 * 3600), "2"},
        };
        for (const auto& c : cases)
            QTest::addRow("%s", c.name) << c.now << QString::fromLatin1(c.hours);
    }
    void overtimeSuggested()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QDateTime, now);
        QFETCH(QString, hours);
        TestDatabase t(engine);
        const qint64 id = rentedOut(addOffice(gCurrentDb()), 5810);
        fixClock(now);
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));
        QLineEdit* overtime = line(w.get(), "Text15");
        QCOMPARE(overtime->text(), hours);

        picker(w.get(), "Text11")->setValue(kMonday.addSecs(5 * 3600 + 59 * 60));
        QCOMPARE(overtime->text(), QStringLiteral("5"));
        button(w.get(), "Command1")->click();
        QCOMPARE(prompts.count(), 0);
        QVERIFY(summary(w.get()).contains(QStringLiteral(" 超时费用每小时为 40 合计 :200")));

        // The operator's own figure stays when the date moves again.
        overtime->selectAll();
        QTest::keyClicks(overtime, QStringLiteral("2"));
        picker(w.get(), "Text11")->setValue(kMonday.addDays(1));
        QCOMPARE(overtime->text(), QStringLiteral("2"));
        button(w.get(), "Command1")->click();
        QVERIFY(summary(w.get()).contains(QStringLiteral(" 超时费用每小时为 40 合计 :80")));
        prompts.answer(vbNo); // no receipt
        button(w.get(), "cmdSave")->click();
        QCOMPARE(column(id, "超时时间"), QStringLiteral("2"));
    }

    // The rental period is shown, not edited: typing and the wheel leave it, and the
    // settlement stores it as it was.
    void periodIsReadOnly()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = rentedOut(o, 5810);
        fixClock(kMonday);
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));
        const QDateTime out(QDate(2008, 5, 2), QTime(10, 0));
        for (const char* name : {"Text6", "Text7"}) {
            DateTimePicker* p = picker(w.get(), name);
            QVERIFY(p->isReadOnly());
            const QDateTime before = p->Value();
            p->setFocus();
            p->setCurrentSection(QDateTimeEdit::YearSection);
            const QPoint at = p->rect().center();
            QWheelEvent wheel(at, p->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(p, &wheel);
            QTest::keyClick(p, Qt::Key_Up);
            QTest::keyClicks(p, QStringLiteral("2029"));
            QCOMPARE(p->Value(), before);
        }
        prompts.answer(vbNo); // no receipt
        button(w.get(), "cmdSave")->click();
        QCOMPARE(column(id, "合同状态"), QStringLiteral("归还"));
        QCOMPARE(column(id, "租车时间"), formatDateTime(out));
        QCOMPARE(column(id, "还车时间"), formatDateTime(kMonday));
    }

    // A customer that names no row any more is refused at "合计费用" and "确定还车", not priced
    // at 0 with the whole amount handed back.
    void customerWithoutRowRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = rentedOut(o, 5810);
        // As an older program left it: the contract names a customer that is gone. The rule
        // that refuses it comes back with the upgrade, the record stays as it was; it has no terms of
        // its own.
        writeWithoutRules(gCurrentDb(), [&] {
            gCurrentDb().ExeSql(QStringLiteral("update \"汽车租赁信息\" set \"客户ID\"=? where \"ID\"=?"),
                                {QStringLiteral("张伟 1 #9"), id});
        });
        gCurrentDb().ExeSql(QStringLiteral("delete from \"合同条款\" where \"合同ID\"=?"), {id});
        fixClock(kMonday);
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));
        button(w.get(), "Command1")->click();
        button(w.get(), "cmdSave")->click();
        const QString refusal = QStringLiteral("没有客户 张伟 1 #9, 无法计算租金!");
        QCOMPARE(prompts.texts(), QStringList({refusal, refusal}));
        QVERIFY(w->isVisible());
        QCOMPARE(column(id, "合同状态"), QStringLiteral("出租"));
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("使用中"));
    }

    // The contract changed on another workstation after the settlement was opened: not settled
    // over the change.
    void staleSettlementRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = rentedOut(o, 5810);
        fixClock(kMonday);
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));
        rental::ContractValues other =
            sampleContract(QStringLiteral("2008050210000050"), QStringLiteral("京A12345"), o.zhang);
        other.plannedReturn = kMonday.addDays(2);
        QVERIFY(rental::saveContract(*t.connect(), id, other).ok());

        button(w.get(), "cmdSave")->click();
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.texts()[0].contains(QStringLiteral("已被修改 (还车时间)")), qPrintable(prompts.texts()[0]));
        QVERIFY(w->isVisible());
        QCOMPARE(column(id, "合同状态"), QStringLiteral("出租"));
        QCOMPARE(column(id, "还车时间"), formatDateTime(kMonday.addDays(2)));
    }

    // A rename elsewhere of the contract's customer or vehicle after the settlement opened: it
    // says the contract changed, not that the customer or the car does not exist. So does a
    // change of a column the settlement writes back (the note, a charge): never written over.
    void renamedElsewhereBeforeSettling_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("changedColumn");
        QTest::newRow("customer") << QStringLiteral(
                                         "update \"客户信息\" set \"客户名称\"='张伟伟' where \"客户名称\"='张伟'")
                                  << QStringLiteral("客户ID");
        QTest::newRow("plate") << QStringLiteral(
                                      "update \"车辆信息\" set \"车牌号码\"='京Z99999' where \"车牌号码\"='京A12345'")
                               << QStringLiteral("车牌ID");
        QTest::newRow("note")
            << QStringLiteral("update \"汽车租赁信息\" set \"备注\"='另一台工作站写的' where \"合同状态\"='出租'")
            << QStringLiteral("备注");
        QTest::newRow("fine") << QStringLiteral("update \"汽车租赁信息\" set \"罚单\"=300 where \"合同状态\"='出租'")
                              << QStringLiteral("罚单");
    }
    void renamedElsewhereBeforeSettling()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, changedColumn);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = rentedOut(o, 5810);
        fixClock(kMonday);
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));
        QCOMPARE(t.connect()->ExeSql(sql), 1);
        button(w.get(), "cmdSave")->click();
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.texts()[0].startsWith(QStringLiteral("该合同在您打开之后已被修改 (%1)").arg(changedColumn)),
                 qPrintable(prompts.texts()[0]));
        QVERIFY(w->isVisible());
        QCOMPARE(column(id, "合同状态"), QStringLiteral("出租"));
    }

    // One Tab leaves a date field for the next field (Shift+Tab for the one before); its
    // sections, year to second, are reached with the arrow keys.
    void dateFieldsTakeOneTab_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<bool>("editable"); // the rental period is shown, not changed
        QTest::newRow("rental time") << QByteArray("Text6") << QByteArray("Text7") << false;
        QTest::newRow("planned return, the shown-only fields skipped")
            << QByteArray("Text7") << QByteArray("Text11") << false;
        QTest::newRow("return date") << QByteArray("Text11") << QByteArray("Text12") << true;
    }
    void dateFieldsTakeOneTab()
    {
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, next);
        QFETCH(bool, editable);
        TestDatabase t;
        const Office o = addOffice(gCurrentDb());
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(rentedOut(o, 5810)));
        DateTimePicker* field = picker(w.get(), date.constData());
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Tab);
        QWidget* after = QApplication::focusWidget();
        QVERIFY(after);
        QCOMPARE(after->objectName(), QString::fromLatin1(next));
        QTest::keyClick(after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), field);

        const QDateTime before = field->Value();
        field->setSelectedSection(QDateTimeEdit::YearSection);
        QList<QDateTimeEdit::Section> reached{field->currentSection()};
        for (int i = 0; i < 30 && field->currentSection() != QDateTimeEdit::SecondSection; ++i) {
            QTest::keyClick(field, Qt::Key_Right);
            if (reached.last() != field->currentSection())
                reached << field->currentSection();
        }
        const QList<QDateTimeEdit::Section> all{QDateTimeEdit::YearSection,   QDateTimeEdit::MonthSection,
                                                QDateTimeEdit::DaySection,    QDateTimeEdit::HourSection,
                                                QDateTimeEdit::MinuteSection, QDateTimeEdit::SecondSection};
        QCOMPARE(reached, all);
        // The rental period is shown read-only: the arrow keys move through it but change nothing.
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->Value(), editable ? before.addSecs(1) : before);
        QCOMPARE(QApplication::focusWidget(), field);
    }
};

QTEST_MAIN(TestReturnWindow)
#include "tst_return_window.moc"
