#pragma once

// Backup, check and restore of one database of the server: the entry points.

#include "../ado/Connection.h"

#include <QDateTime>

#include <functional>

namespace server::admin {

// Percent done, 0 to 100; 100 is reported once, when the work is complete.
using BackupProgress = std::function<void(int percent)>;

// A backup of a database of the server of master into file. SQLite: the
// database file copied in long runs under a read transaction (through the
// online backup, page by page, for a database with a write-ahead log),
// synced once at the end, with the SHA-256 digest of the database written
// after its last page (the file stays an ordinary SQLite database, and a
// copy of it keeps the digest); PostgreSQL:
// a pg_dump archive (custom format). The backup is written under a
// temporary name beside file (".<name>.<pid>-<hex>@<host>.tmp") and
// renamed when complete, so a failure leaves no file and an older backup of
// the same name as it was; partial backups of this computer whose process
// is gone are removed first. Refused at once, in Hungarian, while a
// restore of the database runs. A file that cannot be written is refused
// naming the chosen file and the cause (the disk full, no right to write,
// the folder missing), the system's or the tool's words in the detail.
void backup(ado::Connection& master, const QString& database, const QString& file,
            const BackupProgress& progress = {});

// The file as it stood when it was checked whole: where it lies, its
// size, and its modification and change times (the change time moves with
// every write, and cannot be set back).
struct BackupFileStamp {
    QString path;
    qint64 device = -1;
    qint64 inode = -1;
    qint64 size = -1;
    qint64 modifiedNs = -1;
    qint64 changedNs = -1;
    bool operator==(const BackupFileStamp&) const = default;
};

// What a backup file holds, read without changing anything.
struct BackupInfo {
    ado::Engine engine = ado::Engine::None;
    int schemaVersion = 0;
    // SQLite: the file as checkBackup read it whole; empty when the file
    // changed while it was read or less than two seconds before.
    BackupFileStamp checked;
    // The company the backup holds (x_vallalat), and when the backup was
    // made (PostgreSQL: as the archive says; SQLite: when the file was
    // written); empty or invalid when the file does not say.
    QString company;
    QDateTime made;
};

// Checks that file is a backup of this engine, of this system and of a
// schema version this program knows; ado::Error with the reason otherwise.
// SQLite: the digest against the content (only a backup of schema version
// 4 or earlier may have none; one of a later version without it is
// damaged), then the whole integrity_check, indexes against their tables.
// database given (SQLite): a file that is that database's own live file
// (the same path, a symbolic or a hard link) is refused.
BackupInfo checkBackup(ado::Connection& master, const QString& file, const QString& database = QString());

// Puts the backup in file back into the database, after checkBackup
// (SQLite: every page of the backup is read before anything is written).
// SQLite: copied into the live database through the online backup in one
// write, so a reader or a kill sees the old or the new database whole.
// One restore of a database at a time, on both engines: a second one is
// refused at once in Hungarian, as is one while a backup of it runs.
// SQLite: a reader that keeps the database is waited for about 30 seconds,
// whatever the command timeout, then the restore is refused with nothing
// changed; the live file itself (or a link to it) is refused as the backup.
// PostgreSQL: refused first, in Hungarian, when the login does not own the
// database, may not create databases, or may not carry over one of its
// settings (another role's, or one that only a superuser may set), and
// while other sessions use it;
// pg_restore fills a new database beside it in one transaction (made with
// the live one's owner, collation, connection limit and access rights, its
// settings carried over before the swap), then the two swap
// names in one transaction and the old one is dropped, so the database
// holds exactly the backup, or on a failure exactly what it held. An older
// schema is brought up to date. The connection master itself must not be
// on the database.
void restore(ado::Connection& master, const QString& database, const QString& file,
             const BackupProgress& progress = {});

// The same, handed what checkBackup found in file. SQLite: the whole-file
// check is not run again while the file stands as it was checked (the same
// file, size, modification and change time); a file changed since is
// checked again. PostgreSQL: the backup is always checked again.
void restore(ado::Connection& master, const QString& database, const QString& file, const BackupInfo& checked,
             const BackupProgress& progress = {});

// The company's name in a database of the server (x_vallalat); empty when
// it has none.
QString companyName(ado::Connection& master, const QString& database);

// PostgreSQL: the databases that restores cut short left behind (a new one
// half filled, or the replaced company not yet dropped, their sessions
// ended or the server stopped), cleared at the program's start and as soon
// as the server answers again: at the next backup, restore or listing of
// its databases. One that a session still holds is left; a failure is not
// raised (the next try clears it). Nothing on SQLite.
void clearRestoreLeftovers(ado::Connection& master);

// The name of a database that a PostgreSQL restore works in (the new one
// while it is filled, the replaced one until it is dropped); not a company,
// never listed, and no company may take such a name.
bool isRestoreWorkDatabase(const QString& name);

} // namespace server::admin
