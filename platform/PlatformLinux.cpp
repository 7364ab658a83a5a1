#include "Platform.h"

#include <QNetworkInterface>
#include <QSysInfo>

#include <cerrno>
#include <signal.h>

namespace venor
{

    bool isProcessRunning(qint64 processId)
    {
        if (processId <= 0) {
            return false;
        }
        // Signal 0 only asks: EPERM means the process exists under another user.
        return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
    }

    bool NativePlatform::isInternetConnected()
    {
        // A machine whose network interfaces are all down has no connection. Where that cannot be
        // told (no interface list, or loopback only as in a sandbox), it counts as connected.
        bool sawOther = false;
        for (const auto& iface : QNetworkInterface::allInterfaces()) {
            const auto flags = iface.flags();
            if (flags.testFlag(QNetworkInterface::IsLoopBack)) {
                continue;
            }
            sawOther = true;
            if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)) {
                return true;
            }
        }
        return !sawOther;
    }

    QString NativePlatform::computerName()
    {
        return QSysInfo::machineHostName();
    }

    void NativePlatform::loadKeyboardLayout(KeyboardLayout)
    {
        // Linux desktops switch layouts through their own input methods; nothing to do here.
    }

} // namespace venor
