#pragma once

#include "Reminder.h"
#include "ReminderStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace venor
{

    class DataModule;
    struct RuntimeSettings;

    // What happens to one row of a reminder's list today.
    enum class RowFate
    {
        Send, // goes to the gateway
        BlackListed, // on the black list: never handed over, not even masked
        Invalid, // not a mobile number (11 digits starting 09)
        BadText, // the row's text came out empty (a placeholder's column is empty) or too long
        SentToday, // the number already received the same text today
        SentByRun, // an earlier run of this reminder today handed it over
        Uncertain, // an earlier run's batch ended without a clear answer: not sent again
    };
    QString rowFateCaption(RowFate fate);

    struct ReminderRow
    {
        QString name;
        QString mob; // digits as sent (Persian and Arabic-Indic digits read as digits)
        QString text;
        RowFate fate = RowFate::Send;
    };

    // The outcome of one reminder at one call of the runner.
    struct ReminderResult
    {
        enum class Outcome
        {
            Disabled, // switched off
            NotDue, // its time has not come (or quiet hours)
            AlreadyRan, // today's run is done, or another workstation is running it
            Claimed, // another runner claimed it at the same moment
            Unsupported, // the configured gateway key sends no list from here
            DryRun, // the list was reported, nothing sent or recorded
            Done, // ran to its end
            Failed, // ended by a failure; run again today, it continues
        };
        int reminderId = 0;
        QString name;
        Outcome outcome = Outcome::NotDue;
        ReminderRun run; // Done, Failed: the day's row as written
        QList<ReminderRow> rows; // DryRun: the list with each row's fate
        QString error;

        // One line for the command line and the status text.
        QString summary() const;
    };

    // Runs the reminders: the day's list, black-listed and invalid numbers left out, numbers that got
    // the same text today left out, the rest through the send core; the day's run is claimed first and
    // only the claim's winner sends. Every number is claimed in the send ledger before its batch goes
    // out, so a run that fails midway is continued by the next one without sending twice.
    class ReminderRunner
    {
    public:
        // Makes the reminders' tables on an older SQLite file; throws venor::Error when it cannot.
        ReminderRunner(DataModule& data, RuntimeSettings& settings, QString machine);

        // Whether the gateway of this key sends reminders: one with a list send of its own, not the
        // companion program's queue.
        static bool canSend(const QString& key);

        void setQuietHours(const QuietHours& quiet)
        {
            m_quiet = quiet;
        }

        // Every reminder, in id order: the due ones (enabled, time passed, not in quiet hours, not yet
        // run today) run; dryRun reports their lists instead.
        QList<ReminderResult> runDue(const QDate& today, const QTime& now, bool dryRun = false);
        // One reminder now, whatever its time (its claim still holds).
        ReminderResult run(const Reminder& r, const QDate& today, bool dryRun = false);

        // The list of a reminder for today with each row's fate; sends nothing.
        QList<ReminderRow> preview(const Reminder& r, const QDate& today);

        // A stored number in ASCII digits; empty when it is not a mobile number.
        static QString mobileNumber(const QString& stored);
        static QString jalaliToday(const QDate& today);

    private:
        QList<ReminderRow> listFor(const Reminder& r, const QDate& today);

        DataModule& m_data;
        RuntimeSettings& m_settings;
        QString m_machine;
        QuietHours m_quiet;
    };

} // namespace venor

Q_DECLARE_METATYPE(venor::ReminderResult)
