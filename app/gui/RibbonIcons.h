#pragma once

#include <QIcon>

namespace venor
{

    // The pictures of the ribbon and of the icon buttons, drawn here so that no image files ship.
    namespace ribbonIcons
    {
        enum class Picture
        {
            Envelope,
            Clock,
            Flash,
            Bell,
            Spreadsheet,
            BlockNumber,
            UnblockNumber
        };
        QIcon icon(Picture picture, int size = 40);
    } // namespace ribbonIcons

} // namespace venor
