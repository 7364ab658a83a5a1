#pragma once

#include "Gateway.h"

namespace venor
{

    // ParsGreen: one HTTP post per number to its URL service, single numbers only. Its answer is a
    // message id (digits) or a word ("User_NoCredit", "NotSend"), which is logged as the reference;
    // its credit comes from the profile service, where -64 means the account's signature was
    // refused. Logged with the user as the sender and "Venor_PGreen" as the user.
    // Three keys name it: "ParsGreen" (signs in and sends), "parsgreen" (the settings' old spelling:
    // only the credit is read) and "ParsGreen_old" (the old adapter, which sends nothing).
    class ParsGreenGateway : public Gateway
    {
    public:
        enum class Generation
        {
            Current,
            CreditOnly,
            Old
        };
        static constexpr int kRefusedSignature = -64;

        ParsGreenGateway(QString key, Generation generation)
            : Gateway(std::move(key))
            , m_generation(generation)
        {
        }

        bool sendsToOneNumber() const override
        {
            return m_generation != Generation::CreditOnly;
        }
        bool logsSends() const override
        {
            return m_generation == Generation::Current;
        }
        QString noListSend() const override;

        void signIn(GatewaySession& session) override;
        CreditReading credit(GatewaySession& session) override;
        GatewayAnswer send(GatewaySession& session, const GatewayBatch& batch) override;
        IdKind idKind(const QString& id) const override;
        SentBy sentBy(const GatewaySession& session) const override;
        QString singleSentNotice(const QString& id) const override;

    private:
        Generation m_generation;
    };

} // namespace venor
