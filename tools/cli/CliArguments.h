#pragma once

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "Database.h"
#include "Error.h"

#include <functional>

namespace venor::cli
{

    // Bad input on the command line: exit code 2 and one line of text.
    class UsageError : public Error
    {
    public:
        using Error::Error;
    };

    // Positional words and "--name value" / "--flag" options of one command line. Unknown options,
    // missing values and stray words are errors with a one-line text.
    class CliArguments
    {
    public:
        // valueOptions take a value; flags do not. Throws venor::Error on an unknown or incomplete option.
        CliArguments(const QStringList& args, const QSet<QString>& valueOptions, const QSet<QString>& flags);

        const QStringList& positional() const
        {
            return m_positional;
        }
        bool has(const QString& name) const
        {
            return m_values.contains(name) || m_flags.contains(name);
        }
        QString value(const QString& name, const QString& fallback = {}) const
        {
            return m_values.value(name, fallback);
        }
        // The option as a whole number within [min, max]; throws venor::Error otherwise.
        qint64 integer(const QString& name, qint64 fallback, qint64 min, qint64 max) const;
        // The option as one of the listed words; returns its index; throws venor::Error otherwise.
        int choice(const QString& name, const QStringList& words, int fallback) const;

    private:
        QStringList m_positional;
        QHash<QString, QString> m_values;
        QSet<QString> m_flags;
    };

    // The folder of --config; a name that is no folder is refused (UsageError).
    QString configFolder(const CliArguments& a);
    // Where the office's own files sit beside the database (Gateways.ini, the quiet hours): the folder
    // of --config, else the folder of the --db file.
    QString settingsFolder(const CliArguments& a);
    // Exactly one of --db PATH and --config DIR names the database; anything else is refused (UsageError).
    void requireOneDatabase(const CliArguments& a);
    // The SQLite file of --db; a name that is no file is refused (UsageError).
    QString databaseFile(const CliArguments& a);
    // The database named by --db or --config, opened on the given connection name.
    Database openDatabase(const CliArguments& a, const QString& connection);
    // Runs a command and then closes and forgets its connection, whether it returned or threw.
    int runOnConnection(const QString& connection, const std::function<int()>& command);

    // The day of --today, a Jalali date YYYY/MM/DD (UsageError otherwise).
    QDate todayArgument(const QString& text);

} // namespace venor::cli
