/*
 * Test support for sending: SendRecorder stands in for the operator as a SendObserver. It records
 * the duplicate question, notices and batches, answers with a set choice, and can stop after a
 * chosen batch or run code between batches. SendFixture brings up the gateway simulator, a fresh
 * database and data module, and sets the demo account's key and line number after SimFixture has
 * reset and filled the settings. send() builds a GatewaySession from the settings, runs SendCore
 * and publishes the session back, so start() must come before any send and stop() in cleanup().
 * Helpers read the send log and the size of each simulated bulk call.
 */
#pragma once

#include "Clock.h"
#include "DataModule.h"
#include "GatewaySession.h"
#include "RuntimeSettings.h"
#include "SendCore.h"
#include "SendRows.h"
#include "SimFixture.h"
#include "TempDatabase.h"

#include <QSqlQuery>
#include <memory>

namespace venor::test
{

    // Records what a send asks and tells, answers the duplicate question as told and can stop the
    // send after a given batch (or run something between batches).
    struct SendRecorder : SendObserver
    {
        // Returned for every duplicate question; the default cancels the send.
        DuplicateChoice answer = DuplicateChoice::Cancel;
        QList<DuplicateCount> asked;
        QStringList notices;
        QList<SendBatch> batches;
        QList<int> rowsDone;
        // The send continues while batchDone returns true. With stopAfterBatch 2, the batch whose
        // index is 2 returns false and no later batch starts.
        int stopAfterBatch = 0; // 0: never
        // Called with the batch index after the batch is recorded but before the stop decision, so
        // it can change the database or simulator mid-send.
        std::function<void(int batch)> between;

        DuplicateChoice askDuplicates(const DuplicateCount& c) override
        {
            asked << c;
            return answer;
        }
        void notice(const QString& text) override
        {
            notices << text;
        }
        void batchStarting(const SendBatch& b) override
        {
            batches << b;
        }
        bool batchDone(const SendBatch& b, int done, const SendSummary&) override
        {
            rowsDone << done;
            if (between) {
                between(b.index);
            }
            return stopAfterBatch == 0 || b.index < stopAfterBatch;
        }
    };

    // A simulator, a fresh database, the data module and the demo account signed in for the key.
    class SendFixture
    {
    public:
        void start(const QString& key = QStringLiteral("zerev"))
        {
            // The send day is fixed before anything else reads the date.
            Clock::setFixedToday(QDate(2024, 4, 3)); // 1403/01/15
            // SimFixture::start resets RuntimeSettings, so the key and line number below must be
            // set after it or they would be wiped.
            sim.start();
            db = std::make_unique<TempDatabase>();
            data = std::make_unique<DataModule>(db->db());
            RuntimeSettings& s = RuntimeSettings::instance();
            // Replaces the demo account's company key with the one under test.
            s.sms_company = key;
            s.user_sts = 1;
            s.InternetLineNumber = QStringLiteral("30001234567");
        }
        void stop()
        {
            data.reset();
            db.reset();
            sim.stop();
            Clock::setFixedToday({});
        }

        SendSummary send(SendRequest request, SendRecorder& recorder)
        {
            // The session is built from the settings as they are at call time, so a test can
            // change them between sends.
            GatewaySession session = GatewaySession::fromSettings(RuntimeSettings::instance());
            SendCore core(*data, session);
            const SendSummary summary = core.send(request, recorder);
            // Read before the core goes out of scope.
            lastLoggedId = core.lastLoggedId();
            // Writes the session's state back to the settings, so a later send starts from it.
            session.publish(RuntimeSettings::instance());
            return summary;
        }
        SendSummary sendList(const QList<SendRow>& rows,
                             const QString& text,
                             SendRecorder& recorder,
                             SendMode mode = SendMode::Parties,
                             DuplicateChoice duplicates = DuplicateChoice::Ask)
        {
            // The source only points at rows; both it and rows must outlive the send, which ends
            // before this function returns.
            ListRowSource source(rows);
            SendRequest request;
            request.mode = mode;
            request.text = text;
            request.rows = &source;
            request.duplicates = duplicates;
            return send(request, recorder);
        }

        // Rows with distinct valid numbers 0912000NNNN and the text "t<N>".
        static QList<SendRow> rows(int n, int first = 0)
        {
            QList<SendRow> list;
            for (int i = first; i < first + n; ++i) {
                // rows(3, 10) gives 09120000010, 09120000011 and 09120000012 with texts t10, t11
                // and t12; the third field is 0 for every row.
                list.append(
                    {QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("t%1").arg(i), 0});
            }
            return list;
        }

        // Rows of the log as "TO_NUM|SMS_TEXT|RESPONSE_ID|FROM_NUM|USER_ZEREV", in order.
        QStringList logRows()
        {
            // Ordered by ID, so the list follows the order in which rows were logged.
            QSqlQuery q = db->db().exec(QStringLiteral(
                "SELECT TO_NUM, SMS_TEXT, RESPONSE_ID, FROM_NUM, USER_ZEREV FROM t_sms_sendbox ORDER BY ID"));
            QStringList out;
            while (q.next()) {
                QStringList f;
                for (int i = 0; i < 5; ++i) {
                    f << q.value(i).toString();
                }
                out << f.join(u'|');
            }
            return out;
        }
        int logCount()
        {
            return db->scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt();
        }

        QList<int> callSizes()
        {
            QList<int> sizes;
            // One entry per bulk call, holding the number of numbers it carried, e.g. {100, 100,
            // 20} for three calls.
            for (const SimSendCall& c : sim.sim().sendCalls()) {
                sizes << int(c.numbers.size());
            }
            return sizes;
        }

        // Started and stopped by start() and stop(), which clear the simulator together with the
        // gateway settings.
        SimFixture sim;
        qint64 lastLoggedId = 0; // the newest log id after the last send
        std::unique_ptr<TempDatabase> db;
        std::unique_ptr<DataModule> data;
    };

} // namespace venor::test
