/*
 * Closes the connection through the caller's handle, or otherwise through Qt's registry without
 * opening it, and then removes the name.
 */
#include "ConnectionRemoval.h"

#include "Database.h"

#include <QSqlDatabase>

namespace venor
{

    void closeAndRemoveConnection(const QString& connectionName, Database* handle)
    {
        if (handle) {
            handle->db().close();
            *handle = Database();
        } else if (QSqlDatabase::contains(connectionName)) {
            QSqlDatabase::database(connectionName, false).close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }

} // namespace venor
