#pragma once

#include "QuietHours.h"

#include "ScheduleStore.h"
#include "SendCore.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTime>

namespace venor
{

    class DataModule;
    class Gateway;
    struct RuntimeSettings;

    // The outcome of one due schedule at one call of the runner.
    struct ScheduleResult
    {
        enum class Outcome
        {
            Quiet, // due, but the quiet hours hold it
            Claimed, // another workstation or process claimed it first: it sent nothing here
            DryRun, // reported, nothing sent or claimed
            Sent, // went out (the counts say how)
            Failed, // ended by a failure; never sent again by itself
        };
        Schedule schedule; // as finished (Sent, Failed) or as found
        Outcome outcome = Outcome::Claimed;
        QList<ScheduleStore::DueRow> rows; // DryRun: the rows with the black list as it is now
        QString error;

        // One line for the command line.
        QString summary() const;
    };

    // Sends the scheduled sends that are due: each one is claimed (pending -> sending) so one
    // workstation or process only sends it, its rows go through the send core with the black list
    // read again now (a number black-listed since it was scheduled goes out masked), and the outcome
    // and counts are written. A failure marks it failed: it is never sent again by itself.
    class ScheduleRunner
    {
    public:
        ScheduleRunner(DataModule& data, RuntimeSettings& settings, QString machine);

        // Whether a send with a date through this gateway is stored for the program to send when it
        // is due: every gateway with a list send of its own that does not hold dated sends itself.
        static bool heldByProgram(const Gateway& gateway);
        // Why a send with a date cannot be scheduled through this gateway (Persian), empty if it can.
        static QString cannotSchedule(const Gateway& gateway);

        void setQuietHours(const QuietHours& quiet)
        {
            m_quiet = quiet;
        }

        // The pending schedules that are due at now of today (the workstation's day).
        QList<Schedule> due(const QDate& today, const QTime& now) const;
        // Runs every due schedule (or, with dryRun, reports them); quiet hours hold them all.
        QList<ScheduleResult> runDue(const QDate& today, const QTime& now, bool dryRun = false);

        static QString jalali(const QDate& day);
        // Jalali date and time of now, as the tables write it.
        static QString stamp();

    private:
        ScheduleResult run(const Schedule& s, bool dryRun);

        DataModule& m_data;
        RuntimeSettings& m_settings;
        QString m_machine;
        QuietHours m_quiet;
    };

} // namespace venor

Q_DECLARE_METATYPE(venor::ScheduleResult)
