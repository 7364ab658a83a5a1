/*
 * Implements a gateway with no sign-in exchange. It marks the session signed in and passes each
 * batch's numbers, per-number texts and date to a provider adapter. An id of "-1" is read as not
 * confirmed.
 */
#include "AtlasSoftGateway.h"

#include "GatewaySession.h"
#include "ProviderAdapters.h"
#include "SendCore.h"
#include "SentLog.h"

namespace venor
{

    void AtlasSoftGateway::signIn(GatewaySession& session)
    {
        session.signInState = 1;
    }

    GatewayAnswer AtlasSoftGateway::send(GatewaySession& session, const GatewayBatch& batch)
    {
        const AdapterResult result =
            ProviderAdapters::SendSms_AtlasSoft(session.account(), batch.texts, batch.numbers, batch.date);
        // The adapter's ids and notices pass through as they came. The reason is left empty.
        return {result.ids, result.notices, {}};
    }

    IdKind AtlasSoftGateway::idKind(const QString& id) const
    {
        // The id is trimmed first, so "-1" with surrounding spaces is also unconfirmed. Any other
        // id falls back to the base rule.
        if (id.trimmed() == QLatin1String("-1")) {
            return IdKind::NotConfirmed;
        }
        return Gateway::idKind(id);
    }

    SentBy AtlasSoftGateway::sentBy(const GatewaySession& session) const
    {
        return {SentLog::kAtlasSoftSender, session.account().user};
    }

    QString AtlasSoftGateway::singleSentNotice(const QString& id) const
    {
        return idKind(id) == IdKind::NotConfirmed ? SendCore::notConfirmedNotice(id) : SendCore::successNotice(id);
    }

} // namespace venor
