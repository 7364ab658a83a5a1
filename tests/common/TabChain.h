#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace venor::test
{

    // The controls Tab visits in a window, in the order it visits them: the shown (and, unless told
    // otherwise, enabled) widgets of its focus chain that take focus by Tab themselves.
    inline QList<QWidget*> tabStops(QWidget* window, bool enabledOnly = true)
    {
        QList<QWidget*> stops;
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
            if (w->window() == window && w->isVisibleTo(window) && (w->isEnabled() || !enabledOnly)
                && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                stops.append(w);
            }
        }
        return stops;
    }

    // Each step of the Tab chain between two controls side by side (same parent) that goes against a
    // right-to-left reader: back up a row, or to the right within a row. Empty when none does.
    inline QStringList readingOrderBreaks(QWidget* window)
    {
        QStringList breaks;
        const QList<QWidget*> stops = tabStops(window);
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QWidget* a = stops.at(i - 1);
            const QWidget* b = stops.at(i);
            if (a->parentWidget() != b->parentWidget()) {
                continue;
            }
            const QRect ra = a->geometry();
            const QRect rb = b->geometry();
            const int tolerance = std::max(4, std::min(ra.height(), rb.height()) / 2);
            const bool up = rb.top() <= ra.top() - tolerance;
            const bool sameRowRightwards = std::abs(rb.top() - ra.top()) < tolerance && rb.right() > ra.right();
            if (up || sameRowRightwards) {
                breaks << QStringLiteral("%1 -> %2").arg(a->objectName(), b->objectName());
            }
        }
        return breaks;
    }

    inline QStringList objectNames(const QList<QWidget*>& widgets)
    {
        QStringList names;
        for (const QWidget* w : widgets) {
            names << w->objectName();
        }
        return names;
    }

} // namespace venor::test
