#include "StartupConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace venor;
using Mode = ConnectionConfig::Mode;

Q_DECLARE_METATYPE(ConnectionConfig::Mode)

namespace {
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class TestStartupConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decision_data();
    void decision();
    void sqliteFileIsRelativeToTheFolder();
    void odbcValuesWithSeparatorsAreBraced();
};

// null QByteArray = the file is missing
void TestStartupConfig::decision_data()
{
    QTest::addColumn<QByteArray>("serverName");
    QTest::addColumn<QByteArray>("msg2");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("customerCode");
    QTest::addColumn<QString>("oleDb");
    QTest::addColumn<QString>("odbc");

    QTest::newRow("no files: integrated security on Insurance, no server named")
        << QByteArray() << QByteArray() << Mode::Integrated << "0000"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Database=Insurance;Trusted_Connection=yes;";
    QTest::newRow("server only")
        << QByteArray("AGENCY-PC\\SQLEXPRESS\n") << QByteArray("1234\n") << Mode::Integrated << "1234"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;Data Source=AGENCY-PC\\SQLEXPRESS;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=AGENCY-PC\\SQLEXPRESS;Database=Insurance;Trusted_Connection=yes;";
    QTest::newRow("sa-login wins")
        << QByteArray("SRV\r\nsa-login\r\nweb\r\n") << QByteArray("77") << Mode::SaLogin << "77"
        << "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Insurance;User Id=sa;Password=tulop58;Data Source=SRV;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=SRV;Database=Insurance;UID=sa;PWD=tulop58;";
    QTest::newRow("mode in other letter case counts as any other text")
        << QByteArray("SRV\nSA-LOGIN\n") << QByteArray() << Mode::Integrated << "0000"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;Data Source=SRV;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=SRV;Database=Insurance;Trusted_Connection=yes;";
    QTest::newRow("mode followed by a blank counts as any other text")
        << QByteArray("SRV\nsa-login \n") << QByteArray() << Mode::Integrated << "0000"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;Data Source=SRV;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=SRV;Database=Insurance;Trusted_Connection=yes;";
    QTest::newRow("web: hosted catalog with the customer code")
        << QByteArray("ignored\nweb\n") << QByteArray("5678\n") << Mode::Web << "5678"
        << "Data Source=hosted-sql.venor.invalid;Initial Catalog=zererevu_ins5678;User ID=zererevu_admin;Password=kwelto!mirva#5qz;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=hosted-sql.venor.invalid;Database=zererevu_ins5678;UID=zererevu_admin;PWD=kwelto!mirva#5qz;";
    QTest::newRow("web with an empty customer code")
        << QByteArray("\nweb\n") << QByteArray("\n") << Mode::Web << "0000"
        << "Data Source=hosted-sql.venor.invalid;Initial Catalog=zererevu_ins0000;User ID=zererevu_admin;Password=kwelto!mirva#5qz;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=hosted-sql.venor.invalid;Database=zererevu_ins0000;UID=zererevu_admin;PWD=kwelto!mirva#5qz;";
    QTest::newRow("byte-order mark of Notepad")
        << QByteArray("\xEF\xBB\xBFSRV\n") << QByteArray("\xEF\xBB\xBF" "42") << Mode::Integrated << "42"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Insurance;Data Source=SRV;"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=SRV;Database=Insurance;Trusted_Connection=yes;";
}

void TestStartupConfig::decision()
{
    QFETCH(QByteArray, serverName);
    QFETCH(QByteArray, msg2);
    QTemporaryDir dir;
    if (!serverName.isNull()) {
        writeFile(dir.filePath(QStringLiteral("ServerName.txt")), serverName);
    }
    if (!msg2.isNull()) {
        writeFile(dir.filePath(QStringLiteral("MSG2.txt")), msg2);
    }
    const ConnectionConfig config = ConnectionConfig::read(dir.path());
    QTEST(config.mode, "mode");
    QTEST(config.customerCode, "customerCode");
    QTEST(config.oleDbConnectionString(), "oleDb");
    QTEST(config.odbcConnectionString(QStringLiteral("ODBC Driver 18 for SQL Server")), "odbc");
    // FreeTDS needs the protocol version and the character set on top.
    QVERIFY(config.odbcConnectionString(QStringLiteral("FreeTDS")).endsWith(QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;")));
}

void TestStartupConfig::sqliteFileIsRelativeToTheFolder()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("ServerName.txt")), "data/agency.sqlite\nsqlite\n");
    const ConnectionConfig config = ConnectionConfig::read(dir.path());
    QCOMPARE(config.mode, Mode::Sqlite);
    QCOMPARE(config.sqlitePath, QDir(dir.path()).filePath(QStringLiteral("data/agency.sqlite")));

    writeFile(dir.filePath(QStringLiteral("ServerName.txt")), "/var/lib/venor/agency.sqlite\nsqlite\n");
    QCOMPARE(ConnectionConfig::read(dir.path()).sqlitePath, QStringLiteral("/var/lib/venor/agency.sqlite"));
}

void TestStartupConfig::odbcValuesWithSeparatorsAreBraced()
{
    ConnectionConfig config;
    config.mode = Mode::SaLogin;
    config.server = QStringLiteral("host;Database=other");
    QCOMPARE(config.odbcConnectionString(QStringLiteral("X")),
             QStringLiteral("DRIVER={X};Server={host;Database=other};Database=Insurance;UID=sa;PWD=tulop58;"));
}

QTEST_GUILESS_MAIN(TestStartupConfig)
#include "TestStartupConfig.moc"
