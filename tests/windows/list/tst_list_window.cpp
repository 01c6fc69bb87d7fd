// The list windows and the query window, driven as an operator drives them: from the main
// window's menu, with clicks on cells and headers, the filter line and the buttons.
#include "app/main_window.h"
#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/column_widths.h"
#include "windows/list/list_window.h"
#include "windows/list/print_recordset.h"
#include "windows/list/record_view.h"
#include "windows/list/register_list_windows.h"
#include "windows/support/window_utils.h"
#include "windows/window_registry.h"
#include "xlsx_sheet.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// What the stand-in editors saw; each may change the database before it closes.
struct EditorVisit
{
    QString editor, tag, caption;
};
QList<EditorVisit> visits;
std::function<void(const QString& tag)> editorAction;

const char* const kEditors[] = {"frm汽车Edit",       "frm管理员Edit",       "frm会员类型Edit",
                                "frm客户信息Edit",   "frm租车Edit",         "frm还车",
                                "frm销售商信息Edit", "frm保险公司信息Edit", "frm车库信息Edit"};

// A double-click as the window system delivers it: press, release, double-click, release.
void doubleClickAt(QTableView* grid, const QModelIndex& index)
{
    const QPoint at = index.isValid() ? grid->visualRect(index).center() : QPoint(40, 10);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
}

// The main window with one list window opened from its menu item.
struct Opened
{
    std::unique_ptr<MainWindow> main;
    ListWindow* window = nullptr;

    QTableView* grid() const { return window->findChild<QTableView*>(QStringLiteral("DG")); }
    QComboBox* combo() const { return window->findChild<QComboBox*>(QStringLiteral("Combo1")); }
    QLineEdit* value() const { return window->findChild<QLineEdit*>(QStringLiteral("Text1")); }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(u(name)); }
    QString direction() const { return tagOf(button("cmdPrint")); }

    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            out << grid()->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    int rows() const { return grid()->model()->rowCount(); }
    // The column's texts as the grid shows them, top to bottom.
    QStringList column(const QString& name) const
    {
        const int c = headers().indexOf(name);
        QStringList out;
        for (int r = 0; r < rows(); ++r)
            out << grid()->model()->index(r, c).data().toString();
        return out;
    }
    QModelIndex cell(int row, int column) const
    {
        const QModelIndex i = grid()->model()->index(row, column);
        grid()->scrollTo(i);
        return i;
    }
    void click(int row, int column) const
    {
        const QModelIndex i = cell(row, column);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(i).center());
    }
    void doubleClick(int row, int column) const { doubleClickAt(grid(), cell(row, column)); }
    void clickHeader(const QString& name) const
    {
        QHeaderView* h = grid()->horizontalHeader();
        const int c = headers().indexOf(name);
        QVERIFY2(c >= 0, qPrintable(name));
        grid()->scrollTo(grid()->model()->index(0, c));
        const QPoint at(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    void filter(const QString& column, const QString& text) const
    {
        if (combo()->isEditable())
            combo()->setEditText(column);
        else
            combo()->setCurrentIndex(combo()->findText(column));
        value()->setText(text);
        QTest::mouseClick(button("cmdFilter"), Qt::LeftButton);
    }
};

Opened openFromMenu(const char* action)
{
    Opened o;
    o.main = std::make_unique<MainWindow>();
    o.main->show();
    if (!QTest::qWaitForWindowExposed(o.main.get()))
        qFatal("the main window is not shown");
    QAction* item = o.main->findChild<QAction*>(u(action));
    if (!item)
        qFatal("no menu item %s", action);
    item->trigger();
    o.window = qobject_cast<ListWindow*>(o.main->activeChild());
    return o;
}

QRect px(int l, int t, int w, int h)
{
    return QRect(twips(l), twips(t), twips(w), twips(h));
}

} // namespace

class TestListWindow : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_printDir;
    QStringList m_opened;

private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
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

    void initTestCase()
    {
        registerListWindows();
        for (const char* name : kEditors) {
            const QString editor = u(name);
            registerEditor(editor, [editor](QWidget* parent) {
                auto* d = new QDialog(parent);
                QTimer::singleShot(0, d, [d, editor] {
                    visits << EditorVisit{editor, tagOf(d), d->windowTitle()};
                    if (editorAction)
                        editorAction(tagOf(d));
                    d->reject();
                });
                return d;
            });
        }
        setPrintFolder(m_printDir.path());
        setPrintOpener([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }
    void init()
    {
        visits.clear();
        editorAction = nullptr;
        m_opened.clear();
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
        if (message == QLatin1String("请输入查询条件"))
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
    // stays; 最新 goes back.
    void actionLogShowsItsNewestRows()
    {
        QFETCH_GLOBAL(QString, engine);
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

        const double oldest = db.scalar(QStringLiteral("select min(\"ID\") from \"操作日志\""));
        const int before =
            static_cast<int>(db.scalar(QStringLiteral("select count(*) from \"操作日志\""))) - kActionLogWindowRows;
        QTest::mouseClick(o.button("cmdOlder"), Qt::LeftButton);
        QCOMPARE(o.rows(), before);
        QCOMPARE(o.column(QStringLiteral("ID")).first().toDouble(), newest - kActionLogWindowRows);
        QCOMPARE(o.column(QStringLiteral("ID")).last().toDouble(), oldest);
        QVERIFY(o.window->windowTitle().startsWith(
            QStringLiteral("操作日志 (较早的记录 ID %1 至 %2)-").arg(oldest).arg(newest - kActionLogWindowRows)));
        QTest::mouseClick(o.button("cmdBack"), Qt::LeftButton);
        QCOMPARE(o.rows(), before);

        PromptScript prompts;
        QTest::mouseClick(o.button("cmdOlder"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有更早的记录")});
        QCOMPARE(o.rows(), before);

        QTest::mouseClick(o.button("cmdNewest"), Qt::LeftButton);
        QCOMPARE(o.rows(), kActionLogWindowRows);
        QCOMPARE(o.column(QStringLiteral("ID")).first().toDouble(), newest);
        QVERIFY(o.window->windowTitle().startsWith(QStringLiteral("操作日志 (最新 %1 条)-").arg(kActionLogWindowRows)));
    }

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

QTEST_MAIN(TestListWindow)
#include "tst_list_window.moc"
