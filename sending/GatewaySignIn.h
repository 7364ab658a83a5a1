#pragma once

#include <QString>

namespace venor
{

    class GatewaySession;
    struct RuntimeSettings;

    // What the start-up shows after signing in, and whether it goes on to the credit check.
    struct SignInOutcome
    {
        enum class Box
        {
            None,
            Warning,
            Information,
            Error
        };

        Box box = Box::None;
        QString text; // the text of that box
        bool runCreditCheck = false; // user_sts is 1 and nothing failed
    };

    // The gateway sign-in of start-up: the internet check, then the sign-in of the session's gateway,
    // writing the sign-in state, the line and the account facts into the session.
    // It shows nothing itself and never throws: a failed service call comes back as an error box
    // with the failure's own text, and the rest of start-up is to be skipped.
    class GatewaySignIn
    {
    public:
        static const QString kNoInternet;
        static const QString kWrongUserOrPassword;
        static const QString kChargeEnded;
        // The payamresan line that messages are sent from.
        static const QString kPayamresanLineNumber;

        static SignInOutcome run(GatewaySession& session);
        // The same over the process's record: a session made from it and written back to it.
        static SignInOutcome run(RuntimeSettings& settings);
    };

} // namespace venor
