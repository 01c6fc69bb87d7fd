// The list windows and the query window, driven as an operator drives them: from the main
// window's menu, with clicks on cells and headers, the filter line and the buttons.
#include "list_window_fixture.h"

using namespace list_window;

class TestListWindow : public QObject, private ListWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }

    // At the design size every control of the filter line lies inside the window, its caption
    // whole.
    void filterLineFitsTheDesignSize()
    {
        TestDatabase db(QStringLiteral("sqlite"), false);
        for (const ListWindowEntry& entry : listWindowCatalogue()) {
            ListWindow w(entry);
            for (const char* name : {"Label1", "Combo1", "Text1", "cmdFilter", "cmdBack", "cmdPrint", "cmdClose"}) {
                auto* control = w.findChild<QWidget*>(QString::fromLatin1(name));
                QVERIFY2(control, name);
                QVERIFY2(w.rect().contains(control->geometry()),
                         qPrintable(entry.name + QLatin1Char(' ') + QString::fromLatin1(name)));
            }
            for (auto* b : w.findChildren<QPushButton*>()) {
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) < b->width(),
                         qPrintable(entry.name + QLatin1Char(' ') + b->text()));
            }
        }
    }

    // Every window opens from its menu item with its caption and its query's rows.
    void catalogue_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns"); // empty: every column of the table
        const QStringList rental = {"ID",       "合同编号",     "车牌ID",   "客户ID",       "租赁模式", "租车时间",
                                    "还车时间", "证件是否齐全", "租车费用", "实收押金费用", "合同状态"};
        QStringList back = rental;
        back.removeAll(QStringLiteral("实收押金费用"));
        struct Row
        {
            const char *action, *name, *caption, *table;
            QStringList columns;
        };
        const Row rows[] = {
            {"mnuclxxManage", "frm汽车Manage", "车辆信息管理", "车辆信息", {}},
            {"mnuglyxxManage", "frm管理员Manage", "管理员信息管理", "管理员信息", {}},
            {"mnuhylxxxManage", "frm会员类型Manage", "会员类型信息管理", "会员类型信息", {}},
            {"mnukhxxManage", "frm客户信息Manage", "客户信息管理", "客户信息", {}},
            {"mnubar", "frm租车Manage", "租车信息管理", "汽车租赁信息", rental},
            {"mnuqczlxxManage", "frm还车Manage", "还车信息管理", "汽车租赁信息", back},
            {"销售商管理", "frm销售商信息Manage", "销售商信息管理", "销售商信息", {}},
            {"保险公司管理", "frm保险公司信息Manage", "保险公司信息管理", "保险公司信息", {}},
            {"车位管理", "frm车库信息Manage", "车库信息管理", "车库信息", {}},
            {"mnuSystemmaintenance", "frmFind", "信息查询", "vFind", {}},
        };
        for (const Row& r : rows) {
            QTest::newRow(qPrintable(u(r.name))) << u(r.action) << u(r.name) << u(r.caption) << u(r.table) << r.columns;
        }
    }
    void catalogue()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        TestDatabase db(engine, true);
        const Opened o = openFromMenu(action.toUtf8().constData());
        QVERIFY(o.window);
        QCOMPARE(o.window->objectName(), name);
        QVERIFY(o.window->windowTitle().startsWith(caption + QLatin1Char('-')));
        QVERIFY(o.window->windowTitle().contains(GetCaptionTag()));
        const bool contracts = table == QStringLiteral("汽车租赁信息");
        if (columns.isEmpty()) {
            const RecordSet all = db.connect()->OpenRecordset(QStringLiteral("select * from \"%1\"").arg(table));
            for (int i = 0; i < all.fieldCount(); ++i)
                columns << all.field(i).name;
        }
        QCOMPARE(o.headers(), columns);
        // The column box lists the grid's columns and starts empty.
        QStringList items;
        for (int i = 0; i < o.combo()->count(); ++i)
            items << o.combo()->itemText(i);
        QCOMPARE(items, columns);
        QCOMPARE(o.combo()->currentText(), QString());
        const QString count = QStringLiteral("select count(*) from \"%1\"").arg(table);
        if (contracts) {
            // Only contracts still out; the demo office has returned ones too.
            QVERIFY(db.scalar(count) >
                    db.scalar(count + QStringLiteral(" where \"合同状态\"=?"), {status::contractOpen}));
            QCOMPARE(o.rows(), static_cast<int>(
                                   db.scalar(count + QStringLiteral(" where \"合同状态\"=?"), {status::contractOpen})));
            for (const QString& s : o.column(QStringLiteral("合同状态")))
                QCOMPARE(s, status::contractOpen);
        } else {
            QCOMPARE(o.rows(), static_cast<int>(db.scalar(count)));
        }
        QVERIFY(o.rows() > 0);
        // Dates as the operator reads them.
        const int dateColumn = o.headers().indexOf(QStringLiteral("租车时间"));
        if (dateColumn >= 0) {
            const QString shown = o.grid()->model()->index(0, dateColumn).data().toString();
            QVERIFY2(QDateTime::fromString(shown, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid(), qPrintable(shown));
        }
        // A second menu click brings the open window forward instead of opening another.
        o.main->findChild<QAction*>(action)->trigger();
        QCOMPARE(o.main->mdiArea()->subWindowList().size(), 1);
    }

    // The return list and the query window take only a column from the list and place their
    // filter line differently; the others take a typed column name.
    void formsThatDiffer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("listOnly");
        QTest::addColumn<bool>("gridCaption");
        QTest::addColumn<QList<QRect>>("positions");
        QTest::newRow("frm汽车Manage") << "mnuclxxManage" << false << true
                                       << QList<QRect>{px(240, 210, 720, 195),   px(1200, 90, 1575, 315),
                                                       px(3000, 120, 3255, 285), px(6600, 45, 990, 360),
                                                       px(7800, 45, 990, 360),   px(9000, 45, 990, 360),
                                                       px(10200, 45, 990, 360)};
        QTest::newRow("frm还车Manage") << "mnuqczlxxManage" << true << true
                                       << QList<QRect>{px(960, 165, 720, 195),  px(1920, 45, 1575, 315),
                                                       px(3720, 75, 3255, 285), px(7080, 0, 990, 360),
                                                       px(8160, 0, 990, 360),   px(9240, 0, 990, 360),
                                                       px(10320, 0, 990, 360)};
        QTest::newRow("frmFind") << "mnuSystemmaintenance" << true << false
                                 << QList<QRect>{px(120, 165, 720, 195),  px(1080, 45, 1575, 315),
                                                 px(2880, 75, 3255, 285), px(6480, 0, 990, 360),
                                                 px(7680, 0, 990, 360),   px(8880, 0, 990, 360),
                                                 px(10080, 0, 990, 360)};
    }
    void formsThatDiffer()
    {
        QFETCH(QString, action);
        QFETCH(bool, listOnly);
        QFETCH(bool, gridCaption);
        QFETCH(QList<QRect>, positions);
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu(action.toUtf8().constData());
        QVERIFY(o.window);
        QCOMPARE(o.combo()->isEditable(), !listOnly);
        const char* names[] = {"Label1", "Combo1", "Text1", "cmdFilter", "cmdBack", "cmdPrint", "cmdClose"};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(o.window->findChild<QWidget*>(u(names[i]))->geometry(), positions[i]);
        QCOMPARE(o.window->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("查询筛选"));
        QCOMPARE(o.button("cmdFilter")->text(), QStringLiteral("筛选(&A)"));
        QCOMPARE(o.button("cmdBack")->text(), QStringLiteral("返回(&S)"));
        QCOMPARE(o.button("cmdPrint")->text(), QStringLiteral("打印(&P)"));
        QCOMPARE(o.button("cmdClose")->text(), QStringLiteral("关闭(&C)"));

        // The grid fills the window below the filter line: top 300 twips below Label1's top,
        // the window's width, its height less 530 twips; again after every resize.
        const int labelTopTwips = listOnly ? 165 : 210;
        for (const QSize size : {o.window->size(), QSize(500, 300), QSize(400, 20)}) {
            o.window->resize(size);
            QLabel* bar = o.window->findChild<QLabel*>(QStringLiteral("DGCaption"));
            QCOMPARE(bar != nullptr, gridCaption);
            const int top = twips(labelTopTwips + 300);
            const int height = std::max(0, o.window->height() - twips(530));
            const QRect dg = o.grid()->geometry();
            const QRect area = bar ? bar->geometry().united(dg) : dg;
            QCOMPARE(area.top(), top);
            QCOMPARE(area.left(), twips(5));
            QCOMPARE(area.width(), o.window->width());
            QCOMPARE(bar ? bar->height() + dg.height() : dg.height(), height);
            if (bar)
                QCOMPARE(bar->text(), QStringLiteral("双击编辑数据"));
        }
    }

    // The filter by the column's kind, from the filter line; each answer of a refusal.
    void filter_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows"); // -1: unchanged
        QTest::addColumn<QString>("message");
        const auto row = [&](const char* tag, const char* action, const char* column, const char* value, int rows,
                             const char* message) {
            QTest::newRow(qPrintable(u(tag))) << u(action) << u(column) << u(value) << rows << u(message);
        };
        row("text contains", "mnuclxxManage", "车辆名称", "丰田", 3, "");
        row("text letters either case", "mnuclxxManage", "车牌号码", "京a", 3, "");
        row("text empty value keeps all", "mnuclxxManage", "车牌号码", "", 20, "");
        row("text quote and percent as typed", "mnukhxxManage", "客户名称", "O'Brien 100%", 1, "");
        row("text lone quote", "mnukhxxManage", "客户名称", "'", 1, "");
        row("text bracket", "mnukhxxManage", "客户名称", "[", 1, "");
        row("typed column name, blanks and case", "mnuclxxManage", " 车辆名称 ", "丰田", 3, "");
        row("number equals", "mnuclxxManage", "押金", "5000", 3, "");
        row("number written otherwise", "mnuclxxManage", "押金", "5000.00", 3, "");
        row("number empty", "mnuclxxManage", "押金", "", -1, "请输入查询条件");
        row("number text", "mnuclxxManage", "押金", "五千", -1, "请输入查询条件");
        row("date only is midnight", "mnubar", "租车时间", "2030-05-01", 1, "");
        row("date and time", "mnubar", "租车时间", "2030-05-01 14:05:09", 1, "");
        row("date empty", "mnubar", "租车时间", "", -1, "请输入查询条件");
        row("date no such day", "mnubar", "租车时间", "2008-02-30", -1, "请输入查询条件");
        row("date with quote", "mnubar", "租车时间", "2008-05-01'", -1, "请输入查询条件");
        row("long text does nothing", "mnuclxxManage", "车辆描述", "x", -1, "");
        row("no such column", "mnuclxxManage", "不存在", "1", -1, "找不到列: 不存在");
        row("empty column box does nothing", "mnuclxxManage", "", "1", -1, "");
        row("query window, text", "mnuSystemmaintenance", "合同状态", "出租", 8, "");
    }
    void filter()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, action);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(int, rows);
        QFETCH(QString, message);
        TestDatabase db(engine, true);
        gCurrentDb().ExeSql(QStringLiteral("insert into \"客户信息\" (\"客户名称\") values (?)"),
                            {QStringLiteral("O'Brien 100% [VIP]")});
        // An open contract rents a vehicle that is there and available, after its last contract.
        const QStringList freePlates{QStringLiteral("京C33445"), QStringLiteral("京C44556")};
        int next = 0;
        const QString customer = db.text(QStringLiteral("select \"客户信息\" from \"viw客户信息\" order by 1 limit 1"));
        for (const char* at : {"2030-05-01 00:00:00", "2030-05-01 14:05:09"}) {
            gCurrentDb().ExeSql(QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"租车时间\",\"合同状态\","
                                               "\"车牌ID\",\"客户ID\",\"租赁模式\") values (?,?,?,?,?,?)"),
                                {QStringLiteral("T") + u(at), u(at), status::contractOpen, freePlates[next++], customer,
                                 QStringLiteral("日租")});
        }
        const Opened o = openFromMenu(action.toUtf8().constData());
        QVERIFY(o.window);
        const int before = o.rows();
        PromptScript prompts;
        o.value()->setFocus();
        o.filter(column, value);
        QCOMPARE(o.rows(), rows < 0 ? before : rows);
        QCOMPARE(prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(prompts.messages().first().buttons, vbInformation);
        if (message == QStringLiteral("请输入查询条件"))
            QCOMPARE(o.window->focusWidget(), o.value());
        // The rows on show contain the value.
        if (rows > 0 && !value.isEmpty() && o.headers().contains(column.trimmed())) {
            for (const QString& shown : o.column(column.trimmed()))
                QVERIFY2(shown.contains(value, Qt::CaseInsensitive) || shown.toDouble() == value.toDouble(),
                         qPrintable(shown));
        }
    }

    // A refused filter keeps the one in force; Enter in the value box filters like 筛选.
    void refusedFilterKeepsTheLastAndEnterFilters()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuclxxManage");
        PromptScript prompts;
        o.combo()->setEditText(QStringLiteral("车牌号码"));
        o.value()->setText(QStringLiteral("京B"));
        QTest::keyClick(o.value(), Qt::Key_Return);
        QCOMPARE(o.rows(), 3);
        o.filter(QStringLiteral("押金"), QStringLiteral("abc"));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("请输入查询条件")});
        QCOMPARE(o.rows(), 3);
        o.filter(QStringLiteral("押金"), QStringLiteral("6000"));
        QCOMPARE(o.rows(), 5); // the new filter replaces the old one
    }

    // Header clicks on A, A, B sort A up, A down, B up; the column box follows; the filter
    // stays in force.
    void sortDirectionSequence()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuclxxManage");
        o.filter(QStringLiteral("车辆类型"), QStringLiteral("轿车"));
        const int filtered = o.rows();
        QVERIFY(filtered > 3 && filtered < 20);
        QCOMPARE(o.direction(), QString());

        const auto numbers = [&](const char* column) {
            QList<double> out;
            for (const QString& s : o.column(u(column)))
                out << s.toDouble();
            return out;
        };
        o.clickHeader(QStringLiteral("押金"));
        QCOMPARE(o.direction(), ListWindow::kAscending);
        QCOMPARE(o.combo()->currentText(), QStringLiteral("押金"));
        QList<double> deposits = numbers("押金");
        QVERIFY(std::is_sorted(deposits.begin(), deposits.end()));
        QVERIFY(deposits.first() < deposits.last());

        o.clickHeader(QStringLiteral("押金"));
        QCOMPARE(o.direction(), ListWindow::kDescending);
        deposits = numbers("押金");
        QVERIFY(std::is_sorted(deposits.rbegin(), deposits.rend()));
        QCOMPARE(o.rows(), filtered);

        o.clickHeader(QStringLiteral("车辆名称"));
        QCOMPARE(o.direction(), ListWindow::kAscending);
        QCOMPARE(o.combo()->currentText(), QStringLiteral("车辆名称"));
        const QStringList names = o.column(QStringLiteral("车辆名称"));
        QVERIFY(std::is_sorted(names.begin(), names.end()));
        QCOMPARE(o.rows(), filtered);
        for (const QString& type : o.column(QStringLiteral("车辆类型")))
            QCOMPARE(type, QStringLiteral("轿车"));
    }

    // Columns fit texts anywhere in a long list, not only in its first rows; a filter that
    // brings a longer text into view widens its column, and a later one does not narrow it.
    void columnWidthsFitTextsAnywhere()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const QString insert =
            QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)");
        const QString last = QStringLiteral("最后一行的会员类型名称写得很长很长");
        {
            WriteTransaction tx(gCurrentDb());
            for (int i = 0; i < 1500; ++i)
                gCurrentDb().ExeSql(insert, {QStringLiteral("类型%1").arg(i), 1.0});
            gCurrentDb().ExeSql(insert, {last, 0.5});
            tx.commit();
        }
        const Opened o = openFromMenu("mnuhylxxxManage");
        QHeaderView* header = o.grid()->horizontalHeader();
        const int name = o.headers().indexOf(QStringLiteral("会员类型名称"));
        const QFontMetrics metrics = o.grid()->fontMetrics();
        QVERIFY(header->sectionSize(name) >= metrics.horizontalAdvance(last));

        const std::vector<int> sample = sampleRows(*o.grid());
        int hidden = 700;
        while (std::binary_search(sample.begin(), sample.end(), hidden))
            ++hidden;
        const RecordSet& rs = o.window->view().records();
        const QString id = rs.text(o.window->view().recordAt(hidden), QStringLiteral("ID"));
        const QString longer = QStringLiteral("一个没有抽到的会员类型名称比最后一行还要长得多得多");
        gCurrentDb().ExeSql(QStringLiteral("update \"会员类型信息\" set \"会员类型名称\"=? where \"ID\"=?"),
                            {longer, id.toInt()});
        QTest::mouseClick(o.button("cmdBack"), Qt::LeftButton);
        QVERIFY(header->sectionSize(name) < metrics.horizontalAdvance(longer)); // on no sampled row
        o.filter(QStringLiteral("会员类型名称"), QStringLiteral("得多得多"));
        QCOMPARE(o.rows(), 1);
        QVERIFY(header->sectionSize(name) >= metrics.horizontalAdvance(longer));
        const int widened = header->sectionSize(name);
        o.filter(QStringLiteral("会员类型名称"), QStringLiteral("类型1"));
        QVERIFY(o.rows() > 1);
        QCOMPARE(header->sectionSize(name), widened);
    }

    // A column fits the text that draws widest, not the one with the most characters.
    void columnWidthsFitTheWidestDrawnText()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const QString insert =
            QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)");
        const QString wide = QStringLiteral("WWWWWWWWWW");
        {
            WriteTransaction tx(gCurrentDb());
            for (int i = 0; i < 5; ++i)
                gCurrentDb().ExeSql(insert, {QStringLiteral("iiiiiiiiiiii%1").arg(i), 1.0});
            gCurrentDb().ExeSql(insert, {wide, 0.5});
            tx.commit();
        }
        const Opened o = openFromMenu("mnuhylxxxManage");
        const int name = o.headers().indexOf(QStringLiteral("会员类型名称"));
        QVERIFY(o.grid()->horizontalHeader()->sectionSize(name) >= o.grid()->fontMetrics().horizontalAdvance(wide));
    }

    // No text of the demo office's vehicle list is cut on opening: each fits its column at the
    // precision it is drawn with ("京D55667" is a fraction of a pixel wider than "京A12345").
    void columnWidthsFitEveryTextAtDrawingPrecision()
    {
        TestDatabase db(QStringLiteral("sqlite"), true);
        const Opened o = openFromMenu("mnuclxxManage");
        const QTableView& grid = *o.grid();
        const QHeaderView* header = grid.horizontalHeader();
        const QFontMetricsF metrics(grid.font());
        const int extra = columnWidthFor(grid, QString());
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            for (int c = 0; c < grid.model()->columnCount(); ++c) {
                const QString text = grid.model()->index(row, c).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) <= header->sectionSize(c) - extra,
                         qPrintable(QStringLiteral("%1 in column %2").arg(text).arg(c)));
            }
        }
    }
};

QTEST_MAIN(TestListWindow)
#include "tst_list_window.moc"
