#include "windows/editors/customer_editor.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/fitness_tables.h"
#include "data/session.h"
#include "windows/editors/linked_fields.h"
#include "windows/editors/master_editors.h"

CustomerEditor::CustomerEditor(QWidget* parent) : EditorWindow(customerEditor(), parent) {}

bool CustomerEditor::checkMore()
{
    LinkedFields* group = linkedGroup(standing::table);
    if (!group)
        return true;
    RecordFields& f = group->fields();
    QString now = f.trimmedText(standing::banned);
    if (now.isEmpty())
        now = standing::no;
    if (now != standing::yes && now != standing::no) {
        ShowMsg(QStringLiteral("禁止租车 只能选择 是 或 否!"), vbInformation);
        f.control(standing::banned)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const bool wasBanned = group->loadedText(standing::banned) == standing::yes;
    if (now == standing::yes && !wasBanned) {
        const std::optional<QString> reason =
            InputBox(QStringLiteral("请输入禁止该客户租车的原因:"), QStringLiteral("禁止租车"), QString());
        if (!reason)
            return false;
        if (reason->trimmed().isEmpty()) {
            ShowMsg(QStringLiteral("禁止租车必须填写原因!"), vbInformation);
            f.control(standing::banned)->setFocus(Qt::OtherFocusReason);
            return false;
        }
        f.setText(standing::banReason, reason->trimmed());
        f.setText(standing::bannedAt, formatDateTime(currentDateTime()));
        f.setText(standing::bannedBy, gUserName);
    } else if (now == standing::no && wasBanned) {
        for (const QString& column : {standing::banReason, standing::bannedAt, standing::bannedBy})
            f.setText(column, QString());
    }
    return true;
}
