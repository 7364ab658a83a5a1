/*
 * Builds a form-urlencoded body. encode() percent-encodes the UTF-8 bytes, add() and addLine()
 * encode one field, and append() puts "&" before every field but the first.
 */
#include "FormBody.h"

namespace venor
{

    QByteArray FormBody::encode(const QString& text)
    {
        static const char hex[] = "0123456789ABCDEF";
        const QByteArray utf8 = text.toUtf8();
        QByteArray out;
        // Three bytes per input byte is the most any byte can take (%XX).
        out.reserve(utf8.size() * 3);
        for (const char c : utf8) {
            // Cast to unsigned so that bytes above 0x7F, which every non-ASCII character becomes
            // in UTF-8, index the hex table without going negative.
            const auto b = static_cast<unsigned char>(c);
            if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' || b == '-'
                || b == '.' || b == '_') {
                out.append(c);
            } else if (b == ' ') {
                out.append('+');
            } else {
                out.append('%');
                out.append(hex[b >> 4]);
                out.append(hex[b & 0x0F]);
            }
        }
        return out;
    }

    FormBody& FormBody::add(const QString& name, const QString& value)
    {
        append(encode(name) + '=' + encode(value));
        return *this;
    }

    FormBody& FormBody::addLine(const QString& line)
    {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            append(encode(line));
            return *this;
        }
        // Only the first "=" splits. "a=b=c" becomes name "a" and value "b=c", whose "=" is
        // encoded as %3D.
        return add(line.left(eq), line.mid(eq + 1));
    }

    void FormBody::append(const QByteArray& encoded)
    {
        // A flag is used instead of m_bytes.isEmpty(), so an empty first line still counts and the
        // next field gets its "&".
        if (!m_empty) {
            m_bytes.append('&');
        }
        m_bytes.append(encoded);
        m_empty = false;
    }

} // namespace venor
