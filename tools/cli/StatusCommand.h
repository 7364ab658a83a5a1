#pragma once

#include <QStringList>
#include <QTextStream>

namespace venor::cli
{

    // venor-sms-cli status update ...: the delivery-status update of the sent-messages window without
    // a window, with the account of the COMPANY row; prints how many rows changed to which status.
    // Throws UsageError on bad options and venor::Error when the database or the gateway fails.
    int statusCommand(const QStringList& args, QTextStream& out);

    QString statusUsage();

    // venor-sms-cli campaigns ...: one tab-separated line per campaign of the send ledger created in
    // the period (default all), with its messages counted by delivery status and the delivery rate.
    int campaignsCommand(const QStringList& args, QTextStream& out);

    QString campaignsUsage();

} // namespace venor::cli
