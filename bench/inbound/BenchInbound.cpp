// The inbound side beside baselines measured in the same run; the figures are the ratios.
//
// 1. Pulling N received messages (10,000 by default) from the gateway simulator into an empty
//    inbox, beside a bare loop of the same gateway calls that stores nothing.
// 2. One round of the message secretary with 50 rules over 20,000 unanswered messages on SQLite
//    (1,000 of them answered, through a sender that does not touch the network), beside the
//    sqlite3 shell running the same statements with the same server functions loaded.
#include "AutoResponder.h"
#include "AutoResponseRepository.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Database.h"
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "InboxPull.h"
#include "Schema.h"
#include "ServiceSoapClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>

using namespace venor;

namespace
{

    // kLine is the receiving line: the seeded messages are addressed to it and the replies
    // replayed in the shell are logged as sent from it.
    const QString kUser = QStringLiteral("bwmhp_0000");
    const QString kPass = QStringLiteral("bwmhp_0000#");
    const QString kLine = QStringLiteral("30001234567");

    // Converts the timer's nanoseconds to seconds.
    double seconds(const QElapsedTimer& t)
    {
        return t.nsecsElapsed() / 1e9;
    }

    // Turns text into an SQL string literal with inner single quotes doubled, for example O'Neil
    // becomes 'O''Neil'; the copy keeps the caller's string unchanged, since replace works in
    // place.
    QString literal(const QString& text)
    {
        return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
    }

    void benchPull(int messages)
    {
        // This simulator runs on the calling thread, and all endpoints are pointed at its base
        // URL.
        GatewaySimulator sim;
        sim.start(0);
        GatewayEndpoints::setCurrent(GatewayEndpoints::allAt(sim.baseUrl()));
        sim.injectInboundBulk(kUser, messages, QStringLiteral("0912"), QStringLiteral("متن پیام "));
        ServiceSoapClient client;

        // The bare calls: first, last, count, then one GetNextRecWithID per further message.
        QElapsedTimer raw;
        // The bare loop asks for the first record, the last record's ID and the count, then steps
        // by ID; with IDs 1 to 10,000 it makes 9,999 further calls, 10,002 in all.
        raw.start();
        RecSMSType rec = client.GetFirstRec(kUser, kPass);
        const int last = client.GetLastRec(kUser, kPass).ID;
        client.GetRecSMSCount(kUser, kPass);
        int calls = 3;
        // The loop ends once the current ID reaches or passes the last one.
        while (rec.ID < last) {
            rec = client.GetNextRecWithID(kUser, kPass, QString::number(rec.ID));
            ++calls;
        }
        const double rawSeconds = seconds(raw);

        // The database and schema are created after the bare timing and before the pull's clock
        // starts, so neither figure includes them.
        QTemporaryDir dir;
        Database db = Database::openSqlite(dir.filePath(QStringLiteral("pull.sqlite")), QStringLiteral("bench-pull"));
        schema::createSqlite(db);
        QElapsedTimer ours;
        ours.start();
        const PullResult result = InboxPull::run(db, &client, {kUser, kPass, kLine, QStringLiteral("اختصاصی")});
        const double ourSeconds = seconds(ours);
        std::printf("pull of %d messages (%d gateway calls)\n", messages, calls);
        // The ratio is the pull time over the bare time, and 0 is printed if the bare time is
        // zero, so there is no division by zero.
        std::printf("  bare calls %8.3f s\n  pull       %8.3f s   stored %d   ratio %.2f\n\n",
                    rawSeconds,
                    ourSeconds,
                    result.stored,
                    rawSeconds > 0 ? ourSeconds / rawSeconds : 0.0);
        // The connection is closed while the temporary directory and its file still exist.
        db.db().close();
    }

    void benchRound(int messages, int rules, const QString& shell)
    {
        // A seed database is built once and then copied, so ours and the shell both start from the
        // same data.
        QTemporaryDir dir;
        const QString seed = dir.filePath(QStringLiteral("seed.sqlite"));
        {
            Database db = Database::openSqlite(seed, QStringLiteral("bench-seed"));
            schema::createSqlite(db);
            // All inserts run in one transaction. Text i%1000 repeats every 1,000 messages, so
            // with 20,000 messages and 50 rules each rule's keyword matches 20 messages, 1,000 in
            // all.
            db.transaction([&] {
                for (int i = 0; i < messages; ++i) {
                    db.exec(QStringLiteral("insert into T_sms_Inbox(FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, Msg_ID) "
                                           "values(:f, :l, :t, '1403/01/01', :m)"),
                            {{":f", QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'))},
                             {":l", kLine},
                             {":t", QStringLiteral("کلمه %1").arg(i % 1000)},
                             {":m", i + 1}});
                }
                AutoResponseRepository repo(db);
                for (int r = 0; r < rules; ++r) {
                    // Each rule has ID r+1 and keyword r, and its date window contains the today
                    // fixed in main.
                    repo.insertRule({r + 1,
                                     QStringLiteral("کلمه %1").arg(r),
                                     QStringLiteral("پاسخ %1").arg(r),
                                     QStringLiteral("1400/01/01"),
                                     QStringLiteral("1409/12/29"),
                                     AutoResponseRepository::kActive});
                }
            });
            db.db().close();
        }
        // The named connection can be removed only here, once the block has closed it and its
        // Database has gone out of scope.
        QSqlDatabase::removeDatabase(QStringLiteral("bench-seed"));

        // Ours, on a copy of the seed.
        const QString oursPath = dir.filePath(QStringLiteral("ours.sqlite"));
        QFile::copy(seed, oursPath);
        Database db = Database::openSqlite(oursPath, QStringLiteral("bench-round"));
        // The sender returns the same message ID for every reply without network use; the shell
        // script writes the same ID as RESPONSE_ID.
        AutoResponder responder([](const ReplyAccount&, const QString&, const QString&, QString&) {
            return QStringList{QStringLiteral("500000001")};
        });
        responder.setDailyLimit(-1);
        QElapsedTimer ours;
        ours.start();
        const ReplyRound round = responder.run(db, {kUser, kPass, kLine, 1});
        const double ourSeconds = seconds(ours);

        // The shell: the same statements in the same order, on another copy of the seed.
        const QString shellPath = dir.filePath(QStringLiteral("shell.sqlite"));
        QFile::copy(seed, shellPath);
        const SqlDialect d = db.dialect();
        // The shell loads the same SQLite extension so the server functions the statements call
        // exist there too.
        QString script = QStringLiteral(".load ") + QStringLiteral(VENOR_SQLITE_EXT) + u'\n';
        // The shell has no binding, so each parameter is replaced by a quoted literal.
        script += QString(AutoResponseRepository::activeRulesSql(d))
                      .replace(QStringLiteral(":p1"), literal(AutoResponseRepository::kActive))
                  + ";\n";
        script += AutoResponseRepository::repliesTodaySql(d) + ";\n";
        const QString logSql = AutoResponseRepository::logReplySql(d);
        // Reads what our round logged, ordered by id: rule, received message, recipient and reply
        // text, so the shell can replay the same inserts in the same order.
        QSqlQuery answered =
            db.exec(QStringLiteral("select d.Secretary_id, d.Receive_Msg_id, s.TO_NUM, s.SMS_TEXT "
                                   "from T_Auto_Response_Dt d join t_sms_sendbox s on s.ID = d.Send_Msg_id "
                                   "order by d.id"));
        QList<QStringList> links;
        while (answered.next()) {
            links.append({answered.value(0).toString(),
                          answered.value(1).toString(),
                          answered.value(2).toString(),
                          answered.value(3).toString()});
        }
        // next advances through the links in step with the rules and takes only consecutive links
        // whose rule ID is r+1, so the script interleaves each rule's query with that rule's
        // replies.
        int next = 0;
        for (int r = 0; r < rules; ++r) {
            script += QString(AutoResponseRepository::unansweredSql(true, SqlDialect()))
                          .replace(QStringLiteral(":p1"), literal(QStringLiteral("کلمه %1").arg(r)))
                      + ";\n";
            while (next < links.size() && links[next][0].toInt() == r + 1) {
                const QStringList& l = links[next++];
                script += QString(logSql)
                              .replace(QStringLiteral(":FROM_NUM"), literal(kLine))
                              .replace(QStringLiteral(":TO_NUM"), literal(l[2]))
                              .replace(QStringLiteral(":SMS_TEXT"), literal(l[3]))
                              .replace(QStringLiteral(":USER_ZEREV"), literal(kUser))
                              .replace(QStringLiteral(":RESPONSE_ID"), literal(QStringLiteral("500000001")))
                          + ";\n";
                // The link row takes last_insert_rowid() from the log insert just before it, so
                // the two statements must stay in this order.
                script += QStringLiteral(
                              "insert into T_Auto_Response_Dt(id,Secretary_id ,Receive_Msg_id ,Send_Msg_id) select "
                              "ifnull(max(id) , 0)+1  ,%1,%2,last_insert_rowid() from T_Auto_Response_Dt;\n")
                              .arg(l[0], l[1]);
            }
        }
        // The shell's time to load the extension and run a trivial select is measured on its own
        // and subtracted from the script's time.
        const double start = bench::shellSeconds(
            shell, shellPath, QStringLiteral(".load ") + QStringLiteral(VENOR_SQLITE_EXT) + "\nselect 1;\n");
        const double shellTotal = bench::shellSeconds(shell, shellPath, script) - start;
        std::printf("one round: %d rules over %d unanswered messages, %d answered\n", rules, messages, round.answered);
        // The ratio is our time over the shell's, and 0 is printed if the shell's net time is not
        // positive.
        std::printf("  sqlite3 shell %8.3f s\n  ours          %8.3f s   ratio %.2f\n",
                    shellTotal,
                    ourSeconds,
                    shellTotal > 0 ? ourSeconds / shellTotal : 0.0);
        if (!round.error.isEmpty()) {
            std::printf("  error: %s\n", qPrintable(round.error));
        }
        db.db().close();
    }

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, const QString& fallback) { return bench::option(args, name, fallback); };
    // A fixed today makes the rules' date windows and the seeded receive dates give the same
    // result on every run.
    Clock::setFixedToday(QDate(2024, 3, 20));
    benchPull(option(QStringLiteral("--pull"), QStringLiteral("10000")).toInt());
    benchRound(option(QStringLiteral("--messages"), QStringLiteral("20000")).toInt(),
               option(QStringLiteral("--rules"), QStringLiteral("50")).toInt(),
               option(QStringLiteral("--shell"), QStringLiteral("/usr/bin/sqlite3")));
    return 0;
}
