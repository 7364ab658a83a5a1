#include "TabOrder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace venor::tabOrder
{

    namespace
    {

        // A control whose insides (a spin box's or an editable combo box's line, a grid's viewport and
        // headers) follow it by themselves: one stop, not looked into.
        bool isWhole(const QWidget* w)
        {
            return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
                   || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
                   || qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w)
                   || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QTabBar*>(w)
                   || qobject_cast<const QAbstractSlider*>(w);
        }

        // A stop of the Tab chain: a control taking focus by Tab itself, not through another one.
        bool isStop(const QWidget* w)
        {
            return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
        }

        // Direct children as rows read from top to bottom, each row from right to left. Children whose
        // tops lie within half the smaller height of the row's first one share its row, so a label, its
        // box and a button beside them are one row even when their heights differ.
        QList<QWidget*> readingOrder(const QWidget* parent)
        {
            QList<QWidget*> children;
            for (QObject* o : parent->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (w && !w->isWindow()) {
                    children.append(w);
                }
            }
            std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
                return a->geometry().top() < b->geometry().top();
            });
            QList<QWidget*> ordered;
            auto rowStart = children.begin();
            while (rowStart != children.end()) {
                const QRect first = (*rowStart)->geometry();
                auto rowEnd = std::next(rowStart);
                while (rowEnd != children.end()) {
                    const QRect r = (*rowEnd)->geometry();
                    const int tolerance = std::max(4, std::min(first.height(), r.height()) / 2);
                    if (r.top() - first.top() >= tolerance) {
                        break;
                    }
                    ++rowEnd;
                }
                QList<QWidget*> row(rowStart, rowEnd);
                std::stable_sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) {
                    return a->geometry().right() > b->geometry().right();
                });
                ordered += row;
                rowStart = rowEnd;
            }
            return ordered;
        }

        void collectStops(const QWidget* parent, QList<QWidget*>& stops)
        {
            for (QWidget* child : readingOrder(parent)) {
                if (isStop(child) || (isWhole(child) && child->focusProxy())) {
                    stops.append(child);
                }
                if (!isWhole(child)) {
                    collectStops(child, stops); // a group box, a page, a scroll area's contents
                }
            }
        }

    } // namespace

    void orderByPosition(QWidget* window)
    {
        QList<QWidget*> stops;
        collectStops(window, stops);
        // What a stop holds in the chain (an editable combo box's line) moves along with it, in its own
        // order: moving the stop alone would leave its insides behind, a stop further on.
        QHash<QWidget*, QList<QWidget*>> inside;
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
            if (stops.contains(w)) {
                continue;
            }
            for (QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget()) {
                if (isWhole(a) && stops.contains(a)) {
                    inside[a].append(w);
                    break;
                }
            }
        }
        QList<QWidget*> chain;
        for (QWidget* stop : stops) {
            chain.append(stop);
            chain += inside.value(stop);
        }
        // An inside widget that hands its focus to its stop (an editable combo box's line) would be
        // taken for the stop itself by setTabOrder: it loses that hand-over while the chain is built.
        QList<QPair<QWidget*, QWidget*>> handOvers;
        for (QWidget* w : std::as_const(chain)) {
            if (!stops.contains(w) && w->focusProxy()) {
                handOvers.append(qMakePair(w, w->focusProxy()));
                w->setFocusProxy(nullptr);
            }
        }
        for (qsizetype i = 1; i < chain.size(); ++i) {
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
        }
        for (const auto& [w, proxy] : std::as_const(handOvers)) {
            w->setFocusProxy(proxy);
        }
    }

    bool Keeper::eventFilter(QObject* watched, QEvent* event)
    {
        QWidget* window = nullptr;
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            window = static_cast<QWidget*>(watched);
        } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            // Panels that open and close move controls after the window was shown: the order is
            // taken again, from where the controls are now, when Tab is pressed.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                window = static_cast<QWidget*>(watched)->window();
            }
        }
        if (window && window->isWindow() && (qobject_cast<QDialog*>(window) || qobject_cast<QMainWindow*>(window))) {
            orderByPosition(window);
        }
        return QObject::eventFilter(watched, event);
    }

} // namespace venor::tabOrder
