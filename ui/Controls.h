#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace venor::ui
{

    // The controls every window builds, each under its object name (the name tests and the
    // accessibility tree find it by), in one order of arguments: name, text, parent.

    // Whether Enter pressed in a box of the window may press the button (a dialog's buttons are
    // pressed by it unless told otherwise).
    enum class EnterKey
    {
        MayPress,
        NeverPresses
    };
    QPushButton* button(const char* name, const QString& caption, QWidget* parent, EnterKey enter = EnterKey::MayPress);

    // What a box is typed with: Persian text (right to left, the Persian keyboard), or numbers and
    // dates (Persian and Arabic-Indic digits become 0-9 as they are typed; a memo holds text only).
    enum class Typed
    {
        Anything,
        PersianText,
        Digits
    };
    QLineEdit* edit(const char* name, QWidget* parent, Typed typed = Typed::Anything);
    QPlainTextEdit* memo(const char* name, QWidget* parent, Typed typed = Typed::Anything);

    // A label; name may be null for a caption no one looks up.
    QLabel* label(const char* name, const QString& text, QWidget* parent);

} // namespace venor::ui
