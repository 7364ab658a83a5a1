/*
 * Walks up from the given widget through its parents and shows the note, for kShownMs, in the
 * first main window's status bar.
 */
#include "StatusNote.h"

#include <QMainWindow>
#include <QStatusBar>

namespace venor::statusNote
{

    void show(QWidget* from, const QString& text)
    {
        for (QWidget* w = from; w; w = w->parentWidget()) {
            if (auto* main = qobject_cast<QMainWindow*>(w)) {
                main->statusBar()->showMessage(text, kShownMs);
                return;
            }
        }
    }

} // namespace venor::statusNote
