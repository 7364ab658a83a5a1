/*
 * An event filter that sets the keyboard layout through Platform whenever a watched widget gains
 * or loses focus.
 */
#include "KeyboardLayoutSwitcher.h"

#include "Platform.h"

#include <QEvent>
#include <QWidget>

namespace venor
{

    KeyboardLayoutSwitcher::KeyboardLayoutSwitcher(QObject* parent)
        : QObject(parent)
    {
    }

    void KeyboardLayoutSwitcher::watch(QWidget* latinBox)
    {
        latinBox->installEventFilter(this);
    }

    bool KeyboardLayoutSwitcher::eventFilter(QObject* watched, QEvent* event)
    {
        if (event->type() == QEvent::FocusIn) {
            Platform::instance().loadKeyboardLayout(Platform::KeyboardLayout::UsEnglish);
        } else if (event->type() == QEvent::FocusOut) {
            Platform::instance().loadKeyboardLayout(Platform::KeyboardLayout::Persian);
        }
        // The event is passed on and never consumed, so the watched boxes still receive their
        // focus events.
        return QObject::eventFilter(watched, event);
    }

} // namespace venor
