#pragma once

#include <QString>
#include <stdexcept>

namespace venor
{

    // The one error type of the core. It carries the text to show the operator as it stands:
    // the database's or the gateway's own message, or one of the system's Persian messages.
    class Error : public std::runtime_error
    {
    public:
        explicit Error(const QString& message)
            : std::runtime_error(message.toStdString())
            , m_message(message)
        {
        }

        const QString& message() const
        {
            return m_message;
        }

    private:
        QString m_message;
    };

    // A typed date part that is not a decimal number: the caller reports it like any other error.
    class ConversionError : public Error
    {
    public:
        using Error::Error;
    };

    // The error of a typed text that should have been a whole number (a count, a date part, a range end).
    inline ConversionError notAWholeNumber(const QString& text)
    {
        return ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }

} // namespace venor
