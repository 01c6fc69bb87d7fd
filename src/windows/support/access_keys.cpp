#include "windows/support/access_keys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {

class AccessKeyFilter final : public QObject
{
public:
    explicit AccessKeyFilter(QWidget* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::AltModifier)
            return false;
        QAbstractButton* button = buttonFor(key->key());
        if (!button)
            return false;
        // Claiming the override turns the key into an ordinary key press, which lands here too.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            button->animateClick();
        return true;
    }

private:
    QAbstractButton* buttonFor(int key) const
    {
        for (QAbstractButton* b : m_window->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(b->text());
            if (!mnemonic.isEmpty() && (mnemonic[0].toCombined() & ~Qt::KeyboardModifierMask) == key)
                return b;
        }
        return nullptr;
    }

    QWidget* m_window;
};

} // namespace

void giveAccessKeysPriority(QWidget* window)
{
    auto* filter = new AccessKeyFilter(window);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(filter);
}
