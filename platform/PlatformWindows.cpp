#include "Platform.h"

#include <windows.h>
#include <wininet.h>

namespace venor {

bool NativePlatform::isInternetConnected()
{
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

QString NativePlatform::computerName()
{
    wchar_t buffer[256];
    DWORD size = 256;
    if (!GetComputerNameW(buffer, &size)) {
        return {};
    }
    return QString::fromWCharArray(buffer, static_cast<int>(size));
}

void NativePlatform::loadKeyboardLayout(KeyboardLayout layout)
{
    LoadKeyboardLayoutW(layout == KeyboardLayout::UsEnglish ? L"00000409" : L"00000429", KLF_ACTIVATE);
}

} // namespace venor
