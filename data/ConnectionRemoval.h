#pragma once

#include <QString>

namespace venor
{

    class Database;

    // Closes the named connection and removes it from Qt's list of connections. handle, the caller's
    // own copy when it keeps one, is closed and let go of first: a removed connection must have no
    // handle left. A name that is no connection does nothing.
    void closeAndRemoveConnection(const QString& connectionName, Database* handle = nullptr);

} // namespace venor
