#pragma once

#include "Gateway.h"

namespace venor
{

    // AtlasSoft: plain HTTP form posts, one per number, each with that row's own text; the only
    // gateway that holds a dated send itself ("/sms2.aspx"). It counts as signed in without asking
    // and has no credit to read. Its answer page carries the reference; a page without one ("-1")
    // is not a confirmation. Logged under the fixed sender "PrivateSimCard".
    class AtlasSoftGateway : public Gateway
    {
    public:
        explicit AtlasSoftGateway(QString key)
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
        bool textPerNumber() const override
        {
            return true;
        }
        bool logsSends() const override
        {
            return true;
        }
        bool holdsDatedSends() const override
        {
            return true;
        }

        void signIn(GatewaySession& session) override;
        GatewayAnswer send(GatewaySession& session, const GatewayBatch& batch) override;
        IdKind idKind(const QString& id) const override;
        SentBy sentBy(const GatewaySession& session) const override;
        QString singleSentNotice(const QString& id) const override;
    };

} // namespace venor
