#pragma once

#include <QString>
#include <QVariantMap>

namespace venor
{

    // A statement of the feature with the values to bind by name.
    struct SqlStatement
    {
        QString sql;
        QVariantMap binds;
    };

} // namespace venor
