#include "windows/support/widget_prompts.h"

#include "common/prompts.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

int showMessageBox(const QString& prompt, int buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(GetCaptionTag());
    box.setText(prompt);
    switch (buttons & 0xF0) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    if ((buttons & 0x0F) == vbRetryQuitElsewhere) {
        QPushButton* retry = box.addButton(QStringLiteral("重试(&R)"), QMessageBox::AcceptRole);
        QPushButton* quit = box.addButton(QStringLiteral("退出(&Q)"), QMessageBox::RejectRole);
        QPushButton* elsewhere = box.addButton(QStringLiteral("另选数据库位置(&E)..."), QMessageBox::ActionRole);
        box.setDefaultButton(retry);
        box.setEscapeButton(quit);
        box.exec();
        if (box.clickedButton() == static_cast<QAbstractButton*>(elsewhere))
            return vbElsewhere;
        return box.clickedButton() == static_cast<QAbstractButton*>(retry) ? vbRetry : vbQuit;
    }
    if ((buttons & 0x0F) == vbYesNoCancel) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        QPushButton* cancel = box.addButton(QStringLiteral("取消(&C)"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == static_cast<QAbstractButton*>(yes))
            return vbYes;
        return box.clickedButton() == static_cast<QAbstractButton*>(no) ? vbNo : vbCancel;
    }
    const bool yesNo = (buttons & 0x0F) == vbYesNo;
    if (yesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        return box.clickedButton() == static_cast<QAbstractButton*>(yes) ? vbYes : vbNo;
    }
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
    return vbOK;
}

std::optional<QString> showInputBox(const QString& prompt, const QString& title, const QString& text,
                                    const QStringList& choices)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    if (!choices.isEmpty()) {
        // Only what is offered can be chosen.
        dialog.setComboBoxItems(choices);
        dialog.setComboBoxEditable(false);
    }
    dialog.setTextValue(text);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    dialog.resize(480, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

void installWidgetPrompts()
{
    PromptHandlers handlers;
    handlers.message = showMessageBox;
    handlers.input = showInputBox;
    setPromptHandlers(handlers);
}
