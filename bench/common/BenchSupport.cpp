/*
 * Gives the benchmarks their shared tools: reading command-line options, reading the process's
 * peak memory, running this same program again as a child for separate memory figures, timing the
 * sqlite3 shell on a script, and timing bare HTTP posts. SimulatorThread owns a gateway simulator
 * living on its own QThread. Its constructor runs set-up there synchronously, so port() is ready
 * when construction returns, and run() hands later work to that thread and blocks until it is
 * done.
 */
#include "BenchSupport.h"

#include "GatewaySimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace venor::bench
{

    QString option(const QStringList& args, const QString& name, const QString& fallback)
    {
        const qsizetype i = args.indexOf(name);
        // A name that is the last argument has no value after it, so the fallback is returned.
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
    }

    long peakKib()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // ru_maxrss only grows over the process's life, so it gives the peak and not the current
        // size.
        return usage.ru_maxrss; // KiB on Linux
    }

    QStringList runChild(const QStringList& args, int words, const QString& what)
    {
        QProcess child;
        // The child is this same executable. It is waited on with no timeout, so a hung child
        // hangs the benchmark.
        child.start(QCoreApplication::applicationFilePath(), args);
        child.waitForFinished(-1);
        const QStringList answer =
            QString::fromUtf8(child.readAllStandardOutput()).simplified().split(u' ', Qt::SkipEmptyParts);
        // A crash, a nonzero exit or a word count other than words ends the whole benchmark with
        // exit code 1.
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || answer.size() != words) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(what), child.readAllStandardError().constData());
            std::exit(1);
        }
        return answer;
    }

    double shellSeconds(const QString& shell, const QString& db, const QString& script, int runs)
    {
        double best = 1e9;
        // A runs value below 1 still gives one run.
        for (int i = 0; i < std::max(1, runs); ++i) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer t;
            t.start();
            // The script goes to the shell's standard input, and closing the write channel gives
            // it end of input so it can exit. The timing includes starting the process.
            p.start(shell, {QStringLiteral("-batch"), db});
            p.write(script.toUtf8());
            p.closeWriteChannel();
            p.waitForFinished(-1);
            const double s = double(t.nsecsElapsed()) / 1e9;
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
                // The first failure returns -1 at once, dropping any times from earlier runs.
                return -1;
            }
            best = std::min(best, s);
        }
        return best;
    }

    double rawPostSeconds(const QUrl& url,
                          const QList<QPair<QByteArray, QByteArray>>& headers,
                          const QList<QByteArray>& bodies)
    {
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QElapsedTimer clock;
        clock.start();
        // Posts go out one at a time, each waiting in its own event loop. The clock starts after
        // the manager is built.
        for (const QByteArray& body : bodies) {
            QNetworkRequest request(url);
            for (const auto& [name, value] : headers) {
                request.setRawHeader(name, value);
            }
            QNetworkReply* reply = manager.post(request, body);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            // A failed post is reported but still counted in the time.
            if (reply->error() != QNetworkReply::NoError) {
                std::fprintf(stderr, "raw post failed: %s\n", qPrintable(reply->errorString()));
            }
            reply->readAll();
            delete reply;
        }
        return double(clock.nsecsElapsed()) / 1e9;
    }

    SimulatorThread::SimulatorThread(const QString& user,
                                     const QString& password,
                                     const std::function<void(GatewaySimulator&)>& setUp)
        : m_sim(new GatewaySimulator)
    {
        // The simulator is moved before the thread starts. Connecting finished to deleteLater
        // deletes it once its thread ends.
        m_sim->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_sim, &QObject::deleteLater);
        m_thread.start();
        // run blocks until this lambda returns, so capturing the arguments by reference is valid
        // and m_port is set before the constructor returns.
        run([&](GatewaySimulator& sim) {
            SimAccount account;
            account.user = user;
            account.password = password;
            account.credit = 1e12;
            sim.addAccount(account);
            if (setUp) {
                setUp(sim);
            }
            m_port = sim.start(0);
        });
    }

    SimulatorThread::~SimulatorThread()
    {
        // The thread's event loop is stopped and waited for; its finished signal then triggers the
        // simulator's deletion.
        m_thread.quit();
        m_thread.wait();
    }

    void SimulatorThread::run(const std::function<void(GatewaySimulator&)>& fn)
    {
        GatewaySimulator* sim = m_sim;
        // The blocking queued call makes the caller wait for fn. It must not be called from the
        // simulator's own thread, which would deadlock.
        QMetaObject::invokeMethod(
            sim, [sim, &fn] { fn(*sim); }, Qt::BlockingQueuedConnection);
    }

} // namespace venor::bench
