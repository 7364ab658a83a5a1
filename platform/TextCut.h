#pragma once

#include <QString>

namespace venor
{

    // The longest start of text that fits in `length` UTF-16 units (a column's width on the server)
    // without splitting a character: a surrogate pair is kept whole or left out whole, so an emoji at
    // the edge never leaves half of itself behind.
    inline QString cutToLength(const QString& text, qsizetype length)
    {
        if (length <= 0) {
            return {};
        }
        if (text.size() <= length) {
            return text;
        }
        qsizetype end = length;
        if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) {
            --end;
        }
        return text.left(end);
    }

} // namespace venor
