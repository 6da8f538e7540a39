/*
 * Tests ModVidroldll::GridFeltoltes, which fills a grid from the first recordset that has fields
 * and describes each column from its field's type number, size and precision. Filled builds a host
 * grid, a Toltx and a fresh settings store, and fill passes a recordset list and an optional
 * number format. The tests check the column descriptions, widths and alignments per field kind,
 * the read-only setup of the Toltx, the blank row left by an empty result, and what happens when
 * no set has fields. A database fixture, run on both engines, fills the grid from a procedure
 * whose first result has no fields.
 */
#include "GridHost.h"
#include "TestDb.h"

#include "asset_library/ModVidroldll.h"
#include "platform/ado/Connection.h"
#include "platform/server/Procedures.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a field description from a type number, a defined size and a precision.
ado::FieldInfo field(const QString& name, int type, int size, int precision = 0)
{
    ado::FieldInfo f;
    f.name = name;
    f.type = type;
    f.definedSize = size;
    f.precision = precision;
    return f;
}

// A fresh settings store each time, so no saved width comes back.
struct Filled {
    QTemporaryDir store;
    GridHost host;
    Toltx gx;
    QList<ado::Recordset> rs;

    Filled() { settings::setStoreFolder(store.path()); }
    void fill(QList<ado::Recordset> sets, const QString& formatum = QString())
    {
        // No fixed column, so the first field lands in column 0.
        host.grid->setFixedCols(0);
        // GridFeltoltes gets rs by reference. The database test shows that the leading field-less
        // set has been dropped from the list afterwards.
        rs = std::move(sets);
        QString nev = QStringLiteral("Proba");
        ModVidroldll::GridFeltoltes(nev, host.grid, rs, gx, host.mezo, host.kereso, formatum);
    }
    flexgrid::FlexGrid& g() { return *host.grid; }
};

TEST(GridFeltoltes, ColumnsFollowTheFieldKinds)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    struct Case {
        ado::FieldInfo f;
        QString formatum;
        QString tipus;
        int hossz, tizedes, width, align;
        QString forma;
    };
    // Width is 120 times one more than a length. For text that length is capped at 80, so 30 gives
    // 3720 and 200 gives 9720. For numbers it is the length shown, so 13 gives 1680 and 18 gives
    // 2280. Only the 131 field keeps the #,0.00 format, and its length grows from 13 to 18.
    const QList<Case> cases = {
        {field("Megnevezés", 200, 30), "", "s", 30, 30, 3720, 1, ""},
        {field("Leírás", 200, 200), "", "s", 200, 80, 9720, 1, ""},
        {field("Mikor", 135, 16), "", "s", 16, 16, 2040, 1, ""},
        {field("Kód", 129, 4), "#,0.00", "s", 4, 4, 600, 1, ""},
        {field("Összeg", 131, 19, 18), "", "n", 13, 3, 1680, 7, ""},
        {field("Összeg", 131, 19, 18), "#,0.00", "n", 18, 3, 2280, 7, "#,0.00"},
        {field("Db", 3, 4, 10), "#,0.00", "n", 10, 3, 1320, 7, ""},
        {field("Unicode", 202, 20), "", "n", 13, 3, 1680, 7, ""},
        {field("Megjegyzés", 201, 2147483647), "", "s", 0, 80, 9720, 1, ""},
    };
    for (const Case& c : cases) {
        Filled f;
        // A single row holding the text 1234.5, which is reformatted only when the format is kept.
        f.fill({ado::Recordset({c.f}, {{QStringLiteral("1234.5")}})}, c.formatum);
        // The first column's description: indexes 3, 4 and 5 hold kind, length and decimals, and 8
        // and 9 hold the format.
        const auto& l = f.gx.oszlopLeirok()[0];
        const std::string what = c.f.name.toStdString() + " " + c.formatum.toStdString();
        EXPECT_EQ(l[3].toString(), c.tipus) << what;
        EXPECT_EQ(l[4].toInt(), c.hossz) << what;
        EXPECT_EQ(l[5].toInt(), c.tizedes) << what;
        EXPECT_EQ(l[8].toString(), c.forma) << what;
        EXPECT_EQ(l[9].toString(), c.forma) << what;
        EXPECT_EQ(l[1].toInt(), 0) << what;
        EXPECT_EQ(f.g().ColWidth(0), c.width) << what;
        EXPECT_EQ(f.g().ColAlignment(0), c.align) << what;
        EXPECT_EQ(f.g().TextMatrix(0, 0), c.f.name) << what;
        // Under the Hungarian locale, #,0.00 gives 1, then the group separator, then 234,50.
        const QString expected = c.forma.isEmpty() ? QStringLiteral("1234.5")
                                                   : QStringLiteral("1") + QLocale().groupSeparator() + "234,50";
        EXPECT_EQ(f.g().TextMatrix(1, 0), expected) << what;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(GridFeltoltes, SetUpReadOnly)
{
    ui::ScriptedResponder boxes;
    Filled f;
    f.fill({ado::Recordset({field("a", 200, 5), field("b", 3, 4)}, {{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}})});
    EXPECT_EQ(f.gx.A_Grid(), f.host.grid);
    EXPECT_EQ(f.gx.A_UcMezo(), f.host.mezo);
    EXPECT_EQ(f.gx.Lbker, f.host.kereso);
    EXPECT_EQ(f.gx.HivoForm, &f.host);
    // Even with the name Proba given, the program name is Vidroldllproj.
    EXPECT_EQ(f.gx.HivoProgramNev, "Vidroldllproj");
    EXPECT_FALSE(f.gx.Modosithato || f.gx.LehetUjsor || f.gx.LehetTorolniSort || f.gx.LehetInsert
                 || f.gx.KellSzinezniaTiltottOszt);
    EXPECT_TRUE(f.gx.EsemenyFuthat);
    EXPECT_TRUE(f.g().Redraw());
    // Two data rows under the header, with the first data row as the current row.
    EXPECT_EQ(f.g().Rows(), 3);
    EXPECT_EQ(f.g().Row(), 1);
    // A data cell and the first column get different background colours.
    EXPECT_EQ(f.g().cellBackColor(1, 1), flexgrid::rgb(170, 255, 255));
    EXPECT_EQ(f.g().cellBackColor(1, 0), flexgrid::rgb(0, 187, 255));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST(GridFeltoltes, AResultWithoutRowsLeavesOneBlankRow)
{
    Filled f;
    // The grid is filled beforehand, and the fill reshapes it to the result's three fields and a
    // single blank row.
    f.host.fill(6, 2);
    f.fill({ado::Recordset({field("egy", 200, 5), field("ketto", 200, 5), field("harom", 3, 4)}, {})});
    EXPECT_EQ(f.g().Cols(), 3);
    EXPECT_EQ(f.g().Rows(), 2);
    EXPECT_EQ(f.g().TextMatrix(0, 2), "harom");
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(f.g().TextMatrix(1, c), "");
}

TEST(GridFeltoltes, OnlySetsWithoutFieldsDoNothing)
{
    Filled f;
    // A list holding only field-less sets leaves the Toltx without a grid.
    f.fill(QList<ado::Recordset>(100));
    EXPECT_EQ(f.gx.A_Grid(), nullptr);
    QList<ado::Recordset> few(3);
    QString nev;
    // A shorter field-less list with an empty name makes the call throw.
    EXPECT_THROW(ModVidroldll::GridFeltoltes(nev, f.host.grid, few, f.gx, f.host.mezo, f.host.kereso),
                 std::exception);
    // UresGridSor leaves the header row and one blank row.
    ModVidroldll::UresGridSor(f.host.grid);
    EXPECT_EQ(f.g().Rows(), 2);
}

// The filler over a real result on both engines: a procedure that first
// gives a field-less result, then its rows.
class GridFeltoltesDb : public testdb::DbTest {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            registered = true;
            // Registered once. The procedure runs an update, then returns an empty result before
            // the query's rows.
            server::registerProcedure({QStringLiteral("t_grid_lista"), {}, [](server::ProcContext& ctx) {
                                           ctx.exec(QStringLiteral("update g_lista set db = db"));
                                           return QList<ado::Recordset>{
                                               ado::Recordset(),
                                               ctx.query(QStringLiteral("select nev, osszeg, db, mikor from g_lista order by db")),
                                           };
                                       }});
        }
        DbTest::SetUp();
        cn().execute(QStringLiteral(
            "create table g_lista (nev varchar(30), osszeg numeric(18,2), db int, mikor date)"));
        cn().execute(QStringLiteral("insert into g_lista values ('Szék', 1234.5, 2, '2024-03-05'), "
                                    "('Asztal', 0.1, 1, null)"));
        // The filler takes its connection from the shared state, as the check on gx.Connection
        // shows.
        ModVidroldll::state().AktKapcsolat = &cn();
    }
    void TearDown() override
    {
        // Cleared so the pointer does not outlive the test's connection.
        ModVidroldll::state().AktKapcsolat = nullptr;
        DbTest::TearDown();
    }
};

TEST_P(GridFeltoltesDb, TheFirstSetWithFieldsIsShown)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    Filled f;
    // The procedure returns two sets, and after the fill only the set with fields is left.
    f.fill(cn().call(QStringLiteral("t_grid_lista")), QStringLiteral("#,0.00"));
    ASSERT_EQ(f.rs.size(), 1);
    EXPECT_EQ(f.rs.first().fieldCount(), 4);
    EXPECT_EQ(f.gx.Connection, &cn());
    EXPECT_EQ(f.g().Rows(), 3);
    // Rows come in db order. The NULL date shows empty, the date reads year.month.day, and only
    // the numeric column takes the format while the int stays 1.
    const QStringList row1 = {"Asztal", "0,10", "1", ""};
    const QStringList row2 = {"Szék", QStringLiteral("1") + QLocale().groupSeparator() + "234,50", "2", "2024.03.05"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(f.g().TextMatrix(1, c), row1[c]) << c;
        EXPECT_EQ(f.g().TextMatrix(2, c), row2[c]) << c;
    }
    // varchar(30) gives the same 3720 as the 30-long text field in the first test.
    EXPECT_EQ(f.g().ColWidth(0), 3720);
    EXPECT_EQ(f.g().TextMatrix(0, 1), "osszeg");
    QLocale::setDefault(QLocale::c());
}

VIDROL_ENGINES(GridFeltoltesDb);

} // namespace
