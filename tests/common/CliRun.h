#pragma once

#include "CliCommands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// venor-sms-cli run in this process: its exit code and what it printed on each stream.
struct CliResult
{
    int code;
    QString out;
    QString err;
};

inline CliResult runCli(const QStringList& args)
{
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int code = venor::cli::run(args, o, e);
    o.flush();
    e.flush();
    return {code, out, err};
}
