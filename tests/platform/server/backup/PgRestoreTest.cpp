// The PostgreSQL restore: other sessions on the database, what restores
// cut short left, the database's owner, rights and settings, the login's
// rights asked first, and a restore whose sessions are ended.

#include "BackupFixture.h"

namespace {

using namespace backuptest;

class PgRestoreTest : public BackupTest {};

TEST_P(PgRestoreTest, RestoreRefusedWhileAnotherSessionUsesTheDatabase)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite has no sessions";
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Közben Kft."));
    try {
        admin::restore(*master, db->name(), bak);   // cn() is still open on it
        ADD_FAILURE() << "restored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("másik kapcsolat"))) << e.description().toStdString();
    }
    EXPECT_EQ(companyName(), QStringLiteral("Közben Kft."));
}

TEST_P(PgRestoreTest, ASessionArrivingDuringTheRestoreStopsItWithNothingChanged)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no sessions";
    fill(20000);
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Élő Kft."));
    addLater();
    cn().close();
    std::unique_ptr<ado::Connection> newcomer;
    try {
        admin::restore(*master, db->name(), bak, [&](int p) {
            if (!newcomer && p < 100) {
                newcomer = master->connectionTo(db->name());
                newcomer->open();
            }
        });
        ADD_FAILURE() << "restored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("az adatbázis nem változott"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("másik kapcsolat"))) << e.description().toStdString();
    }
    ASSERT_TRUE(newcomer);
    newcomer.reset();
    cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
    EXPECT_TRUE(hasTable(QStringLiteral("utana")));
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
}

TEST_P(PgRestoreTest, WhatCutShortRestoresLeftIsClearedByTheNext)
{
    if (sqlite())
        GTEST_SKIP() << "a SQLite restore makes no database";
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    const QString tail = QStringLiteral("%1_").arg(QCoreApplication::applicationPid());
    const QString comment = QStringLiteral("Vidrol: egy visszatöltés ideiglenes adatbázisa");
    const struct {
        QString name;
        bool marked;
        bool withTable;
        bool locked;   // its restore still runs
        bool stays;
    } cases[] = {
        {QStringLiteral("vidrol_regi_") + tail + QStringLiteral("a00001"), true, true, false, false},   // killed before the drop
        {QStringLiteral("vidrol_uj_") + tail + QStringLiteral("a00002"), true, false, false, false},    // killed in pg_restore
        {QStringLiteral("vidrol_uj_") + tail + QStringLiteral("a00003"), false, false, false, false},   // before the comment
        {QStringLiteral("vidrol_uj_") + tail + QStringLiteral("a00004"), true, false, true, true},
        {QStringLiteral("vidrol_uj_") + tail + QStringLiteral("a00005"), false, true, false, true},     // a company's
    };
    // The lock a running restore holds: (class "virs", its number). Every
    // case is held while it is made, so a restore of a parallel test
    // cannot clear it half made; only the running one keeps its lock.
    auto running = master->connectionTo(QStringLiteral("master"));
    running->open();
    const auto key = [](const QString& name) { return ado::positional({name.right(6).toInt(nullptr, 16)}); };
    for (const auto& c : cases) {
        made << c.name;
        running->execute(QStringLiteral("select pg_advisory_lock(1986622067, ?)"), key(c.name));
        master->execute(QStringLiteral("create database \"%1\"").arg(c.name));
        if (c.marked)
            master->execute(QStringLiteral("comment on database \"%1\" is '%2'").arg(c.name, comment));
        if (c.withTable) {
            auto d = master->connectionTo(c.name);
            d->open();
            d->execute(QStringLiteral("create table ugyfelek (id integer)"));
            d->close();
        }
        EXPECT_FALSE(admin::databases(*master).contains(c.name)) << "listed as a company: " << c.name.toStdString();
    }
    for (const auto& c : cases)
        if (!c.locked)
            running->execute(QStringLiteral("select pg_advisory_unlock(1986622067, ?)"), key(c.name));
    restoreAlone(bak);
    for (const auto& c : cases)
        EXPECT_EQ(admin::databaseExists(*master, c.name), c.stays) << c.name.toStdString();
}

// Roles of the server made for one test, dropped with what they own and
// the rights they were given.
class TestRoles {
public:
    explicit TestRoles(ado::Connection& master) : master_(master) {}
    ~TestRoles()
    {
        for (const QString& r : roles_)
            try {
                master_.execute(QStringLiteral("reassign owned by %1 to current_user").arg(r));
                master_.execute(QStringLiteral("drop owned by %1").arg(r));
                master_.execute(QStringLiteral("drop role %1").arg(r));
            } catch (...) {
            }
    }
    QString make(const char* what, const QString& options)
    {
        const QString r = uniqueName(what);
        master_.execute(QStringLiteral("create role %1 %2").arg(r, options));
        roles_ << r;
        return r;
    }

private:
    ado::Connection& master_;
    QStringList roles_;
};

// The database's own properties as the server lists them.
QStringList propertiesOf(ado::Connection& master, const QString& name)
{
    QStringList out;
    ado::Recordset d = master.execute(
        QStringLiteral("select pg_get_userbyid(datdba), datcollate, datctype, datconnlimit, pg_encoding_to_char(encoding) "
                       "from pg_database where datname = ?"),
        ado::positional({name}));
    for (int i = 0; i < d.fieldCount(); ++i)
        out << d.value(i).toString();
    ado::Recordset acl = master.execute(
        QStringLiteral("select coalesce(nullif(a.grantee, 0)::regrole::text, 'PUBLIC') || ' ' || a.privilege_type || ' ' "
                       "|| a.is_grantable from pg_database d, aclexplode(d.datacl) a where d.datname = ? order by 1"),
        ado::positional({name}));
    for (acl.moveFirst(); !acl.eof(); acl.moveNext())
        out << acl.value(0).toString();
    ado::Recordset set = master.execute(
        QStringLiteral("select coalesce(nullif(s.setrole, 0)::regrole::text, '*') || ' ' || array_to_string(s.setconfig, '|') "
                       "from pg_db_role_setting s join pg_database d on d.oid = s.setdatabase where d.datname = ? "
                       "order by 1"),
        ado::positional({name}));
    for (set.moveFirst(); !set.eof(); set.moveNext())
        out << set.value(0).toString();
    return out;
}

// A restore never widens access: the database keeps its owner, its rights
// (CONNECT revoked from PUBLIC), its settings, collation and limit.
TEST_P(PgRestoreTest, APostgresRestoreKeepsTheDatabasesOwnerRightsAndSettings)
{
    if (sqlite())
        GTEST_SKIP() << "a PostgreSQL database's properties";
    TestRoles roles(*master);
    const QString owner = roles.make("vt_tulaj", QStringLiteral("nologin"));
    const QString reader = roles.make("vt_olvaso", QStringLiteral("nologin"));
    const QString name = db->name();
    master->execute(QStringLiteral("alter database \"%1\" owner to %2").arg(name, owner));
    master->execute(QStringLiteral("revoke all on database \"%1\" from public").arg(name));
    master->execute(QStringLiteral("grant connect on database \"%1\" to %2 with grant option").arg(name, reader));
    master->execute(QStringLiteral("alter database \"%1\" set work_mem = '8MB'").arg(name));
    master->execute(QStringLiteral("alter database \"%1\" set search_path = public, \"Más séma\"").arg(name));
    master->execute(QStringLiteral("alter role %1 in database \"%2\" set statement_timeout = '5s'").arg(reader, name));
    master->execute(QStringLiteral("alter database \"%1\" connection limit 40").arg(name));
    const QStringList before = propertiesOf(*master, name);
    ASSERT_TRUE(before.contains(reader + QStringLiteral(" CONNECT true"))) << before.join(u'\n').toStdString();
    ASSERT_FALSE(before.join(u'\n').contains(QStringLiteral("PUBLIC")));

    const QString bak = file(QStringLiteral("jogok.bak"));
    admin::backup(*master, name, bak);
    setCompany(QStringLiteral("Élő Kft."));
    restoreAlone(bak);
    EXPECT_EQ(companyName(), QStringLiteral("Próba Kft."));
    EXPECT_EQ(propertiesOf(*master, name), before);
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
}

// A login without one of the rights a restore needs is refused in
// Hungarian before any work, the right and the setting named: no restore
// database, the data as it was. The owner with CREATEDB, no superuser,
// restores a database whose settings are its own.
TEST_P(PgRestoreTest, APostgresRestoreWithoutTheRightsIsRefusedFirst)
{
    if (sqlite())
        GTEST_SKIP() << "PostgreSQL logins";
    TestRoles roles(*master);
    const QString password = QStringLiteral("jelszo-%1").arg(QRandomGenerator::global()->generate());
    const QString login = roles.make("vt_kezelo", QStringLiteral("login password '%1'").arg(password));
    const QString other = roles.make("vt_kezelo2", QStringLiteral("nologin"));
    const QString name = db->name();
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, name, bak);
    setCompany(QStringLiteral("Élő Kft."));
    ado::Connection as;
    QString cs = testdb::masterConnectionString(GetParam(), QString());
    cs = cs.left(cs.indexOf(QStringLiteral("User ID="))) + QStringLiteral("User ID=%1;Password=%2").arg(login, password);
    as.setConnectionString(cs);
    as.open();
    const struct {
        const char* what;
        QString before;   // run by the superuser first
        QString undo;     // after the case
        const char* refusal;   // null: restored
    } cases[] = {
        {"not the owner", QString(), QString(), "bejelentkezés nem tulajdonosa az adatbázisnak"},
        {"the owner without CREATEDB", QStringLiteral("alter database \"%1\" owner to %2").arg(name, login), QString(),
         "nincs joga adatbázist létrehozni (CREATEDB)"},
        {"another role's setting", QStringLiteral("alter role %1 createdb").arg(login) + u';'
                                       + QStringLiteral("alter role %1 in database \"%2\" set work_mem = '4MB'").arg(other, name),
         QStringLiteral("alter role %1 in database \"%2\" reset all").arg(other, name),
         "szerepkör beállítását (work_mem) csak rendszergazda"},
        {"a setting only a superuser sets",
         QStringLiteral("alter database \"%1\" set log_min_duration_statement = 1000").arg(name),
         QStringLiteral("alter database \"%1\" reset log_min_duration_statement").arg(name),
         "beállítást csak rendszergazda (superuser) vagy a beállításra SET joggal"},
        {"its own settings",
         QStringLiteral("alter role %1 in database \"%2\" set work_mem = '4MB'").arg(login, name) + u';'
             + QStringLiteral("alter database \"%1\" set statement_timeout = '7s'").arg(name),
         QString(), nullptr},
    };
    cn().close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& sql : c.before.split(u';', Qt::SkipEmptyParts))
            master->execute(sql);
        const QStringList properties = propertiesOf(*master, name);
        try {
            admin::restore(as, name, bak);
            EXPECT_FALSE(c.refusal) << "restored";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(c.refusal && e.description().contains(QString::fromUtf8(c.refusal))) << e.description().toStdString();
            EXPECT_TRUE(e.description().endsWith(QStringLiteral("az adatbázis nem változott."))) << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(QStringLiteral("42501"))) << e.description().toStdString();
        }
        EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
        EXPECT_EQ(propertiesOf(*master, name), properties);
        cn().open();
        EXPECT_EQ(companyName(), QString::fromUtf8(c.refusal ? "Élő Kft." : "Mentett Kft."));
        cn().close();
        for (const QString& sql : c.undo.split(u';', Qt::SkipEmptyParts))
            master->execute(sql);
    }
    as.close();
    cn().open();
}

// At the program's start what killed restores left goes, whatever database
// the caller is on, except what a running restore's lock or a session holds.
TEST_P(PgRestoreTest, RestoreLeftoversGoAtStartUnlessHeld)
{
    if (sqlite())
        GTEST_SKIP() << "a SQLite restore makes no database";
    const QString tail = QStringLiteral("vidrol_regi_%1_").arg(QCoreApplication::applicationPid());
    const QString comment = QStringLiteral("Vidrol: egy visszatöltés ideiglenes adatbázisa");
    const QString free = tail + QStringLiteral("b00001"), inUse = tail + QStringLiteral("b00002"),
                  running = tail + QStringLiteral("b00003");
    // A running restore's lock, held in the maintenance database.
    auto locks = master->connectionTo(QStringLiteral("master"));
    locks->open();
    const auto key = [](const QString& n) { return ado::positional({n.right(6).toInt(nullptr, 16)}); };
    for (const QString& n : {free, inUse, running}) {
        made << n;
        locks->execute(QStringLiteral("select pg_advisory_lock(1986622067, ?)"), key(n));
        master->execute(QStringLiteral("create database \"%1\"").arg(n));
        master->execute(QStringLiteral("comment on database \"%1\" is '%2'").arg(n, comment));
    }
    auto session = master->connectionTo(inUse);
    session->open();
    locks->execute(QStringLiteral("select pg_advisory_unlock(1986622067, ?)"), key(free));
    locks->execute(QStringLiteral("select pg_advisory_unlock(1986622067, ?)"), key(inUse));

    // The caller is on the company's database, not the maintenance one.
    admin::clearRestoreLeftovers(cn());
    EXPECT_FALSE(admin::databaseExists(*master, free));
    EXPECT_TRUE(admin::databaseExists(*master, inUse));
    EXPECT_TRUE(session->isOpen());
    EXPECT_TRUE(admin::databaseExists(*master, running));

    session->close();
    // The session may take a moment to leave the server.
    for (int i = 0; i < 50 && admin::databaseExists(*master, inUse); ++i) {
        admin::clearRestoreLeftovers(cn());
        if (admin::databaseExists(*master, inUse))
            QThread::msleep(100);
    }
    EXPECT_FALSE(admin::databaseExists(*master, inUse));
    EXPECT_TRUE(admin::databaseExists(*master, running));
}

// A restore whose sessions are all ended on the server (pg_terminate_backend)
// while pg_restore fills its work database: refused with the company as it
// was, and the work database dropped at once, not at the next start.
TEST_P(PgRestoreTest, ARestoreWhoseSessionsAreEndedLeavesNoWorkDatabase)
{
    if (sqlite())
        GTEST_SKIP() << "a SQLite restore makes no database";
    fill(20000);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Élő Kft."));
    const qint64 masterPid = master->execute(QStringLiteral("select pg_backend_pid()")).value(0).toLongLong();
    auto ender = master->connectionTo(QStringLiteral("master"));
    ender->open();
    // The restore's own sessions (its locks, pg_restore's) are named so.
    const QString app = QStringLiteral("vidrol_ended_%1").arg(QCoreApplication::applicationPid());
    const QByteArray before = qgetenv("PGAPPNAME");
    qputenv("PGAPPNAME", app.toUtf8());
    cn().close();
    int ended = 0;
    try {
        admin::restore(*master, db->name(), bak, [&](int percent) {
            if (ended > 0 || percent >= 100)
                return;
            ended = ender->execute(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                                  "where (application_name = ? or pid = ?) and pid <> pg_backend_pid()"),
                                   ado::positional({app, masterPid}))
                        .value(0)
                        .toInt();
        });
        ADD_FAILURE() << "restored";
    } catch (const ado::Error& e) {
        // Told by the restore when pg_restore was cut short; by the lost
        // session when pg_restore was through before its session was ended
        // and the restore's own session went at its next statement.
        EXPECT_TRUE(e.description().contains(QStringLiteral("nem változott")) ||
                    e.description().contains(QStringLiteral("semmi sem került az adatbázisba")))
            << e.description().toStdString();
    }
    if (before.isNull())
        qunsetenv("PGAPPNAME");
    else
        qputenv("PGAPPNAME", before);
    EXPECT_GE(ended, 2);   // the caller's session and pg_restore's at least
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
    cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
    EXPECT_EQ(rows(QStringLiteral("kitoltes")), 20000);
}

// What a restore cut short left (its sessions ended, its lock free) goes as
// soon as the server answers again: at the next backup, or the next listing
// of the server's databases, where it is never listed. No company takes a
// work database's name, in any letter case.
TEST_P(PgRestoreTest, WhatARestoreLeftGoesAtTheNextBackupOrListing)
{
    for (const QString& name : {QStringLiteral("vidrol_uj_1_abcdef"), QStringLiteral("VIDROL_REGI_1_ABCDEF")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(admin::nameTaken(*master, name));
        made << name;
        EXPECT_THROW(admin::createEmptyDatabase(*master, name), ado::Error);
    }
    if (sqlite())
        return;
    const QString comment = QStringLiteral("Vidrol: egy visszatöltés ideiglenes adatbázisa");
    auto running = master->connectionTo(QStringLiteral("master"));
    running->open();
    const auto key = [](const QString& name) { return ado::positional({name.right(6).toInt(nullptr, 16)}); };
    const struct {
        const char* what;
        std::function<void(const QString&)> next;
    } cases[] = {
        {"the next backup", [&](const QString&) { admin::backup(*master, db->name(), file(QStringLiteral("m.bak"))); }},
        {"the next listing",
         [&](const QString& left) { EXPECT_FALSE(admin::databases(*master).contains(left)) << "listed as a company"; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString left = QStringLiteral("vidrol_uj_%1_c%2").arg(QCoreApplication::applicationPid()).arg(++n, 5, 10, QLatin1Char('0'));
        made << left;
        // Held while it is made, so that a restore of a parallel test leaves it.
        running->execute(QStringLiteral("select pg_advisory_lock(1986622067, ?)"), key(left));
        master->execute(QStringLiteral("create database \"%1\"").arg(left));
        master->execute(QStringLiteral("comment on database \"%1\" is '%2'").arg(left, comment));
        running->execute(QStringLiteral("select pg_advisory_unlock(1986622067, ?)"), key(left));
        c.next(left);
        EXPECT_FALSE(admin::databaseExists(*master, left));
    }
}

VIDROL_ENGINES(PgRestoreTest);

} // namespace
