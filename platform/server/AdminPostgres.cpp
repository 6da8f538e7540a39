// The databases of a PostgreSQL server: a database of the cluster, made
// from the template with CREATE DATABASE ... TEMPLATE under an advisory
// lock that the processes using one cluster share.

#include "AdminInternal.h"
#include "Backup.h"
#include "EngineAdmin.h"

#include <QDir>
#include <QStandardPaths>
#include <QThread>

namespace server::admin {

namespace {

using namespace internal;

// Serialises template and database creation between the processes using
// one PostgreSQL cluster (CREATE DATABASE ... TEMPLATE needs the template
// free of other sessions).
constexpr qint64 kAdminLockKey = 0x76696472;   // "vidr"

// A database name in a PostgreSQL statement: validated, quoted so that its
// letter case is kept as the connection names it.
QString pgName(const QString& name)
{
    checkName(name);
    return u'"' + name + u'"';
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
    checkedTemplates().remove(postgresAdmin().serverKey(master));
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

class PostgresAdmin final : public EngineAdmin {
public:
    QString serverKey(ado::Connection& master) const override
    {
        return QStringLiteral("pg:%1:%2").arg(master.dataSource(),
                                              master.providerProperty(QStringLiteral("User ID")).toString());
    }

    QStringList databases(ado::Connection& master) const override
    {
        // The server answers: what restores cut short left goes before the
        // list is read.
        clearRestoreLeftovers(master);
        QStringList out;
        ado::Recordset rs = master.execute(QStringLiteral("select datname from pg_database "
                                                          "where datallowconn and not datistemplate order by datname"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString name = rs.value(0).toString();
            if (!isReserved(name))
                out << name;
        }
        return out;
    }

    bool databaseExists(ado::Connection& master, const QString& name) const override
    {
        return pgDatabaseExists(master, name);
    }

    bool nameTakenApartFromCase(ado::Connection& master, const QString& name) const override
    {
        return master.execute(QStringLiteral("select 1 from pg_database where lower(datname) = lower(?)"),
                              ado::positional({name}))
                   .recordCount()
               > 0;
    }

    void ensureTemplate(ado::Connection& master) const override
    {
        PgAdminLock lock(master);
        ensureTemplatePg(master);
    }

    void createFromTemplate(ado::Connection& master, const QString& name,
                            const std::function<void()>& firstRows) const override
    {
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

    int createFromTemplateCoded(ado::Connection& master, const QString& name,
                                const std::function<void()>& firstRows) const override
    {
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

    void dropDatabase(ado::Connection& master, const QString& name) const override
    {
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

    void createEmptyDatabase(ado::Connection& master, const QString& name) const override
    {
        master.execute(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(pgName(name)));
    }

    QString dataFolder(ado::Connection&) const override
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("Dorn-Vek/Telepites"));
    }

    QList<qint64> processesUsing(ado::Connection& master, const QStringList& databases) const override
    {
        QList<qint64> out;
        if (databases.isEmpty())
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

    void terminateProcess(ado::Connection& master, qint64 pid) const override
    {
        ado::Recordset rs =
            master.execute(QStringLiteral("select pg_terminate_backend(cast(? as integer))"), ado::positional({pid}));
        if (rs.recordCount() == 0 || !rs.value(0).toBool())
            fail(QStringLiteral("A(z) %1 azonosítójú folyamat nem állítható le.").arg(pid));
    }
};

} // namespace

const EngineAdmin& postgresAdmin()
{
    static const PostgresAdmin a;
    return a;
}

} // namespace server::admin
