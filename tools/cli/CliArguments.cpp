/*
 * Parses a command line into positional words, options with a value and bare flags, then turns
 * chosen options into checked values: a folder, a database file, an opened database, a bounded
 * integer, an index into a word list and a Jalali day. Every refusal of the user's input is thrown
 * as UsageError. openDatabase first calls requireOneDatabase and then opens SQLite for --db or the
 * configured server for --config. runOnConnection wraps a command so that its connection is closed
 * and removed when the command ends, whether it returned or threw.
 */
#include "CliArguments.h"

#include "ConnectionRemoval.h"
#include "Error.h"
#include "Jalali.h"
#include "StartupConfig.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>

namespace venor::cli
{

    CliArguments::CliArguments(const QStringList& args, const QSet<QString>& valueOptions, const QSet<QString>& flags)
    {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& arg = args.at(i);
            // Words without a leading "--" (including single-dash ones such as "-h") and a bare
            // "--" are kept as positional words, in order.
            if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
                m_positional << arg;
                continue;
            }
            QString name = arg.mid(2);
            QString inlineValue;
            // Only the first '=' splits: "--limit=a=b" gives the name "limit" and the value "a=b";
            // "--limit=" gives an empty value.
            const bool hasInline = name.contains(u'=');
            if (hasInline) {
                inlineValue = name.section(u'=', 1);
                name = name.section(u'=', 0, 0);
            }
            if (valueOptions.contains(name)) {
                if (hasInline) {
                    m_values.insert(name, inlineValue);
                } else if (i + 1 < args.size()) {
                    m_values.insert(name, args.at(++i));
                } else {
                    throw UsageError(QStringLiteral("option --%1 needs a value").arg(name));
                }
            } else if (flags.contains(name) && !hasInline) {
                m_flags.insert(name);
            } else {
                throw UsageError(QStringLiteral("unknown option --%1").arg(name));
            }
        }
    }

    QString configFolder(const CliArguments& a)
    {
        const QString folder = a.value(QStringLiteral("config"));
        // An empty name is never a directory, so an absent or empty --config is refused here as
        // well.
        if (!QFileInfo(folder).isDir()) {
            throw UsageError(QStringLiteral("--config names no folder: %1").arg(folder));
        }
        return folder;
    }

    QString settingsFolder(const CliArguments& a)
    {
        return a.has(QStringLiteral("config")) ? configFolder(a)
                                               : QFileInfo(a.value(QStringLiteral("db"))).absolutePath();
    }

    void requireOneDatabase(const CliArguments& a)
    {
        // Both present or both absent give equal results, and both cases are refused.
        if (a.has(QStringLiteral("db")) == a.has(QStringLiteral("config"))) {
            throw UsageError(
                QStringLiteral("name the database with --db PATH (SQLite) or --config DIR (ServerName.txt)"));
        }
    }

    QString databaseFile(const CliArguments& a)
    {
        const QString path = a.value(QStringLiteral("db"));
        if (!QFileInfo(path).isFile()) {
            throw UsageError(QStringLiteral("no database file %1").arg(path));
        }
        return path;
    }

    Database openDatabase(const CliArguments& a, const QString& connection)
    {
        requireOneDatabase(a);
        if (a.has(QStringLiteral("db"))) {
            return Database::openSqlite(databaseFile(a), connection);
        }
        return Database::open(ConnectionConfig::read(configFolder(a)), connection);
    }

    int runOnConnection(const QString& connection, const std::function<int()>& command)
    {
        // The command's own handles on the connection are gone by the time this runs.
        auto cleanup = qScopeGuard([&connection] { closeAndRemoveConnection(connection); });
        return command();
    }

    QDate todayArgument(const QString& text)
    {
        int y, m, d;
        bool valid = false;
        try {
            // The text counts as a date only if DateToYMD returns 0 and the Jalali day it read
            // also converts to a valid Gregorian date. A ConversionError is treated as any other
            // invalid text.
            valid = DateToYMD(text, y, m, d, 1000, 3000) == 0 && jalali::toGregorian(y, m, d).isValid();
        } catch (const ConversionError&) {
            valid = false;
        }
        if (!valid) {
            throw UsageError(QStringLiteral("--today must be a Jalali date YYYY/MM/DD: %1").arg(text));
        }
        return jalali::toGregorian(y, m, d);
    }

    qint64 CliArguments::integer(const QString& name, qint64 fallback, qint64 min, qint64 max) const
    {
        if (!m_values.contains(name)) {
            return fallback;
        }
        bool ok = false;
        const qint64 n = m_values.value(name).toLongLong(&ok);
        // toLongLong fails on non-digits and on values beyond qint64, so both report the same
        // message as an out-of-range number: for example "--parties 0" with min 1 is refused.
        if (!ok || n < min || n > max) {
            throw UsageError(QStringLiteral("--%1 must be a whole number from %2 to %3").arg(name).arg(min).arg(max));
        }
        return n;
    }

    int CliArguments::choice(const QString& name, const QStringList& words, int fallback) const
    {
        if (!m_values.contains(name)) {
            return fallback;
        }
        // The match is exact and case-sensitive. The index is the word's position in the given
        // list, so callers depend on that list's order.
        const int index = static_cast<int>(words.indexOf(m_values.value(name)));
        if (index < 0) {
            throw UsageError(QStringLiteral("--%1 must be one of: %2").arg(name, words.join(u'|')));
        }
        return index;
    }

} // namespace venor::cli
