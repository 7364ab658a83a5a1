#pragma once

#include <QString>

namespace venor
{

    // Where the configuration folder is when the command line names none; the first found wins:
    // the executable's folder when it holds ServerName.txt (always, on Windows), the user's
    // ~/.config/venor-sms/, the office's /etc/venor-sms/. "Found" means holding ServerName.txt. When
    // none does, the user's folder is used, made when missing, so that what the program writes there
    // (Gateways.ini) stays the user's.
    struct ConfigSearch
    {
        QString applicationDir;
        QString userDir; // ~/.config/venor-sms ($XDG_CONFIG_HOME/venor-sms)
        QString systemDir; // /etc/venor-sms

        static ConfigSearch standard(const QString& applicationDir);
        // The folder to read, as an absolute path; empty only when the user's folder cannot be made.
        QString folder() const;
    };

    // How the one database connection is opened, decided once at start from ServerName.txt, MSG2.txt
    // and Database.ini in the configuration folder.
    //
    // ServerName.txt line 1: server name (or, in mode "sqlite", the database file); line 2: the mode.
    // The mode is compared exactly: "sa-login" signs in as sa on catalog Insurance, "web" uses the
    // hosted catalog "zererevu_ins" + customer code, "sqlite" opens the embedded database file, and
    // any other text (or no file) uses the operator's own Windows identity on catalog Insurance.
    //
    // The passwords are the agency's and never part of the program: Database.ini holds them,
    // readable only by root and the program's group on an installed system:
    //   [SaLogin] Password=      the sa login of mode sa-login
    //   [Hosted]  Server=, User=, Password=   the hosted catalog's server and account (mode web);
    //             VENOR_HOSTED_SERVER, when set, names another server
    struct ConnectionConfig
    {
        enum class Mode
        {
            Integrated,
            SaLogin,
            Web,
            Sqlite
        };

        Mode mode = Mode::Integrated;
        QString server; // line 1 of ServerName.txt, empty when not named
        QString customerCode = QStringLiteral("0000");
        QString sqlitePath; // Mode::Sqlite: absolute path of the database file

        QString databaseIniPath; // the Database.ini consulted
        bool databaseIniFound = false;
        QString saPassword; // [SaLogin] Password
        QString hostedServerName; // [Hosted] Server
        QString hostedUser; // [Hosted] User
        QString hostedPassword; // [Hosted] Password

        QString catalog() const; // "Insurance", or the hosted catalog in mode web
        QString hostedCatalog() const
        {
            return QStringLiteral("zererevu_ins") + customerCode;
        }

        // The design's OLE DB connection string for this decision (shown in diagnostics).
        QString oleDbConnectionString() const;
        // The same choice of server, catalog, authentication and credentials as an ODBC string.
        // driver: the ODBC driver's name, e.g. "FreeTDS" or "ODBC Driver 18 for SQL Server".
        QString odbcConnectionString(const QString& driver) const;

        // The default ODBC driver for this platform, unless VENOR_ODBC_DRIVER names another.
        static QString defaultOdbcDriver();
        // The hosted database server of mode web: VENOR_HOSTED_SERVER when set, else [Hosted] Server.
        QString hostedServer() const;
        // Empty when the mode has every credential it needs; otherwise the Persian text naming the
        // missing file or key, then the path of Database.ini on a line of its own.
        QString missingCredentials() const;

        // Reads ServerName.txt, MSG2.txt and Database.ini from folder; missing files give the defaults.
        static ConnectionConfig read(const QString& folder);
    };

} // namespace venor
