#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace venor
{

    // The calls that differ between operating systems. One instance for the process; tests may
    // replace it with their own (setInstance) to answer the internet check or the computer name.
    class Platform
    {
    public:
        enum class KeyboardLayout
        {
            UsEnglish,
            Persian
        };

        virtual ~Platform() = default;

        // True when an internet connection is available. Where the system cannot tell, it says yes:
        // a false "no connection" would keep the operator from signing in at all.
        virtual bool isInternetConnected() = 0;
        // The workstation's network name; empty when it cannot be read.
        virtual QString computerName() = 0;
        // Switches the keyboard layout of the current input; does nothing where there is no such call.
        virtual void loadKeyboardLayout(KeyboardLayout layout) = 0;
        // Starts a program and waits for it while the event loop keeps running (the window repaints).
        // Returns the exit code, or -1 when it could not be started.
        virtual int startProcessAndWait(const QString& program, const QStringList& arguments) = 0;

        static Platform& instance();
        // Replaces the process-wide instance (not owned); nullptr restores the native one.
        static void setInstance(Platform* platform);
    };

    // True while a process with this id runs on this computer. Where the system cannot tell, it says
    // yes: a claim whose owner is thought alive stays pending, never sent twice.
    bool isProcessRunning(qint64 processId);

    // The native implementation for the operating system the program was built for.
    class NativePlatform : public Platform
    {
    public:
        bool isInternetConnected() override;
        QString computerName() override;
        void loadKeyboardLayout(KeyboardLayout layout) override;
        int startProcessAndWait(const QString& program, const QStringList& arguments) override;
    };

} // namespace venor
