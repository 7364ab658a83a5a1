#pragma once

#include "GatewaySignIn.h"

#include <optional>

namespace venor
{

    struct RuntimeSettings;

    // The periodic cycle needs the line the sign-in reads (GetUserInfo). When the start-up's sign-in
    // did not get it (the gateway was unreachable, GetUserInfo failed) each tick signs in again
    // before it pulls, until it has the line; a clear refusal (wrong user or password, the yearly
    // charge ended) is not asked again. Only the zerev gateway receives messages.
    class CycleSignIn
    {
    public:
        static bool needed(const RuntimeSettings& settings);
        // Signs in again when needed(); returns the sign-in's outcome when it ran.
        static std::optional<SignInOutcome> renewIfNeeded(RuntimeSettings& settings);
    };

} // namespace venor
