/*
 * Carries a session's state to and from the process's runtime record and makes its service clients
 * on demand. fromSettings copies the account, sign-in state, line, account facts, credit and
 * existing clients out of the record; publish writes the same fields back, clients included.
 * Because the clients are shared pointers, the session and the record share the same client
 * objects rather than copies. restore takes back only what a worker learned and leaves the
 * account, gateway and clients alone. A client is made on first use; renewing one drops it so the
 * next use builds a fresh one.
 */
#include "GatewaySession.h"

#include "RuntimeSettings.h"
#include "SmsV1SoapClient.h"

namespace venor
{

    GatewaySession::GatewaySession(Account account)
        : m_account(std::move(account))
        , m_gateway(makeGateway(m_account.key))
    {
    }

    GatewaySession GatewaySession::fromSettings(const RuntimeSettings& s)
    {
        GatewaySession session(s.account());
        session.signInState = s.user_sts;
        session.lineNumber = s.InternetLineNumber;
        session.facts = {s.InternetLineNumber,
                         s.LastConnect,
                         s.RegisterDate,
                         s.AppChargeDate,
                         s.Shared,
                         s.FarsiSMSPrice,
                         s.EnglishSMSPrice,
                         s.SendedSMSCount,
                         s.RecivedSMSCount};
        session.credit = s.Etebar;
        session.creditKnown = s.creditKnown;
        // The record's existing clients are reused, so a client made by an earlier session is not
        // rebuilt.
        session.m_zerev = s.sms;
        session.m_payamresan = s.smsV1;
        return session;
    }

    void GatewaySession::publish(RuntimeSettings& s) const
    {
        s.user_sts = signInState;
        s.InternetLineNumber = lineNumber;
        s.LastConnect = facts.LastConnect;
        s.RegisterDate = facts.RegisterDate;
        s.AppChargeDate = facts.AppChargeDate;
        s.Shared = facts.Shared;
        s.FarsiSMSPrice = facts.FarsiSMSPrice;
        s.EnglishSMSPrice = facts.EnglishSMSPrice;
        s.SendedSMSCount = facts.SendedSMSCount;
        s.RecivedSMSCount = facts.RecivedSMSCount;
        s.Etebar = credit;
        s.creditKnown = creditKnown;
        s.sms = m_zerev;
        s.smsV1 = m_payamresan;
    }

    void GatewaySession::restore(const State& state)
    {
        signInState = state.signInState;
        lineNumber = state.lineNumber;
        facts = state.facts;
        credit = state.credit;
        creditKnown = state.creditKnown;
    }

    ServiceSoapClient& GatewaySession::zerev()
    {
        if (!m_zerev) {
            m_zerev = std::make_shared<ServiceSoapClient>();
        }
        return *m_zerev;
    }

    SmsV1SoapClient& GatewaySession::payamresan()
    {
        if (!m_payamresan) {
            m_payamresan = std::make_shared<SmsV1SoapClient>();
        }
        return *m_payamresan;
    }

    ServiceSoapClient& GatewaySession::renewZerev()
    {
        // Only this session's pointer is dropped; a record still holding the old client keeps it
        // until publish() replaces it.
        m_zerev.reset();
        return zerev();
    }

    SmsV1SoapClient& GatewaySession::renewPayamresan()
    {
        m_payamresan.reset();
        return payamresan();
    }

} // namespace venor
