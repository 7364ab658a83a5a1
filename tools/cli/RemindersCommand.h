#pragma once

#include <QStringList>
#include <QTextStream>

namespace venor::cli
{

    // reminders run: the reminders that are due, for an office server's scheduler.
    int remindersCommand(const QStringList& args, QTextStream& out, QTextStream& err);
    QString remindersUsage();

} // namespace venor::cli
