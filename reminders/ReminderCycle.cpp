#include "ReminderCycle.h"

#include "Clock.h"
#include "DataModule.h"
#include "Database.h"
#include "Error.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QUuid>

namespace venor {

ReminderCycle::ReminderCycle(const QString& connectionName, const QString& machine, QObject* parent)
    : QObject(parent)
    , m_connection(connectionName)
    , m_machine(machine)
{
    qRegisterMetaType<QList<venor::ReminderResult>>();
    m_thread.setObjectName(QStringLiteral("venor-reminders"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

ReminderCycle::~ReminderCycle()
{
    // A round under way finishes its current send first: a batch is never cut in half.
    m_thread.quit();
    m_thread.wait();
}

bool ReminderCycle::start(const RuntimeSettings& settings)
{
    bool idle = false;
    if (!m_busy.compare_exchange_strong(idle, true)) {
        return false;
    }
    RuntimeSettings copy = settings;
    copy.sms.reset(); // a client belongs to the thread that made it
    copy.smsV1.reset();
    QPointer<ReminderCycle> self(this);
    const QString source = m_connection;
    const QString machine = m_machine;
    const QuietHours quiet = m_quiet;
    const QDate today = Clock::today();
    const QTime now = Clock::now().time();
    const SqlDialect dialect(QSqlDatabase::database(m_connection, false).driverName() == QLatin1String("QSQLITE")
                                 ? SqlDialect::Kind::Sqlite
                                 : SqlDialect::Kind::SqlServer);
    QMetaObject::invokeMethod(
        m_context,
        [self, source, machine, quiet, today, now, dialect, copy]() mutable {
            QList<ReminderResult> results;
            QString error;
            const QString name = QStringLiteral("venor-reminders-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            try {
                Database db = Database::openCopy(source, dialect, name);
                {
                    DataModule data(db);
                    ReminderRunner runner(data, copy, machine);
                    runner.setQuietHours(quiet);
                    for (const ReminderResult& r : runner.runDue(today, now)) {
                        if (r.outcome == ReminderResult::Outcome::Done || r.outcome == ReminderResult::Outcome::Failed
                            || r.outcome == ReminderResult::Outcome::Unsupported) {
                            results.append(r);
                        }
                    }
                }
                db.db().close();
            } catch (const Error& e) {
                error = e.message();
            }
            copy.sms.reset();
            copy.smsV1.reset();
            QSqlDatabase::removeDatabase(name);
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
