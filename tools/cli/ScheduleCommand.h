#pragma once

#include <QList>
#include <QStringList>
#include <QTextStream>

namespace venor
{
    class DataModule;
    class Gateway;
    struct RuntimeSettings;
    struct SendRow;
} // namespace venor

namespace venor::cli
{

    // schedule run | list | cancel ID: the scheduled sends the program holds.
    int scheduleCommand(const QStringList& args, QTextStream& out, QTextStream& err);
    QString scheduleUsage();

    // send --date through a gateway that takes no date: the list is stored as a schedule and nothing
    // is sent now. rows empty with a single number. Returns the exit code.
    int storeSchedule(DataModule& data,
                      const RuntimeSettings& settings,
                      const QString& date,
                      const QString& time,
                      const QString& text,
                      bool parametric,
                      const QString& singleNumber,
                      const QList<SendRow>& rows,
                      bool dryRun,
                      QTextStream& out,
                      QTextStream& err);
    // send --date through a gateway that holds the date itself: the send it made is listed too.
    void listGatewaySchedule(DataModule& data,
                             const RuntimeSettings& settings,
                             const QString& date,
                             const QString& text,
                             int rows,
                             int sent);

} // namespace venor::cli
