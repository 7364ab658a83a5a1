/*
 * Answers incoming text messages automatically, one cycle at a time. cycle pulls the inbox, then
 * runs the opt-out round and the reply round. run goes through the active rules and their
 * unanswered messages, and claims each reply in the SendLedger before sending it through the
 * ReplySender. soapSender builds such a sender over SendBulkSMS. After the send, run logs and
 * links the reply, then marks the claim sent or releases it. m_remembered keeps message ids
 * between calls, so a reply whose fate is unknown is not sent again while this object lives;
 * CycleReport turns the results into an error and a one-line summary.
 */
#include "AutoResponder.h"

#include "AutoResponseRepository.h"
#include "Error.h"
#include "HttpCaller.h"
#include "Platform.h"
#include "SendLedger.h"
#include "ServiceSoapClient.h"

#include <memory>

namespace venor
{

    // Picks the first error in a fixed order: a failed pull's text, then opt-out, then replies,
    // then statuses. The result is empty when none of them has one.
    QString CycleReport::error() const
    {
        if (pull.status == PullResult::Status::Failed) {
            return pull.text;
        }
        if (!optOut.error.isEmpty()) {
            return optOut.error;
        }
        if (!replies.error.isEmpty()) {
            return replies.error;
        }
        return statuses.error;
    }

    // Counts that are zero are left out. For example, 3 stored, 2 answered and 1 capped gives
    // "دریافت: 3، پاسخ: 2، بیش از سقف روزانه: 1". A gateway refusal is shown only when there is no
    // error.
    QString CycleReport::summary() const
    {
        if (!ran) {
            return QStringLiteral("منشی پیام: اجرا نشد");
        }
        QString text = QStringLiteral("دریافت: %1، پاسخ: %2").arg(pull.stored).arg(replies.answered);
        if (optOut.optedOut > 0) {
            text += QStringLiteral("، لغو عضویت: %1").arg(optOut.optedOut);
        }
        if (statuses.changed > 0) {
            text += QStringLiteral("، وضعیت تحویل: %1").arg(statuses.changed);
        }
        if (replies.capped > 0) {
            text += QStringLiteral("، بیش از سقف روزانه: %1").arg(replies.capped);
        }
        if (replies.waiting > 0) {
            text += QStringLiteral("، در انتظار ورود: %1").arg(replies.waiting);
        }
        if (replies.skipped > 0) {
            text += QStringLiteral("، بدون فرستنده: %1").arg(replies.skipped);
        }
        if (!replies.uncertainReplies.isEmpty()) {
            text += QStringLiteral("، نامعلوم (دوباره فرستاده نمی شود): %1").arg(replies.uncertainReplies.size());
        }
        if (failed()) {
            // Newlines become spaces so the summary stays on a single line.
            text += QStringLiteral("، خطا: ") + QString(error()).replace(u'\n', u' ');
        } else if (!replies.gatewayErrors.isEmpty()) {
            text += QStringLiteral("، پاسخ سرور: ") + replies.gatewayErrors.last();
        }
        return text;
    }

    AutoResponder::AutoResponder(ReplySender sender)
        : m_sender(std::move(sender))
    {
    }

    // The lambda holds the client by reference, so the client must outlive every call of the
    // sender. The Error element goes out empty and is read back from the response. The returned
    // ids are the SendBulkSMSResult items, which are empty when the gateway gives none.
    ReplySender AutoResponder::soapSender(ServiceSoapClient& client)
    {
        return [&client](const ReplyAccount& account, const QString& number, const QString& text, QString& error) {
            SoapRequest req = client.request(QStringLiteral("SendBulkSMS"));
            req.addString(QStringLiteral("UserName"), account.user)
                .addString(QStringLiteral("Password"), account.password)
                .addStringArray(QStringLiteral("MobNum"), {number})
                .addString(QStringLiteral("SMS"), text)
                .addString(QStringLiteral("Error"), QString());
            const SoapElement response = client.call(req);
            error = response.childText(QStringLiteral("Error"));
            return response.childItems(QStringLiteral("SendBulkSMSResult"));
        };
    }

    namespace
    {
        // A send that failed before anything reached the gateway may go again in a later cycle; any
        // other failure may have delivered the reply, so it is never repeated by itself.
        bool nothingReachedTheGateway(const Error& e)
        {
            // Any error that is not a TransportError counts as possibly delivered.
            const auto* transport = dynamic_cast<const TransportError*>(&e);
            if (!transport) {
                return false;
            }
            switch (transport->code()) {
            case QNetworkReply::ConnectionRefusedError:
            case QNetworkReply::HostNotFoundError:
                return true;
            case QNetworkReply::OperationCanceledError:
                // A cancel means nothing was sent only when it carries HttpCaller's busy message.
                // Any other cancel may have come mid-request.
                return transport->message() == HttpCaller::busyMessage();
            default:
                return false;
            }
        }
    } // namespace

    // Without a sender the round is empty and nothing is read. Each reply is claimed before it is
    // sent, so two cycles or workstations never both answer one message.
    ReplyRound AutoResponder::run(Database& db, const ReplyAccount& account, const std::atomic<bool>* stop)
    {
        ReplyRound round;
        if (!m_sender) {
            return round;
        }
        AutoResponseRepository repo(db);
        // The ledger is a pointer so the code after the catch can tell whether it was ever built.
        std::unique_ptr<SendLedger> ledger;
        qint64 current = 0; // the message being answered, while its send is under way
        qint64 claimId = 0; // its claim in the ledger
        // sending is true only while m_sender is running. The catch uses it to decide what becomes
        // of claimId.
        bool sending = false;
        try {
            ledger = std::make_unique<SendLedger>(
                db, m_workstation.isEmpty() ? Platform::instance().computerName() : m_workstation);
            OptOut::ensureTable(db);
            const QList<AutoResponseRule> rules = repo.activeRules();
            round.rules = int(rules.size());
            if (rules.isEmpty()) {
                return round;
            }
            // Replies of today by number: the link rows (also a workstation of the previous version
            // writes them) and the ledger's claims, whichever counts more.
            QHash<QString, int> sentToday = repo.repliesToday();
            const QHash<QString, int> claimedToday = ledger->repliesToday();
            // Taking the larger count per number keeps the limit from being undercounted. For
            // example, 2 link rows and 3 ledger claims count as 3.
            for (auto it = claimedToday.cbegin(); it != claimedToday.cend(); ++it) {
                sentToday[it.key()] = std::max(sentToday.value(it.key()), it.value());
            }
            qint64 campaign = 0;
            QSet<qint64> capped;
            QSet<qint64> waiting;
            QSet<qint64> skipped;
            for (const AutoResponseRule& rule : rules) {
                // Opened after the earlier rules' replies were linked: a message they answered is
                // not picked up again.
                const QList<UnansweredMessage> messages = repo.unanswered(rule);
                for (const UnansweredMessage& message : messages) {
                    if (stop && stop->load()) {
                        round.stopped = true;
                        return round;
                    }
                    // These are messages whose earlier send may have gone out but was never
                    // linked; they are left alone.
                    if (m_remembered.contains(message.msgId)) {
                        continue;
                    }
                    if (message.from.trimmed().isEmpty()) {
                        skipped.insert(message.inboxId);
                        continue;
                    }
                    if (m_optOut.isOptOut(message.text)) {
                        continue; // asked to hear no more: the opt-out round lists it, never the secretary
                    }
                    // Counted by msgId in a set, so a message matched by several rules counts
                    // once.
                    if (account.userSts != 1) {
                        waiting.insert(message.msgId);
                        continue;
                    }
                    // count is a reference into sentToday, so each send raises the count seen by
                    // later messages from the same number. A negative m_dailyLimit means no limit.
                    // With a limit of 2, a third message from a number that already got 2 replies
                    // is capped.
                    int& count = sentToday[message.from];
                    if (m_dailyLimit >= 0 && count >= m_dailyLimit) {
                        capped.insert(message.msgId);
                        continue;
                    }
                    // The campaign is opened only once a reply is about to be claimed, and it
                    // takes the response text of the rule reached first.
                    if (campaign == 0) {
                        campaign = ledger->openCampaign(
                            SendLedger::CampaignKind::Reply, QStringLiteral("automatic replies"), rule.responseText, 0);
                    }
                    // The inbox id goes with the claim as the text it replies to. That text is
                    // what lists the claim among uncertain replies later.
                    const ClaimResult claim =
                        ledger->claim(campaign, {{message.from, rule.responseText, QString::number(message.inboxId)}});
                    if (!claim.isClaimed(0)) {
                        ++round.claimedElsewhere; // another cycle is answering it, or has
                        continue;
                    }
                    current = message.msgId;
                    claimId = claim.claimIds.first();
                    sending = true;
                    QString gatewayError;
                    const QStringList ids = m_sender(account, message.from, rule.responseText, gatewayError);
                    sending = false;
                    // From here the reply is out: whatever fails below, its claim keeps it from
                    // being sent again.
                    m_remembered.insert(message.msgId);
                    ++count;
                    // The send counts as refused only when there are no ids and the error text is
                    // not blank. No ids with a blank error is still marked sent, with an empty id.
                    const bool refused = ids.isEmpty() && !gatewayError.trimmed().isEmpty();
                    if (refused) {
                        round.gatewayErrors.append(gatewayError.trimmed());
                    }
                    const qint64 sendId = repo.logReply(account.lineNumber,
                                                        message.from,
                                                        rule.responseText,
                                                        account.user,
                                                        ids.isEmpty() ? QString() : ids.first());
                    // The link row is written before the claim is settled, so the message stays
                    // answered whether the claim is released or marked sent.
                    repo.link(rule.id, message.msgId, sendId);
                    if (refused) {
                        ledger->release({claimId}); // the link row keeps the message answered
                    } else {
                        ledger->markSent({claimId}, {ids.isEmpty() ? QString() : ids.first()}, {sendId});
                    }
                    claimId = 0;
                    m_remembered.remove(message.msgId); // the link row remembers it now
                    ++round.answered;
                }
            }
            round.capped = int(capped.size());
            round.waiting = int(waiting.size());
            round.skipped = int(skipped.size());
        } catch (const Error& e) {
            // A failure before or after the send leaves claimId as it was; only a failure during
            // the send decides its fate here.
            if (sending) {
                try {
                    if (nothingReachedTheGateway(e)) {
                        ledger->release({claimId});
                    } else {
                        // The message is remembered so no later call in this object repeats a
                        // reply that may have been delivered.
                        m_remembered.insert(current);
                        ledger->markUncertain({claimId});
                        ++round.uncertain;
                    }
                } catch (const Error&) {
                    // The claim stays pending: it blocks the key and is listed as uncertain later.
                }
            }
            // Counts gathered so far are returned with the error. capped, waiting and skipped stay
            // zero when the loop did not finish.
            round.error = e.message();
        }
        // This runs even after an error, so the round lists every uncertain reply still in the
        // ledger, including ones left by earlier rounds.
        if (ledger) {
            try {
                for (const UncertainClaim& c : ledger->uncertain()) {
                    if (!c.replyTo.isEmpty()) {
                        round.uncertainReplies.append(QStringLiteral("%1 (%2)").arg(c.number, c.replyTo));
                    }
                }
            } catch (const Error& e) {
                if (round.error.isEmpty()) {
                    round.error = e.message();
                }
            }
        }
        return round;
    }

    // Without a client only the pull runs. A stop request or a failed pull ends the cycle before
    // any reply is sent.
    CycleReport AutoResponder::cycle(Database& db,
                                     ServiceSoapClient* client,
                                     const PullAccount& pullAccount,
                                     const ReplyAccount& replyAccount,
                                     const std::atomic<bool>* stop)
    {
        CycleReport report;
        report.ran = true;
        report.pull = InboxPull::run(db, client, pullAccount, {}, stop);
        // The pull's own texts (shared line, gateway codes) are not the cycle's errors; a raised
        // database or service error ends the cycle where it stands.
        if (report.pull.status == PullResult::Status::Failed || (stop && stop->load())) {
            report.replies.stopped = stop && stop->load();
            return report;
        }
        if (client) {
            // The opt-out round is skipped only when it would have a confirmation to send and
            // there is no sender to send it with.
            if (m_optOut.confirmation().trimmed().isEmpty() || m_sender) {
                m_optOut.setWorkstation(m_workstation);
                report.optOut = m_optOut.run(db, replyAccount, m_sender, stop);
            }
            // The reply round runs even when the opt-out round reported an error; both errors stay
            // in the report, and error() shows the opt-out one first.
            report.replies = run(db, replyAccount, stop);
        }
        return report;
    }

} // namespace venor
