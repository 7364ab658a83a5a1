#pragma once

#include "Gateway.h"

namespace venor
{

    // zerev, the default gateway: the ServiceSoap contract. It signs in with UserLogIn and reads the
    // account facts (the line among them); its credit is in rials and is shown in messages of 16.9;
    // one text per batch; its sends are logged under the line and answer delivery statuses.
    class ZerevGateway : public Gateway
    {
    public:
        static constexpr double kCreditPerMessage = 16.9;
        static constexpr int kLowCreditMessages = 80;

        explicit ZerevGateway(QString key)
            : Gateway(std::move(key))
        {
        }

        // The number of messages a credit pays for: 0 or less counts as 1 before dividing; halves
        // go to the even neighbour.
        static double messagesForCredit(int credit);

        bool sendsToOneNumber() const override
        {
            return true;
        }
        bool sendsLists() const override
        {
            return true;
        }
        bool logsSends() const override
        {
            return true;
        }
        bool givesDeliveryStatuses() const override
        {
            return true;
        }
        bool signInGivesTheLine() const override
        {
            return true;
        }

        void signIn(GatewaySession& session) override;
        CreditReading credit(GatewaySession& session) override;
        GatewayAnswer send(GatewaySession& session, const GatewayBatch& batch) override;
        SentBy sentBy(const GatewaySession& session) const override;
    };

} // namespace venor
