#pragma once

#include "ParsGreenGateway.h"
#include "ZerevGateway.h"

#include <QString>

namespace venor
{

    class GatewaySession;
    struct RuntimeSettings;

    // What one credit check found; the window turns it into the balloon under the status bar.
    struct CreditCheckResult
    {
        enum class Outcome
        {
            Ok,
            LowCredit,
            RefusedCode
        };

        Outcome outcome = Outcome::Ok;
        // The balloon's text for this outcome; empty when nothing is to be shown.
        QString balloonText() const;
    };

    // The credit check of the current gateway ("بررسی اعتبار"): the session's gateway is asked for
    // the remaining credit, which is kept in messages (zerev's rials shown as messages of 16.9, below
    // 80 is low; payamresan's as they come; ParsGreen's from the profile service, where a refused
    // signature leaves the figure as it was). A gateway without a credit is not asked. A failing
    // call throws venor::Error with the gateway's or the transport's own text, and the credit keeps
    // its previous value.
    class CreditCheck
    {
    public:
        static constexpr double kCreditPerMessage = ZerevGateway::kCreditPerMessage;
        static constexpr int kLowCreditMessages = ZerevGateway::kLowCreditMessages;
        static constexpr int kRefusedSignature = ParsGreenGateway::kRefusedSignature;

        static const QString kRefusedCodeText;

        // The number of messages a zerev credit pays for: 0 or less counts as 1 before dividing.
        static double messagesForCredit(int credit);

        static CreditCheckResult run(GatewaySession& session);
        // The same over the process's record: a session made from it and written back to it.
        static CreditCheckResult run(RuntimeSettings& settings);

        // The balloon's last line: the supplier's web address and support telephone. The
        // installation names them (Support.txt beside ServerName.txt); until then a neutral line.
        static QString supportLine();
        static void setSupportLine(const QString& line);
        // Reads line 1 of folder/Support.txt into the support line when the file exists.
        static void loadSupportLine(const QString& folder);
    };

} // namespace venor
