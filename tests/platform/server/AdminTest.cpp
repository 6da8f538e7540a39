// The server's "master": databases made from the template, listed, dropped.

#include "TestDb.h"

#include "platform/server/Admin.h"
#include "platform/server/Backup.h"
#include "platform/server/Procedures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>
#include <sodium.h>

namespace admin = server::admin;

namespace {

// Builds a name such as "adm_4321_34abcd" from the process id and the low 24 bits of a random
// number, as six zero-padded lowercase hex digits. It starts with a letter and uses only lowercase
// letters, digits and underscores, so createDatabase accepts it. The process id keeps parallel
// test processes on the shared PostgreSQL cluster apart.
QString uniqueName()
{
    return QStringLiteral("adm_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

// A master connection of its own: a fresh data folder on SQLite, the test
// cluster on PostgreSQL. Databases made by a test are dropped afterwards.
class AdminTest : public ::testing::TestWithParam<ado::Engine> {
protected:
    // A missing PostgreSQL cluster is a failure, not a skip. FAIL() returns from SetUp before
    // master is opened, which is why TearDown checks isOpen().
    void SetUp() override
    {
        if (GetParam() == ado::Engine::PostgreSQL && !testdb::postgresAvailable())
            FAIL() << "the PostgreSQL test cluster is not running";
        master.setConnectionString(testdb::masterConnectionString(GetParam(), dir.path()));
        master.open();
        // Runs on the opened master before any admin call in the tests.
        server::install(&master);
    }
    void TearDown() override
    {
        // Drops every name this test recorded. Any error is swallowed, so one failed drop still
        // lets the rest go.
        for (const QString& name : made) {
            try {
                // The existence check covers names the test already dropped, and names whose
                // creation was refused.
                if (master.isOpen() && admin::databaseExists(master, name))
                    admin::dropDatabase(master, name);
            } catch (...) {
            }
        }
    }
    QString create(const QString& company = QStringLiteral("Kovács és Társa Bt."))
    {
        const QString name = uniqueName();
        // Recorded before createDatabase runs, so a database left behind by a creation that throws
        // partway is still dropped in TearDown.
        made << name;
        // The password holds non-ASCII letters and an apostrophe; NewDatabaseFromTheTemplate
        // verifies this exact string against the stored hash.
        admin::createDatabase(master, name, company, QStringLiteral("Főnök"), QStringLiteral("jelszó-Ő'1"));
        return name;
    }
    std::unique_ptr<ado::Connection> open(const QString& name)
    {
        // The caller owns the returned connection and closes it.
        auto cn = master.connectionTo(name);
        cn->open();
        return cn;
    }
    // Declared before master, so it is destroyed after it: the SQLite data folder outlives the
    // connection that uses it.
    QTemporaryDir dir;
    ado::Connection master;
    // Names to drop in TearDown, in the order they were made.
    QStringList made;
};

TEST_P(AdminTest, NewDatabaseFromTheTemplate)
{
    const QString name = create();
    EXPECT_TRUE(admin::databaseExists(master, name));
    // The template must exist but never be listed among the databases, and neither may the
    // PostgreSQL maintenance database.
    EXPECT_TRUE(admin::databaseExists(master, QString::fromLatin1(admin::kTemplateDatabase)));
    const QStringList listed = admin::databases(master);
    EXPECT_TRUE(listed.contains(name));
    EXPECT_FALSE(listed.contains(QString::fromLatin1(admin::kTemplateDatabase)));
    EXPECT_FALSE(listed.contains(QStringLiteral("postgres")));
    if (GetParam() == ado::Engine::SQLite) {
        // On SQLite each database is a file named after it with ".sqlite" in the data folder.
        EXPECT_TRUE(QFileInfo(dir.filePath(name + QStringLiteral(".sqlite"))).isFile());
    }

    auto cn = open(name);
    EXPECT_EQ(cn->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(),
              QStringLiteral("Kovács és Társa Bt."));
    const ado::Recordset ops = cn->execute(QStringLiteral("select nev, kod, jelszo, tiltott from x_kezelok"));
    ASSERT_EQ(ops.recordCount(), 1);
    EXPECT_EQ(ops.value(QStringLiteral("nev")).toString(), QStringLiteral("Főnök"));
    // The single operator made for a new database gets code "99" and is not disabled.
    EXPECT_EQ(ops.value(QStringLiteral("kod")).toString(), QStringLiteral("99"));
    EXPECT_EQ(ops.value(QStringLiteral("tiltott")).toInt(), 0);
    // Only a salted hash is stored, and it checks the password.
    const QByteArray hash = ops.value(QStringLiteral("jelszo")).toString().toLatin1();
    EXPECT_FALSE(hash.contains("jelszó"));
    EXPECT_TRUE(hash.startsWith("$argon2"));
    const QByteArray pw = QStringLiteral("jelszó-Ő'1").toUtf8();
    ASSERT_GE(sodium_init(), 0);
    // crypto_pwhash_str_verify returns 0 only on a match. The unaccented "jelszo" (6 bytes) must
    // not verify, so the accents are part of the password.
    EXPECT_EQ(crypto_pwhash_str_verify(hash.constData(), pw.constData(), pw.size()), 0);
    EXPECT_NE(crypto_pwhash_str_verify(hash.constData(), "jelszo", 6), 0);
    // The template's basic rows came along.
    EXPECT_EQ(cn->execute(QStringLiteral("select count(*) from t_param")).value(0).toInt(), 1);
    EXPECT_GT(cn->execute(QStringLiteral("select count(*) from t_mozgas")).value(0).toInt(), 0);
    cn->close();

    // A second database gets its own company and operator.
    const QString second = create(QStringLiteral("Második Kft."));
    auto cn2 = open(second);
    EXPECT_EQ(cn2->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(),
              QStringLiteral("Második Kft."));
    EXPECT_EQ(cn2->execute(QStringLiteral("select count(*) from x_kezelok")).value(0).toInt(), 1);
}

// Names that are not identifiers, reserved names, duplicates and missing
// data are refused before anything is made.
TEST_P(AdminTest, BadInputIsRefusedAndMakesNothing)
{
    const QString existing = create();
    const QStringList before = admin::databases(master);
    // Covers an empty name, a hyphen, a leading digit, a space, a path, a quote that ends an
    // identifier, a non-ASCII letter, reserved names and an existing name. Each must throw
    // ado::Error.
    const QStringList badNames{QString(), QStringLiteral("rossz-nev"), QStringLiteral("1ceg"), QStringLiteral("a b"),
                               QStringLiteral("../kint"), QStringLiteral("x\";drop database y;--"), QStringLiteral("cég"),
                               QStringLiteral("master"), QStringLiteral("t_etalondb"), QStringLiteral("postgres"),
                               existing};
    for (const QString& name : badNames) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(admin::createDatabase(master, name, QStringLiteral("Cég"), QStringLiteral("Főnök"), QStringLiteral("x")),
                     ado::Error);
    }
    const QString name = uniqueName();
    // Here the name is valid and unused, so each throw comes from the other inputs: a company of
    // spaces only, an empty operator, and a 51-character operator.
    EXPECT_THROW(admin::createDatabase(master, name, QStringLiteral("  "), QStringLiteral("Főnök"), QStringLiteral("x")),
                 ado::Error);
    EXPECT_THROW(admin::createDatabase(master, name, QStringLiteral("Cég"), QString(), QStringLiteral("x")), ado::Error);
    EXPECT_THROW(admin::createDatabase(master, name, QStringLiteral("Cég"), QStringLiteral("F").repeated(51),
                                       QStringLiteral("x")),
                 ado::Error);
    // The test cluster is shared with the tests running beside this one, so
    // a database that came meanwhile counts only when it is named after
    // what was refused here.
    const QStringList fragments{QStringLiteral("rossz"), QStringLiteral("nev"), QStringLiteral("1ceg"),
                                QStringLiteral("a b"),   QStringLiteral("kint"), QStringLiteral("drop"),
                                QStringLiteral("cég"),   name};
    // Only databases that were not there before are checked.
    for (const QString& db : admin::databases(master)) {
        if (before.contains(db))
            continue;
        // The SQLite data folder belongs to this test alone, so any new database there fails the
        // test.
        EXPECT_NE(GetParam(), ado::Engine::SQLite) << "made: " << db.toStdString();
        // On PostgreSQL a new database fails the test only if its name contains a fragment of what
        // was refused here.
        for (const QString& f : fragments)
            EXPECT_FALSE(db.contains(f, Qt::CaseInsensitive)) << "made: " << db.toStdString();
    }
    EXPECT_FALSE(admin::databaseExists(master, name));
    if (GetParam() == ado::Engine::SQLite) {
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("kint.sqlite"))));
    }
}

TEST_P(AdminTest, DropDatabase)
{
    const QString name = create();
    auto cn = open(name);
    // On PostgreSQL, cn is a second session on the database. The database cannot be dropped while
    // that session is open. Once terminated, the session's next query throws.
    if (GetParam() == ado::Engine::PostgreSQL) {
        // Another session on it: seen, and ended on request.
        const QList<qint64> pids = admin::processesUsing(master, {name});
        ASSERT_EQ(pids.size(), 1);
        EXPECT_THROW(admin::dropDatabase(master, name), ado::Error);
        admin::terminateProcess(master, pids.first());
        EXPECT_THROW(cn->execute(QStringLiteral("select 1")), ado::Error);
    } else {
        // SQLite reports no processes, so the drop can go ahead once cn is closed.
        EXPECT_TRUE(admin::processesUsing(master, {name}).isEmpty());
    }
    cn->close();
    admin::dropDatabase(master, name);
    EXPECT_FALSE(admin::databaseExists(master, name));
    EXPECT_FALSE(admin::databases(master).contains(name));
    // Dropping a name that is gone, the template, or a path-like name must all throw, and the
    // template must remain.
    EXPECT_THROW(admin::dropDatabase(master, name), ado::Error);   // gone already
    EXPECT_THROW(admin::dropDatabase(master, QString::fromLatin1(admin::kTemplateDatabase)), ado::Error);
    EXPECT_THROW(admin::dropDatabase(master, QStringLiteral("../valami")), ado::Error);
    EXPECT_TRUE(admin::databaseExists(master, QString::fromLatin1(admin::kTemplateDatabase)));
}

TEST_P(AdminTest, TemplateIsMadeOnceAndKept)
{
    admin::ensureTemplate(master);
    // A second call must neither fail nor add rows: the template keeps no operator and exactly one
    // company row.
    admin::ensureTemplate(master);
    auto cn = open(QString::fromLatin1(admin::kTemplateDatabase));
    EXPECT_EQ(cn->execute(QStringLiteral("select count(*) from x_kezelok")).value(0).toInt(), 0);   // no built-in operator
    EXPECT_EQ(cn->execute(QStringLiteral("select count(*) from x_vallalat")).value(0).toInt(), 1);
    EXPECT_TRUE(cn->dialect().tableExists(*cn, QStringLiteral("t_forgalom")));
    if (GetParam() == ado::Engine::SQLite) {
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        // The data folder holds only the template's file afterwards.
        EXPECT_EQ(files, QStringList{QStringLiteral("t_etalondb.sqlite")});   // no half-made leftovers
    }
}

// A new name is free only when no database has it in any letter case, on
// every way a database is made; opening keeps to the exact name.
TEST_P(AdminTest, ANameInAnotherLetterCaseIsTaken)
{
    const QString existing = create();
    QTemporaryDir backups;
    const QString file = QDir(backups.path()).filePath(QStringLiteral("mentes.bak"));
    admin::backup(master, existing, file);
    QString capital = existing;
    // For example, "adm_4321_34abcd" becomes "Adm_4321_34abcd" here, and "ADM_4321_34ABCD" with
    // toUpper.
    capital[0] = capital[0].toUpper();
    for (const QString& name : {capital, existing.toUpper()}) {
        SCOPED_TRACE(name.toStdString());
        // Recorded before the attempts, so a database that a check wrongly let through is still
        // dropped in TearDown.
        made << name;   // dropped should a check let it through
        EXPECT_TRUE(admin::nameTaken(master, name));
        // All three ways of making a database must refuse the name with a message starting "Már
        // van".
        const std::function<void()> makers[] = {
            [&] { admin::createDatabase(master, name, QStringLiteral("Cég"), QStringLiteral("Főnök"), QStringLiteral("x")); },
            [&] { admin::createEmptyDatabase(master, name); },
            [&] { admin::createFromBackupFile(master, name, file); },
        };
        for (const auto& make : makers) {
            try {
                // If make returns, that is a failure. Any exception other than ado::Error would
                // end the test.
                make();
                ADD_FAILURE() << "made beside " << existing.toStdString();
            } catch (const ado::Error& e) {
                EXPECT_TRUE(e.description().startsWith(QStringLiteral("Már van"))) << e.description().toStdString();
            }
        }
    }
    // (Other tests make databases on the same server meanwhile.)
    const QStringList after = admin::databases(master);
    EXPECT_TRUE(after.contains(existing));
    EXPECT_FALSE(after.contains(capital));
    EXPECT_FALSE(after.contains(existing.toUpper()));
    auto cn = open(existing);
    // Opening keeps the exact name the database was created with, not another letter case.
    EXPECT_EQ(cn->databaseName(), existing);
    EXPECT_EQ(cn->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(),
              QStringLiteral("Kovács és Társa Bt."));
}

// Runs every parameterized test once for each engine testdb::engines() returns, naming each run
// with engineName.
INSTANTIATE_TEST_SUITE_P(Engines, AdminTest, ::testing::ValuesIn(testdb::engines()),
                         [](const auto& info) { return testdb::engineName(info.param).toStdString(); });

TEST(AdminSqlite, MasterOnAMissingFolder)
{
    QTemporaryDir dir;
    ado::Connection master;
    // The data folder "nincs" is never created. Opening must fail, and must not create the folder.
    master.setConnectionString(testdb::masterConnectionString(ado::Engine::SQLite, dir.filePath(QStringLiteral("nincs"))));
    EXPECT_THROW(master.open(), ado::Error);
    // Listing on a connection that failed to open must also throw.
    EXPECT_THROW(admin::databases(master), ado::Error);   // closed
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nincs"))));
}

} // namespace
