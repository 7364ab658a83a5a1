#pragma once

#include "InboxRepository.h"

#include <QString>
#include <QTimeZone>

#include <atomic>
#include <functional>

namespace venor
{

    class Database;
    class ServiceSoapClient;

    // The gateway account a pull reads for, as the settings hold it at the moment of the pull.
    struct PullAccount
    {
        QString user;
        QString password;
        QString lineNumber; // InternetLineNumber: the line the messages are stored under
        QString shared; // the line type text of the sign-in
        QTimeZone zone = InboxRepository::agencyZone(); // received times are stored in this zone
    };

    struct PullResult
    {
        enum class Status
        {
            Done, // every new message is stored
            SharedLine, // a shared line cannot receive; nothing was asked
            NoClient, // no zerev client this run; nothing was asked
            NoLine, // not signed in: no line to store under; nothing was asked
            Busy, // another pull was running; nothing was asked
            GatewayError, // the gateway reported an error; what was stored stays
            Failed, // a database or service error ended the pull; what was stored stays
            Stopped, // stopped on request between two messages
        };

        Status status = Status::Done;
        QString text; // the text shown for this result
        int stored = 0; // messages stored by this pull
        int known = 0; // messages another pull had stored already (not stored again)

        bool ok() const
        {
            return status == Status::Done;
        }
    };

    // Copies the messages the gateway received since the newest one stored for the current line
    // into T_sms_Inbox, one by one, and says how it went in the operator's words. Errors never
    // escape: a database or service failure becomes a Failed result with its own text. Without a
    // line (the sign-in has not succeeded) nothing is asked: a message is only ever stored under its
    // line, and the table's key of line and id stores it once, whichever process pulls it first.
    //
    // Only one pull runs at a time in the process (the periodic cycle's and the window's update
    // button's); a second one started meanwhile returns Busy at once without calling anything.
    class InboxPull
    {
    public:
        // Position and maximum of the window's progress bar.
        using Progress = std::function<void(int position, int maximum)>;

        static const QString kDoneText;
        static const QString kErrorHeading; // "خطای زیر رخ داده است:"
        // The account that may receive on a shared line.
        static const QString kExemptUser;

        static QString sharedLineText();
        static QString noClientText();
        static QString busyText();
        static QString noLineText();
        // A record whose ID is 0 or below is the gateway's error form: its Body when it has one,
        // otherwise the code's meaning (-4000 wrong user or password, -5000 charge ended).
        static QString recordErrorText(int id, const QString& body);
        // The text of a GetRecSMSCount error code -1 .. -5; empty for any other value.
        static QString countErrorText(int code);
        // The heading followed by the gateway's own description on the next line.
        static QString gatewayErrorText(const QString& body);
        // The text when the gateway answers a message number not above the one asked after.
        static QString notIncreasingText(qint64 asked, qint64 answered);

        // A line whose type text begins with "اشتراک" cannot receive, except for the exempt account.
        static bool refusesSharedLine(const QString& shared, const QString& user);

        // client may be null: there is no zerev client this run. stop, when given and set, ends the
        // fetch loop between two messages.
        static PullResult run(Database& db,
                              ServiceSoapClient* client,
                              const PullAccount& account,
                              const Progress& progress = {},
                              const std::atomic<bool>* stop = nullptr);
    };

} // namespace venor
