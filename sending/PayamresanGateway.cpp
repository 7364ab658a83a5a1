/*
 * Signs in by renewing the session's Payamresan client and fixing the sending line, then uses the
 * account's user and password for the credit and send calls. The numeric ids from a send are
 * turned into strings in the order they are returned.
 */
#include "PayamresanGateway.h"

#include "GatewaySession.h"
#include "SmsV1SoapClient.h"

namespace venor
{

    const QString PayamresanGateway::kLineNumber = QStringLiteral("30005088001234");

    void PayamresanGateway::signIn(GatewaySession& session)
    {
        // send reads session.lineNumber, so signIn has to run before any send.
        session.renewPayamresan();
        session.signInState = 1;
        session.lineNumber = kLineNumber;
    }

    CreditReading PayamresanGateway::credit(GatewaySession& session)
    {
        const Account& a = session.account();
        CreditReading reading;
        reading.asked = true;
        reading.messages = session.payamresan().GeCredit(a.user, a.password);
        return reading;
    }

    GatewayAnswer PayamresanGateway::send(GatewaySession& session, const GatewayBatch& batch)
    {
        const Account& a = session.account();
        // Only the first text goes out, to all the batch's numbers from one call.
        const QList<qint64> ids = session.payamresan().SendMessage(
            a.user, a.password, batch.texts.value(0), batch.numbers, session.lineNumber, 1, 0);
        GatewayAnswer answer;
        for (qint64 id : ids) {
            answer.ids << QString::number(id);
        }
        return answer;
    }

} // namespace venor
