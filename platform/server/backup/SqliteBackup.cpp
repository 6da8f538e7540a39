// The SQLite backup and restore: the database file copied under a read
// transaction (the online backup for a database with a write-ahead log),
// the whole-file check of a backup, and the restore: the backup made ready
// in a staged copy, whose pages go into the live file through the online
// backup on the Qt driver's own handle; the SQLite part of EngineBackup.

#include "Digest.h"
#include "Internal.h"

#include "../EngineBackup.h"

#include "../Schema.h"

#include "../../ado/SqliteFunctions.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <cstring>
#include <ctime>
#include <sqlite3.h>
#include <sys/stat.h>

namespace server::admin::detail {

// Pages copied per step of the online backup: small enough for a smooth
// percentage, large enough that the steps cost nothing.
constexpr int kPagesPerStep = 2048;
// A locked database is tried again for this long (milliseconds).
constexpr int kBusyWaitMs = 30000;

// A result code of SQLite on db; the system's error number behind it where
// SQLite kept one.
WriteCause causeOfSqlite(sqlite3* db, int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return WriteCause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return WriteCause::NoRight;
    default:
        return db ? causeOfErrno(sqlite3_system_errno(db)) : WriteCause::Other;
    }
}

sqlite3* qtHandle(ado::Connection& cn)
{
    return ado::sqlite::handle(cn.sqlDatabase());
}

// The functions a connection of the program has (ado/SqliteFunctions.h),
// or another set of them.
void addFunctions(sqlite3* db, int (*add)(sqlite3*) = ado::sqlite::addFunctions)
{
    if (add(db) != SQLITE_OK)
        fail(QStringLiteral("Az SQLite adatbázis nem nyitható meg: a program SQLite-függvényei nem adhatók hozzá."),
             QString::fromUtf8(sqlite3_errmsg(db)));
}

class RawSqlite {
public:
    // why given: a failure to open is left there instead of raised.
    RawSqlite(const QString& file, int flags, QString* why = nullptr)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(db_);
            db_ = nullptr;
            if (why) {
                *why = text;
                return;
            }
            fail(QStringLiteral("Az adatbázisfájl nem nyitható meg: %1").arg(file), text);
        }
        sqlite3_busy_timeout(db_, kBusyWaitMs);
        addFunctions(db_);
    }
    bool isOpen() const { return db_ != nullptr; }
    ~RawSqlite() { sqlite3_close(db_); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;
    sqlite3* get() const { return db_; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

    // The first column of the first row as a number; false when there is
    // no row or the statement fails (why then holds the reason).
    bool scalar(const char* sql, qint64* out, QString* why) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
            *why = error();
            return false;
        }
        const int rc = sqlite3_step(st);
        const bool ok = rc == SQLITE_ROW;
        if (ok)
            *out = sqlite3_column_type(st, 0) == SQLITE_NULL ? 0 : sqlite3_column_int64(st, 0);
        else if (rc != SQLITE_DONE)
            *why = error();
        sqlite3_finalize(st);
        return ok;
    }

    // Every first column of the rows, one a line; false when the statement
    // fails (why then holds the reason).
    bool text(const char* sql, QString* out, QString* why) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
            *why = error();
            return false;
        }
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const bool ok = rc == SQLITE_DONE;
        if (!ok)
            *why = error();
        sqlite3_finalize(st);
        *out = rows.join(u'\n');
        return ok;
    }

private:
    sqlite3* db_ = nullptr;
};

// Pages read through a memory map instead of one read call each; a
// connection opened for the copy alone.
void mapFile(sqlite3* db)
{
    sqlite3_exec(db, "pragma mmap_size = 1073741824", nullptr, nullptr, nullptr);
}

// Copies every page of src into dest. The destination's write transaction
// stays open from the first step to the last, so its readers see the old
// database or the new one, never a mixture.
// A copy that could not write dest is told by refused (which raises), with
// the cause and SQLite's words.
using CopyRefused = std::function<void(WriteCause, const QString&)>;

void copyPages(sqlite3* dest, sqlite3* src, const BackupProgress& progress, const QString& busyText,
               const CopyRefused& refused)
{
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
    if (!b) {
        const int rc = sqlite3_errcode(dest);
        if (const WriteCause cause = causeOfSqlite(dest, rc); cause != WriteCause::Other)
            refused(cause, QString::fromUtf8(sqlite3_errmsg(dest)));
        fail(QStringLiteral("Az adatbázis másolása nem indítható."), QString::fromUtf8(sqlite3_errmsg(dest)));
    }
    int rc = SQLITE_OK;
    int last = -1;
    // The bound is the clock's, not a count of retries: a step may itself
    // wait in a busy handler.
    QElapsedTimer busy;
    for (;;) {
        rc = sqlite3_backup_step(b, kPagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (!busy.isValid())
                busy.start();
            if (busy.elapsed() >= kBusyWaitMs)
                break;
            sqlite3_sleep(50);
            continue;
        }
        busy.invalidate();
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        const int total = sqlite3_backup_pagecount(b);
        const int remaining = sqlite3_backup_remaining(b);
        int percent = total > 0 ? int(qint64(total - remaining) * 100 / total) : 100;
        if (rc != SQLITE_DONE)
            percent = qMin(percent, 99);
        if (rc == SQLITE_DONE)
            break;
        if (percent != last) {
            last = percent;
            report(progress, percent);
        }
    }
    const int sysErr = sqlite3_system_errno(dest);
    sqlite3_backup_finish(b);
    // A write that failed (a full disk) leaves the destination's journal
    // hot; the next read of the handle plays it back, so the database is
    // the old one on the disk too before anything is told.
    if (rc != SQLITE_DONE)
        sqlite3_exec(dest, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        fail(busyText);
    if (rc != SQLITE_DONE) {
        const QString words = QString::fromUtf8(sqlite3_errstr(rc));
        WriteCause cause = causeOfSqlite(nullptr, rc);
        if (cause == WriteCause::Other)
            cause = causeOfErrno(sysErr);
        if (cause != WriteCause::Other || (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN)
            refused(cause, sysErr != 0 ? words + QStringLiteral(" (") + systemWords(sysErr) + u')' : words);
        fail(QStringLiteral("Az adatbázis másolása nem sikerült."), words);
    }
}

// A read transaction of a raw handle, rolled back unless it was ended.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db) : db_(db) {}
    ~ReadTransaction()
    {
        if (open_)
            sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
    }
    // Begun and the shared lock taken (the first page read); false with
    // the engine's code in rc when the database is locked or unreadable.
    bool begin(int* rc)
    {
        *rc = sqlite3_exec(db_, "begin", nullptr, nullptr, nullptr);
        if (*rc != SQLITE_OK)
            return false;
        open_ = true;
        *rc = sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        return *rc == SQLITE_OK;
    }
    void end()
    {
        if (open_)
            sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        open_ = false;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

bool inWalMode(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "pragma journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    return wal;
}

// The database file of src written into path and synced, in long runs,
// while a read transaction of src holds the shared lock: with the rollback
// journal no connection writes the file meanwhile, so the copy is the
// database of one moment. The file is read through the connection's own
// descriptor (closing a second one would drop the process's locks on it).
// False, with nothing done, when src keeps a write-ahead log, whose pages
// are not all in the file, or when the file is not exactly the pages its
// header counts (the digest needs that length).
bool copyDatabaseFile(sqlite3* src, const TempTarget& target, const BackupProgress& progress)
{
    if (inWalMode(src))
        return false;
    ReadTransaction read(src);
    int rc = SQLITE_OK;
    if (!read.begin(&rc)) {
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            fail(QStringLiteral("Az adatbázist egy másik program zárolja; próbálja újra később!"));
        fail(QStringLiteral("Az adatbázis másolása nem sikerült."), QString::fromUtf8(sqlite3_errmsg(src)));
    }
    sqlite3_file* in = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(src, "main", SQLITE_FCNTL_FILE_POINTER, &in) != SQLITE_OK || !in || !in->pMethods
        || in->pMethods->xFileSize(in, &size) != SQLITE_OK)
        fail(QStringLiteral("Az adatbázis másolása nem sikerült: az adatbázisfájl nem olvasható."));
    QByteArray head(100, '\0');
    if (size < head.size() || in->pMethods->xRead(in, head.data(), int(head.size()), 0) != SQLITE_OK
        || headerLength(head) != size)
        return false;
    QFile out(target.path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        target.refuse(errno, out.errorString());
    const int runBytes = int(qMin<sqlite3_int64>(kBytesPerRun, qMax<sqlite3_int64>(size, 1)));
    RunDigests hash;
    int last = -1;
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = int(qMin<sqlite3_int64>(runBytes, size - at));
        // A run of its own for each read: the digest's threads hold the last ones.
        QByteArray run = hash.buffer(n);
        if (in->pMethods->xRead(in, run.data(), n, at) != SQLITE_OK)
            fail(QStringLiteral("Az adatbázis másolása nem sikerült: az adatbázisfájl nem olvasható."));
        if (out.write(run.constData(), n) != n)
            target.refuse(errno, out.errorString());
        hash.add(std::move(run));
        at += n;
        const int percent = qMin(99, int(at * 100 / size));
        if (percent != last && at < size) {
            last = percent;
            report(progress, percent);
        }
    }
    read.end();
    writeTrailer(out, size, hash.result(), target);
    if (::fsync(out.handle()) != 0)
        target.refuse(errno);
    closeWritten(out, target);
    return true;
}

void backupSqlite(ado::Connection& master, const QString& database, const QString& file,
                  const BackupProgress& progress)
{
    auto src = master.connectionTo(database);
    src->open();
    TempTarget target(file);
    sqlite3* from = qtHandle(*src);
    if (!copyDatabaseFile(from, target, progress)) {
        {
            QString why;
            RawSqlite dest(target.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &why);
            if (!dest.isOpen())
                target.refuse(causeOfWords(why), why);
            // A half-written temporary file is thrown away, never rolled back:
            // it needs no journal, and one sync at the end makes it durable.
            sqlite3_exec(dest.get(), "pragma journal_mode = off; pragma synchronous = off", nullptr, nullptr, nullptr);
            mapFile(from);
            copyPages(dest.get(), from, progress,
                      QStringLiteral("Az adatbázist egy másik program zárolja; próbálja újra később!"),
                      [&target](WriteCause cause, const QString& words) { target.refuse(cause, words); });
        }
        appendDigest(target);
        target.sync();
    }
    src->close();
    target.commit();
    report(progress, 100);
}

// The schema version whose indexes on lower() were built with the
// program's folding under that name (ado/SqliteFunctions.h).
constexpr int kProgramLowerVersion = 8;

// A check holds for a file last changed this long before the check began:
// a later write then gets a later change time even where file times are
// coarse (two seconds on FAT).
constexpr qint64 kStampMarginNs = 2'000'000'000;

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 nowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

BackupFileStamp stampOf(const QString& file)
{
    BackupFileStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return s;
    s.path = QFileInfo(file).absoluteFilePath();
    s.device = qint64(st.st_dev);
    s.inode = qint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedNs = nanoseconds(st.st_mtim);
    s.changedNs = nanoseconds(st.st_ctim);
    return s;
}

// The whole backup is read: its digest against its content, the schema
// version, then every page of every table and index, and every index
// against its table (integrity_check).
BackupInfo checkSqlite(const QString& file)
{
    const qint64 began = nowNs();
    const BackupFileStamp before = stampOf(file);
    const QByteArray start = fileStart(file, 16);
    if (isPgArchive(start))
        fail(QStringLiteral("A(z) %1 fájl PostgreSQL-kiszolgálón készült mentés; SQLite adatbázisba nem tölthető vissza.")
                 .arg(quoted(file)));
    if (!isSqliteFile(start))
        fail(QStringLiteral("A(z) %1 fájl nem SQLite adatbázis-mentés.").arg(quoted(file)));
    const Digest digest = storedDigest(file);
    if (digest == Digest::Damaged)
        damaged(file, QString(), QStringLiteral("A mentés tartalma eltér a mentéskor rögzített ellenőrzőösszegtől."));
    QString why;
    RawSqlite db(file, SQLITE_OPEN_READONLY, &why);
    if (!db.isOpen())
        damaged(file, why);
    qint64 n = 0;
    if (!db.scalar("select count(*) from sqlite_master where type = 'table' and lower(name) = 'x_schemaver'", &n, &why))
        damaged(file, why);
    if (n == 0)
        fail(notOurs(file));
    qint64 version = 0;
    if (!db.scalar("select max(verzio) from x_schemaver", &version, &why))
        damaged(file, why);
    if (version <= 0)
        fail(notOurs(file));
    if (version > schemaVersion())
        fail(tooNew(file, int(version)));
    // Cut at its last page, or its digest taken off: what the pages say can
    // no longer be trusted, the version included.
    if (digest == Digest::None && version >= kFirstDigestedVersion)
        damaged(file, QString(),
                QStringLiteral("A mentés végéről hiányzik az ellenőrzőösszeg, amelyet a program minden mentése "
                               "tartalmaz (a fájl csonka, vagy utólag módosították)."));
    // The indexes on lower() are checked with the lower() they were built
    // with: version 8's with the program's folding, an earlier version's
    // with SQLite's own (the upgrade after the restore drops them).
    if (version == kProgramLowerVersion)
        addFunctions(db.get(), ado::sqlite::addFoldingAsLower);
    mapFile(db.get());
    QString found;
    if (!db.text("pragma integrity_check", &found, &why))
        damaged(file, why);
    if (found != QLatin1String("ok"))
        damaged(file, found);
    BackupInfo info;
    info.schemaVersion = int(version);
    QString company;
    if (db.text("select vallnev from x_vallalat order by 1 limit 1", &company, &why))
        info.company = company;
    info.made = QFileInfo(file).lastModified();
    if (!before.path.isEmpty() && before.changedNs + kStampMarginNs < began && stampOf(file) == before)
        info.checked = before;
    return info;
}

// The check handed over, made on engine, holds for file as it stands now.
bool stillAsChecked(const BackupInfo& checked, const QString& file, ado::Engine engine)
{
    return checked.engine == engine && !checked.checked.path.isEmpty() && stampOf(file) == checked.checked;
}

// The share of a restore's progress that the staged copy takes: a copy of
// the file's bytes, far quicker than the page copy into the live database.
constexpr int kStagedPercent = 10;

// progress from..to for a part reporting 0..100.
BackupProgress partOf(const BackupProgress& progress, int from, int to)
{
    if (!progress)
        return progress;
    return [progress, from, to](int percent) { progress(from + percent * (to - from) / 100); };
}

// The backup's pages (without the digest after them) written into the
// staged file, in long runs through the kernel's copy where it has one.
void stageBackup(const QString& file, const StagedCopy& staged, const QString& database, const BackupProgress& progress)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A(z) %1 mentés nem olvasható; az adatbázis nem változott.").arg(quoted(file)),
             in.errorString());
    const qint64 pageSize = headerPageSize(in.read(100));
    const qint64 size = pageSize > 0 ? in.size() / pageSize * pageSize : in.size();
    const int out = ::open(QFile::encodeName(staged.file()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const auto refused = [&](int err) {
        if (out >= 0)
            ::close(out);
        refuseRestore(database, file, causeOfErrno(err), staged.file() + QStringLiteral(": ") + systemWords(err));
    };
    if (out < 0)
        refused(errno);
    constexpr qint64 kRun = 16 * kBytesPerRun;
    bool kernelCopy = true;
    QByteArray buffer;
    int last = -1;
    for (qint64 at = 0; at < size;) {
        const qint64 want = qMin(kRun, size - at);
        ssize_t n = -1;
        if (kernelCopy) {
            loff_t from = at, to = at;
            n = ::copy_file_range(in.handle(), &from, out, &to, size_t(want), 0);
            // A file system or kernel without it: the plain copy.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            buffer.resize(int(want));
            n = ::pread(in.handle(), buffer.data(), size_t(want), at);
            if (n > 0) {
                const ssize_t written = ::pwrite(out, buffer.constData(), size_t(n), at);
                // A short write: the disk took no more.
                if (written != n)
                    refused(written < 0 ? errno : ENOSPC);
            }
        }
        if (n < 0)
            refused(errno);
        if (n == 0)
            fail(QStringLiteral("A(z) %1 mentés nem olvasható végig; az adatbázis nem változott.").arg(quoted(file)));
        at += n;
        const int percent = int(at * 100 / size);
        if (percent != last) {
            last = percent;
            report(progress, percent);
        }
    }
    if (::close(out) != 0) {
        const int err = errno;
        refuseRestore(database, file, causeOfErrno(err), staged.file() + QStringLiteral(": ") + systemWords(err));
    }
}

// The backup copied into a staged file of the restore's own and made ready
// there (its kept opening balances forgotten, an earlier version upgraded),
// then that file's pages copied into the live database in one write
// transaction: a kill leaves the old database whole or the new one whole
// and ready, and a failure before the last copy leaves the live file as it was.
void restoreSqlite(ado::Connection& master, const QString& database, const QString& file, const BackupInfo& info,
                   const BackupProgress& progress)
{
    const QString folder = QDir(master.dataSource().trimmed()).absolutePath();
    removeStaleStagedCopies(folder);
    const StagedCopy staged(folder, database, file);
    stageBackup(file, staged, database, partOf(progress, 0, kStagedPercent));
    {
        auto cn = master.connectionTo(database);
        cn->setProviderProperty(QStringLiteral("Data Source"), staged.folder());
        // Nobody else opens the copy; the bound holds all the same.
        cn->setCommandTimeout(kBusyWaitMs / 1000);
        cn->open();
        // A copy thrown away on any failure: no journal on the disk, no sync.
        cn->execute(QStringLiteral("pragma journal_mode = memory"));
        cn->execute(QStringLiteral("pragma synchronous = off"));
        makeRestoredReady(*cn, info, database, file);
        cn->close();
    }
    {
        auto dest = master.connectionTo(database);
        dest->open();
        RawSqlite src(staged.file(), SQLITE_OPEN_READWRITE);
        sqlite3* to = qtHandle(*dest);
        // The restore's own bound, not the command timeout (0: without end),
        // holds for a reader of the live database.
        sqlite3_busy_timeout(to, 0);
        mapFile(to);
        mapFile(src.get());
        copyPages(to, src.get(), partOf(progress, kStagedPercent, 100),
                  QStringLiteral("A(z) %1 adatbázis nem tölthető vissza: egy másik kapcsolat (ablak vagy program) "
                                 "%2 másodperc után is olvassa. Zárja be a cég ablakait a többi programban, és "
                                 "próbálja újra! Az adatbázis nem változott.")
                      .arg(database)
                      .arg(kBusyWaitMs / 1000),
                  [&](WriteCause cause, const QString& words) { refuseRestore(database, file, cause, words); });
        dest->close();
    }
    report(progress, 100);
}

// A file that is the live database itself (its path, a link to it): no
// backup, and a copy of it into itself would wait on its own lock.
void refuseLiveFile(ado::Connection& master, const QString& database, const QString& file)
{
    const QString live = QDir(QDir(master.dataSource().trimmed()).absolutePath()).filePath(database + QStringLiteral(".sqlite"));
    struct stat a {}, b {};
    if (::stat(QFile::encodeName(live).constData(), &a) != 0 || ::stat(QFile::encodeName(file).constData(), &b) != 0)
        return;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        fail(QStringLiteral("A(z) %1 fájl nem mentés, hanem maga a(z) %2 cég saját, élő adatbázisa, ezért nem tölthető "
                            "vissza; az adatbázis nem változott. Válasszon egy mentésfájlt!")
                 .arg(quoted(file), database));
}

} // namespace server::admin::detail

namespace server::admin {

namespace {

using namespace detail;

class SqliteEngineBackup final : public EngineBackup {
public:
    void backup(ado::Connection& master, const QString& database, const QString& file,
                const BackupProgress& progress) const override
    {
        backupSqlite(master, database, file, progress);
    }
    BackupInfo check(ado::Connection& master, const QString& file, const QString& database) const override
    {
        if (!database.isEmpty())
            refuseLiveFile(master, database, file);
        BackupInfo info = checkSqlite(file);
        info.engine = master.driver().engine();
        return info;
    }
    void admitRestore(ado::Connection& master, const QString& database, const QString& file) const override
    {
        refuseLiveFile(master, database, file);
    }
    void restore(ado::Connection& master, const QString& database, const QString& file, const BackupInfo& checked,
                 const BackupProgress& progress) const override
    {
        const BackupInfo info = stillAsChecked(checked, file, master.driver().engine()) ? checked : checkSqlite(file);
        restoreSqlite(master, database, file, info, progress);
    }
    // The staged copies of restores cut short.
    void clearLeftovers(ado::Connection& master) const override
    {
        removeStaleStagedCopies(QDir(master.dataSource().trimmed()).absolutePath());
    }
};

} // namespace

const EngineBackup& sqliteBackup()
{
    static const SqliteEngineBackup b;
    return b;
}

} // namespace server::admin
