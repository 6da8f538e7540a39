// Backup and restore of one database of the server. SQLite: the backup a
// copy of the database file under a read transaction, the restore through
// the library's online backup on the Qt driver's own handle; PostgreSQL through
// pg_dump and pg_restore, started with argument lists and given the
// password only in their own environment. A PostgreSQL restore fills a new
// database beside the live one and swaps the two names in one transaction.

#include "Backup.h"

#include "Admin.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <openssl/evp.h>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <limits>
#include <sqlite3.h>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace server::admin {

namespace {

const QString kSource = QStringLiteral("server::admin::backup");

// Pages copied per step of the online backup: small enough for a smooth
// percentage, large enough that the steps cost nothing.
constexpr int kPagesPerStep = 2048;
// A locked database is tried again for this long (milliseconds).
constexpr int kBusyWaitMs = 30000;

[[noreturn]] void fail(const QString& text)
{
    throw ado::Error(text, kSource);
}

// The engine's or a tool's own text goes to the detail, never into the
// sentence the operator reads.
[[noreturn]] void fail(const QString& text, const QString& detail)
{
    throw ado::Error(text, kSource, 0, detail.trimmed());
}

void report(const BackupProgress& progress, int percent)
{
    if (progress)
        progress(percent);
}

// Why a file or a database could not be written: from the system's error
// number, or where there is none from the engine's or a tool's own words.
enum class WriteCause { Other, DiskFull, NoRight, NoFolder };

WriteCause causeOfErrno(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteCause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return WriteCause::NoRight;
    case ENOENT:
    case ENOTDIR:
        return WriteCause::NoFolder;
    default:
        return WriteCause::Other;
    }
}

// The words as the tools write them (LC_MESSAGES=C) and as SQLite does.
WriteCause causeOfWords(const QString& words)
{
    static const struct {
        const char* text;
        WriteCause cause;
    } known[] = {
        {"No space left on device", WriteCause::DiskFull}, {"Disk quota exceeded", WriteCause::DiskFull},
        {"disk is full", WriteCause::DiskFull},            {"could not extend file", WriteCause::DiskFull},
        {"Read-only file system", WriteCause::NoRight},    {"Permission denied", WriteCause::NoRight},
        {"Operation not permitted", WriteCause::NoRight},  {"readonly database", WriteCause::NoRight},
        {"No such file or directory", WriteCause::NoFolder},
    };
    for (const auto& k : known)
        if (words.contains(QLatin1String(k.text), Qt::CaseInsensitive))
            return k.cause;
    return WriteCause::Other;
}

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

QString systemWords(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A backup that could not be written, told by the file the operator chose
// (never the temporary one); the system's or the tool's words go to the
// detail, with the file's whole path.
[[noreturn]] void refuseBackup(const QString& file, WriteCause cause, const QString& words)
{
    const QFileInfo fi(file);
    const QString head = QStringLiteral("A(z) \"%1\" mentés nem készült el a(z) %2 mappában: ")
                             .arg(fi.fileName(), QDir::toNativeSeparators(fi.absolutePath()));
    QString why;
    switch (cause) {
    case WriteCause::DiskFull:
        why = QStringLiteral("megtelt a lemez. Szabadítson fel helyet, vagy válasszon másik mappát!");
        break;
    case WriteCause::NoRight:
        why = QStringLiteral("a mappába nincs joga írni, vagy a mappa írásvédett. Válasszon másik mappát!");
        break;
    case WriteCause::NoFolder:
        why = QStringLiteral("a mappa nem létezik. Válasszon létező mappát!");
        break;
    case WriteCause::Other:
        why = QStringLiteral("a fájl nem írható.");
        break;
    }
    fail(head + why + QStringLiteral(" Az esetleges korábbi, azonos nevű mentés nem változott."),
         QDir::toNativeSeparators(fi.absoluteFilePath()) + QStringLiteral(": ") + words.trimmed());
}

// A restore that could not write the company's database, told by the
// company's database and the backup.
[[noreturn]] void refuseRestore(const QString& database, const QString& file, WriteCause cause, const QString& words)
{
    QString why;
    switch (cause) {
    case WriteCause::DiskFull:
        why = QStringLiteral("megtelt a lemez, amelyen az adatbázis van. Szabadítson fel helyet, és próbálja újra!");
        break;
    case WriteCause::NoRight:
        why = QStringLiteral("az adatbázis mappájába nincs joga írni, vagy a mappa írásvédett.");
        break;
    case WriteCause::NoFolder:
        why = QStringLiteral("az adatbázis mappája nem létezik.");
        break;
    case WriteCause::Other:
        why = QStringLiteral("az adatbázis nem írható.");
        break;
    }
    fail(QStringLiteral("A(z) %1 adatbázis nem tölthető vissza a(z) \"%2\" mentésből: %3 Az adatbázis nem változott.")
             .arg(database, QFileInfo(file).fileName(), why),
         words);
}

void checkDatabase(ado::Connection& master, const QString& database)
{
    if (!master.isOpen())
        fail(QStringLiteral("Az adatbázis-kapcsolat le van zárva; a művelet nem hajtható végre."));
    if (!ado::Dialect::isValidIdentifier(database))
        fail(QStringLiteral("Érvénytelen adatbázisnév: \"%1\"").arg(database));
    if (!databaseExists(master, database))
        fail(QStringLiteral("Az adatbázis nem létezik: %1").arg(database));
}

// This computer in the name of a partial backup: [A-Za-z0-9-] only.
QString hostTag()
{
    QString h = QSysInfo::machineHostName().section(u'.', 0, 0).left(32);
    h.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-'; });
    return h;
}

// A partial backup: ".<target>.<pid>-<6 hex>@<host>.tmp" (older ones
// without "@<host>").
const QRegularExpression& partialName()
{
    static const QRegularExpression re(
        QStringLiteral("^\\..+\\.(\\d+)-[0-9a-f]{6}(?:@([A-Za-z0-9-]*))?\\.tmp$"));
    return re;
}

bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Partial backups of this computer in folder whose process is gone (killed
// or crashed midway); a running backup of another program keeps its file.
void removeStalePartials(const QString& folder)
{
    const QDir dir(folder);
    const QString here = hostTag();
    for (const QString& name : dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = partialName().match(name);
        if (!m.hasMatch())
            continue;
        if (m.capturedLength(2) > 0 && m.captured(2) != here)
            continue;
        if (processGone(m.captured(1).toLongLong()))
            QFile::remove(dir.filePath(name));
    }
}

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

QByteArray fileStart(const QString& file, int bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A mentésfájl nem olvasható: %1").arg(file), f.errorString());
    return f.read(bytes);
}

bool isSqliteFile(const QByteArray& start)
{
    return start.startsWith(QByteArrayLiteral("SQLite format 3\0"));
}

bool isPgArchive(const QByteArray& start)
{
    return start.startsWith("PGDMP");
}

QString quoted(const QString& file)
{
    return u'"' + QFileInfo(file).fileName() + u'"';
}

QString tooNew(const QString& file, int version)
{
    return QStringLiteral("A(z) %1 mentés a program újabb változatával készült (adatszerkezet: %2. verzió, ez a "
                          "program a(z) %3. verzióig ismeri). Használja a program újabb változatát!")
        .arg(quoted(file))
        .arg(version)
        .arg(schemaVersion());
}

QString notOurs(const QString& file)
{
    return QStringLiteral("A(z) %1 fájl nem ennek a programnak az adatbázis-mentése (nincs benne a program "
                          "adatszerkezete).")
        .arg(quoted(file));
}

// The refusal of a damaged backup: one sentence naming it, a reason of
// our own under it at most; what the engine found goes to the detail.
[[noreturn]] void damaged(const QString& file, const QString& engineText, const QString& reason = QString())
{
    const QString text =
        QStringLiteral("A(z) %1 mentés sérült vagy nem olvasható, ezért nem tölthető vissza; az adatbázis nem változott.")
            .arg(quoted(file));
    QStringList lines = engineText.trimmed().split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > 20)
        lines = lines.mid(0, 20);
    fail(reason.isEmpty() ? text : text + u'\n' + reason, lines.join(u'\n'));
}

// ---- SQLite ----

sqlite3* qtHandle(ado::Connection& cn)
{
    const QVariant v = cn.sqlDatabase().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        if (sqlite3* h = *static_cast<sqlite3* const*>(v.constData()))
            return h;
    fail(QStringLiteral("Az SQLite adatbázis kezelője nem érhető el."));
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

// Bytes copied per read and write of a backup: long runs for the disk, a
// percent of progress about every 1 MiB.
constexpr qint64 kBytesPerRun = 1 << 20;

// The digest of a backup follows the database's last page inside the file:
// the length of the database in bytes (8, big-endian), its digest (32, see
// RunDigests) and a mark (16). SQLite reads only the pages its header
// counts, so the file stays an ordinary database, and the digest goes with
// it wherever it is copied. A backup of an earlier version has none.
constexpr int kDigestBytes = 32;
constexpr int kTrailerBytes = 8 + kDigestBytes + 16;
const QByteArray kDigestMark = QByteArrayLiteral("vidrol-sha256-v1");

// SHA-256 through OpenSSL (the processor's SHA instructions where it has them).
class Sha256 {
public:
    // Raises nothing (it runs in the digest's threads too): a digest that
    // could not be taken is empty.
    Sha256() : ctx_(EVP_MD_CTX_new()) { ok_ = ctx_ && EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) == 1; }
    ~Sha256() { EVP_MD_CTX_free(ctx_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(const char* data, qint64 n) { ok_ = ok_ && EVP_DigestUpdate(ctx_, data, size_t(n)) == 1; }
    QByteArray result()
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (!ok_ || EVP_DigestFinal_ex(ctx_, out, &n) != 1)
            return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(out), int(n));
    }

private:
    EVP_MD_CTX* ctx_;
    bool ok_ = false;
};

// The digest of a database: the SHA-256 of the SHA-256 of each of its
// runs of kBytesPerRun bytes in order, so that the runs are hashed by
// threads of their own beside the copy, several at once; the copy waits
// for them only at its end (and while kQueued runs are still to be hashed).
class RunDigests {
public:
    RunDigests()
    {
        const int n = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
        // A thread the system cannot start leaves the digest to those that
        // started, or to the copy's own thread when none did.
        for (int i = 0; i < n; ++i) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~RunDigests() { finish(); }
    RunDigests(const RunDigests&) = delete;
    RunDigests& operator=(const RunDigests&) = delete;
    // A buffer of n bytes for the next run: one that was hashed already, so
    // the copy does not take fresh memory for every run.
    QByteArray buffer(int n)
    {
        QByteArray b;
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                b = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        b.resize(n);
        return b;
    }
    // The next run of the database.
    void add(QByteArray run)
    {
        if (workers_.empty()) {
            Sha256 h;
            h.add(run.constData(), run.size());
            digests_.append(h.result());
            spare_.push_back(std::move(run));
            return;
        }
        {
            std::unique_lock lock(mutex_);
            taken_.wait(lock, [this] { return runs_.size() < kQueued; });
            runs_.push_back({digests_.size(), std::move(run)});
            digests_.append(QByteArray());
        }
        wake_.notify_one();
    }
    // Empty when a run's digest could not be taken.
    QByteArray result()
    {
        finish();
        Sha256 all;
        for (const QByteArray& d : digests_) {
            if (d.isEmpty())
                return QByteArray();
            all.add(d.constData(), d.size());
        }
        return all.result();
    }

private:
    static constexpr size_t kQueued = 32;
    void finish()
    {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_)
            if (t.joinable())
                t.join();
    }
    void work()
    {
        for (;;) {
            std::pair<qsizetype, QByteArray> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return ended_ || !runs_.empty(); });
                if (runs_.empty())
                    return;
                job = std::move(runs_.front());
                runs_.pop_front();
            }
            taken_.notify_one();
            Sha256 h;
            h.add(job.second.constData(), job.second.size());
            const QByteArray d = h.result();
            std::lock_guard lock(mutex_);
            digests_[job.first] = d;
            spare_.push_back(std::move(job.second));
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_, taken_;
    std::deque<std::pair<qsizetype, QByteArray>> runs_;
    std::vector<QByteArray> spare_;
    QList<QByteArray> digests_;
    bool ended_ = false;
    std::vector<std::thread> workers_;
};

// The database's length by its header (page size times the page count),
// or -1 when the header does not give it (the count not kept valid).
// The page size by the header; -1 when it gives none that SQLite allows.
qint64 headerPageSize(const QByteArray& head)
{
    if (head.size() < 100 || !isSqliteFile(head))
        return -1;
    qint64 pageSize = qint64(quint8(head[16])) << 8 | quint8(head[17]);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return -1;
    return pageSize;
}

qint64 headerLength(const QByteArray& head)
{
    const qint64 pageSize = headerPageSize(head);
    if (pageSize < 0)
        return -1;
    const auto byte = [&](int i) { return quint32(quint8(head[i])); };
    const auto be32 = [&](int i) { return byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3); };
    // The page count holds only while "version valid for" equals the change counter.
    if (be32(24) != be32(92) || be32(28) == 0)
        return -1;
    return pageSize * qint64(be32(28));
}

// The digest of the database's length bytes written after them, at the
// end of out.
void writeTrailer(QFile& out, qint64 length, const QByteArray& digest, const TempTarget& target)
{
    if (digest.isEmpty())
        fail(QStringLiteral("A(z) \"%1\" mentés ellenőrzőösszege nem számítható; a mentés nem készült el.")
                 .arg(QFileInfo(target.file()).fileName()));
    QByteArray t(8, '\0');
    for (int i = 0; i < 8; ++i)
        t[i] = char((quint64(length) >> (56 - 8 * i)) & 0xff);
    t += digest + kDigestMark;
    if (out.write(t) != t.size())
        target.refuse(errno, out.errorString());
}

// A written file closed, its buffered bytes and the close itself checked
// (a full disk or a network folder may tell only then).
void closeWritten(QFile& f, const TempTarget& target)
{
    const bool flushed = f.flush();
    int err = flushed ? 0 : errno;
    const int fd = f.handle();
    const int dup = fd >= 0 ? ::dup(fd) : -1;
    f.close();
    if (!err && f.error() != QFileDevice::NoError)
        err = errno;
    const bool closed = f.error() == QFileDevice::NoError && (dup < 0 || ::close(dup) == 0);
    if (!err && !closed)
        err = errno;
    if (!flushed || !closed)
        target.refuse(err, f.errorString());
}

// The digest of the first length bytes of f, read from where it stands;
// empty when they cannot be read.
QByteArray digestOf(QFile& f, qint64 length)
{
    RunDigests hash;
    for (qint64 at = 0; at < length;) {
        QByteArray run = hash.buffer(int(qMin(kBytesPerRun, length - at)));
        if (f.read(run.data(), run.size()) != run.size())
            return QByteArray();
        at += run.size();
        hash.add(std::move(run));
    }
    return hash.result();
}

// The digest written after the database in the file at path (a backup
// made through the online backup), unless its header does not give the
// database's length.
void appendDigest(const TempTarget& target)
{
    QFile f(target.path());
    if (!f.open(QIODevice::ReadWrite))
        target.refuse(errno, f.errorString());
    const qint64 length = headerLength(f.read(100));
    // Every backup carries its digest (kFirstDigestedVersion).
    if (length < 0 || length != f.size())
        writeTrailer(f, length, QByteArray(), target);
    f.seek(0);
    writeTrailer(f, length, digestOf(f, length), target);
    closeWritten(f, target);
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

// Every backup of schema version 5 and later carries its digest (the
// digest came while version 4 was current, so a backup of version 4 or
// before may have none).
constexpr int kFirstDigestedVersion = 5;

enum class Digest { None, Holds, Damaged };

// The digest stored with the backup against its content. A file of whole
// pages alone has none: None. Bytes after the last whole page must be
// exactly the trailer, its mark in place, its length that of the pages and
// of the header, and its digest that of the pages: Holds; anything else is
// a damaged backup.
Digest storedDigest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A mentésfájl nem olvasható: %1").arg(file), f.errorString());
    const qint64 size = f.size();
    const QByteArray head = f.read(100);
    const qint64 pageSize = headerPageSize(head);
    if (pageSize < 0)
        return Digest::Damaged;
    const qint64 pages = size / pageSize * pageSize;
    if (pages == size)
        return Digest::None;
    if (size - pages != kTrailerBytes || !f.seek(pages))
        return Digest::Damaged;
    const QByteArray t = f.read(kTrailerBytes);
    if (t.size() != kTrailerBytes || !t.endsWith(kDigestMark))
        return Digest::Damaged;
    quint64 length = 0;
    for (int i = 0; i < 8; ++i)
        length = length << 8 | quint8(t[i]);
    if (length != quint64(pages) || headerLength(head) != pages)
        return Digest::Damaged;
    f.seek(0);
    const QByteArray digest = digestOf(f, pages);
    if (digest.isEmpty())
        fail(QStringLiteral("A mentés ellenőrzőösszege nem számítható: %1").arg(file));
    return digest == t.mid(8, kDigestBytes) ? Digest::Holds : Digest::Damaged;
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
    mapFile(db.get());
    QString found;
    if (!db.text("pragma integrity_check", &found, &why))
        damaged(file, why);
    if (found != QLatin1String("ok"))
        damaged(file, found);
    BackupInfo info;
    info.engine = ado::Engine::SQLite;
    info.schemaVersion = int(version);
    QString company;
    if (db.text("select vallnev from x_vallalat order by 1 limit 1", &company, &why))
        info.company = company;
    info.made = QFileInfo(file).lastModified();
    if (!before.path.isEmpty() && before.changedNs + kStampMarginNs < began && stampOf(file) == before)
        info.checked = before;
    return info;
}

// The check handed over holds for file as it stands now.
bool stillAsChecked(const BackupInfo& checked, const QString& file)
{
    return checked.engine == ado::Engine::SQLite && !checked.checked.path.isEmpty() && stampOf(file) == checked.checked;
}

void restoreSqlite(ado::Connection& master, const QString& database, const QString& file, const BackupInfo& info,
                   const BackupProgress& progress)
{
    {
        auto dest = master.connectionTo(database);
        dest->open();
        RawSqlite src(file, SQLITE_OPEN_READONLY);
        sqlite3* to = qtHandle(*dest);
        // The restore's own bound, not the command timeout (0: without end),
        // holds for a reader of the live database.
        sqlite3_busy_timeout(to, 0);
        mapFile(to);
        mapFile(src.get());
        copyPages(to, src.get(), progress,
                  QStringLiteral("A(z) %1 adatbázis nem tölthető vissza: egy másik kapcsolat (ablak vagy program) "
                                 "%2 másodperc után is olvassa. Zárja be a cég ablakait a többi programban, és "
                                 "próbálja újra! Az adatbázis nem változott.")
                      .arg(database)
                      .arg(kBusyWaitMs / 1000),
                  [&](WriteCause cause, const QString& words) { refuseRestore(database, file, cause, words); });
        dest->close();
    }
    if (info.schemaVersion < schemaVersion()) {
        auto cn = master.connectionTo(database);
        cn->open();
        createSchema(*cn);
        cn->close();
    }
    report(progress, 100);
}

// ---- PostgreSQL ----

QString pgTool(const char* name)
{
    const QString n = QString::fromLatin1(name);
    QString path = QStandardPaths::findExecutable(n);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(n, {QStringLiteral("/usr/lib/postgresql/15/bin")});
    if (path.isEmpty())
        fail(QStringLiteral("A(z) %1 program nem található. Telepítse a postgresql-client-15 csomagot!").arg(n));
    return path;
}

// Server address and user of the connection as the tools take them.
QStringList pgConnectionArgs(const ado::Connection& master)
{
    QString host = master.dataSource().trimmed();
    QString port;
    if (const qsizetype comma = host.lastIndexOf(u','); comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    QStringList args;
    if (!host.isEmpty())
        args << QStringLiteral("--host=") + host;
    if (!port.isEmpty())
        args << QStringLiteral("--port=") + port;
    const QString user = master.providerProperty(QStringLiteral("User ID")).toString();
    if (!user.isEmpty())
        args << QStringLiteral("--username=") + user;
    args << QStringLiteral("--no-password");
    return args;
}

// The environment of one run of a tool: the password, when there is one,
// in PGPASSWORD of the child alone (never in a file, never in the
// program's own environment); no pass file of the user is read.
QProcessEnvironment toolEnvironment(const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/dev/null"));
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    return env;
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QStringList errors;   // the tool's own error lines
};

// A line handler for a tool's verbose output: each line holding marker is
// one more of tables done, reported up to 99 (100 once the tool succeeded).
std::function<void(const QString&)> tableProgress(const QString& marker, int tables, const BackupProgress& progress)
{
    return [marker, tables, progress, done = 0, last = -1](const QString& line) mutable {
        if (!line.contains(marker))
            return;
        const int percent = qMin(99, ++done * 100 / tables);
        if (percent != last) {
            last = percent;
            report(progress, percent);
        }
    };
}

// Runs a tool to its end; each line it writes to stderr goes to onLine.
ToolRun runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                const std::function<void(const QString&)>& onLine = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.setArguments(args);
#ifdef __linux__
    // The tool ends with the program: a killed program leaves no dump or
    // restore running on for nobody.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
#endif
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(30000))
        fail(QStringLiteral("A(z) %1 program nem indítható.").arg(QFileInfo(program).fileName()), p.errorString());
    ToolRun r;
    QByteArray pending;
    const auto takeLines = [&](bool all) {
        pending += p.readAllStandardError();
        for (;;) {
            qsizetype nl = pending.indexOf('\n');
            if (nl < 0) {
                if (!all || pending.isEmpty())
                    break;
                nl = pending.size();
            }
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            if (line.isEmpty())
                continue;
            if (line.contains(QLatin1String("error:")) || line.contains(QLatin1String("FATAL:"))
                || line.contains(QLatin1String("fatal:")) || line.contains(QLatin1String("detail:")))
                r.errors << line;
            if (onLine)
                onLine(line);
        }
    };
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        r.out += p.readAllStandardOutput();
        takeLines(false);
    }
    r.out += p.readAllStandardOutput();
    takeLines(true);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

int majorOf(int versionNum)
{
    return versionNum >= 100000 ? versionNum / 10000 : versionNum / 100;
}

// pg_dump refuses a newer server; say so before it runs.
void checkToolVersion(ado::Connection& master, const QString& dump)
{
    const int server = master.execute(QStringLiteral("show server_version_num")).value(0).toInt();
    QProcess p;
    p.start(dump, {QStringLiteral("--version")});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(\\d+)(?:\\.(\\d+))?")).match(QString::fromUtf8(p.readAllStandardOutput()));
    const int tool = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (tool > 0 && majorOf(server) > tool)
        fail(QStringLiteral("Az adatbázis-kiszolgáló (PostgreSQL %1) újabb, mint a mentőprogram (pg_dump %2); "
                            "a pg_dump újabb kiszolgálóról nem készít mentést. Telepítse a kiszolgálóval egyező "
                            "változatú postgresql-client csomagot!")
                 .arg(majorOf(server))
                 .arg(tool));
}

// The tool's error lines without its name in front.
QString toolText(const ToolRun& r)
{
    QStringList lines = r.errors;
    for (QString& l : lines)
        l.remove(QRegularExpression(QStringLiteral("^pg_(dump|restore):\\s*")));
    return lines.join(u'\n');
}

// A tool's failure: our sentence, with the tool's own lines in the detail.
[[noreturn]] void toolFailed(const QString& what, const ToolRun& r, int maxLines = 6)
{
    for (const QString& l : r.errors)
        if (l.contains(QLatin1String("server version mismatch")) || l.contains(QLatin1String("aborting because of server version")))
            fail(QStringLiteral("%1\nA kiszolgáló újabb, mint a mentőprogram (pg_dump 15). Telepítse a kiszolgálóval "
                                "egyező változatú postgresql-client csomagot!")
                     .arg(what),
                 toolText(r));
    QStringList lines = toolText(r).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > maxLines)
        lines = lines.mid(0, maxLines);
    fail(what, lines.isEmpty() ? QStringLiteral("exit code %1").arg(r.exitCode) : lines.join(QLatin1Char('\n')));
}

int pgTableCount(ado::Connection& master, const QString& database)
{
    auto cn = master.connectionTo(database);
    cn->open();
    const int n = cn->execute(QStringLiteral("select count(*) from pg_tables where schemaname = 'public'")).value(0).toInt();
    cn->close();
    return n;
}

void backupPg(ado::Connection& master, const QString& database, const QString& file, const BackupProgress& progress)
{
    const QString dump = pgTool("pg_dump");
    checkToolVersion(master, dump);
    const int tables = qMax(1, pgTableCount(master, database));
    TempTarget target(file);
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--verbose"),
                     QStringLiteral("--file=") + target.path()};
    args << pgConnectionArgs(master) << QStringLiteral("--dbname=") + database;
    const ToolRun r = runTool(dump, args, toolEnvironment(master.passwordForServerTools()),
                              tableProgress(QStringLiteral("dumping contents of table"), tables, progress));
    if (r.exitCode != 0) {
        // The tool names the temporary file; the operator knows the chosen one.
        ToolRun shown = r;
        for (QString& l : shown.errors)
            l.replace(target.path(), target.file());
        if (const WriteCause cause = causeOfWords(toolText(shown)); cause != WriteCause::Other)
            target.refuse(cause, toolText(shown));
        toolFailed(QStringLiteral("A(z) \"%1\" mentés nem készült el.").arg(QFileInfo(file).fileName()), shown);
    }
    target.commit();
    report(progress, 100);
}

// A value of pg_restore's COPY text: \N is null, backslash escapes as
// COPY writes them.
QString copyText(const QByteArray& field)
{
    if (field == "\\N")
        return QString();
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            const char n = field[++i];
            c = n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 'b' ? '\b' : n == 'f' ? '\f' : n == 'v' ? '\v' : n;
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

// ";     Archive created at 2026-12-16 20:23:49 UTC" of pg_restore --list.
QDateTime archiveMade(const QByteArray& list)
{
    static const QRegularExpression re(QStringLiteral("Archive created at (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(list.left(4096)));
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QDateTime();
}

BackupInfo checkPg(const QString& file, int* tableCount)
{
    const QByteArray start = fileStart(file, 16);
    if (isSqliteFile(start))
        fail(QStringLiteral("A(z) %1 fájl SQLite adatbázis mentése; PostgreSQL-kiszolgálóra nem tölthető vissza.")
                 .arg(quoted(file)));
    if (!isPgArchive(start))
        fail(QStringLiteral("A(z) %1 fájl nem PostgreSQL-mentés (pg_dump archívum).").arg(quoted(file)));
    const QString restoreTool = pgTool("pg_restore");
    const QProcessEnvironment env = toolEnvironment(QString());
    const ToolRun list = runTool(restoreTool, {QStringLiteral("--list"), file}, env);
    if (list.exitCode != 0)
        damaged(file, toolText(list));
    int tables = 0;
    bool hasVersion = false;
    for (const QByteArray& l : list.out.split('\n')) {
        if (l.startsWith(';') || !l.contains(" TABLE DATA "))
            continue;
        ++tables;
        if (l.contains(" x_schemaver "))
            hasVersion = true;
    }
    if (!hasVersion)
        fail(notOurs(file));
    const ToolRun data = runTool(restoreTool,
                                 {QStringLiteral("--data-only"), QStringLiteral("--table=x_schemaver"),
                                  QStringLiteral("--table=x_vallalat"), QStringLiteral("--file=-"), file},
                                 env);
    if (data.exitCode != 0)
        damaged(file, toolText(data));
    int version = 0;
    QString company;
    enum { None, Versions, Companies } in = None;
    int companyColumn = -1;
    for (const QByteArray& l : data.out.split('\n')) {
        if (l.startsWith("COPY ")) {
            const QList<QByteArray> columns =
                l.mid(l.indexOf('(') + 1, l.indexOf(')') - l.indexOf('(') - 1).replace(' ', "").replace('"', "").split(',');
            if (l.contains("x_schemaver")) {
                in = Versions;
            } else if (l.contains("x_vallalat")) {
                in = Companies;
                companyColumn = int(columns.indexOf("vallnev"));
            }
            continue;
        }
        if (in == None)
            continue;
        if (l == "\\.") {
            in = None;
            continue;
        }
        if (in == Versions)
            version = qMax(version, l.split('\t').value(0).toInt());
        else if (companyColumn >= 0 && company.isNull())
            company = copyText(l.split('\t').value(companyColumn));
    }
    if (version <= 0)
        fail(notOurs(file));
    if (version > schemaVersion())
        fail(tooNew(file, version));
    if (tableCount)
        *tableCount = tables;
    BackupInfo info;
    info.engine = ado::Engine::PostgreSQL;
    info.schemaVersion = version;
    info.company = company;
    info.made = archiveMade(list.out);
    return info;
}

// A restore's own databases: "vidrol_uj_<pid>_<6 hex>" while it is filled,
// "vidrol_regi_<pid>_<6 hex>" for the one it replaced until that is dropped,
// both with the same hex number, which names the restore's lock.
const QString kNewPrefix = QStringLiteral("vidrol_uj_");
const QString kOldPrefix = QStringLiteral("vidrol_regi_");
// Their comment, by which a restore cut short is told from a company's
// database and cleared by a later restore.
const QString kWorkComment = QStringLiteral("Vidrol: egy visszatöltés ideiglenes adatbázisa");
// A restore holds the advisory lock (kRestoreLockClass, its number) while it
// runs; a database of a restore whose lock is free was left by a restore
// that was cut short.
constexpr int kRestoreLockClass = 0x76697273;   // "virs"

const QRegularExpression& workName()
{
    static const QRegularExpression re(QStringLiteral("^vidrol_(uj|regi)_\\d+_([0-9a-f]{6})$"));
    return re;
}

QString pgIdentifier(const QString& name)
{
    if (!ado::Dialect::isValidIdentifier(name))
        fail(QStringLiteral("Érvénytelen adatbázisnév: \"%1\"").arg(name));
    return u'"' + name + u'"';
}

// endSessions: sessions on it are ended first; otherwise a database some
// session holds stays. A session of master that was ended meanwhile (the
// restore's sessions ended on the server) is opened again for the drop;
// a server that does not answer leaves the database to the next action.
void dropQuietly(ado::Connection& master, const QString& name, bool endSessions = true)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            master.execute(QStringLiteral("drop database if exists %1%2")
                               .arg(pgIdentifier(name), endSessions ? QStringLiteral(" with (force)") : QString()));
            return;
        } catch (const ado::Error& e) {
            if (!e.connectionLost())
                return;
        } catch (...) {
            return;
        }
    }
}

// An advisory lock belongs to the database of the session that takes it:
// the restore's locks are always taken in the maintenance database, so
// they hold for the whole server whatever database the caller is on.
std::unique_ptr<ado::Connection> lockSession(const ado::Connection& master)
{
    auto cn = master.connectionTo(QStringLiteral("master"));
    cn->open();
    return cn;
}

bool tryRestoreLock(ado::Connection& locks, int number)
{
    return locks.execute(QStringLiteral("select pg_try_advisory_lock(?, ?)"), ado::positional({kRestoreLockClass, number}))
        .value(0)
        .toBool();
}

void releaseRestoreLock(ado::Connection& locks, int number)
{
    try {
        locks.execute(QStringLiteral("select pg_advisory_unlock(?, ?)"), ado::positional({kRestoreLockClass, number}));
    } catch (...) {
    }
}

bool hasNoTables(ado::Connection& master, const QString& name)
{
    try {
        auto cn = master.connectionTo(name);
        cn->open();
        const bool empty = cn->execute(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = "
                                                      "c.relnamespace where n.nspname = 'public'"))
                               .value(0)
                               .toInt()
                           == 0;
        cn->close();
        return empty;
    } catch (...) {
        return false;
    }
}

// What restores cut short left: databases of a restore's name whose lock is
// free, with the restore's comment, or new ones still empty (cut short
// before the comment was written). force: sessions on them are ended (a
// restore); otherwise one that a session holds is left for later.
void clearLeftovers(ado::Connection& master, bool force)
{
    ado::Recordset rs = master.execute(
        QStringLiteral("select datname, shobj_description(oid, 'pg_database') from pg_database order by datname"));
    struct Found {
        QString name;
        bool marked;
    };
    QList<Found> found;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString name = rs.value(0).toString();
        if (workName().match(name).hasMatch())
            found.append({name, rs.value(1).toString() == kWorkComment});
    }
    if (found.isEmpty())
        return;
    const auto locks = lockSession(master);
    for (const Found& f : found) {
        const int number = workName().match(f.name).captured(2).toInt(nullptr, 16);
        if (!tryRestoreLock(*locks, number))
            continue;
        if (f.marked || (f.name.startsWith(kNewPrefix) && hasNoTables(master, f.name)))
            dropQuietly(master, f.name, force);
        releaseRestoreLock(*locks, number);
    }
}

// A database of that name on the server, in any letter case (nameTaken
// holds every work name taken, for the companies).
bool onServer(ado::Connection& master, const QString& name)
{
    return master.execute(QStringLiteral("select 1 from pg_database where lower(datname) = lower(?)"),
                          ado::positional({name}))
               .recordCount()
           > 0;
}

// The two names of one restore and its lock, held until the restore ends.
class RestoreNames {
public:
    explicit RestoreNames(ado::Connection& master) : cn_(lockSession(master))
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int number = int(QRandomGenerator::global()->generate() & 0xffffff);
            const QString tail = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(number, 6, 16, QLatin1Char('0'));
            const QString fresh = kNewPrefix + tail;
            const QString replaced = kOldPrefix + tail;
            if (!ado::Dialect::isValidIdentifier(fresh) || !ado::Dialect::isValidIdentifier(replaced)
                || onServer(master, fresh) || onServer(master, replaced) || !tryRestoreLock(*cn_, number))
                continue;
            number_ = number;
            fresh_ = fresh;
            replaced_ = replaced;
            return;
        }
        fail(QStringLiteral("A visszatöltés ideiglenes adatbázisának nem található szabad név."));
    }
    ~RestoreNames() { releaseRestoreLock(*cn_, number_); }
    RestoreNames(const RestoreNames&) = delete;
    RestoreNames& operator=(const RestoreNames&) = delete;
    QString fresh() const { return fresh_; }
    QString replaced() const { return replaced_; }

private:
    std::unique_ptr<ado::Connection> cn_;
    int number_ = -1;
    QString fresh_;
    QString replaced_;
};

// One restore of a database at a time, and no backup of it while it runs;
// backups of it beside each other. SQLite: flock(2) on a hidden file beside
// the database (never on the database file itself: closing a second
// descriptor of it would drop the process's own SQLite locks);
// PostgreSQL: an advisory lock on the database's name, in the maintenance
// database. Both hold until the lock is destroyed or the process ends.
constexpr int kDatabaseLockClass = 0x76696462;   // "vidb"

class DatabaseLock {
public:
    enum Use { Restore, Backup };
    DatabaseLock(ado::Connection& master, const QString& database, Use use)
    {
        bool taken = false;
        if (master.engine() == ado::Engine::SQLite) {
            const QString path = QDir(QDir(master.dataSource().trimmed()).absolutePath())
                                     .filePath(u'.' + database + QStringLiteral(".sqlite.lock"));
            fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd_ < 0) {
                const int err = errno;
                const WriteCause cause = causeOfErrno(err);
                fail(QStringLiteral("A(z) %1 adatbázis zárolása nem sikerült%2; a művelet nem indult el.")
                         .arg(database, cause == WriteCause::DiskFull ? QStringLiteral(": megtelt a lemez")
                                        : cause == WriteCause::NoRight
                                            ? QStringLiteral(": az adatbázis mappájába nincs joga írni")
                                        : cause == WriteCause::NoFolder ? QStringLiteral(": az adatbázis mappája nem létezik")
                                                                        : QString()),
                     path + QStringLiteral(": ") + systemWords(err));
            }
            taken = ::flock(fd_, (use == Restore ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
        } else {
            cn_ = lockSession(master);
            key_ = cn_->execute(QStringLiteral("select hashtext(?)"), ado::positional({database})).value(0).toInt();
            taken = cn_->execute(use == Restore ? QStringLiteral("select pg_try_advisory_lock(?, ?)")
                                                : QStringLiteral("select pg_try_advisory_lock_shared(?, ?)"),
                                 ado::positional({kDatabaseLockClass, key_}))
                        .value(0)
                        .toBool();
        }
        if (taken)
            return;
        release();
        if (use == Restore)
            fail(QStringLiteral("A(z) %1 adatbázis most nem tölthető vissza: egy másik visszatöltés vagy mentés dolgozik "
                                "rajta (egy másik ablakban vagy gépen). Várja meg, amíg befejeződik, és próbálja újra! "
                                "Az adatbázis nem változott.")
                     .arg(database));
        fail(QStringLiteral("A(z) %1 adatbázisról most nem készíthető mentés: éppen visszatöltés folyik rá (egy másik "
                            "ablakban vagy gépen). Várja meg, amíg befejeződik, és próbálja újra!")
                 .arg(database));
    }
    ~DatabaseLock() { release(); }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);   // the flock goes with its descriptor
        fd_ = -1;
        if (cn_) {
            try {
                cn_->close();   // the advisory lock goes with its session
            } catch (...) {
            }
            cn_.reset();
        }
    }
    int fd_ = -1;
    std::unique_ptr<ado::Connection> cn_;
    int key_ = 0;
};

// A name in double quotes, inner quotes doubled: any role name as the
// server spells it.
QString quotedName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A locale name of the catalog as a literal; anything beyond the
// characters of locale names is refused.
QString localeLiteral(const QString& value, const QString& database)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.@=;-]*$"));
    if (!plain.match(value).hasMatch())
        fail(QStringLiteral("A(z) %1 adatbázis nyelvi beállítása (%2) nem vihető át a visszatöltött adatbázisra; az "
                            "adatbázis nem változott.")
                 .arg(database, value));
    return u'\'' + value + u'\'';
}

// What a database is beyond its content: owner, encoding and collation,
// connection limit, access rights and its settings.
struct DatabaseProperties {
    QString owner, encoding, collate, ctype, provider, icuLocale;
    int connectionLimit = -1;
    bool defaultRights = true;
    struct Grant {
        QString grantee;   // empty: PUBLIC
        QString privilege;
        bool grantable = false;
    };
    QList<Grant> grants;
    struct Setting {
        QString role;   // empty: every role
        QString name, value;
    };
    QList<Setting> settings;
};

DatabaseProperties propertiesOf(ado::Connection& master, const QString& database)
{
    DatabaseProperties p;
    const ado::Recordset d = master.execute(
        QStringLiteral("select pg_get_userbyid(datdba), pg_encoding_to_char(encoding), datcollate, datctype, "
                       "datlocprovider::text, coalesce(daticulocale, ''), datconnlimit, datacl is null "
                       "from pg_database where datname = ?"),
        ado::positional({database}));
    if (d.recordCount() < 1)
        fail(QStringLiteral("Az adatbázis nem létezik: %1").arg(database));
    p.owner = d.value(0).toString();
    p.encoding = d.value(1).toString();
    p.collate = d.value(2).toString();
    p.ctype = d.value(3).toString();
    p.provider = d.value(4).toString();
    p.icuLocale = d.value(5).toString();
    p.connectionLimit = d.value(6).toInt();
    p.defaultRights = d.value(7).toBool();
    ado::Recordset acl = master.execute(
        QStringLiteral("select case when a.grantee = 0 then '' else pg_get_userbyid(a.grantee) end, a.privilege_type, "
                       "a.is_grantable from pg_database d, aclexplode(d.datacl) a where d.datname = ? "
                       "order by 1, 2"),
        ado::positional({database}));
    for (acl.moveFirst(); !acl.eof(); acl.moveNext())
        p.grants.append({acl.value(0).toString(), acl.value(1).toString(), acl.value(2).toBool()});
    ado::Recordset set = master.execute(
        QStringLiteral("select case when s.setrole = 0 then '' else pg_get_userbyid(s.setrole) end, c.item "
                       "from pg_db_role_setting s join pg_database d on d.oid = s.setdatabase, "
                       "unnest(s.setconfig) with ordinality c(item, n) where d.datname = ? order by 1, c.n"),
        ado::positional({database}));
    for (set.moveFirst(); !set.eof(); set.moveNext()) {
        const QString item = set.value(1).toString();
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0)
            p.settings.append({set.value(0).toString(), item.left(eq), item.mid(eq + 1)});
    }
    return p;
}

// The login may restore the database: it owns it (or has the rights of its
// owner, or is a superuser), so it may rename and drop it; it may create
// databases; and it may carry over every setting of the database: another
// role's only as a superuser (or with CREATEROLE, for a role that is no
// superuser), one that only a superuser may set only as one or with the SET
// right on it. Asked before any work, refused in Hungarian.
void requireRestoreRights(ado::Connection& master, const QString& database)
{
    const ado::Recordset rs = master.execute(
        QStringLiteral("select r.rolsuper, r.rolcreatedb, pg_has_role(current_user, d.datdba, 'USAGE'), "
                       "pg_get_userbyid(d.datdba), current_user, r.rolcreaterole from pg_roles r, pg_database d "
                       "where r.rolname = current_user and d.datname = ?"),
        ado::positional({database}));
    if (rs.recordCount() < 1)
        fail(QStringLiteral("Az adatbázis nem létezik: %1").arg(database));
    const bool super = rs.value(0).toBool();
    const QString login = rs.value(4).toString();
    const bool createRole = rs.value(5).toBool();
    if (!super && !rs.value(2).toBool())
        fail(QStringLiteral("A(z) %1 adatbázis nem tölthető vissza: a(z) %2 bejelentkezés nem tulajdonosa az "
                            "adatbázisnak (tulajdonosa: %3). Jelentkezzen be a tulajdonosként vagy "
                            "rendszergazdaként; az adatbázis nem változott.")
                 .arg(database, login, rs.value(3).toString()));
    if (!super && !rs.value(1).toBool())
        fail(QStringLiteral("A(z) %1 adatbázis nem tölthető vissza: a(z) %2 bejelentkezésnek nincs joga adatbázist "
                            "létrehozni (CREATEDB), a visszatöltés pedig új adatbázisba dolgozik. Kérje meg a "
                            "rendszergazdát a jog megadására; az adatbázis nem változott.")
                 .arg(database, login));
    if (super)
        return;
    for (const DatabaseProperties::Setting& st : propertiesOf(master, database).settings) {
        if (!st.role.isEmpty() && st.role != login) {
            const bool roleIsSuper = master.execute(QStringLiteral("select rolsuper from pg_roles where rolname = ?"),
                                                    ado::positional({st.role}))
                                         .value(0)
                                         .toBool();
            if (!createRole || roleIsSuper)
                fail(QStringLiteral("A(z) %1 adatbázis nem tölthető vissza: a(z) %2 szerepkör beállítását (%3) csak "
                                    "rendszergazda (superuser)%4 viheti át, a(z) %5 bejelentkezésnek nincs meg ez a "
                                    "joga. Jelentkezzen be rendszergazdaként; az adatbázis nem változott.")
                         .arg(database, st.role, st.name,
                              roleIsSuper ? QString() : QStringLiteral(" vagy CREATEROLE joggal bíró bejelentkezés"),
                              login));
        }
        // Settings of the user's own level need no right; others (and
        // names the server does not know) the SET right on them.
        const ado::Recordset p = master.execute(
            QStringLiteral("select coalesce((select context in ('user', 'backend') from pg_settings where name = lower(?)), "
                           "false), has_parameter_privilege(?, 'SET')"),
            ado::positional({st.name, st.name}));
        if (!p.value(0).toBool() && !p.value(1).toBool())
            fail(QStringLiteral("A(z) %1 adatbázis nem tölthető vissza: a(z) %2 beállítást csak rendszergazda "
                                "(superuser) vagy a beállításra SET joggal bíró bejelentkezés viheti át, a(z) %3 "
                                "bejelentkezésnek nincs meg ez a joga. Jelentkezzen be rendszergazdaként; az "
                                "adatbázis nem változott.")
                     .arg(database, st.name, login));
    }
}

// The new database as the live one is made: its owner, encoding,
// collation and connection limit.
void createLike(ado::Connection& master, const QString& fresh, const QString& database, const DatabaseProperties& p)
{
    QString sql = QStringLiteral("create database %1 owner %2 template template0 encoding %3 lc_collate %4 lc_ctype %5")
                      .arg(pgIdentifier(fresh), quotedName(p.owner), localeLiteral(p.encoding, database),
                           localeLiteral(p.collate, database), localeLiteral(p.ctype, database));
    if (p.provider == QLatin1String("i"))
        sql += QStringLiteral(" locale_provider icu icu_locale %1").arg(localeLiteral(p.icuLocale, database));
    sql += QStringLiteral(" connection limit %1").arg(p.connectionLimit);
    master.execute(sql);
}

// The live database's access rights on the new one, before anything is
// put in it, so that no login reaches the backup's data that could not
// reach the live data.
void grantLike(ado::Connection& master, const QString& fresh, const DatabaseProperties& p)
{
    if (p.defaultRights)
        return;
    const QString db = pgIdentifier(fresh);
    master.execute(QStringLiteral("revoke all on database %1 from public").arg(db));
    master.execute(QStringLiteral("revoke all on database %1 from %2").arg(db, quotedName(p.owner)));
    static const QStringList privileges{QStringLiteral("CREATE"), QStringLiteral("CONNECT"), QStringLiteral("TEMPORARY")};
    for (const DatabaseProperties::Grant& g : p.grants) {
        if (!privileges.contains(g.privilege))
            continue;
        master.execute(QStringLiteral("grant %1 on database %2 to %3%4")
                           .arg(g.privilege, db, g.grantee.isEmpty() ? QStringLiteral("public") : quotedName(g.grantee),
                                g.grantable ? QStringLiteral(" with grant option") : QString()));
    }
}

// The live database's settings (alter database … set, alter role … in
// database … set) on the new one: each value is set in the session as the
// catalog holds it and stored from there, so no value is written into a
// statement.
void setLike(ado::Connection& master, const QString& fresh, const QString& database, const DatabaseProperties& p)
{
    if (p.settings.isEmpty())
        return;
    static const QRegularExpression settingName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    ado::Transaction tx(master);
    for (const DatabaseProperties::Setting& st : p.settings) {
        if (!settingName.match(st.name).hasMatch())
            fail(QStringLiteral("A(z) %1 adatbázis beállítása (%2) nem vihető át a visszatöltött adatbázisra; az "
                                "adatbázis nem változott.")
                     .arg(database, st.name));
        try {
            master.execute(QStringLiteral("select set_config(?, ?, true)"), ado::positional({st.name, st.value}));
            if (st.role.isEmpty())
                master.execute(QStringLiteral("alter database %1 set %2 from current").arg(pgIdentifier(fresh), st.name));
            else
                master.execute(QStringLiteral("alter role %1 in database %2 set %3 from current")
                                   .arg(quotedName(st.role), pgIdentifier(fresh), st.name));
        } catch (const ado::Error& e) {
            fail(QStringLiteral("A(z) %1 adatbázis beállítása (%2) nem vihető át a visszatöltött adatbázisra; az "
                                "adatbázis nem változott.")
                     .arg(database, st.name),
                 e.detail().isEmpty() ? e.description() : e.detail());
        }
    }
    tx.commit();
}

bool inUseByOthers(const ado::Error& e)
{
    // 55006: object in use ("database ... is being accessed by other users").
    return e.nativeError() == 55006 || e.description().contains(QLatin1String("being accessed by other users"));
}

QString othersText(const QString& database, qsizetype sessions)
{
    return QStringLiteral("A visszatöltés nem indítható: a(z) %1 adatbázist még %2 másik kapcsolat használja. "
                          "Lépjen ki a programból a többi gépen, és próbálja újra!")
        .arg(database)
        .arg(sessions);
}

// The backup goes into a new database beside the live one, which is
// brought to the current schema; then the two swap names in one
// transaction, which the server refuses while a session is on either. A
// failure anywhere before leaves the live database as it was, and the new
// one is dropped; a kill leaves a database that a later restore clears.
void restorePg(ado::Connection& master, const QString& database, const QString& file, const BackupInfo& info,
               int tables, const BackupProgress& progress)
{
    if (master.inTransaction())
        fail(QStringLiteral("Adatbázis tranzakció közben nem tölthető vissza mentés."));
    // A session closed a moment ago may still be leaving the server.
    QList<qint64> others = processesUsing(master, {database});
    for (int i = 0; i < 20 && !others.isEmpty(); ++i) {
        QThread::msleep(100);
        others = processesUsing(master, {database});
    }
    if (!others.isEmpty())
        fail(othersText(database, others.size()));
    const QString restoreTool = pgTool("pg_restore");
    clearLeftovers(master, true);
    const DatabaseProperties properties = propertiesOf(master, database);
    const RestoreNames names(master);
    const QString fresh = names.fresh();
    const QString replaced = names.replaced();
    createLike(master, fresh, database, properties);
    try {
        grantLike(master, fresh, properties);
        master.execute(QStringLiteral("comment on database %1 is '%2'").arg(pgIdentifier(fresh), kWorkComment));
        QStringList args{QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                         QStringLiteral("--no-owner"), QStringLiteral("--verbose")};
        args << pgConnectionArgs(master) << QStringLiteral("--dbname=") + fresh << file;
        const ToolRun r = runTool(restoreTool, args, toolEnvironment(master.passwordForServerTools()),
                                  tableProgress(QStringLiteral("processing data for table"), qMax(1, tables), progress));
        if (r.exitCode != 0) {
            // The server's disk: the only cause of the tool's own that the operator can mend.
            if (causeOfWords(toolText(r)) == WriteCause::DiskFull)
                refuseRestore(database, file, WriteCause::DiskFull, toolText(r));
            toolFailed(QStringLiteral("A(z) %1 mentés visszatöltése nem sikerült; az adatbázis nem változott.")
                           .arg(quoted(file)),
                       r, 20);
        }
        if (info.schemaVersion < schemaVersion()) {
            auto cn = master.connectionTo(fresh);
            cn->open();
            createSchema(*cn);
            cn->close();
        }
        setLike(master, fresh, database, properties);
        ado::Transaction tx(master);
        master.execute(QStringLiteral("alter database %1 rename to %2").arg(pgIdentifier(database), pgIdentifier(replaced)));
        master.execute(QStringLiteral("alter database %1 rename to %2").arg(pgIdentifier(fresh), pgIdentifier(database)));
        master.execute(QStringLiteral("comment on database %1 is '%2'").arg(pgIdentifier(replaced), kWorkComment));
        master.execute(QStringLiteral("comment on database %1 is null").arg(pgIdentifier(database)));
        tx.commit();
    } catch (const ado::Error& e) {
        dropQuietly(master, fresh);
        if (inUseByOthers(e)) {
            const QList<qint64> now = processesUsing(master, {database});
            fail(QStringLiteral("A visszatöltés nem fejezhető be: a(z) %1 adatbázist közben %2 másik kapcsolat kezdte "
                                "használni; az adatbázis nem változott. Lépjen ki a programból a többi gépen, és "
                                "próbálja újra!")
                     .arg(database)
                     .arg(qMax<qsizetype>(1, now.size())));
        }
        throw;
    } catch (...) {
        dropQuietly(master, fresh);
        throw;
    }
    dropQuietly(master, replaced);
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

// An error raised by the engine itself, with its own words as the
// description, is told in ours; the engine's words go to the detail.
[[noreturn]] void inOurWords(const ado::Error& e, const QString& what)
{
    if (e.source() == kSource || e.detail().isEmpty() || !e.detail().startsWith(e.description()))
        throw e;
    throw ado::Error(what, kSource, e.nativeError(), e.detail());
}

} // namespace

void backup(ado::Connection& master, const QString& database, const QString& file, const BackupProgress& progress)
{
    checkDatabase(master, database);
    clearRestoreLeftovers(master);
    const DatabaseLock lock(master, database, DatabaseLock::Backup);
    try {
        if (master.engine() == ado::Engine::SQLite)
            backupSqlite(master, database, file, progress);
        else
            backupPg(master, database, file, progress);
    } catch (const ado::Error& e) {
        inOurWords(e, QStringLiteral("A(z) %1 adatbázis mentése nem sikerült.").arg(database));
    }
}

BackupInfo checkBackup(ado::Connection& master, const QString& file, const QString& database)
{
    if (!QFileInfo(file).isFile())
        fail(QStringLiteral("A mentésfájl nem található: %1").arg(file));
    if (master.engine() != ado::Engine::SQLite)
        return checkPg(file, nullptr);
    if (!database.isEmpty())
        refuseLiveFile(master, database, file);
    return checkSqlite(file);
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
    if (master.engine() == ado::Engine::SQLite)
        refuseLiveFile(master, database, file);
    else
        requireRestoreRights(master, database);
    const DatabaseLock lock(master, database, DatabaseLock::Restore);
    try {
        removeStalePartials(QFileInfo(file).absolutePath());
        if (master.engine() == ado::Engine::SQLite) {
            const BackupInfo info = stillAsChecked(checked, file) ? checked : checkSqlite(file);
            restoreSqlite(master, database, file, info, progress);
        } else {
            int tables = 0;
            const BackupInfo info = checkPg(file, &tables);
            restorePg(master, database, file, info, tables, progress);
        }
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
    if (master.engine() != ado::Engine::PostgreSQL || !master.isOpen() || master.inTransaction())
        return;
    // Clearing is no part of the caller's work: a failure waits for the next.
    try {
        clearLeftovers(master, false);
    } catch (const ado::Error&) {
    }
}

bool isRestoreWorkDatabase(const QString& name)
{
    return workName().match(name).hasMatch();
}

} // namespace server::admin
