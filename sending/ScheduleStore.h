#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace venor
{

    class Database;
    class RowSource;
    class SqlDialect;

    // One stored row of a scheduled send: the number as the list held it and the text it gets. The
    // black list is not stored: it is read again when the schedule is due.
    struct ScheduleRow
    {
        QString mob;
        QString text;
    };

    // A scheduled send (T_Schedule), as stored and as the schedule window lists it.
    struct Schedule
    {
        qint64 id = 0;
        QString dueDate; // Jalali yyyy/mm/dd
        QString dueTime; // HH:mm
        QString key; // the gateway key it was made for
        QString machine; // the workstation that made it
        QString state; // pending, sending, sent, cancelled, failed
        QString created; // Jalali date and time
        QString ended; // when it was sent, cancelled or failed
        QString text; // the editor text (one row's text for a parametric list)
        bool heldByGateway = false; // the gateway itself holds the date (AtlasSoft): listed only
        int rows = 0; // rows stored
        int sent = 0; // numbers handed to the gateway
        int skipped = 0; // numbers that had the same text already that day
        int masked = 0; // black-listed when due: went out masked
        QString error;

        static QString stateCaption(const QString& state);
    };

    // What the operator asks to schedule.
    struct ScheduleDraft
    {
        QString dueDate;
        QString dueTime; // empty: from the start of the day (so after the quiet hours)
        QString key;
        QString machine;
        QString text;
        QList<ScheduleRow> rows;
        bool heldByGateway = false;
        // For a schedule the gateway holds: the counts of the send that handed it over (its rows
        // are not stored).
        int listedRows = 0;
        int sent = 0;
    };

    // Every statement of the scheduled sends, values bound. Tables:
    //   T_Schedule      one row per scheduled send, its state claimed with a conditional update;
    //   T_Schedule_Row  its numbers and texts, in list order.
    // Every method throws venor::Error with the database's text on failure.
    class ScheduleStore
    {
    public:
        static const QString kPending;
        static const QString kSending;
        static const QString kSent;
        static const QString kCancelled;
        static const QString kFailed;

        // Creates the tables on an SQLite file made before schedules existed (nothing on SQL Server,
        // where the script makes them, nor on a read-only file).
        explicit ScheduleStore(Database& db);

        // A typed time of day in the form HH:mm (Persian digits read as digits); empty when it is none.
        static QString normalTime(const QString& typed);

        // The rows of a list as they are now: the single number with the text, or every row with the
        // editor text (fixed) or its own text (parametric). Throws venor::Error when the list cannot
        // be read.
        static QList<ScheduleRow>
        rowsOf(RowSource* rows, const QString& singleNumber, const QString& text, bool parametric);

        // Why a date and time cannot be scheduled (Persian), empty when they can: a date that is not
        // a date or lies before today, a time that is not HH:MM.
        static QString checkDue(const QString& date, const QString& time, const QString& today);
        // Why a draft cannot be stored (Persian), empty when it can: its due, an empty list, a number
        // or a text longer than the sent log holds, a text with an unfilled placeholder.
        static QString check(const ScheduleDraft& draft, const QString& today);

        // Stores the draft in one transaction; returns its id. The due time is written HH:mm.
        qint64 add(const ScheduleDraft& draft, const QString& now);

        // Every schedule, the newest due first.
        QList<Schedule> all() const;
        std::optional<Schedule> find(qint64 id) const;
        // The pending schedules whose day and time have come, the oldest due first.
        QList<Schedule> due(const QString& today, const QTime& now) const;
        // The rows, with BlockSts read from the black list as it is now (1: black-listed).
        struct DueRow
        {
            QString mob;
            QString text;
            int blockSts = 0;
        };
        QList<DueRow> rows(qint64 id) const;

        // pending -> sending, for one caller only: true for the one whose update changed the row.
        bool claim(qint64 id, const QString& machine, const QString& now);
        // pending -> cancelled; false when it was no longer pending.
        bool cancel(qint64 id, const QString& now);
        // A pending schedule to a new day and time; false when it was no longer pending.
        bool move(qint64 id, const QString& date, const QString& time);
        // sending -> sent or failed, with the counts.
        void finish(const Schedule& s, const QString& now);

        static QString dueSql(const SqlDialect& d);
        static QString rowsSql();
        static QString insertSql();
        static QString newIdSql(const SqlDialect& d);
        static QString insertRowSql();
        static QString allSql();
        static QString findSql();
        static QString claimSql();
        static QString cancelSql();
        static QString moveSql();
        static QString finishSql();

    private:
        Database& m_db;
    };

} // namespace venor
