/*
 * Runs the start-up sign-in and turns its result into the box to show. The session-based run
 * checks the internet, then lets the session's gateway sign in. It maps the resulting signInState
 * onto a box and decides whether the credit check follows. The settings-based run wraps this in a
 * session built from the record and writes the session back afterwards.
 */
#include "GatewaySignIn.h"

#include "Error.h"
#include "GatewaySession.h"
#include "PayamresanGateway.h"
#include "Platform.h"
#include "RuntimeSettings.h"

namespace venor
{

    const QString GatewaySignIn::kNoInternet =
        QStringLiteral(".خطا در برقراری ارتباط با سرور،لطفاوصل بودن اینترنت خود رابررسی نمایید");
    const QString GatewaySignIn::kWrongUserOrPassword = QStringLiteral(".نام کاربر یا رمز عبور اشتباه است");
    const QString GatewaySignIn::kChargeEnded = QStringLiteral(".شارژ سالیانه حساب کاربری پایان یافته است");
    const QString GatewaySignIn::kPayamresanLineNumber = PayamresanGateway::kLineNumber;

    SignInOutcome GatewaySignIn::run(GatewaySession& session)
    {
        // The state is reset first, so a 1 left by an earlier sign-in cannot survive an early
        // return.
        session.signInState = 0;
        if (!Platform::instance().isInternetConnected()) {
            return {SignInOutcome::Box::Warning, kNoInternet, false};
        }
        try {
            session.gateway().signIn(session);
        } catch (const Error& e) {
            return {SignInOutcome::Box::Error, e.message(), false};
        }
        switch (session.signInState) {
        case 1:
            return {SignInOutcome::Box::None, {}, true};
        case -4000:
            return {SignInOutcome::Box::Information, kWrongUserOrPassword, false};
        case -5000:
            return {SignInOutcome::Box::Information, kChargeEnded, false};
        // Any other state, such as 0 when the gateway set nothing, gives no box and no credit
        // check.
        default:
            return {};
        }
    }

    SignInOutcome GatewaySignIn::run(RuntimeSettings& settings)
    {
        GatewaySession session = GatewaySession::fromSettings(settings);
        const SignInOutcome outcome = run(session);
        // The session is written back even when sign-in failed, so the record receives state 0 or
        // the refusal code.
        session.publish(settings);
        return outcome;
    }

} // namespace venor
