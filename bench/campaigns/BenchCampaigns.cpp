// Two figures, each beside a baseline measured in the same run:
//  1. the reports tab's aggregate statements (reports::load) on a log of N sent messages, beside
//     the sqlite3 shell running the same statements with the same values;
//  2. the delivery-status update of M sent messages against the simulator (batches of 10), beside
//     a raw loop that posts the same request bytes, picks the words out of the answers without an
//     XML reader and runs the same updates through one prepared statement.
// The figure is the ratio of the two times.
//
//   bench_campaigns [--rows N] [--status-rows M] [--shell PATH] [--runs R]
#include "BenchSupport.h"
#include "Clock.h"
#include "DataModule.h"
#include "Database.h"
#include "DeliveryStatusUpdate.h"
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "Jalali.h"
#include "ReportQueries.h"
#include "RuntimeSettings.h"
#include "Schema.h"
#include "ServiceSoapClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace venor;

namespace
{

    // The credentials used both for the simulator's account and for every status request; they
    // only have to agree with each other.
    const QString kUser = QStringLiteral("bench_user");
    const QString kPass = QStringLiteral("bench_pass");

    // Turns a bound value into an SQL literal for the shell script. Int, LongLong and Bool become
    // bare numbers, so true becomes 1. Anything else becomes a single-quoted string with each
    // embedded quote doubled, so O'Neil becomes 'O''Neil'.
    QString literal(const QVariant& v)
    {
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool) {
            return QString::number(v.toLongLong());
        }
        QString text = v.toString();
        text.replace(u'\'', QStringLiteral("''"));
        return u'\'' + text + u'\'';
    }

    // The statement with its values written in, for the shell.
    QString inlined(const SqlStatement& s)
    {
        QString sql = s.sql;
        QStringList keys = s.binds.keys();
        // Longer keys are replaced first. A key that is a prefix of another, such as :d beside
        // :day, would otherwise overwrite the start of the longer key and leave "ay" in the
        // statement.
        std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& key : keys) {
            sql.replace(key, literal(s.binds.value(key)));
        }
        // simplified() folds the statement's line breaks into single spaces. The trailing
        // semicolon and newline separate the statements when several are joined into one shell
        // script.
        return sql.simplified() + QStringLiteral(";\n");
    }

    // A log of rows sent messages over the last 365 days, 100,000 received messages, 20 secretary
    // rules with 100,000 replies and a poll with five options.
    void fill(Database& db, int rows, const QDate& today)
    {
        // Every insert below runs in one transaction, so the rows are committed once rather than
        // one by one.
        db.transaction([&] {
            // A helper table of the last 365 Shamsi dates, where index 0 is today. The bulk
            // inserts join on it to spread their rows over the days, and it is dropped before the
            // transaction ends.
            db.exec(QStringLiteral("create table bench_days (i integer primary key, d text)"));
            for (int i = 0; i < 365; ++i) {
                db.exec(QStringLiteral("insert into bench_days (i, d) values (:i, :d)"),
                        {{QStringLiteral(":i"), i},
                         {QStringLiteral(":d"), AddZeroToDate(MiladiToShamsi(today.addDays(-i)))}});
            }
            // The recursive CTE counts x from 1 to rows. Row x gets the date x % 365 days back and
            // a status chosen by x % 7, so one row in seven has a null status and three in seven
            // are SentToMobile. For example, x = 8 gives the date eight days ago and the status
            // 'Pending'.
            db.exec(
                QStringLiteral(
                    "with recursive c(x) as (select 1 union all select x + 1 from c where x < :n)\n"
                    "insert into t_sms_sendbox (FROM_NUM, TO_NUM, SMS_TEXT, SEND_DT, USER_ZEREV, RESPONSE_ID, STS)\n"
                    "select '30001234', '0912' || (1000000 + x), 'متن پیام آزمایشی', d.d, 'bench', 'r' || x,\n"
                    " case x % 7 when 0 then null when 1 then 'Pending' when 2 then 'FailedToMobile'\n"
                    " when 3 then 'SentToComunicationCenter' else 'SentToMobile' end\n"
                    "from c join bench_days d on d.i = x % 365"),
                {{QStringLiteral(":n"), rows}});
            // Senders repeat every 20,000 rows, and dates cover only the last 60 days. The text is
            // a digit from 1 to 6: 1 to 5 equal the synonyms given to the poll options below, and
            // 6 equals none.
            db.exec(QStringLiteral(
                "with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000)\n"
                "insert into T_sms_Inbox (FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, USER_ZEREV, Receive_SA, Msg_ID)\n"
                "select '0935' || (1000000 + x % 20000), '30001234', '' || (1 + x % 6), d.d, 'bench', '10:00:00', x\n"
                "from c join bench_days d on d.i = x % 60"));
            // Twenty rules with ids 1 to 20, each with a distinct receive text and the same status
            // and date range.
            db.exec(
                QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 20)\n"
                               "insert into T_Auto_Response (ID, Receive_Text, Response_Text, BEGIN_DT, END_DT, Sts)\n"
                               "select x, 'کلمه ' || x, 'پاسخ', '1400/01/01', '1410/01/01', 'فعال' from c"));
            // Replies go to rule 1 + (x*x) % 20. Squares modulo 20 take only the values 0, 1, 4,
            // 5, 9 and 16, so just six rules receive replies, in unequal shares. For example, x =
            // 3 goes to rule 10.
            db.exec(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000)\n"
                                   "insert into T_Auto_Response_Dt (id, Secretary_id, Receive_Msg_id, Send_Msg_id)\n"
                                   "select x, 1 + (x * x) % 20, x, x from c"));
            // One poll running from 30 days ago to today.
            db.exec(QStringLiteral("insert into T_Sms_Vote (VOTE_ID, VOTE_TITLE, BEGIN_DT, END_DT, IS_COMPETITION)"
                                   " values (1, 'نظر سنجی', :b, :e, 0)"),
                    {{QStringLiteral(":b"), AddZeroToDate(MiladiToShamsi(today.addDays(-30)))},
                     {QStringLiteral(":e"), AddZeroToDate(MiladiToShamsi(today))}});
            for (int o = 1; o <= 5; ++o) {
                db.exec(
                    QStringLiteral("insert into T_Sms_Vote_Dt (ID, VOTE_ID, SMS_OPTION, SMS_OPTION_SYNONYM, IS_Correct)"
                                   " values (:i, 1, :o, :s, 0)"),
                    {{QStringLiteral(":i"), o},
                     {QStringLiteral(":o"), QStringLiteral("گزینه %1").arg(o)},
                     {QStringLiteral(":s"), QString::number(o)}});
            }
            // The helper table is dropped inside the transaction, so the committed file holds only
            // schema tables.
            db.exec(QStringLiteral("drop table bench_days"));
        });
        // Runs after the commit, so the planner statistics describe the filled tables before any
        // query is timed.
        db.exec(QStringLiteral("analyze"));
    }

    void reportsFigure(const QString& dir, int rows, const QString& shell, int runs)
    {
        const QDate today = Clock::today();
        const QString path = dir + QStringLiteral("/reports.sqlite");
        Database db = Database::openSqlite(path, QStringLiteral("bench-reports"));
        schema::createSqlite(db);
        QElapsedTimer fillClock;
        fillClock.start();
        fill(db, rows, today);
        std::printf("reports: %d sent rows filled in %.1f s\n", rows, double(fillClock.nsecsElapsed()) / 1e9);

        // Each timing keeps the fastest of runs, starting from a ceiling of 1e9 seconds. figures
        // holds the last run's result, which supplies the printed counts.
        double program = 1e9;
        reports::Figures figures;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            figures = reports::load(db, today);
            program = std::min(program, double(t.nsecsElapsed()) / 1e9);
        }
        // The 30 dates ending today, oldest first, so first() and last() are the window's start
        // and end.
        QStringList days;
        for (int i = 29; i >= 0; --i) {
            days << AddZeroToDate(MiladiToShamsi(today.addDays(-i)));
        }
        // The shell gets the same five statements the report builders return, with their binds
        // written in, as one script run whole each time.
        const QString script =
            inlined(reports::sentPerDay(days.first(), days.last()))
            + inlined(reports::receivedPerDay(days.first(), days.last())) + inlined(reports::topRules(db.dialect()))
            + inlined(reports::latestPollTitle(db.dialect())) + inlined(reports::latestPollResults(db.dialect()));
        // shellSeconds gives -1 when the shell fails; the ratio below then prints 0 instead of a
        // negative figure.
        const double baseline = bench::shellSeconds(shell, path, script, runs);
        std::printf("reports: program %.3f s (sent %d in 30 days, received %d, %lld rules, %lld options)\n",
                    program,
                    figures.sentTotal,
                    figures.receivedTotal,
                    qint64(figures.topRules.size()),
                    qint64(figures.pollResults.size()));
        // The under-one-second verdict rests on the program's time alone, not on the ratio.
        std::printf("reports: sqlite3 shell %.3f s   program/shell %.2f   under one second: %s\n",
                    baseline,
                    baseline > 0 ? program / baseline : 0.0,
                    program < 1.0 ? "yes" : "NO");

        // The sent-messages window opens on today's messages of every status.
        for (const auto& [name, days] : {std::pair{"today", 0}, std::pair{"month", 30}}) {
            // dayLimit 0 and 30 are searched in turn. Every returned row is stepped through, so
            // the timing includes fetching the rows and not only preparing the query.
            sent::Filter filter;
            filter.dayLimit = days;
            const SqlStatement search = sent::search(db.dialect(), filter);
            double best = 1e9;
            int found = 0;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                QSqlQuery q = db.exec(search.sql, search.binds);
                found = 0;
                while (q.next()) {
                    ++found;
                }
                best = std::min(best, double(t.nsecsElapsed()) / 1e9);
            }
            std::printf("sent history search (%s): %d rows in %.3f s\n", name, found, best);
        }
    }

    void statusFigure(const QString& dir, int rows, int runs)
    {
        // The simulator answers from its own thread, so the blocking event loops below can wait on
        // it without stalling it. Its status step is set to 0 ms before it listens.
        bench::SimulatorThread sim(kUser, kPass, [](GatewaySimulator& s) { s.setStatusStepMs(0); });
        const quint16 port = sim.port();
        // A port of 0 means the simulator did not listen; only this figure is skipped.
        if (port == 0) {
            std::fprintf(stderr, "the simulator could not listen\n");
            return;
        }
        // All gateway endpoints point at the local simulator before any client is made, and the
        // raw loop below reads the same endpoint.
        GatewayEndpoints::setCurrent(GatewayEndpoints::allAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));

        Database db = Database::openSqlite(dir + QStringLiteral("/status.sqlite"), QStringLiteral("bench-status"));
        schema::createSqlite(db);
        auto client = std::make_shared<ServiceSoapClient>();
        // Real message ids of the simulator, 80 at a time.
        QStringList ids;
        // Numbers are sent 80 per call, with a smaller last chunk; 10,000 rows take 125 calls. The
        // error text of each call is not checked, and the returned ids are appended as they come.
        for (int sent = 0; sent < rows; sent += 80) {
            QStringList numbers;
            for (int i = sent; i < std::min(rows, sent + 80); ++i) {
                numbers << QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'));
            }
            QString error;
            ids << client->SendBulkSMS(kUser, kPass, numbers, QStringLiteral("متن"), error);
        }
        // Each id becomes one row dated today, with the id in RESPONSE_ID. The update and the raw
        // loop both look rows up by RESPONSE_ID.
        const QString today = AddZeroToDate(MiladiToShamsi(Clock::today()));
        db.transaction([&] {
            for (const QString& id : ids) {
                db.exec(QStringLiteral(
                            "insert into t_sms_sendbox (FROM_NUM, TO_NUM, SMS_TEXT, SEND_DT, USER_ZEREV, RESPONSE_ID)"
                            " values ('30001234', '0912', 'متن', :d, 'bench', :r)"),
                        {{QStringLiteral(":d"), today}, {QStringLiteral(":r"), id}});
            }
        });
        // Every run starts from null statuses, so each run of either loop does the same updates.
        auto reset = [&] { db.exec(QStringLiteral("update t_sms_sendbox set STS = null")); };

        ServiceSoapStatusSource source(client, kUser, kPass);
        double program = 1e9;
        sent::UpdateResult result;
        for (int i = 0; i < runs; ++i) {
            reset();
            QElapsedTimer t;
            t.start();
            // The best time is kept in program; result keeps the last run's counts, which are
            // printed at the end.
            result = sent::updateStatuses(db, &source, {});
            program = std::min(program, double(t.nsecsElapsed()) / 1e9);
        }

        // The raw loop: the same request bytes, the words cut out of the answer, the same updates.
        QList<QByteArray> bodies;
        // The ids are cut with sent::batchSizes, so the raw loop posts exactly the batches the
        // program would.
        QList<QStringList> batches;
        int start = 0;
        for (int size : sent::batchSizes(int(ids.size()))) {
            batches << ids.mid(start, size);
            start += size;
            // Same namespace, method and parameters as the program's call, including an empty
            // Error, so the body bytes can match.
            SoapRequest request(ServiceSoapClient::kNamespace, QStringLiteral("GetSMSStatus"));
            request.addString(QStringLiteral("UserName"), kUser)
                .addString(QStringLiteral("Password"), kPass)
                .addStringArray(QStringLiteral("SMSIDs"), batches.last())
                .addString(QStringLiteral("Error"), QString());
            bodies << request.envelope(SoapVersion::Soap12);
        }
        // A request with no parameters is built only to get the headers, which the loop reuses for
        // every body.
        const SoapRequest sample(ServiceSoapClient::kNamespace, QStringLiteral("GetSMSStatus"));
        const auto headers = sample.headers(SoapVersion::Soap12);
        const QUrl url = GatewayEndpoints::current().serviceSoapEndpoint();
        double raw = 1e9;
        for (int run = 0; run < runs; ++run) {
            reset();
            QNetworkAccessManager manager;
            manager.setProxy(QNetworkProxy::NoProxy);
            // The statement is prepared before the timer starts, so only binding and running are
            // timed.
            QSqlQuery update(db.db());
            update.prepare(
                QStringLiteral("update t_sms_sendbox set sts=? where RESPONSE_ID=? and (sts is null or sts <> ?)"));
            QElapsedTimer t;
            t.start();
            for (int b = 0; b < bodies.size(); ++b) {
                QNetworkRequest request(url);
                for (const auto& [name, value] : headers) {
                    request.setRawHeader(name, value);
                }
                QNetworkReply* reply = manager.post(request, bodies[b]);
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                loop.exec();
                const QByteArray answer = reply->readAll();
                delete reply;
                QStringList words;
                // Each <string> element is read in document order; at + 8 is the first byte after
                // the 8-character opening tag. The words are taken to line up, position by
                // position, with the batch's ids.
                for (qsizetype at = answer.indexOf("<string>"); at >= 0; at = answer.indexOf("<string>", at + 8)) {
                    const qsizetype end = answer.indexOf("</string>", at);
                    words << QString::fromUtf8(answer.mid(at + 8, end - at - 8));
                }
                // One transaction per batch keeps the raw loop's commit pattern per request.
                db.db().transaction();
                // Ids and words are paired by position, stopping at the shorter list. The where
                // clause leaves a row untouched when it already holds that status, as an update
                // that skips unchanged rows would.
                for (qsizetype j = 0; j < batches[b].size() && j < words.size(); ++j) {
                    update.bindValue(0, words[j]);
                    update.bindValue(1, batches[b][j]);
                    update.bindValue(2, words[j]);
                    update.exec();
                }
                db.db().commit();
            }
            raw = std::min(raw, double(t.nsecsElapsed()) / 1e9);
        }
        std::printf("status update: %d rows, %d requests, %d rows changed\n",
                    result.selected,
                    result.requests,
                    result.rowsChanged);
        // Both times are the best of runs, and each run started from the same reset.
        std::printf(
            "status update: program %.3f s   raw loop %.3f s   program/raw %.2f\n", program, raw, program / raw);
    }

} // namespace

// Defaults: 1,000,000 report rows, 10,000 status rows and 3 runs. Runs is raised to at least 1,
// and a count of 0 or below skips that figure. Both databases live in a temporary directory that
// is removed on exit.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, const QString& fallback) { return bench::option(args, name, fallback); };
    const int rows = option(QStringLiteral("--rows"), QStringLiteral("1000000")).toInt();
    const int statusRows = option(QStringLiteral("--status-rows"), QStringLiteral("10000")).toInt();
    const QString shell = option(QStringLiteral("--shell"), QStringLiteral("sqlite3"));
    const int runs = std::max(1, option(QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    QTemporaryDir dir;
    if (rows > 0) {
        reportsFigure(dir.path(), rows, shell, runs);
    }
    if (statusRows > 0) {
        statusFigure(dir.path(), statusRows, runs);
    }
    return 0;
}
