// What the files of backup and restore share among themselves: raising a
// refusal and telling its cause, the temporary file of a backup, and the
// functions behind each engine's EngineBackup (EngineBackup.h). Not for
// use outside them.
#pragma once

#include "../Backup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace server::admin::detail {

inline const QString kSource = QStringLiteral("server::admin::backup");

[[noreturn]] void fail(const QString& text);
// The engine's or a tool's own text goes to the detail, never into the
// sentence the operator reads.
[[noreturn]] void fail(const QString& text, const QString& detail);

inline void report(const BackupProgress& progress, int percent)
{
    if (progress)
        progress(percent);
}

// ---- Refusals (Refusals.cpp) ----

// Why a file or a database could not be written: from the system's error
// number, or where there is none from the engine's or a tool's own words.
enum class WriteCause { Other, DiskFull, NoRight, NoFolder };

WriteCause causeOfErrno(int err);
// The words as the tools write them (LC_MESSAGES=C) and as SQLite does.
WriteCause causeOfWords(const QString& words);
QString systemWords(int err);
// A backup that could not be written, told by the file the operator chose.
[[noreturn]] void refuseBackup(const QString& file, WriteCause cause, const QString& words);
// A restore that could not write the company's database.
[[noreturn]] void refuseRestore(const QString& database, const QString& file, WriteCause cause, const QString& words);

QByteArray fileStart(const QString& file, int bytes);
bool isSqliteFile(const QByteArray& start);
bool isPgArchive(const QByteArray& start);
// The file's name in double quotes, as the sentences name a backup.
QString quoted(const QString& file);
QString tooNew(const QString& file, int version);
QString notOurs(const QString& file);
// The refusal of a damaged backup; what the engine found goes to the detail.
[[noreturn]] void damaged(const QString& file, const QString& engineText, const QString& reason = QString());

// ---- Temporary files and leftovers (TempFiles.cpp) ----

// This computer in the name of a partial backup: [A-Za-z0-9-] only.
QString hostTag();
// Partial backups of this computer in folder whose process is gone.
void removeStalePartials(const QString& folder);

// The backup under construction: a temporary file beside the target,
// removed unless it was put in the target's place.
class TempTarget {
public:
    // The temporary file is made at once (empty, private to the user), so
    // a folder that is missing or takes no file is told before any work.
    explicit TempTarget(const QString& file) : file_(QFileInfo(file).absoluteFilePath())
    {
        const QFileInfo fi(file_);
        if (!fi.absoluteDir().exists())
            refuseBackup(file_, WriteCause::NoFolder, systemWords(ENOENT));
        removeStalePartials(fi.absolutePath());
        tmp_ = fi.absoluteDir().filePath(QStringLiteral(".%1.%2-%3@%4.tmp")
                                             .arg(fi.fileName())
                                             .arg(QCoreApplication::applicationPid())
                                             .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16,
                                                  QLatin1Char('0'))
                                             .arg(hostTag()));
        const int fd = ::open(QFile::encodeName(tmp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            refuse(errno);
        ::close(fd);
    }
    ~TempTarget()
    {
        if (!done_)
            QFile::remove(tmp_);
    }
    QString path() const { return tmp_; }
    QString file() const { return file_; }
    // Writing failed with the system's error number err; words, when
    // given, are the engine's or the library's instead of the system's.
    [[noreturn]] void refuse(int err, const QString& words = QString()) const
    {
        const WriteCause cause = causeOfErrno(err);
        refuse(cause != WriteCause::Other ? cause : causeOfWords(words), err != 0 ? systemWords(err) : words);
    }
    [[noreturn]] void refuse(WriteCause cause, const QString& words) const
    {
        QString said = words;
        refuseBackup(file_, cause, said.replace(tmp_, file_));
    }
    // The temporary file on the disk before it takes the target's name.
    void sync()
    {
        QFile f(tmp_);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
            refuse(errno);
    }
    void commit()
    {
        // rename(2) replaces an older backup of the name in one step.
        if (std::rename(QFile::encodeName(tmp_).constData(), QFile::encodeName(file_).constData()) != 0)
            refuse(errno);
        done_ = true;
    }

private:
    QString file_;
    QString tmp_;
    bool done_ = false;
};

// A written file closed, its buffered bytes and the close itself checked.
void closeWritten(QFile& f, const TempTarget& target);

// The restore's own copy of an SQLite backup: a private folder (0700)
// beside the live database, ".<database>.sqlite.<pid>-<6 hex>@<host>.visszatoltes",
// holding <database>.sqlite (0600), where the backup is made ready before
// its pages go into the live file. The chooser lists only the folder's
// files, so it is never taken for a company. Removed with all in it when
// destroyed; one left by a restore cut short goes at a later restore.
class StagedCopy {
public:
    // Made at once; a folder that takes none is told as a restore of
    // database from backupFile refused, the database unchanged.
    StagedCopy(const QString& dataFolder, const QString& database, const QString& backupFile);
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;
    // The data folder of a connection on the copy (its database has the live one's name).
    QString folder() const { return folder_; }
    QString file() const { return file_; }

private:
    QString folder_;
    QString file_;
};

// Staged copies in dataFolder of restores of this computer whose process is gone.
void removeStaleStagedCopies(const QString& dataFolder);

// ---- The restored database made ready (Restored.cpp) ----

// The restored copy of a backup, on cn, before it takes the live
// database's place: its kept opening balances forgotten (the next run sums
// them once from its journal), an earlier version upgraded (which forgets
// them too). A failure is told as a restore of database from file that
// changed nothing.
void makeRestoredReady(ado::Connection& cn, const BackupInfo& info, const QString& database, const QString& file);

// ---- SQLite (SqliteBackup.cpp) ----

void backupSqlite(ado::Connection& master, const QString& database, const QString& file,
                  const BackupProgress& progress);
// The whole backup read: digest, schema version, integrity_check.
BackupInfo checkSqlite(const QString& file);
// The check handed over, made on engine, holds for file as it stands now.
bool stillAsChecked(const BackupInfo& checked, const QString& file, ado::Engine engine);
void restoreSqlite(ado::Connection& master, const QString& database, const QString& file, const BackupInfo& info,
                   const BackupProgress& progress);
// A file that is the live database itself (its path, a link to it) is refused.
void refuseLiveFile(ado::Connection& master, const QString& database, const QString& file);

// ---- PostgreSQL tools (PgTools.cpp) ----

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QStringList errors;   // the tool's own error lines
};

QString pgTool(const char* name);
// Server address and user of the connection as the tools take them.
QStringList pgConnectionArgs(const ado::Connection& master);
// The environment of one run of a tool, the password in it alone.
QProcessEnvironment toolEnvironment(const QString& password);
// A line handler reporting tables done up to 99.
std::function<void(const QString&)> tableProgress(const QString& marker, int tables, const BackupProgress& progress);
// Runs a tool to its end; each line it writes to stderr goes to onLine.
ToolRun runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                const std::function<void(const QString&)>& onLine = {});
// pg_dump refuses a newer server; said before it runs.
void checkToolVersion(ado::Connection& master, const QString& dump);
// The tool's error lines without its name in front.
QString toolText(const ToolRun& r);
// A tool's failure: our sentence, with the tool's own lines in the detail.
[[noreturn]] void toolFailed(const QString& what, const ToolRun& r, int maxLines = 6);

// ---- PostgreSQL backup and archive check (PgBackup.cpp) ----

void backupPg(ado::Connection& master, const QString& database, const QString& file, const BackupProgress& progress);
BackupInfo checkPg(const QString& file, int* tableCount);

// ---- PostgreSQL restore (PgRestore.cpp) ----

// "vidrol_uj_<pid>_<6 hex>" and "vidrol_regi_<pid>_<6 hex>".
const QRegularExpression& workName();
void requireRestoreRights(ado::Connection& master, const QString& database);
void restorePg(ado::Connection& master, const QString& database, const QString& file, const BackupInfo& info,
               int tables, const BackupProgress& progress);
// What restores cut short left; force: sessions on them are ended.
void clearLeftovers(ado::Connection& master, bool force);

// ---- The database lock (DatabaseLock.cpp) ----

// A session on the maintenance database, where the advisory locks are taken.
std::unique_ptr<ado::Connection> lockSession(const ado::Connection& master);

// One restore of a database at a time, and no backup of it while it runs;
// backups of it beside each other. Held until destroyed or the process ends.
class DatabaseLock {
public:
    enum Use { Restore, Backup };
    // File: flock(2) on a hidden file beside the database in the data folder
    // (SQLite); Advisory: an advisory lock on the database's name in the
    // maintenance database (PostgreSQL).
    enum Kind { File, Advisory };
    DatabaseLock(ado::Connection& master, const QString& database, Use use, Kind kind);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    bool takeFile(ado::Connection& master, const QString& database, Use use);
    bool takeAdvisory(ado::Connection& master, const QString& database, Use use);
    void release();
    int fd_ = -1;
    std::unique_ptr<ado::Connection> cn_;
    int key_ = 0;
};

} // namespace server::admin::detail
