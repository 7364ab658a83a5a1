#pragma once

#include <QLabel>
#include <QTimer>

namespace venor
{

    // A titleless balloon over the window that points at a spot and hides itself after a while.
    class BalloonHint : public QLabel
    {
        Q_OBJECT

    public:
        static constexpr int kHideAfterMs = 5000;

        explicit BalloonHint(QWidget* window);

        // Shows text with its tip at anchor (window coordinates), the balloon above it.
        void showAt(const QString& text, const QPoint& anchor);
        bool hideTimerActive() const
        {
            return m_timer.isActive();
        }

    private:
        QTimer m_timer;
    };

} // namespace venor
