#pragma once

#include <QStringList>
#include <QTextStream>

namespace venor::cli
{

    // venor-sms-cli group import FILE (--new NAME | --into NAME) (--config DIR | --db PATH): the
    // import of the other-recipient groups window without a window; prints the rows stored.
    // Throws UsageError for a bad file or name (nothing stored) and venor::Error when the database
    // fails (nothing stored).
    int groupCommand(const QStringList& args, QTextStream& out);

    QString groupUsage();

} // namespace venor::cli
