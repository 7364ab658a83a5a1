#include "Platform.h"

#include <QNetworkInterface>
#include <QSysInfo>

namespace venor {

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
