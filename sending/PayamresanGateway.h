#pragma once

#include "Gateway.h"

namespace venor
{

    // payamresan: the SmsV1Soap contract. It counts as signed in without asking and sends from a
    // fixed line; its credit comes in messages; one text per batch; its sends are not logged, so the
    // duplicate guard does not see them.
    class PayamresanGateway : public Gateway
    {
    public:
        // The line that messages are sent from.
        static const QString kLineNumber;

        explicit PayamresanGateway(QString key)
            : Gateway(std::move(key))
        {
        }

        bool sendsToOneNumber() const override
        {
            return true;
        }
        bool sendsLists() const override
        {
            return true;
        }

        void signIn(GatewaySession& session) override;
        CreditReading credit(GatewaySession& session) override;
        GatewayAnswer send(GatewaySession& session, const GatewayBatch& batch) override;
    };

} // namespace venor
