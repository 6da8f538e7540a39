// The program's SQLite functions as a loadable extension, for the SQLite
// shell of the tests (".load <this file>"): what the shell writes into a
// company's tables then goes into the indexes on the folding as the
// program's own writes do.

#include "platform/ado/SqliteFunctions.h"

#include <sqlite3.h>

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** error,
                                                                              const sqlite3_api_routines*)
{
    const int rc = ado::sqlite::addFunctions(db);
    if (rc != SQLITE_OK && error)
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    return rc;
}
