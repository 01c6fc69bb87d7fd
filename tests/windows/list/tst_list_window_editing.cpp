// The list windows driven from the main window's menu: 返回 and the current cell, the editors
// opened by a double-click and the rows read again after them, and the action log's pages.
#include "list_window_fixture.h"

using namespace list_window;

class TestListWindowEditing : public QObject, private ListWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }

    // 返回 shows all rows in the query's order again; the boxes and the direction stay.
    void refreshKeepsBoxesAndDirection()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuclxxManage");
        const QStringList queryOrder = o.column(QStringLiteral("ID"));
        // The columns come sized to their contents, and a width the operator sets stays.
        QHeaderView* header = o.grid()->horizontalHeader();
        const int plate = o.headers().indexOf(QStringLiteral("车牌号码"));
        QVERIFY(header->sectionSize(plate) >=
                o.grid()->fontMetrics().horizontalAdvance(o.column(QStringLiteral("车牌号码")).value(0)));
        header->resizeSection(3, 222);
        o.filter(QStringLiteral("车辆类型"), QStringLiteral("SUV"));
        o.clickHeader(QStringLiteral("日租金"));
        QCOMPARE(o.direction(), ListWindow::kAscending);
        QVERIFY(o.rows() < 20);
        gCurrentDb().ExeSql(QStringLiteral("update \"车辆信息\" set \"车辆名称\"=? where \"ID\"=?"),
                            {QStringLiteral("新名称"), 2});
        QTest::mouseClick(o.button("cmdBack"), Qt::LeftButton);
        QCOMPARE(o.column(QStringLiteral("ID")), queryOrder);
        QCOMPARE(o.column(QStringLiteral("车辆名称")).at(1), QStringLiteral("新名称"));
        QCOMPARE(o.combo()->currentText(), QStringLiteral("日租金"));
        QCOMPARE(o.value()->text(), QStringLiteral("SUV"));
        QCOMPARE(o.direction(), ListWindow::kAscending);
        QCOMPARE(o.combo()->count(), 16);
        // The next click continues from the stored direction.
        o.clickHeader(QStringLiteral("日租金"));
        QCOMPARE(o.direction(), ListWindow::kDescending);
        QCOMPARE(header->sectionSize(3), 222);
    }

    // A click or a move of the current cell sets the column box, except in the first column;
    // a double-click there opens nothing.
    void firstColumnRule()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuclxxManage");
        o.click(0, 0);
        QCOMPARE(o.combo()->currentText(), QString());
        o.click(1, 4);
        QCOMPARE(o.combo()->currentText(), QStringLiteral("车牌号码"));
        QTest::keyClick(o.grid(), Qt::Key_Right);
        QCOMPARE(o.combo()->currentText(), QStringLiteral("车辆类型"));
        o.click(2, 0);
        QCOMPARE(o.combo()->currentText(), QStringLiteral("车辆类型"));
        QCOMPARE(o.value()->text(), QString());
        o.doubleClick(3, 0);
        QVERIFY(visits.isEmpty());
    }

    // A double-click opens the table's editor on the row's ID, then the list is queried again.
    void doubleClickOpensTheEditor()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuclxxManage");
        o.clickHeader(QStringLiteral("车辆名称"));
        const QString id = o.grid()->model()->index(4, 0).data().toString();
        editorAction = [](const QString& tag) {
            gCurrentDb().ExeSql(QStringLiteral("update \"车辆信息\" set \"车辆名称\"=? where \"ID\"=?"),
                                {QStringLiteral("改过的名称"), tag.section(QLatin1Char('='), 1).toInt()});
        };
        o.doubleClick(4, 6);
        QCOMPARE(visits.size(), 1);
        QCOMPARE(visits[0].editor, QStringLiteral("frm汽车Edit"));
        QCOMPARE(visits[0].tag, QStringLiteral(" ID=") + id);
        QCOMPARE(visits[0].caption, QStringLiteral("当前编辑记录  ID=") + id);
        // Refreshed: the query's order and the editor's change.
        const int at = o.column(QStringLiteral("ID")).indexOf(id);
        QCOMPARE(at, id.toInt() - 1);
        QCOMPARE(o.column(QStringLiteral("车辆名称")).at(at), QStringLiteral("改过的名称"));
    }

    // After the editor, only the saved record is read again (a change elsewhere in the table
    // shows at the next 返回), records added meanwhile come at the end, and a deleted one leaves.
    void doubleClickReadsTheSavedRecordAgain()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuclxxManage");
        const int before = o.rows();
        const QString id = o.grid()->model()->index(2, 0).data().toString();
        const QString other = o.grid()->model()->index(0, 0).data().toString();
        const QString otherName = o.column(QStringLiteral("车辆名称")).at(0);
        editorAction = [other](const QString& tag) {
            auto& session = gCurrentDb();
            session.ExeSql(QStringLiteral("update \"车辆信息\" set \"车辆名称\"=? where \"ID\"=?"),
                           {QStringLiteral("改过的名称"), tag.section(QLatin1Char('='), 1).toInt()});
            session.ExeSql(QStringLiteral("update \"车辆信息\" set \"车辆名称\"=? where \"ID\"=?"),
                           {QStringLiteral("别处改的"), other.toInt()});
            session.ExeSql(
                QStringLiteral("insert into \"车辆信息\" (\"车牌号码\",\"车辆名称\",\"汽车状态\") values (?,?,?)"),
                {QStringLiteral("京Q99999"), QStringLiteral("新车"), status::vehicleAvailable});
        };
        o.doubleClick(2, 6);
        QCOMPARE(o.rows(), before + 1);
        QCOMPARE(o.column(QStringLiteral("ID")).indexOf(id), 2);
        QCOMPARE(o.column(QStringLiteral("车辆名称")).at(2), QStringLiteral("改过的名称"));
        QCOMPARE(o.column(QStringLiteral("车辆名称")).at(0), otherName);
        QCOMPARE(o.column(QStringLiteral("车辆名称")).last(), QStringLiteral("新车"));
        editorAction = [](const QString& tag) {
            gCurrentDb().ExeSql(QStringLiteral("delete from \"车辆信息\" where \"ID\"=?"),
                                {tag.section(QLatin1Char('='), 1).toInt()});
        };
        const QString last = o.column(QStringLiteral("ID")).last();
        o.doubleClick(before, 6);
        QCOMPARE(o.rows(), before);
        QVERIFY(!o.column(QStringLiteral("ID")).contains(last));
        editorAction = nullptr;
        o.button("cmdBack")->click();
        QCOMPARE(o.column(QStringLiteral("车辆名称")).at(0), QStringLiteral("别处改的"));
    }

    // The settlement returns the contract: after their refreshes neither contract list has it.
    void returnedContractLeavesBothLists()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened back = openFromMenu("mnuqczlxxManage");
        const int before = back.rows();
        const QString id = back.grid()->model()->index(0, 0).data().toString();
        editorAction = [](const QString& tag) {
            gCurrentDb().ExeSql(
                QStringLiteral("update \"汽车租赁信息\" set \"合同状态\"=?, \"归还日期\"=\"还车时间\" where \"ID\"=?"),
                {status::contractReturned, tag.section(QLatin1Char('='), 1).toInt()});
        };
        back.doubleClick(0, 2);
        QCOMPARE(visits.size(), 1);
        QCOMPARE(visits[0].editor, QStringLiteral("frm还车"));
        QCOMPARE(back.rows(), before - 1);
        QVERIFY(!back.column(QStringLiteral("ID")).contains(id));
        editorAction = nullptr;
        const Opened rental = openFromMenu("mnubar");
        QCOMPARE(rental.rows(), before - 1);
        rental.doubleClick(0, 1);
        QCOMPARE(visits.last().editor, QStringLiteral("frm租车Edit"));
    }

    // The query window opens no editor; its clicks still choose the column. A window whose
    // editor is not there yet opens nothing either.
    void windowsWithoutEditor()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened find = openFromMenu("mnuSystemmaintenance");
        find.doubleClick(1, 3);
        QVERIFY(visits.isEmpty());
        QCOMPARE(find.combo()->currentText(), find.headers().at(3));
        find.clickHeader(find.headers().at(5));
        QCOMPARE(find.combo()->currentText(), find.headers().at(5));

        ListWindowEntry entry = *findListWindowEntry(QStringLiteral("frm车库信息Manage"));
        entry.editor = QStringLiteral("frm没有的Edit");
        ListWindow w(entry);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DG"));
        doubleClickAt(grid, grid->model()->index(0, 1));
        QVERIFY(visits.isEmpty());
    }

    // The action log window holds the newest rows of a long log, newest first, and its caption
    // says how many it reads. 较早 reads the page before, down to the oldest; past it the page
    // stays; 最新 goes back. Each page is read as a list is, off the window's thread: with no wait
    // for a short list, the click returns while its rows are coming, under the busy cursor.
    void actionLogShowsItsNewestRows_data()
    {
        QTest::addColumn<bool>("streaming");
        QTest::newRow("read whole") << false;
        QTest::newRow("streaming in") << true;
    }
    void actionLogShowsItsNewestRows()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, streaming);
        TestDatabase db(engine, true);
        const int extra = 7;
        {
            const auto c = db.connect();
            WriteTransaction t(*c);
            c->ExeSql(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                     "insert into \"操作日志\" (\"时间\",\"管理员\",\"工作站\",\"表名\",\"记录ID\","
                                     "\"操作\",\"修改内容\") select ?, 'admin', 'PC', '车辆信息', i, '修改', '' from n")
                          .arg(kActionLogWindowRows + extra),
                      {QDateTime(QDate(2024, 12, 31), QTime(9, 0))});
            t.commit();
        }
        const double newest = db.scalar(QStringLiteral("select max(\"ID\") from \"操作日志\""));
        const Opened o = openFromMenu("mnuActionLogManage");
        QVERIFY(o.window);
        QVERIFY(o.window->windowTitle().startsWith(QStringLiteral("操作日志 (最新 %1 条)-").arg(kActionLogWindowRows)));
        QCOMPARE(o.rows(), kActionLogWindowRows);
        const QStringList ids = o.column(QStringLiteral("ID"));
        QCOMPARE(ids.first().toDouble(), newest);
        QCOMPARE(ids.last().toDouble(), newest - kActionLogWindowRows + 1);
        QVERIFY(!o.button("cmdNewest")->isEnabled());
        if (streaming)
            ListWindow::setWholeReadWait(0);
        const auto wait = qScopeGuard([] { ListWindow::setWholeReadWait(60000); });
        // The rows on show stay until the first new ones come.
        const auto click = [&](const char* name) {
            const int shown = o.rows();
            QTest::mouseClick(o.button(name), Qt::LeftButton);
            if (!streaming)
                return;
            QVERIFY(o.window->isReading());
            QCOMPARE(o.rows(), shown);
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            QTRY_VERIFY_WITH_TIMEOUT(!o.window->isReading(), 20000);
            QVERIFY(!QApplication::overrideCursor());
        };

        const double oldest = db.scalar(QStringLiteral("select min(\"ID\") from \"操作日志\""));
        const int before =
            static_cast<int>(db.scalar(QStringLiteral("select count(*) from \"操作日志\""))) - kActionLogWindowRows;
        click("cmdOlder");
        QCOMPARE(o.rows(), before);
        QCOMPARE(o.column(QStringLiteral("ID")).first().toDouble(), newest - kActionLogWindowRows);
        QCOMPARE(o.column(QStringLiteral("ID")).last().toDouble(), oldest);
        QVERIFY(o.window->windowTitle().startsWith(
            QStringLiteral("操作日志 (较早的记录 ID %1 至 %2)-").arg(oldest).arg(newest - kActionLogWindowRows)));
        click("cmdBack");
        QCOMPARE(o.rows(), before);

        PromptScript prompts;
        click("cmdOlder");
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有更早的记录")});
        QCOMPARE(o.rows(), before);

        click("cmdNewest");
        QCOMPARE(o.rows(), kActionLogWindowRows);
        QCOMPARE(o.column(QStringLiteral("ID")).first().toDouble(), newest);
        QVERIFY(o.window->windowTitle().startsWith(QStringLiteral("操作日志 (最新 %1 条)-").arg(kActionLogWindowRows)));
    }
};

QTEST_MAIN(TestListWindowEditing)
#include "tst_list_window_editing.moc"
