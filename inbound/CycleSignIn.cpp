/*
 * Signs in again from the periodic cycle only when the gateway's sign-in gives the line and the
 * line is still unknown or never answered.
 */
#include "CycleSignIn.h"

#include "Gateway.h"
#include "RuntimeSettings.h"

namespace venor
{

    bool CycleSignIn::needed(const RuntimeSettings& settings)
    {
        // A gateway whose sign-in never reports the line never needs a renewal.
        if (!makeGateway(settings.sms_company)->signInGivesTheLine()) {
            return false;
        }
        // 0: never answered (-4000 and -5000 are the gateway's clear refusals).
        return settings.user_sts == 0 || settings.InternetLineNumber.trimmed().isEmpty();
    }

    std::optional<SignInOutcome> CycleSignIn::renewIfNeeded(RuntimeSettings& settings)
    {
        if (!needed(settings)) {
            return std::nullopt;
        }
        return GatewaySignIn::run(settings);
    }

} // namespace venor
