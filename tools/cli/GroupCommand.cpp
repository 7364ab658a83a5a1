/*
 * Implements "group import". The function checks the options, opens the named database on a fixed
 * connection through runOnConnection, and stores a sheet's rows in a new group or in one existing
 * group. It prints the number of rows stored only after the connection has been closed and
 * removed. A refusal from the import functions is rethrown as UsageError, giving exit code 2; any
 * other Error passes through to run, giving exit code 1.
 */
#include "GroupCommand.h"

#include "CliArguments.h"
#include "Database.h"
#include "OtherGroups.h"
#include "StartupConfig.h"

namespace venor::cli
{

    namespace
    {

        // A single fixed name is safe because runOnConnection removes the connection after each
        // import.
        const QString kConnection = QStringLiteral("venor-cli-group");

        // The stored group that --into names: the stored name itself, or the one group whose name
        // without its blanks is NAME.
        QString existingGroup(const Database& db, const QString& name)
        {
            const QStringList groups = othergroups::groupNames(db, true);
            if (groups.contains(name)) {
                return name;
            }
            QStringList matches;
            for (const QString& group : groups) {
                // trimmed strips only leading and trailing whitespace: " Friends " matches
                // "Friends", but blanks inside a name still count.
                if (group.trimmed() == name.trimmed()) {
                    matches.append(group);
                }
            }
            // Exactly one match is used. No match, or several matches (listed in quotes in the
            // message), is refused.
            if (matches.size() == 1) {
                return matches.first();
            }
            if (matches.isEmpty()) {
                throw UsageError(QStringLiteral("no group named '%1'").arg(name));
            }
            QStringList quoted;
            for (const QString& m : matches) {
                quoted.append(u'\'' + m + u'\'');
            }
            throw UsageError(QStringLiteral("'%1' names several groups: %2; give the stored name with its blanks")
                                 .arg(name, quoted.join(QStringLiteral(", "))));
        }

        int import(const CliArguments& a, QTextStream& out)
        {
            if (a.positional().size() != 1) {
                throw UsageError(QStringLiteral("group import takes exactly one FILE"));
            }
            // Exactly one of --new and --into is needed; both present or both absent are refused.
            if (a.has(QStringLiteral("new")) == a.has(QStringLiteral("into"))) {
                throw UsageError(QStringLiteral("name the group with --new NAME or --into NAME"));
            }
            // All option checks happen before anything is opened, so a bad command line never
            // touches the database.
            requireOneDatabase(a);
            const QString file = a.positional().first();
            const bool newGroup = a.has(QStringLiteral("new"));
            const QString name = newGroup ? a.value(QStringLiteral("new")) : a.value(QStringLiteral("into"));
            // "--new=" or "--into=" gives an empty value, which is refused here.
            if (name.isEmpty()) {
                throw UsageError(QStringLiteral("the group name is empty"));
            }

            int rows = 0;
            // The lambda's own result is ignored; the count leaves through rows, which is captured
            // by reference.
            runOnConnection(kConnection, [&] {
                // db lives inside the lambda, so it is destroyed before the scope guard closes and
                // removes the connection.
                Database db = openDatabase(a, kConnection);
                try {
                    // --new refuses a name a group has (compared without its blanks): the rows would join
                    // that group and its numbers receive every text twice.
                    rows = newGroup ? othergroups::importFile(db, file, name)
                                    : othergroups::importIntoGroup(db, file, existingGroup(db, name));
                } catch (const othergroups::ImportRefused& e) {
                    // The text is flattened onto one line for err, matching run's other messages.
                    throw UsageError(QString(e.message()).replace(u'\n', u' '));
                }
                return 0;
            });
            out << rows << Qt::endl;
            return 0;
        }

    } // namespace

    QString groupUsage()
    {
        return QStringLiteral(
            "  group import FILE (--new NAME | --into NAME) (--db PATH | --config DIR)\n"
            "                               stores the rows of an .xls, .xlsx or .csv sheet (Sheet1 or the first;\n"
            "                               header, then name, mobile, birth date) in a new or an existing\n"
            "                               other-recipient group; prints the rows stored; nothing on failure;\n"
            "                               --new refuses a name that a group has (without its blanks)\n");
    }

    int groupCommand(const QStringList& args, QTextStream& out)
    {
        if (args.isEmpty() || args.first() != QLatin1String("import")) {
            throw UsageError(QStringLiteral("group needs a subcommand: import"));
        }
        // No flags are allowed, so any bare "--word" is an unknown option.
        const CliArguments a(
            args.mid(1),
            {QStringLiteral("db"), QStringLiteral("config"), QStringLiteral("new"), QStringLiteral("into")},
            {});
        return import(a, out);
    }

} // namespace venor::cli
