/*
 * Tests that Toltx copies a grid's header row and data rows into a new work table, and checks the
 * column names it derives, the column types in the catalogue and the values read back. The fixture
 * fills a host grid and describes each column's type through OszlopLeiras, then calls
 * GridAdatokTarolasa, where an empty return means success. The IdeiglenesTarolasRendben signal
 * hands back the table name and field list, which the fixture records and later uses to select the
 * stored rows. Failure cases check the returned message text, that tabla stayed empty (no signal)
 * and how many X_Grd_ tables remain.
 */
#include "GridHost.h"
#include "TestDb.h"

#include "platform/ado/Connection.h"
#include "platform/money/Money.h"
#include "platform/server/Procedures.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Accents become plain letters and dots and spaces become underscores, so "1. negyedév" gets two
// underscores; a leading digit or an empty header gets an M_ prefix, and Ä, which is not among the
// mapped letters, becomes a single underscore.
TEST(SqlMezoNev, HeadersBecomeColumnNames)
{
    const QList<QPair<QString, QString>> cases = {
        {"Sorszám", "SORSZAM"},       {"M.e", "M_E"},           {"Érték", "ERTEK"},
        {"Gyárt_szám", "GYART_SZAM"}, {"Halm_Écs", "HALM_ECS"}, {"1. negyedév", "M_1__NEGYEDEV"},
        {"", "M_"},                   {"ŐSZ ÜÚŰ", "OSZ_UUU"},   {"Ärger", "_RGER"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Toltx::SqlMezoNev(in), out) << in.toStdString();
}

// One column of a test grid: header text, type code for OszlopLeiras, length and decimals; an
// empty type code skips OszlopLeiras, leaving the column undescribed.
struct Oszlop {
    const char* fejlec;
    const char* tipus;
    qint16 hossz, tizedes;
};

class Tarolas : public testdb::DbTest {
protected:
    void SetUp() override
    {
        // The test data writes numbers with comma decimals and space grouping, so the Hungarian
        // locale is the default for each test; TearDown puts back the C locale.
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        DbTest::SetUp();
        t = std::make_unique<Toltx>();
        t->setA_GridRef(host.grid);
        t->Connection = &cn();
        // Records the table and field list so later checks can read the table back; tests
        // expecting failure assert tabla is still empty, i.e. the signal never fired. A non-null
        // handlerEljaras overwrites the procedure name passed by reference.
        QObject::connect(t.get(), &Toltx::IdeiglenesTarolasRendben,
                         [this](const QString& nev, const QString& mezok, QString& eljaras, QString&, const QString&) {
                             tabla = nev;
                             mezonevek = mezok;
                             if (!handlerEljaras.isNull())
                                 eljaras = handlerEljaras;
                         });
    }
    void TearDown() override
    {
        // Toltx is destroyed before the base teardown because it holds a pointer to cn().
        t.reset();
        DbTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    void grid(const QList<Oszlop>& oszlopok, const QList<QStringList>& sorok)
    {
        // One extra row because row 0 holds the headers; data rows start at 1, and short rows are
        // padded with blank cells below.
        host.fill(int(sorok.size()) + 1, int(oszlopok.size()));
        t->setA_GridRef(host.grid);
        for (int c = 0; c < oszlopok.size(); ++c) {
            const Oszlop& o = oszlopok[c];
            if (*o.tipus)
                t->OszlopLeiras(qint16(c), -1, 0, QString::fromUtf8(o.tipus), o.hossz, o.tizedes);
            g().setTextMatrix(0, c, QString::fromUtf8(o.fejlec));
        }
        for (int r = 0; r < sorok.size(); ++r)
            for (int c = 0; c < oszlopok.size(); ++c)
                g().setTextMatrix(r + 1, c, c < sorok[r].size() ? sorok[r][c] : QString());
    }
    // "NAME type" of every column as the engine's catalogue holds it.
    QStringList katalogus(const QString& nev)
    {
        QStringList out;
        if (cn().engine() == ado::Engine::SQLite) {
            ado::Recordset rs = cn().execute(QStringLiteral("pragma table_info(%1)").arg(nev));
            for (const QVariantList& r : testdb::rowsOf(rs))
                out << r[1].toString().toUpper() + u' ' + r[2].toString().toLower();
            return out;
        }
        // The other engine reports types in catalogue words, so character varying and numeric are
        // rebuilt as varchar(n) and decimal(p,s) to compare with the same strings as SQLite.
        ado::Recordset rs = cn().execute(
            QStringLiteral("select column_name, data_type, character_maximum_length, numeric_precision, "
                           "numeric_scale from information_schema.columns where table_name = ? "
                           "order by ordinal_position"),
            {{QString(), nev.toLower()}});
        for (const QVariantList& r : testdb::rowsOf(rs)) {
            const QString typ = r[1].toString();
            QString t = typ == u"character varying" ? QStringLiteral("varchar(%1)").arg(r[2].toInt())
                        : typ == u"numeric"         ? QStringLiteral("decimal(%1,%2)").arg(r[3].toInt()).arg(r[4].toInt())
                                                    : typ;
            out << r[0].toString().toUpper() + u' ' + t;
        }
        return out;
    }
    QList<QStringList> sorok(const QString& mezok)
    {
        QList<QStringList> out;
        ado::Recordset rs =
            cn().execute(QStringLiteral("select %1 from %2 order by idmezo___").arg(mezok, tabla));
        for (const QVariantList& r : testdb::rowsOf(rs)) {
            QStringList s;
            for (const QVariant& v : r)
                s << (money::Money::isMoney(v) ? money::Money::fromVariant(v).toString() : v.toString());
            out << s;
        }
        return out;
    }
    // Every work table carries the X_Grd_ prefix, so this lists those left in the database.
    QStringList munkaTablak() { return cn().dialect().tables(cn(), QStringLiteral("X_Grd_")); }
    flexgrid::FlexGrid& g() { return *host.grid; }

    GridHost host;
    std::unique_ptr<Toltx> t;
    QString tabla, mezonevek;
    QString handlerEljaras;
};

TEST_P(Tarolas, TheWorkedExamplesGiveTheirColumnsOnEveryEngine)
{
    struct Pelda {
        QList<Oszlop> oszlopok;
        QStringList vart;
    };
    // A numeric column of length L with D decimals gets decimal(L+1,D), e.g. 6,2 gives
    // decimal(7,2) and 9,0 gives decimal(10,0); a text column of length L gets varchar(L).
    const QList<Pelda> peldak = {
        {{{"Sorszám", "n", 7, 0}, {"M.e", "s", 5, 0}, {"Mennyiség", "n", 7, 0}, {"Érték", "n", 9, 0},
          {"Megnevezés", "s", 50, 0}, {"Gyárt_szám", "s", 25, 0}, {"Megjegyzés", "s", 25, 0}},
         {"SORSZAM decimal(8,0)", "M_E varchar(5)", "MENNYISEG decimal(8,0)", "ERTEK decimal(10,0)",
          "MEGNEVEZES varchar(50)", "GYART_SZAM varchar(25)", "MEGJEGYZES varchar(25)"}},
        {{{"Arány", "n", 6, 2}, {"Megnevezés", "s", 50, 0}, {"Écs", "n", 5, 1}, {"Ktg_Fsz", "s", 8, 0},
          {"Ktg_Nem", "s", 8, 0}, {"Szervezet", "s", 4, 0}, {"Munkaszám", "s", 11, 0}},
         {"ARANY decimal(7,2)", "MEGNEVEZES varchar(50)", "ECS decimal(6,1)", "KTG_FSZ varchar(8)",
          "KTG_NEM varchar(8)", "SZERVEZET varchar(4)", "MUNKASZAM varchar(11)"}},
    };
    for (const Pelda& p : peldak) {
        t->LehetUjsor = false;
        // No data rows: only the table's structure is checked.
        grid(p.oszlopok, {});
        ASSERT_EQ(t->GridAdatokTarolasa(), "");
        // 42 is the prefix X_Grd_ (6 characters) plus 36 more, the same shape as the explicit name
        // used in RefusalsOfNamesAndHeaders.
        EXPECT_EQ(tabla.size(), 42);
        EXPECT_TRUE(tabla.startsWith("X_Grd_"));
        QStringList nevek;
        for (const QString& v : p.vart)
            nevek << v.section(u' ', 0, 0);
        EXPECT_EQ(mezonevek, nevek.join(u','));
        QStringList vart = p.vart;
        const QStringList kat = katalogus(tabla);
        // The catalogue holds one extra column, the IDMEZO___ key, ahead of the grid's columns.
        ASSERT_EQ(kat.size(), vart.size() + 1);
        EXPECT_TRUE(kat[0].startsWith("IDMEZO___ "));
        EXPECT_EQ(kat.mid(1), vart);
    }
}

TEST_P(Tarolas, NamesRepeatBlankHeadersAndValuesAreStoredAlikeOnBothEngines)
{
    t->LehetUjsor = false;
    // Név and NEV collide, so the later one gets its column index: NEV_3; the blank header becomes
    // oszlop_2 by the same index. Length 0 and the blank-headed column both end up varchar(1000),
    // and the date type becomes varchar(20).
    grid({{"Név", "s", 10, 0}, {"Összeg", "n", 6, 2}, {"", "s", 3, 0}, {"NEV", "s", 0, 0}, {"Dátum", "d", 0, 0}},
         {{"Kovács", "1 234,565", "abcdef", QString(1200, u'x'), "2024.01.31"},
          {"  sok szóköz  ", "", "", "", ""},
          {"Kiss", "-0,004", "x", "y", "z"}});
    ASSERT_EQ(t->GridAdatokTarolasa(), "");
    EXPECT_EQ(mezonevek, "NEV,OSSZEG,oszlop_2,NEV_3,DATUM");
    EXPECT_EQ(katalogus(tabla).mid(1), QStringList({"NEV varchar(10)", "OSSZEG decimal(7,2)",
                                                    "OSZLOP_2 varchar(1000)", "NEV_3 varchar(1000)",
                                                    "DATUM varchar(20)"}));
    // Values are cut to the described length: "abcdef" to "abc", 1200 x's to 1000, and "  sok
    // szóköz  " to its first 10 characters with leading spaces kept. "1 234,565" rounds to
    // 1234.57, while "-0,004" and an empty numeric cell both store 0.00.
    const QList<QStringList> vart = {
        {"Kovács", "1234.57", "abc", QString(1000, u'x'), "2024.01.31"},
        {"  sok szók", "0.00", "", "", ""},
        {"Kiss", "0.00", "x", "y", "z"},
    };
    const QList<QStringList> kapott = sorok(mezonevek);
    ASSERT_EQ(kapott.size(), 3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c) {
            QString k = kapott[r][c];
            if (c == 1)
                k = QString::number(k.toDouble(), 'f', 2);
            EXPECT_EQ(k, vart[r][c]) << r << "," << c;
        }
    }
}

// With LehetUjsor set, a last row whose cells are blank or whitespace is dropped; a blank row
// elsewhere, or a last row with any text, is stored.
TEST_P(Tarolas, OnlyABlankLastRowIsTheSpareRow)
{
    const QList<Oszlop> oszlopok = {{"Arány", "n", 6, 2}, {"Megnevezés", "s", 50, 0}};
    struct Eset {
        QList<QStringList> sorok;
        int tarolt;
    };
    const QList<Eset> esetek = {
        {{{"", "  "}}, 0},
        {{{"50", "A"}, {"", ""}}, 1},
        {{{"50", "A"}, {"", "B"}}, 2},
        {{{"50", "A"}, {"50", "B"}}, 2},
    };
    for (const Eset& e : esetek) {
        t->LehetUjsor = true;
        grid(oszlopok, e.sorok);
        ASSERT_EQ(t->GridAdatokTarolasa(), "");
        EXPECT_EQ(sorok(mezonevek).size(), e.tarolt);
    }
}

TEST_P(Tarolas, AFailedInsertLeavesNoTableAndRaisesNoEvent)
{
    t->LehetUjsor = false;
    // Összeg 4,1 gives decimal(5,1), which cannot hold 123456 in the third row, so the insert of
    // that row fails.
    grid({{"Név", "s", 10, 0}, {"Összeg", "n", 4, 1}},
         {{"a", "1"}, {"b", "2"}, {"c", "123456"}, {"d", "4"}, {"e", "5"}});
    const QString eredmeny = t->GridAdatokTarolasa();
    // The message quotes the failing statement with its values, text quoted and the number as
    // typed.
    EXPECT_TRUE(eredmeny.startsWith("Tárolási hiba (insert into X_Grd_")) << eredmeny.toStdString();
    EXPECT_TRUE(eredmeny.endsWith(" (NEV,OSSZEG) values ('c',123456))")) << eredmeny.toStdString();
    EXPECT_TRUE(tabla.isEmpty());
    EXPECT_TRUE(munkaTablak().isEmpty());

    // Non-numeric text in the numeric cell also fails, appearing unquoted in the statement, and
    // still leaves no table.
    g().setTextMatrix(3, 1, "12a");
    EXPECT_TRUE(t->GridAdatokTarolasa().endsWith("values ('c',12a))"));
    EXPECT_TRUE(munkaTablak().isEmpty());
}

// A number of 15 significant digits is stored and read back exactly on both
// engines; one of more digits is refused with the range sentence before
// the engine could round it, and no work table is left.
TEST_P(Tarolas, NumbersBeyondFifteenDigitsAreRefused)
{
    t->LehetUjsor = false;
    // Length 17 with 2 decimals gives decimal(18,2); the two values stored here have 15
    // significant digits each.
    const QList<Oszlop> oszlopok = {{"Név", "s", 10, 0}, {"Összeg", "n", 17, 2}};
    grid(oszlopok, {{"a", "9 999 999 999 999,99"}, {"b", "-1 234 567 890 123,45"}});
    ASSERT_EQ(t->GridAdatokTarolasa(), "");
    EXPECT_EQ(sorok(mezonevek), (QList<QStringList>{{"a", "9999999999999.99"}, {"b", "-1234567890123.45"}}));

    // Each value has 16 significant digits, one more than the limit the range sentence enforces.
    for (const char* tul : {"10 000 000 000 000,00", "12 345 678 901 234,56", "-9999999999999,995"}) {
        SCOPED_TRACE(tul);
        // Cleared so that an empty tabla afterwards proves this call raised no signal.
        tabla.clear();
        grid(oszlopok, {{"a", "1"}, {"b", QString::fromUtf8(tul)}});
        const QString eredmeny = t->GridAdatokTarolasa();
        EXPECT_TRUE(eredmeny.startsWith(QStringLiteral("Egy szám kívül esik a megengedett tartományon.\r\n"
                                                       "Tárolási hiba (insert into X_Grd_")))
            << eredmeny.toStdString();
        EXPECT_TRUE(tabla.isEmpty());
        EXPECT_EQ(munkaTablak().size(), 1);   // the first one, stored above
    }
}

// Table creation joins an open transaction of the host, so rolling it back removes the work table.
TEST_P(Tarolas, InsideTheHostsTransactionTheTableGoesWithItsRollback)
{
    t->LehetUjsor = false;
    grid({{"Név", "s", 10, 0}}, {{"a"}});
    cn().beginTransaction();
    ASSERT_EQ(t->GridAdatokTarolasa(), "");
    EXPECT_EQ(munkaTablak().size(), 1);
    cn().rollback();
    EXPECT_TRUE(munkaTablak().isEmpty());
}

TEST_P(Tarolas, RefusalsOfNamesAndHeaders)
{
    t->LehetUjsor = false;
    grid({{"Név", "s", 10, 0}}, {{"a"}});
    cn().execute("create table t_idegen (a int)");
    // A name without the work-table prefix is refused before anything is dropped, and the existing
    // table survives.
    const QString idegen = t->GridAdatokTarolasa("t_idegen");
    EXPECT_TRUE(idegen.startsWith("Érvénytelen munkatábla-név: t_idegen")) << idegen.toStdString();
    EXPECT_TRUE(cn().dialect().tableExists(cn(), "t_idegen"));

    const QString sajat = QStringLiteral("X_Grd_0f8fad5b_d9cb_469f_a165_70867728950e");
    // A caller-supplied X_Grd_ name is used as given; storing into it twice leaves one row, so the
    // second call replaces the earlier contents.
    ASSERT_EQ(t->GridAdatokTarolasa(sajat), "");
    EXPECT_EQ(tabla, sajat);
    ASSERT_EQ(t->GridAdatokTarolasa(sajat), "");
    EXPECT_EQ(sorok(mezonevek).size(), 1);

    // With accented names kept, Név is refused as a column name and the message carries the create
    // statement that would have been run.
    t->Mezonevek_Ekezettel = true;
    const QString nyers = t->GridAdatokTarolasa();
    EXPECT_TRUE(nyers.startsWith("Érvénytelen oszlopnév: Név\r\nTáblagenerálási hiba (X_Grd_")) << nyers.toStdString();
    // The generated table name is cut from the message between its first "(" and the following
    // ")".
    EXPECT_TRUE(nyers.endsWith(") (Név)\r\ncreate table " + nyers.section("(", 1, 1).section(")", 0, 0)
                               + " (idmezo___ " + cn().dialect().identityColumn() + ",Név varchar(10))"))
        << nyers.toStdString();
    g().setTextMatrix(0, 0, "Nev_1");
    EXPECT_EQ(t->GridAdatokTarolasa(), "");
    EXPECT_EQ(mezonevek, "Nev_1");
}

TEST_P(Tarolas, TheStoringProcedureGetsTheTableAndBoundArguments)
{
    static QVariantList kapott;
    static bool registered = false;
    // The procedure is registered only once per process, as this test body runs once for each
    // engine.
    if (!registered) {
        registered = true;
        server::registerProcedure({QStringLiteral("t_grid_tarol"),
                                   {"tabla", "mezok", "a", "b", "c"},
                                   [](server::ProcContext& ctx) {
                                       kapott = {ctx.arg("tabla"), ctx.arg("mezok"), ctx.arg("a"), ctx.arg("b"),
                                                 ctx.arg("c")};
                                       return QList<ado::Recordset>{};
                                   }});
    }
    t->LehetUjsor = false;
    grid({{"Név", "s", 20, 0}}, {{"O'Brien'); drop table x; --"}});
    // Row 1 is made current, the row whose first cell &0:: picks up in TareljParamok.
    g().setRow(1);
    QStringList vege;
    QObject::connect(t.get(), &Toltx::TaroltEljarasVege,
                     [&](const QString& e, const QString& p, const QString& tb, const QString& m, qint32 n,
                         const QString& s) { vege << e << p << tb << m << QString::number(n) << s; });
    // Trailing spaces in the procedure name are dropped: TaroltEljarasVege reports plain
    // t_grid_tarol.
    t->TaroloTaroltEljaras = QStringLiteral("t_grid_tarol  ");
    t->TareljParamok = QStringLiteral("&0::,\r\n 'szöveg', 12  ");
    ASSERT_EQ(t->GridAdatokTarolasa(), "");
    ASSERT_EQ(kapott.size(), 5);
    EXPECT_EQ(kapott[0].toString(), tabla);
    EXPECT_EQ(kapott[1].toString(), "NEV");
    // Text full of quotes and statement syntax reaches the procedure unchanged as a bound
    // argument.
    EXPECT_EQ(kapott[2].toString(), "O'Brien'); drop table x; --");
    EXPECT_EQ(kapott[3].toString(), "szöveg");
    EXPECT_EQ(kapott[4].toInt(), 12);
    ASSERT_EQ(vege.size(), 6);
    EXPECT_EQ(vege[0], "t_grid_tarol");
    EXPECT_EQ(vege[2], tabla);
    EXPECT_EQ(vege[4], "0");

    vege.clear();
    // The handler swaps in a procedure that does not exist: the call fails, the message starts
    // with the call text, no end event is raised and the work table stays in place.
    handlerEljaras = QStringLiteral("nincs_ilyen_eljaras");
    const QString hiba = t->GridAdatokTarolasa();
    EXPECT_TRUE(hiba.startsWith("nincs_ilyen_eljaras '" + tabla + "','NEV',")) << hiba.toStdString();
    EXPECT_TRUE(vege.isEmpty());
    EXPECT_TRUE(cn().dialect().tableExists(cn(), tabla));

    handlerEljaras = QStringLiteral("t_grid_tarol");
    // An expression built onto the cell reference also makes the call fail, again with the call
    // text in the message.
    t->TareljParamok = QStringLiteral("&0:: || 'x'");
    EXPECT_TRUE(t->GridAdatokTarolasa().startsWith("t_grid_tarol '"));
    EXPECT_TRUE(vege.isEmpty());

    // With no procedure named anywhere, storing succeeds and no end event is raised.
    handlerEljaras = QString();
    t->TaroloTaroltEljaras.clear();
    EXPECT_EQ(t->GridAdatokTarolasa(), "");
    EXPECT_TRUE(vege.isEmpty());
}

// Instantiates the parameterised Tarolas tests; their names expect them to run on each engine.
VIDROL_ENGINES(Tarolas);

} // namespace
