// The table editors: master data with checks, operators, data
// manipulation, and the ready queries, on both engines.

#include "TestDb.h"
#include "platform/components/Adatmanipulacio.h"
#include "platform/components/Bejelentkezes.h"
#include "platform/components/Components.h"
#include "platform/components/Jelszo.h"
#include "platform/components/KezeloJogosultsag.h"
#include "platform/components/TorzsKarbantarto.h"
#include "platform/server/SchemaTables.h"
#include "platform/ui/Messages.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using components::TablaModell;
using server::schema::ColType;
using server::schema::Column;

// Builds a bare column for the cellaErtek cases; the name is a placeholder. Nullable defaults to
// true, so empty text is turned into NULL unless a case passes false.
Column oszlop(ColType t, int size = 0, int scale = 0, bool nullable = true)
{
    Column c;
    c.name = QStringLiteral("x");
    c.type = t;
    c.size = size;
    c.scale = scale;
    c.nullable = nullable;
    return c;
}

TEST(CellaErtekTest, TextsTurnedIntoColumnValues)
{
    // Each case pairs a column and a typed text with the value expected back; an invalid QVariant
    // in vart means the text must be refused with a non-empty message. Worked cases: SmallInt
    // takes -32768 but refuses 32768; VarChar(5) takes "Ötös " (five characters, trailing space
    // kept) and refuses six; Numeric(18,2) turns "1 234,5" into "1234.5" (spaces dropped, comma
    // read as the decimal point) and refuses "1,234" (three decimals); Numeric(7,3) refuses
    // "12345,1", which has five whole digits where 7-3 allows four.
    const struct {
        Column c;
        const char* szoveg;
        QVariant vart;   // invalid: refused
    } esetek[] = {
        {oszlop(ColType::Integer), " 42 ", QVariant(qlonglong(42))},
        {oszlop(ColType::Integer), "4.2", QVariant()},
        {oszlop(ColType::SmallInt), "32768", QVariant()},
        {oszlop(ColType::SmallInt), "-32768", QVariant(qlonglong(-32768))},
        {oszlop(ColType::VarChar, 5), "Ötös ", QVariant(QStringLiteral("Ötös "))},
        {oszlop(ColType::VarChar, 5), "hatos!", QVariant()},
        {oszlop(ColType::Numeric, 18, 2), "1 234,5", QVariant(QStringLiteral("1234.5"))},
        {oszlop(ColType::Numeric, 18, 2), "-0.25", QVariant(QStringLiteral("-0.25"))},
        {oszlop(ColType::Numeric, 18, 2), "1,234", QVariant()},
        {oszlop(ColType::Numeric, 7, 3), "12345,1", QVariant()},
        {oszlop(ColType::Numeric, 7, 3), "1234,1", QVariant(QStringLiteral("1234.1"))},
        {oszlop(ColType::Numeric, 18, 2), "1e5", QVariant()},
        // An amount up to what the database keeps, either way.
        {oszlop(ColType::Numeric, 18, 2), "9 999 999 999 999,99", QVariant(QStringLiteral("9999999999999.99"))},
        {oszlop(ColType::Numeric, 18, 2), "-9999999999999.99", QVariant(QStringLiteral("-9999999999999.99"))},
        {oszlop(ColType::Numeric, 18, 2), "10 000 000 000 000", QVariant()},
        {oszlop(ColType::Numeric, 18, 2), "-10000000000000.00", QVariant()},
        {oszlop(ColType::Numeric, 18, 2), "9999999999999999", QVariant()},
        {oszlop(ColType::Date), "2024.02.29", QVariant(QDate(2024, 2, 29))},
        {oszlop(ColType::Date), "2024.02.29.", QVariant(QDate(2024, 2, 29))},
        {oszlop(ColType::Date), "2023-02-29", QVariant()},
        {oszlop(ColType::Timestamp), "2024.01.02 03:04:05", QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))},
    };
    // A refused text must give both no value and a message. An accepted one is asserted before it
    // is dereferenced, so an empty optional ends the case instead of being read.
    for (const auto& e : esetek) {
        QString hiba;
        const auto v = components::cellaErtek(e.c, QString::fromUtf8(e.szoveg), &hiba);
        if (!e.vart.isValid()) {
            EXPECT_FALSE(v.has_value()) << e.szoveg;
            EXPECT_FALSE(hiba.isEmpty()) << e.szoveg;
        } else {
            ASSERT_TRUE(v.has_value()) << e.szoveg << ": " << hiba.toStdString();
            EXPECT_EQ(*v, e.vart) << e.szoveg;
        }
    }
    // The upper bound is 13 whole digits, tighter than the 16 that precision 18 and scale 2 would
    // allow. The message quotes the bound and echoes the input exactly as typed.
    QString hiba;
    EXPECT_FALSE(components::cellaErtek(oszlop(ColType::Numeric, 18, 2), QStringLiteral("12345678901234,56"), &hiba).has_value());
    EXPECT_EQ(hiba, QStringLiteral("Túl nagy szám (legfeljebb 9 999 999 999 999,99): 12345678901234,56"));
    // Empty: NULL where allowed, refused where the column must be filled.
    EXPECT_TRUE(components::cellaErtek(oszlop(ColType::Integer), QStringLiteral(" "), nullptr)->isNull());
    EXPECT_FALSE(components::cellaErtek(oszlop(ColType::Date, 0, 0, false), QString(), nullptr).has_value());
}

// Runs once per database engine through VIDROL_ENGINES below; cn() is the fixture's open
// connection to a freshly set up test database.
class TablakTest : public testdb::DbTest {
protected:
    // Dereferences the schema lookup unchecked, so the name must be a table the schema knows.
    const server::schema::Table& tabla(const char* nev) { return *server::schema::table(QString::fromLatin1(nev)); }
    // Finds the master-table entry, with its rules, by table name. A missing name is recorded as a
    // failure and a default entry is returned so the test can go on.
    components::Torzstabla torzs(const char* nev)
    {
        for (const auto& t : components::torzstablak())
            if (t.tabla == QString::fromLatin1(nev))
                return t;
        ADD_FAILURE() << nev;
        return {};
    }
    // Returns the position among the model's shown columns, not the schema index, because
    // setSzoveg and szoveg take the shown position. Names are compared case-insensitively; -1
    // after a recorded failure.
    int oszlopIndex(TablaModell& m, const char* nev)
    {
        for (int i = 0; i < m.oszlopok().size(); ++i)
            if (m.tabla().columns[m.oszlopok()[i]].name.compare(QString::fromLatin1(nev), Qt::CaseInsensitive) == 0)
                return i;
        ADD_FAILURE() << nev;
        return -1;
    }
    // Returns the first field of the first row as a number. It serves both count(*) and id
    // lookups.
    qlonglong darab(const QString& sql, const QVariantList& p = {})
    {
        return cn().execute(sql, ado::positional(p)).value(0).toLongLong();
    }
    // Scans the loaded rows for the first one whose named column equals kod. Returns -1 when no
    // row matches, which callers passing it on must allow for.
    int sorKod(TablaModell& m, const char* kodOszlop, const QString& kod)
    {
        for (int r = 0; r < m.sorSzam(); ++r)
            if (m.ertek(r, QString::fromLatin1(kodOszlop)) == kod)
                return r;
        return -1;
    }
};

// Insert, update and delete are all queued in the model and written only by mentes.
TEST_P(TablakTest, MasterRowsAddedChangedAndDeletedInOneSave)
{
    components::Torzstabla t = torzs("x_szerv");
    TablaModell m(cn(), tabla("x_szerv"), t.szabalyok);
    m.betoltes();
    // The table's code column is expected to be the first column shown.
    EXPECT_EQ(m.tabla().columns[m.oszlopok().first()].name, QStringLiteral("szerv"));   // the code first
    const int kod = oszlopIndex(m, "szerv");
    const int megn = oszlopIndex(m, "megn");
    for (const auto& [k, n] : {std::pair{"10", "Központ"}, std::pair{"20", "Telep"}}) {
        const int r = m.ujSor();
        m.setSzoveg(r, kod, QString::fromUtf8(k));
        m.setSzoveg(r, megn, QString::fromUtf8(n));
    }
    m.mentes();
    EXPECT_EQ(darab(QStringLiteral("select count(*) from x_szerv where szerv in ('10', '20')")), 2);
    // The apostrophe in the new name must reach the database unchanged, so values are passed as
    // values rather than pasted into SQL.
    m.setSzoveg(sorKod(m, "szerv", QStringLiteral("10")), megn, QStringLiteral("Székház 'A'"));
    m.torles(sorKod(m, "szerv", QStringLiteral("20")));
    // modositott is true while changes are pending and false after a successful save.
    EXPECT_TRUE(m.modositott());
    m.mentes();
    EXPECT_FALSE(m.modositott());
    EXPECT_EQ(cn().execute(QStringLiteral("select megn from x_szerv where szerv = '10'")).value(0).toString(),
              QStringLiteral("Székház 'A'"));
    EXPECT_EQ(darab(QStringLiteral("select count(*) from x_szerv where szerv = '20'")), 0);
}

TEST_P(TablakTest, ChecksRefuseAndNothingIsWritten)
{
    TablaModell m(cn(), tabla("t_mozgas"), torzs("t_mozgas").szabalyok);
    m.betoltes();
    const qlonglong elotte = darab(QStringLiteral("select count(*) from t_mozgas"));
    const int kod = oszlopIndex(m, "mn");
    const int btip = oszlopIndex(m, "btip");
    // Relies on the seeded t_mozgas having at least one row; its code is reused to make a
    // duplicate.
    const QString letezo = m.szoveg(0, kod);

    // A duplicate code among the current rows, a kind out of range, and a
    // good row beside them: nothing at all is saved.
    int r = m.ujSor();
    m.setSzoveg(r, kod, letezo);
    r = m.ujSor();
    m.setSzoveg(r, kod, QStringLiteral("X1"));
    m.setSzoveg(r, btip, QStringLiteral("12"));
    r = m.ujSor();
    m.setSzoveg(r, kod, QStringLiteral("X2"));
    // ellenorzes only lists problems without writing, so it can be called before mentes. At least
    // the duplicate code and the btip of 12 must be reported.
    const auto hibak = m.ellenorzes();
    EXPECT_GE(hibak.size(), 2);
    EXPECT_THROW(m.mentes(), ado::Error);
    EXPECT_EQ(darab(QStringLiteral("select count(*) from t_mozgas")), elotte);

    // The depreciation item's code is the system's own.
    m.betoltes();
    // The row with code '99' comes from the seeded data; deleting it must be refused.
    m.torles(sorKod(m, "mn", QStringLiteral("99")));
    EXPECT_THROW(m.mentes(), ado::Error);
    EXPECT_EQ(darab(QStringLiteral("select count(*) from t_mozgas where mn = '99'")), 1);
}

TEST_P(TablakTest, CodeInUseIsNeitherDeletedNorRenamed)
{
    // A movement that points to organisation '30' puts that code in use.
    cn().execute(QStringLiteral("insert into x_szerv (szerv, megn) values ('30', 'Műhely')"));
    cn().execute(QStringLiteral("insert into t_vidrol (leltsz, nev) values ('L1', 'Eszterga')"));
    const qlonglong id = darab(QStringLiteral("select id from t_vidrol where leltsz = 'L1'"));
    cn().execute(QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno, szervezet) values (?, '10', ?, 1, '30')"),
                 ado::positional({id, QDate(2024, 1, 15)}));
    TablaModell m(cn(), tabla("x_szerv"), torzs("x_szerv").szabalyok);
    m.betoltes();
    const int r = sorKod(m, "szerv", QStringLiteral("30"));
    m.setSzoveg(r, oszlopIndex(m, "szerv"), QStringLiteral("31"));
    EXPECT_THROW(m.mentes(), ado::Error);
    // Reload to drop the refused rename, so that the delete is tried on its own.
    m.betoltes();
    m.torles(sorKod(m, "szerv", QStringLiteral("30")));
    try {
        m.mentes();
        ADD_FAILURE() << "deleted a code in use";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("használatban van"))) << e.description().toStdString();
    }
    EXPECT_EQ(darab(QStringLiteral("select count(*) from x_szerv where szerv = '30'")), 1);
}

// A failure of the database half-way through a save leaves nothing changed.
TEST_P(TablakTest, SaveIsOneTransaction)
{
    TablaModell m(cn(), tabla("x_kezelok"));   // no checks: the unique index refuses
    m.betoltes();
    const int nev = oszlopIndex(m, "nev");
    m.setSzoveg(0, nev, QStringLiteral("Átnevezett"));
    const int r = m.ujSor();
    m.setSzoveg(r, nev, QStringLiteral("Átnevezett"));
    EXPECT_THROW(m.mentes(), ado::Error);
    EXPECT_EQ(darab(QStringLiteral("select count(*) from x_kezelok where nev = ?"), {QStringLiteral("Átnevezett")}), 0);
    EXPECT_EQ(darab(QStringLiteral("select count(*) from x_kezelok where nev = ?"), {testdb::Database::operatorName()}), 1);
}

TEST_P(TablakTest, OperatorsRulesAndPasswords)
{
    // kezeloSzabalyok supplies the operator rules and the column choice used below.
    TablaModell m(cn(), tabla("x_kezelok"), components::kezeloSzabalyok());
    m.betoltes();
    EXPECT_EQ(m.tabla().columns[m.oszlopok().first()].name, QStringLiteral("nev"));
    for (int i : m.oszlopok())
        EXPECT_NE(m.tabla().columns[i].name, QStringLiteral("jelszo"));   // never shown
    // The last enabled operator of code 99 stays.
    m.setSzoveg(0, oszlopIndex(m, "tiltott"), QStringLiteral("1"));
    EXPECT_THROW(m.mentes(), ado::Error);
    m.setSzoveg(0, oszlopIndex(m, "tiltott"), QStringLiteral("0"));
    // A new operator, then a password for them.
    const int r = m.ujSor();
    m.setSzoveg(r, oszlopIndex(m, "nev"), QStringLiteral("Új Ödön"));
    m.setSzoveg(r, oszlopIndex(m, "kod"), QStringLiteral("10"));
    m.mentes();
    const int sor = sorKod(m, "nev", QStringLiteral("Új Ödön"));
    ASSERT_GE(sor, 0);
    // An operator saved without a password cannot log in with an empty one.
    EXPECT_EQ(components::belepesEllenorzes(cn(), QStringLiteral("Új Ödön"), QString(), nullptr),
              components::BelepesEredmeny::HibasAdat);
    // azonosito yields the row's id, which is filled in only after mentes.
    components::jelszoBeallitas(cn(), m.azonosito(sor).toLongLong(), QStringLiteral("ödön-titka"));
    EXPECT_EQ(components::belepesEllenorzes(cn(), QStringLiteral("Új Ödön"), QStringLiteral("ödön-titka"), nullptr),
              components::BelepesEredmeny::Rendben);
    const QString tarolt = cn().execute(QStringLiteral("select jelszo from x_kezelok where nev = ?"),
                                        ado::positional({QStringLiteral("Új Ödön")}))
                               .value(0)
                               .toString();
    // The stored value must not contain the password as typed.
    EXPECT_FALSE(tarolt.contains(QStringLiteral("ödön")));
    // Disabled: refused at the login.
    m.betoltes();
    m.setSzoveg(sorKod(m, "nev", QStringLiteral("Új Ödön")), oszlopIndex(m, "tiltott"), QStringLiteral("1"));
    m.mentes();
    EXPECT_EQ(components::belepesEllenorzes(cn(), QStringLiteral("Új Ödön"), QStringLiteral("ödön-titka"), nullptr),
              components::BelepesEredmeny::Tiltott);
    // Setting a password for an id with no operator throws rather than changing nothing silently.
    EXPECT_THROW(components::jelszoBeallitas(cn(), 987654, QStringLiteral("x")), ado::Error);
}

// The guard of the rights editor keeps an operator whom the main window
// lets into the rights menu: code "99" exactly, never trimmed.
TEST_P(TablakTest, RightsGuardFollowsTheMainWindowsRule)
{
    const struct {
        const char* kod;
        bool mentheto;
    } esetek[] = {{"99 ", false}, {" 99", false}, {"099", false}, {"10", false}, {"99", true}};
    // A fresh model for each case, and the single-operator assertion, make each refused save start
    // from the seeded operator with code "99".
    for (const auto& e : esetek) {
        TablaModell m(cn(), tabla("x_kezelok"), components::kezeloSzabalyok());
        m.betoltes();
        ASSERT_EQ(m.sorSzam(), 1);
        m.setSzoveg(0, oszlopIndex(m, "kod"), QString::fromLatin1(e.kod));
        if (e.mentheto) {
            EXPECT_NO_THROW(m.mentes()) << e.kod;
        } else {
            try {
                m.mentes();
                ADD_FAILURE() << "saved '" << e.kod << "'";
            } catch (const ado::Error& err) {
                EXPECT_TRUE(err.description().contains(QStringLiteral("99-es kódú"))) << err.description().toStdString();
            }
            // After a refusal the stored code is still exactly "99".
            EXPECT_EQ(cn().execute(QStringLiteral("select kod from x_kezelok")).value(0).toString(), QStringLiteral("99"));
        }
    }
    // jogKezeloKod is the main window's rule; it compares exactly, so a trailing space fails.
    EXPECT_TRUE(components::jogKezeloKod(QStringLiteral("99")));
    EXPECT_FALSE(components::jogKezeloKod(QStringLiteral("99 ")));
}

// A validity that ends before it starts is refused, in every master table
// that has one; the same day at both ends is a validity of one day.
TEST_P(TablakTest, ValidityMayNotEndBeforeItStarts)
{
    // Loops over every master table and skips those without ervdattol. The code column comes from
    // each table's rules.
    for (const components::Torzstabla& t : components::torzstablak()) {
        TablaModell m(cn(), tabla(t.tabla.toLatin1().constData()), t.szabalyok);
        if (m.tabla().indexOf(QStringLiteral("ervdattol")) < 0)
            continue;
        m.betoltes();
        const int r = m.ujSor();
        m.setSzoveg(r, oszlopIndex(m, t.szabalyok.kodOszlop.toLatin1().constData()), QStringLiteral("Z9"));
        // Whichever name column the table has is filled, so the date pair is the only problem
        // reported.
        for (const auto& [nev, ertek] : {std::pair{"megn", "Próba"}, std::pair{"nev", "Próba"}, std::pair{"mnev", "Próba"}})
            if (m.tabla().indexOf(QString::fromLatin1(nev)) >= 0)
                m.setSzoveg(r, oszlopIndex(m, nev), QString::fromUtf8(ertek));
        const int tol = oszlopIndex(m, "ervdattol");
        const int ig = oszlopIndex(m, "ervdatig");
        // The end date is one day before the start: exactly one error, on row r, on the ervdatig
        // column, quoting the end date.
        m.setSzoveg(r, tol, QStringLiteral("2024.06.01"));
        m.setSzoveg(r, ig, QStringLiteral("2024.05.31"));
        const auto hibak = m.ellenorzes();
        ASSERT_EQ(hibak.size(), 1) << t.tabla.toStdString();
        EXPECT_EQ(hibak[0].sor, r);
        EXPECT_EQ(hibak[0].oszlop, ig);
        EXPECT_TRUE(hibak[0].szoveg.contains(QStringLiteral("2024.05.31"))) << hibak[0].szoveg.toStdString();
        EXPECT_THROW(m.mentes(), ado::Error);
        EXPECT_EQ(darab(QStringLiteral("select count(*) from %1 where %2 = 'Z9'").arg(t.tabla, t.szabalyok.kodOszlop)), 0);

        // The same day at both ends passes the check and saves one row.
        m.setSzoveg(r, ig, QStringLiteral("2024.06.01"));
        EXPECT_TRUE(m.ellenorzes().isEmpty()) << t.tabla.toStdString() << ": " << m.ellenorzes().value(0).szoveg.toStdString();
        m.mentes();
        EXPECT_EQ(darab(QStringLiteral("select count(*) from %1 where %2 = 'Z9'").arg(t.tabla, t.szabalyok.kodOszlop)), 1);

        // Changing a saved row is checked the same way.
        m.betoltes();
        const int s = sorKod(m, t.szabalyok.kodOszlop.toLatin1().constData(), QStringLiteral("Z9"));
        ASSERT_GE(s, 0);
        // Moving the start of the saved row past its end is refused on update, as on insert.
        m.setSzoveg(s, tol, QStringLiteral("2024.06.02"));
        EXPECT_THROW(m.mentes(), ado::Error) << t.tabla.toStdString();
    }
}

TEST_P(TablakTest, DataManipulationOffersOnlyTheSchemasTables)
{
    // A table that is in the database but not in the schema must not be offered for editing.
    cn().execute(QStringLiteral("create table X_Grd_01234567_89ab_cdef_0123_456789abcdef (idmezo___ integer)"));
    const QStringList tablak = components::manipulalhatoTablak(cn());
    EXPECT_TRUE(tablak.contains(QStringLiteral("t_forgalom")));
    // Operators and their password hashes only in the rights editor.
    EXPECT_FALSE(tablak.contains(QStringLiteral("x_kezelok"), Qt::CaseInsensitive));
    for (const QString& t : tablak)
        EXPECT_NE(server::schema::table(t), nullptr) << t.toStdString();
    EXPECT_FALSE(tablak.contains(QStringLiteral("X_Grd_01234567_89ab_cdef_0123_456789abcdef"), Qt::CaseInsensitive));

    // ScriptedResponder records message boxes instead of showing them, so each refusal can be
    // counted.
    ui::ScriptedResponder boxes;
    components::AdatmanipulacioAblak ablak(cn());
    // Each of the three refused names shows one box and opens no editor. The check ignores case:
    // "X_KEZELOK" is refused with the pointer to the rights editor.
    EXPECT_FALSE(ablak.tablaMegnyitas(QStringLiteral("x_kezelok; drop table t_param")));
    EXPECT_FALSE(ablak.tablaMegnyitas(QStringLiteral("X_Grd_01234567_89ab_cdef_0123_456789abcdef")));
    EXPECT_FALSE(ablak.tablaMegnyitas(QStringLiteral("X_KEZELOK")));
    EXPECT_EQ(ablak.szerkeszto(), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_TRUE(boxes.boxes()[2].text.contains(QStringLiteral("kezelői jogosultságok")));
    // t_param still exists, so the appended statement text was never run.
    EXPECT_TRUE(cn().dialect().tableExists(cn(), QStringLiteral("t_param")));
    // Opening ignores case here too; the seeded t_param holds a single row.
    ASSERT_TRUE(ablak.tablaMegnyitas(QStringLiteral("T_PARAM")));
    ASSERT_NE(ablak.szerkeszto(), nullptr);
    EXPECT_EQ(ablak.szerkeszto()->racs()->rowCount(), 1);
    // The table without a key column is shown read-only.
    ASSERT_TRUE(ablak.tablaMegnyitas(QStringLiteral("x_schemaver")));
    EXPECT_FALSE(ablak.szerkeszto()->modell().szerkesztheto());
    // Its rows, which have no id, are not taken for new ones: leaving it
    // asks nothing and needs no save.
    EXPECT_FALSE(ablak.szerkeszto()->modell().modositott());
    // Switching tables must show no question or message.
    boxes.clear();
    EXPECT_TRUE(ablak.tablaMegnyitas(QStringLiteral("t_param")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(TablakTest, ReadyQueriesRunAndAddUp)
{
    cn().execute(QStringLiteral("insert into t_vidrol (leltsz, nev, aktdat) values ('L7', 'Kompresszor', ?)"),
                 ado::positional({QDate(2024, 3, 1)}));
    const qlonglong id = darab(QStringLiteral("select id from t_vidrol where leltsz = 'L7'"));
    // Gross value 1,000,000, then two 12,500 charges, the second with stno 0.
    const QList<QVariantList> tetelek = {{id, QStringLiteral("10"), QDate(2024, 3, 1), 1, 1000000.0, 0.0},
                                         {id, QStringLiteral("99"), QDate(2024, 3, 31), 1, 0.0, 12500.0},
                                         {id, QStringLiteral("99"), QDate(2024, 4, 30), 0, 0.0, 12500.0}};
    for (const QVariantList& t : tetelek)
        cn().execute(QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno, brutto, ecs, menny) "
                                    "values (?, ?, ?, ?, ?, ?, 1)"),
                     ado::positional(t));
    // Every ready query must run on this engine and return more than two columns.
    for (const components::KeszLekerdezes& k : components::keszLekerdezesek()) {
        ado::Recordset rs;
        ASSERT_NO_THROW(rs = components::lekerdezes(cn(), k)) << k.megnevezes.toStdString();
        EXPECT_GT(rs.fieldCount(), 2) << k.megnevezes.toStdString();
    }
    ado::Recordset rs = components::lekerdezes(cn(), components::keszLekerdezesek().first());
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.fields()[0].name, QStringLiteral("Leltári szám"));
    // Worked example: 1,000,000 - 12,500 = 987,500. Only the charge with stno 1 is subtracted.
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("Nettó érték")).toDouble(), 987500.0);   // the reversed item not counted

    QTableWidget racs;
    // racsKitoltes copies the recordset into the grid. Dates are written as yyyy.MM.dd and column
    // 6 is right-aligned.
    components::racsKitoltes(&racs, rs);
    EXPECT_EQ(racs.item(0, 0)->text(), QStringLiteral("L7"));
    EXPECT_EQ(racs.item(0, 2)->text(), QStringLiteral("2024.03.01"));
    EXPECT_TRUE(racs.item(0, 6)->textAlignment() & Qt::AlignRight);
}

// "Mozgások időrendben" names each item's code by the code's row an item
// booked is read by: its current row of the lowest id, else its latest row.
TEST_P(TablakTest, MovementsInOrderNameTheCodeByTheRowOfTheItem)
{
    // Rows of one code are inserted in list order, so earlier entries get lower ids. An ended row
    // gets ervdatig 2024-01-31, before every April movement date; a current row gets NULL. M2
    // expects the later ended row, and M4 the first of the two current rows.
    const struct {
        const char* mn;
        QList<std::pair<const char*, bool>> rows;   // mnev, ended; from the lowest id
        const char* shown;
    } cases[] = {
        {"M1", {{"régi", true}}, "régi"},
        {"M2", {{"régebbi", true}, {"régi", true}}, "régi"},
        {"M3", {{"régi", true}, {"mai", false}}, "mai"},
        {"M4", {{"mai", false}, {"másik mai", false}}, "mai"},
    };
    cn().execute(QStringLiteral("insert into t_vidrol (leltsz, nev, aktdat) values ('L8', 'Prés', ?)"),
                 ado::positional({QDate(2024, 3, 1)}));
    const qlonglong id = darab(QStringLiteral("select id from t_vidrol where leltsz = 'L8'"));
    // Each code's movement is put on its own April day.
    int day = 1;
    for (const auto& k : cases) {
        for (const auto& [mnev, ended] : k.rows)
            cn().execute(QStringLiteral("insert into t_mozgas (mn, mnev, btip, bto_elojel, ervdatig) values (?, ?, '7', 0, ?)"),
                         ado::positional({QString::fromLatin1(k.mn), QString::fromUtf8(mnev),
                                          ended ? QVariant(QDate(2024, 1, 31)) : QVariant()}));
        cn().execute(QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno, brutto, ecs, menny) "
                                    "values (?, ?, ?, 1, 0, 0, 0)"),
                     ado::positional({id, QString::fromLatin1(k.mn), QDate(2024, 4, day++)}));
    }
    components::KeszLekerdezes mozgasok;
    for (const components::KeszLekerdezes& k : components::keszLekerdezesek())
        if (k.megnevezes == QStringLiteral("Mozgások időrendben"))
            mozgasok = k;
    ASSERT_FALSE(mozgasok.sql.isEmpty());
    const ado::Recordset rs = components::lekerdezes(cn(), mozgasok);
    QHash<QString, QString> shown;
    // Maps each movement's code (column 1) to the name shown beside it (column 2).
    for (int r = 0; r < rs.recordCount(); ++r)
        shown.insert(rs.at(r, 1).toString(), rs.at(r, 2).toString());
    for (const auto& k : cases)
        EXPECT_EQ(shown.value(QString::fromLatin1(k.mn)).toStdString(), k.shown) << k.mn;
}

TEST_P(TablakTest, ComponentsRefuseAClosedConnection)
{
    // With the connection closed, or no connection at all, every component's Megjelenit must throw
    // instead of opening a window.
    cn().close();
    auto t = components::factories().torzsKarbantarto();
    t->setMod(QStringLiteral("ALTTORZS"));
    t->setConnection(&cn());
    EXPECT_THROW(t->Megjelenit(), ado::Error);
    auto a = components::factories().adatmanipulacio();
    a->setConnection(&cn());
    EXPECT_THROW(a->Megjelenit(), ado::Error);
    auto k = components::factories().kezeloJogosultsag();
    k->setConnection(nullptr);
    EXPECT_THROW(k->Megjelenit(), ado::Error);
}

VIDROL_ENGINES(TablakTest);

// Needs no database, so it is a plain test; exactly one box is expected, with this title and text.
TEST(DorKuldTest, UploadIsNotAvailableHere)
{
    ui::ScriptedResponder boxes;
    components::DorKuldGUI(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Mentés küldése Interneten át"));
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("nem érhető el")));
}

} // namespace
