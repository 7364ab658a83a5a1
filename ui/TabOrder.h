#pragma once

#include <QObject>

class QWidget;

namespace venor::tabOrder
{

    // Orders the Tab chain of a window's focusable controls as a right-to-left reader goes: rows from
    // top to bottom, and within a row from the right edge to the left. Controls whose tops lie within
    // half a line of each other share a row. A control inside a tab page or a scroll area keeps its
    // place under the page's own tab bar. Call it once the window's layouts have placed the controls
    // (after it was shown or resized; a window that ran ensurePolished and adjustSize will do).
    void orderByPosition(QWidget* window);

    // Orders every dialog and main window by position each time it is shown, and again when Tab or
    // Shift+Tab is pressed in it (controls move when panels open and close). Installed once on the
    // application.
    class Keeper : public QObject
    {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

} // namespace venor::tabOrder
