#pragma once

#include <QString>

class QWidget;

namespace venor::statusNote
{

    // How long a note stays in the main window's status bar.
    constexpr int kShownMs = 10000;

    // Shows a short note (a save done, a limit met) in the status bar of the main window that holds
    // `from`, directly or through the windows it was opened from. Does nothing without one.
    void show(QWidget* from, const QString& text);

} // namespace venor::statusNote
