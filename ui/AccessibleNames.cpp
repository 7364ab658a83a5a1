/*
 * Derives a spoken name for a control from the widgets around it and sets it when the control is
 * first shown. accessibleNameFor tries, in order, the combo or spin box that owns the control, a
 * button's caption or tooltip, a label beside it, a placeholder, the tooltip, an enclosing group
 * title and, for item views, the window title. spoken strips mnemonics and colons from every text
 * it takes. AccessibleNamer runs this from an event filter, and only for the control kinds
 * isControl accepts.
 */
#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace venor
{

    namespace
    {

        // "&نام کاربری:" reads "نام کاربری".
        QString spoken(QString text)
        {
            // Removing every & drops mnemonic markers, and colons are then stripped from both ends
            // repeatedly: "&Name :" becomes "Name :", then "Name". A text made only of colons ends
            // empty.
            text.remove(u'&');
            text = text.simplified();
            while (!text.isEmpty() && (text.endsWith(u':') || text.startsWith(u':'))) {
                text = (text.endsWith(u':') ? text.chopped(1) : text.mid(1)).trimmed();
            }
            return text;
        }

        // A label, or the radio button or check box a control belongs to ("ارسال به یک شماره" and its box).
        QString labelText(const QWidget* widget)
        {
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                return spoken(label->text());
            }
            if (const auto* choice = qobject_cast<const QAbstractButton*>(widget); choice && choice->isCheckable()) {
                return spoken(choice->text());
            }
            return {};
        }

        // The layout that holds widget directly, searched from layout down.
        QLayout* holder(QLayout* layout, const QWidget* widget)
        {
            // Searches depth first through nested layouts and returns the innermost layout that
            // holds the widget as an item. It returns null when the widget is not laid out under
            // layout.
            if (!layout) {
                return nullptr;
            }
            for (int i = 0; i < layout->count(); ++i) {
                QLayoutItem* item = layout->itemAt(i);
                if (item->widget() == widget) {
                    return layout;
                }
                if (QLayout* found = holder(item->layout(), widget)) {
                    return found;
                }
            }
            return nullptr;
        }

        // The label before the control in its row: on the control's right in a right-to-left window.
        QString labelBeside(const QWidget* control)
        {
            const QWidget* parent = control->parentWidget();
            if (!parent) {
                return {};
            }
            // A buddy label takes priority over layout position; only labels that are direct
            // children of the control's parent are checked.
            for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                if (label->buddy() == control) {
                    return spoken(label->text());
                }
            }
            QLayout* layout = holder(parent->layout(), control);
            // In a form layout only the row's label counts, and a field without one gets no name
            // from the layout.
            if (auto* form = qobject_cast<QFormLayout*>(layout)) {
                if (QWidget* label = form->labelForField(const_cast<QWidget*>(control))) {
                    return labelText(label);
                }
                return {};
            }
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(grid->indexOf(control), &row, &column, &rowSpan, &columnSpan);
                // Earlier columns of the control's row are scanned from nearest to farthest. The
                // first cell holding a widget decides, and it yields a name only when it is a
                // label or a checkable button.
                for (int c = column - 1; c >= 0; --c) {
                    QLayoutItem* item = grid->itemAtPosition(row, c);
                    if (!item || !item->widget()) {
                        continue;
                    }
                    return labelText(item->widget());
                }
                return {};
            }
            if (layout) {
                // Spacers are skipped, and the nearest other item either gives a name or ends the
                // search.
                for (int i = layout->indexOf(control) - 1; i >= 0; --i) {
                    QLayoutItem* item = layout->itemAt(i);
                    if (item->spacerItem()) {
                        continue;
                    }
                    const QString text = item->widget() ? labelText(item->widget()) : QString();
                    if (!text.isEmpty()) {
                        return text;
                    }
                    break;
                }
                // A row of boxes with no label of their own (a criterion's count, unit and direction):
                // named by what stands before the row.
                if (!parent->isWindow() && !qobject_cast<const QGroupBox*>(parent)) {
                    // Each call climbs one parent and stops at a window or group box, leaving
                    // group titles to groupTitle.
                    return labelBeside(parent);
                }
            }
            return {};
        }

        QString groupTitle(const QWidget* control)
        {
            // Walks up to the window without including it, so the nearest titled group box wins
            // and untitled ones are passed over.
            for (const QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
                if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
                    const QString title = spoken(group->title());
                    if (!title.isEmpty()) {
                        return title;
                    }
                }
            }
            return {};
        }

        bool isControl(const QWidget* w)
        {
            return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
                   || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
                   || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)
                   || qobject_cast<const QAbstractItemView*>(w);
        }

    } // namespace

    QString accessibleNameFor(const QWidget* control)
    {
        // The box inside a choice list or a number box is named after it.
        if (const QWidget* parent = control->parentWidget();
            parent && (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent))) {
            // A parent that already has a name passes it on; otherwise the parent's own name is
            // derived, so a combo box's inner editor reads the same as the combo box.
            return parent->accessibleName().isEmpty() ? accessibleNameFor(parent) : parent->accessibleName();
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            const QString caption = spoken(button->text());
            return caption.isEmpty() ? spoken(button->toolTip()) : caption;
        }
        QString name = labelBeside(control);
        if (name.isEmpty()) {
            if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
                name = spoken(edit->placeholderText());
            } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
                name = spoken(memo->placeholderText());
            }
        }
        if (name.isEmpty()) {
            name = spoken(control->toolTip());
        }
        if (name.isEmpty()) {
            name = groupTitle(control);
        }
        if (name.isEmpty() && qobject_cast<const QAbstractItemView*>(control)) {
            // An item view with nothing else around it is named after its window's title.
            name = spoken(control->window()->windowTitle());
        }
        return name;
    }

    bool AccessibleNamer::eventFilter(QObject* watched, QEvent* event)
    {
        // Runs on every Show but only while the name is empty, so a name set in code is never
        // replaced, and an empty result lets a later show try again.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (isControl(widget) && widget->accessibleName().isEmpty()) {
                const QString name = accessibleNameFor(widget);
                if (!name.isEmpty()) {
                    widget->setAccessibleName(name);
                }
            }
        }
        // The event is never consumed and still reaches the watched widget.
        return QObject::eventFilter(watched, event);
    }

} // namespace venor
