/*
 * Runs each periodic round on a worker thread, on a connection copied from the program's, and
 * reports back on the owner's thread. The constructor moves a private connection holder onto the
 * thread. start claims the busy flag and queues the round onto that holder. The round's closure
 * then queues done back to the worker object, which clears the flag there. The connection is
 * opened by the first round, reused while it stays open, and dropped after a round throws
 * venor::Error.
 */
#include "RoundWorker.h"

#include "ConnectionRemoval.h"
#include "Error.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QUuid>

namespace venor
{

    namespace
    {
        // The worker's connection, on the worker thread.
        class RoundConnection : public QObject
        {
        public:
            explicit RoundConnection(QString prefix)
                : m_prefix(std::move(prefix))
            {
            }
            ~RoundConnection() override
            {
                drop();
            }

            Database& open(const QString& source, const SqlDialect& dialect)
            {
                // A connection is opened again only when the kept one is closed; any earlier name
                // is removed first, so the old connection does not linger.
                if (!m_db.isOpen()) {
                    drop();
                    // Each opening gets a fresh unique name, so a new connection never shares a
                    // name with one being removed.
                    m_name = m_prefix + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces);
                    m_db = Database::openCopy(source, dialect, m_name);
                }
                return m_db;
            }

            void drop()
            {
                // Nothing was opened yet, or drop already ran.
                if (m_name.isEmpty()) {
                    return;
                }
                closeAndRemoveConnection(m_name, &m_db);
                m_name.clear();
            }

        private:
            QString m_prefix;
            Database m_db;
            QString m_name;
        };
    } // namespace

    RoundWorker::RoundWorker(const Database& source, const QString& name, QObject* parent)
        : QObject(parent)
        , m_source(source.db().connectionName())
        , m_dialect(source.dialect())
    {
        m_thread.setObjectName(name);
        m_context = new RoundConnection(name);
        m_context->moveToThread(&m_thread);
        // The holder is deleted on the worker thread once it stops, so its connection is closed on
        // the thread that used it.
        connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }

    RoundWorker::~RoundWorker()
    {
        // quit lets a round already running finish; wait blocks until the thread has ended, before
        // the members are destroyed.
        m_thread.quit();
        m_thread.wait();
    }

    bool RoundWorker::start(std::function<void(Database&)> round, std::function<void(const QString& error)> done)
    {
        bool idle = false;
        // Only the caller that turns false into true goes on. A second start during a round gets
        // false, and nothing is queued.
        if (!m_busy.compare_exchange_strong(idle, true)) {
            return false;
        }
        // If the worker is gone when the reply arrives, the guard is null and done is skipped.
        QPointer<RoundWorker> self(this);
        auto* connection = static_cast<RoundConnection*>(m_context);
        QMetaObject::invokeMethod(
            m_context,
            [self,
             connection,
             source = m_source,
             dialect = m_dialect,
             round = std::move(round),
             done = std::move(done)] {
                QString error;
                try {
                    round(connection->open(source, dialect));
                } catch (const Error& e) {
                    error = e.message();
                    // Only venor::Error is caught. The connection is dropped so the next round
                    // opens a new one.
                    connection->drop();
                }
                QMetaObject::invokeMethod(
                    self,
                    [self, done, error] {
                        if (self) {
                            // The flag is cleared on the owner's thread just before done, so done
                            // may start the next round itself.
                            self->m_busy = false;
                            done(error);
                        }
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return true;
    }

} // namespace venor
