#pragma once
// What the list window tests share: stand-in editors that note what they were opened with, the
// main window with one list window opened from its menu, and clicks as the window system
// delivers them.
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

namespace list_window {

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

// The stand-in editors and the print folder, set once; what they saw, cleared before each test.
struct ListWindowFixture
{
    QTemporaryDir m_printDir;
    QStringList m_opened;

    void setUpCase()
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
    void setUp()
    {
        visits.clear();
        editorAction = nullptr;
        m_opened.clear();
    }
};

} // namespace list_window
