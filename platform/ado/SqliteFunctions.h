#pragma once

// What every SQLite connection of the program gets beyond the library's
// own: lower() folding every letter as Driver::lower does, as PostgreSQL's
// does. SQLite's own folds A-Z alone, so "É-0001" and "é-0001" would be
// two numbers to it. The function keeps the built-in's name, so the
// schema's indexes on lower(...) and the statements stay as written, and
// other programs can still open the database (with SQLite's own lower()).

class QSqlDatabase;
struct sqlite3;

namespace ado::sqlite {

// Adds the program's functions to db; the library's result code.
int addFunctions(sqlite3* db);

// The handle of an open session of Qt's SQLite driver, which must run on
// the libsqlite3 the program is linked with: the program calls that
// library with it. ado::Error when it is not there or not that library's.
sqlite3* handle(const QSqlDatabase& db);

} // namespace ado::sqlite
