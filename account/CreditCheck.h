#pragma once

#include <QString>

namespace venor {

struct RuntimeSettings;

// What one credit check found; the window turns it into the balloon under the status bar.
struct CreditCheckResult
{
    enum class Outcome { Ok, LowCredit, RefusedCode };

    Outcome outcome = Outcome::Ok;
    // The balloon's text for this outcome; empty when nothing is to be shown.
    QString balloonText() const;
};

// The credit check of the current gateway ("بررسی اعتبار"). It asks the gateway named by
// sms_company for the remaining credit and stores it in Etebar, in messages:
//   "zerev"                    GetRemainingCredit / 16.9, rounded half to even; below 80 is low
//   "payamresan"               GeCredit, as it comes
//   "ParsGreen", "parsgreen"   the profile service's GetCredit, rounded half to even; -64 means
//                              the account's signature was refused and Etebar stays as it was
//   any other key              nothing is asked, Etebar stays as it was
// The ParsGreen branch answers to both spellings: start-up signs in under "ParsGreen" and the
// settings list offers that spelling, so the lower-case key alone would leave a ParsGreen account
// showing the start value of 1 message for ever.
//
// A client that start-up did not create (the key was changed in the settings since) is created
// here on first use. A failing call throws venor::Error with the gateway's or the transport's own
// text, and Etebar keeps its previous value.
class CreditCheck
{
public:
    static constexpr double kCreditPerMessage = 16.9;
    static constexpr int kLowCreditMessages = 80;
    static constexpr int kRefusedSignature = -64;

    static const QString kRefusedCodeText;

    // The number of messages a zerev credit pays for: 0 or less counts as 1 before dividing.
    static double messagesForCredit(int credit);

    static CreditCheckResult run(RuntimeSettings& settings);

    // The balloon's last line: the supplier's web address and support telephone. The
    // installation names them (Support.txt beside ServerName.txt); until then a neutral line.
    static QString supportLine();
    static void setSupportLine(const QString& line);
    // Reads line 1 of folder/Support.txt into the support line when the file exists.
    static void loadSupportLine(const QString& folder);
};

} // namespace venor
