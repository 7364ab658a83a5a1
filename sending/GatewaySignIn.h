#pragma once

#include <QString>

namespace venor {

struct RuntimeSettings;

// What the start-up shows after signing in, and whether it goes on to the credit check.
struct SignInOutcome
{
    enum class Box { None, Warning, Information, Error };

    Box box = Box::None;
    QString text;                // the text of that box
    bool runCreditCheck = false; // user_sts is 1 and nothing failed
};

// The gateway sign-in of start-up: the internet check, then the sign-in by the exact
// ProviderKey, writing user_sts, the account facts and the gateway clients into the settings.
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

    static SignInOutcome run(RuntimeSettings& settings);
};

} // namespace venor
