#include "StartupConfig.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QtGlobal>

namespace venor {

namespace {

// The first two lines of a text file; a missing file gives two empty lines.
QStringList firstLines(const QString& path)
{
    QStringList lines{QString(), QString()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return lines;
    }
    QTextStream in(&file);
    for (int i = 0; i < 2 && !in.atEnd(); ++i) {
        QString line = in.readLine();
        if (i == 0 && line.startsWith(QChar(0xFEFF))) {
            line.remove(0, 1); // a byte-order mark left by Notepad is not part of the name
        }
        lines[i] = line;
    }
    return lines;
}

// An ODBC attribute value in braces when it holds characters that would end or split it.
QString odbcValue(const QString& value)
{
    if (value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.contains(u'=')
        || value.startsWith(u' ') || value.endsWith(u' ')) {
        QString escaped = value;
        escaped.replace(QStringLiteral("}"), QStringLiteral("}}"));
        return u'{' + escaped + u'}';
    }
    return value;
}

const QString kSaPassword = QStringLiteral("tulop58");
const QString kHostedUser = QStringLiteral("zererevu_admin");
const QString kHostedPassword = QStringLiteral("kwelto!mirva#5qz");

} // namespace

QString ConnectionConfig::catalog() const
{
    return mode == Mode::Web ? hostedCatalog() : QStringLiteral("Insurance");
}

QString ConnectionConfig::oleDbConnectionString() const
{
    const QString serverPart = server.isEmpty() ? QString() : QStringLiteral("Data Source=") + server + u';';
    switch (mode) {
    case Mode::SaLogin:
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Insurance;User Id=sa;Password=")
            + kSaPassword + u';' + serverPart;
    case Mode::Web:
        return QStringLiteral("Data Source=") + hostedServer() + QStringLiteral(";Initial Catalog=") + hostedCatalog()
            + QStringLiteral(";User ID=") + kHostedUser + QStringLiteral(";Password=") + kHostedPassword + u';';
    case Mode::Integrated:
        return QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;")
            + serverPart;
    case Mode::Sqlite:
        return {};
    }
    return {};
}

QString ConnectionConfig::odbcConnectionString(const QString& driver) const
{
    QString s = QStringLiteral("DRIVER={") + driver + QStringLiteral("};");
    const bool freeTds = driver.contains(QStringLiteral("FreeTDS"), Qt::CaseInsensitive);
    switch (mode) {
    case Mode::SaLogin:
        if (!server.isEmpty()) {
            s += QStringLiteral("Server=") + odbcValue(server) + u';';
        }
        s += QStringLiteral("Database=Insurance;UID=sa;PWD=") + odbcValue(kSaPassword) + u';';
        break;
    case Mode::Web:
        s += QStringLiteral("Server=") + odbcValue(hostedServer()) + QStringLiteral(";Database=") + odbcValue(hostedCatalog())
            + QStringLiteral(";UID=") + kHostedUser + QStringLiteral(";PWD=") + odbcValue(kHostedPassword) + u';';
        break;
    case Mode::Integrated:
        if (!server.isEmpty()) {
            s += QStringLiteral("Server=") + odbcValue(server) + u';';
        }
        s += QStringLiteral("Database=Insurance;Trusted_Connection=yes;");
        break;
    case Mode::Sqlite:
        return {};
    }
    if (freeTds) {
        s += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
    }
    return s;
}

QString ConnectionConfig::defaultOdbcDriver()
{
    const QString fromEnv = qEnvironmentVariable("VENOR_ODBC_DRIVER");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
#ifdef Q_OS_WIN
    return QStringLiteral("ODBC Driver 18 for SQL Server");
#else
    return QStringLiteral("FreeTDS");
#endif
}

QString ConnectionConfig::hostedServer()
{
    const QString fromEnv = qEnvironmentVariable("VENOR_HOSTED_SERVER");
    return fromEnv.isEmpty() ? QStringLiteral("hosted-sql.venor.invalid") : fromEnv;
}

ConnectionConfig ConnectionConfig::read(const QString& folder)
{
    const QDir dir(folder);
    ConnectionConfig config;

    const QStringList serverLines = firstLines(dir.filePath(QStringLiteral("ServerName.txt")));
    config.server = serverLines[0];
    const QString& modeText = serverLines[1];

    const QString code = firstLines(dir.filePath(QStringLiteral("MSG2.txt")))[0];
    config.customerCode = code.isEmpty() ? QStringLiteral("0000") : code;

    if (modeText == QLatin1String("sa-login")) {
        config.mode = Mode::SaLogin;
    } else if (modeText == QLatin1String("web")) {
        config.mode = Mode::Web;
    } else if (modeText == QLatin1String("sqlite")) {
        config.mode = Mode::Sqlite;
        config.sqlitePath = config.server.isEmpty() ? dir.filePath(QStringLiteral("venor-demo.sqlite"))
                                                    : QDir::cleanPath(dir.absoluteFilePath(config.server));
    } else {
        config.mode = Mode::Integrated;
    }
    return config;
}

} // namespace venor
