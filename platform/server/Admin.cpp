// The database server's "master": listing, creating and dropping the
// databases of the companies. SQLite: a database is <name>.sqlite in the
// data folder; PostgreSQL: a database of the cluster.

#include "Admin.h"

#include "Backup.h"
#include "Schema.h"

#include "../ado/Dialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <sodium.h>

namespace server::admin {

namespace {

const QString kSource = QStringLiteral("server::admin");
const QString kTemplate = QString::fromLatin1(kTemplateDatabase);

// Serialises template and database creation between the processes using
// one PostgreSQL cluster (CREATE DATABASE ... TEMPLATE needs the template
// free of other sessions).
constexpr qint64 kAdminLockKey = 0x76696472;   // "vidr"

[[noreturn]] void fail(const QString& text)
{
    throw ado::Error(text, kSource);
}

void requireOpen(ado::Connection& master)
{
    if (!master.isOpen())
        fail(QStringLiteral("Az adatbázis-kapcsolat le van zárva; a művelet nem hajtható végre."));
}

// A name a restore works under is no company's, in any letter case.
bool isWorkName(const QString& name)
{
    return isRestoreWorkDatabase(name.toLower());
}

bool isReserved(const QString& name)
{
    for (const char* r : {"master", "postgres", "template0", "template1", kTemplateDatabase})
        if (name.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return isWorkName(name);
}

// The server answers: what restores cut short left goes before the list
// is read (PostgreSQL).
void clearLeftoversBeforeListing(ado::Connection& master)
{
    clearRestoreLeftovers(master);
}

void checkName(const QString& name)
{
    if (!ado::Dialect::isValidIdentifier(name))
        fail(QStringLiteral("Érvénytelen adatbázisnév: \"%1\". A név betűvel vagy aláhúzással kezdődik, "
                            "ékezet nélküli betűkből, számjegyekből és aláhúzásból áll, legfeljebb 63 karakter.")
                 .arg(name));
}

// A database name in a PostgreSQL statement: validated, quoted so that its
// letter case is kept as the connection names it.
QString pgName(const QString& name)
{
    checkName(name);
    return u'"' + name + u'"';
}

QString sqliteFolder(ado::Connection& master)
{
    return QDir(master.dataSource().trimmed()).absolutePath();
}

QString sqliteFile(ado::Connection& master, const QString& name)
{
    return QDir(sqliteFolder(master)).filePath(name + QStringLiteral(".sqlite"));
}

QString uniqueSuffix()
{
    return QStringLiteral("%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

class PgAdminLock {
public:
    explicit PgAdminLock(ado::Connection& cn) : cn_(cn)
    {
        cn_.execute(QStringLiteral("select pg_advisory_lock(?)"), ado::positional({kAdminLockKey}));
    }
    ~PgAdminLock()
    {
        try {
            cn_.execute(QStringLiteral("select pg_advisory_unlock(?)"), ado::positional({kAdminLockKey}));
        } catch (...) {
        }
    }

private:
    ado::Connection& cn_;
};

// Fills an empty database with the schema and the basic rows.
void fillTemplate(ado::Connection& cn)
{
    createSchema(cn);
    insertBasicRows(cn);
}

// Templates this process has already brought up to date.
QSet<QString>& checkedTemplates()
{
    static QSet<QString> s;
    return s;
}

QString serverKey(ado::Connection& master)
{
    return master.engine() == ado::Engine::SQLite
               ? QStringLiteral("sqlite:") + sqliteFolder(master)
               : QStringLiteral("pg:%1:%2").arg(master.dataSource(), master.providerProperty(QStringLiteral("User ID")).toString());
}

// Brings an existing template up to date, once per process and server.
void upgradeTemplate(ado::Connection& master)
{
    const QString key = serverKey(master);
    if (checkedTemplates().contains(key))
        return;
    auto cn = master.connectionTo(kTemplate);
    cn->open();
    createSchema(*cn);
    cn->close();
    checkedTemplates().insert(key);
}

void ensureTemplateSqlite(ado::Connection& master)
{
    const QString target = sqliteFile(master, kTemplate);
    if (QFileInfo(target).isFile()) {
        upgradeTemplate(master);
        return;
    }
    checkedTemplates().remove(serverKey(master));
    // Made under a temporary name and renamed, so a half-made template
    // is never taken for a template.
    const QString tmpName = kTemplate + QStringLiteral("_uj_") + uniqueSuffix();
    const QString tmpFile = sqliteFile(master, tmpName);
    {
        QFile f(tmpFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(QStringLiteral("A mintaadatbázis nem hozható létre a(z) %1 adatmappában: %2")
                     .arg(sqliteFolder(master), f.errorString()));
    }
    try {
        auto cn = master.connectionTo(tmpName);
        cn->open();
        fillTemplate(*cn);
        cn->close();
    } catch (...) {
        QFile::remove(tmpFile);
        throw;
    }
    if (!QFile::rename(tmpFile, target)) {
        QFile::remove(tmpFile);
        if (!QFileInfo(target).isFile())   // not made by another program meanwhile
            fail(QStringLiteral("A mintaadatbázis nem hozható létre: %1").arg(target));
    }
}

bool pgDatabaseExists(ado::Connection& master, const QString& name)
{
    return master.execute(QStringLiteral("select 1 from pg_database where datname = ?"), ado::positional({name}))
               .recordCount()
           > 0;
}

void ensureTemplatePg(ado::Connection& master)
{
    if (pgDatabaseExists(master, kTemplate)) {
        upgradeTemplate(master);
        return;
    }
    checkedTemplates().remove(serverKey(master));
    const QString tmpName = kTemplate + QStringLiteral("_uj_") + uniqueSuffix();
    master.execute(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(pgName(tmpName)));
    try {
        auto cn = master.connectionTo(tmpName);
        cn->open();
        fillTemplate(*cn);
        cn->close();
        master.execute(QStringLiteral("alter database %1 rename to %2").arg(pgName(tmpName), kTemplate));
    } catch (...) {
        try {
            master.execute(QStringLiteral("drop database if exists %1").arg(pgName(tmpName)));
        } catch (...) {
        }
        throw;
    }
    // Marked as a template: copied by CREATE DATABASE, not dropped by mistake.
    master.execute(QStringLiteral("alter database %1 is_template true").arg(kTemplate));
}

// Other sessions on the template; one that is just closing is waited for
// up to waitMs.
bool templateInUse(ado::Connection& master, int waitMs)
{
    for (int waited = 0;; waited += 100) {
        const bool busy = master.execute(QStringLiteral("select 1 from pg_stat_activity where datname = ? "
                                                        "and pid <> pg_backend_pid()"),
                                         ado::positional({kTemplate}))
                              .recordCount()
                          > 0;
        if (!busy || waited >= waitMs)
            return busy;
        QThread::msleep(100);
    }
}

QString passwordHash(const QString& password)
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        fail(QStringLiteral("A jelszókezelő könyvtár (libsodium) nem indítható."));
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        fail(QStringLiteral("A jelszó kivonata nem készíthető el (kevés a memória)."));
    return QString::fromLatin1(out);
}

// The company and the first operator of a new database.
void writeFirstRows(ado::Connection& cn, const QString& companyName, const QString& operatorName,
                    const QString& hash)
{
    ado::Transaction tx(cn);
    int updated = 0;
    cn.execute(QStringLiteral("update x_vallalat set vallnev = ?"), ado::positional({companyName}), &updated);
    if (updated <= 0)
        cn.execute(QStringLiteral("insert into x_vallalat (vallnev) values (?)"), ado::positional({companyName}));
    cn.execute(QStringLiteral("insert into x_kezelok (nev, kod, jelszo, tiltott) values (?, ?, ?, 0)"),
               ado::positional({operatorName, QStringLiteral("99"), hash}));
    tx.commit();
}

} // namespace

QStringList databases(ado::Connection& master)
{
    requireOpen(master);
    QStringList out;
    if (master.engine() == ado::Engine::SQLite) {
        const QFileInfoList files =
            QDir(sqliteFolder(master)).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : files) {
            const QString name = f.fileName().chopped(int(strlen(".sqlite")));
            if (ado::Dialect::isValidIdentifier(name) && !isReserved(name))
                out << name;
        }
        return out;
    }
    clearLeftoversBeforeListing(master);
    ado::Recordset rs = master.execute(QStringLiteral("select datname from pg_database "
                                                      "where datallowconn and not datistemplate order by datname"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString name = rs.value(0).toString();
        if (!isReserved(name))
            out << name;
    }
    return out;
}

bool databaseExists(ado::Connection& master, const QString& name)
{
    requireOpen(master);
    if (!ado::Dialect::isValidIdentifier(name))
        return false;
    if (master.engine() == ado::Engine::SQLite)
        return QFileInfo(sqliteFile(master, name)).isFile();
    return pgDatabaseExists(master, name);
}

void ensureTemplate(ado::Connection& master)
{
    requireOpen(master);
    if (master.engine() == ado::Engine::SQLite) {
        ensureTemplateSqlite(master);
    } else {
        PgAdminLock lock(master);
        ensureTemplatePg(master);
    }
}

void createDatabase(ado::Connection& master, const QString& name, const QString& companyName,
                    const QString& operatorName, const QString& operatorPassword)
{
    requireOpen(master);
    checkName(name);
    if (isReserved(name))
        fail(QStringLiteral("A(z) \"%1\" név foglalt, válasszon másik adatbázisnevet!").arg(name));
    const QString company = companyName.trimmed();
    const QString op = operatorName.trimmed();
    if (company.isEmpty())
        fail(QStringLiteral("Adja meg a vállalat nevét!"));
    if (company.size() > 100)
        fail(QStringLiteral("A vállalat neve legfeljebb 100 karakter lehet."));
    if (op.isEmpty())
        fail(QStringLiteral("Adja meg az első kezelő nevét!"));
    if (op.size() > 50)
        fail(QStringLiteral("A kezelő neve legfeljebb 50 karakter lehet."));
    if (master.inTransaction())
        fail(QStringLiteral("Adatbázis tranzakció közben nem hozható létre."));
    if (nameTaken(master, name))
        fail(QStringLiteral("Már van \"%1\" nevű adatbázis.").arg(name));

    const QString hash = passwordHash(operatorPassword);
    const auto firstRows = [&] {
        auto cn = master.connectionTo(name);
        cn->open();
        writeFirstRows(*cn, company, op, hash);
        cn->close();
    };

    if (master.engine() == ado::Engine::SQLite) {
        ensureTemplateSqlite(master);
        const QString target = sqliteFile(master, name);
        if (!QFile::copy(sqliteFile(master, kTemplate), target))
            fail(QStringLiteral("Az adatbázis nem hozható létre: %1").arg(target));
        try {
            firstRows();
        } catch (...) {
            QFile::remove(target);
            throw;
        }
        return;
    }

    // Another program's session on the template makes the server refuse
    // the copy: the lock is let go while it is waited for, so the other
    // program can finish its own work on the server.
    for (int attempt = 1;; ++attempt) {
        PgAdminLock lock(master);
        ensureTemplatePg(master);
        if (attempt < 20 && templateInUse(master, 0)) {
            QThread::msleep(500);
            continue;
        }
        master.execute(QStringLiteral("create database %1 template %2").arg(pgName(name), kTemplate));
        break;
    }
    try {
        firstRows();
    } catch (...) {
        try {
            master.execute(QStringLiteral("drop database if exists %1").arg(pgName(name)));
        } catch (...) {
        }
        throw;
    }
}

bool nameTaken(ado::Connection& master, const QString& name)
{
    requireOpen(master);
    if (isReserved(name))
        return true;
    if (master.engine() == ado::Engine::SQLite) {
        const QFileInfoList files =
            QDir(sqliteFolder(master)).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files);
        for (const QFileInfo& f : files)
            if (f.fileName().chopped(int(strlen(".sqlite"))).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    return master.execute(QStringLiteral("select 1 from pg_database where lower(datname) = lower(?)"),
                          ado::positional({name}))
               .recordCount()
           > 0;
}

int createFromTemplate(ado::Connection& master, const QString& name, const QString& companyName,
                       const QString& operatorName, const QString& operatorHash)
{
    requireOpen(master);
    checkName(name);
    if (nameTaken(master, name))
        fail(QStringLiteral("Már van \"%1\" nevű adatbázis.").arg(name));
    if (operatorName.trimmed().isEmpty() || operatorHash.isEmpty())
        fail(QStringLiteral("Az új adatbázis kezelője (név és jelszó) nincs megadva."));
    if (master.inTransaction())
        fail(QStringLiteral("Adatbázis tranzakció közben nem hozható létre."));

    const auto firstRows = [&] {
        auto cn = master.connectionTo(name);
        cn->open();
        writeFirstRows(*cn, companyName, operatorName.trimmed(), operatorHash);
        cn->close();
    };

    if (master.engine() == ado::Engine::SQLite) {
        try {
            ensureTemplateSqlite(master);
        } catch (...) {
            return kTemplateUnusable;
        }
        const QString target = sqliteFile(master, name);
        const auto removeTarget = [&] {
            QFile::remove(target);
            for (const char* extra : {"-journal", "-wal", "-shm"})
                QFile::remove(target + QLatin1String(extra));
        };
        if (!QFile::copy(sqliteFile(master, kTemplate), target)) {
            removeTarget();
            return kTemplateCopyFailed;
        }
        try {
            firstRows();
        } catch (...) {
            removeTarget();
            return kNewDatabaseFailed;
        }
        return 0;
    }

    PgAdminLock lock(master);
    try {
        ensureTemplatePg(master);
    } catch (...) {
        return kTemplateUnusable;
    }
    // Refused at once rather than after the server's own wait.
    if (templateInUse(master, 2000))
        return kTemplateUnusable;
    try {
        master.execute(QStringLiteral("create database %1 template %2").arg(pgName(name), kTemplate));
    } catch (const ado::Error& e) {
        // 55006: another session is on the template.
        return e.nativeError() == 55006 ? kTemplateUnusable : kNewDatabaseFailed;
    }
    try {
        firstRows();
    } catch (...) {
        try {
            master.execute(QStringLiteral("drop database if exists %1 with (force)").arg(pgName(name)));
        } catch (...) {
        }
        return kNewDatabaseFailed;
    }
    return 0;
}

void dropDatabase(ado::Connection& master, const QString& name)
{
    requireOpen(master);
    checkName(name);
    if (isReserved(name))
        fail(QStringLiteral("A(z) \"%1\" adatbázis nem törölhető.").arg(name));
    if (!databaseExists(master, name))
        fail(QStringLiteral("Az adatbázis nem létezik: %1").arg(name));
    if (master.databaseName().compare(name, Qt::CaseInsensitive) == 0)
        fail(QStringLiteral("A(z) \"%1\" adatbázis nem törölhető, amíg a kapcsolat rajta áll.").arg(name));

    if (master.engine() == ado::Engine::SQLite) {
        const QString file = sqliteFile(master, name);
        if (!QFile::remove(file))
            fail(QStringLiteral("A(z) \"%1\" adatbázis nem törölhető: a(z) %2 fájl nem távolítható el.").arg(name, file));
        for (const char* extra : {"-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(extra));
        return;
    }
    // Refused at once rather than after the server's wait for the others.
    if (const QList<qint64> others = processesUsing(master, {name}); !others.isEmpty())
        fail(QStringLiteral("A(z) \"%1\" adatbázis nem törölhető: még %2 másik kapcsolat használja.")
                 .arg(name)
                 .arg(others.size()));
    try {
        master.execute(QStringLiteral("drop database %1").arg(pgName(name)));
    } catch (const ado::Error& e) {
        fail(QStringLiteral("A(z) \"%1\" adatbázis nem törölhető: %2").arg(name, e.description()));
    }
}

void createEmptyDatabase(ado::Connection& master, const QString& name)
{
    requireOpen(master);
    checkName(name);
    if (nameTaken(master, name))
        fail(QStringLiteral("Már van \"%1\" nevű adatbázis.").arg(name));
    if (master.inTransaction())
        fail(QStringLiteral("Adatbázis tranzakció közben nem hozható létre."));
    if (master.engine() == ado::Engine::SQLite) {
        QFile f(sqliteFile(master, name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(QStringLiteral("Az adatbázis nem hozható létre: %1 (%2)").arg(f.fileName(), f.errorString()));
        return;
    }
    master.execute(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(pgName(name)));
}

void createFromBackupFile(ado::Connection& master, const QString& name, const QString& file)
{
    const BackupInfo checked = checkBackup(master, file);
    createEmptyDatabase(master, name);
    try {
        restore(master, name, file, checked);
    } catch (...) {
        try {
            dropDatabase(master, name);
        } catch (...) {
        }
        throw;
    }
}

QString dataFolder(ado::Connection& master)
{
    if (master.engine() == ado::Engine::SQLite)
        return sqliteFolder(master);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Dorn-Vek/Telepites"));
}

QList<qint64> processesUsing(ado::Connection& master, const QStringList& databases)
{
    requireOpen(master);
    QList<qint64> out;
    if (master.engine() != ado::Engine::PostgreSQL || databases.isEmpty())
        return out;
    ado::Params params;
    for (const QString& db : databases)
        params << ado::Param{QString(), db};
    // Client sessions only: the server's own workers (autovacuum after a
    // big restore) neither hold a drop or a rename back nor are a user's.
    ado::Recordset rs = master.execute(QStringLiteral("select pid from pg_stat_activity where datname in (%1) "
                                                      "and backend_type = 'client backend' "
                                                      "and pid <> pg_backend_pid() order by pid")
                                           .arg(ado::placeholders(params.size())),
                                       params);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.value(0).toLongLong();
    return out;
}

void terminateProcess(ado::Connection& master, qint64 pid)
{
    requireOpen(master);
    if (master.engine() != ado::Engine::PostgreSQL)
        return;
    ado::Recordset rs =
        master.execute(QStringLiteral("select pg_terminate_backend(cast(? as integer))"), ado::positional({pid}));
    if (rs.recordCount() == 0 || !rs.value(0).toBool())
        fail(QStringLiteral("A(z) %1 azonosítójú folyamat nem állítható le.").arg(pid));
}

} // namespace server::admin
