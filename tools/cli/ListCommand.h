#pragma once

#include <QStringList>
#include <QTextStream>

namespace venor::cli {

// venor-sms-cli list CRITERION ...: the ready-to-send list of one criterion, built by the same
// statements as the program, as tab-separated rows (or its three counts with --stats).
// Throws UsageError on bad options and venor::Error when the database fails.
int listCommand(const QStringList& args, QTextStream& out);

QString listUsage();

} // namespace venor::cli
