/*
 * Maps the generic gateway steps onto the ServiceSoap client the session holds. Sign-in stores the
 * login state, the account facts and the line; credit turns rials into messages; send passes one
 * batch to SendBulkSMS.
 */
#include "ZerevGateway.h"

#include "GatewaySession.h"

#include <cmath>

namespace venor
{

    double ZerevGateway::messagesForCredit(int credit)
    {
        const double value = credit <= 0 ? 1.0 : double(credit);
        // For example, a credit of 169 gives 10 messages, and a credit of 0 counts as 1 and gives
        // 0. nearbyint follows the current rounding mode, which by default sends halves to even.
        return std::nearbyint(value / kCreditPerMessage);
    }

    void ZerevGateway::signIn(GatewaySession& session)
    {
        const Account& a = session.account();
        ServiceSoapClient& client = session.renewZerev();
        QString description;
        session.signInState = client.UserLogIn(a.user, a.password, description);
        // The facts are asked for whatever the sign-in said; the result code is not used.
        ServiceSoapClient::UserInfo info;
        client.GetUserInfo(a.user, a.password, info);
        session.facts = info;
        session.lineNumber = info.InternetLineNumber;
    }

    CreditReading ZerevGateway::credit(GatewaySession& session)
    {
        const Account& a = session.account();
        CreditReading reading;
        reading.asked = true;
        reading.messages = messagesForCredit(session.zerev().GetRemainingCredit(a.user, a.password));
        // For example, 1343 gives 79.47, rounded to 79, which is low; 1344 gives 79.53, rounded to
        // 80, which is not.
        reading.low = reading.messages < kLowCreditMessages;
        return reading;
    }

    GatewayAnswer ZerevGateway::send(GatewaySession& session, const GatewayBatch& batch)
    {
        const Account& a = session.account();
        GatewayAnswer answer;
        // Only the batch's first text is sent, and value(0) gives an empty text when there is
        // none. The service's reason comes back through answer.reason.
        answer.ids =
            session.zerev().SendBulkSMS(a.user, a.password, batch.numbers, batch.texts.value(0), answer.reason);
        return answer;
    }

    SentBy ZerevGateway::sentBy(const GatewaySession& session) const
    {
        return {session.lineNumber, session.account().user};
    }

} // namespace venor
