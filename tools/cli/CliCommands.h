#pragma once

#include <QStringList>
#include <QTextStream>

namespace venor::cli
{

    // venor-sms-cli: the administrators' command line over the same core as the program.
    // Returns the process exit code: 0 on success, 2 on bad input (one line on err), 1 when the
    // work itself failed (the database's text on err).
    int run(const QStringList& args, QTextStream& out, QTextStream& err);

    QString usage();

} // namespace venor::cli
