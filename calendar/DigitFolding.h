#pragma once

#include <QString>

namespace venor
{

    // The text with Persian (U+06F0..U+06F9) and Arabic-Indic (U+0660..U+0669) digits replaced by
    // 0-9: a Persian keyboard types the former, some others the latter, and both are digits the
    // operator means as numbers.
    inline QString foldDigits(QString text)
    {
        for (QChar& c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x06F0 && u <= 0x06F9) {
                c = QChar(char16_t(u'0' + (u - 0x06F0)));
            } else if (u >= 0x0660 && u <= 0x0669) {
                c = QChar(char16_t(u'0' + (u - 0x0660)));
            }
        }
        return text;
    }

} // namespace venor
