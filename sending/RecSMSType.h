#pragma once

#include <QDateTime>
#include <QString>

namespace venor
{

    // One received message as the zerev service describes it. A missing From or Body reads as
    // empty text; Date is invalid when the service sent none.
    struct RecSMSType
    {
        int ID = 0;
        QString From;
        QDateTime Date;
        QString Body;
    };

} // namespace venor
