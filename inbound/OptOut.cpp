/*
 * Finds received messages whose whole text is an opt-out word, records each in the opt-out table,
 * black-lists the sender's mobile number and can send one confirmation. run reads recent short
 * messages not yet recorded and keeps those that isOptOut matches against the normalized list
 * built by setWords. For each match it writes the record and the black-list entry in one
 * transaction. A confirmation is claimed in a SendLedger created on first need, under one campaign
 * per round, sent through the caller's sender, then marked sent or released. An Error during an
 * in-flight send marks that claim uncertain.
 */
#include "OptOut.h"

#include "AutoResponder.h"
#include "AutoResponseRepository.h"
#include "BlackList.h"
#include "Database.h"
#include "DigitFolding.h"
#include "Error.h"
#include "Jalali.h"
#include "Platform.h"
#include "Schema.h"
#include "SendLedger.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace venor
{

    namespace
    {

        const QString kTable = QStringLiteral("T_Sms_Opt_Out");

        // Texts longer than this are never one of the words, however many blanks they carry.
        constexpr int kLongestCandidate = 64;

        // One inbox row that matched a word, copied out so the reading query is finished before
        // any insert runs.
        struct Candidate
        {
            qint64 inboxId = 0;
            QString from;
            QString text;
        };

        // Thrown inside the recording transaction when another cycle recorded the message first.
        struct TakenElsewhere
        {
        };

    } // namespace

    OptOut::OptOut(QStringList words, QString confirmation, int days)
        : m_confirmation(std::move(confirmation))
        , m_days(days)
    {
        // setWords normalizes and dedupes, so m_words is always in compared form whatever the
        // caller passed.
        setWords(words);
    }

    QStringList OptOut::defaultWords()
    {
        return {QStringLiteral("لغو"), QStringLiteral("11"), QStringLiteral("لغو11"), QStringLiteral("stop")};
    }

    QString OptOut::blackListName()
    {
        return QStringLiteral("لغو با پیامک");
    }

    void OptOut::setWords(const QStringList& words)
    {
        m_words.clear();
        for (const QString& word : words) {
            const QString n = normalized(word);
            // Words that normalize to nothing are dropped, so an empty message can never match;
            // entries equal after normalization are kept once.
            if (!n.isEmpty() && !m_words.contains(n)) {
                m_words.append(n);
            }
        }
    }

    QString OptOut::normalized(const QString& text)
    {
        // Digits are folded after trimming; then blanks and the zero-width characters U+200C,
        // U+200E and U+200F are removed, and only ASCII letters are lowercased, so "S T O P"
        // becomes "stop" while non-Latin letters stay as typed.
        QString folded = foldDigits(text.trimmed());
        QString out;
        out.reserve(folded.size());
        for (const QChar c : folded) {
            if (c.isSpace() || c == QChar(0x200C) || c == QChar(0x200F) || c == QChar(0x200E)) {
                continue;
            }
            out.append(c.unicode() < 0x80 ? c.toLower() : c);
        }
        return out;
    }

    bool OptOut::isOptOut(const QString& text) const
    {
        return m_words.contains(normalized(text));
    }

    QString OptOut::listNumber(const QString& from)
    {
        QString digits;
        const QString folded = foldDigits(from.trimmed());
        // Only digits, a leading plus, blanks and dashes are allowed; any other character means
        // the sender is no phone number and gives an empty result.
        for (qsizetype i = 0; i < folded.size(); ++i) {
            const QChar c = folded.at(i);
            if (c.isDigit()) {
                digits.append(c);
            } else if (c == u'+' && digits.isEmpty() && i == 0) {
                continue;
            } else if (c.isSpace() || c == u'-') {
                continue;
            } else {
                return {};
            }
        }
        // Prefixes are rewritten to the local 0 form: "00989121234567" loses "0098",
        // "989121234567" (12 digits) loses "98", and "9121234567" (10 digits) gains a 0; each
        // gives "09121234567".
        if (digits.startsWith(QLatin1String("0098"))) {
            digits = QLatin1Char('0') + digits.mid(4);
        } else if (digits.startsWith(QLatin1String("98")) && digits.size() == 12) {
            digits = QLatin1Char('0') + digits.mid(2);
        } else if (digits.startsWith(u'9') && digits.size() == 10) {
            digits = QLatin1Char('0') + digits;
        }
        // Whatever the prefix, only an 11-digit number starting "09" is returned, so a short code
        // or a landline gives empty.
        if (digits.size() != 11 || !digits.startsWith(QLatin1String("09"))) {
            return {};
        }
        return digits;
    }

    void OptOut::ensureTable(Database& db)
    {
        // On SQL Server nothing is created here; on other databases the SQLite schema step runs
        // whenever the table is missing.
        if (!db.dialect().isSqlServer() && !db.db().tables().contains(kTable, Qt::CaseInsensitive)) {
            schema::createSqlite(db); // every object is created only when missing
        }
    }

    QString OptOut::optedOutCondition(const QString& inboxIdColumn)
    {
        return inboxIdColumn + QStringLiteral(" in (select INBOX_ID from T_Sms_Opt_Out)");
    }

    QString OptOut::candidatesSql(const SqlDialect& d)
    {
        // The day window and length cap are applied in SQL to keep the scan small; the exact word
        // test runs afterwards on each row through isOptOut.
        return QStringLiteral("select ID, FROM_NUM, SMS_TEXT from T_sms_Inbox where ")
               + d.function(QStringLiteral("dbo.fn_daydiff")) + QStringLiteral("(receive_dt , ")
               + d.serverToday(QStringLiteral("dbo.fn_miladi2shamsi"))
               + QStringLiteral(" ) <= :days and len(SMS_TEXT) <= :longest and not ")
               + optedOutCondition(QStringLiteral("T_sms_Inbox.ID")) + QStringLiteral(" order by ID");
    }

    QString OptOut::insertSql()
    {
        return QStringLiteral(
            "insert into T_Sms_Opt_Out (INBOX_ID, MOB, WORD, OPT_DT, OPT_SA) values (:id, :mob, :word, :day, :time)");
    }

    QString OptOut::blackListedSql()
    {
        return QStringLiteral("select count(*) from T_SMS_BlackList where MOB = :mob");
    }

    OptOutRound OptOut::run(Database& db,
                            const ReplyAccount& account,
                            const OptOutSender& sender,
                            const std::atomic<bool>* stop) const
    {
        OptOutRound round;
        // With no words nothing can match, so the round returns zero counters without touching the
        // database.
        if (m_words.isEmpty()) {
            return round;
        }
        // These live outside the try so the catch can tell whether an Error arrived during a send,
        // and for which claim.
        std::unique_ptr<SendLedger> ledger;
        qint64 claimId = 0;
        bool sending = false;
        try {
            ensureTable(db);
            const SqlDialect& d = db.dialect();
            const QString sql = candidatesSql(d);
            QList<Candidate> candidates;
            {
                QSqlQuery q =
                    db.exec(sql, {{QStringLiteral(":days"), m_days}, {QStringLiteral(":longest"), kLongestCandidate}});
                while (q.next()) {
                    const QString text = q.value(2).toString();
                    if (isOptOut(text)) {
                        candidates.append({q.value(0).toLongLong(), q.value(1).toString(), text});
                    }
                }
            }
            // A confirmation needs both a non-blank text and a callable sender; without them
            // opt-outs are still recorded and listed, but nothing is sent.
            const bool confirm = !m_confirmation.trimmed().isEmpty() && sender;
            const QString insert = insertSql();
            qint64 campaign = 0;
            for (const Candidate& c : candidates) {
                if (stop && stop->load()) {
                    break;
                }
                // Such a message is skipped before it is recorded, so it stays a candidate and a
                // later round with user_sts 1 handles it.
                if (confirm && account.userSts != 1) {
                    ++round.waiting; // listed and confirmed together once signed in
                    continue;
                }
                const QString number = listNumber(c.from);
                bool listedBefore = false;
                try {
                    // The record and the black-list entry go in one transaction; the count is read
                    // before the number is added, so listedBefore reflects the list as it was.
                    db.transaction([&] {
                        QSqlQuery q(db.db());
                        q.prepare(insert);
                        q.bindValue(QStringLiteral(":id"), c.inboxId);
                        q.bindValue(QStringLiteral(":mob"), number);
                        q.bindValue(QStringLiteral(":word"), c.text.trimmed().left(250));
                        q.bindValue(QStringLiteral(":day"), todayJalali());
                        q.bindValue(QStringLiteral(":time"), QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
                        if (!q.exec()) {
                            // A duplicate on the opt-out key means another cycle recorded this
                            // message first; the throw leaves db.transaction and is caught below.
                            if (SendLedger::isDuplicateKey(q.lastError())) {
                                throw TakenElsewhere{};
                            }
                            throw Error(Database::errorText(q.lastError()));
                        }
                        if (!number.isEmpty()) {
                            QSqlQuery listed = db.exec(blackListedSql(), {{QStringLiteral(":mob"), number}});
                            listedBefore = listed.next() && listed.value(0).toInt() > 0;
                            // Assigning an empty query finishes the count's result before
                            // blacklist::add runs its own statements on the same connection.
                            listed = QSqlQuery();
                            blacklist::add(db, number, blackListName());
                        }
                    });
                } catch (const TakenElsewhere&) {
                    continue; // another cycle lists and confirms it
                }
                // A non-mobile sender is still recorded, with an empty MOB, which keeps it out of
                // later candidate lists; it is counted apart and never confirmed.
                if (number.isEmpty()) {
                    ++round.notMobile;
                    continue;
                }
                ++round.optedOut;
                // A number that was black-listed before gets no confirmation, so two automatic
                // responders cannot keep answering each other.
                if (!confirm || listedBefore) {
                    continue;
                }
                // The ledger and the campaign are created only at the round's first confirmation,
                // and every later confirmation in the round shares them.
                if (!ledger) {
                    ledger = std::make_unique<SendLedger>(
                        db, m_workstation.isEmpty() ? Platform::instance().computerName() : m_workstation);
                }
                if (campaign == 0) {
                    campaign = ledger->openCampaign(
                        SendLedger::CampaignKind::Reply, QStringLiteral("opt-out confirmations"), m_confirmation, 0);
                }
                const ClaimResult claim =
                    ledger->claim(campaign, {{number, m_confirmation, QString::number(c.inboxId)}});
                // A failed claim means the ledger already holds this number, text and message id,
                // so the message is skipped and the confirmation goes out at most once.
                if (!claim.isClaimed(0)) {
                    continue;
                }
                claimId = claim.claimIds.first();
                // sending is true only while the sender runs, so a throw from it reaches the catch
                // with this claim id.
                sending = true;
                QString gatewayError;
                const QStringList ids = sender(account, number, m_confirmation, gatewayError);
                sending = false;
                // Only an empty id list together with a gateway message counts as refused, and the
                // claim is then released for a later round. An empty list with no message is still
                // marked sent.
                const bool refused = ids.isEmpty() && !gatewayError.trimmed().isEmpty();
                const qint64 sendId = AutoResponseRepository(db).logReply(
                    account.lineNumber, number, m_confirmation, account.user, ids.isEmpty() ? QString() : ids.first());
                if (refused) {
                    round.gatewayErrors.append(gatewayError.trimmed());
                    ledger->release({claimId});
                } else {
                    ledger->markSent({claimId}, {ids.isEmpty() ? QString() : ids.first()}, {sendId});
                    ++round.confirmed;
                }
                claimId = 0;
            }
        } catch (const Error& e) {
            // A failure during a send may come after the message went out, so the claim is marked
            // uncertain rather than released.
            if (sending && ledger) {
                try {
                    ledger->markUncertain({claimId}); // it may have gone out: never again by itself
                    ++round.uncertain;
                } catch (const Error&) {
                    // The claim stays pending: it blocks the key and is listed as uncertain later.
                }
            }
            // The error ends the round; the counters gathered before it are returned with it.
            round.error = e.message();
        }
        return round;
    }

} // namespace venor
