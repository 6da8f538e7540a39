/*
 * Tests GrdtoltParamBeallitas, which sets up a grid from two configuration tables.
 * X_GrdToltParamok1 holds the switches for a program, form and grid, and X_GrdToltParamok2 holds
 * one row per column. The fixture inserts rows for P, F and G through kapcsolok and oszlop,
 * registers the stored procedure t_grid_tolto once, and records each TextMatrixValtozott signal as
 * text in events. beallit runs the setup with operator id 7 and a fill statement, and the tests
 * check the switches, headers, widths, rows and the boxes for missing or failing input.
 * VIDROL_ENGINES runs the tests on both engines.
 */
#include "GridHost.h"
#include "TestDb.h"

#include "platform/ado/Connection.h"
#include "platform/server/Procedures.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A field description with only its name set.
ado::FieldInfo mezo(const QString& n)
{
    ado::FieldInfo f;
    f.name = n;
    return f;
}

// Rows of both configuration tables for program "P", form "F", grid "G".
class GrdtoltParam : public testdb::DbTest {
protected:
    void SetUp() override
    {
        // The procedure registry outlives the fixture, so registering happens only on the first
        // SetUp.
        static bool kesz = false;
        if (!kesz) {
            kesz = true;
            // Takes a nev parameter and returns two field-less results before the one with rows.
            // The first of those rows starts with the nev text.
            server::registerProcedure({QStringLiteral("t_grid_tolto"), {"nev"}, [](server::ProcContext& ctx) {
                                           return QList<ado::Recordset>{
                                               ado::Recordset(), ado::Recordset(),
                                               ado::Recordset({mezo("a"), mezo("b"), mezo("c")},
                                                              {{ctx.text("nev"), 1, 2}, {"y", 3, 4}})};
                                       }});
        }
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        settings::setStoreFolder(store.path());
        // The locale and the settings store are set before the database fixture starts.
        DbTest::SetUp();
        // Each signal is kept as row, column, old text and new value, for example "-1 -1 recordset
        // nothing".
        QObject::connect(&t, &Toltx::TextMatrixValtozott,
                         [this](qint32 r, qint32 c, const QString& regi, const QVariant& uj, bool&) {
                             events << QStringLiteral("%1 %2 %3 %4").arg(r).arg(c).arg(regi, uj.toString());
                         });
    }
    void TearDown() override
    {
        DbTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    void kapcsolok(const QString& vanSorszam, const QString& lehetUjsor, const QString& toltotarelj = QStringLiteral(""),
                   const QString& kotsorki = "i")
    {
        // A switch row with egyedioszlop fixed at 2 and kibontstring left NULL. The default
        // kotsorki, lower-case i, leaves KotelezoSorkitoltes off.
        cn().execute("insert into X_GrdToltParamok1 (programnev, formnev, gridnev, kotsorki, lehetujsor, "
                     "vansorszamozas, egyedioszlop, toltotarelj, kibontstring) values ('P', 'F', 'G', ?, ?, ?, 2, ?, NULL)",
                     ado::positional({kotsorki, lehetUjsor, vanSorszam, toltotarelj}));
    }
    void oszlop(int sorszam, const QString& fejlec, const QVariant& kiformat = QStringLiteral(""))
    {
        cn().execute("insert into X_GrdToltParamok2 (programnev, formnev, gridnev, sorszam, bekerendo_e, kotelezo_e, "
                     "tipus, hossz, tizedes, fejlec, kiformat) values ('P', 'F', 'G', ?, 'I', 'N', 's', 10, 0, ?, ?)",
                     ado::positional({sorszam, fejlec, kiformat}));
    }
    void beallit(const QString& feltolto)
    {
        t.GrdtoltParamBeallitas("P", "F", "G", 7, &cn(), host.grid, host.mezo, host.kereso, host.combo, feltolto,
                                &host);
    }
    QStringList fejlecek()
    {
        QStringList out;
        for (int c = 0; c < g().Cols(); ++c)
            out << g().TextMatrix(0, c);
        return out;
    }
    flexgrid::FlexGrid& g() { return *host.grid; }

    QTemporaryDir store;
    GridHost host;
    Toltx t;
    ui::ScriptedResponder boxes;
    QStringList events;
};

TEST_P(GrdtoltParam, SwitchesAndColumnsSetUpTheGridWithRowNumbers)
{
    kapcsolok("I", "I");
    // A second switch row for the same grid with lehetujsor N. LehetUjsor still comes out true, so
    // the first row is the one used.
    cn().execute("insert into X_GrdToltParamok1 (programnev, formnev, gridnev, lehetujsor) values ('P', 'F', 'G', 'N')");
    oszlop(3, "Harmadik");
    oszlop(1, "Első");
    // A NULL kiformat leaves this column undescribed and gives it width 0.
    oszlop(2, "Második", QVariant());
    host.kereso->setText("régi");
    beallit("select 'a' as x, 'b' as y, 'c' as z");
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(t.KotelezoSorkitoltes);
    EXPECT_TRUE(t.LehetUjsor);
    EXPECT_TRUE(t.VanSorszamozas);
    EXPECT_EQ(t.Egyedioszlop, 2);
    EXPECT_EQ(t.Kezeloid, 7);
    EXPECT_EQ(t.ParamBeallkod, 3);
    EXPECT_EQ(host.kereso->text(), "");
    // The three configured columns plus the row-number column, which is the single fixed column
    // headed Ssz.
    EXPECT_EQ(g().Cols(), 4);
    EXPECT_EQ(g().FixedCols(), 1);
    EXPECT_EQ(fejlecek().value(0), "Ssz.");
    EXPECT_EQ(fejlecek().value(1), "Első");
    EXPECT_EQ(fejlecek().value(3), "Harmadik");
    EXPECT_EQ(t.oszlopLeirok()[2][0].toInt(), -1);   // the row with a NULL stays undescribed
    EXPECT_EQ(g().ColWidth(2), 0);
    EXPECT_EQ(g().Rows(), 3);                        // the row of the statement and the spare row
    // The signal fires twice: once with nothing, then with the statement.
    EXPECT_EQ(events, QStringList({"-1 -1 recordset nothing", "-1 -1 recordset select 'a' as x, 'b' as y, 'c' as z"}));
}

TEST_P(GrdtoltParam, TheFillProcedureReplacesTheRowsFromItsFirstResultWithFields)
{
    // A fill procedure is configured, so its first result with fields replaces the statement's
    // rows.
    kapcsolok("N", "N", "t_grid_tolto 'x'");
    oszlop(1, "A");
    oszlop(2, "B");
    oszlop(3, "C");
    beallit("select 'a' as x, 'b' as y, 'c' as z");
    EXPECT_TRUE(boxes.boxes().isEmpty());
    ASSERT_EQ(g().Rows(), 3);
    // The nev argument x comes back in the first cell, and 4 comes from the last field of the
    // second row.
    EXPECT_EQ(g().TextMatrix(1, 0), "x");
    EXPECT_EQ(g().TextMatrix(2, 2), "4");
    EXPECT_EQ(events.value(2), "-1 -1 feltoltorecordset nothing");
    ASSERT_TRUE(t.MyRecordset.has_value());
    EXPECT_EQ(t.MyRecordset->recordCount(), 2);
}

TEST_P(GrdtoltParam, TheConfiguredColumnsAreShownAndAMissingSwitchRowIsReported)
{
    oszlop(2, "Második");
    oszlop(1, "Első");
    // No switch row and a statement that cannot run: no box appears, and the configured columns
    // are listed down column 0 in sorszam order, Első before Második.
    beallit("%%%");
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(g().Cols(), 13);
    ASSERT_EQ(g().Rows(), 3);
    EXPECT_EQ(g().TextMatrix(1, 0), "Első");
    EXPECT_EQ(g().TextMatrix(2, 0), "Második");

    // A statement that runs, but with no switch row, gives a box naming the missing key while the
    // rows are still filled.
    beallit("select 'a' as x");
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    EXPECT_EQ(boxes.boxes()[0].text,
              "Nincs bejegyzés az X_GrdToltParamok1 táblában!\r\nProgramnev=P\r\nFormnev=F\r\nGridnev=G");
    EXPECT_EQ(g().TextMatrix(1, 0), "a");

    boxes.clear();
    // A failing statement gives two boxes, and the first ends with the statement text.
    beallit("select * from nincs_ilyen");
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_TRUE(boxes.boxes()[0].text.endsWith("\r\nselect * from nincs_ilyen"));
}

VIDROL_ENGINES(GrdtoltParam);

} // namespace
