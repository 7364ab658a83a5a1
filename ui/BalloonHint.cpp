/*
 * Shows a rounded yellow tip label over a point in its parent window and hides it after a fixed
 * time. The constructor styles and hides the label and connects a single-shot timer to hide;
 * showAt sets the text, sizes and places the label, then restarts the timer.
 */
#include "BalloonHint.h"

namespace venor
{

    BalloonHint::BalloonHint(QWidget* window)
        : QLabel(window)
    {
        setObjectName(QStringLiteral("BalloonHint1"));
        setWordWrap(false);
        setMargin(10);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setStyleSheet(QStringLiteral("QLabel#BalloonHint1 { background: #ffffe1; color: black;"
                                     " border: 1px solid #767676; border-radius: 8px; }"));
        hide();
        m_timer.setSingleShot(true);
        m_timer.setInterval(kHideAfterMs);
        connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    }

    void BalloonHint::showAt(const QString& text, const QPoint& anchor)
    {
        // The design's lines are separated by carriage returns.
        QString lines = text;
        lines.replace(u'\r', u'\n');
        setText(lines);
        adjustSize();
        // Centres the label on the anchor 4 pixels above it, then clamps it into the parent's
        // width and to non-negative coordinates. Calling this again while the label is shown
        // restarts the timer.
        QPoint topLeft(anchor.x() - width() / 2, anchor.y() - height() - 4);
        if (parentWidget()) { // inside the window on both sides
            topLeft.setX(std::min(topLeft.x(), parentWidget()->width() - width()));
        }
        topLeft.setX(std::max(0, topLeft.x()));
        topLeft.setY(std::max(0, topLeft.y()));
        move(topLeft);
        show();
        raise();
        m_timer.start();
    }

} // namespace venor
