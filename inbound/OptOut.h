#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace venor
{

    class SqlDialect;

    class Database;
    struct ReplyAccount;

    // Sends one reply text to one number (see ReplySender in AutoResponder.h).
    using OptOutSender = std::function<
        QStringList(const ReplyAccount& account, const QString& number, const QString& text, QString& error)>;

    // What one opt-out round did.
    struct OptOutRound
    {
        int optedOut = 0; // messages that asked to hear no more, black-listed now
        int confirmed = 0; // confirmations sent
        int waiting = 0; // left for after a sign-in (a confirmation is configured, user_sts is not 1)
        int notMobile = 0; // opt-outs from a sender that is no mobile number: recorded, nothing listed
        int uncertain = 0; // confirmations whose send ended without a clear answer
        QStringList gatewayErrors;
        QString error; // the database or service error that ended the round
    };

    // Opt-out by reply: a received message whose whole text is one of the opt-out words puts its
    // sender on the black list (T_SMS_BlackList, in the form the lists compare, "09..."), records
    // the message, the sender and the word in T_Sms_Opt_Out, and, when a confirmation text is set,
    // answers once. The message secretary never answers such a message.
    //
    // Texts are compared after trimming, with Persian and Arabic-Indic digits read as Latin ones,
    // without blanks and zero-width non-joiners, Latin letters in any case: "لغو ۱۱" is "لغو11".
    // The key of T_Sms_Opt_Out on the message decides between two cycles at once: one of them
    // lists and confirms, the other leaves the message. The confirmation is claimed in the send
    // ledger under the message like a secretary's reply, so it goes out at most once; a number
    // that was on the black list already gets none (two auto-responders never answer each other).
    class OptOut
    {
    public:
        static QStringList defaultWords(); // "لغو", "11", "لغو11", "stop"
        // The name written beside a number it black-lists.
        static QString blackListName(); // "لغو با پیامک"
        // Received messages of the last so many days are looked at.
        static constexpr int kDefaultDays = 7;

        explicit OptOut(QStringList words = defaultWords(), QString confirmation = {}, int days = kDefaultDays);

        void setWords(const QStringList& words);
        void setConfirmation(const QString& text)
        {
            m_confirmation = text;
        }
        void setDays(int days)
        {
            m_days = days;
        }
        void setWorkstation(const QString& name)
        {
            m_workstation = name;
        }
        const QString& confirmation() const
        {
            return m_confirmation;
        }

        // The text as it is compared.
        static QString normalized(const QString& text);
        // True when the text, normalized, is one of the words.
        bool isOptOut(const QString& text) const;
        // A received sender in the form the black list and the lists compare: "09121234567" for
        // "+989121234567", "989121234567", "00989121234567", "9121234567" and "09121234567" (Persian
        // digits too, blanks and dashes ignored); empty for anything else.
        static QString listNumber(const QString& from);

        // Makes T_Sms_Opt_Out on SQLite when missing.
        static void ensureTable(Database& db);
        // The condition, for a statement over T_sms_Inbox, that a message opted out.
        static QString optedOutCondition(const QString& inboxIdColumn);
        // The received messages of the last :days days no longer than :longest, not yet recorded;
        // one message's record (:id, :mob, :word, :day, :time); whether :mob is black-listed.
        static QString candidatesSql(const SqlDialect& d);
        static QString insertSql();
        static QString blackListedSql();

        // One round over the received messages of the last days not yet recorded. Never throws: an
        // error ends the round and is reported. Without a sender nothing is confirmed.
        OptOutRound run(Database& db,
                        const ReplyAccount& account,
                        const OptOutSender& sender,
                        const std::atomic<bool>* stop = nullptr) const;

    private:
        QStringList m_words; // normalized
        QString m_confirmation;
        int m_days;
        QString m_workstation;
    };

} // namespace venor
