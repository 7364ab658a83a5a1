#pragma once

#include <QStringList>
#include <QTextStream>

namespace venor::cli {

// venor-sms-cli status update ...: the delivery-status update of the sent-messages window without
// a window, with the account of the COMPANY row; prints how many rows changed to which status.
// Throws UsageError on bad options and venor::Error when the database or the gateway fails.
int statusCommand(const QStringList& args, QTextStream& out);

QString statusUsage();

} // namespace venor::cli
