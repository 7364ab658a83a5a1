#pragma once

#include <QStringList>
#include <QTextStream>

namespace venor::cli
{

    // "inbox pull" and "cycle": the inbound side without a window. Both sign in as the program does
    // (COMPANY row, ProviderKey, Gateways.ini) and work on the same tables.
    int inboxCommand(const QStringList& args, QTextStream& out, QTextStream& err);
    int cycleCommand(const QStringList& args, QTextStream& out, QTextStream& err);
    QString inboundUsage();

} // namespace venor::cli
