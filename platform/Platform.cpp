/*
 * Picks the process-wide Platform and runs child programs. A test's replacement is used whenever
 * one is set, otherwise one native instance is built lazily. Child programs run while the event
 * loop keeps serving events.
 */
#include "Platform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

namespace venor
{

    namespace
    {
        Platform* g_override = nullptr;
    }

    // The native instance is built on the first call and lives until the process exits; a non-null
    // override set through setInstance always wins over it.
    Platform& Platform::instance()
    {
        static NativePlatform native;
        return g_override ? *g_override : native;
    }

    void Platform::setInstance(Platform* platform)
    {
        g_override = platform;
    }

    int NativePlatform::startProcessAndWait(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted()) {
            return -1;
        }
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // A process that has already ended emits no further finished signal, so the loop is
        // entered only while it still runs; otherwise exec would never return.
        if (process.state() != QProcess::NotRunning) {
            loop.exec();
        }
        // A crash reports -1 in the same way a failed start does.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

} // namespace venor
