#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

class QUrl;

namespace venor
{
    class GatewaySimulator;
}

namespace venor::bench
{

    // The value after name on the command line, or fallback.
    QString option(const QStringList& args, const QString& name, const QString& fallback);

    // The peak resident memory of this process so far, in KiB.
    long peakKib();

    // Runs this program again with args, in a process of its own so that its peak memory is its own,
    // and returns the words it printed. A child that fails, or prints another number of words, ends
    // the benchmark with its error output.
    QStringList runChild(const QStringList& args, int words, const QString& what);

    // Seconds for the sqlite3 shell to run the script on the database file, its output thrown away;
    // the best of runs. -1 when the shell fails.
    double shellSeconds(const QString& shell, const QString& db, const QString& script, int runs = 1);

    // Posts each body in turn to url with the headers, waiting for each answer: the baseline of a
    // gateway's calls. Seconds for all of them.
    double rawPostSeconds(const QUrl& url,
                          const QList<QPair<QByteArray, QByteArray>>& headers,
                          const QList<QByteArray>& bodies);

    // The gateway simulator answering from a thread of its own, as a separate server would, with one
    // account of ample credit. port() is 0 when it could not listen.
    class SimulatorThread
    {
    public:
        // setUp runs on the simulator's thread before it listens.
        SimulatorThread(const QString& user,
                        const QString& password,
                        const std::function<void(GatewaySimulator&)>& setUp = {});
        ~SimulatorThread();
        SimulatorThread(const SimulatorThread&) = delete;
        SimulatorThread& operator=(const SimulatorThread&) = delete;

        quint16 port() const
        {
            return m_port;
        }
        // Runs fn on the simulator's thread and waits for it.
        void run(const std::function<void(GatewaySimulator&)>& fn);

    private:
        QThread m_thread;
        GatewaySimulator* m_sim = nullptr;
        quint16 m_port = 0;
    };

} // namespace venor::bench
