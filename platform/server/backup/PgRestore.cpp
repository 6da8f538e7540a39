// The PostgreSQL restore: the login's rights asked first, a new database
// beside the live one made like it (owner, locale, rights, settings) and
// filled by pg_restore, the two names swapped in one transaction, and what
// restores cut short left behind.

#include "Internal.h"

#include "../Admin.h"

#include <QThread>

namespace server::admin::detail {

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
        {
            auto cn = master.connectionTo(fresh);
            cn->open();
            makeRestoredReady(*cn, info, database, file);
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

} // namespace server::admin::detail
