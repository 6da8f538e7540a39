// Backup and restore of one database of the server: the entry points and
// their common checks. Each engine's part implements EngineBackup and is
// chosen by the connection's driver. SQLite: the backup a copy of the
// database file under a read transaction, the restore through the
// library's online backup (backup/SqliteBackup.cpp); PostgreSQL through
// pg_dump and pg_restore (backup/PgTools.cpp, PgBackup.cpp), a restore
// filling a new database beside the live one and swapping the two names in
// one transaction (backup/PgRestore.cpp). Both take the database's lock
// (backup/DatabaseLock.cpp).

#include "Backup.h"

#include "Admin.h"
#include "EngineBackup.h"
#include "backup/Internal.h"

#include "../ado/Dialect.h"

namespace server::admin {

using namespace detail;

namespace {

void checkDatabase(ado::Connection& master, const QString& database)
{
    if (!master.isOpen())
        fail(QStringLiteral("Az adatbázis-kapcsolat le van zárva; a művelet nem hajtható végre."));
    if (!ado::Dialect::isValidIdentifier(database))
        fail(QStringLiteral("Érvénytelen adatbázisnév: \"%1\"").arg(database));
    if (!databaseExists(master, database))
        fail(QStringLiteral("Az adatbázis nem létezik: %1").arg(database));
}

// An error raised by the engine itself, with its own words as the
// description, is told in ours; the engine's words go to the detail.
[[noreturn]] void inOurWords(const ado::Error& e, const QString& what)
{
    if (e.source() == kSource || e.detail().isEmpty() || !e.detail().startsWith(e.description()))
        throw e;
    throw ado::Error(what, kSource, e.nativeError(), e.detail());
}

DatabaseLock::Kind lockKind(const ado::Connection& master)
{
    static const DatabaseLock::Kind file = DatabaseLock::File, advisory = DatabaseLock::Advisory;
    return master.driver().pick(file, advisory);
}

} // namespace


void backup(ado::Connection& master, const QString& database, const QString& file, const BackupProgress& progress)
{
    checkDatabase(master, database);
    clearRestoreLeftovers(master);
    const DatabaseLock lock(master, database, DatabaseLock::Backup, lockKind(master));
    try {
        engineBackup(master).backup(master, database, file, progress);
    } catch (const ado::Error& e) {
        inOurWords(e, QStringLiteral("A(z) %1 adatbázis mentése nem sikerült.").arg(database));
    }
}

BackupInfo checkBackup(ado::Connection& master, const QString& file, const QString& database)
{
    if (!QFileInfo(file).isFile())
        fail(QStringLiteral("A mentésfájl nem található: %1").arg(file));
    return engineBackup(master).check(master, file, database);
}

void restore(ado::Connection& master, const QString& database, const QString& file, const BackupProgress& progress)
{
    restore(master, database, file, BackupInfo(), progress);
}

void restore(ado::Connection& master, const QString& database, const QString& file, const BackupInfo& checked,
             const BackupProgress& progress)
{
    checkDatabase(master, database);
    if (master.databaseName().compare(database, Qt::CaseInsensitive) == 0)
        fail(QStringLiteral("A(z) \"%1\" adatbázis nem tölthető vissza, amíg ez a kapcsolat rajta áll.").arg(database));
    if (!QFileInfo(file).isFile())
        fail(QStringLiteral("A mentésfájl nem található: %1").arg(file));
    const EngineBackup& engine = engineBackup(master);
    engine.admitRestore(master, database, file);
    const DatabaseLock lock(master, database, DatabaseLock::Restore, lockKind(master));
    try {
        removeStalePartials(QFileInfo(file).absolutePath());
        engine.restore(master, database, file, checked, progress);
    } catch (const ado::Error& e) {
        inOurWords(e, QStringLiteral("A(z) %1 adatbázis visszatöltése nem sikerült.").arg(database));
    }
}

QString companyName(ado::Connection& master, const QString& database)
{
    checkDatabase(master, database);
    auto cn = master.connectionTo(database);
    cn->open();
    QString name;
    try {
        name = cn->execute(QStringLiteral("select vallnev from x_vallalat order by 1 limit 1")).value(0).toString();
    } catch (const ado::Error&) {
    }
    cn->close();
    return name;
}

void clearRestoreLeftovers(ado::Connection& master)
{
    if (!master.isOpen() || master.inTransaction())
        return;
    // Clearing is no part of the caller's work: a failure waits for the next.
    try {
        engineBackup(master).clearLeftovers(master);
    } catch (const ado::Error&) {
    }
}

bool isRestoreWorkDatabase(const QString& name)
{
    return workName().match(name).hasMatch();
}

} // namespace server::admin
