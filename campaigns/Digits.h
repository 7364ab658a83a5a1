#pragma once

#include <QString>

namespace venor {

// The text with Persian (U+06F0..) and Arabic-Indic (U+0660..) digits replaced by 0-9: the
// operator may type either on a Persian keyboard.
inline QString latinDigits(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9) {
            c = QChar(u'0' + (u - 0x06F0));
        } else if (u >= 0x0660 && u <= 0x0669) {
            c = QChar(u'0' + (u - 0x0660));
        }
    }
    return text;
}

} // namespace venor
