/*
 * Reads the startup files of the configuration folder into a ConnectionConfig and turns that one
 * decision into connection strings and error texts. read takes the server and the mode from
 * ServerName.txt, the customer code from MSG2.txt and the credentials from Database.ini through a
 * hand-written INI reader. The string builders and missingCredentials then only consult the fields
 * that read set. ConfigSearch picks the folder beforehand, by looking for ServerName.txt in three
 * places outside Windows. Environment variables can replace the ODBC driver and the hosted server,
 * and they are read at each call.
 */
#include "StartupConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTextStream>
#include <QtGlobal>

namespace venor
{

    namespace
    {

        // The first two lines of a text file; a missing file gives two empty lines.
        QStringList firstLines(const QString& path)
        {
            // The two empty entries are there from the start, so callers can index [0] and [1]
            // even for a missing or one-line file.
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
            // Braces quote a value that holds a delimiter or has blanks at an end, and a closing
            // brace inside it is doubled: p;w}d becomes {p;w}}d}. A value with none of these
            // characters passes unchanged.
            if (value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.contains(u'=')
                || value.startsWith(u' ') || value.endsWith(u' ')) {
                QString escaped = value;
                escaped.replace(QStringLiteral("}"), QStringLiteral("}}"));
                return u'{' + escaped + u'}';
            }
            return value;
        }

        // The values of an INI file as "section/key" (both in lower case) -> value. Read by hand, not
        // with QSettings: a password may hold ',', ';', '#', '@' or '\', which QSettings would take for a
        // list, a comment or an escape. Only whole lines starting with ';' or '#' are comments; a value is
        // taken as written, without the blanks around it, and without the double quotes around it that
        // keep blanks at its ends.
        QHash<QString, QString> readIni(const QString& path, bool* found)
        {
            QHash<QString, QString> values;
            QFile file(path);
            *found = file.open(QIODevice::ReadOnly | QIODevice::Text);
            if (!*found) {
                return values;
            }
            QTextStream in(&file);
            QString section;
            // Only the first line can carry a byte-order mark.
            bool first = true;
            while (!in.atEnd()) {
                QString line = in.readLine();
                if (first && line.startsWith(QChar(0xFEFF))) {
                    line.remove(0, 1);
                }
                first = false;
                const QString trimmed = line.trimmed();
                if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
                    continue;
                }
                // Section names are lower-cased, so [SaLogin] and [salogin] give the same keys.
                // Lines before any section get keys with an empty section, such as /password.
                if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
                    section = trimmed.mid(1, trimmed.size() - 2).trimmed().toLower();
                    continue;
                }
                const qsizetype eq = trimmed.indexOf(u'=');
                // eq <= 0 skips lines with no '=' as well as lines starting with '=', which have
                // no key name.
                if (eq <= 0) {
                    continue;
                }
                // Only the first '=' splits the line, so Password=a=b gives the value a=b.
                QString value = trimmed.mid(eq + 1).trimmed();
                // Only the outer pair of quotes is removed, so " x " keeps its blanks as x with a
                // space on each side. A lone " stays, because the size must be at least 2.
                if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
                    value = value.mid(1, value.size() - 2);
                }
                // A repeated key overwrites the earlier one, so the last occurrence in the file
                // wins.
                values.insert(section + u'/' + trimmed.left(eq).trimmed().toLower(), value);
            }
            return values;
        }

    } // namespace

    ConfigSearch ConfigSearch::standard(const QString& applicationDir)
    {
        ConfigSearch search;
        search.applicationDir = applicationDir;
        search.userDir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                             .filePath(QStringLiteral("venor-sms"));
        search.systemDir = QStringLiteral("/etc/venor-sms");
        return search;
    }

    QString ConfigSearch::folder() const
    {
#ifdef Q_OS_WIN
        // On Windows the executable's folder is taken as it is, without checking for
        // ServerName.txt and without making any folder.
        return QDir(applicationDir).absolutePath();
#else
        // The first candidate holding ServerName.txt wins. An empty candidate is skipped rather
        // than being resolved to the working directory.
        for (const QString& candidate : {applicationDir, userDir, systemDir}) {
            if (!candidate.isEmpty()
                && QFileInfo(QDir(candidate).filePath(QStringLiteral("ServerName.txt"))).isFile()) {
                return QDir(candidate).absolutePath();
            }
        }
        // mkpath also returns true when the folder already exists, so an existing user folder
        // without ServerName.txt is returned. Only a failed creation gives the empty path.
        if (userDir.isEmpty() || !QDir().mkpath(userDir)) {
            return {};
        }
        return QDir(userDir).absolutePath();
#endif
    }

    QString ConnectionConfig::catalog() const
    {
        // Only mode web depends on the customer code; every other mode, sqlite included, reports
        // Insurance.
        return mode == Mode::Web ? hostedCatalog() : QStringLiteral("Insurance");
    }

    QString ConnectionConfig::oleDbConnectionString() const
    {
        // Without a server name the Data Source attribute is left out entirely rather than written
        // empty.
        const QString serverPart = server.isEmpty() ? QString() : QStringLiteral("Data Source=") + server + u';';
        switch (mode) {
        case Mode::SaLogin:
            return QStringLiteral(
                       "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Insurance;User Id=sa;Password=")
                   + saPassword + u';' + serverPart;
        case Mode::Web:
            // Mode web always writes Data Source, even when hostedServer() is empty;
            // missingCredentials reports that case on its own.
            return QStringLiteral("Data Source=") + hostedServer() + QStringLiteral(";Initial Catalog=")
                   + hostedCatalog() + QStringLiteral(";User ID=") + hostedUser + QStringLiteral(";Password=")
                   + hostedPassword + u';';
        case Mode::Integrated:
            return QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial "
                                  "Catalog=Insurance;")
                   + serverPart;
        case Mode::Sqlite:
            // Sqlite has no OLE DB form. The return after the switch covers a mode value outside
            // the enum.
            return {};
        }
        return {};
    }

    QString ConnectionConfig::odbcConnectionString(const QString& driver) const
    {
        // The driver name is put in braces because names such as ODBC Driver 18 for SQL Server
        // contain blanks.
        QString s = QStringLiteral("DRIVER={") + driver + QStringLiteral("};");
        // The driver is recognised by name in any case, so any driver name containing FreeTDS gets
        // the extra attributes.
        const bool freeTds = driver.contains(QStringLiteral("FreeTDS"), Qt::CaseInsensitive);
        switch (mode) {
        case Mode::SaLogin:
            if (!server.isEmpty()) {
                s += QStringLiteral("Server=") + odbcValue(server) + u';';
            }
            s += QStringLiteral("Database=Insurance;UID=sa;PWD=") + odbcValue(saPassword) + u';';
            break;
        case Mode::Web:
            s += QStringLiteral("Server=") + odbcValue(hostedServer()) + QStringLiteral(";Database=")
                 + odbcValue(hostedCatalog()) + QStringLiteral(";UID=") + odbcValue(hostedUser)
                 + QStringLiteral(";PWD=") + odbcValue(hostedPassword) + u';';
            break;
        case Mode::Integrated:
            if (!server.isEmpty()) {
                s += QStringLiteral("Server=") + odbcValue(server) + u';';
            }
            s += QStringLiteral("Database=Insurance;Trusted_Connection=yes;");
            break;
        case Mode::Sqlite:
            // Sqlite returns before the FreeTDS attributes are added, so its string stays empty.
            return {};
        }
        if (freeTds) {
            // Only a FreeTDS driver gets these attributes, appended after the mode's own; other
            // drivers receive the mode's attributes alone.
            s += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
        }
        return s;
    }

    QString ConnectionConfig::defaultOdbcDriver()
    {
        // Read at each call, so a changed VENOR_ODBC_DRIVER takes effect without rereading the
        // configuration; an empty variable counts as unset.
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

    QString ConnectionConfig::hostedServer() const
    {
        const QString fromEnv = qEnvironmentVariable("VENOR_HOSTED_SERVER");
        // An empty VENOR_HOSTED_SERVER counts as unset and falls back to the value from
        // Database.ini.
        return fromEnv.isEmpty() ? hostedServerName : fromEnv;
    }

    QString ConnectionConfig::missingCredentials() const
    {
        QString section;
        QString key;
        // Only sa-login and web need credentials, so integrated and sqlite always get the empty
        // result.
        if (mode == Mode::SaLogin && saPassword.isEmpty()) {
            section = QStringLiteral("SaLogin");
            key = QStringLiteral("Password");
        } else if (mode == Mode::Web) {
            section = QStringLiteral("Hosted");
            // The keys are checked in the order Server, User, Password and only the first missing
            // one is named: with neither server nor user, the text names Server.
            if (hostedServer().isEmpty()) {
                key = QStringLiteral("Server");
            } else if (hostedUser.isEmpty()) {
                key = QStringLiteral("User");
            } else if (hostedPassword.isEmpty()) {
                key = QStringLiteral("Password");
            }
        }
        if (key.isEmpty()) {
            return {};
        }
        const QString path = QDir::toNativeSeparators(databaseIniPath);
        // There are two texts, one for a Database.ini that could not be opened and one for a file
        // that opened but lacks the key. Both end with the path in native separators.
        if (!databaseIniFound) {
            return QStringLiteral("فایل Database.ini در پوشه تنظیمات نیست یا خوانده نمی شود؛ اتصال به پایگاه داده "
                                  "کلید %1 بخش [%2] آن را لازم دارد.\n%3")
                .arg(key, section, path);
        }
        return QStringLiteral(
                   "کلید %1 در بخش [%2] فایل Database.ini نیست یا خالی است؛ اتصال به پایگاه داده آن را لازم دارد.\n%3")
            .arg(key, section, path);
    }

    ConnectionConfig ConnectionConfig::read(const QString& folder)
    {
        const QDir dir(folder);
        ConnectionConfig config;

        // firstLines always yields two entries. A missing ServerName.txt therefore gives an empty
        // server and an empty mode, which ends up as Integrated.
        const QStringList serverLines = firstLines(dir.filePath(QStringLiteral("ServerName.txt")));
        config.server = serverLines[0];
        const QString& modeText = serverLines[1];

        const QString code = firstLines(dir.filePath(QStringLiteral("MSG2.txt")))[0];
        // An empty or missing MSG2.txt gives 0000, which makes the hosted catalog
        // zererevu_ins0000.
        config.customerCode = code.isEmpty() ? QStringLiteral("0000") : code;

        config.databaseIniPath = dir.absoluteFilePath(QStringLiteral("Database.ini"));
        const QHash<QString, QString> ini = readIni(config.databaseIniPath, &config.databaseIniFound);
        // The keys are looked up in lower case because readIni lower-cases both the section and
        // the key. Missing keys give empty strings, which missingCredentials then reports.
        config.saPassword = ini.value(QStringLiteral("salogin/password"));
        config.hostedServerName = ini.value(QStringLiteral("hosted/server"));
        config.hostedUser = ini.value(QStringLiteral("hosted/user"));
        config.hostedPassword = ini.value(QStringLiteral("hosted/password"));

        // The comparison is exact and lines are not trimmed, so Web, or web with a trailing blank,
        // falls through to Integrated.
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
