/*
 * Marks the session signed in only for a gateway constructed to count as signed in without asking.
 */
#include "CompanionGateway.h"

#include "GatewaySession.h"

namespace venor
{

    void CompanionGateway::signIn(GatewaySession& session)
    {
        if (m_signedInWithoutAsking) {
            session.signInState = 1;
        }
    }

} // namespace venor
