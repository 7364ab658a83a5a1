/*
 * Reads and writes the reminders' tables and moves old send records into the send ledger. Each
 * statement comes from a static method, so its text can be used without a database. The instance
 * methods bind values and run those statements through Database. A day's run follows a fixed
 * order: claim takes the (reminder, day) row, the runner sends, and finish writes the counts.
 * release turns a run stuck in running into failed, so a later claim can retake it. ensureTables
 * must run before the rest on an older SQLite file, because it creates the tables and moves the
 * T_Reminder_Sent rows.
 */
#include "ReminderStore.h"

#include "Database.h"
#include "Error.h"
#include "Schema.h"
#include "SendLedger.h"
#include "SentLog.h"
#include "TextCut.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace venor
{

    namespace
    {

        // Reads the columns by position, so their order must match the SELECT list of runsSql; a
        // NULL count reads as 0 and a NULL text as empty.
        ReminderRun runOf(const QSqlQuery& q)
        {
            ReminderRun r;
            r.reminderId = q.value(0).toInt();
            r.day = q.value(1).toString();
            r.status = q.value(2).toString();
            r.machine = q.value(3).toString();
            r.started = q.value(4).toString();
            r.ended = q.value(5).toString();
            r.listRows = q.value(6).toInt();
            r.sent = q.value(7).toInt();
            r.uncertain = q.value(8).toInt();
            r.skippedBlack = q.value(9).toInt();
            r.skippedInvalid = q.value(10).toInt();
            r.skippedSent = q.value(11).toInt();
            r.error = q.value(12).toString();
            return r;
        }

    } // namespace

    const QString ReminderStore::kRunning = QStringLiteral("running");
    const QString ReminderStore::kDone = QStringLiteral("done");
    const QString ReminderStore::kFailed = QStringLiteral("failed");

    // Any status other than the three constants is returned unchanged as its own caption.
    QString ReminderRun::statusCaption(const QString& status)
    {
        if (status == ReminderStore::kRunning) {
            return QStringLiteral("در حال اجرا");
        }
        if (status == ReminderStore::kDone) {
            return QStringLiteral("انجام شد");
        }
        if (status == ReminderStore::kFailed) {
            return QStringLiteral("ناموفق");
        }
        return status;
    }

    ReminderStore::ReminderStore(Database& db)
        : m_db(db)
    {
    }

    QString ReminderStore::remindersSql()
    {
        return QStringLiteral(
            "SELECT ID, NAME, CRITERION, DAYS_AHEAD, LINE_CODE, AQSAT_KIND, AQSAT_STATE, GROUP_NAME, STRUCTURE, "
            "MSG_TEXT, SEND_TIME, ENABLED FROM T_Reminder ORDER BY ID");
    }

    // RUN_DAY is a zero-padded Jalali yyyy/mm/dd string, so the descending text order puts the
    // newest day first.
    QString ReminderStore::runsSql(bool ofOneDay)
    {
        return QStringLiteral(
                   "SELECT REMINDER_ID, RUN_DAY, STS, MACHINE, STARTED_DT, ENDED_DT, LIST_ROWS, SENT, UNCERTAIN, "
                   "SKIPPED_BLACK, SKIPPED_INVALID, SKIPPED_SENT, ERROR_TEXT FROM T_Reminder_Run ")
               + (ofOneDay ? QStringLiteral("WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY")
                           : QStringLiteral("WHERE REMINDER_ID=:ID ORDER BY RUN_DAY DESC"));
    }

    QString ReminderStore::updateSql()
    {
        return QStringLiteral(
            "UPDATE T_Reminder SET NAME=:NAME, CRITERION=:CRITERION, DAYS_AHEAD=:DAYS, LINE_CODE=:LINE,"
            " AQSAT_KIND=:KIND, AQSAT_STATE=:STATE, GROUP_NAME=:GRP, STRUCTURE=:STRUCTURE, MSG_TEXT=:TEXT,"
            " SEND_TIME=:TIME, ENABLED=:ENABLED WHERE ID=:ID");
    }

    QString ReminderStore::insertSql()
    {
        return QStringLiteral(
            "INSERT INTO T_Reminder (NAME, CRITERION, DAYS_AHEAD, LINE_CODE, AQSAT_KIND, AQSAT_STATE,"
            " GROUP_NAME, STRUCTURE, MSG_TEXT, SEND_TIME, ENABLED) VALUES (:NAME, :CRITERION, :DAYS, :LINE,"
            " :KIND, :STATE, :GRP, :STRUCTURE, :TEXT, :TIME, :ENABLED)");
    }

    QString ReminderStore::lastIdSql()
    {
        // Runs inside the insert's transaction in save, so the largest ID is the row just
        // inserted.
        return QStringLiteral("SELECT max(ID) AS my_id FROM T_Reminder");
    }

    QStringList ReminderStore::removeSql()
    {
        // The order matters: the dependent rows go first and T_Reminder last. Ledger claims are
        // not touched.
        return {QStringLiteral("DELETE FROM T_Reminder_Sent WHERE REMINDER_ID=:ID"),
                QStringLiteral("DELETE FROM T_Reminder_Run WHERE REMINDER_ID=:ID"),
                QStringLiteral("DELETE FROM T_Reminder WHERE ID=:ID")};
    }

    QString ReminderStore::setEnabledSql()
    {
        return QStringLiteral("UPDATE T_Reminder SET ENABLED=:ENABLED WHERE ID=:ID");
    }

    QString ReminderStore::retakeRunSql()
    {
        // The STS=:FAILED condition lets only one caller turn a failed row back to running; a
        // running or done row is left alone and reports 0 rows.
        return QStringLiteral(
            "UPDATE T_Reminder_Run SET STS=:STS, MACHINE=:MACHINE, STARTED_DT=:NOW, ENDED_DT=NULL, ERROR_TEXT=NULL"
            " WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY AND STS=:FAILED");
    }

    QString ReminderStore::claimRunSql()
    {
        return QStringLiteral(
            "INSERT INTO T_Reminder_Run (REMINDER_ID, RUN_DAY, STS, MACHINE, STARTED_DT, LIST_ROWS, SENT,"
            " UNCERTAIN, SKIPPED_BLACK, SKIPPED_INVALID, SKIPPED_SENT) VALUES (:ID, :DAY, :STS, :MACHINE,"
            " :NOW, 0, 0, 0, 0, 0, 0)");
    }

    QString ReminderStore::releaseRunSql()
    {
        // Only a row still in running changes. A done or failed row reports 0 rows, and release
        // reads that as false.
        return QStringLiteral("UPDATE T_Reminder_Run SET STS=:FAILED, ENDED_DT=:NOW, ERROR_TEXT=:ERR"
                              " WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY AND STS=:RUNNING");
    }

    QString ReminderStore::finishRunSql()
    {
        // Overwrites the row's counts and status whatever its current status; the key
        // (REMINDER_ID, RUN_DAY) picks the row.
        return QStringLiteral(
            "UPDATE T_Reminder_Run SET STS=:STS, ENDED_DT=:NOW, LIST_ROWS=:ROWS, SENT=:SENT,"
            " UNCERTAIN=:UNCERTAIN, SKIPPED_BLACK=:BLACK, SKIPPED_INVALID=:INVALID, SKIPPED_SENT=:SKIPPED,"
            " ERROR_TEXT=:ERR WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY");
    }

    QString ReminderStore::claimsTodaySql(const SqlDialect& d)
    {
        // Only live claims count: superseded ones are left out. The day is compared with the
        // server's day as SendLedger computes it, not with a day sent by the client.
        return QStringLiteral("SELECT MOB, SMS_TEXT, STS FROM T_Send_Ledger WHERE REMINDER_ID = :ID AND SUPERSEDED = 0 "
                              "AND SEND_DAY = ")
               + SendLedger::serverDaySql(d);
    }

    QString ReminderStore::previousRecordSql()
    {
        return QStringLiteral("SELECT REMINDER_ID, RUN_DAY, MOB, SMS_TEXT, STS FROM T_Reminder_Sent");
    }

    // The key's values are bound a second time under their own names (:KEY_MOB, :KEY_SHA,
    // :KEY_DAY). MACHINE comes from the reminder's run row for that day and is NULL when there is
    // none. CLAIMED_DT is the moment of the insert, not the time of the old record.
    QString ReminderStore::adoptSql(const SqlDialect& d)
    {
        // The workstation is the one that ran that day; the key is left alone when claimed already.
        return QStringLiteral("INSERT INTO T_Send_Ledger (MOB, TEXT_SHA, SEND_DAY, REPLY_TO, SUPERSEDED, STS, "
                              "REMINDER_ID, MACHINE,"
                              " CLAIMED_DT, SMS_TEXT) SELECT :MOB, :SHA, :DAY, '', 0, :STS, :ID, (SELECT R.MACHINE FROM"
                              " T_Reminder_Run R WHERE R.REMINDER_ID = :RUN_ID AND R.RUN_DAY = :RUN_DAY), ")
               + d.function(QStringLiteral("GETDATE")) + QStringLiteral("(), ") + d.longText(QStringLiteral(":TEXT"))
               + QStringLiteral(
                   " WHERE NOT EXISTS (SELECT 1 FROM T_Send_Ledger L WHERE L.MOB = :KEY_MOB AND L.TEXT_SHA = :KEY_SHA"
                   " AND L.SEND_DAY = :KEY_DAY AND L.REPLY_TO = '' AND L.SUPERSEDED = 0)");
    }

    QString ReminderStore::forgetPreviousSql()
    {
        // All five columns must match, so only the row just moved is deleted. STS is bound from
        // the value as read, with no conversion.
        return QStringLiteral("DELETE FROM T_Reminder_Sent WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY AND MOB=:MOB AND "
                              "SMS_TEXT=:TEXT AND STS=:STS");
    }

    void ReminderStore::ensureTables()
    {
        // The tables are created only on a writable SQLite file that lacks either table. SQL
        // Server and read-only files skip this step, and adoptPreviousRecord then handles them
        // itself.
        if (!m_db.dialect().isSqlServer() && !m_db.readOnly()
            && (!m_db.db().tables().contains(QStringLiteral("T_Reminder_Sent"), Qt::CaseInsensitive)
                || !m_db.db().tables().contains(QStringLiteral("T_Send_Ledger"), Qt::CaseInsensitive))) {
            schema::createSqlite(m_db); // every object is created only when missing
        }
        try {
            adoptPreviousRecord();
        } catch (const Error&) {
            // Two workstations starting at once both move the record: the second one's insert meets
            // the first one's claims (or its lock). Once the first has committed nothing is left to
            // move; any other failure fails again here.
            adoptPreviousRecord();
        }
    }

    // An invalid SEND_TIME text gives an invalid QTime. Only ENABLED equal to 1 counts as enabled.
    QList<Reminder> ReminderStore::all() const
    {
        QList<Reminder> list;
        QSqlQuery q = m_db.exec(remindersSql());
        while (q.next()) {
            Reminder r;
            r.id = q.value(0).toInt();
            r.name = q.value(1).toString();
            r.criterion = static_cast<ReminderCriterion>(q.value(2).toInt());
            r.daysAhead = q.value(3).toInt();
            r.lineCode = q.value(4).toString();
            r.instalmentKind = q.value(5).toInt();
            r.instalmentState = q.value(6).toInt();
            r.group = q.value(7).toString();
            r.structure = q.value(8).toInt();
            r.text = q.value(9).toString();
            r.sendTime = QTime::fromString(q.value(10).toString(), QStringLiteral("HH:mm"));
            r.enabled = q.value(11).toInt() == 1;
            list.append(r);
        }
        return list;
    }

    int ReminderStore::save(const Reminder& r)
    {
        // The name is stored trimmed, and the time as HH:mm, the same format all() parses.
        QVariantMap b{{QStringLiteral(":NAME"), r.name.trimmed()},
                      {QStringLiteral(":CRITERION"), int(r.criterion)},
                      {QStringLiteral(":DAYS"), r.daysAhead},
                      {QStringLiteral(":LINE"), r.lineCode},
                      {QStringLiteral(":KIND"), r.instalmentKind},
                      {QStringLiteral(":STATE"), r.instalmentState},
                      {QStringLiteral(":GRP"), r.group},
                      {QStringLiteral(":STRUCTURE"), r.structure},
                      {QStringLiteral(":TEXT"), r.text},
                      {QStringLiteral(":TIME"), r.sendTime.toString(QStringLiteral("HH:mm"))},
                      {QStringLiteral(":ENABLED"), r.enabled ? 1 : 0}};
        // A nonzero id is updated and returned unchanged, without checking how many rows the
        // update touched.
        if (r.id != 0) {
            b.insert(QStringLiteral(":ID"), r.id);
            m_db.exec(updateSql(), b);
            return r.id;
        }
        int id = 0;
        // The insert and the max(ID) read share one transaction, so another insert cannot come
        // between them and change the id returned.
        m_db.transaction([&] {
            m_db.exec(insertSql(), b);
            id = int(m_db.maxId(lastIdSql()));
        });
        return id;
    }

    void ReminderStore::remove(int id)
    {
        const QVariantMap b{{QStringLiteral(":ID"), id}};
        m_db.transaction([&] {
            for (const QString& statement : removeSql()) {
                m_db.exec(statement, b);
            }
        });
    }

    void ReminderStore::setEnabled(int id, bool enabled)
    {
        // Only ENABLED changes. Today's run row and the ledger claims stay, so a reminder that is
        // turned off and on again does not send twice.
        m_db.exec(setEnabledSql(), {{QStringLiteral(":ENABLED"), enabled ? 1 : 0}, {QStringLiteral(":ID"), id}});
    }

    std::optional<ReminderRun> ReminderStore::run(int reminderId, const QString& day) const
    {
        QSqlQuery q = m_db.exec(runsSql(true), {{QStringLiteral(":ID"), reminderId}, {QStringLiteral(":DAY"), day}});
        if (!q.next()) {
            return std::nullopt;
        }
        return runOf(q);
    }

    QList<ReminderRun> ReminderStore::history(int reminderId) const
    {
        QList<ReminderRun> list;
        QSqlQuery q = m_db.exec(runsSql(false), {{QStringLiteral(":ID"), reminderId}});
        while (q.next()) {
            list.append(runOf(q));
        }
        return list;
    }

    bool ReminderStore::claim(int reminderId, const QString& day, const QString& machine, const QString& now)
    {
        const QVariantMap b{{QStringLiteral(":ID"), reminderId},
                            {QStringLiteral(":DAY"), day},
                            {QStringLiteral(":STS"), kRunning},
                            {QStringLiteral(":MACHINE"), cutToLength(machine, 50)},
                            {QStringLiteral(":NOW"), now}};
        QVariantMap retakeBinds = b;
        retakeBinds.insert(QStringLiteral(":FAILED"), kFailed);
        // A failed run of the day is taken over by one caller only: the update sees the row failed
        // once, whoever updates it first turns it to running.
        QSqlQuery retake = m_db.exec(retakeRunSql(), retakeBinds);
        // Exactly one row turned from failed to running means this caller took over the day's run.
        // Zero rows means there is either no row yet or one that is running or done.
        if (retake.numRowsAffected() == 1) {
            return true;
        }
        try {
            m_db.exec(claimRunSql(), b);
        } catch (const Error&) {
            // The key (reminder, day) refused a second row: another workstation claimed it first.
            if (run(reminderId, day)) {
                return false;
            }
            throw;
        }
        return true;
    }

    bool ReminderStore::release(int reminderId, const QString& day, const QString& now)
    {
        // The error text is a fixed caption that marks the run as freed by hand.
        QSqlQuery q = m_db.exec(releaseRunSql(),
                                {{QStringLiteral(":FAILED"), kFailed},
                                 {QStringLiteral(":NOW"), now},
                                 {QStringLiteral(":ERR"), QStringLiteral(".اجرا به دست کاربر آزاد شد")},
                                 {QStringLiteral(":ID"), reminderId},
                                 {QStringLiteral(":DAY"), day},
                                 {QStringLiteral(":RUNNING"), kRunning}});
        return q.numRowsAffected() == 1;
    }

    void ReminderStore::finish(const ReminderRun& r, const QString& now)
    {
        m_db.exec(finishRunSql(),
                  {{QStringLiteral(":STS"), r.status},
                   {QStringLiteral(":NOW"), now},
                   {QStringLiteral(":ROWS"), r.listRows},
                   {QStringLiteral(":SENT"), r.sent},
                   {QStringLiteral(":UNCERTAIN"), r.uncertain},
                   {QStringLiteral(":BLACK"), r.skippedBlack},
                   {QStringLiteral(":INVALID"), r.skippedInvalid},
                   {QStringLiteral(":SKIPPED"), r.skippedSent},
                   {QStringLiteral(":ERR"),
                    r.error.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cutToLength(r.error, 400))},
                   {QStringLiteral(":ID"), r.reminderId},
                   {QStringLiteral(":DAY"), r.day}});
    }

    QHash<QString, QString> ReminderStore::claimsToday(int reminderId) const
    {
        QHash<QString, QString> claims;
        QSqlQuery q = m_db.exec(claimsTodaySql(m_db.dialect()), {{QStringLiteral(":ID"), reminderId}});
        while (q.next()) {
            // If two claims share one pair key, the later row read overwrites the earlier one's
            // state.
            claims.insert(SentLog::pairKey(q.value(0).toString(), q.value(1).toString()), q.value(2).toString());
        }
        // next() also ends on a read error: that is never "nothing was handed over".
        if (q.lastError().type() != QSqlError::NoError) {
            throw Error(Database::errorText(q.lastError()));
        }
        return claims;
    }

    ReminderStore::ClaimCounts ReminderStore::countClaimsToday(int reminderId) const
    {
        ClaimCounts counts;
        for (const QString& state : claimsToday(reminderId)) {
            // Only kSent counts as sent. Every other state, pending included, counts as uncertain.
            ++(state == SendLedger::kSent ? counts.sent : counts.uncertain);
        }
        return counts;
    }

    int ReminderStore::adoptPreviousRecord()
    {
        // A read-only file keeps its old rows, and 0 are reported moved.
        if (m_db.readOnly()) {
            return 0;
        }
        // On SQLite without the T_Reminder_Sent table there is nothing to move. SQL Server is not
        // checked here, and the SELECT runs there as is.
        if (!m_db.dialect().isSqlServer()
            && !m_db.db().tables().contains(QStringLiteral("T_Reminder_Sent"), Qt::CaseInsensitive)) {
            return 0;
        }
        struct Row
        {
            int reminderId;
            QString day, mob, text;
            QVariant state;
        };
        int moved = 0;
        m_db.transaction([&] {
            QList<Row> rows;
            {
                QSqlQuery q = m_db.exec(previousRecordSql());
                while (q.next()) {
                    rows.append(Row{q.value(0).toInt(),
                                    q.value(1).toString(),
                                    q.value(2).toString(),
                                    q.value(3).toString(),
                                    q.value(4)});
                }
                if (q.lastError().type() != QSqlError::NoError) {
                    throw Error(Database::errorText(q.lastError()));
                }
            }
            if (rows.isEmpty()) {
                return;
            }
            // Handed rows first: of two rows under one ledger key, the handed one is the claim.
            std::stable_sort(
                rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.state.toInt() > b.state.toInt(); });
            const QString adopt = adoptSql(m_db.dialect());
            const QString forget = forgetPreviousSql();
            for (const Row& row : std::as_const(rows)) {
                // A row with no number, no day or no state is neither moved nor deleted, and is
                // not counted.
                if (row.mob.trimmed().isEmpty() || row.day.isEmpty() || row.state.isNull()) {
                    continue; // blocks nothing: stays where it is
                }
                const QString digest = SendLedger::textDigest(row.text);
                m_db.exec(
                    adopt,
                    {{QStringLiteral(":MOB"), row.mob},
                     {QStringLiteral(":SHA"), digest},
                     {QStringLiteral(":DAY"), row.day},
                     {QStringLiteral(":STS"), row.state.toInt() == 1 ? SendLedger::kSent : SendLedger::kUncertain},
                     {QStringLiteral(":ID"), row.reminderId},
                     {QStringLiteral(":RUN_ID"), row.reminderId},
                     {QStringLiteral(":RUN_DAY"), row.day},
                     {QStringLiteral(":TEXT"), row.text},
                     {QStringLiteral(":KEY_MOB"), row.mob},
                     {QStringLiteral(":KEY_SHA"), digest},
                     {QStringLiteral(":KEY_DAY"), row.day}});
                // The old row is deleted even when NOT EXISTS stopped the insert, because the key
                // the ledger already holds blocks the same text. Example: two rows for one number,
                // text and day, the first with STS 1 and the second with STS 0. The first is
                // inserted as sent; the second inserts nothing but is still deleted, and moved
                // ends at 2.
                m_db.exec(forget,
                          {{QStringLiteral(":ID"), row.reminderId},
                           {QStringLiteral(":DAY"), row.day},
                           {QStringLiteral(":MOB"), row.mob},
                           {QStringLiteral(":TEXT"), row.text},
                           {QStringLiteral(":STS"), row.state}});
                ++moved;
            }
        });
        return moved;
    }

} // namespace venor
