// A loadable extension that gives the sqlite3 shell the server functions of the office database,
// so the shell can run the program's own selection statements as a baseline.
#include "SqliteFunctions.h"

#include <sqlite3.h>

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const void*)
{
    return venor::registerSqliteFunctions(static_cast<void*>(db));
}
