#include "windows/support/access_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

const char* const kPriorityProperty = "accessKeysFirst";

QAbstractButton* buttonFor(const QWidget* window, int key)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled())
            continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(b->text());
        if (!mnemonic.isEmpty() && static_cast<int>(mnemonic[0].toCombined() & ~Qt::KeyboardModifierMask) == key)
            return b;
    }
    return nullptr;
}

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
    QAbstractButton* buttonFor(int key) const { return ::buttonFor(m_window, key); }

    QWidget* m_window;
};

// Runs before every widget's own filters: a key press that reaches it unclaimed by a shortcut
// (a menu or a button's access key) would otherwise type its letter.
class AltLetterGuard final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        // An open menu takes Alt+letter as its item's access key (Alt held after Alt+F).
        if (qobject_cast<QMenu*>(watched) || qobject_cast<QMenuBar*>(watched))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        if (key->text().isEmpty() || !key->text().at(0).isPrint())
            return false;
        // A window whose buttons take their keys first clicks them on this very key press.
        for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            if (w->property(kPriorityProperty).toBool() && buttonFor(w, key->key()))
                return false;
        }
        return true;
    }
};

} // namespace

void guardAltLetters()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new AltLetterGuard(qApp));
}

void giveAccessKeysPriority(QWidget* window)
{
    guardAltLetters();
    window->setProperty(kPriorityProperty, true);
    auto* filter = new AccessKeyFilter(window);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(filter);
}
