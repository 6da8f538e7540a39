// The shared connection: its string, properties, identity and refusals.

#include "TestDb.h"

#include "platform/ado/Connection.h"
#include "platform/server/Admin.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

using ado::Connection;
using ado::Engine;

namespace {

// Runs f and returns the description of the ado::Error it throws ("" when none).
template <typename F>
QString errorOf(F&& f)
{
    // Only ado::Error is caught, so any other exception escapes and fails the test. An empty
    // result therefore means f finished without throwing.
    try {
        f();
    } catch (const ado::Error& e) {
        // Every refusal checked through this helper must also carry a non-empty source.
        EXPECT_FALSE(e.source().isEmpty());
        return e.description();
    }
    return QString();
}

} // namespace

// The password is given quoted, holding both a semicolon and an apostrophe; the expected string
// ends right after User ID, so the whole quoted value must be dropped, not only the part before
// its inner semicolon.
TEST(ConnectionString, NeverReportsThePassword)
{
    Connection cn;
    cn.setConnectionString(QStringLiteral(
        "Provider=PostgreSQL;Data Source=db.example,5433;Initial Catalog=ceg1;User ID=kata;Password=\"t;i'tok\""));
    EXPECT_EQ(cn.connectionString(),
              QStringLiteral("Provider=PostgreSQL;Data Source=db.example,5433;Initial Catalog=ceg1;User ID=kata"));
    // The text after the inner semicolon is checked on its own, so a leftover fragment of the
    // quoted password would be caught.
    EXPECT_FALSE(cn.connectionString().contains(QStringLiteral("tok")));
    // Property names are matched regardless of case: lower, upper and mixed spellings are all
    // used. Password is a known name, yet it reads back empty.
    EXPECT_EQ(cn.providerProperty(QStringLiteral("password")).toString(), QString());
    EXPECT_EQ(cn.providerProperty(QStringLiteral("DATA SOURCE")).toString(), QStringLiteral("db.example,5433"));
    EXPECT_EQ(cn.providerProperty(QStringLiteral("Initial Catalog")).toString(), QStringLiteral("ceg1"));
    EXPECT_EQ(cn.providerProperty(QStringLiteral("user id")).toString(), QStringLiteral("kata"));
    EXPECT_EQ(cn.engine(), Engine::PostgreSQL);
    EXPECT_EQ(cn.databaseName(), QStringLiteral("ceg1"));

    // Written by name while closed; the catalog shows in the string.
    cn.setProviderProperty(QStringLiteral("initial catalog"), QStringLiteral("master"));
    // Setting the catalog to master through a lowercase name is enough for isMaster. The reported
    // string keeps its key order, with the new catalog in its old place.
    EXPECT_TRUE(cn.isMaster());
    EXPECT_TRUE(cn.connectionString().endsWith(QStringLiteral("Initial Catalog=master;User ID=kata")));
    // An unknown property name is an error, not an empty value, unlike the password, which is
    // known but withheld.
    EXPECT_FALSE(errorOf([&] { cn.providerProperty(QStringLiteral("Jelszo")); }).isEmpty());
}

TEST(ConnectionString, SettingsChangeOnlyWhileClosed)
{
    QTemporaryDir dir;
    Connection cn;
    // On SQLite, master is the data folder itself (see MasterIsTheFolder), so this opens without
    // any database file.
    cn.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=master").arg(dir.path()));
    cn.open();
    // While the connection is open, the string, provider properties and connection timeout are all
    // refused, and the data source stays as it was.
    EXPECT_TRUE(errorOf([&] { cn.setConnectionString(QStringLiteral("Provider=SQLite")); })
                    .contains(QStringLiteral("nyitva")));
    EXPECT_FALSE(errorOf([&] { cn.setProviderProperty(QStringLiteral("Data Source"), QStringLiteral("/x")); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { cn.setConnectionTimeout(5); }).isEmpty());
    EXPECT_EQ(cn.dataSource(), dir.path());
    // The command timeout is the one setting accepted on an open connection.
    cn.setCommandTimeout(5);   // may change while open
    EXPECT_EQ(cn.commandTimeout(), 5);
    cn.close();
    // After closing, the connection timeout is accepted again, including 0.
    cn.setConnectionTimeout(0);
    EXPECT_EQ(cn.connectionTimeout(), 0);
}

TEST(ConnectionString, BadProviderOrServer)
{
    Connection cn;
    // Each string has one defect: no Provider, an unsupported provider, or a non-numeric port
    // after the comma in Data Source. Each error names the part at fault.
    cn.setConnectionString(QStringLiteral("Data Source=/tmp;Initial Catalog=x"));
    EXPECT_TRUE(errorOf([&] { cn.open(); }).contains(QStringLiteral("Provider")));
    cn.setConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=/tmp"));
    EXPECT_TRUE(errorOf([&] { cn.open(); }).contains(QStringLiteral("SQLOLEDB")));
    cn.setConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=localhost,abc"));
    EXPECT_TRUE(errorOf([&] { cn.open(); }).contains(QStringLiteral("port")));
    // None of the failed opens leaves the connection open.
    EXPECT_FALSE(cn.isOpen());
}

// A data folder or database that is not there: a clear error, and nothing
// is made in its place.
TEST(SqliteOpen, MissingFolderOrDatabase)
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("nincs"));
    Connection cn;
    cn.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=ceg").arg(missingFolder));
    const QString e1 = errorOf([&] { cn.open(); });
    EXPECT_TRUE(e1.startsWith(QStringLiteral("Az adatmappa nem létezik"))) << e1.toStdString();
    EXPECT_TRUE(e1.contains(missingFolder));
    // The failed open must not create the folder.
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    // Now the folder exists but the catalog does not; afterward the folder must still hold no
    // files.
    cn.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=ceg").arg(dir.path()));
    const QString e2 = errorOf([&] { cn.open(); });
    EXPECT_TRUE(e2.startsWith(QStringLiteral("Az adatbázis nem létezik: ceg"))) << e2.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A catalog that climbs out of the data folder with .. is refused.
    cn.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=../ceg").arg(dir.path()));
    EXPECT_FALSE(errorOf([&] { cn.open(); }).isEmpty());
    EXPECT_FALSE(cn.isOpen());
}

TEST(SqliteOpen, MasterIsTheFolder)
{
    QTemporaryDir dir;
    Connection cn;
    cn.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=master").arg(dir.path()));
    cn.open();
    EXPECT_TRUE(cn.isMaster());
    EXPECT_EQ(cn.execute(QStringLiteral("select 1 + 1 as ketto")).value(0).toInt(), 2);
    // The folder is empty, so master lists no databases.
    EXPECT_TRUE(server::admin::databases(cn).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());   // no file for "master"
}

class ConnectionTest : public testdb::DbTest {};

// Statements on a closed connection are refused; reopening finds every row.
TEST_P(ConnectionTest, ClosedConnectionRefusesAndLosesNothing)
{
    cn().execute(QStringLiteral("create table proba (id integer, nev varchar(20))"));
    cn().execute(QStringLiteral("insert into proba values (1, 'egy')"));
    cn().close();
    EXPECT_EQ(cn().state(), ado::adStateClosed);
    // execute, call and beginTransaction are each run separately on the closed connection, and
    // each must give the same closed-state message.
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { cn().execute(QStringLiteral("insert into proba values (2, 'ketto')")); },
             [&] { cn().call(QStringLiteral("e_regitempektorlese")); },
             [&] { cn().beginTransaction(); },
         })
        EXPECT_TRUE(errorOf(attempt).contains(QStringLiteral("le van zárva")));
    // Reopening the same object reaches the same database. Only the first row is there, so the
    // refused insert stored nothing.
    cn().open();
    const ado::Recordset rs = cn().execute(QStringLiteral("select nev from proba"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("egy"));
}

// The object callers hold stays the same while it moves between databases.
TEST_P(ConnectionTest, IdentitySurvivesCloseAndReopen)
{
    // cn() returns the same object throughout, so this pointer must keep working and follow every
    // change of catalog.
    Connection* held = &cn();   // what a library instance keeps
    QSignalSpy opened(held, &Connection::opened);
    QSignalSpy closed(held, &Connection::closed);
    const QString original = cn().connectionString();
    cn().execute(QStringLiteral("create table proba (id integer)"));

    cn().close();
    // The catalog is switched to master by property while closed; the test database must then
    // appear in master's list.
    cn().setProviderProperty(QStringLiteral("Initial Catalog"), QStringLiteral("master"));
    cn().open();
    EXPECT_TRUE(held->isMaster());
    EXPECT_TRUE(server::admin::databases(*held).contains(db->name()));
    cn().close();
    // Restoring the full fixture string must report exactly the original string, without the
    // password.
    cn().setConnectionString(db->connectionString());
    cn().open();
    EXPECT_EQ(held->connectionString(), original);
    // The table was created in lowercase, yet tableExists finds it by its uppercase name.
    EXPECT_TRUE(held->dialect().tableExists(*held, QStringLiteral("PROBA")));
    // The spies attach after the fixture's own open, so only the two cycles here are counted.
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(closed.count(), 2);
}

TEST_P(ConnectionTest, ReportedStringHoldsNoPassword)
{
    EXPECT_FALSE(cn().connectionString().contains(QStringLiteral("Password"), Qt::CaseInsensitive));
    EXPECT_TRUE(cn().connectionString().contains(QStringLiteral("Initial Catalog=") + db->name()));
}

// Only the catalog is swapped in the fixture's string, so server and credentials stay valid and
// the missing database is the only fault.
TEST_P(ConnectionTest, MissingDatabaseGivesClearError)
{
    Connection other;
    QString cs = db->connectionString();
    cs.replace(QStringLiteral("Initial Catalog=") + db->name(), QStringLiteral("Initial Catalog=nincs_ilyen_ceg"));
    other.setConnectionString(cs);
    const QString e = errorOf([&] { other.open(); });
    EXPECT_TRUE(e.startsWith(QStringLiteral("Az adatbázis nem létezik: nincs_ilyen_ceg"))) << e.toStdString();
    EXPECT_FALSE(other.isOpen());
}

// A command time-out of 0 waits without limit: statement_timeout 0 on
// PostgreSQL, the longest busy wait on SQLite (busy_timeout 0 would fail at
// once); the opening wait stays finite.
TEST_P(ConnectionTest, CommandTimeoutReachesTheEngine)
{
    const auto current = [&]() -> qint64 {
        if (GetParam() == Engine::SQLite)
            return cn().execute(QStringLiteral("pragma busy_timeout")).value(0).toLongLong();
        return cn().execute(QStringLiteral("select cast(setting as integer) from pg_settings where name = 'statement_timeout'"))
            .value(0)
            .toLongLong();
    };
    // PostgreSQL's lock wait ends just before the statement's time-out.
    const auto lockTimeout = [&]() -> qint64 {
        return cn().execute(QStringLiteral("select cast(setting as integer) from pg_settings where name = 'lock_timeout'"))
            .value(0)
            .toLongLong();
    };
    const bool pg = GetParam() == Engine::PostgreSQL;
    const qint64 noLimit = pg ? 0 : std::numeric_limits<int>::max();
    cn().setCommandTimeout(7);
    // Seconds become milliseconds: 7 s reads back as 7000.
    EXPECT_EQ(current(), 7000);
    if (pg) {
        // 7 s gives a lock timeout of 6300 and 60 s gives 59000. The gap is 700 ms in the first
        // case and 1000 ms in the second, so it is not a fixed share.
        EXPECT_EQ(lockTimeout(), 6300);
    }
    cn().setCommandTimeout(0);
    EXPECT_EQ(current(), noLimit);
    if (pg) {
        EXPECT_EQ(lockTimeout(), 0);
    }
    cn().close();
    cn().setCommandTimeout(60);
    // A value set while closed is applied when the connection opens.
    cn().open();   // kept across reopening
    if (pg) {
        EXPECT_EQ(lockTimeout(), 59000);
    }
    cn().close();
    cn().setCommandTimeout(0);
    cn().setConnectionTimeout(0);
    cn().open();
    // The unlimited command timeout also survives a reopen made with a zero connection timeout.
    EXPECT_EQ(current(), noLimit);
    EXPECT_EQ(cn().commandTimeout(), 0);
}

// Past the command time-out, a wait for another session's lock says that
// another operator is working (55P03 on PostgreSQL, busy on SQLite); work
// that itself took longer says so, with the time-out (PostgreSQL; SQLite
// has no statement time-out).
TEST_P(ConnectionTest, ALockWaitAndLongWorkAreToldApart)
{
    cn().execute(QStringLiteral("create table zar (id integer)"));
    cn().execute(QStringLiteral("insert into zar (id) values (1)"));
    // connectionTo gives a second, separately opened session on the same database. Its 1 s timeout
    // is set before it opens.
    auto other = cn().connectionTo(cn().databaseName());
    other->setCommandTimeout(1);
    other->open();
    // The open transaction on cn() holds the row lock, so the other session's update has to wait
    // past its timeout.
    cn().beginTransaction();
    cn().execute(QStringLiteral("update zar set id = 2"));
    try {
        other->execute(QStringLiteral("update zar set id = 3"));
        ADD_FAILURE() << "the second session did not wait";
    } catch (const ado::Error& e) {
        // The sentence is the same on both engines; only on PostgreSQL is the detail checked for
        // SQLSTATE 55P03.
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("A művelet nem fejeződött be az időkorlát alatt: egy másik "
                                                              "kezelő még dolgozik")))
            << e.description().toStdString();
        if (GetParam() == Engine::PostgreSQL) {
            EXPECT_TRUE(e.detail().contains(QStringLiteral("55P03"))) << e.detail().toStdString();
        }
    }
    // Rolling back releases the lock before the PostgreSQL-only part.
    cn().rollback();
    if (GetParam() != Engine::PostgreSQL)
        return;

    // Nobody else is working: the statement itself outlasts the time-out.
    for (const bool prepared : {false, true}) {
        try {
            // The plain and the prepared path must report the cancellation the same way.
            if (prepared)
                other->executePrepared(QStringLiteral("select pg_sleep(?)"), ado::positional({2}));
            else
                other->execute(QStringLiteral("select pg_sleep(2)"));
            ADD_FAILURE() << "the sleep outlasted no time-out";
        } catch (const ado::Error& e) {
            // A 2 s sleep against a 1 s limit: the message quotes the limit in seconds, and the
            // native error is 57014.
            EXPECT_EQ(e.description().toStdString(),
                      "A művelet hosszabb volt az időkorlátnál (1 mp); növelje a parancs-időkorlátot, vagy próbálja újra.");
            EXPECT_EQ(e.nativeError(), 57014);
        }
    }
    // No time-out: no limit on either.
    other->setCommandTimeout(0);
    // With timeout 0, a 1.2 s sleep, longer than the earlier 1 s limit, completes.
    EXPECT_NO_THROW(other->execute(QStringLiteral("select pg_sleep(1.2)")));
}

// Another session shrinks the database below what this one has read, then
// grows it again: this one reads exactly what the database holds each time.
TEST_P(ConnectionTest, ASessionReadsWhatAnotherLeftAfterShrinkingAndGrowingTheDatabase)
{
    // Each row carries 400 characters, so 5000 rows fill many pages before the other session
    // deletes and vacuums.
    const QString filler(400, QLatin1Char('x'));
    const auto fill = [&](ado::Connection& c, int from, int to) {
        // The recursive CTE generates ids from..to and inserts each with the filler in one
        // statement.
        c.execute(QStringLiteral("with recursive n(i) as (select cast(? as integer) union all select i+1 from n where i<?) "
                                 "insert into proba (id, nev) select i, ? from n"),
                  ado::positional({from, to, filler}));
    };
    const auto rows = [&] {
        const ado::Recordset rs = cn().execute(QStringLiteral("select count(*), sum(id), max(length(nev)) from proba"));
        return std::tuple(rs.value(0).toInt(), rs.value(1).toLongLong(), rs.value(2).toInt());
    };
    cn().execute(QStringLiteral("create table proba (id integer, nev varchar(400))"));
    fill(cn(), 1, 5000);
    // 1+…+5000 = 5000·5001/2 = 12502500.
    EXPECT_EQ(rows(), std::tuple(5000, 12502500LL, 400));

    auto other = cn().connectionTo(cn().databaseName());
    other->open();
    other->execute(QStringLiteral("delete from proba where id>10"));
    other->execute(QStringLiteral("vacuum"));
    // The other session keeps ids 1..10 and vacuums; this session must then see 10 rows summing to
    // 55.
    EXPECT_EQ(rows(), std::tuple(10, 55LL, 400));

    fill(*other, 11, 3000);
    // Refilling ids 11..3000 gives 3000 rows summing to 3000·3001/2 = 4501500.
    EXPECT_EQ(rows(), std::tuple(3000, 4501500LL, 400));
    other->close();
}

VIDROL_ENGINES(ConnectionTest);

// A wrong password: refused with a clear message, the connection stays
// closed and opens with the right one.
TEST(PostgresOpen, WrongPasswordIsRefused)
{
    // Without a cluster the test only skips, unless CI is set to true; then it fails.
    if (!testdb::postgresAvailable()) {
        if (qEnvironmentVariable("CI") == u"true")
            FAIL() << "the PostgreSQL test cluster is not running";
        GTEST_SKIP() << "no PostgreSQL test cluster";
    }
    testdb::Database db(Engine::PostgreSQL);
    db.cn().execute(QStringLiteral("create table proba (id integer)"));
    db.cn().execute(QStringLiteral("insert into proba values (7)"));

    Connection cn;
    cn.setConnectionString(db.connectionString());
    // The password can be set by name on a closed connection, although it never reads back.
    cn.setProviderProperty(QStringLiteral("Password"), QStringLiteral("nem-ez-a-jelszo"));
    const QString e = errorOf([&] { cn.open(); });
    EXPECT_TRUE(e.contains(QStringLiteral("hibás felhasználónév vagy jelszó"))) << e.toStdString();
    // The rejected password must not appear in the message.
    EXPECT_FALSE(e.contains(QStringLiteral("nem-ez-a-jelszo")));
    EXPECT_FALSE(cn.isOpen());

    // Reapplying the fixture string restores the good password, and the same object then opens.
    cn.setConnectionString(db.connectionString());
    cn.open();
    EXPECT_EQ(cn.execute(QStringLiteral("select id from proba")).value(0).toInt(), 7);
}
