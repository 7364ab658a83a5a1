/*
 * Tests how ConnectionConfig::read turns a configuration folder into a connection mode, a customer
 * code and OLE DB and ODBC connection strings, and how ConfigSearch picks that folder. Each test
 * writes its own files into a QTemporaryDir and then reads that folder. ServerName.txt holds a
 * server or SQLite path on its first line and a mode on its second, MSG2.txt holds the customer
 * code, and Database.ini holds the credentials by section. Expected strings carry placeholders
 * that withCredentials replaces with the values in kDatabaseIni. Tests that touch
 * VENOR_HOSTED_SERVER or XDG_CONFIG_HOME save the variable first and put it back before they
 * compare anything.
 */
#include "StartupConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace venor;
using Mode = ConnectionConfig::Mode;

// Registers the enum with QMetaType so that it can be a QTest data column and be read back through
// QFETCH and QTEST.
Q_DECLARE_METATYPE(ConnectionConfig::Mode)

namespace
{
    // Replaces any existing file at path. The QFile destructor closes and flushes it when the
    // helper returns, so the content is on disk before the caller reads the folder.
    void writeFile(const QString& path, const QByteArray& content)
    {
        QFile f(path);
        // A failed open is recorded as a test failure, but QVERIFY returns only from this helper
        // and not from the calling test.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // The agency's credentials as an installation writes them; the values hold the characters that an
    // INI reader could take for a comment, a list or an escape.
    const QByteArray kDatabaseIni = "; written by the installation\n"
                                    "[SaLogin]\n"
                                    "Password=s@#1,x\\y\n"
                                    "\n"
                                    "[Hosted]\n"
                                    "Server = hosted.agency.invalid\n"
                                    "User=agency_user\n"
                                    "Password=\" h!st#2 \"\n";

    // The expected strings name the credentials by placeholder.
    QString withCredentials(QString text)
    {
        // No replacement value contains another placeholder, so the order of the four replacements
        // does not change the result.
        text.replace(QStringLiteral("SA_PW"), QStringLiteral("s@#1,x\\y"));
        text.replace(QStringLiteral("HOSTED_SERVER"), QStringLiteral("hosted.agency.invalid"));
        text.replace(QStringLiteral("HOSTED_USER"), QStringLiteral("agency_user"));
        text.replace(QStringLiteral("HOSTED_PW"), QStringLiteral(" h!st#2 "));
        return text;
    }
} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills a table, and its partner
// runs once for each row.
class TestStartupConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decision_data();
    void decision();
    void sqliteFileIsRelativeToTheFolder();
    void odbcValuesWithSeparatorsAreBraced();
    void missingCredentialsAreNamed_data();
    void missingCredentialsAreNamed();
    void hostedServerFromTheEnvironmentWins();
    void configFolderSearch_data();
    void configFolderSearch();
    void noConfigFolderFoundMakesTheUsersOwn();
};

// null QByteArray = the file is missing
void TestStartupConfig::decision_data()
{
    // The first two columns are the raw bytes of the two files. The other four are the expected
    // results, and the connection strings still hold placeholders.
    QTest::addColumn<QByteArray>("serverName");
    QTest::addColumn<QByteArray>("msg2");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("customerCode");
    QTest::addColumn<QString>("oleDb");
    QTest::addColumn<QString>("odbc");

    // With neither file present, the mode defaults to Integrated and the code to 0000. No Data
    // Source or Server part appears at all.
    QTest::newRow("no files: integrated security on Insurance, no server named")
        << QByteArray() << QByteArray() << Mode::Integrated << "0000"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Database=Insurance;Trusted_Connection=yes;";
    // The trailing newline is stripped from both files. AGENCY-PC\SQLEXPRESS becomes both Data
    // Source and Server, and 1234 becomes the customer code.
    QTest::newRow("server only") << QByteArray("AGENCY-PC\\SQLEXPRESS\n") << QByteArray("1234\n") << Mode::Integrated
                                 << "1234"
                                 << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial "
                                    "Catalog=Insurance;Data Source=AGENCY-PC\\SQLEXPRESS;"
                                 << "DRIVER={ODBC Driver 18 for SQL "
                                    "Server};Server=AGENCY-PC\\SQLEXPRESS;Database=Insurance;Trusted_Connection=yes;";
    // CRLF line ends are accepted, and a MSG2.txt without a newline still gives 77. Only the
    // second line decides the mode, so the third line, web, does not change the result from
    // SaLogin with user sa.
    QTest::newRow("sa-login wins")
        << QByteArray("SRV\r\nsa-login\r\nweb\r\n") << QByteArray("77") << Mode::SaLogin << "77"
        << "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Insurance;User Id=sa;Password=SA_PW;Data "
           "Source=SRV;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=SRV;Database=Insurance;UID=sa;PWD=SA_PW;";
    // The mode comparison is case-sensitive, so SA-LOGIN falls back to Integrated.
    QTest::newRow("mode in other letter case counts as any other text")
        << QByteArray("SRV\nSA-LOGIN\n") << QByteArray() << Mode::Integrated << "0000"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;Data "
           "Source=SRV;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=SRV;Database=Insurance;Trusted_Connection=yes;";
    // The mode line is not trimmed, so a trailing blank also falls back to Integrated.
    QTest::newRow("mode followed by a blank counts as any other text")
        << QByteArray("SRV\nsa-login \n") << QByteArray() << Mode::Integrated << "0000"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;Data "
           "Source=SRV;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=SRV;Database=Insurance;Trusted_Connection=yes;";
    // In web mode the first line is ignored, and server, user and password come from [Hosted]. The
    // catalog is zererevu_ins followed by the code, for example 5678 gives zererevu_ins5678. The
    // OLE DB string has no Provider part in this mode.
    QTest::newRow("web: hosted catalog with the customer code")
        << QByteArray("ignored\nweb\n") << QByteArray("5678\n") << Mode::Web << "5678"
        << "Data Source=HOSTED_SERVER;Initial Catalog=zererevu_ins5678;User ID=HOSTED_USER;Password=HOSTED_PW;"
        << "DRIVER={ODBC Driver 18 for SQL "
           "Server};Server=HOSTED_SERVER;Database=zererevu_ins5678;UID=HOSTED_USER;PWD=HOSTED_PW;";
    // A MSG2.txt holding only a newline falls back to 0000, which gives zererevu_ins0000.
    QTest::newRow("web with an empty customer code")
        << QByteArray("\nweb\n") << QByteArray("\n") << Mode::Web << "0000"
        << "Data Source=HOSTED_SERVER;Initial Catalog=zererevu_ins0000;User ID=HOSTED_USER;Password=HOSTED_PW;"
        << "DRIVER={ODBC Driver 18 for SQL "
           "Server};Server=HOSTED_SERVER;Database=zererevu_ins0000;UID=HOSTED_USER;PWD=HOSTED_PW;";
    // A UTF-8 byte-order mark at the start of either file is dropped, so the server reads as SRV
    // and the code as 42.
    QTest::newRow("byte-order mark of Notepad")
        << QByteArray("\xEF\xBB\xBFSRV\n")
        << QByteArray("\xEF\xBB\xBF"
                      "42")
        << Mode::Integrated << "42"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;Data "
           "Source=SRV;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=SRV;Database=Insurance;Trusted_Connection=yes;";
}

void TestStartupConfig::decision()
{
    QFETCH(QByteArray, serverName);
    QFETCH(QByteArray, msg2);
    // Each row gets a fresh, empty folder, so files from earlier rows cannot affect it.
    QTemporaryDir dir;
    // Only a null array skips the file. A non-null empty array would still write an empty file.
    if (!serverName.isNull()) {
        writeFile(dir.filePath(QStringLiteral("ServerName.txt")), serverName);
    }
    if (!msg2.isNull()) {
        writeFile(dir.filePath(QStringLiteral("MSG2.txt")), msg2);
    }
    // Database.ini is written for every row, so each mode has complete credentials and
    // missingCredentials must be empty.
    writeFile(dir.filePath(QStringLiteral("Database.ini")), kDatabaseIni);
    const ConnectionConfig config = ConnectionConfig::read(dir.path());
    QFETCH(QString, oleDb);
    QFETCH(QString, odbc);
    // QTEST compares against the named column of the current row.
    QTEST(config.mode, "mode");
    QTEST(config.customerCode, "customerCode");
    QCOMPARE(config.missingCredentials(), QString());
    QCOMPARE(config.oleDbConnectionString(), withCredentials(oleDb));
    // A password with a leading or trailing blank is braced, or ODBC would drop the blank.
    QCOMPARE(config.odbcConnectionString(QStringLiteral("ODBC Driver 18 for SQL Server")),
             withCredentials(odbc).replace(QStringLiteral("PWD= h!st#2 ;"), QStringLiteral("PWD={ h!st#2 };")));
    // FreeTDS needs the protocol version and the character set on top.
    QVERIFY(config.odbcConnectionString(QStringLiteral("FreeTDS"))
                .endsWith(QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;")));
}

// A relative first line is resolved against the folder that was read, while an absolute one is
// kept unchanged.
void TestStartupConfig::sqliteFileIsRelativeToTheFolder()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("ServerName.txt")), "data/agency.sqlite\nsqlite\n");
    const ConnectionConfig config = ConnectionConfig::read(dir.path());
    QCOMPARE(config.mode, Mode::Sqlite);
    QCOMPARE(config.sqlitePath, QDir(dir.path()).filePath(QStringLiteral("data/agency.sqlite")));

    // This overwrites the first file in the same folder, so the second read sees only the absolute
    // path.
    writeFile(dir.filePath(QStringLiteral("ServerName.txt")), "/var/lib/venor/agency.sqlite\nsqlite\n");
    QCOMPARE(ConnectionConfig::read(dir.path()).sqlitePath, QStringLiteral("/var/lib/venor/agency.sqlite"));
}

// The config is built by hand, so no files are involved. A value holding ; is braced and a }
// inside it is doubled, so a;b}c becomes {a;b}}c}. The server text then stays one value instead of
// adding a second Database part.
void TestStartupConfig::odbcValuesWithSeparatorsAreBraced()
{
    ConnectionConfig config;
    config.mode = Mode::SaLogin;
    config.server = QStringLiteral("host;Database=other");
    config.saPassword = QStringLiteral("a;b}c");
    QCOMPARE(config.odbcConnectionString(QStringLiteral("X")),
             QStringLiteral("DRIVER={X};Server={host;Database=other};Database=Insurance;UID=sa;PWD={a;b}}c};"));
}

// null QByteArray = no Database.ini; the expected text names the key and its section.
void TestStartupConfig::missingCredentialsAreNamed_data()
{
    QTest::addColumn<QByteArray>("serverName");
    QTest::addColumn<QByteArray>("databaseIni");
    QTest::addColumn<QString>("missing");

    // Without Database.ini, sa-login reports the password of [SaLogin].
    QTest::newRow("sa-login without the file") << QByteArray("SRV\nsa-login\n") << QByteArray() << "Password [SaLogin]";
    // A key that is present but empty still counts as missing.
    QTest::newRow("sa-login, key empty") << QByteArray("SRV\nsa-login\n") << QByteArray("[SaLogin]\nPassword=\n")
                                         << "Password [SaLogin]";
    // A key counts only inside its own section.
    QTest::newRow("sa-login, key in another section")
        << QByteArray("SRV\nsa-login\n") << QByteArray("[Hosted]\nPassword=x\n") << "Password [SaLogin]";
    // With every key missing, only Server is named, so Server is checked before User and Password.
    QTest::newRow("web without the file") << QByteArray("\nweb\n") << QByteArray() << "Server [Hosted]";
    QTest::newRow("web without a user") << QByteArray("\nweb\n") << QByteArray("[Hosted]\nServer=h\nPassword=p\n")
                                        << "User [Hosted]";
    // Section and key names match in any letter case. [hosted] and server are found, so Password
    // is the key reported.
    QTest::newRow("web without a password")
        << QByteArray("\nweb\n") << QByteArray("[hosted]\nserver=h\nuser=u\n") << "Password [Hosted]";
    QTest::newRow("web complete, names in other letter case")
        << QByteArray("\nweb\n") << QByteArray("[HOSTED]\nSERVER=h\nUSER=u\nPASSWORD=p\n") << QString();
    // Integrated and sqlite need no credentials, even with no Database.ini present.
    QTest::newRow("integrated needs none") << QByteArray("SRV\n") << QByteArray() << QString();
    QTest::newRow("sqlite needs none") << QByteArray("a.sqlite\nsqlite\n") << QByteArray() << QString();
}

void TestStartupConfig::missingCredentialsAreNamed()
{
    QFETCH(QByteArray, serverName);
    QFETCH(QByteArray, databaseIni);
    QFETCH(QString, missing);
    QTemporaryDir dir;
    // ServerName.txt is written for every row, since each row names a mode.
    writeFile(dir.filePath(QStringLiteral("ServerName.txt")), serverName);
    if (!databaseIni.isNull()) {
        writeFile(dir.filePath(QStringLiteral("Database.ini")), databaseIni);
    }
    // The variable supplies the hosted server, as the next test shows, and would hide a missing
    // Server key. It is cleared for the call and restored afterwards.
    const QByteArray before = qgetenv("VENOR_HOSTED_SERVER");
    qunsetenv("VENOR_HOSTED_SERVER");
    const QString text = ConnectionConfig::read(dir.path()).missingCredentials();
    if (!before.isNull()) {
        qputenv("VENOR_HOSTED_SERVER", before);
    }
    // An empty missing column means no message is expected.
    if (missing.isEmpty()) {
        QCOMPARE(text, QString());
        return;
    }
    // A column such as "Password [SaLogin]" splits into the key and the section.
    const QStringList keyAndSection = missing.split(u' ');
    // The message must have exactly two lines. The first starts with an Arabic-script letter and
    // names the file, the key after a fixed label word, and the section. The second is the
    // absolute native path of Database.ini in the folder that was read.
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].at(0).script() == QChar::Script_Arabic, qPrintable(text));
    QVERIFY2(lines[0].contains(QStringLiteral("Database.ini")), qPrintable(text));
    QVERIFY2(lines[0].contains(QStringLiteral("کلید ") + keyAndSection[0]), qPrintable(text));
    QVERIFY2(lines[0].contains(keyAndSection[1]), qPrintable(text));
    QCOMPARE(lines[1], QDir::toNativeSeparators(QDir(dir.path()).absoluteFilePath(QStringLiteral("Database.ini"))));
}

// The same config reports Server as missing once the variable is unset. This shows that
// missingCredentials reads VENOR_HOSTED_SERVER when it is called, not only inside read.
void TestStartupConfig::hostedServerFromTheEnvironmentWins()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("ServerName.txt")), "\nweb\n");
    // Database.ini deliberately has no Server key, so the server can come only from the
    // environment.
    writeFile(dir.filePath(QStringLiteral("Database.ini")), "[Hosted]\nUser=u\nPassword=p\n");
    const QByteArray before = qgetenv("VENOR_HOSTED_SERVER");
    qputenv("VENOR_HOSTED_SERVER", "other.invalid");
    const ConnectionConfig config = ConnectionConfig::read(dir.path());
    const QString missing = config.missingCredentials();
    const QString odbc = config.odbcConnectionString(QStringLiteral("X"));
    qunsetenv("VENOR_HOSTED_SERVER");
    const QString missingWithoutEnvironment = config.missingCredentials();
    if (!before.isNull()) {
        qputenv("VENOR_HOSTED_SERVER", before);
    }
    // Every comparison comes after the environment is restored. A failing QCOMPARE returns from
    // the test and could otherwise leave the variable changed.
    QCOMPARE(missing, QString());
    QVERIFY2(odbc.startsWith(QStringLiteral("DRIVER={X};Server=other.invalid;")), qPrintable(odbc));
    QVERIFY2(missingWithoutEnvironment.contains(QStringLiteral("کلید Server")), qPrintable(missingWithoutEnvironment));
}

// Which of the three folders holds ServerName.txt, and which one is read.
void TestStartupConfig::configFolderSearch_data()
{
    // holding lists, separated by spaces, the folders that contain ServerName.txt. read names the
    // folder that folder() must return.
    QTest::addColumn<QString>("holding");
    QTest::addColumn<QString>("read");
    // The priority is app, then user, then system. When no folder holds the file, the user's
    // folder is chosen.
    QTest::newRow("the executable's folder wins") << "app user system"
                                                  << "app";
    QTest::newRow("then the user's") << "user system"
                                     << "user";
    QTest::newRow("then the office's") << "system"
                                       << "system";
    QTest::newRow("none: the user's") << ""
                                      << "user";
}

void TestStartupConfig::configFolderSearch()
{
    QFETCH(QString, holding);
    QFETCH(QString, read);
    QTemporaryDir root;
    const QDir r(root.path());
    // All three folders exist in every row, so only the presence of ServerName.txt decides the
    // result.
    for (const char* name : {"app", "user", "system"}) {
        QVERIFY(r.mkpath(QLatin1String(name)));
    }
    // SkipEmptyParts makes an empty holding write no files at all.
    for (const QString& name : holding.split(u' ', Qt::SkipEmptyParts)) {
        writeFile(r.filePath(name + QStringLiteral("/ServerName.txt")), "SRV\n");
    }
    // The fields are set directly instead of through standard(), so that all three paths point
    // into the temporary root.
    ConfigSearch search;
    search.applicationDir = r.filePath(QStringLiteral("app"));
    search.userDir = r.filePath(QStringLiteral("user"));
    search.systemDir = r.filePath(QStringLiteral("system"));
    QCOMPARE(search.folder(), r.filePath(read));
}

void TestStartupConfig::noConfigFolderFoundMakesTheUsersOwn()
{
    QTemporaryDir root;
    // Redirecting XDG_CONFIG_HOME makes standard() place the user's folder under the temporary
    // root, as config/venor-sms.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(root.path()).filePath(QStringLiteral("config"))));
    ConfigSearch search = ConfigSearch::standard(root.path());
    // The variable is restored right after standard(), because the later checks use the stored
    // paths and not the environment.
    if (before.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", before);
    }
    QCOMPARE(search.userDir, QDir(root.path()).filePath(QStringLiteral("config/venor-sms")));
    QCOMPARE(search.systemDir, QStringLiteral("/etc/venor-sms"));
    // The system folder is replaced with one that does not exist, so the real /etc cannot affect
    // which folder is chosen.
    search.systemDir = QDir(root.path()).filePath(QStringLiteral("no-such-folder"));
    // No folder holds ServerName.txt, so the user's folder is returned, and the next check
    // requires it to exist as a directory.
    QCOMPARE(search.folder(), search.userDir);
    QVERIFY(QFileInfo(search.userDir).isDir());
}

// The tests run under QCoreApplication without a GUI. The .moc include supplies the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestStartupConfig)
#include "TestStartupConfig.moc"
