#pragma once

#include <QString>

namespace venor
{

    struct CycleReport;

    // Decides which failures of the periodic cycle reach an error box, so that boxes never pile up
    // while the network or the database is away: at most one box is open at a time, no cycle
    // starts while it is open, and an error already boxed is not boxed again until a cycle
    // succeeds. The status text shows the latest outcome meanwhile.
    class CycleErrorGate
    {
    public:
        bool mayStartCycle() const
        {
            return !m_boxOpen;
        }

        // Takes a finished cycle's report; returns the text to show in an error box now (the box
        // then counts as open until boxClosed()), or an empty text.
        QString afterCycle(const CycleReport& report);
        void boxClosed()
        {
            m_boxOpen = false;
        }

        bool boxOpen() const
        {
            return m_boxOpen;
        }
        const QString& statusText() const
        {
            return m_status;
        }

    private:
        bool m_boxOpen = false;
        QString m_lastBoxed;
        QString m_status;
    };

} // namespace venor
