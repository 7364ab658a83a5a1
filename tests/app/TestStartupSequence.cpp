// The start-up sequence without a window: the command line and the data module's creation.
#include "DataModule.h"
#include "Error.h"
#include "GatewayEndpoints.h"
#include "RuntimeSettings.h"
#include "StartupSequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace venor;

class TestStartupSequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Resets the global settings and gateway endpoints after every test, since
        // dataModuleReadsTheFolder changes CustomerCode and the endpoints, and other tests set
        // Etebar.
        RuntimeSettings::reset();
        GatewayEndpoints::setCurrent(GatewayEndpoints{});
    }

    void configFolder_data();
    void configFolder();
    void badCommandLines_data();
    void badCommandLines();
    void helpAndVersionAnswer();
    void dataModuleReadsTheFolder();
    void withoutDatabaseIniNoConnectionIsTried();
    void withoutADataModuleNothingMoreRuns();
};

void TestStartupSequence::configFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("given");
    // Without --config, the folder is the executable's own, which must hold ServerName.txt; both
    // option forms name the folder directly.
    QTest::newRow("none: the executable's folder holding ServerName.txt")
        << QStringList{QStringLiteral("venor-sms")} << false;
    QTest::newRow("--config DIR") << QStringList{QStringLiteral("venor-sms"),
                                                 QStringLiteral("--config"),
                                                 QStringLiteral("DIR")}
                                  << true;
    QTest::newRow("--config=DIR") << QStringList{QStringLiteral("venor-sms"), QStringLiteral("--config=DIR")} << true;
}

void TestStartupSequence::configFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, given);
    QTemporaryDir config;
    QTemporaryDir exeDir;
    // DIR is replaced by the real temporary path, because the folder has to exist to be accepted.
    arguments.replaceInStrings(QStringLiteral("DIR"), config.path());
    QFile serverName(QDir(exeDir.path()).filePath(QStringLiteral("ServerName.txt")));
    QVERIFY(serverName.open(QIODevice::WriteOnly));
    serverName.close();
    QCOMPARE(StartupSequence::configFolder(arguments, exeDir.path()), given ? config.path() : exeDir.path());
}

void TestStartupSequence::badCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("option without its folder") << QStringList{QStringLiteral("venor-sms"), QStringLiteral("--config")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("venor-sms"), QStringLiteral("--verbose")};
    QTest::newRow("folder that does not exist")
        << QStringList{QStringLiteral("venor-sms"), QStringLiteral("--config"), QStringLiteral("/nonexistent/venor")};
}

void TestStartupSequence::badCommandLines()
{
    QFETCH(QStringList, arguments);
    // Each bad command line throws Error; the executable folder "." plays no part in these rows.
    QVERIFY_THROWS_EXCEPTION(Error, StartupSequence::configFolder(arguments, QStringLiteral(".")));
}

void TestStartupSequence::helpAndVersionAnswer()
{
    const QString program = QStringLiteral("venor-sms");
    QVERIFY(StartupSequence::informationRequested({program, QStringLiteral("--help")})
                .contains(QStringLiteral("--config DIR")));
    QVERIFY(
        StartupSequence::informationRequested({program, QStringLiteral("-h")}).startsWith(StartupSequence::usage()));
    // --version returns a single line made of the program name and its version.
    QCOMPARE(StartupSequence::informationRequested({program, QStringLiteral("--version")}),
             QStringLiteral("venor-sms 22.10.012"));
    // An ordinary start returns an empty string: no information was asked for, so start-up
    // continues.
    QCOMPARE(StartupSequence::informationRequested({program, QStringLiteral("--config"), QStringLiteral("/x")}),
             QString());
}

void TestStartupSequence::dataModuleReadsTheFolder()
{
    QTemporaryDir config;
    auto write = [&](const char* name, const QByteArray& text) {
        QFile f(config.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // ServerName.txt holds the database name on its first line and the mode on its second;
    // MSG2.txt supplies CustomerCode and Gateways.ini supplies the endpoints.
    write("ServerName.txt", "venor.sqlite\nsqlite\n");
    write("MSG2.txt", "1234\n");
    write("Gateways.ini", "[Gateways]\nServiceSoap=http://127.0.0.1:9/\n");
    RuntimeSettings& s = RuntimeSettings::instance();
    {
        // The program never creates the file ServerName.txt names: a mistyped name is refused.
        StartupSequence sequence(s);
        QVERIFY_THROWS_EXCEPTION(Error, sequence.createDataModule(config.path(), QStringLiteral("startup-test")));
        QVERIFY(!QFileInfo::exists(config.filePath(QStringLiteral("venor.sqlite"))));
    }
    write("venor.sqlite", "");
    StartupSequence sequence(s);
    std::unique_ptr<DataModule> data = sequence.createDataModule(config.path(), QStringLiteral("startup-test"));
    QVERIFY(data && data->database().isOpen());
    QCOMPARE(s.CustomerCode, QStringLiteral("1234"));
    QCOMPARE(GatewayEndpoints::current().serviceSoap, QUrl(QStringLiteral("http://127.0.0.1:9/")));
    data.reset();
    // The named connection is removed once the module is gone, so the same name can be used again.
    QSqlDatabase::removeDatabase(QStringLiteral("startup-test"));

    // The program's own connection is a named one: a model built on a worker thread (as the
    // reminders' round builds its lists) finds no default connection of another thread to warn about.
    data = sequence.createDataModule(config.path());
    QVERIFY(data && data->database().isOpen());
    QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
    // Static because qInstallMessageHandler takes a plain function pointer, so the lambda cannot
    // capture anything.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    // The model is built with no connection name on a worker thread, which would warn if a default
    // connection existed on another thread.
    std::unique_ptr<QThread> worker(QThread::create([] { QSqlQueryModel model; }));
    worker->start();
    worker->wait();
    // The previous handler is restored before the comparison, so a failing check is logged
    // normally.
    qInstallMessageHandler(previous);
    QCOMPARE(warnings, QStringList());
    const QString name = data->database().db().connectionName();
    data.reset();
    QSqlDatabase::removeDatabase(name);
}

void TestStartupSequence::withoutDatabaseIniNoConnectionIsTried()
{
    // Mode sa-login on a folder without Database.ini: the text names the file and key, then its path.
    QTemporaryDir config;
    QFile serverName(config.filePath(QStringLiteral("ServerName.txt")));
    QVERIFY(serverName.open(QIODevice::WriteOnly));
    // The folder holds a host and the sa-login mode, with no Database.ini beside them.
    serverName.write("127.0.0.1\nsa-login\n");
    serverName.close();
    StartupSequence sequence(RuntimeSettings::instance());
    QString message;
    try {
        sequence.createDataModule(config.path(), QStringLiteral("startup-no-ini"));
    } catch (const Error& e) {
        message = e.message();
    }
    // The connection name is removed after the try, whether or not the call threw, so it cannot
    // stay registered for later tests.
    QSqlDatabase::removeDatabase(QStringLiteral("startup-no-ini"));
    QVERIFY2(message.startsWith(QStringLiteral("فایل Database.ini")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("کلید Password بخش [SaLogin]")), qPrintable(message));
    QVERIFY2(message.endsWith(u'\n'
                              + QDir::toNativeSeparators(QDir(config.path()).filePath(QStringLiteral("Database.ini")))),
             qPrintable(message));
}

void TestStartupSequence::withoutADataModuleNothingMoreRuns()
{
    RuntimeSettings& s = RuntimeSettings::instance();
    s.Etebar = 0;
    StartupSequence sequence(s);
    // resetCredit sets Etebar to 1.0 whatever it was before (0 here).
    sequence.resetCredit();
    QCOMPARE(s.Etebar, 1.0);
    // With no data module the sign-in reads nothing: there are no messages and no credit, the
    // message length limit stays at 252 and sms_user stays empty.
    const FirstShowResult result = sequence.loadAccountAndSignIn(nullptr);
    QVERIFY(result.messages.isEmpty());
    QVERIFY(!result.credit);
    QCOMPARE(result.messageMaxLength, 252);
    QVERIFY(s.sms_user.isEmpty());
}

QTEST_GUILESS_MAIN(TestStartupSequence)
#include "TestStartupSequence.moc"
