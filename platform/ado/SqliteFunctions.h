#pragma once

// What every SQLite connection of the program gets beyond the library's
// own: the program's folding of letters (Driver::folded), under a name of
// its own. SQLite's lower() folds A-Z alone, so "É-0001" and "é-0001"
// would be two numbers to it; and an index built by one folding and
// written by another goes silently apart. Another program opening the
// database reads it as it is, but a write that touches an index on the
// folding, and pragma integrity_check, fail with "unknown function".

class QSqlDatabase;
struct sqlite3;

namespace ado::sqlite {

// Adds the program's functions to db; the library's result code.
int addFunctions(sqlite3* db);
// The folding also under the name lower(), as schema version 8 built its
// indexes with it: for reading such a database's indexes as they were
// built (the check of a backup); the library's result code.
int addFoldingAsLower(sqlite3* db);

// The handle of an open session of Qt's SQLite driver, which must run on
// the libsqlite3 the program is linked with: the program calls that
// library with it. ado::Error when it is not there or not that library's.
sqlite3* handle(const QSqlDatabase& db);

} // namespace ado::sqlite
