#pragma once

#include "Account.h"
#include "Gateway.h"
#include "ServiceSoapClient.h"

#include <memory>

namespace venor
{

    class SmsV1SoapClient;
    struct RuntimeSettings;

    // One signed-in use of the account: the gateway of its key, the zerev service client (the inbox
    // pull, the delivery statuses, the charge request and the transfer go through it whatever the
    // key), the sign-in state and the credit. A value a caller hands on; a worker thread makes its own
    // (clients are not shared between threads).
    class GatewaySession
    {
    public:
        explicit GatewaySession(Account account);
        // A session over the process's record: its account, sign-in state, line and clients.
        static GatewaySession fromSettings(const RuntimeSettings& settings);
        // Writes the sign-in state, the account facts, the credit and the clients back to the record.
        void publish(RuntimeSettings& settings) const;

        // What a session learns while it is used (sign-in, account facts, credit), without its
        // clients: a worker's session hands it back to the window's session this way, since the
        // clients it made die with its thread.
        struct State
        {
            int signInState = 0;
            QString lineNumber;
            ServiceSoapClient::UserInfo facts;
            double credit = 1.0;
            bool creditKnown = false;
        };
        State state() const
        {
            return {signInState, lineNumber, facts, credit, creditKnown};
        }
        void restore(const State& state);

        const Account& account() const
        {
            return m_account;
        }
        Gateway& gateway() const
        {
            return *m_gateway;
        }

        // The zerev service client, made on first use.
        ServiceSoapClient& zerev();
        const std::shared_ptr<ServiceSoapClient>& zerevClient()
        {
            return zerev(), m_zerev;
        }
        // payamresan's client, made on first use.
        SmsV1SoapClient& payamresan();
        // New clients, as a sign-in makes them (the endpoints may have moved since the last one).
        ServiceSoapClient& renewZerev();
        SmsV1SoapClient& renewPayamresan();

        int signInState = 0; // 1 signed in, -4000 wrong user/password, -5000 yearly charge ended
        QString lineNumber; // the line messages are sent from, as the gateway gave it
        ServiceSoapClient::UserInfo facts; // zerev's account facts, read at sign-in
        double credit = 1.0; // remaining credit, in messages
        bool creditKnown = false; // credit holds a figure a gateway gave

    private:
        Account m_account;
        std::shared_ptr<Gateway> m_gateway;
        std::shared_ptr<ServiceSoapClient> m_zerev;
        std::shared_ptr<SmsV1SoapClient> m_payamresan;
    };

} // namespace venor
