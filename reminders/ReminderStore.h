#pragma once

#include "Reminder.h"

#include <QList>
#include <optional>
#include <QSet>
#include <QString>
#include <QStringList>

namespace venor {

class Database;

// One day's run of a reminder (T_Reminder_Run): claimed once, then finished with its counts.
struct ReminderRun
{
    int reminderId = 0;
    QString day;     // Jalali yyyy/mm/dd
    QString status;  // running, done, failed
    QString machine; // the workstation that claimed it last
    QString started;
    QString ended;
    int listRows = 0;
    int sent = 0;           // numbers handed to the gateway so far this day
    int uncertain = 0;      // numbers whose batch ended without a clear answer: never sent again
    int skippedBlack = 0;   // black-listed rows
    int skippedInvalid = 0; // rows without a valid mobile number, or whose text is empty or too long
    int skippedSent = 0;    // numbers that already received the same text today
    QString error;

    static QString statusCaption(const QString& status);
};

// Every statement of the reminders, with the values bound. Tables:
//   T_Reminder       the saved reminders;
//   T_Reminder_Run   one row per reminder and day (its key), the claim of that day's run;
//   T_Reminder_Sent  one row per number a run handed (or was handing) to the gateway, so a
//                    failed run is continued without sending twice.
class ReminderStore
{
public:
    static const QString kRunning;
    static const QString kDone;
    static const QString kFailed;

    explicit ReminderStore(Database& db);

    // Creates the tables on an SQLite file made before reminders existed; nothing elsewhere, nor
    // on a read-only file.
    void ensureTables();

    QList<Reminder> all() const;
    // Inserts (id 0) or updates; returns the id. Throws venor::Error with the database's text.
    int save(const Reminder& r);
    // Deletes the reminder with its run history.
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

    // The numbers (as MOB + '\t' + text) a run of the day recorded, by state: handed over (1) or
    // handed to a batch that ended without a clear answer (0).
    QSet<QString> recorded(int reminderId, const QString& day, int state) const;
    static QString key(const QString& mob, const QString& text);
    // Before a batch goes out: its numbers, state 0.
    void recordHanding(int reminderId, const QString& day, const QStringList& mobs, const QString& text);
    // After the gateway took it: state 1.
    void recordHanded(int reminderId, const QString& day, const QStringList& mobs, const QString& text);
    // The gateway refused the batch as a whole: its numbers were not sent. Only those numbers
    // are forgotten; numbers an earlier run left uncertain stay, so they never go out again.
    void forgetHanding(int reminderId, const QString& day, const QStringList& mobs, const QString& text);
    int countRecorded(int reminderId, const QString& day, int state) const;

private:
    Database& m_db;
};

} // namespace venor
