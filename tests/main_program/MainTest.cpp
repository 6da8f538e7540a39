// The start routine: chooser, connection, login and main window, with the
// retry after a first failure.

#include "Scripted.h"

#include "TestDb.h"
#include "main_program/Main.h"
#include "main_program/frmfolap.h"
#include "platform/money/Money.h"
#include "platform/server/Admin.h"
#include "platform/server/Schema.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using scripted::LoginStep;

// Installs a scripted chooser and login so Main runs without dialogs. Each test then sets the
// chooser's answers and the login's steps before calling run.
class StartTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        scripted::install(chooser, login);
    }
    void TearDown() override
    {
        delete window;
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    Vidrol::frmfolap* run()
    {
        // failed is set when Main ends because of an error, not when the user cancels.
        window = Vidrol::Main(&failed);
        return window;
    }
    QString missingDatabase() const
    {
        QString cs = db->connectionString();
        // Swaps only the catalog name, so the server is reachable but the database is not and
        // opening fails.
        return cs.replace(QStringLiteral("Initial Catalog=") + db->name(), QStringLiteral("Initial Catalog=nincs_ilyen_db"));
    }

    scripted::Chooser chooser;
    scripted::Login login;
    ui::ScriptedResponder boxes;
    Vidrol::frmfolap* window = nullptr;
    bool failed = false;
};

TEST_P(StartTest, EmptyChoiceEndsWithoutMessageOrLogin)
{
    chooser.answers = {QString()};
    EXPECT_EQ(run(), nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(chooser.calls, 1);
    // The chooser is asked once, under this registry key.
    EXPECT_EQ(chooser.kulcs, QStringLiteral("SOFTWARE\\Dorn-Vek\\Zumerak"));
    // An empty answer ends before any login is created and without any message.
    EXPECT_EQ(login.created, 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(StartTest, CancelledLoginEndsWithoutMainWindow)
{
    chooser.answers = {db->connectionString()};
    login.steps = {LoginStep{LoginStep::Cancel}};
    EXPECT_EQ(run(), nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(login.calls, 1);
    EXPECT_EQ(login.nyelv, QStringLiteral("HU"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The connection was opened on the chosen database and stays so.
    ASSERT_NE(Vidrol::allapot().AktKapcsolat, nullptr);
    EXPECT_TRUE(Vidrol::allapot().AktKapcsolat->isOpen());
    EXPECT_EQ(Vidrol::allapot().AktKapcsolat->databaseName(), db->name());
}

TEST_P(StartTest, LoginShowsTheMainWindowWithTheOperator)
{
    chooser.answers = {db->connectionString()};
    login.steps = {LoginStep{}};
    ASSERT_NE(run(), nullptr);
    const Vidrol::Allapot& s = Vidrol::allapot();
    EXPECT_EQ(s.AktNyelv, QStringLiteral("HU"));
    EXPECT_EQ(s.AktKezeloid, QStringLiteral("1"));
    // The stored name is compared without the padding it had in the database, so trailing spaces
    // are removed.
    EXPECT_EQ(s.AktKezeloNev, QStringLiteral("Rendszergazda"));   // trimmed
    EXPECT_EQ(s.AktKezeloKod, QStringLiteral("99"));
    EXPECT_EQ(s.AktConstring, db->connectionString());
    EXPECT_TRUE(window->isVisible());
    // The main window's Label1 shows the database name.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(), db->name());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("Kezelö:Rendszergazda")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The login gets the open connection, or, when the chooser's string holds
// a password, the connection's own string with that password added.
TEST_P(StartTest, PasswordDecidesWhatTheLoginIsHanded)
{
    chooser.answers = {db->connectionString()};
    login.steps = {LoginStep{LoginStep::Cancel}};
    run();
    const QString jelszo = Vidrol::allapot().AktJelszo;
    // On SQLite there is no password, so the login is handed the open connection object itself. On
    // the server engine the login gets a text instead: the connection's string followed by
    // ";Password=" and the stored password.
    if (GetParam() == ado::Engine::SQLite) {
        EXPECT_TRUE(jelszo.isEmpty());
        EXPECT_TRUE(login.gotConnection);
        EXPECT_EQ(login.connection, Vidrol::allapot().AktKapcsolat);
        EXPECT_TRUE(login.connectionOpen);
    } else {
        EXPECT_FALSE(jelszo.isEmpty());
        EXPECT_FALSE(login.gotConnection);
        EXPECT_EQ(login.connectionText,
                  Vidrol::allapot().AktKapcsolat->connectionString() + QStringLiteral(";Password=") + jelszo);
        // The reported string itself never holds the password.
        EXPECT_FALSE(Vidrol::allapot().AktKapcsolat->connectionString().contains(QStringLiteral("Password")));
        // And what the login is handed really opens the database.
        ado::Connection probe;
        probe.setConnectionString(login.connectionText);
        EXPECT_NO_THROW(probe.open());
    }
}

TEST_P(StartTest, ConnectionFailureGoesBackToTheChooserOnceWithoutMessage)
{
    chooser.answers = {missingDatabase(), db->connectionString()};
    login.steps = {LoginStep{}};
    ASSERT_NE(run(), nullptr);
    // The first string fails and the second works, so the chooser is asked twice but built once.
    EXPECT_EQ(chooser.calls, 2);
    EXPECT_EQ(chooser.created, 1);   // the same chooser on the retry
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(Vidrol::allapot().AktKapcsolat->databaseName(), db->name());
}

// A failure after the connection opened (here: in the login) is recovered
// too: the connection is closed before the second pass sets it up again.
TEST_P(StartTest, FailureAfterTheConnectionOpenedIsRetried)
{
    chooser.answers = {db->connectionString(), db->connectionString()};
    login.steps = {LoginStep{LoginStep::Fail}, LoginStep{}};
    ASSERT_NE(run(), nullptr);
    EXPECT_EQ(chooser.calls, 2);
    EXPECT_EQ(login.calls, 2);
    // The login fails on the first pass and succeeds on the second; both passes use the same login
    // instance.
    EXPECT_EQ(login.created, 1);   // one login instance per process
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(StartTest, SecondFailureShowsItsDescriptionAndEnds)
{
    chooser.answers = {missingDatabase(), missingDatabase()};
    EXPECT_EQ(run(), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(chooser.calls, 2);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    // The text must be longer than this fixed opening, so the error's own description follows it.
    EXPECT_GT(boxes.boxes()[0].text.size(), QStringLiteral("A program nem indítható el.\n\n").size());
}

TEST_P(StartTest, EmptyChoiceOnTheSecondPassEndsQuietly)
{
    chooser.answers = {missingDatabase(), QString()};
    EXPECT_EQ(run(), nullptr);
    // An empty answer on the retry counts as a quiet end rather than a failure.
    EXPECT_FALSE(failed);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(StartTest, TimeOutThatIsNotAWholeNumberFailsBothPasses)
{
    // "2,5" is not a whole number. Both passes fail before the login is reached, and the one box
    // names the setting.
    registry::write(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"), QStringLiteral("commandtimeout"),
                    QStringLiteral("2,5"));
    chooser.answers = {db->connectionString(), db->connectionString()};
    login.steps = {LoginStep{}, LoginStep{}};
    EXPECT_EQ(run(), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(chooser.calls, 2);
    EXPECT_EQ(login.calls, 0);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("commandtimeout")));
}

TEST_P(StartTest, TimeOutsFromTheRegistryReachTheConnection)
{
    registry::write(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"), QStringLiteral("connectiontimeout"),
                    QStringLiteral("7"));
    registry::write(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"), QStringLiteral("commandtimeout"),
                    QStringLiteral(" 12 "));
    chooser.answers = {db->connectionString()};
    login.steps = {LoginStep{LoginStep::Cancel}};
    run();
    EXPECT_EQ(Vidrol::allapot().AktKapcsolat->connectionTimeout(), 7);
    EXPECT_EQ(Vidrol::allapot().AktKapcsolat->commandTimeout(), 12);
    EXPECT_EQ(Vidrol::allapot().AktKapcsolat->cursorLocation(), int(ado::adUseClient));
}

VIDROL_ENGINES(StartTest);

// Opening a company database made by an earlier version of the program
// (tests/common/data/version4.*.sql).
class StartEarlierCompanyTest : public StartTest {
protected:
    void SetUp() override
    {
        StartTest::SetUp();
        master = cn().connectionTo(QStringLiteral("master"));
        master->open();
        // The database name is "v4_" followed by 7 hex digits. The mask keeps 28 bits, and short
        // values are padded with zeros: 0x1234 gives "v4_0001234".
        name = QStringLiteral("v4_%1").arg(QRandomGenerator::global()->generate() & 0xfffffff, 7, 16, QLatin1Char('0'));
        server::admin::createEmptyDatabase(*master, name);
        company = cn().connectionTo(name);
        company->open();
        // Fills the new database with the version 4 schema and marks it with that version.
        testdb::makeVersion4(*company);
    }
    void TearDown() override
    {
        // The company connection is closed before the drop. On PostgreSQL the drop uses force, and
        // errors are swallowed so the base TearDown still runs.
        company->close();
        if (GetParam() == ado::Engine::PostgreSQL) {
            try {
                master->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
                if (!role.isEmpty())
                    master->execute(QStringLiteral("drop role if exists %1").arg(role));
            } catch (...) {
            }
        }
        master.reset();
        StartTest::TearDown();
    }
    QString companyString(const QString& user = QString(), const QString& password = QString()) const
    {
        QString cs = db->connectionString();
        cs.replace(QStringLiteral("Initial Catalog=") + db->name(), QStringLiteral("Initial Catalog=") + name);
        if (!user.isEmpty()) {
            // The patterns replace each value up to the next semicolon. A key missing from the
            // string is left absent, so nothing is added.
            cs.replace(QRegularExpression(QStringLiteral("User ID=[^;]*")), QStringLiteral("User ID=") + user);
            cs.replace(QRegularExpression(QStringLiteral("Password=[^;]*")), QStringLiteral("Password=") + password);
        }
        return cs;
    }
    int version() { return company->execute(QStringLiteral("select verzio from x_schemaver")).value(0).toInt(); }

    std::unique_ptr<ado::Connection> master;
    std::unique_ptr<ado::Connection> company;
    QString name;
    QString role;
};

TEST_P(StartEarlierCompanyTest, IsBroughtUpToDateWhenOpened)
{
    chooser.answers = {companyString()};
    login.steps = {LoginStep{}};
    ASSERT_NE(run(), nullptr);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(version(), server::schemaVersion());
    // The amount guard came with it.
    try {
        company->execute(QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno, brutto) "
                                        "values (1, '00', '2024-01-01', 1, ?)"),
                         ado::positional({qlonglong(10000000000000)}));
        ADD_FAILURE() << "stored";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.description(), money::amountLimitText(QStringLiteral("t_forgalom.brutto")));
    }
    // Tables that came after version 4 are there as well.
    EXPECT_TRUE(company->dialect().tableExists(*company, QStringLiteral("t_mozgas")));
}

TEST_P(StartEarlierCompanyTest, ANewerVersionIsRefusedAndTheChooserComesAgain)
{
    // Sets the stored version one above what the program knows.
    company->execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({server::schemaVersion() + 1}));
    // The empty second answer ends the start after the refusal. That is why failed stays false and
    // the chooser is counted twice.
    chooser.answers = {companyString(), QString()};
    login.steps = {LoginStep{}};
    EXPECT_EQ(run(), nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(chooser.calls, 2);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_TRUE(boxes.boxes()[0].text.contains(
        QStringLiteral("Az adatbázis szerkezete (%1. verzió) újabb, mint amit ez a program ismer (%2. verzió).")
            .arg(server::schemaVersion() + 1)
            .arg(server::schemaVersion())))
        << boxes.boxes()[0].text.toStdString();
    // The refused database keeps its stored version.
    EXPECT_EQ(version(), server::schemaVersion() + 1);
}

// A login that may read and write the rows but not alter the tables is
// told which right it lacks; the database stays at version 4.
TEST_P(StartEarlierCompanyTest, AnUpgradeTheLoginHasNoRightToIsToldAndChangesNothing)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite has no logins";
    role = QStringLiteral("r_") + name;
    master->execute(QStringLiteral("create role %1 login password 'jelszo-1'").arg(role));
    master->execute(QStringLiteral("grant connect on database %1 to %2").arg(name, role));
    company->execute(QStringLiteral("grant usage on schema public to %1").arg(role));
    // The role gets select, insert and update, but no right to alter the tables.
    company->execute(QStringLiteral("grant select, insert, update on all tables in schema public to %1").arg(role));

    chooser.answers = {companyString(role, QStringLiteral("jelszo-1")), QString()};
    login.steps = {LoginStep{}};
    EXPECT_EQ(run(), nullptr);
    EXPECT_EQ(chooser.calls, 2);
    ASSERT_EQ(boxes.boxes().size(), 1);
    const QString text = boxes.boxes()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("nincs joga a frissítéséhez"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ALTER TABLE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(role)) << text.toStdString();
    EXPECT_EQ(version(), 4);
    EXPECT_FALSE(company->dialect().tableExists(*company, QStringLiteral("t_mozgas")));
    // No user triggers exist, which is further sign that the failed upgrade left nothing half
    // done.
    EXPECT_EQ(company->execute(QStringLiteral("select count(*) from pg_trigger where not tgisinternal")).value(0).toInt(), 0);
}

VIDROL_ENGINES(StartEarlierCompanyTest);

// The two settings the start routine writes when they are missing.
struct RegistryCase {
    // Registry setting name under the test key.
    const char* name;
    const char* stored;   // nullptr: missing
    const char* expected; // "<listak>": the program's report folder
};

class StartDefaultsTest : public ::testing::TestWithParam<RegistryCase> {
protected:
    // No database is used; only the scripted state is reset around each case.
    void SetUp() override { scripted::reset(); }
    void TearDown() override { scripted::reset(); }
};

TEST_P(StartDefaultsTest, WrittenOnlyWhenMissingOrInvalid)
{
    const RegistryCase& c = GetParam();
    const QString key = QStringLiteral("SOFTWARE\\Dorn-Vek");
    const QString section = QStringLiteral("Gelvora");
    if (c.stored)
        registry::write(key, section, QString::fromLatin1(c.name), QString::fromUtf8(c.stored));
    // A chooser with a single empty answer makes Main stop right after it writes the defaults.
    scripted::Chooser chooser{{QString()}};
    scripted::Login login;
    scripted::install(chooser, login);
    Vidrol::Main();
    QString expected = QString::fromUtf8(c.expected);
    if (expected == QStringLiteral("<listak>"))
        expected = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("listak"));
    // Written under one spelling of the key, read under the other.
    EXPECT_EQ(registry::read(QStringLiteral("SOFTWARE\\Dorn-vek"), section, QString::fromLatin1(c.name)), expected);
}

// T_Reportelerut is rewritten only when it is missing or reads "NINCS"; any other value is kept,
// even an empty one. MindigSqlServerValaszto becomes "Igen" when it is missing, empty or
// unrecognised. "nEm" and "IGEN" are kept as they are, so the accepted values are matched without
// regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartDefaultsTest,
    ::testing::Values(RegistryCase{"T_Reportelerut", nullptr, "<listak>"},
                      RegistryCase{"T_Reportelerut", "NINCS", "<listak>"},
                      RegistryCase{"T_Reportelerut", "/srv/listak", "/srv/listak"},
                      RegistryCase{"T_Reportelerut", "", ""},
                      RegistryCase{"MindigSqlServerValaszto", nullptr, "Igen"},
                      RegistryCase{"MindigSqlServerValaszto", "nEm", "nEm"},
                      RegistryCase{"MindigSqlServerValaszto", "IGEN", "IGEN"},
                      RegistryCase{"MindigSqlServerValaszto", "", "Igen"},
                      RegistryCase{"MindigSqlServerValaszto", "Talán", "Igen"}));

} // namespace
