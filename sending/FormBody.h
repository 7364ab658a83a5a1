#pragma once

#include <QByteArray>
#include <QString>

namespace venor
{

    // An application/x-www-form-urlencoded body built line by line, in order. Names and values are
    // percent-encoded as UTF-8: ASCII letters, digits and "*", "-", ".", "_" stay as they are, a
    // space becomes "+", every other byte becomes %XX. Lines are joined with "&".
    class FormBody
    {
    public:
        // name=value, each part encoded.
        FormBody& add(const QString& name, const QString& value);
        // A whole line: split at its first "=" like a field, or encoded as a whole without one.
        FormBody& addLine(const QString& line);

        const QByteArray& bytes() const
        {
            return m_bytes;
        }

        static QByteArray encode(const QString& text);

    private:
        void append(const QByteArray& encoded);

        QByteArray m_bytes;
        bool m_empty = true;
    };

} // namespace venor
