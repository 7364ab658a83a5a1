#include "ReminderStore.h"

#include "Database.h"
#include "Error.h"
#include "Schema.h"
#include "TextCut.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace venor {

namespace {

const QString kSelectReminders = QStringLiteral(
    "SELECT ID, NAME, CRITERION, DAYS_AHEAD, LINE_CODE, AQSAT_KIND, AQSAT_STATE, GROUP_NAME, STRUCTURE, MSG_TEXT, SEND_TIME, "
    "ENABLED FROM T_Reminder ORDER BY ID");
const QString kSelectRuns = QStringLiteral(
    "SELECT REMINDER_ID, RUN_DAY, STS, MACHINE, STARTED_DT, ENDED_DT, LIST_ROWS, SENT, UNCERTAIN, SKIPPED_BLACK, "
    "SKIPPED_INVALID, SKIPPED_SENT, ERROR_TEXT FROM T_Reminder_Run ");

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

void ReminderStore::ensureTables()
{
    if (m_db.dialect().isSqlServer() || m_db.readOnly() || m_db.db().tables().contains(QStringLiteral("T_Reminder_Sent"), Qt::CaseInsensitive)) {
        return;
    }
    schema::createSqlite(m_db); // every object is created only when missing
}

QList<Reminder> ReminderStore::all() const
{
    QList<Reminder> list;
    QSqlQuery q = m_db.exec(kSelectReminders);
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
    if (r.id != 0) {
        b.insert(QStringLiteral(":ID"), r.id);
        m_db.exec(QStringLiteral("UPDATE T_Reminder SET NAME=:NAME, CRITERION=:CRITERION, DAYS_AHEAD=:DAYS, LINE_CODE=:LINE,"
                                 " AQSAT_KIND=:KIND, AQSAT_STATE=:STATE, GROUP_NAME=:GRP, STRUCTURE=:STRUCTURE, MSG_TEXT=:TEXT,"
                                 " SEND_TIME=:TIME, ENABLED=:ENABLED WHERE ID=:ID"),
                  b);
        return r.id;
    }
    int id = 0;
    m_db.transaction([&] {
        m_db.exec(QStringLiteral("INSERT INTO T_Reminder (NAME, CRITERION, DAYS_AHEAD, LINE_CODE, AQSAT_KIND, AQSAT_STATE,"
                                 " GROUP_NAME, STRUCTURE, MSG_TEXT, SEND_TIME, ENABLED) VALUES (:NAME, :CRITERION, :DAYS, :LINE,"
                                 " :KIND, :STATE, :GRP, :STRUCTURE, :TEXT, :TIME, :ENABLED)"),
                  b);
        id = int(m_db.maxId(QStringLiteral("SELECT max(ID) AS my_id FROM T_Reminder")));
    });
    return id;
}

void ReminderStore::remove(int id)
{
    const QVariantMap b{{QStringLiteral(":ID"), id}};
    m_db.transaction([&] {
        m_db.exec(QStringLiteral("DELETE FROM T_Reminder_Sent WHERE REMINDER_ID=:ID"), b);
        m_db.exec(QStringLiteral("DELETE FROM T_Reminder_Run WHERE REMINDER_ID=:ID"), b);
        m_db.exec(QStringLiteral("DELETE FROM T_Reminder WHERE ID=:ID"), b);
    });
}

void ReminderStore::setEnabled(int id, bool enabled)
{
    m_db.exec(QStringLiteral("UPDATE T_Reminder SET ENABLED=:ENABLED WHERE ID=:ID"),
              {{QStringLiteral(":ENABLED"), enabled ? 1 : 0}, {QStringLiteral(":ID"), id}});
}

std::optional<ReminderRun> ReminderStore::run(int reminderId, const QString& day) const
{
    QSqlQuery q = m_db.exec(kSelectRuns + QStringLiteral("WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY"),
                            {{QStringLiteral(":ID"), reminderId}, {QStringLiteral(":DAY"), day}});
    if (!q.next()) {
        return std::nullopt;
    }
    return runOf(q);
}

QList<ReminderRun> ReminderStore::history(int reminderId) const
{
    QList<ReminderRun> list;
    QSqlQuery q = m_db.exec(kSelectRuns + QStringLiteral("WHERE REMINDER_ID=:ID ORDER BY RUN_DAY DESC"),
                            {{QStringLiteral(":ID"), reminderId}});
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
    QSqlQuery retake = m_db.exec(QStringLiteral("UPDATE T_Reminder_Run SET STS=:STS, MACHINE=:MACHINE, STARTED_DT=:NOW,"
                                                " ENDED_DT=NULL, ERROR_TEXT=NULL WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY"
                                                " AND STS=:FAILED"),
                                 retakeBinds);
    if (retake.numRowsAffected() == 1) {
        return true;
    }
    try {
        m_db.exec(QStringLiteral("INSERT INTO T_Reminder_Run (REMINDER_ID, RUN_DAY, STS, MACHINE, STARTED_DT, LIST_ROWS, SENT,"
                                 " UNCERTAIN, SKIPPED_BLACK, SKIPPED_INVALID, SKIPPED_SENT) VALUES (:ID, :DAY, :STS, :MACHINE,"
                                 " :NOW, 0, 0, 0, 0, 0, 0)"),
                  b);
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
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE T_Reminder_Run SET STS=:FAILED, ENDED_DT=:NOW, ERROR_TEXT=:ERR"
                                           " WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY AND STS=:RUNNING"),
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
    m_db.exec(QStringLiteral("UPDATE T_Reminder_Run SET STS=:STS, ENDED_DT=:NOW, LIST_ROWS=:ROWS, SENT=:SENT,"
                             " UNCERTAIN=:UNCERTAIN, SKIPPED_BLACK=:BLACK, SKIPPED_INVALID=:INVALID, SKIPPED_SENT=:SKIPPED,"
                             " ERROR_TEXT=:ERR WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY"),
              {{QStringLiteral(":STS"), r.status},
               {QStringLiteral(":NOW"), now},
               {QStringLiteral(":ROWS"), r.listRows},
               {QStringLiteral(":SENT"), r.sent},
               {QStringLiteral(":UNCERTAIN"), r.uncertain},
               {QStringLiteral(":BLACK"), r.skippedBlack},
               {QStringLiteral(":INVALID"), r.skippedInvalid},
               {QStringLiteral(":SKIPPED"), r.skippedSent},
               {QStringLiteral(":ERR"), r.error.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cutToLength(r.error, 400))},
               {QStringLiteral(":ID"), r.reminderId},
               {QStringLiteral(":DAY"), r.day}});
}

QString ReminderStore::key(const QString& mob, const QString& text)
{
    return mob + u'\t' + text;
}

QSet<QString> ReminderStore::recorded(int reminderId, const QString& day, int state) const
{
    QSet<QString> set;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT MOB, SMS_TEXT FROM T_Reminder_Sent WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY AND STS=:STS"),
                            {{QStringLiteral(":ID"), reminderId}, {QStringLiteral(":DAY"), day}, {QStringLiteral(":STS"), state}});
    while (q.next()) {
        set.insert(key(q.value(0).toString(), q.value(1).toString()));
    }
    return set;
}

void ReminderStore::recordHanding(int reminderId, const QString& day, const QStringList& mobs, const QString& text)
{
    m_db.transaction([&] {
        for (const QString& mob : mobs) {
            m_db.exec(QStringLiteral("INSERT INTO T_Reminder_Sent (REMINDER_ID, RUN_DAY, MOB, SMS_TEXT, STS) VALUES (:ID, :DAY, :MOB, :TEXT, 0)"),
                      {{QStringLiteral(":ID"), reminderId},
                       {QStringLiteral(":DAY"), day},
                       {QStringLiteral(":MOB"), mob},
                       {QStringLiteral(":TEXT"), text}});
        }
    });
}

void ReminderStore::recordHanded(int reminderId, const QString& day, const QStringList& mobs, const QString& text)
{
    m_db.transaction([&] {
        for (const QString& mob : mobs) {
            m_db.exec(QStringLiteral("UPDATE T_Reminder_Sent SET STS=1 WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY AND MOB=:MOB"
                                     " AND SMS_TEXT=:TEXT"),
                      {{QStringLiteral(":ID"), reminderId},
                       {QStringLiteral(":DAY"), day},
                       {QStringLiteral(":MOB"), mob},
                       {QStringLiteral(":TEXT"), text}});
        }
    });
}

void ReminderStore::forgetHanding(int reminderId, const QString& day, const QStringList& mobs, const QString& text)
{
    m_db.transaction([&] {
        for (const QString& mob : mobs) {
            m_db.exec(QStringLiteral("DELETE FROM T_Reminder_Sent WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY AND MOB=:MOB AND SMS_TEXT=:TEXT"
                                     " AND STS=0"),
                      {{QStringLiteral(":ID"), reminderId},
                       {QStringLiteral(":DAY"), day},
                       {QStringLiteral(":MOB"), mob},
                       {QStringLiteral(":TEXT"), text}});
        }
    });
}

int ReminderStore::countRecorded(int reminderId, const QString& day, int state) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT count(*) FROM T_Reminder_Sent WHERE REMINDER_ID=:ID AND RUN_DAY=:DAY AND STS=:STS"),
                            {{QStringLiteral(":ID"), reminderId}, {QStringLiteral(":DAY"), day}, {QStringLiteral(":STS"), state}});
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace venor
