#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace venor
{

    class GatewaySession;

    // How the gateway's answer for one number reads.
    enum class IdKind
    {
        Confirmed, // an id the gateway gave for a message it took
        Missing, // the gateway took the number without giving an id for it
        NotConfirmed, // a failure page or word in place of an id
    };

    // One batch as the gateway receives it: the numbers (masked and empty slots at their positions)
    // and either one text for all of them or one text per number.
    struct GatewayBatch
    {
        QStringList numbers;
        QStringList texts;
        QString date; // yyyy/mm/dd for a gateway that holds a dated send itself; empty: now
    };

    // What the gateway answered for a batch. No ids at all means it took nothing.
    struct GatewayAnswer
    {
        QStringList ids; // id i for number i; a short list as it came
        QStringList notices; // to show the operator, in order
        QString reason; // the gateway's own words when it took nothing
    };

    // A credit reading, in messages.
    struct CreditReading
    {
        bool asked = false; // the gateway was asked (false: the key has no credit to ask)
        bool refusedCode = false; // the gateway refused the account's signature; no figure
        double messages = 0;
        bool low = false; // below what a day's sending needs
    };

    // Who a logged message was sent by: FROM_NUM and USER_ZEREV of its t_sms_sendbox row.
    struct SentBy
    {
        QString from;
        QString user;
    };

    // One SMS gateway as the send path sees it: sign in, read the credit, send one batch. One class
    // per provider; makeGateway() picks it from the provider key, and nothing else compares keys.
    // Sending and reading go through a GatewaySession, which holds the account and the clients.
    // Calls are synchronous and throw venor::Error on a transport or service failure; a request is
    // never repeated.
    class Gateway
    {
    public:
        virtual ~Gateway() = default;

        // The provider key it was made for.
        const QString& key() const
        {
            return m_key;
        }

        // What the gateway offers.
        virtual bool sendsToOneNumber() const
        {
            return false;
        }
        virtual bool sendsLists() const
        {
            return false;
        }
        // Each number of a batch carries its own text (otherwise one text for the batch).
        virtual bool textPerNumber() const
        {
            return false;
        }
        // Its sends are logged in t_sms_sendbox (and so seen by the duplicate guard).
        virtual bool logsSends() const
        {
            return false;
        }
        // The list goes to the companion program's queue, whole, instead of being sent from here.
        virtual bool viaCompanion() const
        {
            return false;
        }
        // The zerev service answers the delivery statuses of its sends.
        virtual bool givesDeliveryStatuses() const
        {
            return false;
        }
        // Its sign-in reads the line that received messages are pulled for (the cycle signs in again
        // while it has none).
        virtual bool signInGivesTheLine() const
        {
            return false;
        }
        // It holds a dated send itself (GatewayBatch::date): a scheduled send is handed over at once.
        // For every other gateway the program holds the schedule and sends when it is due.
        virtual bool holdsDatedSends() const
        {
            return false;
        }
        // Reminders can go out through it: a list send of its own, not the companion's queue.
        bool sendsReminders() const
        {
            return sendsLists() && !viaCompanion();
        }

        // Why a list cannot be sent through this gateway (sendsLists() is false).
        virtual QString noListSend() const;
        // Why a single number cannot be sent through this gateway (sendsToOneNumber() is false).
        QString noSingleSend() const;

        // The sign-in of start-up: writes the sign-in state, the line and the account facts into
        // the session. Gateways without a sign-in leave the state at 0.
        virtual void signIn(GatewaySession&)
        {
        }
        // The remaining credit; a gateway without one answers a reading that was not asked.
        virtual CreditReading credit(GatewaySession&)
        {
            return {};
        }

        // Sends one batch. A failure part-way through a batch of per-number requests throws
        // PartialSendError with the ids of the numbers sent before it.
        virtual GatewayAnswer send(GatewaySession& session, const GatewayBatch& batch);
        // How one id of an answer reads: by default an empty id is missing, any other confirmed.
        virtual IdKind idKind(const QString& id) const;
        // FROM_NUM and USER_ZEREV of its logged sends.
        virtual SentBy sentBy(const GatewaySession&) const
        {
            return {};
        }
        // The box after a single number went out with this id.
        virtual QString singleSentNotice(const QString& id) const;

    protected:
        explicit Gateway(QString key)
            : m_key(std::move(key))
        {
        }

    private:
        QString m_key;
    };

    // The gateway of a provider key, compared exactly; a key no gateway answers to gets a gateway
    // that sends nothing.
    std::unique_ptr<Gateway> makeGateway(const QString& key);

} // namespace venor
