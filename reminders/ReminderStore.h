#pragma once

#include "Reminder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace venor
{

    class Database;
    class SqlDialect;

    // One day's run of a reminder (T_Reminder_Run): claimed once, then finished with its counts.
    struct ReminderRun
    {
        int reminderId = 0;
        QString day; // Jalali yyyy/mm/dd
        QString status; // running, done, failed
        QString machine; // the workstation that claimed it last
        QString started;
        QString ended;
        int listRows = 0;
        int sent = 0; // numbers handed to the gateway so far this day
        int uncertain = 0; // numbers whose batch ended without a clear answer: never sent again
        int skippedBlack = 0; // black-listed rows
        int skippedInvalid = 0; // rows without a valid mobile number, or whose text is empty or too long
        int skippedSent = 0; // numbers that already received the same text today
        QString error;

        static QString statusCaption(const QString& status);
    };

    // Every statement of the reminders, with the values bound. Tables:
    //   T_Reminder       the saved reminders;
    //   T_Reminder_Run   one row per reminder and day (its key), the claim of that day's run.
    // Which numbers a run handed over (or was handing when its answer was lost) is the send ledger's
    // (T_Send_Ledger, each claim with its REMINDER_ID): the ledger's key decides, across runs,
    // workstations and crashes, that a number never gets one text twice a day. T_Reminder_Sent is
    // where the previous version kept that record; its rows are moved into the ledger.
    class ReminderStore
    {
    public:
        static const QString kRunning;
        static const QString kDone;
        static const QString kFailed;

        explicit ReminderStore(Database& db);

        // Creates the tables on an SQLite file made before reminders existed (nothing elsewhere, nor
        // on a read-only file), then moves the previous version's record into the ledger.
        void ensureTables();
        // Moves every T_Reminder_Sent row into the send ledger in one transaction: a handed number
        // (STS 1) becomes a sent claim, one whose batch had no clear answer (STS 0) an uncertain
        // claim, under its reminder and run day; a key the ledger holds already keeps its claim. The
        // moved rows leave T_Reminder_Sent. Returns how many rows were moved; throws venor::Error.
        int adoptPreviousRecord();

        QList<Reminder> all() const;
        // Inserts (id 0) or updates; returns the id. Throws venor::Error with the database's text.
        int save(const Reminder& r);
        // Deletes the reminder with its run history (its ledger claims stay: they still block).
        void remove(int id);
        void setEnabled(int id, bool enabled);

        std::optional<ReminderRun> run(int reminderId, const QString& day) const;
        // The runs of a reminder, newest day first.
        QList<ReminderRun> history(int reminderId) const;

        // Claims the day's run: inserts its row, or takes over a failed run of the same day. True
        // only for the one caller whose claim succeeded; a row already claimed (running or done) by
        // anyone gives false.
        bool claim(int reminderId, const QString& day, const QString& machine, const QString& now);
        // The operator frees a run left running by a program that ended without finishing it (a
        // crash, a power cut): it becomes failed, so the next run continues it. False when the run
        // is not running.
        bool release(int reminderId, const QString& day, const QString& now);
        // Writes the outcome of a claimed run.
        void finish(const ReminderRun& run, const QString& now);

        // The reminder's live ledger claims of the server's day, as SentLog::pairKey(number, text)
        // to the claim's state (SendLedger::kSent, kPending or kUncertain). Throws on a read error.
        QHash<QString, QString> claimsToday(int reminderId) const;
        // How many of those are sent, and how many pending or uncertain.
        struct ClaimCounts
        {
            int sent = 0;
            int uncertain = 0;
        };
        ClaimCounts countClaimsToday(int reminderId) const;

        // The statements, in their SQL Server text when the dialect is SQL Server.
        static QString remindersSql();
        static QString runsSql(bool ofOneDay);
        static QString updateSql();
        static QString insertSql();
        static QString lastIdSql();
        static QStringList removeSql();
        static QString setEnabledSql();
        static QString retakeRunSql();
        static QString claimRunSql();
        static QString releaseRunSql();
        static QString finishRunSql();
        static QString claimsTodaySql(const SqlDialect& d);
        static QString previousRecordSql();
        static QString adoptSql(const SqlDialect& d);
        static QString forgetPreviousSql();

    private:
        Database& m_db;
    };

} // namespace venor
