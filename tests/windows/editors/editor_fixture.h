#pragma once
// Small helpers shared by the editor tests: opening an editor offscreen the way a list window
// or a menu item does, and reading the database back.
#include "data/session.h"
#include "windows/editors/administrator_editor.h"
#include "windows/editors/customer_editor.h"
#include "windows/editors/editor_window.h"
#include "windows/editors/master_editors.h"
#include "windows/editors/vehicle_editor.h"
#include "windows/support/window_utils.h"

#include <QPushButton>
#include <QTest>
#include <memory>

inline std::unique_ptr<EditorWindow> makeEditor(const QString& name)
{
    if (name == QStringLiteral("frm汽车Edit"))
        return std::make_unique<VehicleEditor>();
    if (name == QStringLiteral("frm管理员Edit"))
        return std::make_unique<AdministratorEditor>();
    if (name == QStringLiteral("frm客户信息Edit"))
        return std::make_unique<CustomerEditor>();
    for (auto definition : {memberTypeEditor, dealerEditor, insurerEditor, garageEditor}) {
        EditorDefinition d = definition();
        if (d.windowName == name)
            return std::make_unique<EditorWindow>(d);
    }
    qFatal("no editor %s", qUtf8Printable(name));
}

// Shows the editor with a record condition (empty: add mode) and waits until it is active.
inline std::unique_ptr<EditorWindow> openEditorWindow(const QString& name, const QString& condition = QString())
{
    auto editor = makeEditor(name);
    setTag(editor.get(), condition);
    editor->show();
    editor->activateWindow();
    if (!QTest::qWaitForWindowActive(editor.get()))
        qWarning("editor window did not become active");
    return editor;
}

inline QString condition(qint64 id)
{
    return QStringLiteral(" ID=") + QString::number(id);
}

inline QPushButton* button(QWidget* editor, const char* name)
{
    return editor->findChild<QPushButton*>(QString::fromLatin1(name));
}

inline double countRows(const QString& table, const QString& where = QString(), const QVariantList& params = {})
{
    QString sql = QStringLiteral("select count(*) from \"%1\"").arg(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    const RecordSet rs = gCurrentDb().OpenRecordset(sql, params);
    return rs.number(0, 0);
}

inline QString lastId(const QString& table)
{
    const RecordSet rs = gCurrentDb().OpenRecordset(QStringLiteral("select max(\"ID\") from \"%1\"").arg(table));
    return rs.text(0, 0);
}

inline QString cell(const QString& sql, const QVariantList& params = {})
{
    const RecordSet rs = gCurrentDb().OpenRecordset(sql, params);
    return rs.RecordCount() == 0 ? QStringLiteral("<no row>")
           : rs.isNull(0, 0)     ? QStringLiteral("<null>")
                                 : rs.text(0, 0);
}

inline qint64 insertRow(const QString& sql, const QVariantList& params, const QString& table)
{
    gCurrentDb().ExeSql(sql, params);
    return lastId(table).toLongLong();
}
