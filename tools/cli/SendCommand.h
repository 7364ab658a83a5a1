#pragma once

#include <QStringList>
#include <QTextStream>

namespace venor::cli
{

    // venor-sms-cli send CRITERION ...: the list of `list` sent through the same send core as the
    // program, for scripts and schedulers. Progress on err (one line per batch), the summary on out.
    // Exit codes: 0 all handed over, 1 gateway or database failure (with how far it got), 2 bad input
    // or refused (also when numbers of the list already got the text today and neither --skip-sent
    // nor --resend was given).
    int sendCommand(const QStringList& args, QTextStream& out, QTextStream& err);

    QString sendUsage();

} // namespace venor::cli
