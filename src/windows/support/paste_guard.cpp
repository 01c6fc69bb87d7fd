#include "windows/support/paste_guard.h"

#include "common/prompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace {

// How many characters of an insertion the line edit will drop, as things stand before it.
int droppedBy(const QLineEdit& edit, const QString& inserted)
{
    const qsizetype after = edit.text().size() - edit.selectedText().size() + inserted.size();
    return after > edit.maxLength() ? static_cast<int>(after - edit.maxLength()) : 0;
}

// Told once the insertion has happened, so the message shows what the box now holds.
void tellLater(QLineEdit* edit, int dropped)
{
    if (dropped <= 0)
        return;
    QPointer<QLineEdit> box(edit);
    QTimer::singleShot(0, edit, [box, dropped] {
        if (box)
            ShowMsg(pasteCutMessage(box->maxLength(), dropped), vbInformation);
    });
}

class PasteGuard final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || edit->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
                tellLater(edit, droppedBy(*edit, QGuiApplication::clipboard()->text()));
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
                QGuiApplication::clipboard()->supportsSelection())
                tellLater(edit, droppedBy(*edit, QGuiApplication::clipboard()->text(QClipboard::Selection)));
            break;
        case QEvent::Drop:
            if (const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData())
                tellLater(edit, droppedBy(*edit, data->text()));
            break;
        case QEvent::ContextMenu:
            return contextMenu(edit, static_cast<QContextMenuEvent*>(event));
        default:
            break;
        }
        return false;
    }

private:
    // The line edit's own menu. Its actions carry no names, so a paste is known by its result:
    // the text the paste would leave, the clipboard cut to fit.
    static bool contextMenu(QLineEdit* edit, QContextMenuEvent* event)
    {
        QMenu* menu = edit->createStandardContextMenu();
        if (!menu)
            return false;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QString clip = QGuiApplication::clipboard()->text();
        const int dropped = droppedBy(*edit, clip);
        if (dropped > 0) {
            QString pasted = edit->text();
            const qsizetype selected = edit->selectedText().size();
            const int at = selected > 0 ? edit->selectionStart() : edit->cursorPosition();
            pasted.remove(at, selected);
            pasted.insert(at, clip.left(edit->maxLength() - pasted.size()));
            QPointer<QLineEdit> box(edit);
            // The line edit changes only after the menu has said which action was chosen.
            QObject::connect(menu, &QMenu::triggered, edit, [box, pasted, dropped] {
                QTimer::singleShot(0, box, [box, pasted, dropped] {
                    if (box && box->text() == pasted)
                        ShowMsg(pasteCutMessage(box->maxLength(), dropped), vbInformation);
                });
            });
        }
        menu->popup(event->globalPos());
        return true;
    }
};

} // namespace

QString pasteCutMessage(int kept, int dropped)
{
    return QStringLiteral("粘贴的文字太长: 这个输入框最多只能放%1个字符, 后面的%2个字符没有粘贴进来!")
        .arg(kept)
        .arg(dropped);
}

void installPasteGuard(QApplication& app)
{
    app.installEventFilter(new PasteGuard(&app));
}
