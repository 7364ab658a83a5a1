/*
 * Keeps scheduled sends in T_Schedule and their recipients in T_Schedule_Row. Drafts are checked
 * by check and checkDue, then written by add. due and rows feed ScheduleRunner. claim, cancel,
 * move and finish are updates guarded by STS, so a schedule goes pending, then sending, then sent
 * or failed, or goes from pending to cancelled, and each step applies only from the state it
 * expects. Dates and times are stored as text in one fixed form, so SQL orders and compares them
 * as strings.
 */
#include "ScheduleStore.h"

#include "Database.h"
#include "DigitFolding.h"
#include "Error.h"
#include "Jalali.h"
#include "Schema.h"
#include "SendCore.h"
#include "SendRows.h"
#include "SentLog.h"
#include "TextCut.h"

#include <QSqlQuery>

namespace venor
{

    namespace
    {

        // The column order matches the indices read in scheduleOf, so changing one means changing
        // the other. The trailing space lets WHERE and ORDER BY clauses be appended.
        const QString kColumns = QStringLiteral("SELECT ID, DUE_DATE, DUE_TIME, PROVIDER_KEY, MACHINE, STS, "
                                                "CREATED_DT, ENDED_DT, SMS_TEXT, HELD_BY_GATEWAY, ROW_COUNT,"
                                                " SENT, SKIPPED, MASKED, ERROR_TEXT FROM T_Schedule ");

        Schedule scheduleOf(const QSqlQuery& q)
        {
            Schedule s;
            s.id = q.value(0).toLongLong();
            s.dueDate = q.value(1).toString();
            s.dueTime = q.value(2).toString();
            s.key = q.value(3).toString();
            s.machine = q.value(4).toString();
            s.state = q.value(5).toString();
            s.created = q.value(6).toString();
            s.ended = q.value(7).toString();
            s.text = q.value(8).toString();
            // add writes HELD_BY_GATEWAY as 1 or 0.
            s.heldByGateway = q.value(9).toInt() == 1;
            s.rows = q.value(10).toInt();
            s.sent = q.value(11).toInt();
            s.skipped = q.value(12).toInt();
            s.masked = q.value(13).toInt();
            s.error = q.value(14).toString();
            return s;
        }

        QVariant nullable(const QString& text, int length)
        {
            // Empty text becomes a null string value, so the column gets NULL rather than an empty
            // string. Other text is cut to length.
            return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cutToLength(text, length));
        }

    } // namespace

    QString ScheduleStore::normalTime(const QString& typed)
    {
        // Digits go through foldDigits before parsing with H:mm, so "9:05" gives "09:05" and
        // "14:30" stays "14:30". Text that does not parse gives empty.
        const QTime t = QTime::fromString(foldDigits(typed.trimmed()), QStringLiteral("H:mm"));
        return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
    }

    const QString ScheduleStore::kPending = QStringLiteral("pending");
    const QString ScheduleStore::kSending = QStringLiteral("sending");
    const QString ScheduleStore::kSent = QStringLiteral("sent");
    const QString ScheduleStore::kCancelled = QStringLiteral("cancelled");
    const QString ScheduleStore::kFailed = QStringLiteral("failed");

    QString Schedule::stateCaption(const QString& state)
    {
        if (state == ScheduleStore::kPending) {
            return QStringLiteral("در انتظار");
        }
        if (state == ScheduleStore::kSending) {
            return QStringLiteral("در حال ارسال");
        }
        if (state == ScheduleStore::kSent) {
            return QStringLiteral("ارسال شد");
        }
        if (state == ScheduleStore::kCancelled) {
            return QStringLiteral("لغو شد");
        }
        if (state == ScheduleStore::kFailed) {
            return QStringLiteral("ناموفق");
        }
        // Unknown states are shown as they are.
        return state;
    }

    ScheduleStore::ScheduleStore(Database& db)
        : m_db(db)
    {
        // Only a writable SQLite database without T_Schedule_Row gets the schema. SQL Server and
        // read-only connections are left as they are.
        if (!m_db.dialect().isSqlServer() && !m_db.readOnly()
            && !m_db.db().tables().contains(QStringLiteral("T_Schedule_Row"), Qt::CaseInsensitive)) {
            schema::createSqlite(m_db); // every object is created only when missing
        }
    }

    QList<ScheduleRow>
    ScheduleStore::rowsOf(RowSource* rows, const QString& singleNumber, const QString& text, bool parametric)
    {
        QList<ScheduleRow> list;
        // Without a row source there is one recipient: the trimmed, digit-folded single number
        // with the common text.
        if (!rows) {
            list.append({foldDigits(singleNumber.trimmed()), text});
            return list;
        }
        rows->count(); // a list that is not open throws here
        // Reads from the start, even if the source was read before.
        rows->rewind();
        SendRow row;
        while (rows->next(row)) {
            // Parametric rows keep their own text; otherwise every row gets the common text.
            // Numbers are taken as the source gives them.
            list.append({row.mob, parametric ? row.paramText : text});
        }
        return list;
    }

    QString ScheduleStore::checkDue(const QString& date, const QString& time, const QString& today)
    {
        const QString normal = normalDate(date.trimmed());
        if (normal.isEmpty()) {
            return QStringLiteral("تاریخ ارسال نمی تواند خالی باشد..!");
        }
        // Dates compare as text against today, so a date equal to today passes and only an earlier
        // one is refused.
        if (normal < today) {
            return QStringLiteral("تاریخ ارسال نمی تواند کوچکتر از تاریخ روز باشد..!");
        }
        // An empty time is allowed, and add stores it as 00:00. A time that is given must parse.
        if (!time.trimmed().isEmpty() && normalTime(time).isEmpty()) {
            return QStringLiteral(".ساعت ارسال باید به شکل ساعت:دقیقه باشد، مانند 14:30 (نوشته شده: %1)")
                .arg(time.trimmed());
        }
        return {};
    }

    QString ScheduleStore::check(const ScheduleDraft& draft, const QString& today)
    {
        if (const QString due = checkDue(draft.dueDate, draft.dueTime, today); !due.isEmpty()) {
            return due;
        }
        // A gateway-held draft carries no rows here, so only its date and time are checked.
        if (draft.heldByGateway) {
            return {};
        }
        if (draft.rows.isEmpty()) {
            return QStringLiteral(".لیست گیرندگان خالی است؛ ارسال زمان دار ثبت نشد");
        }
        // A single row with a blank number, the form rowsOf gives for an empty single number.
        if (draft.rows.size() == 1 && draft.rows.first().mob.trimmed().isEmpty()) {
            return QStringLiteral(".شماره گیرنده خالی است؛ ارسال زمان دار ثبت نشد");
        }
        // Stops at the first bad row. where shows a 1-based row number: index 0 reads as row 1.
        for (qsizetype i = 0; i < draft.rows.size(); ++i) {
            const ScheduleRow& row = draft.rows.at(i);
            const QString where = QStringLiteral("\n(ردیف %1، شماره %2)").arg(i + 1).arg(row.mob);
            if (row.mob.size() > SentLog::kNumberLength) {
                return SendCore::tooLongNumberText(row.mob, SentLog::kNumberLength);
            }
            if (row.text.size() > SentLog::kTextLength) {
                return SendCore::tooLongText(int(row.text.size()), SentLog::kTextLength) + where;
            }
            if (const QString placeholder = SendCore::unfilledPlaceholder(row.text); !placeholder.isEmpty()) {
                return QStringLiteral(".متن جای خالی «%1» را پر نشده دارد؛ ارسال زمان دار ثبت نشد").arg(placeholder)
                       + where;
            }
        }
        return {};
    }

    QString ScheduleStore::insertSql()
    {
        // SKIPPED and MASKED start at 0; finish fills them once the send runs.
        return QStringLiteral(
            "INSERT INTO T_Schedule (DUE_DATE, DUE_TIME, PROVIDER_KEY, MACHINE, STS, CREATED_DT, ENDED_DT,"
            " SMS_TEXT, HELD_BY_GATEWAY, ROW_COUNT, SENT, SKIPPED, MASKED) VALUES (:DATE, :TIME, :KEY,"
            " :MACHINE, :STS, :NOW, :ENDED, :TEXT, :HELD, :ROWS, :SENT, 0, 0)");
    }

    QString ScheduleStore::newIdSql(const SqlDialect& d)
    {
        // This connection's own new row, whoever else adds one at the same moment.
        return d.isSqlServer() ? QStringLiteral("SELECT @@IDENTITY AS my_id")
                               : QStringLiteral("SELECT last_insert_rowid() AS my_id");
    }

    QString ScheduleStore::insertRowSql()
    {
        return QStringLiteral(
            "INSERT INTO T_Schedule_Row (SCHEDULE_ID, ROW_NO, MOB, SMS_TEXT) VALUES (:ID, :NO, :MOB, :TEXT)");
    }

    QString ScheduleStore::allSql()
    {
        return kColumns + QStringLiteral("ORDER BY DUE_DATE DESC, DUE_TIME DESC, ID DESC");
    }

    QString ScheduleStore::findSql()
    {
        return kColumns + QStringLiteral("WHERE ID = :ID");
    }

    QString ScheduleStore::claimSql()
    {
        // The STS = :PENDING condition makes this a compare-and-set: only one caller can move a
        // given row to sending.
        return QStringLiteral("UPDATE T_Schedule SET STS = :SENDING, MACHINE_SENT = :MACHINE, STARTED_DT = :NOW"
                              " WHERE ID = :ID AND STS = :PENDING");
    }

    QString ScheduleStore::cancelSql()
    {
        return QStringLiteral(
            "UPDATE T_Schedule SET STS = :CANCELLED, ENDED_DT = :NOW WHERE ID = :ID AND STS = :PENDING");
    }

    QString ScheduleStore::moveSql()
    {
        return QStringLiteral(
            "UPDATE T_Schedule SET DUE_DATE = :DATE, DUE_TIME = :TIME WHERE ID = :ID AND STS = :PENDING");
    }

    QString ScheduleStore::finishSql()
    {
        // Applies only to a schedule still in sending, the state claim set.
        return QStringLiteral("UPDATE T_Schedule SET STS = :STS, ENDED_DT = :NOW, SENT = :SENT, SKIPPED = :SKIPPED,"
                              " MASKED = :MASKED, ERROR_TEXT = :ERR WHERE ID = :ID AND STS = :SENDING");
    }

    qint64 ScheduleStore::add(const ScheduleDraft& draft, const QString& now)
    {
        const QString date = AddZeroToDate(foldDigits(draft.dueDate.trimmed()));
        // This relies on check having accepted the time, since normalTime gives empty text for a
        // time it cannot read.
        const QString time = draft.dueTime.trimmed().isEmpty() ? QStringLiteral("00:00") : normalTime(draft.dueTime);
        qint64 id = 0;
        m_db.transaction([&] {
            // A gateway-held draft is written already sent, with ENDED_DT set to now and ROW_COUNT
            // taken from listedRows. Any other draft is pending, with ENDED_DT null and ROW_COUNT
            // equal to its row count. Key, machine and text are cut to 50, 50 and 400 characters.
            m_db.exec(insertSql(),
                      {{QStringLiteral(":DATE"), date},
                       {QStringLiteral(":TIME"), time},
                       {QStringLiteral(":KEY"), cutToLength(draft.key, 50)},
                       {QStringLiteral(":MACHINE"), cutToLength(draft.machine, 50)},
                       {QStringLiteral(":STS"), draft.heldByGateway ? kSent : kPending},
                       {QStringLiteral(":NOW"), now},
                       {QStringLiteral(":ENDED"),
                        draft.heldByGateway ? QVariant(now) : QVariant(QMetaType(QMetaType::QString))},
                       {QStringLiteral(":TEXT"), cutToLength(draft.text, 400)},
                       {QStringLiteral(":HELD"), draft.heldByGateway ? 1 : 0},
                       {QStringLiteral(":ROWS"), draft.heldByGateway ? draft.listedRows : int(draft.rows.size())},
                       {QStringLiteral(":SENT"), draft.sent}});
            // Read on the same connection straight after the insert, because every recipient row
            // needs this id.
            id = m_db.maxId(newIdSql(m_db.dialect()));
            if (draft.heldByGateway) {
                return; // the gateway holds the list; only its header is listed here
            }
            int number = 0;
            for (const ScheduleRow& row : draft.rows) {
                // ROW_NO counts from 1 in draft order. rowsSql orders by it, so the send keeps
                // that order.
                m_db.exec(insertRowSql(),
                          {{QStringLiteral(":ID"), id},
                           {QStringLiteral(":NO"), ++number},
                           {QStringLiteral(":MOB"), row.mob},
                           {QStringLiteral(":TEXT"), row.text}});
            }
        });
        return id;
    }

    QList<Schedule> ScheduleStore::all() const
    {
        QList<Schedule> list;
        QSqlQuery q = m_db.exec(allSql());
        while (q.next()) {
            list.append(scheduleOf(q));
        }
        return list;
    }

    std::optional<Schedule> ScheduleStore::find(qint64 id) const
    {
        QSqlQuery q = m_db.exec(findSql(), {{QStringLiteral(":ID"), id}});
        // No matching row gives nullopt.
        if (!q.next()) {
            return std::nullopt;
        }
        return scheduleOf(q);
    }

    QString ScheduleStore::dueSql(const SqlDialect&)
    {
        // yyyy/mm/dd and HH:mm texts compare as the days and times they write.
        return kColumns
               + QStringLiteral(
                   "WHERE STS = :PENDING AND (DUE_DATE < :TODAY OR (DUE_DATE = :TODAY2 AND DUE_TIME <= :NOW))"
                   " ORDER BY DUE_DATE, DUE_TIME, ID");
    }

    QList<Schedule> ScheduleStore::due(const QString& today, const QTime& now) const
    {
        QList<Schedule> list;
        // :TODAY is bound twice because the query names it twice. With now at 14:30, a schedule at
        // 14:30 today is due and one at 14:31 is not yet; any earlier day is due at any time.
        // Seconds are dropped by the HH:mm form.
        QSqlQuery q = m_db.exec(dueSql(m_db.dialect()),
                                {{QStringLiteral(":PENDING"), kPending},
                                 {QStringLiteral(":TODAY"), today},
                                 {QStringLiteral(":TODAY2"), today},
                                 {QStringLiteral(":NOW"), now.toString(QStringLiteral("HH:mm"))}});
        while (q.next()) {
            list.append(scheduleOf(q));
        }
        return list;
    }

    QString ScheduleStore::rowsSql()
    {
        // The black list as it is now: a number added to it after the schedule was made goes masked.
        return QStringLiteral(
            "SELECT R.MOB, R.SMS_TEXT, (CASE WHEN EXISTS (SELECT * FROM T_SMS_BlackList B WHERE B.MOB = R.MOB)"
            " THEN 1 ELSE 0 END) AS BlockSts FROM T_Schedule_Row R WHERE R.SCHEDULE_ID = :ID ORDER BY R.ROW_NO");
    }

    QList<ScheduleStore::DueRow> ScheduleStore::rows(qint64 id) const
    {
        QList<DueRow> list;
        QSqlQuery q = m_db.exec(rowsSql(), {{QStringLiteral(":ID"), id}});
        while (q.next()) {
            // BlockSts is 1 when the number is on the black list now, otherwise 0.
            list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
        }
        return list;
    }

    bool ScheduleStore::claim(qint64 id, const QString& machine, const QString& now)
    {
        // Whoever updates the row first turns it to sending; every other caller changes nothing.
        QSqlQuery q = m_db.exec(claimSql(),
                                {{QStringLiteral(":SENDING"), kSending},
                                 {QStringLiteral(":MACHINE"), cutToLength(machine, 50)},
                                 {QStringLiteral(":NOW"), now},
                                 {QStringLiteral(":ID"), id},
                                 {QStringLiteral(":PENDING"), kPending}});
        // One affected row means this caller won. Zero means the row was already claimed,
        // cancelled, finished or missing.
        return q.numRowsAffected() == 1;
    }

    bool ScheduleStore::cancel(qint64 id, const QString& now)
    {
        QSqlQuery q = m_db.exec(cancelSql(),
                                {{QStringLiteral(":CANCELLED"), kCancelled},
                                 {QStringLiteral(":NOW"), now},
                                 {QStringLiteral(":ID"), id},
                                 {QStringLiteral(":PENDING"), kPending}});
        // False when the schedule is no longer pending, so nothing was cancelled.
        return q.numRowsAffected() == 1;
    }

    bool ScheduleStore::move(qint64 id, const QString& date, const QString& time)
    {
        const QString normalDate = AddZeroToDate(foldDigits(date.trimmed()));
        const QString normal = time.trimmed().isEmpty() ? QStringLiteral("00:00") : normalTime(time);
        // An empty date or an unreadable time throws before any update. An empty time becomes
        // 00:00, as in add.
        if (normalDate.isEmpty() || normal.isEmpty()) {
            throw Error(QStringLiteral(".تاریخ یا ساعت ارسال معتبر نیست"));
        }
        QSqlQuery q = m_db.exec(moveSql(),
                                {{QStringLiteral(":DATE"), normalDate},
                                 {QStringLiteral(":TIME"), normal},
                                 {QStringLiteral(":ID"), id},
                                 {QStringLiteral(":PENDING"), kPending}});
        // False when the schedule is no longer pending; it keeps its old date and time.
        return q.numRowsAffected() == 1;
    }

    void ScheduleStore::finish(const Schedule& s, const QString& now)
    {
        // A schedule no longer in sending is left unchanged, and finish reports nothing either
        // way. The error is cut to 400 characters, and an empty one is stored as NULL.
        m_db.exec(finishSql(),
                  {{QStringLiteral(":STS"), s.state},
                   {QStringLiteral(":NOW"), now},
                   {QStringLiteral(":SENT"), s.sent},
                   {QStringLiteral(":SKIPPED"), s.skipped},
                   {QStringLiteral(":MASKED"), s.masked},
                   {QStringLiteral(":ERR"), nullable(s.error, 400)},
                   {QStringLiteral(":ID"), s.id},
                   {QStringLiteral(":SENDING"), kSending}});
    }

} // namespace venor
