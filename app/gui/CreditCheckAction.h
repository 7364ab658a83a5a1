#pragma once

#include "CreditCheck.h"

#include <QObject>

class QWidget;

namespace venor
{

    class BalloonHint;
    class MainStatusBar;
    struct RuntimeSettings;

    // "بررسی اعتبار": the gateway is asked for the credit on a worker while the window shows that it
    // waits; what the gateway taught the session (a fresh token, the version it answers) comes back to
    // the window's settings, and the outcome shows in a balloon over the status bar.
    class CreditCheckAction : public QObject
    {
        Q_OBJECT

    public:
        CreditCheckAction(QWidget& window, RuntimeSettings& settings, MainStatusBar& status, BalloonHint& balloon);

        // BitBtn3. A failure shows in the error box.
        void run();
        // The status bar again and, when the result has something to say, the balloon.
        void showOutcome(const CreditCheckResult& result);

    private:
        QWidget& m_window;
        RuntimeSettings& m_settings;
        MainStatusBar& m_status;
        BalloonHint& m_balloon;
    };

} // namespace venor
