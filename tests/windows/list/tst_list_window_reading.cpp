// The list windows driven from the main window's menu: long lists streaming in, empty and
// failing queries, printing what is on show, and closing.
#include "data/server_wait.h"
#include "list_window_fixture.h"

using namespace list_window;

class TestListWindowReading : public QObject, private ListWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }

    // An empty table: an empty grid, clicks do nothing, 打印 asks and writes nothing.
    // A long list opens at once with what has come and the rest streams in, the window
    // answering: the reading line counts the rows and the busy cursor stays until the last;
    // a filter and a sort asked meanwhile wait for all of them and the line says so. Closing
    // the window while rows come in stops the read.
    void longListStreamsIn()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true);
        const int added = 60000;
        gCurrentDb().ExeSql(
            engine == QLatin1String("sqlite")
                ? QStringLiteral(
                      "insert into \"客户信息\" (\"客户名称\",\"身份证号\",\"会员类型\") with recursive n(i) "
                      "as (select 1 union all select i + 1 from n where i < ?) select '长名单' || i, "
                      "'9' || i, (select min(\"会员类型名称\") from \"会员类型信息\") from n")
                : QStringLiteral(
                      "insert into \"客户信息\" (\"客户名称\",\"身份证号\",\"会员类型\") select '长名单' || i, "
                      "'9' || i, (select min(\"会员类型名称\") from \"会员类型信息\") from "
                      "generate_series(1, ?::int) i"),
            {added});
        const int all = static_cast<int>(db.scalar(QStringLiteral("select count(*) from \"客户信息\"")));
        QVERIFY(all > added);
        ListWindow::setWholeReadWait(0);
        const auto wait = qScopeGuard([] { ListWindow::setWholeReadWait(60000); });

        const Opened o = openFromMenu("mnukhxxManage");
        QVERIFY(o.window->isReading());
        QVERIFY(o.rows() < all);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        auto* line = o.window->findChild<QWidget*>(QStringLiteral("pnlReading"));
        auto* count = o.window->findChild<QLabel*>(QStringLiteral("lblReadCount"));
        QVERIFY(line && count);
        // One delivery taken at a time: the reader waits for the window to take what it read.
        QElapsedTimer since;
        since.start();
        while (o.rows() == 0 && since.elapsed() < 20000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        QVERIFY(o.rows() > 0);
        QVERIFY(o.window->isReading());
        QVERIFY(line->isVisible());
        QVERIFY2(count->text().startsWith(QStringLiteral("正在读取: 已读 ")), qPrintable(count->text()));
        // Asked while rows come in (the reader waits for the window to take what it read, so
        // they are still coming): done on all of them, in the order asked.
        o.filter(QStringLiteral("客户名称"), QStringLiteral("长名单1"));
        o.clickHeader(QStringLiteral("客户名称"));
        QVERIFY(o.window->isReading());
        QVERIFY2(count->text().contains(QStringLiteral("读完后筛选、排序")), qPrintable(count->text()));
        QVERIFY(o.rows() < all);
        QTRY_VERIFY_WITH_TIMEOUT(!o.window->isReading(), 60000);
        QVERIFY(!line->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(o.window->view().records().RecordCount(), all);
        QTRY_COMPARE(o.direction(), ListWindow::kAscending);
        // 长名单1, 长名单10..19, 长名单100..199, 长名单1000..1999, 长名单10000..19999
        QCOMPARE(o.rows(), 1 + 10 + 100 + 1000 + 10000);
        QCOMPARE(o.column(QStringLiteral("客户名称")).first(), QStringLiteral("长名单1"));

        // Closed while reading: the read stops with the window, nothing arrives after.
        QTest::mouseClick(o.button("cmdBack"), Qt::LeftButton);
        QVERIFY(o.window->isReading());
        QPointer<ListWindow> gone = o.window;
        QTest::mouseClick(o.button("cmdClose"), Qt::LeftButton);
        QTRY_VERIFY(!gone);
        QVERIFY(!QApplication::overrideCursor());
    }

    void emptyTable()
    {
        TestDatabase db(QStringLiteral("sqlite"), false);
        const Opened o = openFromMenu("mnuclxxManage");
        QCOMPARE(o.rows(), 0);
        QCOMPARE(o.headers().size(), 16);
        PromptScript prompts;
        QTest::mouseClick(o.grid()->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
        doubleClickAt(o.grid(), QModelIndex());
        QCOMPARE(o.combo()->currentText(), QString());
        QVERIFY(visits.isEmpty());
        prompts.answer(vbYes);
        QTest::mouseClick(o.button("cmdPrint"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("是否打印?")});
        QCOMPARE(prompts.messages().first().buttons, vbYesNo + vbQuestion);
        QVERIFY(m_opened.isEmpty());
    }

    // 打印 with a filter and a sort in force writes the rows on show, in their order, cell for
    // cell as the grid shows them; No writes nothing.
    void printWithFilterAndSort()
    {
        if (!canReadSheets())
            QSKIP("no python3 with openpyxl to read workbooks back");
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuSystemmaintenance");
        o.filter(QStringLiteral("合同状态"), status::contractOpen);
        o.clickHeader(QStringLiteral("租车时间"));
        o.clickHeader(QStringLiteral("租车时间"));
        QCOMPARE(o.direction(), ListWindow::kDescending);
        const int shown = o.rows();
        QVERIFY(shown > 1 && shown < static_cast<int>(db.scalar(QStringLiteral("select count(*) from \"vFind\""))));

        PromptScript prompts;
        prompts.answer(vbNo);
        QTest::mouseClick(o.button("cmdPrint"), Qt::LeftButton);
        QVERIFY(m_opened.isEmpty());
        prompts.answer(vbYes);
        QTest::mouseClick(o.button("cmdPrint"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), (QStringList{QStringLiteral("是否打印?"), QStringLiteral("是否打印?")}));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(QFileInfo(m_opened[0]).fileName().startsWith(QStringLiteral("信息查询 ")));

        QString error;
        const auto sheet = readSheet(m_opened[0], &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->size(), shown + 1);
        QCOMPARE(sheet->at(0).size(), o.headers().size());
        for (int c = 0; c < o.headers().size(); ++c)
            QCOMPARE(sheet->at(0).at(c).toString(), o.headers().at(c));
        const RecordSet& rs = o.window->view().records();
        bool sawNull = false, sawDate = false, sawChinese = false;
        for (int r = 0; r < shown; ++r) {
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant cell = sheet->at(r + 1).value(c);
                const QString text = o.grid()->model()->index(r, c).data().toString();
                const int record = o.window->view().recordAt(r);
                if (rs.isNull(record, c)) {
                    QVERIFY(!cell.isValid());
                    sawNull = true;
                } else if (rs.field(c).kind == FieldKind::Number) {
                    QCOMPARE(cell.typeId(), QMetaType::Double);
                    QCOMPARE(cell.toDouble(), rs.number(record, c));
                } else {
                    QCOMPARE(cell.typeId(), text.isEmpty() ? QMetaType::UnknownType : QMetaType::QString);
                    QCOMPARE(cell.toString(), text);
                    sawDate |= rs.field(c).kind == FieldKind::Date;
                    sawChinese |= text.contains(QStringLiteral("会员"));
                }
            }
        }
        QVERIFY(sawNull && sawDate && sawChinese);
        // Sorted down by rental time: the sheet's first data row is the latest.
        const int at = o.headers().indexOf(QStringLiteral("租车时间"));
        QVERIFY(sheet->at(1).at(at).toString() >= sheet->at(shown).at(at).toString());
    }

    // The administrators' list and its workbook show that a password is set, never its hash.
    void administratorListHidesTheHashes()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true);
        QVERIFY(
            db.text(QStringLiteral("select \"密码\" from \"管理员信息\"")).startsWith(QStringLiteral("$argon2id$")));
        const Opened o = openFromMenu("mnuglyxxManage");
        QVERIFY(o.rows() > 0);
        const QStringList shown = o.column(QStringLiteral("密码"));
        for (const QString& cell : shown)
            QCOMPARE(cell, QStringLiteral("(已设置)"));
        if (!canReadSheets())
            QSKIP("no python3 with openpyxl to read workbooks back");
        PromptScript prompts;
        prompts.answer(vbYes);
        QTest::mouseClick(o.button("cmdPrint"), Qt::LeftButton);
        QCOMPARE(m_opened.size(), 1);
        QString error;
        const auto sheet = readSheet(m_opened[0], &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->size(), o.rows() + 1);
        const int at = o.headers().indexOf(QStringLiteral("密码"));
        for (int r = 1; r < sheet->size(); ++r) {
            for (const QVariant& cell : sheet->at(r))
                QVERIFY(!cell.toString().contains(QStringLiteral("argon2")));
            QCOMPARE(sheet->at(r).at(at).toString(), QStringLiteral("(已设置)"));
        }
    }

    // A failed query keeps the rows on show and says why.
    void failedRefreshKeepsRows()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuglyxxManage");
        const int before = o.rows();
        gCurrentDb().ExeSql(QStringLiteral("alter table \"管理员信息\" rename to \"管理员信息_old\""));
        PromptScript prompts;
        QTest::mouseClick(o.button("cmdBack"), Qt::LeftButton);
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().startsWith(QStringLiteral("查询失败")));
        QCOMPARE(o.rows(), before);
        QCOMPARE(o.combo()->count(), 3);
    }

    // A query that fails part way through its rows says why; the old rows, let go of only when
    // new ones come, are still on show, and the next 返回 shows the list again.
    void refreshFailingPartWay()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuhylxxxManage");
        const int before = o.rows();
        QVERIFY(before >= 2);
        // The second row's discount cannot be computed (an integer overflow).
        gCurrentDb().executeScript(QStringLiteral(
            "alter table \"会员类型信息\" rename to \"会员类型信息_old\"; "
            "create view \"会员类型信息\" as select \"ID\", \"会员类型名称\", case when \"ID\" = (select min(\"ID\") "
            "from \"会员类型信息_old\") then \"打折率\" else abs(-9223372036854775807 - 1) end as \"打折率\" "
            "from \"会员类型信息_old\""));
        PromptScript prompts;
        QTest::mouseClick(o.button("cmdBack"), Qt::LeftButton);
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().startsWith(QStringLiteral("查询失败")));
        QCOMPARE(o.rows(), before);
        QVERIFY(!o.window->isReading());
        gCurrentDb().executeScript(QStringLiteral("drop view \"会员类型信息\"; "
                                                  "alter table \"会员类型信息_old\" rename to \"会员类型信息\""));
        QTest::mouseClick(o.button("cmdBack"), Qt::LeftButton);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(o.rows(), before);
    }

    // After the session lost its server and connected again (a failover), a list is read again
    // when it is next shown: the rows another workstation stored meanwhile appear. Without a
    // reconnection showing it again reads nothing.
    void readAgainAfterReconnection()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true);
        const Opened o = openFromMenu("mnuhylxxxManage");
        const int before = o.rows();
        db.connect()->ExeSql(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
                             {QStringLiteral("银卡会员"), 0.95});
        const auto showAgain = [&] {
            o.window->hide();
            o.window->show();
            QTRY_VERIFY(!o.window->isReading());
        };
        showAgain();
        QCOMPARE(o.rows(), before);
        countReconnection();
        showAgain();
        QCOMPARE(o.rows(), before + 1);
        showAgain();
        QCOMPARE(o.rows(), before + 1);
    }

    // A window whose opening failed lists its columns from the first query that works.
    void failedOpeningThenRefresh()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        gCurrentDb().ExeSql(QStringLiteral("alter table \"管理员信息\" rename to \"管理员信息_old\""));
        PromptScript prompts;
        const Opened o = openFromMenu("mnuglyxxManage");
        QVERIFY(o.window);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(o.rows(), 0);
        QCOMPARE(o.combo()->count(), 0);
        gCurrentDb().ExeSql(QStringLiteral("alter table \"管理员信息_old\" rename to \"管理员信息\""));
        QTest::mouseClick(o.button("cmdBack"), Qt::LeftButton);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(o.rows(), 1);
        QCOMPARE(o.combo()->count(), 3);
        QCOMPARE(o.combo()->currentText(), QString());
    }

    // 关闭 and Esc close the window and its child window frame.
    void closeAndEscape_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("关闭") << false;
        QTest::newRow("Esc") << true;
    }
    void closeAndEscape()
    {
        QFETCH(bool, escape);
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuclxxManage");
        QPointer<ListWindow> window = o.window;
        if (escape) {
            o.main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(o.main.get()));
            o.value()->setFocus();
            QTest::keyClick(o.value(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(o.button("cmdClose"), Qt::LeftButton);
        }
        QTRY_VERIFY(window.isNull());
        QTRY_COMPARE(o.main->mdiArea()->subWindowList().size(), 0);
    }

    // Esc in the open column drop-down of the filter line closes the drop-down, not the window;
    // the next Esc closes the window.
    void escapeClosesOnlyTheOpenDropDown()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuclxxManage");
        QPointer<ListWindow> window = o.window;
        o.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(o.main.get()));
        auto* combo = o.window->findChild<QComboBox*>(QStringLiteral("Combo1"));
        QVERIFY(combo);
        combo->setFocus();
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QTest::keyClick(popup, Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
        QTest::qWait(50);
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
        QApplication::setActiveWindow(o.main.get()); // the off-screen platform leaves the closed popup active
        o.value()->setFocus();
        QTest::keyClick(o.value(), Qt::Key_Escape);
        QTRY_VERIFY(window.isNull());
    }
};

QTEST_MAIN(TestListWindowReading)
#include "tst_list_window_reading.moc"
