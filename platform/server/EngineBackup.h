#pragma once

// The backup, check and restore of one engine, as Backup.h's entry points
// hand them on: each engine's backup files implement it, and the entry
// points choose the engine's part from the connection's driver,
//   master.driver().pick(sqliteBackup(), postgresBackup())
// so that no entry point tests the engine.

#include "Backup.h"

namespace server::admin {

class EngineBackup {
public:
    virtual ~EngineBackup() = default;
    virtual void backup(ado::Connection& master, const QString& database, const QString& file,
                        const BackupProgress& progress) const = 0;
    virtual BackupInfo check(ado::Connection& master, const QString& file, const QString& database) const = 0;
    // Before the restore takes the database's lock: the engine's refusals
    // (the live file itself, missing rights).
    virtual void admitRestore(ado::Connection& master, const QString& database, const QString& file) const = 0;
    // Checks file again unless checked still holds for it, then restores.
    virtual void restore(ado::Connection& master, const QString& database, const QString& file,
                         const BackupInfo& checked, const BackupProgress& progress) const = 0;
    // What restores cut short left behind, where the engine leaves any;
    // master is open and outside a transaction.
    virtual void clearLeftovers(ado::Connection& master) const = 0;
};

const EngineBackup& sqliteBackup();
const EngineBackup& postgresBackup();

inline const EngineBackup& engineBackup(const ado::Connection& master)
{
    return master.driver().pick(sqliteBackup(), postgresBackup());
}

} // namespace server::admin
