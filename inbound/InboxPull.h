#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace venor {

class Database;
class ServiceSoapClient;

// The gateway account a pull reads for, as the settings hold it at the moment of the pull.
struct PullAccount
{
    QString user;
    QString password;
    QString lineNumber; // InternetLineNumber: the line the messages are stored under
    QString shared;     // the line type text of the sign-in
};

struct PullResult
{
    enum class Status {
        Done,         // every new message is stored
        SharedLine,   // a shared line cannot receive; nothing was asked
        NoClient,     // no zerev client this run; nothing was asked
        Busy,         // another pull was running; nothing was asked
        GatewayError, // the gateway reported an error; what was stored stays
        Failed,       // a database or service error ended the pull; what was stored stays
        Stopped,      // stopped on request between two messages
    };

    Status status = Status::Done;
    QString text;   // the text shown for this result
    int stored = 0; // messages stored by this pull

    bool ok() const { return status == Status::Done; }
};

// Copies the messages the gateway received since the newest one stored for the current line
// into T_sms_Inbox, one by one, and says how it went in the operator's words. Errors never
// escape: a database or service failure becomes a Failed result with its own text.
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
    static PullResult run(Database& db, ServiceSoapClient* client, const PullAccount& account,
                          const Progress& progress = {}, const std::atomic<bool>* stop = nullptr);
};

} // namespace venor
