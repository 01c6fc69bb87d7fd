#include "windows/editors/record_window.h"

#include "common/prompts.h"
#include "data/record_condition.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/access_keys.h"
#include "windows/support/window_utils.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

RecordWindow::RecordWindow(const QString& windowName, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(windowName);
    setWindowTitle(caption);
    setTag(this, QString());
}

void RecordWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guardAltLetters();
    if (!m_activated) {
        m_activated = true;
        activate();
    }
}

bool RecordWindow::takeRecordCondition()
{
    m_recordId.reset();
    const QString condition = tagOf(this);
    if (!condition.isEmpty()) {
        m_recordId = parseRecordCondition(condition);
        if (!m_recordId)
            ShowMsg(QStringLiteral("记录条件无效,无法读取记录!"), vbInformation);
    }
    if (!m_recordId) {
        for (QPushButton* button : {m_save, m_delete}) {
            if (button)
                button->setEnabled(false);
        }
    }
    return m_recordId.has_value();
}

bool RecordWindow::confirmDelete()
{
    if (usrCombo::refusalInProgress())
        return false;
    if (ShowMsg(QStringLiteral("是否删除该记录?"), vbYesNo + vbQuestion) != vbYes)
        return false;
    if (!isEditMode()) {
        ShowMsg(QStringLiteral("新增模式,无法删除指定记录!"), vbInformation);
        return false;
    }
    return true;
}

QLabel* RecordWindow::addRequiredNote(QBoxLayout* layout)
{
    auto* note = new QLabel(QStringLiteral("(*)为必填项"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    layout->addWidget(note);
    return note;
}

void RecordWindow::addEditorButtons(QBoxLayout* layout)
{
    m_close = makeCommandButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    m_addNew = makeCommandButton(this, "cmdAddNew", QStringLiteral("添加(&A)"));
    m_save = makeCommandButton(this, "cmdSave", QStringLiteral("保存(&S)"));
    m_delete = makeCommandButton(this, "cmdDelData", QStringLiteral("删除(&D)"));
    auto* row = new QHBoxLayout;
    for (QPushButton* button : {m_close, m_addNew, m_save, m_delete})
        row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

RecordFields& RecordWindow::makeFields(QList<EditorField> fields)
{
    m_fields.emplace(this, std::move(fields));
    return *m_fields;
}
