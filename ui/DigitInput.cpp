/*
 * Rewrites a line edit's text through foldDigits after every edit the user makes.
 */
#include "DigitInput.h"

#include "DigitFolding.h"

#include <QLineEdit>

namespace venor
{

    void foldDigitsWhileTyping(QLineEdit* edit)
    {
        // textEdited fires only for user edits, not for setText, so the rewrite below does not
        // trigger this handler again.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const QString folded = foldDigits(text);
            if (folded != text) {
                const int cursor = edit->cursorPosition(); // folding keeps every character's place
                edit->setText(folded);
                edit->setCursorPosition(cursor);
            }
        });
    }

} // namespace venor
