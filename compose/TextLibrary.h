#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace venor
{

    class Database;
    class DataModule;
    class SqlDialect;
    struct RuntimeSettings;

    // The library of stored message texts (P_SMS_TEXT) and the switch of the message-length limit:
    // every statement of the library, and the rules of its window, without widgets.
    namespace textlibrary
    {

        // One entry of the field list: its caption and the placeholder it appends.
        struct Field
        {
            QString caption;
            QString placeholder;
        };

        // The prompt that heads the type list and the field list.
        QString prompt();
        // The seven text types, in the order offered.
        QStringList types();
        // The thirteen fields, in the order of the field list (item 1 is fields().at(0)).
        const QList<Field>& fields();
        // The filter's items: "همه" followed by the seven types.
        QStringList filterItems();

        // The list statement; filterType empty (or "همه") lists every text. binds receives :p1.
        QString listSql(const QString& filterType, QVariantMap* binds);
        // The text with one blank and the placeholder of field item (1..13) appended; any other item
        // leaves the text as it is.
        QString appendField(const QString& text, int item);

        // The refusal of saving, or an empty text when it may be saved. typeIndex is the type list's
        // index (0 the prompt, -1 none or a typed text that is not an item).
        QString saveRefusal(const QString& text, int typeIndex);
        // The insert of a new text, its TextID the largest present plus 1 (1 in an empty table).
        QString insertSql(const SqlDialect& d);
        QString removeSql(); // :p1 the TextID
        // Adds the text as a new row. Throws venor::Error with the database's text.
        void save(const Database& db, const QString& text, const QString& type);

        // Deletes the text with that TextID. Throws venor::Error with the database's text.
        void remove(const Database& db, const QVariant& textId);

        // The maximum length of message texts for a limit flag: 252 when it is 1, 0 (none) otherwise.
        int maxLengthFor(int smsTextLimit);
        // Stores the length-limit flag (1 checked, 0 unchecked), re-opens QCompany and copies its
        // En_MsgTextLimit into settings.sms_text_limit. Throws venor::Error with the database's text.
        void storeLimit(DataModule& data, RuntimeSettings& settings, bool limited);

    } // namespace textlibrary
} // namespace venor
