#pragma once

#include "../ado/Connection.h"

#include <functional>

namespace server::admin {

// Percent done, 0 to 100; 100 is reported once, when the work is complete.
using BackupProgress = std::function<void(int percent)>;

// A backup of a database of the server of master into file. SQLite: the
// database file copied page by page through the online backup; PostgreSQL:
// a pg_dump archive (custom format). The backup is written under a
// temporary name beside file and renamed when complete, so a failure leaves
// no file and an older backup of the same name as it was.
void backup(ado::Connection& master, const QString& database, const QString& file,
            const BackupProgress& progress = {});

// What a backup file holds, read without changing anything.
struct BackupInfo {
    ado::Engine engine = ado::Engine::None;
    int schemaVersion = 0;
};

// Checks that file is a backup of this engine, of this system and of a
// schema version this program knows; ado::Error with the reason otherwise.
BackupInfo checkBackup(ado::Connection& master, const QString& file);

// Puts the backup in file back into the database, after checkBackup.
// SQLite: copied into the live database in one write, so another reader
// sees the old or the new database whole; PostgreSQL: pg_restore in one
// transaction, refused while other sessions use the database. An older
// schema is brought up to date afterwards. The connection master itself
// must not be on the database.
void restore(ado::Connection& master, const QString& database, const QString& file,
             const BackupProgress& progress = {});

} // namespace server::admin
