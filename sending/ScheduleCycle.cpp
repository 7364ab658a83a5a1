#include "ScheduleCycle.h"

#include "Clock.h"
#include "DataModule.h"
#include "Database.h"
#include "Error.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QUuid>

namespace venor {

namespace {
// The worker's own connection, opened by its first round and kept for the next (a round comes
// every 30 seconds); a round that fails drops it, so the next one starts on a fresh connection.
class ScheduleConnection : public QObject
{
public:
    using QObject::QObject;
    ~ScheduleConnection() override { drop(); }

    Database& open(const QString& source, const SqlDialect& dialect)
    {
        if (!m_db.isOpen()) {
            drop();
            m_name = QStringLiteral("venor-schedules-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            m_db = Database::openCopy(source, dialect, m_name);
        }
        return m_db;
    }

    void drop()
    {
        if (m_name.isEmpty()) {
            return;
        }
        m_db.db().close();
        m_db = Database();
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

private:
    Database m_db;
    QString m_name;
};
} // namespace

ScheduleCycle::ScheduleCycle(const Database& source, const QString& machine, QObject* parent)
    : QObject(parent)
    , m_connection(source.db().connectionName())
    , m_dialect(source.dialect())
    , m_machine(machine)
{
    qRegisterMetaType<QList<venor::ScheduleResult>>();
    m_thread.setObjectName(QStringLiteral("venor-schedules"));
    m_context = new ScheduleConnection;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

ScheduleCycle::~ScheduleCycle()
{
    // A round under way finishes its current send first: a batch is never cut in half.
    m_thread.quit();
    m_thread.wait();
}

bool ScheduleCycle::start(const RuntimeSettings& settings)
{
    bool idle = false;
    if (!m_busy.compare_exchange_strong(idle, true)) {
        return false;
    }
    RuntimeSettings copy = settings;
    copy.sms.reset(); // a client belongs to the thread that made it
    copy.smsV1.reset();
    QPointer<ScheduleCycle> self(this);
    const QString source = m_connection;
    const QString machine = m_machine;
    const ScheduleQuietHours quiet = m_quiet;
    const QDate today = Clock::today();
    const QTime now = Clock::now().time();
    const SqlDialect dialect = m_dialect;
    auto* connection = static_cast<ScheduleConnection*>(m_context);
    QMetaObject::invokeMethod(
        m_context,
        [self, connection, source, machine, quiet, today, now, dialect, copy]() mutable {
            QList<ScheduleResult> results;
            QString error;
            try {
                DataModule data(connection->open(source, dialect));
                ScheduleRunner runner(data, copy, machine);
                runner.setQuietHours(quiet);
                for (const ScheduleResult& r : runner.runDue(today, now)) {
                    if (r.outcome == ScheduleResult::Outcome::Sent || r.outcome == ScheduleResult::Outcome::Failed) {
                        results.append(r);
                    }
                }
            } catch (const Error& e) {
                error = e.message();
            }
            if (!error.isEmpty()) {
                connection->drop();
            }
            copy.sms.reset();
            copy.smsV1.reset();
            QMetaObject::invokeMethod(self, [self, results, error] {
                if (self) {
                    self->m_busy = false;
                    Q_EMIT self->finished(results, error);
                }
            }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace venor
