#pragma once

#include "SqlDialect.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace venor
{

    // How each row's message text ParamText is built: a dash, the editor text as it stands, or the
    // editor text with the placeholders replaced by the row's columns.
    enum class MessageStructure
    {
        Unspecified = 0,
        Fixed = 1,
        Parametric = 2
    };

    struct MessageSpec
    {
        MessageStructure structure = MessageStructure::Unspecified;
        QString text;
    };

    // The sources of a selection, each with its own substitution of the placeholders.
    enum class ParamForm
    {
        Party,
        OtherGroup,
        Policy,
        Instalment
    };

    // One selection statement, assembled line by line (lines joined by CR LF), with the values that
    // are bound by name when it opens. The editor text is always a bound value (":MSG_TEXT"), so any
    // character it holds reaches ParamText unchanged.
    class RecipientQuery
    {
    public:
        explicit RecipientQuery(const SqlDialect& dialect)
            : m_dialect(dialect)
        {
        }

        const SqlDialect& dialect() const
        {
            return m_dialect;
        }

        RecipientQuery& add(const QString& line)
        {
            m_lines << line;
            return *this;
        }
        RecipientQuery& bind(const QString& name, const QVariant& value)
        {
            m_binds.insert(name, value);
            return *this;
        }

        // " ,(case when B.MOB IS NULL then 0 ... end) BlockSts ": 1 for every number on the black list.
        RecipientQuery& addBlockSts();
        // The ParamText item (one line; the instalment form takes two) for the structure choice.
        RecipientQuery& addParamText(ParamForm form, const MessageSpec& message);
        // " left outer join T_SMS_BlackList B on <alias>.mob=B.mob "
        RecipientQuery& addBlackListJoin(const QString& alias);

        const QStringList& lines() const
        {
            return m_lines;
        }
        const QVariantMap& binds() const
        {
            return m_binds;
        }
        QString sql() const
        {
            return m_lines.join(QStringLiteral("\r\n"));
        }

    private:
        SqlDialect m_dialect;
        QStringList m_lines;
        QVariantMap m_binds;
    };

} // namespace venor
