#pragma once

#include "Gateway.h"

namespace venor
{

    // The gateways served by the companion program (Sms-ir, Asanak, Ghasedak, ...): nothing is sent
    // from here; the whole list goes to T_Outbox in one transaction and the companion program sends
    // it (CompanionHandoff). Of them only Ghasedak counts as signed in at start-up.
    class CompanionGateway : public Gateway
    {
    public:
        CompanionGateway(QString key, bool signedInWithoutAsking)
            : Gateway(std::move(key))
            , m_signedInWithoutAsking(signedInWithoutAsking)
        {
        }

        bool viaCompanion() const override
        {
            return true;
        }
        void signIn(GatewaySession& session) override;

    private:
        bool m_signedInWithoutAsking;
    };

} // namespace venor
