// The editors as the program opens them: from the main window's 添加 menu items in add mode,
// and from a double-click in their list windows in edit mode on that row, the list showing the
// change once the editor has closed.
#include "app/main_window.h"
#include "app/register_windows.h"
#include "editor_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/list_window.h"
#include "windows/list/record_view.h"
#include "windows/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <functional>

namespace {

// Runs the action on the next editor that becomes modal, then lets the caller go on.
void onNextEditor(std::function<void(EditorWindow&)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* editor = qobject_cast<EditorWindow*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        timer->stop();
        timer->deleteLater();
        action(*editor);
    });
    timer->start();
}

} // namespace

class TestEditorsOpened : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerAllWindows(); }

    void fromMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("editor");
        QTest::newRow("管理员信息添加") << "mnuglyxxEdit"
                                        << "frm管理员Edit";
        QTest::newRow("保险公司添加") << "保险公司添加"
                                      << "frm保险公司信息Edit";
        QTest::newRow("销售商添加") << "销售商添加"
                                    << "frm销售商信息Edit";
        QTest::newRow("车位添加") << "车位添加"
                                  << "frm车库信息Edit";
        QTest::newRow("车辆信息添加") << "mnuclxxEdit"
                                      << "frm汽车Edit";
        QTest::newRow("客户信息添加") << "mnukhxxEdit"
                                      << "frm客户信息Edit";
        QTest::newRow("类型信息添加") << "mnuhylxxxEdit"
                                      << "frm会员类型Edit";
    }
    void fromMenu()
    {
        QFETCH(QString, action);
        QFETCH(QString, editor);
        TestDatabase db(QStringLiteral("sqlite"), true);
        PromptScript prompts;
        MainWindow main;
        main.show();
        QString seen;
        bool editMode = true;
        onNextEditor([&](EditorWindow& w) {
            seen = w.objectName();
            editMode = w.isEditMode();
            w.reject();
        });
        QAction* item = main.findChild<QAction*>(action);
        QVERIFY(item);
        item->trigger();
        QCOMPARE(seen, editor);
        QVERIFY(!editMode);
    }

    void fromList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("column"); // a text column the test changes through the editor
        QTest::newRow("vehicles") << "frm汽车Manage"
                                  << "车辆名称";
        QTest::newRow("administrators") << "frm管理员Manage"
                                        << "名称";
        QTest::newRow("member types") << "frm会员类型Manage"
                                      << "会员类型名称";
        QTest::newRow("customers") << "frm客户信息Manage"
                                   << "客户名称";
        QTest::newRow("dealers") << "frm销售商信息Manage"
                                 << "联系人";
        QTest::newRow("insurers") << "frm保险公司信息Manage"
                                  << "联系人";
        QTest::newRow("garages") << "frm车库信息Manage"
                                 << "车库面积";
    }
    void fromList()
    {
        QFETCH(QString, list);
        QFETCH(QString, column);
        TestDatabase db(QStringLiteral("sqlite"), true);
        PromptScript prompts;
        std::unique_ptr<QWidget> window(createChildWindow(list));
        auto* lw = qobject_cast<ListWindow*>(window.get());
        QVERIFY(lw);
        lw->show();
        auto* grid = lw->findChild<QTableView*>(QStringLiteral("DG"));
        QVERIFY(grid);
        grid->setCurrentIndex(grid->model()->index(0, 1));
        const RecordSet& before = lw->view().records();
        const QString id = before.text(lw->view().recordAt(0), before.fieldIndex(QStringLiteral("ID")));

        QString caption;
        bool editMode = false;
        onNextEditor([&](EditorWindow& w) {
            caption = w.windowTitle();
            editMode = w.isEditMode();
            w.setControlText(column, QStringLiteral("改过"));
            QTest::mouseClick(button(&w, "cmdSave"), Qt::LeftButton);
        });
        lw->DG_DblClick();
        QCOMPARE(caption, QStringLiteral("当前编辑记录  ID=") + id);
        QVERIFY(editMode);
        QCOMPARE(prompts.count(), 0);

        const RecordSet& after = lw->view().records();
        const int idColumn = after.fieldIndex(QStringLiteral("ID"));
        QString shown;
        for (int r = 0; r < after.RecordCount(); ++r) {
            if (after.text(r, idColumn) == id)
                shown = after.text(r, column);
        }
        QCOMPARE(shown, QStringLiteral("改过"));
    }
};

QTEST_MAIN(TestEditorsOpened)
#include "tst_editors_opened.moc"
