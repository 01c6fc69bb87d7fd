#include "windows/support/window_utils.h"

#include "common/prompts.h"
#include "common/utilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>

QString tagOf(const QWidget* widget)
{
    return widget ? widget->property("Tag").toString() : QString();
}

void setTag(QWidget* widget, const QString& tag)
{
    widget->setProperty("Tag", tag);
}

namespace {

// The program's windows: the main window, dialogs (not the message boxes) and the child
// windows inside the main window.
QList<QWidget*> programWindows()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w))
            continue;
        if (qobject_cast<QMainWindow*>(w) || qobject_cast<QDialog*>(w))
            windows << w;
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            if (auto* area = main->findChild<QMdiArea*>()) {
                for (QMdiSubWindow* sub : area->subWindowList()) {
                    if (sub->widget())
                        windows << sub->widget();
                }
            }
        }
    }
    return windows;
}

bool isTextControl(QWidget* w, QString* text)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // The line edit inside a combo box is the combo's own.
        if (qobject_cast<QComboBox*>(w->parentWidget()))
            return false;
        *text = line->text();
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        *text = combo->currentText();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        *text = plain->toPlainText();
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        *text = rich->toPlainText();
        return true;
    }
    return false;
}

// The caption of the label that names the field, without its "(*)" mark and colon.
QString fieldCaption(const QWidget* field)
{
    const QWidget* window = field->window();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() != field)
            continue;
        QString caption = label->text();
        caption.remove(QStringLiteral("(*)"));
        caption.remove(QLatin1Char('&'));
        while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xFF1A)))
            caption.chop(1);
        return caption.trimmed();
    }
    return field->accessibleName();
}

} // namespace

void StampCaptions()
{
    const QString tag = GetCaptionTag();
    for (QWidget* w : programWindows()) {
        if (!w->windowTitle().contains(tag))
            w->setWindowTitle(w->windowTitle() + QLatin1Char('-') + tag);
    }
}

bool CheckRequired(const QList<QWidget*>& controlsInOrder)
{
    for (QWidget* w : controlsInOrder) {
        QString text;
        if (!isTextControl(w, &text) || tagOf(w) != QLatin1String("1") || !text.isEmpty())
            continue;
        const QString caption = fieldCaption(w);
        ShowMsg(caption.isEmpty() ? QStringLiteral("必填项,不允许为空!")
                                  : QStringLiteral("必填项 %1 不允许为空!").arg(caption),
                vbInformation);
        w->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool CheckRequired(QWidget* window)
{
    return CheckRequired(window->findChildren<QWidget*>());
}

void ClearControls(QWidget* window)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (!qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                line->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable())
                combo->setEditText(QString());
            else
                combo->setCurrentIndex(-1);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->clear();
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            rich->clear();
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->setChecked(false);
        } else if (auto* picker = qobject_cast<QDateTimeEdit*>(w)) {
            picker->setDateTime(currentDateTime());
        }
    }
}

void FitToMainWindow(QWidget* window)
{
    QWidget* frame = window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame = sub;
    if (auto* area = qobject_cast<QMdiArea*>(frame->parentWidget() ? frame->parentWidget()->parentWidget() : nullptr)) {
        frame->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            if (auto* area = main->findChild<QMdiArea*>()) {
                frame->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
                return;
            }
        }
    }
}

void PlaceInClientArea(QWidget* dialog)
{
    QWidget* opener = dialog->parentWidget();
    auto* main = opener ? qobject_cast<QMainWindow*>(opener->window()) : nullptr;
    if (!main || !main->isVisible())
        return;
    const QWidget* client = main->centralWidget() ? main->centralWidget() : main;
    const QRect area(client->mapToGlobal(QPoint(0, 0)), client->size());
    const int title = std::max(0, main->geometry().top() - main->frameGeometry().top());
    const int side = std::max(0, main->geometry().left() - main->frameGeometry().left());
    QSize size = dialog->size();
    if (size.height() > area.height() - title)
        size.setHeight(std::max(dialog->minimumSizeHint().height(), area.height() - title - side));
    const QPoint at(area.left() + side + std::max(0, (area.width() - 2 * side - size.width()) / 2),
                    area.top() + title + std::max(0, (area.height() - title - side - size.height()) / 2));
    dialog->setGeometry(QRect(at, size));
}

void SetTopMost(QWidget* window, int mode)
{
    if (mode != -1 && mode != -2)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, mode == -1);
    if (visible)
        window->show();
}

QPushButton* makeCommandButton(QWidget* parent, const char* objectName, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
