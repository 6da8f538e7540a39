// The lock of a database shared by backup and restore: one restore of a
// database at a time, and no backup of it while it runs, on either engine.

#include "Internal.h"

#include <cstring>
#include <sys/file.h>

namespace server::admin::detail {

// An advisory lock belongs to the database of the session that takes it:
// the restore's locks are always taken in the maintenance database, so
// they hold for the whole server whatever database the caller is on.
std::unique_ptr<ado::Connection> lockSession(const ado::Connection& master)
{
    auto cn = master.connectionTo(QStringLiteral("master"));
    cn->open();
    return cn;
}

namespace {

// The class of the advisory lock on a database's name.
constexpr int kDatabaseLockClass = 0x76696462;   // "vidb"

} // namespace

DatabaseLock::DatabaseLock(ado::Connection& master, const QString& database, Use use, Kind kind)
{
    const bool taken = kind == File ? takeFile(master, database, use) : takeAdvisory(master, database, use);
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

DatabaseLock::~DatabaseLock()
{
    release();
}

// flock(2) on a hidden file beside the database, never on the database
// file itself: closing a second descriptor of it would drop the process's
// own SQLite locks.
bool DatabaseLock::takeFile(ado::Connection& master, const QString& database, Use use)
{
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
    return ::flock(fd_, (use == Restore ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
}

// An advisory lock on the database's name, in the maintenance database.
bool DatabaseLock::takeAdvisory(ado::Connection& master, const QString& database, Use use)
{
    cn_ = lockSession(master);
    key_ = cn_->execute(QStringLiteral("select hashtext(?)"), ado::positional({database})).value(0).toInt();
    return cn_->execute(use == Restore ? QStringLiteral("select pg_try_advisory_lock(?, ?)")
                                       : QStringLiteral("select pg_try_advisory_lock_shared(?, ?)"),
                        ado::positional({kDatabaseLockClass, key_}))
        .value(0)
        .toBool();
}

void DatabaseLock::release()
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

} // namespace server::admin::detail
