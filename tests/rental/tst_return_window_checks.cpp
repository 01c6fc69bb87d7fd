// The return settlement's refusals and read-only fields, on every engine. The contract went
// out on Friday 2008-05-02 10:00 for 京A12345, planned back on Monday 05-05 10:00.
#include "return_window_fixture.h"

using namespace return_window;

class TestReturnWindowChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanup() { setClock({}); }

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

        // A return date opened at :59 would stay at :59 on Up (the seconds do not carry over).
        if (editable) {
            const QDateTime opened = field->Value();
            field->setValue(QDateTime(opened.date(), QTime(opened.time().hour(), opened.time().minute(), 30)));
        }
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

QTEST_MAIN(TestReturnWindowChecks)
#include "tst_return_window_checks.moc"
