#include "windows/editors/record_window.h"

#include "common/prompts.h"
#include "data/record_condition.h"
#include "windows/support/access_keys.h"
#include "windows/support/window_utils.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

void RecordWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guardAltLetters();
    if (!m_activated) {
        m_activated = true;
        activate();
    }
}

std::optional<qint64> RecordWindow::recordConditionKey() const
{
    const QString condition = tagOf(this);
    if (condition.isEmpty())
        return std::nullopt;
    const std::optional<qint64> key = parseRecordCondition(condition);
    if (!key)
        ShowMsg(QStringLiteral("记录条件无效,无法读取记录!"), vbInformation);
    return key;
}

QLabel* RecordWindow::addRequiredNote(QBoxLayout* layout)
{
    auto* note = new QLabel(QStringLiteral("(*)为必填项"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    layout->addWidget(note);
    return note;
}

RecordWindow::EditorButtons RecordWindow::addEditorButtons(QBoxLayout* layout)
{
    const EditorButtons b{makeCommandButton(this, "cmdClose", QStringLiteral("关闭(&C)")),
                          makeCommandButton(this, "cmdAddNew", QStringLiteral("添加(&A)")),
                          makeCommandButton(this, "cmdSave", QStringLiteral("保存(&S)")),
                          makeCommandButton(this, "cmdDelData", QStringLiteral("删除(&D)"))};
    auto* row = new QHBoxLayout;
    for (QPushButton* button : {b.close, b.addNew, b.save, b.remove})
        row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    return b;
}
