#pragma once

#include <QColor>

class QApplication;

namespace venor
{

    // The program's look for every window: title, right-to-left layout, a Persian font that renders
    // well on Linux and Windows, navy text on light grey, grey text on what is disabled.
    namespace appStyle
    {
        extern const char* const kApplicationTitle;
        extern const QColor kTextColour; // navy, on what can be used
        extern const QColor kDisabledTextColour; // grey, on what is disabled
        void apply(QApplication& app);
        // Qt's own Persian texts (stock buttons, the file dialog); false when they are not installed.
        bool installPersianTranslations(QApplication& app);
    } // namespace appStyle

} // namespace venor
