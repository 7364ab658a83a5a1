#pragma once

#include <QString>

namespace venor {

// How the one database connection is opened, decided once at start from ServerName.txt and
// MSG2.txt in the configuration folder (the executable's folder unless given on the command line).
//
// ServerName.txt line 1: server name (or, in mode "sqlite", the database file); line 2: the mode.
// The mode is compared exactly: "sa-login" signs in as sa on catalog Insurance, "web" uses the
// hosted catalog "zererevu_ins" + customer code, "sqlite" opens the embedded database file, and
// any other text (or no file) uses the operator's own Windows identity on catalog Insurance.
struct ConnectionConfig
{
    enum class Mode { Integrated, SaLogin, Web, Sqlite };

    Mode mode = Mode::Integrated;
    QString server;          // line 1 of ServerName.txt, empty when not named
    QString customerCode = QStringLiteral("0000");
    QString sqlitePath;      // Mode::Sqlite: absolute path of the database file

    QString catalog() const; // "Insurance", or the hosted catalog in mode web
    QString hostedCatalog() const { return QStringLiteral("zererevu_ins") + customerCode; }

    // The design's OLE DB connection string for this decision (shown in diagnostics).
    QString oleDbConnectionString() const;
    // The same choice of server, catalog, authentication and credentials as an ODBC string.
    // driver: the ODBC driver's name, e.g. "FreeTDS" or "ODBC Driver 18 for SQL Server".
    QString odbcConnectionString(const QString& driver) const;

    // The default ODBC driver for this platform, unless VENOR_ODBC_DRIVER names another.
    static QString defaultOdbcDriver();
    // The hosted database server of mode web, unless VENOR_HOSTED_SERVER names another.
    static QString hostedServer();

    // Reads ServerName.txt and MSG2.txt from folder; missing files give the defaults.
    static ConnectionConfig read(const QString& folder);
};

} // namespace venor
