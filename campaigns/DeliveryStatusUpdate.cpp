/*
 * Brings message delivery statuses from the gateway into t_sms_sendbox, from the window's update
 * or from the periodic follow-up. Both paths select rows, read their RESPONSE_ID values and hand
 * them to askInBatches, which asks a DeliveryStatusSource ten ids at a time and writes each
 * returned word through statusWriteSql in one transaction per batch. The follow-up first records
 * messages past GiveUpAfterDays in T_Status_Given_Up, and both selections then skip those rows.
 * StatusFollowUp keeps the time of the last round so the cycle step built by statusCycleStep asks
 * at most once every EveryMinutes, with settings read from Inbound.ini.
 */
#include "DeliveryStatusUpdate.h"

#include "Database.h"
#include "Error.h"
#include "GatewaySession.h"
#include "RuntimeSettings.h"
#include "Schema.h"
#include "ServiceSoapClient.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlRecord>

namespace venor
{

    // The client is shared, so a caller that must keep owning it can pass a pointer with a no-op
    // deleter, as statusCycleStep does.
    ServiceSoapStatusSource::ServiceSoapStatusSource(std::shared_ptr<ServiceSoapClient> client,
                                                     QString user,
                                                     QString password)
        : m_client(std::move(client))
        , m_user(std::move(user))
        , m_password(std::move(password))
    {
    }

    // The returned words line up with ids by position; askInBatches pairs word j with id j and
    // stops at the shorter of the two lists.
    QStringList ServiceSoapStatusSource::statuses(const QStringList& ids)
    {
        // Read without insisting on one word per id: a shorter answer still carries the statuses of
        // the first ids, and the rest keep theirs. An answer without a word that carries an Error
        // text is the gateway's refusal (a wrong password, an account it will not serve): a failure,
        // never "nothing changed".
        SoapRequest req = m_client->request(QStringLiteral("GetSMSStatus"));
        // The Error element is sent empty as a parameter of the request; the gateway's own Error
        // text is read back from the response.
        req.addString(QStringLiteral("UserName"), m_user)
            .addString(QStringLiteral("Password"), m_password)
            .addStringArray(QStringLiteral("SMSIDs"), ids)
            .addString(QStringLiteral("Error"), QString());
        const SoapElement response = m_client->call(req);
        // When words is not empty, any Error text is ignored; when both are empty, an empty list
        // is returned and no row of the batch is written.
        const QStringList words = response.childItems(QStringLiteral("GetSMSStatusResult"));
        const QString error = response.childText(QStringLiteral("Error")).trimmed();
        if (words.isEmpty() && !error.isEmpty()) {
            throw Error(sent::statusRefusedText(error));
        }
        return words;
    }

    namespace sent
    {

        QString statusRefusedText(const QString& gatewayError)
        {
            return QStringLiteral(".سرور وضعیت پیامها را نداد و وضعیتی تغییر نکرد\n") + gatewayError;
        }

        QString noStatusesText(const QString& providerKey)
        {
            return QStringLiteral(".سامانه %1 وضعیت تحویل پیامها را گزارش نمی کند؛ وضعیتی پرسیده نشد").arg(providerKey);
        }

        // Returns null for a gateway without statuses; updateStatuses and followUp take that null
        // to mean: select and count, but ask nothing.
        std::unique_ptr<DeliveryStatusSource> statusSourceFor(const RuntimeSettings& settings)
        {
            GatewaySession session = GatewaySession::fromSettings(settings);
            if (!session.gateway().givesDeliveryStatuses()) {
                return nullptr;
            }
            return std::make_unique<ServiceSoapStatusSource>(
                session.zerevClient(), settings.sms_user, settings.sms_pass);
        }

        // One batch per started group of ten, plus one more when n is a multiple of ten: n=25
        // gives i in 0..2, sizes 10, 10, 5; n=20 gives i in 0..2, sizes 10, 10, 0.
        QList<int> batchSizes(int n)
        {
            QList<int> sizes;
            if (n <= 0) {
                return sizes;
            }
            for (int i = 0; i <= n / 10; ++i) {
                sizes.append(std::min(10, n - i * 10));
            }
            return sizes;
        }

        namespace
        {

            const QString kGivenUpTable = QStringLiteral("T_Status_Given_Up");

            // The table name is matched case-insensitively against the connection's table list.
            bool hasGivenUpTable(const Database& db)
            {
                return db.db().tables().contains(kGivenUpTable, Qt::CaseInsensitive);
            }

            // Reads the RESPONSE_ID column by name, so a selection must include it; the same id
            // can appear more than once when several rows share it.
            QStringList selectedIds(Database& db, const SqlStatement& selection)
            {
                QStringList ids;
                QSqlQuery q = db.exec(selection.sql, selection.binds);
                const int column = q.record().indexOf(QStringLiteral("RESPONSE_ID"));
                while (q.next()) {
                    ids.append(q.value(column).toString());
                }
                return ids;
            }

            // Asks source about ids in batches and stores each word; see updateStatuses.
            void askInBatches(Database& db,
                              DeliveryStatusSource* source,
                              const QStringList& ids,
                              UpdateResult& result,
                              const Progress& progress)
            {
                // The update text is built once and reused for every id of every batch.
                const QString update = statusWriteSql();
                int done = 0;
                int start = 0;
                for (int size : batchSizes(int(ids.size()))) {
                    const QStringList batch = ids.mid(start, size);
                    start += size;
                    // An empty trailing batch still makes a call and counts as a request.
                    const QStringList words = source->statuses(batch);
                    ++result.requests;
                    QMap<QString, int> changed;
                    int rows = 0;
                    // A batch's writes commit together; when the transaction throws, this batch's
                    // changes are not added to result, while earlier batches stay stored and
                    // counted.
                    db.transaction([&] {
                        for (qsizetype j = 0; j < batch.size(); ++j) {
                            // Ids past the end of a shorter answer are left as they are; words
                            // past the end of the batch are ignored.
                            if (j >= words.size()) {
                                break;
                            }
                            QSqlQuery q = db.exec(update,
                                                  {{QStringLiteral(":p1"), words.at(j)},
                                                   {QStringLiteral(":p2"), batch.at(j)},
                                                   {QStringLiteral(":p3"), words.at(j)}});
                            // Counts only rows whose status really changed, because the update
                            // skips rows already holding the word; a repeated RESPONSE_ID
                            // therefore adds 0 the second time.
                            const int affected = q.numRowsAffected();
                            if (affected > 0) {
                                changed[words.at(j)] += affected;
                                rows += affected;
                            }
                        }
                    });
                    // Per-batch totals are merged into result only after the transaction has
                    // returned.
                    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
                        result.changed[it.key()] += it.value();
                    }
                    result.rowsChanged += rows;
                    // Progress is reported once per id of the batch, after the batch is stored,
                    // against result.selected as the total.
                    for (qsizetype j = 0; j < batch.size(); ++j) {
                        ++done;
                        if (progress) {
                            progress(done, result.selected);
                        }
                    }
                }
            }

            // The number of days from send_dt to the server's today, built from the dialect's
            // names for the day-difference and date-conversion functions.
            QString dayAge(const SqlDialect& d)
            {
                return d.function(QStringLiteral("dbo.fn_daydiff")) + QStringLiteral("(send_dt , ")
                       + d.serverToday(QStringLiteral("dbo.fn_miladi2shamsi"), QStringLiteral("getdate()"))
                       + QStringLiteral(" )");
            }

            // The rows whose status may still change: logged with a gateway id, not through AtlasSoft, not final.
            QString notFinal()
            {
                // Relies on notFinalBinds for :private, :sent and :failed; a null or empty
                // RESPONSE_ID is never asked about.
                return QStringLiteral("FROM_NUM <> :private and RESPONSE_ID is not null and RESPONSE_ID <> '' "
                                      "and (sts is null or sts not in (:sent, :failed))");
            }

            QVariantMap notFinalBinds()
            {
                return {{QStringLiteral(":private"), QStringLiteral("PrivateSimCard")},
                        {QStringLiteral(":sent"), QStringLiteral("SentToMobile")},
                        {QStringLiteral(":failed"), QStringLiteral("FailedToMobile")}};
            }

            // Reads key under the Statuses group; a missing key keeps value, while a present key
            // must be a whole number in [lowest, highest] after trimming, so "Days=400" throws
            // naming the key, the file and the text.
            int settingValue(QSettings& ini, const QString& path, const char* key, int value, int lowest, int highest)
            {
                const QString name = QStringLiteral("Statuses/") + QString::fromLatin1(key);
                if (!ini.contains(name)) {
                    return value;
                }
                bool ok = false;
                const QString text = ini.value(name).toString().trimmed();
                const int read = text.toInt(&ok);
                if (!ok || read < lowest || read > highest) {
                    throw Error(QStringLiteral(".مقدار %1 در %2 عدد صحیح معتبری از %3 تا %4 نیست: %5")
                                    .arg(QString::fromLatin1(key), path)
                                    .arg(lowest)
                                    .arg(highest)
                                    .arg(text));
                }
                return read;
            }

        } // namespace

        // :p3 repeats the new word so the where clause can skip rows that already hold it.
        QString statusWriteSql()
        {
            // Only a row whose status really changes is written (and counted).
            return QStringLiteral(
                "update t_sms_sendbox set sts=:p1 where RESPONSE_ID=:p2 and (sts is null or sts <> :p3)");
        }

        // Begins with " and ", so it joins the where clause of the selection text it is appended
        // to.
        QString notGivenUpCondition()
        {
            return QStringLiteral(" and ID not in (select SENDBOX_ID from T_Status_Given_Up)");
        }

        // result.selected is filled even when nothing is asked, so a caller can report how many
        // rows matched.
        UpdateResult
        updateStatuses(Database& db, DeliveryStatusSource* source, const Filter& filter, const Progress& progress)
        {
            UpdateResult result;
            SqlStatement selection = updateSelection(db.dialect(), filter);
            // The condition is added only when the table exists, since its subquery would fail on
            // a database without it.
            if (hasGivenUpTable(db)) {
                // A message the follow-up gave up is not asked about again.
                selection.sql += notGivenUpCondition();
            }
            const QStringList ids = selectedIds(db, selection);
            result.selected = int(ids.size());
            if (!source || ids.isEmpty()) {
                return result;
            }
            askInBatches(db, source, ids, result, progress);
            return result;
        }

        bool isFinal(const QString& word)
        {
            return word == QLatin1String("SentToMobile") || word == QLatin1String("FailedToMobile");
        }

        // An empty folder or a missing Inbound.ini returns the defaults of 5, 3 and 7 without
        // reading anything.
        FollowUpSettings FollowUpSettings::read(const QString& folder)
        {
            FollowUpSettings settings;
            const QString path = QDir(folder).filePath(QStringLiteral("Inbound.ini"));
            if (folder.isEmpty() || !QFile::exists(path)) {
                return settings;
            }
            QSettings ini(path, QSettings::IniFormat);
            settings.everyMinutes = settingValue(ini, path, "EveryMinutes", settings.everyMinutes, 0, 1440);
            settings.days = settingValue(ini, path, "Days", settings.days, 0, 365);
            settings.giveUpAfterDays = settingValue(ini, path, "GiveUpAfterDays", settings.giveUpAfterDays, 1, 3650);
            return settings;
        }

        // Creates the tables only on SQLite; on SQL Server the table is not created here.
        void ensureGivenUpTable(Database& db)
        {
            if (!db.dialect().isSqlServer() && !hasGivenUpTable(db)) {
                schema::createSqlite(db); // every object is created only when missing
            }
        }

        // Both age bounds apply: with days=3 and giveUp=7, a message sent 5 days ago is neither
        // asked about nor given up until it is older than 7 days; :days and :giveUp are bound as
        // plain integers.
        SqlStatement followUpSelection(const SqlDialect& d, const FollowUpSettings& settings)
        {
            SqlStatement s{QStringLiteral("select ID, RESPONSE_ID from t_sms_sendbox where ") + notFinal()
                               + QStringLiteral(" and ") + dayAge(d) + QStringLiteral(" <= :days and ") + dayAge(d)
                               + QStringLiteral(
                                   " <= :giveUp and ID not in (select SENDBOX_ID from T_Status_Given_Up) order by ID"),
                           notFinalBinds()};
            s.binds.insert(QStringLiteral(":days"), settings.days);
            s.binds.insert(QStringLiteral(":giveUp"), settings.giveUpAfterDays);
            return s;
        }

        // Stores the row's current status and the server's today; the subquery keeps a message
        // from being given up twice.
        SqlStatement giveUpStatement(const SqlDialect& d, const FollowUpSettings& settings)
        {
            SqlStatement s{QStringLiteral("insert into T_Status_Given_Up (SENDBOX_ID, DAY, STS) select ID, ")
                               + d.serverToday(QStringLiteral("dbo.fn_miladi2shamsi"), QStringLiteral("getdate()"))
                               + QStringLiteral(", sts from t_sms_sendbox where ") + notFinal()
                               + QStringLiteral(" and ") + dayAge(d)
                               + QStringLiteral(" > :giveUp and ID not in (select SENDBOX_ID from T_Status_Given_Up)"),
                           notFinalBinds()};
            s.binds.insert(QStringLiteral(":giveUp"), settings.giveUpAfterDays);
            return s;
        }

        // The table is ensured before the null-source check, so it exists after any round, even
        // one that asks nothing.
        FollowUpResult followUp(Database& db, DeliveryStatusSource* source, const FollowUpSettings& settings)
        {
            FollowUpResult result;
            ensureGivenUpTable(db);
            if (!source) {
                return result;
            }
            const SqlStatement giveUp = giveUpStatement(db.dialect(), settings);
            // Giving up runs before selecting; messages older than giveUpAfterDays are then
            // excluded from the selection by its own age bound as well as by the table.
            result.givenUp = db.exec(giveUp.sql, giveUp.binds).numRowsAffected();
            const QStringList ids = selectedIds(db, followUpSelection(db.dialect(), settings));
            result.update.selected = int(ids.size());
            if (!ids.isEmpty()) {
                // No progress callback: the periodic cycle reports only totals.
                askInBatches(db, source, ids, result.update, {});
            }
            return result;
        }

        // Without a clock, the current UTC time is used.
        StatusFollowUp::StatusFollowUp(FollowUpSettings settings, Clock clock)
            : m_settings(settings)
            , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
        {
        }

        // The first call is always due; everyMinutes=5 needs at least 300 seconds since the last
        // run, and 0 makes every call due.
        bool StatusFollowUp::isDue() const
        {
            return !m_lastRun.isValid() || m_lastRun.secsTo(m_clock()) >= qint64(m_settings.everyMinutes) * 60;
        }

        bool StatusFollowUp::runIfDue(Database& db, DeliveryStatusSource* source, FollowUpResult* result)
        {
            if (!isDue()) {
                return false;
            }
            // The time is recorded before the round runs, so a round that throws still counts and
            // the next one waits the full interval.
            m_lastRun = m_clock();
            const FollowUpResult round = followUp(db, source, m_settings);
            if (result) {
                *result = round;
            }
            return true;
        }

        // The StatusFollowUp is held by shared pointer inside the returned function, so its
        // last-run time lives across calls and across copies of the step.
        StatusStep statusCycleStep(const FollowUpSettings& settings, StatusFollowUp::Clock clock)
        {
            auto followUp = std::make_shared<StatusFollowUp>(settings, std::move(clock));
            return [followUp](Database& db, ServiceSoapClient* client, const CycleInputs& inputs) {
                StatusRound round;
                // isDue is checked here as well so that no source is built when the round would
                // not run.
                if (!client || !inputs.givesStatuses || !followUp->isDue()) {
                    return round;
                }
                // The cycle owns the client; the source only borrows it for this round.
                ServiceSoapStatusSource source(std::shared_ptr<ServiceSoapClient>(client, [](ServiceSoapClient*) {}),
                                               inputs.pull.user,
                                               inputs.pull.password);
                FollowUpResult result;
                round.ran = followUp->runIfDue(db, &source, &result);
                round.asked = result.update.selected;
                round.requests = result.update.requests;
                round.changed = result.update.rowsChanged;
                round.givenUp = result.givenUp;
                return round;
            };
        }

    } // namespace sent
} // namespace venor
