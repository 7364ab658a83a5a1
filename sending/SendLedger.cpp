/*
 * Records each number a send claims in T_Send_Ledger, so that the same number and text are not
 * sent twice on one server day by two processes or workstations, unless a resend sets the earlier
 * claim aside. A send opens a campaign row, claims its numbers in one ClaimTransaction per call,
 * where an insert refused as a duplicate key means another send holds that number, hands them to
 * the gateway and then marks each claim sent, released or uncertain. sentToday, repliesToday and
 * uncertain read the claims back for the duplicate question, per-number reply counts and the
 * uncertain-number report. The claim, supersede and mark-sent statements are prepared once per
 * ledger and reused for a list's later batches.
 */
#include "SendLedger.h"

#include "Database.h"
#include "Error.h"
#include "Platform.h"
#include "Schema.h"
#include "SentLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

namespace venor
{

    // The STS values; claimSql and markSentSql write 'pending' and 'sent' as literals, so these
    // must stay equal to them.
    const QString SendLedger::kPending = QStringLiteral("pending");
    const QString SendLedger::kSent = QStringLiteral("sent");
    const QString SendLedger::kUncertain = QStringLiteral("uncertain");
    const QString SendLedger::kReleased = QStringLiteral("released");

    namespace
    {

        // The day a claim is keyed by: the server's Jalali day, exactly as SEND_DT of t_sms_sendbox.
        QString serverDay(const SqlDialect& d)
        {
            // The day comes from the database server, not this machine, so workstations whose
            // clocks differ key their claims alike.
            return d.serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()"));
        }

        QString serverNow(const SqlDialect& d)
        {
            // The server's current time in the dialect's spelling; claims take their CLAIMED_DT
            // from it and campaigns their CREATED_DT.
            return d.function(QStringLiteral("GETDATE")) + QStringLiteral("()");
        }

        // The moment before which a pending claim is too old to be still under way.
        QString staleMoment(const SqlDialect& d)
        {
            // A pending claim older than kPendingMinutes counts as stale; with kPendingMinutes at
            // 30, SQL Server reads DATEADD(minute, -30, GETDATE()) and SQLite datetime(GETDATE(),
            // '-30 minutes').
            if (d.isSqlServer()) {
                return QStringLiteral("DATEADD(minute, -%1, GETDATE())").arg(SendLedger::kPendingMinutes);
            }
            return QStringLiteral("datetime(GETDATE(), '-%1 minutes')").arg(SendLedger::kPendingMinutes);
        }

        [[noreturn]] void fail(const QSqlQuery& query)
        {
            // Every failed statement here ends as a venor::Error with the database's error text.
            throw Error(Database::errorText(query.lastError()));
        }

        QSqlQuery prepared(const Database& db, const QString& sql)
        {
            // Forward-only, as every result here is read once, row by row.
            QSqlQuery query(db.db());
            query.setForwardOnly(true);
            if (!query.prepare(sql)) {
                fail(query);
            }
            return query;
        }

        // A transaction that on SQLite takes the write lock at once (BEGIN IMMEDIATE) and waits for
        // another writer up to kBusyTimeoutMs, so that a claim never reads a state another process is
        // about to change; on SQL Server the unique key itself decides between two claims.
        class ClaimTransaction
        {
        public:
            explicit ClaimTransaction(Database& db)
                : m_db(db)
                , m_sqlite(!db.dialect().isSqlServer())
            {
                if (m_sqlite) {
                    // The old timeout is read first so it can be put back afterwards; a missing
                    // row is taken as 0.
                    QSqlQuery timeout = db.exec(QStringLiteral("PRAGMA busy_timeout"));
                    m_oldTimeout = timeout.next() ? timeout.value(0).toInt() : 0;
                    timeout = QSqlQuery();
                    db.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(SendLedger::kBusyTimeoutMs));
                    // A constructor that throws runs no destructor, so the timeout is restored
                    // here by hand.
                    try {
                        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
                    } catch (...) {
                        restoreTimeout();
                        throw;
                    }
                } else if (!db.db().transaction()) {
                    throw Error(Database::errorText(db.db().lastError()));
                }
                // Set only once the transaction has begun, so the destructor rolls back only a
                // transaction that is open.
                m_open = true;
            }
            ~ClaimTransaction()
            {
                // A transaction never committed, because claim threw, is rolled back with every
                // claim and supersede update of the call; a failing rollback is not reported.
                if (m_open) {
                    if (m_sqlite) {
                        QSqlQuery(m_db.db()).exec(QStringLiteral("ROLLBACK"));
                    } else {
                        m_db.db().rollback();
                    }
                }
                restoreTimeout();
            }
            void commit()
            {
                // m_open is cleared only after a successful commit; a failed one throws, and the
                // destructor then rolls back.
                if (m_sqlite) {
                    QSqlQuery query(m_db.db());
                    if (!query.exec(QStringLiteral("COMMIT"))) {
                        fail(query);
                    }
                } else if (!m_db.db().commit()) {
                    throw Error(Database::errorText(m_db.db().lastError()));
                }
                m_open = false;
            }

        private:
            void restoreTimeout()
            {
                // -1 means nothing to restore: SQL Server, or a timeout already put back, so it is
                // never written twice.
                if (m_sqlite && m_oldTimeout >= 0) {
                    QSqlQuery(m_db.db()).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_oldTimeout));
                    m_oldTimeout = -1;
                }
            }

            Database& m_db;
            bool m_sqlite;
            bool m_open = false;
            int m_oldTimeout = -1;
        };

    } // namespace

    // The workstation is cut to its first 50 characters, the value every claim and campaign of
    // this ledger records and uncertain compares against; the process id lets uncertain tell this
    // process's own pending claims from those of a process that has ended.
    SendLedger::SendLedger(Database& db, QString workstation)
        : m_db(db)
        , m_workstation(std::move(workstation).left(50))
        , m_processId(QCoreApplication::applicationPid())
    {
        // On SQLite the tables are made when T_Send_Ledger is missing; on SQL Server nothing is
        // created here.
        if (!m_db.dialect().isSqlServer()
            && !m_db.db().tables().contains(QStringLiteral("T_Send_Ledger"), Qt::CaseInsensitive)) {
            schema::createSqlite(m_db); // every object is created only when missing
        }
    }

    QString SendLedger::textDigest(const QString& text)
    {
        // Claims are matched by the SHA-256 of the text's UTF-8 bytes in hex, 64 characters
        // whatever the text's length.
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    }

    QString SendLedger::kindText(CampaignKind kind)
    {
        switch (kind) {
        case CampaignKind::Send:
            return QStringLiteral("send");
        case CampaignKind::Reminder:
            return QStringLiteral("reminder");
        case CampaignKind::Schedule:
            return QStringLiteral("schedule");
        case CampaignKind::Reply:
            return QStringLiteral("reply");
        case CampaignKind::Charge:
            return QStringLiteral("charge");
        }
        // A value outside the enum gives an empty kind.
        return {};
    }

    QString SendLedger::serverDaySql(const SqlDialect& d)
    {
        return serverDay(d);
    }

    QString SendLedger::markSentSql()
    {
        // Writes 'sent' with the gateway's response id and the sendbox row id, which
        // markSentInTransaction may bind as null.
        return QStringLiteral(
            "update T_Send_Ledger set STS = 'sent', RESPONSE_ID = :R, SENDBOX_ID = :B where ID = :ID");
    }

    QString SendLedger::setStateSql(bool setAside)
    {
        // With setAside, SUPERSEDED takes the row's own ID, so the row no longer matches any
        // SUPERSEDED = 0 condition here and sentToday, uncertain and supersede skip it: releasing
        // claim 42 writes STS 'released' and SUPERSEDED 42. A row already set aside is left
        // unchanged.
        return QStringLiteral("update T_Send_Ledger set STS = :S")
               + (setAside ? QStringLiteral(", SUPERSEDED = ID") : QString())
               + QStringLiteral(" where ID = :ID and SUPERSEDED = 0");
    }

    QString SendLedger::campaignSql(const SqlDialect& d)
    {
        // SQL Server returns the new ID through the output clause; on SQLite openCampaign reads it
        // from the last insert id.
        return QStringLiteral(
                   "insert into T_Send_Campaign (KIND, CREATED_DT, MACHINE, DESCRIPTION, SMS_TEXT, ROW_COUNT)")
               + (d.isSqlServer() ? QStringLiteral(" output inserted.ID") : QString())
               + QStringLiteral(" values (:KIND, ") + serverNow(d) + QStringLiteral(", :MACHINE, :DESCRIPTION, ")
               + d.longText(QStringLiteral(":TEXT")) + QStringLiteral(", :COUNT)");
    }

    QString SendLedger::claimSql(const SqlDialect& d)
    {
        // Every claim starts 'pending' with SUPERSEDED 0; its day and time are bound from
        // claimMomentSql, not computed per row.
        return QStringLiteral(
                   "insert into T_Send_Ledger (MOB, TEXT_SHA, SEND_DAY, REPLY_TO, SUPERSEDED, STS, CAMPAIGN_ID, "
                   "REMINDER_ID, MACHINE, PROCESS_ID, CLAIMED_DT, SMS_TEXT)")
               + (d.isSqlServer() ? QStringLiteral(" output inserted.ID") : QString())
               + QStringLiteral(
                   " values (:MOB, :SHA, :DAY, :REPLY, 0, 'pending', :CAMPAIGN, :REMINDER, :MACHINE, :PID, :NOW, ")
               + d.longText(QStringLiteral(":TEXT")) + u')';
    }

    QString SendLedger::claimMomentSql(const SqlDialect& d)
    {
        // One select gives both the server day and the server time.
        return QStringLiteral("select ") + serverDay(d) + QStringLiteral(", ") + serverNow(d);
    }

    QString SendLedger::supersedeSql()
    {
        // Sets aside the live claim of the same number, text digest, day and answered message,
        // before a resend inserts its own.
        return QStringLiteral(
            "update T_Send_Ledger set SUPERSEDED = ID where MOB = :MOB and TEXT_SHA = :SHA and SEND_DAY = :DAY "
            "and REPLY_TO = :REPLY and SUPERSEDED = 0");
    }

    QString SendLedger::sentTodaySql(const SqlDialect& d)
    {
        // Today's ledger claims not set aside, whatever their state, plus today's sendbox rows;
        // sentToday puts the pairs into a set, so a pair present in both counts once.
        return QStringLiteral("select MOB, SMS_TEXT from T_Send_Ledger where SEND_DAY = ") + serverDay(d)
               + QStringLiteral(
                   " and SUPERSEDED = 0 union all select TO_NUM, SMS_TEXT from t_sms_sendbox where SEND_DT = ")
               + serverDay(d);
    }

    QString SendLedger::uncertainSql(const SqlDialect& d)
    {
        // An empty :DAY becomes null through nullif, so coalesce falls back to the server's day;
        // STALE is 1 only for a pending claim older than staleMoment.
        return QStringLiteral("select ID, MOB, SMS_TEXT, SEND_DAY, MACHINE, CLAIMED_DT, STS, PROCESS_ID, REPLY_TO, "
                              "case when STS = 'pending' "
                              "and CLAIMED_DT < ")
               + staleMoment(d)
               + QStringLiteral(
                   " then 1 else 0 end as STALE from T_Send_Ledger where SUPERSEDED = 0 and STS in ('pending', "
                   "'uncertain') and SEND_DAY = coalesce(nullif(:DAY, ''), ")
               + serverDay(d) + QStringLiteral(") order by ID");
    }

    QString SendLedger::repliesTodaySql(const SqlDialect& d)
    {
        // Counts, per number, today's live claims that answer a message (non-empty REPLY_TO).
        return QStringLiteral("select MOB, count(*) from T_Send_Ledger where SEND_DAY = ") + serverDay(d)
               + QStringLiteral(" and SUPERSEDED = 0 and REPLY_TO <> '' group by MOB");
    }

    QString SendLedger::replyClaimedCondition(const SqlDialect& d, const QString& inboxIdColumn)
    {
        // A condition for another query, true when a live claim answers that inbox row; the id is
        // cast to text since REPLY_TO holds text, so with column X.ID on SQLite it reads
        // L.REPLY_TO = CAST(X.ID AS TEXT).
        return QStringLiteral(
                   "exists (select 1 from T_Send_Ledger L where L.REPLY_TO = CAST(%1 AS %2) and L.SUPERSEDED = 0)")
            .arg(inboxIdColumn, d.isSqlServer() ? QStringLiteral("nvarchar(20)") : QStringLiteral("TEXT"));
    }

    bool SendLedger::isDuplicateKey(const QSqlError& error)
    {
        // SQL Server: 2627 (unique constraint) and 2601 (unique index); SQLite: SQLITE_CONSTRAINT
        // (19), whose extended code 2067 is the unique index. Drivers differ in which code they
        // give, so the text decides too.
        const QString code = error.nativeErrorCode();
        const QString text = error.databaseText() + u' ' + error.driverText();
        // Any other error gives false, so claim fails on it instead of skipping the number.
        return code == QLatin1String("2627") || code == QLatin1String("2601") || code == QLatin1String("2067")
               || text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
               || text.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive);
    }

    qint64 SendLedger::openCampaign(CampaignKind kind, const QString& description, const QString& text, int count)
    {
        // The description is cut to 400 characters; the text goes in whole.
        QSqlQuery query = m_db.exec(campaignSql(m_db.dialect()),
                                    {{QStringLiteral(":KIND"), kindText(kind)},
                                     {QStringLiteral(":MACHINE"), m_workstation},
                                     {QStringLiteral(":DESCRIPTION"), description.left(400)},
                                     {QStringLiteral(":TEXT"), text},
                                     {QStringLiteral(":COUNT"), count}});
        // SQL Server returns the id as a result row, SQLite through the last insert id.
        if (m_db.dialect().isSqlServer()) {
            if (!query.next()) {
                fail(query);
            }
            return query.value(0).toLongLong();
        }
        return query.lastInsertId().toLongLong();
    }

    // Claims each entry inside one ClaimTransaction and returns one id per entry, in the entries'
    // order; a slot left at 0 was blank or already held by another claim, while claimed and resent
    // count the inserted ones.
    ClaimResult SendLedger::claim(qint64 campaign,
                                  const QList<LedgerEntry>& entries,
                                  bool resend,
                                  int reminderId,
                                  const std::function<void()>& first)
    {
        ClaimResult result;
        result.claimIds.fill(0, entries.size());
        const SqlDialect& d = m_db.dialect();
        ClaimTransaction transaction(m_db);
        if (first) {
            first(); // committed with the claims, or rolled back with them
        }

        // The server's day and time, read once: every claim of a batch carries the same day, also
        // across midnight.
        QString day;
        QVariant now;
        {
            QSqlQuery q = m_db.exec(claimMomentSql(d));
            if (!q.next()) {
                fail(q);
            }
            day = q.value(0).toString();
            now = q.value(1);
        }
        // Prepared once per ledger: a list's batches reuse them.
        if (resend && !m_supersede) {
            m_supersede = prepared(m_db, supersedeSql());
        }
        if (!m_claimInsert) {
            m_claimInsert = prepared(m_db, claimSql(d));
        }
        QSqlQuery& insert = *m_claimInsert;
        // What every claim of the call shares is bound once; bound values stay for the next exec.
        insert.bindValue(QStringLiteral(":CAMPAIGN"), campaign);
        // A reminder id of 0 or less binds a typed null.
        insert.bindValue(QStringLiteral(":REMINDER"),
                         reminderId > 0 ? QVariant(reminderId) : QVariant(QMetaType(QMetaType::Int)));
        insert.bindValue(QStringLiteral(":MACHINE"), m_workstation);
        insert.bindValue(QStringLiteral(":PID"), m_processId);
        insert.bindValue(QStringLiteral(":DAY"), day);
        insert.bindValue(QStringLiteral(":NOW"), now);
        QString lastText;
        QString digest;
        bool firstEntry = true;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const LedgerEntry& entry = entries.at(i);
            if (entry.number.trimmed().isEmpty()) {
                continue; // an empty slot is never sent, so never claimed
            }
            // A list of one text hashes it once.
            if (firstEntry || entry.text != lastText) {
                // Only a change from the previous entry rehashes: texts A, A, B, A give three
                // digests.
                digest = textDigest(entry.text);
                lastText = entry.text;
                firstEntry = false;
                insert.bindValue(QStringLiteral(":SHA"), digest);
                insert.bindValue(QStringLiteral(":TEXT"), entry.text);
            }
            // A null text binds as NULL, which the key refuses: "no answered message" is ''.
            const QString replyTo = entry.replyTo.isEmpty() ? QStringLiteral("") : entry.replyTo;
            bool setAside = false;
            // Before a resend inserts, the earlier live claim of the same key is set aside; the
            // new claim counts as resent only when a row was changed.
            if (resend) {
                QSqlQuery& supersede = *m_supersede;
                supersede.bindValue(QStringLiteral(":MOB"), entry.number);
                supersede.bindValue(QStringLiteral(":SHA"), digest);
                supersede.bindValue(QStringLiteral(":DAY"), day);
                supersede.bindValue(QStringLiteral(":REPLY"), replyTo);
                if (!supersede.exec()) {
                    fail(supersede);
                }
                setAside = supersede.numRowsAffected() > 0;
            }
            insert.bindValue(QStringLiteral(":MOB"), entry.number);
            insert.bindValue(QStringLiteral(":REPLY"), replyTo);
            // A duplicate key leaves the entry's slot at 0 and moves on to the next entry.
            if (!insert.exec()) {
                if (isDuplicateKey(insert.lastError())) {
                    continue; // claimed already, by this or another process
                }
                fail(insert);
            }
            qint64 id = 0;
            if (d.isSqlServer()) {
                if (!insert.next()) {
                    fail(insert);
                }
                id = insert.value(0).toLongLong();
                insert.finish(); // the output row read, the statement is free for the next claim
            } else {
                id = insert.lastInsertId().toLongLong();
            }
            // The id goes in the entry's own slot, so callers match ids to numbers by index.
            result.claimIds[i] = id;
            ++result.claimed;
            if (setAside) {
                ++result.resent;
            }
        }
        // Nothing is kept until here: a throw anywhere above rolls back every claim, every
        // supersede and whatever first wrote.
        transaction.commit();
        return result;
    }

    void
    SendLedger::markSent(const QList<qint64>& claimIds, const QStringList& responseIds, const QList<qint64>& sendboxIds)
    {
        // For a caller outside any transaction; SendCore uses markSentInTransaction when the sent
        // log is written with the claim.
        m_db.transaction([&] { markSentInTransaction(claimIds, responseIds, sendboxIds); });
    }

    // Runs inside the caller's transaction; ids of 0 or less were never claimed and are skipped.
    void SendLedger::markSentInTransaction(const QList<qint64>& claimIds,
                                           const QStringList& responseIds,
                                           const QList<qint64>& sendboxIds)
    {
        if (!m_markSent) {
            m_markSent = prepared(m_db, markSentSql()); // kept for the list's next batches
        }
        QSqlQuery& update = *m_markSent;
        for (qsizetype i = 0; i < claimIds.size(); ++i) {
            if (claimIds.at(i) <= 0) {
                continue;
            }
            // responseIds.value(i) gives an empty id when that list is shorter, and a missing or
            // non-positive sendbox id binds a typed null.
            update.bindValue(QStringLiteral(":R"), SentLog::fittedResponseId(responseIds.value(i)));
            update.bindValue(QStringLiteral(":B"),
                             i < sendboxIds.size() && sendboxIds.at(i) > 0 ? QVariant(sendboxIds.at(i))
                                                                           : QVariant(QMetaType(QMetaType::LongLong)));
            update.bindValue(QStringLiteral(":ID"), claimIds.at(i));
            if (!update.exec()) {
                fail(update);
            }
        }
    }

    void SendLedger::release(const QList<qint64>& claimIds)
    {
        // Released claims are set aside, so the same number and text can be claimed again today.
        setState(claimIds, kReleased, true);
    }

    void SendLedger::markUncertain(const QList<qint64>& claimIds)
    {
        // An uncertain claim is not set aside: it stays live, blocks new claims of its key and
        // counts in sentToday and uncertain.
        setState(claimIds, kUncertain, false);
    }

    void SendLedger::setState(const QList<qint64>& claimIds, const QString& state, bool setAside)
    {
        m_db.transaction([&] {
            // Prepared afresh on each call, unlike the cached statements; every update shares one
            // transaction and ids of 0 or less are skipped.
            QSqlQuery update = prepared(m_db, setStateSql(setAside));
            for (qint64 id : claimIds) {
                if (id <= 0) {
                    continue;
                }
                update.bindValue(QStringLiteral(":S"), state);
                update.bindValue(QStringLiteral(":ID"), id);
                if (!update.exec()) {
                    fail(update);
                }
            }
        });
    }

    QSet<QString> SendLedger::sentToday() const
    {
        // Each row becomes SentLog's pair key of number and text, the key claimSingle looks up.
        QSqlQuery query = m_db.exec(sentTodaySql(m_db.dialect()));
        QSet<QString> pairs;
        while (query.next()) {
            pairs.insert(SentLog::pairKey(query.value(0).toString(), query.value(1).toString()));
        }
        // next() also ends on a read error (a damaged page): that is never "nothing more was sent".
        if (query.lastError().type() != QSqlError::NoError) {
            fail(query);
        }
        return pairs;
    }

    QHash<QString, int> SendLedger::repliesToday() const
    {
        QSqlQuery query = m_db.exec(repliesTodaySql(m_db.dialect()));
        QHash<QString, int> counts;
        while (query.next()) {
            counts.insert(query.value(0).toString(), query.value(1).toInt());
        }
        // As in sentToday, a read error is never taken as no replies.
        if (query.lastError().type() != QSqlError::NoError) {
            fail(query);
        }
        return counts;
    }

    QList<UncertainClaim> SendLedger::uncertain(const QString& day) const
    {
        // Columns are read by position in uncertainSql's select list: 4 MACHINE, 6 STS, 7
        // PROCESS_ID, 9 STALE.
        QSqlQuery query = m_db.exec(uncertainSql(m_db.dialect()), {{QStringLiteral(":DAY"), day}});
        QList<UncertainClaim> list;
        while (query.next()) {
            const QString state = query.value(6).toString();
            const QString machine = query.value(4).toString();
            const qint64 pid = query.value(7).toLongLong();
            const bool stale = query.value(9).toInt() == 1;
            // An uncertain claim always counts, and a stale pending one too; a fresh pending claim
            // counts only when it is this workstation's and its process is neither this one nor
            // running. A pending claim 5 minutes old from this machine whose process has ended is
            // listed with stillPending true.
            bool counts = state == kUncertain || stale;
            if (!counts && machine.compare(m_workstation, Qt::CaseInsensitive) == 0) {
                // A pending claim of this workstation is under way only while its process lives.
                counts = pid != m_processId && !isProcessRunning(pid);
            }
            if (!counts) {
                continue;
            }
            UncertainClaim c;
            c.id = query.value(0).toLongLong();
            c.number = query.value(1).toString();
            c.text = query.value(2).toString();
            c.day = query.value(3).toString();
            c.replyTo = query.value(8).toString();
            c.machine = machine;
            c.claimedAt = query.value(5).toString();
            c.stillPending = state == kPending;
            list.append(c);
        }
        if (query.lastError().type() != QSqlError::NoError) {
            fail(query);
        }
        return list;
    }

} // namespace venor
