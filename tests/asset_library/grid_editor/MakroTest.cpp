/*
 * Tests Toltx's macro expansion, host-value lookup and action lists. MakroAlap builds a 3x5 grid
 * on a GridHost under a Hungarian locale, describes typed columns, fills one data row and logs
 * both change signals. MakroFixture wraps it for gtest, and AkcioTest holds one beside a database
 * fixture run on both engines. Cases compare the plain expansion MakroKifejtes with the bound form
 * MakroKifejtesUtasitas. They also read host values by path through ClMakro and run ';'-separated
 * action lists whose results are assigned to controls.
 */
#include "GridHost.h"
#include "TestDb.h"

#include "platform/ado/Connection.h"
#include "platform/server/Procedures.h"
#include "platform/ui/Messages.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Row 1 column 1 uses a no-break space as the thousands separator, as the Hungarian locale writes
// "1 234,5"; the expansion cases expect it read back as 1234.5.
const QChar kNbsp(0x00A0);

// A grid of one data row: column 0 text, 1 number, 2 text, 3 number, 4 text.
struct MakroAlap {
    // The host is constructed with the fixture, while the controller is only made in SetUp, after
    // the locale is set.
    GridHost host;
    std::unique_ptr<Toltx> t;
    ui::ScriptedResponder boxes;
    QStringList events;

    // Sets the Hungarian locale first, because the expected texts use a comma decimal such as
    // "12,5"; TearDown restores the C locale.
    void SetUp()
    {
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        t = std::make_unique<Toltx>();
        host.fill(3, 5);
        host.setNev(QStringLiteral("Kiss Béla"));
        t->HivoForm = &host;
        t->setA_GridRef(host.grid);
        t->setA_UcMezoRef(host.mezo);
        // Lowercase "n" and uppercase "N" are both treated as numbers by the tests below: column 3
        // stores 12.5 as "12,5", and its two blanks expand to 0.
        const char* types[] = {"s", "n", "s", "N", "s"};
        for (int c = 0; c < 5; ++c)
            t->OszlopLeiras(qint16(c), -1, 0, QString::fromLatin1(types[c]), 10, 2, QString(),
                            QStringLiteral("F%1").arg(c));
        g().setRow(1);
        g().setTextMatrix(1, 0, QStringLiteral("Kovács"));
        g().setTextMatrix(1, 1, QStringLiteral("1") + kNbsp + QStringLiteral("234,5"));
        g().setTextMatrix(1, 3, QStringLiteral("  "));
        // Column 4 holds macro syntax itself; the case "&4::" expects it inserted verbatim, not
        // expanded a second time.
        g().setTextMatrix(1, 4, QStringLiteral("&1::"));
        // Both signals carry row, column, old text and new value; recording them shows which
        // writes counted as a change.
        QObject::connect(t.get(), &Toltx::TextMatrixValtozniFog,
                         [this](qint32 r, qint32 c, const QString& regi, const QVariant& uj, bool&) {
                             events << QStringLiteral("fog %1 %2 %3 %4").arg(r).arg(c).arg(regi, uj.toString());
                         });
        QObject::connect(t.get(), &Toltx::TextMatrixValtozott,
                         [this](qint32 r, qint32 c, const QString& regi, const QVariant& uj, bool&) {
                             events << QStringLiteral("valtozott %1 %2 %3 %4").arg(r).arg(c).arg(regi, uj.toString());
                         });
    }
    void TearDown() { QLocale::setDefault(QLocale::c()); }
    flexgrid::FlexGrid& g() { return *host.grid; }
};

// MakroAlap is a plain struct so AkcioTest can hold one as a member; this fixture only forwards
// gtest's hooks to it.
struct MakroFixture : ::testing::Test, MakroAlap {
    void SetUp() override { MakroAlap::SetUp(); }
    void TearDown() override { MakroAlap::TearDown(); }
};

TEST_F(MakroFixture, SettingACellRaisesTheEventsOnlyForAChange)
{
    t->STextMatrix(2, 2, QStringLiteral("2,2"));
    t->STextMatrix(2, 3, 12.5);
    // The grid already holds "7" here, so writing 7 is no change and raises neither signal.
    g().setTextMatrix(2, 1, QStringLiteral("7"));
    t->STextMatrix(2, 1, 7);
    // In column 4 this mixed-case text clears the cell with no events, while the lowercase form
    // written to column 0 below is stored as ordinary text.
    t->STextMatrix(2, 4, QStringLiteral("VbFiElD_DeLeTe"));
    EXPECT_EQ(g().TextMatrix(2, 4), "");
    t->STextMatrix(2, 0, QStringLiteral("vbfield_delete"));
    EXPECT_EQ(g().TextMatrix(2, 0), "vbfield_delete");
    EXPECT_EQ(events, (QStringList{"fog 2 3 2,3 12.5", "valtozott 2 3 2,3 12.5", "fog 2 0 2,0 vbfield_delete",
                                   "valtozott 2 0 2,0 vbfield_delete"}));
    EXPECT_EQ(g().TextMatrix(2, 3), "12,5");
    // Row 9 lies past the three rows, and a null QVariant is refused; both writes are expected to
    // throw.
    EXPECT_THROW(t->STextMatrix(9, 0, QStringLiteral("x")), std::exception);
    EXPECT_THROW(t->STextMatrix(2, 0, QVariant()), std::exception);
    // A handler that sets mehet to false vetoes the write. The before-event is still logged, the
    // cell keeps "2,2" and no after-event follows, hence a single entry.
    QObject::connect(t.get(), &Toltx::TextMatrixValtozniFog,
                     [](qint32, qint32, const QString&, const QVariant&, bool& mehet) { mehet = false; });
    events.clear();
    t->STextMatrix(2, 2, QStringLiteral("új"));
    EXPECT_EQ(g().TextMatrix(2, 2), "2,2");
    EXPECT_EQ(events.size(), 1);
}

TEST_F(MakroFixture, TheTwoExpansionFormsSideBySide)
{
    struct Case {
        QString sablon;
        QString egyszeru;
        QString utasitas;
        QStringList ertekek;
    };
    // The plain form lowercases the text, literals included, and inlines the values. The statement
    // form keeps the case and binds each value as a ?. A value inside quotes becomes a cast
    // concatenation. Line breaks become one blank. Column 99 and the blank column 3 give 0, "2.5"
    // reads column 2, "x" reads column 0.
    const QList<Case> cases = {
        {"SELECT Nev FROM t WHERE kod = &1::", "select nev from t where kod = 1234.5",
         "select nev from t where kod = ?", {"1234.5"}},
        {"select '&0::'", "select 'Kovács'", "select ?", {"Kovács"}},
        {"Select 'Név: &0::!' as X", "select 'név: Kovács!' as x",
         "select ('Név: ' || cast(? as varchar(4000)) || '!') as x", {"Kovács"}},
        {"Select 'ABC' .. y", "select 'abc'  y", "select 'ABC'  y", {}},
        {"a\r\nB", "a b", "a b", {}},
        {"&3:: + &99:: + &2.5:: + &x::", "0 + 0 + 1,2 + Kovács", "? + ? + ? + ?", {"0", "0", "1,2", "Kovács"}},
        {"&4::", "&1::", "?", {"&1::"}},
        {"x = 'hivoform.nev..' and y = hivoform.nev..", "x = 'Kiss Béla' and y = Kiss Béla", "x = ? and y = ?",
         {"Kiss Béla", "Kiss Béla"}},
        {"y = hivoform.nev..", "y = KissBéla", "y = ?", {"KissBéla"}},
    };
    // Each template is checked three ways: plain text, statement SQL, and the bound values in
    // order.
    for (const Case& c : cases) {
        EXPECT_EQ(t->MakroKifejtes(c.sablon), c.egyszeru) << c.sablon.toStdString();
        const Toltx::Utasitas u = t->MakroKifejtesUtasitas(c.sablon);
        EXPECT_EQ(u.sql, c.utasitas) << c.sablon.toStdString();
        QStringList values;
        for (const ado::Param& p : u.params)
            values << p.value.toString();
        EXPECT_EQ(values, c.ertekek) << c.sablon.toStdString();
    }
    // A value holding ".." keeps it when bound.
    host.setNev(QStringLiteral("a..b"));
    EXPECT_EQ(t->MakroKifejtesUtasitas("x = 'hivoform.nev..'").params.value(0).value.toString(), "a..b");
    // The plain form drops the dots instead, so "a..b" becomes "ab", while the bound value kept
    // them.
    EXPECT_EQ(t->MakroKifejtes("x = 'hivoform.nev..'"), "x = 'ab'");
    t->HivoForm = nullptr;
    // Without a host form the path stays in the text, minus its closing dots.
    EXPECT_EQ(t->MakroKifejtes("x = hivoform.nev.."), "x = hivoform.nev");
    // None of these expansions reports an error box.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(MakroFixture, ReadingHostValuesByName)
{
    host.mezo->setText(QStringLiteral("szerkesztő"));
    host.kereso->setText(QStringLiteral("keresett"));
    struct Case {
        QString path;
        QString value;
        bool box;
    };
    host.setProperty("titok", QStringLiteral("rejtett"));
    // Paths match letter case aside; only declared properties and the named controls' members
    // resolve, and every refusal yields an empty string.
    const QList<Case> cases = {
        {"hivoform.ucgm.text", "szerkesztő", false},
        {"HIVOFORM.GRD2.TextMatrix(1,0)", "Kovács", false},
        {"hivoform.grd2.textmatrix(2, 3)", "2,3", false},
        {"hivoform.nev", "Kiss Béla", false},
        {"hivoform.lbker.text", "keresett", false},
        {"hivoform.udvozol(3,4)", "", true},   // members with indexes belong to controls
        {"hivoform.titok", "", true},          // dynamic properties are not members
        {"hivoform.lbker.clear", "", true},    // nor are slots
        {"hivoform.nincs.text", "", true},
        {"hivoform.grd2.textmatrix(99999999999,1)", "", true},
    };
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(t->ClMakro(c.path), c.value) << c.path.toStdString();
        // A refused path shows exactly one box, titled "Hiba!"; a resolved one shows none.
        EXPECT_EQ(boxes.boxes().size(), c.box ? 1 : 0) << c.path.toStdString();
        if (c.box)
            EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    }
    // The slot path hivoform.lbker.clear must not have been invoked: the field keeps its text.
    EXPECT_EQ(host.kereso->text(), "keresett");
}

// Action lists run on both engines.
class AkcioTest : public testdb::DbTest {
protected:
    // The procedure registry outlives a test, so the static flag registers t_grid_visszaad once
    // per process across both engines' runs.
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            registered = true;
            server::registerProcedure({QStringLiteral("t_grid_visszaad"),
                                       {QStringLiteral("kod"), QStringLiteral("nev")},
                                       [](server::ProcContext& ctx) {
                                           // Returns an empty recordset ahead of the one holding
                                           // its two arguments as a row; the procedure test
                                           // expects the values from that second set.
                                           ado::FieldInfo a, b;
                                           a.name = QStringLiteral("kod");
                                           b.name = QStringLiteral("nev");
                                           return QList<ado::Recordset>{
                                               ado::Recordset(),
                                               ado::Recordset({a, b}, {{ctx.text("kod"), ctx.text("nev")}}),
                                           };
                                       }});
        }
        // The database comes up before MakroAlap so that Connection can point at it right after.
        DbTest::SetUp();
        f.SetUp();
        f.t->Connection = &cn();
        cn().execute(QStringLiteral("create table g_akcio (nev varchar(40), kod varchar(20))"));
        cn().execute(QStringLiteral("insert into g_akcio values ('Kovács', 'K1'), ('Kovács Béla', 'K2')"));
    }
    void TearDown() override
    {
        f.TearDown();
        DbTest::TearDown();
    }
    void run(const QString& akcio)
    {
        // Puts the action list in column 2's last descriptor argument. Each call then writes a new
        // text "új 1", "új 2" and so on to row 1 column 2, since an unchanged write raises no
        // events.
        f.t->OszlopLeiras(2, -1, 0, "s", 10, 0, "", "F2", "", "", akcio);
        f.t->STextMatrix(1, 2, QStringLiteral("új %1").arg(++n));
    }
    MakroAlap f;
    int n = 0;
};

TEST_P(AkcioTest, ItemsRunWithBoundReferencesAndAssignTheFirstRow)
{
    f.host.kereso->setText(QStringLiteral("régi"));
    // Each statement may end in "=target.." assignments, one per returned column. &0:: binds row 1
    // column 0, "Kovács"; grdx names the controller's grid, hivoform the host.
    run("select kod, nev from g_akcio where nev = &0:: = hivoform.lbker.text..grdx.textmatrix(2,4)..;"
        "select 'x' as y;"
        "select kod from g_akcio where nev = '&0:: Béla'=hivoform.grd2.textmatrix(2,1)..;"
        "select kod from g_akcio where nev = 'Senki'=hivoform.lbker.text..;"
        "select kod from g_akcio where nev = 'Kovács'=GRDX.textmatrix(2,0)..;"
        "select kod from g_akcio where nev = 'Kovács'=hivoform.lbker.text..");
    EXPECT_TRUE(f.boxes.boxes().isEmpty());
    // K1 comes from the first statement; the "Senki" query returns no row and leaves it, and the
    // last statement assigns K1 again.
    EXPECT_EQ(f.host.kereso->text(), "K1");
    EXPECT_EQ(f.g().TextMatrix(2, 4), "Kovács");
    // K2 comes from the 'Kovács Béla' lookup, with &0:: spliced into the quoted literal.
    EXPECT_EQ(f.g().TextMatrix(2, 1), "K2");
    // The GRDX-targeted assignment leaves (2,0) at its fill value.
    EXPECT_EQ(f.g().TextMatrix(2, 0), "2,0");
}

TEST_P(AkcioTest, AProcedureCallBindsEveryArgument)
{
    // The procedure's arguments are both bound, "1234.5" and "AbKovács", and come back as its row
    // to the two targets.
    run("t_grid_visszaad &1::, 'Ab&0::' = hivoform.lbker.text..hivoform.grd2.textmatrix(2,2)..;");
    EXPECT_TRUE(f.boxes.boxes().isEmpty());
    EXPECT_EQ(f.host.kereso->text(), "1234.5");
    EXPECT_EQ(f.g().TextMatrix(2, 2), "AbKovács");
}

TEST_P(AkcioTest, FailuresShowThePlaceholdersNeverTheValues)
{
    run("select * from nincs_ilyen where nev = &0::=hivoform.lbker.text..;"
        "select kod from g_akcio where nev = &0::=hivoform.nincs.text..;");
    ASSERT_EQ(f.boxes.boxes().size(), 2);
    const ui::Message& stmt = f.boxes.boxes()[0];
    EXPECT_EQ(stmt.title, "Hiba!");
    // The error box shows the statement with ? in place of the value, and the bound "Kovács"
    // appears nowhere in it.
    EXPECT_TRUE(stmt.text.endsWith("\r\nselect * from nincs_ilyen where nev = ?")) << stmt.text.toStdString();
    EXPECT_FALSE(stmt.text.contains("Kovács"));
    const ui::Message& assign = f.boxes.boxes()[1];
    // The failed assignment to a missing control uses the default title and ends with the path and
    // the value K1.
    EXPECT_EQ(assign.title, ui::defaultTitle());
    EXPECT_TRUE(assign.text.endsWith("\r\nhivoform.nincs.text K1")) << assign.text.toStdString();
}

TEST_P(AkcioTest, TheHostOrAMissingConnectionStopsTheAction)
{
    // Vetoing the after-change signal stops the action list, so the search field stays empty.
    QObject::connect(f.t.get(), &Toltx::TextMatrixValtozott,
                     [](qint32, qint32, const QString&, const QVariant&, bool& mehet) { mehet = false; });
    run("select kod from g_akcio where nev = 'Kovács'=hivoform.lbker.text..;");
    EXPECT_EQ(f.host.kereso->text(), "");
    // A second controller with no Connection: writing its action column must not assign anything
    // either.
    Toltx other;
    other.HivoForm = &f.host;
    other.setA_GridRef(f.host.grid);
    other.OszlopLeiras(2, -1, 0, "s", 10, 0, "", "F2", "", "", "select kod from g_akcio=hivoform.lbker.text..;");
    other.STextMatrix(1, 2, QStringLiteral("más"));
    EXPECT_EQ(f.host.kereso->text(), "");
}

// Instantiates AkcioTest once per database engine.
VIDROL_ENGINES(AkcioTest);

} // namespace
