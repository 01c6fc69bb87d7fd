#include "windows/support/popup_escape.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

class PopupEscape final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Offered as a shortcut while a popup is open: taken back as a plain key, which the
        // popup then gets and closes on.
        if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget() &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keepEscapeForPopups()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new PopupEscape(qApp));
}
