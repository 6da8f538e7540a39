// The translation routine, the caption routines and the small helpers of
// the process state.

#include "Scripted.h"

#include "TestDb.h"
#include "main_program/Forditas.h"
#include "main_program/QtForditas.h"
#include "asset_library/ModVidroldll.h"
#include "platform/ui/Messages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Runs once per database engine: each test points the process state's current connection at this
// test's database and fills X_SZOTAR with exactly the four rows below.
class ForditasTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        // The translation routine reads the dictionary through this connection, so it must point
        // at the test database before any lookup.
        Vidrol::allapot().AktKapcsolat = &cn();
        // Emptying the table first leaves "Kétszer" with a single row, which the several-rows test
        // relies on before it adds its own.
        cn().execute(QStringLiteral("delete from X_SZOTAR"));
        // "Üres" has a NULL English column, which the cases expect to come back as an empty text;
        // "Kétszer" is there for the several-rows test.
        const QList<QVariantList> rows = {
            {QStringLiteral("Adatbázis"), QStringLiteral("Database")},
            {QStringLiteral("Kezelö"), QStringLiteral("Operator")},
            {QStringLiteral("Üres"), QVariant()},
            {QStringLiteral("Kétszer"), QStringLiteral("Twice")},
        };
        // The two values bind to HU and EN in that order.
        for (const QVariantList& r : rows)
            cn().execute(QStringLiteral("insert into X_SZOTAR (HU, EN) values (?, ?)"), ado::positional(r));
    }
    void TearDown() override
    {
        // Cleared so that no later test finds the process state still pointing at this fixture's
        // connection.
        Vidrol::allapot().AktKapcsolat = nullptr;
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    // Records each message box shown while the fixture lives; tests read them through boxes() and
    // drop them with clear().
    ui::ScriptedResponder boxes;
};

// The language codes are read as Latin-1, while the text and the expected result are read as UTF-8
// because they carry accents.
struct Eset {
    const char* forras;
    const char* cel;
    const char* szoveg;
    const char* vart;
};

TEST_P(ForditasTest, Cases)
{
    // Example: " Kezelö:  " is trimmed to "Kezelö:", the colon is cut to look up "Kezelö", the
    // lookup gives "Operator", and the colon is put back to give "Operator:".
    const Eset esetek[] = {
        // Equal codes: exactly as passed, blanks included, nothing read.
        {"HU", "hu", "  Adatbázis: ", "  Adatbázis: "},
        {"HU", "EN", "Adatbázis", "Database"},
        // A trailing colon is cut for the lookup and put back.
        {"HU", "EN", "Kezelö:", "Operator:"},
        {"HU", "EN", " Kezelö:  ", "Operator:"},
        // Not in the dictionary: trimmed, with its colon.
        {"HU", "EN", "  Ismeretlen: ", "Ismeretlen:"},
        {"HU", "EN", "Ismeretlen", "Ismeretlen"},
        // An empty target column gives "" (or ":").
        {"HU", "EN", "Üres", ""},
        {"HU", "EN", "Üres:", ":"},
        // Other letter case of the text is another text.
        {"HU", "EN", "adatbázis", "adatbázis"},
        // The language codes may be of any letter case.
        {"hu", "en", "Adatbázis", "Database"},
    };
    for (const Eset& e : esetek)
        EXPECT_EQ(Vidrol::forditas(QString::fromLatin1(e.forras), QString::fromLatin1(e.cel), QString::fromUtf8(e.szoveg)),
                  QString::fromUtf8(e.vart))
            << e.forras << " " << e.cel << " '" << e.szoveg << "'";
    // Even texts missing from the dictionary raise no message box.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(ForditasTest, EmptyCodeIsReportedAndGivesNothing)
{
    // Each pair leaves one code empty; the recorder is cleared per round so exactly one box is
    // counted for each call.
    for (const auto& [forras, cel] : {std::pair{"HU", ""}, std::pair{"", "EN"}}) {
        boxes.clear();
        EXPECT_EQ(Vidrol::forditas(QString::fromLatin1(forras), QString::fromLatin1(cel), QStringLiteral("Adatbázis")),
                  QString());
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba"));
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Nincs átadva a nyelvkód"));
        EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(boxes.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

TEST_P(ForditasTest, CodeThatNamesNoColumnReachesTheCaller)
{
    // "XX" names no column of X_SZOTAR, so the database error reaches the caller as ado::Error
    // instead of a message box.
    EXPECT_THROW(Vidrol::forditas(QStringLiteral("HU"), QStringLiteral("XX"), QStringLiteral("Adatbázis")), ado::Error);
    // A code is never pasted into the statement unchecked.
    EXPECT_THROW(Vidrol::forditas(QStringLiteral("HU"), QStringLiteral("EN from x_kezelok --"), QStringLiteral("a")),
                 ado::Error);
}

// Of several rows the first entered decides, even when the engine would
// hand the rows back in another order (a PostgreSQL row whose key text
// changed and changed back lies after the later one, in table and index).
TEST_P(ForditasTest, FirstRowDecidesWhenSeveralMatch)
{
    // A second row for the same text, entered after the fixture's "Twice" row.
    cn().execute(QStringLiteral("insert into X_SZOTAR (HU, EN) values ('Kétszer', 'Second')"));
    cn().execute(QStringLiteral("update X_SZOTAR set HU = 'Kétszer*' where EN = 'Twice'"));
    cn().execute(QStringLiteral("update X_SZOTAR set HU = 'Kétszer' where EN = 'Twice'"));
    // "Twice" belongs to the row entered first, so the routine must not take whichever row the
    // engine returns first.
    EXPECT_EQ(Vidrol::forditas(QStringLiteral("HU"), QStringLiteral("EN"), QStringLiteral("Kétszer")), QStringLiteral("Twice"));
}

TEST_P(ForditasTest, CaptionTextsAreLookedUpWhenTheLanguageDiffers)
{
    // The captions are in Hungarian, so with English as the current language each label is looked
    // up: "Adatbázis" gives "Database" and "Kezelö" gives "Operator", while "SQL Server" has no
    // row and stays as it is.
    Vidrol::allapot().AktNyelv = QStringLiteral("EN");
    Vidrol::setGepAdatForras([] { return Vidrol::GepAdatok{QStringLiteral("user1"), QStringLiteral("PC01")}; });
    // The parts are the leading text, the server, the database and the operator, which appear in
    // that order after the program name and version.
    Vidrol::FeliratReszek r{QStringLiteral("X"), QStringLiteral("SRV01"), QStringLiteral("ESZKOZ"), QStringLiteral("Admin")};
    EXPECT_EQ(Vidrol::foablakFelirat(r), QStringLiteral("Dorn-Vek Vidroleszköz nyilvántartó program %1 X SQL Server:SRV01 "
                                                        "Database:ESZKOZ Operator:Admin")
                                             .arg(Vidrol::programVerzio()));
}

// Instantiates the parameterised tests of this fixture once for each engine.
VIDROL_ENGINES(ForditasTest);

// Needs no database: with HU as the current language, the caption labels come back unchanged
// without any dictionary read, as the equal-codes case shows.
class FeliratTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripted::reset();
        Vidrol::allapot().AktNyelv = QStringLiteral("HU");
    }
    void TearDown() override { scripted::reset(); }
};

TEST_F(FeliratTest, CaptionOfTheMainWindow)
{
    Vidrol::setGepAdatForras([] { return Vidrol::GepAdatok{QStringLiteral("user1"), QStringLiteral("PC01")}; });
    QWidget w;
    // Sets the widget title and stores both names in the process state.
    Vidrol::gepnevfelirat(&w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gépnév: PC01 Felhasználó:user1"));
    EXPECT_EQ(Vidrol::allapot().GepNev, QStringLiteral("PC01"));
    // The stored user name keeps its leading colon, and the caption is "Felhasználó" followed by
    // that value.
    EXPECT_EQ(Vidrol::allapot().FelhasznaloNev, QStringLiteral(":user1"));
    // The window title becomes the leading part of the main window's caption.
    Vidrol::FeliratReszek r{w.windowTitle(), QStringLiteral("SRV01"), QStringLiteral("ESZKOZ"), QStringLiteral("Admin")};
    EXPECT_EQ(Vidrol::foablakFelirat(r),
              QStringLiteral("Dorn-Vek Vidroleszköz nyilvántartó program %1 Gépnév: PC01 Felhasználó:user1 "
                             "SQL Server:SRV01 Adatbázis:ESZKOZ Kezelö:Admin")
                  .arg(Vidrol::programVerzio()));
}

// With no user name, the title is only the version, and reading the names leaves the earlier
// values in place.
TEST_F(FeliratTest, NoUserNameGivesTheVersionAndKeepsTheNames)
{
    Vidrol::allapot().GepNev = QStringLiteral("REGI");
    Vidrol::allapot().FelhasznaloNev = QStringLiteral(":regi");
    Vidrol::setGepAdatForras([] { return Vidrol::GepAdatok{QString(), QStringLiteral("PC01")}; });
    QWidget w;
    Vidrol::gepnevfelirat(&w);
    EXPECT_EQ(w.windowTitle(), Vidrol::programVerzio());
    Vidrol::gepnevbeolvasas();
    EXPECT_EQ(Vidrol::allapot().GepNev, QStringLiteral("REGI"));
    EXPECT_EQ(Vidrol::allapot().FelhasznaloNev, QStringLiteral(":regi"));
    // The main window's caption then carries the version twice.
    const QString felirat = Vidrol::foablakFelirat({w.windowTitle(), QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("K")});
    // The version follows the program name, and the leading part is the version again, so it
    // appears twice.
    EXPECT_EQ(felirat.count(Vidrol::programVerzio()), 2);
}

TEST_F(FeliratTest, NamesAreCutAtTheirFirstNul)
{
    Vidrol::setGepAdatForras([] {
        return Vidrol::GepAdatok{QStringLiteral("abcde"), QStringLiteral("PC01") + QChar(0) + QStringLiteral("szemét")};
    });
    Vidrol::gepnevbeolvasas();
    EXPECT_EQ(Vidrol::allapot().GepNev, QStringLiteral("PC01"));
    // ":abcde" is six characters: the colon and the five letters, with nothing added after them.
    EXPECT_EQ(Vidrol::allapot().FelhasznaloNev.size(), 6);
}

// Each part must survive a round trip through toInt and number, so "01", "+1" or " 1" would fail.
TEST_F(FeliratTest, VersionIsThreePlainNumbers)
{
    const QStringList reszek = Vidrol::programVerzio().split(QLatin1Char('.'));
    ASSERT_EQ(reszek.size(), 3);
    for (const QString& r : reszek) {
        bool ok = false;
        EXPECT_EQ(QString::number(r.toInt(&ok)), r);
        EXPECT_TRUE(ok);
    }
}

// Returns the text between the first marker and the next end marker, or up to the end of the text.
// The result is empty when the marker is absent or differs in letter case.
TEST(SzovegKozottTest, PasswordCutFromTheConnectionString)
{
    const struct {
        const char* szoveg;
        const char* vart;
    } esetek[] = {
        {"Provider=PostgreSQL;Data Source=h;User ID=u;Password=titok;Initial Catalog=d", "titok"},
        {"Provider=PostgreSQL;Data Source=h;Password=titok", "titok"},   // up to the end
        {"Provider=PostgreSQL;Password=;Initial Catalog=d", ""},          // marker then ";"
        {"Provider=PostgreSQL;password=titok", ""},                       // exact letter case only
        {"Provider=SQLite;Data Source=/adat;Initial Catalog=d", ""},
        {"Password=első;Password=második", "első"},
    };
    for (const auto& e : esetek)
        EXPECT_EQ(Vidrol::SzovegKozott(QString::fromUtf8(e.szoveg), QStringLiteral("Password="), QStringLiteral(";")),
                  QString::fromUtf8(e.vart))
            << e.szoveg;
}

TEST(QtForditasTest, HungarianLocaleWhereTheSystemHasNone)
{
    // The C locale, meaning the system gives none, is replaced by Hungarian; any real locale comes
    // back unchanged.
    EXPECT_EQ(Vidrol::programTerulet(QLocale::c()).language(), QLocale::Hungarian);
    for (const QLocale& l : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates),
                             QLocale(QLocale::Hungarian, QLocale::Hungary)})
        EXPECT_EQ(Vidrol::programTerulet(l), l) << l.name().toStdString();

    // The library's locale characters follow the program's locale.
    const QLocale elozo;
    QLocale::setDefault(Vidrol::programTerulet(QLocale::c()));
    ModVidroldll::computeLocaleCharacters();
    const QString tizedes = ModVidroldll::state().TizedesJel;
    // The default locale is restored and the characters are computed again, so later tests see the
    // library state of the real default.
    QLocale::setDefault(elozo);
    ModVidroldll::computeLocaleCharacters();
    // The Hungarian decimal separator is a comma.
    EXPECT_EQ(tizedes, QStringLiteral(","));
}

TEST(QtForditasTest, StandardButtonsReadInHungarian)
{
    // Installs the Hungarian Qt texts into the running application; true means they were loaded.
    ASSERT_TRUE(Vidrol::magyarQtSzovegek(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kérdés"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    // The '&' mnemonic markers are removed before comparing.
    auto text = [&](QMessageBox::StandardButton b) { return box.button(b)->text().remove(QLatin1Char('&')); };
    EXPECT_EQ(text(QMessageBox::Yes), QStringLiteral("Igen"));
    EXPECT_EQ(text(QMessageBox::No), QStringLiteral("Nem"));
    EXPECT_EQ(text(QMessageBox::Cancel), QStringLiteral("Mégse"));
    // "OK" reads the same in Hungarian.
    EXPECT_EQ(text(QMessageBox::Ok), QStringLiteral("OK"));
}

} // namespace
