#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace venor::cli
{

    // The options of a list criterion: those that take a value, and the flags. send reads them too.
    const QSet<QString>& listValueOptions();
    const QSet<QString>& listFlags();

    // venor-sms-cli list CRITERION ...: the ready-to-send list of one criterion, built by the same
    // statements as the program, as tab-separated rows (or its three counts with --stats).
    // Throws UsageError on bad options and venor::Error when the database fails.
    int listCommand(const QStringList& args, QTextStream& out);

    QString listUsage();

} // namespace venor::cli
