// The new-database tool on both engines.

#include "Scripted.h"

#include "TestDb.h"
#include "main_program/tools/UjadatB.h"
#include "platform/components/Bejelentkezes.h"
#include "platform/server/Admin.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

using tools::UjadatB;

namespace {

// The name is trimmed before the checks: "  abcd  " trims to four characters and is refused, while
// " Ceg_2024 " trims to eight and passes. Spaces inside, '-', '.' and 'é' are refused, and the
// company must not be blank after trimming. "2024ceg" passes here even though creation refuses it
// later.
TEST(UjadatBRule, StartButtonEnabling)
{
    const struct {
        const char* nev;
        const char* vallalat;
        bool enabled;
    } cases[] = {
        {"abcde", "X", true},       {"  abcd  ", "X", false},  {"abcd", "Cég", false},
        {"abcde", "", false},       {"abcde", "   ", false},   {" Ceg_2024 ", "Cég", true},
        {"ab cde", "X", false},     {"ab-cde", "X", false},    {"ab.cde", "X", false},
        {"abcdé", "X", false},      {"2024ceg", "X", true},    {"ABCDE12345_xyz", " X ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UjadatB::engedelyezett(QString::fromUtf8(c.nev), QString::fromUtf8(c.vallalat)), c.enabled)
            << c.nev << " / " << c.vallalat;

    UjadatB w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Új adatbázis létrehozása"));
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_EQ(w.Uc_AdatbNev->maxLength(), 15);
    EXPECT_EQ(w.Uc_Vallnev->maxLength(), 50);
    // The button follows each text change; a valid name alone does not enable it.
    w.Uc_AdatbNev->setText(QStringLiteral("abcde"));
    EXPECT_FALSE(w.Command1->isEnabled());
    w.Uc_Vallnev->setText(QStringLiteral("C"));
    EXPECT_TRUE(w.Command1->isEnabled());
    w.Uc_AdatbNev->setText(QStringLiteral("abcd"));
    EXPECT_FALSE(w.Command1->isEnabled());
}

// Parameterized by ado::Engine. Each test gets the shared state connection opened on the test
// database, the operator with code '99' as the current one, and its own master connection for
// checks and cleanup.
class UjadatBTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        Vidrol::Allapot& s = Vidrol::allapot();
        s.kapcsolat = std::make_unique<ado::Connection>();
        s.AktKapcsolat = s.kapcsolat.get();
        s.AktConstring = db->connectionString();
        s.AktKapcsolat->setConnectionString(s.AktConstring);
        s.AktKapcsolat->open();
        s.AktKezeloid = cn().execute(QStringLiteral("select id from x_kezelok where kod = '99'")).value(0).toString();
        master = cn().connectionTo(QStringLiteral("master"));
        master->open();
        // The form is built only after the state it works with is set.
        w = new UjadatB;
    }
    void TearDown() override
    {
        // The form goes first, before its databases are dropped.
        delete w;
        // On PostgreSQL each name handed out is dropped with force, so open sessions do not block
        // it. Errors are swallowed so that a failure while dropping a name cannot fail the
        // teardown.
        for (const QString& n : made)
            try {
                if (GetParam() == ado::Engine::PostgreSQL)
                    master->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(n));
            } catch (...) {
            }
        master.reset();
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    // A name of at most 15 characters, not yet on the server.
    QString ujNev()
    {
        // "uj" plus the low 28 bits written as exactly seven hex digits gives nine characters.
        // That is within the 15 limit and at least five, and it starts with a letter. Example:
        // 0x1234 gives "uj0001234".
        const QString n = QStringLiteral("uj%1").arg(QRandomGenerator::global()->generate() & 0xfffffff, 7, 16, QLatin1Char('0'));
        // Recorded before use, so TearDown drops it even if the test fails midway.
        made << n;
        return n;
    }
    // Fills both fields and clicks Start. Afterwards the button must be enabled again, the name
    // field editable and no override cursor left, whether the run succeeded or not. The ASSERT
    // leaves only this helper, not the test.
    void inditas(const QString& nev, const QString& vallalat)
    {
        w->Uc_AdatbNev->setText(nev);
        w->Uc_Vallnev->setText(vallalat);
        ASSERT_TRUE(w->Command1->isEnabled());
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        EXPECT_TRUE(w->Command1->isEnabled());
        EXPECT_FALSE(w->Uc_AdatbNev->isReadOnly());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // True when the shared connection is still open on the test database after the tool ran.
    bool sajatRendben()
    {
        ado::Connection& s = *Vidrol::allapot().AktKapcsolat;
        return s.isOpen() && s.databaseName() == db->name();
    }

    std::unique_ptr<ado::Connection> master;
    UjadatB* w = nullptr;
    QStringList made;
    // Records the message boxes the code shows; the tests read them through boxes().
    ui::ScriptedResponder boxes;
};

TEST_P(UjadatBTest, MadeWithTheCompanyAndTheOperator)
{
    const QString nev = ujNev();
    // The name is padded with spaces, so finding the database under the bare nev shows that it is
    // trimmed. The company name is expected back with its spaces kept.
    inditas(QStringLiteral("  ") + nev + QStringLiteral(" "), QStringLiteral(" Új Cég  Kft. "));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    ASSERT_TRUE(server::admin::databaseExists(*master, nev));
    auto uj = master->connectionTo(nev);
    uj->open();
    EXPECT_EQ(uj->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(),
              QStringLiteral(" Új Cég  Kft. "));
    components::Kezelo k;
    // The test operator can log in to the new database and gets code '99', so the current operator
    // was copied over.
    EXPECT_EQ(components::belepesEllenorzes(*uj, testdb::Database::operatorName(), testdb::Database::operatorPassword(), &k),
              components::BelepesEredmeny::Rendben);
    EXPECT_EQ(k.kod, QStringLiteral("99"));
    uj->close();
    EXPECT_TRUE(sajatRendben());

    // The same name again, also in other letter case.
    for (const QString& n : {nev, nev.toUpper()}) {
        boxes.clear();
        inditas(n, QStringLiteral("Másik"));
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Már van ilyen nevű adatbázis!"));
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    }
}

TEST_P(UjadatBTest, NamesThatCannotBeMade)
{
    const struct {
        const char* nev;
        const char* uzenet;
    } cases[] = {
        {"master", "Már van ilyen nevű adatbázis!"},
        {"POSTGRES", "Már van ilyen nevű adatbázis!"},
        {"template1", "Már van ilyen nevű adatbázis!"},
        {"T_etalondb", "Már van ilyen nevű adatbázis!"},
        {"2024ceg", "számjeggyel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nev);
        boxes.clear();
        inditas(QString::fromUtf8(c.nev), QStringLiteral("Cég"));
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromUtf8(c.uzenet))) << boxes.boxes()[0].text.toStdString();
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
        EXPECT_TRUE(sajatRendben());
    }
    EXPECT_FALSE(server::admin::databaseExists(*master, QStringLiteral("2024ceg")));
}

TEST_P(UjadatBTest, TemplateInUseGivesCode1AndLeavesNothing)
{
    // PostgreSQL refuses to create a database from a template that another session is connected
    // to. tartja holds that session during the run.
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite's template cannot be held by a session";
    server::admin::ensureTemplate(*master);
    auto tartja = master->connectionTo(QString::fromLatin1(server::admin::kTemplateDatabase));
    tartja->open();
    const QString nev = ujNev();
    inditas(nev, QStringLiteral("Cég"));
    tartja->close();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Hiba történt, az adatbázis nem készült el! Hibakod:1"));
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    // The failure leaves no database of that name behind.
    EXPECT_FALSE(server::admin::nameTaken(*master, nev));
    EXPECT_TRUE(sajatRendben());
}

TEST_P(UjadatBTest, OperatorNotFoundMakesNothing)
{
    // An id no operator has, so the operator lookup fails before anything is made.
    Vidrol::allapot().AktKezeloid = QStringLiteral("987654");
    const QString nev = ujNev();
    inditas(nev, QStringLiteral("Cég"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_FALSE(server::admin::nameTaken(*master, nev));
}

VIDROL_ENGINES(UjadatBTest);

} // namespace
