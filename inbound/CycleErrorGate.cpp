/*
 * Turns each finished cycle report into at most one error-box text, refreshes the status line
 * every time, and suppresses repeats until a clean cycle clears them.
 */
#include "CycleErrorGate.h"

#include "AutoResponder.h"

namespace venor
{

    QString CycleErrorGate::afterCycle(const CycleReport& report)
    {
        m_status = report.summary();
        if (!report.ran) {
            return {};
        }
        const QString error = report.error();
        if (error.isEmpty()) {
            m_lastBoxed.clear();
            return {};
        }
        if (m_boxOpen || error == m_lastBoxed) {
            return {};
        }
        m_lastBoxed = error;
        m_boxOpen = true;
        return error;
    }

} // namespace venor
