/*
 * Runs the periodic cycle, or a pull alone, on a dedicated thread, one job at a time. CycleInputs
 * is filled from the settings on the caller's side, so the worker reads nothing else. start queues
 * a lambda onto m_context, which lives on m_thread. The Worker, shared through a shared_ptr, owns
 * that thread's database connection, SOAP client and AutoResponder. Results and progress come back
 * through queued calls guarded by a QPointer. Those calls clear m_busy before emitting their
 * signal, and the destructor closes the worker on its own thread before stopping it.
 */
#include "CycleRunner.h"

#include "ConnectionRemoval.h"
#include "Database.h"
#include "Error.h"
#include "Gateway.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"
#include "SqliteFunctions.h"

#include <QPointer>
#include <QSqlError>
#include <QUuid>

namespace venor
{

    // The values are copied out of the settings here, and the gateway is asked once whether it
    // gives delivery statuses. Pull and reply use the same user, password and line.
    CycleInputs CycleInputs::fromSettings(const RuntimeSettings& s)
    {
        CycleInputs in;
        in.pull = {s.sms_user, s.sms_pass, s.InternetLineNumber, s.Shared};
        in.reply = {s.sms_user, s.sms_pass, s.InternetLineNumber, s.user_sts};
        in.hasClient = bool(s.sms);
        in.givesStatuses = makeGateway(s.account().key)->givesDeliveryStatuses();
        // Without a client the endpoint stays empty, and hasClient false makes the worker's
        // client() return nullptr.
        if (s.sms) {
            in.endpoint = s.sms->endpoint();
        }
        return in;
    }

    // Everything the worker thread owns; touched only on that thread.
    class CycleRunner::Worker
    {
    public:
        // A UUID makes the connection name unique, so cloning never clashes with another
        // connection of the same name.
        explicit Worker(QString mainConnection)
            : m_main(std::move(mainConnection))
            , m_name(QStringLiteral("venor-cycle-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
        {
        }

        ~Worker()
        {
            close();
        }

        void close()
        {
            m_client.reset();
            closeDatabase();
        }

        void closeDatabase()
        {
            if (m_db) {
                closeAndRemoveConnection(m_name, m_db.get());
                m_db.reset();
            }
        }

        // The worker's own connection, opened (again) when missing or lost.
        Database& database()
        {
            // The open connection is reused. A lost or missing one is closed and then cloned
            // afresh from the main connection's settings.
            if (m_db && m_db->isOpen()) {
                return *m_db;
            }
            closeDatabase();
            QSqlDatabase clone = QSqlDatabase::cloneDatabase(m_main, m_name);
            if (!clone.isValid() || !clone.open()) {
                const QString text = Database::errorText(clone.lastError());
                // The handle is dropped before removal, because Qt warns when a connection is
                // removed while a QSqlDatabase still refers to it.
                clone = QSqlDatabase();
                closeAndRemoveConnection(m_name);
                throw Error(text.isEmpty() ? QStringLiteral(".اتصال به بانک اطلاعاتی برقرار نشد") : text);
            }
            // Any driver other than QSQLITE gets the SQL Server dialect.
            const bool sqlite = clone.driverName() == QLatin1String("QSQLITE");
            if (sqlite) {
                registerSqliteFunctions(clone);
            }
            m_db = std::make_unique<Database>(
                clone, SqlDialect(sqlite ? SqlDialect::Kind::Sqlite : SqlDialect::Kind::SqlServer));
            return *m_db;
        }

        ServiceSoapClient* client(const CycleInputs& in)
        {
            if (!in.hasClient) {
                return nullptr;
            }
            // A new endpoint means a new client. soapSender is given the client by reference, so
            // the responder's sender is replaced together with the client.
            if (!m_client || m_client->endpoint() != in.endpoint) {
                m_client = std::make_unique<ServiceSoapClient>(in.endpoint);
                m_responder.setSender(AutoResponder::soapSender(*m_client));
            }
            return m_client.get();
        }

        AutoResponder& responder()
        {
            return m_responder;
        }
        StatusStep statusStep;

    private:
        QString m_main;
        QString m_name;
        std::unique_ptr<Database> m_db;
        std::unique_ptr<ServiceSoapClient> m_client;
        AutoResponder m_responder; // remembers unlinked replies for the whole run
    };

    CycleRunner::CycleRunner(const QString& connectionName, QObject* parent)
        : QObject(parent)
        , m_worker(std::make_shared<Worker>(connectionName))
    {
        m_thread.setObjectName(QStringLiteral("venor-cycle"));
        // A plain QObject moved to m_thread, so lambdas queued on it run there. It is deleted once
        // the thread finishes.
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }

    CycleRunner::~CycleRunner()
    {
        // The stop flag is raised first so a running job ends early. The blocking close is queued
        // behind that job, so it runs only after the job returns.
        m_stop = true;
        // The connection and the client belong to the worker thread: let it close them.
        // A job under way ends after its current step first.
        std::shared_ptr<Worker> worker = std::move(m_worker);
        QMetaObject::invokeMethod(
            m_context, [worker] { worker->close(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    void CycleRunner::setDailyLimit(int limit)
    {
        // The lambda copies the shared_ptr, which keeps the worker alive until it runs. Being
        // queued, the change applies before any job queued after it.
        std::shared_ptr<Worker> worker = m_worker;
        QMetaObject::invokeMethod(
            m_context, [worker, limit] { worker->responder().setDailyLimit(limit); }, Qt::QueuedConnection);
    }

    void CycleRunner::setOptOut(const QStringList& words, const QString& confirmation)
    {
        std::shared_ptr<Worker> worker = m_worker;
        QMetaObject::invokeMethod(
            m_context,
            [worker, words, confirmation] {
                worker->responder().optOut().setWords(words);
                worker->responder().optOut().setConfirmation(confirmation);
            },
            Qt::QueuedConnection);
    }

    void CycleRunner::setStatusStep(StatusStep step)
    {
        std::shared_ptr<Worker> worker = m_worker;
        QMetaObject::invokeMethod(
            m_context, [worker, step] { worker->statusStep = step; }, Qt::QueuedConnection);
    }

    bool CycleRunner::startCycle(const CycleInputs& inputs)
    {
        return start(inputs, false);
    }

    bool CycleRunner::startPull(const CycleInputs& inputs)
    {
        return start(inputs, true);
    }

    bool CycleRunner::start(const CycleInputs& inputs, bool pullOnly)
    {
        bool idle = false;
        // Only one job at a time: if m_busy is already true, nothing is queued and the call
        // returns false.
        if (!m_busy.compare_exchange_strong(idle, true)) {
            return false;
        }
        m_stop = false;
        std::shared_ptr<Worker> worker = m_worker;
        QPointer<CycleRunner> self(this);
        // m_stop stays valid for the job, because the destructor waits for the thread before the
        // runner goes away.
        std::atomic<bool>* stop = &m_stop;
        QMetaObject::invokeMethod(
            m_context,
            [worker, self, inputs, pullOnly, stop] {
                if (pullOnly) {
                    PullResult result;
                    try {
                        // Progress is posted back to the runner's thread, and self is checked
                        // there because the runner may be gone by then.
                        auto progress = [self](int position, int maximum) {
                            QMetaObject::invokeMethod(
                                self,
                                [self, position, maximum] {
                                    if (self) {
                                        Q_EMIT self->pullProgress(position, maximum);
                                    }
                                },
                                Qt::QueuedConnection);
                        };
                        result =
                            InboxPull::run(worker->database(), worker->client(inputs), inputs.pull, progress, stop);
                    } catch (const Error& e) {
                        result = {PullResult::Status::Failed, e.message(), 0};
                    }
                    QMetaObject::invokeMethod(
                        self,
                        [self, result] {
                            if (self) {
                                // m_busy is cleared before the signal, so a slot connected to it
                                // can start the next job at once.
                                self->m_busy = false;
                                Q_EMIT self->pullFinished(result);
                            }
                        },
                        Qt::QueuedConnection);
                    return;
                }
                CycleReport report;
                report.ran = true;
                try {
                    ServiceSoapClient* client = worker->client(inputs);
                    if (client) {
                        report = worker->responder().cycle(worker->database(), client, inputs.pull, inputs.reply, stop);
                        // Statuses are followed only after a cycle with no error that was not
                        // stopped. Their own failure lands in statuses.error, not in the pull.
                        if (worker->statusStep && !report.failed() && !stop->load()) {
                            try {
                                report.statuses = worker->statusStep(worker->database(), client, inputs);
                            } catch (const Error& e) {
                                report.statuses.error = e.message();
                            }
                        }
                    } else {
                        // Without the zerev client there is nothing to pull from and nothing to reply with.
                        report.pull = {PullResult::Status::NoClient, InboxPull::noClientText(), 0};
                    }
                } catch (const Error& e) {
                    // Failures of database(), client() or cycle() are stored as the pull's
                    // failure. report.ran stays true, so the error gate sees it.
                    report.pull = {PullResult::Status::Failed, e.message(), 0};
                }
                QMetaObject::invokeMethod(
                    self,
                    [self, report] {
                        if (self) {
                            self->m_busy = false;
                            Q_EMIT self->cycleFinished(report);
                        }
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return true;
    }

} // namespace venor
