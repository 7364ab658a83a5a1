/*
 * Windows versions of the process check and the native platform calls. Win32 supplies the process
 * state, the connection state, the computer name and the keyboard layout.
 */
#include "Platform.h"

#include <windows.h>
#include <wininet.h>

namespace venor
{

    bool isProcessRunning(qint64 processId)
    {
        if (processId <= 0) {
            return false;
        }
        // Limited query rights are enough to read an exit code.
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
        // A null handle means OpenProcess failed, and GetLastError then tells why.
        if (process == nullptr) {
            // Access denied means it exists; any other failure means no such process.
            return GetLastError() == ERROR_ACCESS_DENIED;
        }
        DWORD code = 0;
        // A failed GetExitCodeProcess counts as not running, and the handle is closed on both
        // outcomes.
        const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
        CloseHandle(process);
        return running;
    }

    bool NativePlatform::isInternetConnected()
    {
        DWORD flags = 0;
        return InternetGetConnectedState(&flags, 0) != FALSE;
    }

    QString NativePlatform::computerName()
    {
        wchar_t buffer[256];
        // On the way in, size is the buffer's capacity; on success it comes back as the name's
        // length without the terminator, so fromWCharArray takes exactly the name.
        DWORD size = 256;
        if (!GetComputerNameW(buffer, &size)) {
            return {};
        }
        return QString::fromWCharArray(buffer, static_cast<int>(size));
    }

    void NativePlatform::loadKeyboardLayout(KeyboardLayout layout)
    {
        // The enum picks one of two layout identifiers and KLF_ACTIVATE makes it current; the
        // result is not checked.
        LoadKeyboardLayoutW(layout == KeyboardLayout::UsEnglish ? L"00000409" : L"00000429", KLF_ACTIVATE);
    }

} // namespace venor
