/*
 * Checks the filling of visible grid cells from a stored procedure through UtolagosCellakitoltes,
 * and the column sum OszlopOsszeadas. A procedure registered once per process records its
 * arguments in g_elotag and g_kulcsok. It answers each key with the key's length times 1000 and
 * with the prefix joined to the key. The Utolagos fixture fills a 61-row grid with keys, scrolls
 * it to row 10 and sets the procedure, the fixed parameter, the key column and the target columns,
 * so each test only varies these settings.
 */
#include "GridHost.h"
#include "TestDb.h"

#include "platform/ado/Connection.h"
#include "platform/server/Procedures.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The group separator that the Hungarian-formatted expectations use.
const QChar kNbsp(0x00A0);
// The last arguments the procedure received, which the tests read back.
QString g_kulcsok;
QVariant g_elotag;

ado::FieldInfo mezo(const QString& n)
{
    ado::FieldInfo f;
    f.name = n;
    return f;
}

// Answers every key with its length and its prefixed text, after a result
// without fields; a key "null" answers NULL.
void regisztral()
{
    // The registration lasts for the whole process, so this flag stops later SetUp calls from
    // registering a second time.
    static bool kesz = false;
    if (kesz)
        return;
    kesz = true;
    server::registerProcedure({QStringLiteral("t_grid_utolagos"),
                               {"elotag", "kulcsok"},
                               [](server::ProcContext& ctx) {
                                   g_elotag = ctx.arg("elotag");
                                   g_kulcsok = ctx.text("kulcsok");
                                   QList<QVariantList> sorok;
                                   // The empty piece after the trailing comma is skipped; k10 has
                                   // length 3 and is answered with 3000.
                                   for (const QString& k : g_kulcsok.split(u',', Qt::SkipEmptyParts))
                                       sorok << QVariantList{k == u"null" ? QVariant() : QVariant(k.size() * 1000),
                                                             QVariant(ctx.text("elotag") + k)};
                                   // The first result set, which has no fields, comes before the
                                   // one holding the data.
                                   return QList<ado::Recordset>{ado::Recordset(),
                                                                ado::Recordset({mezo("a"), mezo("b")}, sorok)};
                               }});
}

class Utolagos : public testdb::DbTest {
protected:
    void SetUp() override
    {
        // Hungarian locale for the formatted number expectations; TearDown resets it to C.
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        regisztral();
        DbTest::SetUp();
        t = std::make_unique<Toltx>();
        host.fill(61, 4);
        t->setA_GridRef(host.grid);
        t->Connection = &cn();
        t->OszlopLeiras(0, 0, 0, "s", 10, 0, "", "Kulcs");
        t->OszlopLeiras(1, -1, 0, "s", 30, 0, "", "Név");
        t->OszlopLeiras(2, -1, 0, "n", 9, 2, "", "Érték", "", "#,0.00");
        t->OszlopLeiras(3, -1, 0, "s", 30, 0, "", "Egyéb");
        for (int r = 1; r < 61; ++r) {
            // Keys carry blanks on both sides; the procedure receives them trimmed, as k10.
            g().setTextMatrix(r, 0, QStringLiteral(" k%1 ").arg(r));
            g().setTextMatrix(r, 1, QString());
        }
        // A set size and a processed event loop give the grid real row visibility before it is
        // scrolled to row 10.
        host.grid->setGeometry(0, 0, 600, 340);
        host.show();
        QApplication::processEvents();
        g().setTopRow(10);
        t->RekordSetStringUtolagosTolteshez = "t_grid_utolagos";
        // The fixed parameter is a quoted literal, and the target list mixes an index and a
        // header, both with blanks.
        t->RekordSetParamokUtolagosTolteshez = "'E-'";
        t->OszlopParamokUtolagosTolteshez = "Kulcs";
        t->OszlopokUtolagosTolteshez = " 2, Név ";
        g_kulcsok.clear();
    }
    void TearDown() override
    {
        t.reset();
        DbTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    int utolsoLathato()
    {
        // Walks down from the top row while the next row is either visible or hidden at height 0,
        // and returns the last row on screen.
        int r = g().TopRow();
        while (r + 1 < g().Rows() && (g().RowHeight(r + 1) == 0 || g().RowIsVisible(r + 1)))
            ++r;
        return r;
    }
    flexgrid::FlexGrid& g() { return *host.grid; }
    GridHost host;
    std::unique_ptr<Toltx> t;
};

TEST_P(Utolagos, OnlyTheVisibleRowsAreAskedForAndFilled)
{
    // Row 12 is hidden, so its key is not sent and its cell keeps its fill text.
    g().setRowHeight(12, 0);
    const int utolso = utolsoLathato();
    ASSERT_GT(utolso, 13);
    ASSERT_LT(utolso, 59);
    ASSERT_EQ(t->UtolagosCellakitoltes(), "");
    // Expected keys: rows 10 to one past the last visible row, leaving out 12, each followed by a
    // comma.
    QString vart;
    for (int r = 10; r <= utolso + 1; ++r)
        if (r != 12)
            vart += QStringLiteral("k%1,").arg(r);
    EXPECT_EQ(g_kulcsok, vart);
    EXPECT_EQ(g_elotag.toString(), "E-");
    // The target list is stored back in the normalized form "2; Név".
    EXPECT_EQ(t->OszlopokUtolagosTolteshez, "2; Név");
    // " Név" names no header: only column 2 is written, re-formatted.
    EXPECT_EQ(g().TextMatrix(10, 1), "");
    // k10 has length 3, so the answer 3000 is reformatted with #,0.00 in the Hungarian locale.
    EXPECT_EQ(g().TextMatrix(10, 2), QStringLiteral("3") + kNbsp + "000,00");
    EXPECT_EQ(g().TextMatrix(12, 2), "12,2");
    EXPECT_EQ(g().TextMatrix(13, 2), QStringLiteral("3") + kNbsp + "000,00");
    EXPECT_EQ(g().TextMatrix(utolso, 2), QStringLiteral("3") + kNbsp + "000,00");
    // The row one past the last visible row is asked for, but it keeps its fill text.
    EXPECT_EQ(g().TextMatrix(utolso + 1, 2), QStringLiteral("%1,2").arg(utolso + 1));
    EXPECT_EQ(g().TextMatrix(9, 2), "9,2");
}

TEST_P(Utolagos, TargetsByIndexOrHeaderAndTheirFailures)
{
    // Index 12 is past the four columns, yet the call succeeds and column 1 is filled through the
    // header Név.
    t->OszlopokUtolagosTolteshez = "12,Név";
    ASSERT_EQ(t->UtolagosCellakitoltes(), "");
    EXPECT_EQ(g().TextMatrix(10, 1), "E-k10");

    // A null answer at row 11 gives an error naming field 1. Row 10, answered before it, is still
    // written with F-, and row 12 keeps its earlier value.
    g().setTextMatrix(11, 0, "null");
    t->RekordSetParamokUtolagosTolteshez = "'F-'";
    EXPECT_TRUE(t->UtolagosCellakitoltes().startsWith("A(z) 1. mező értéke üres (NULL)"));
    EXPECT_EQ(g().TextMatrix(10, 1), "F-k10");
    EXPECT_EQ(g().TextMatrix(12, 1), "E-k12");

    // Three targets give an error.
    t->OszlopokUtolagosTolteshez = "1;2;3";
    EXPECT_FALSE(t->UtolagosCellakitoltes().isEmpty());

    struct Eset {
        QString eljaras, fix, kulcs, celok, vart;
    };
    // Each case breaks one setting: no procedure or no targets, a key header in the wrong case, an
    // unregistered procedure, and a fixed parameter with a statement after it. Only the start of
    // each message is compared.
    const QList<Eset> esetek = {
        {"", "", "Kulcs", "1", "Nincs beállítva utólagos töltés!"},
        {"t_grid_utolagos", "", "Kulcs", "", "Nincs beállítva utólagos töltés!"},
        {"t_grid_utolagos", "", "kulcs", "1", "Nincs oszlopparam!"},
        {"nincs_ilyen", "", "Kulcs", "1", "Az utólagos töltés csak bejegyzett tárolt eljárást hívhat"},
        {"t_grid_utolagos", "'a'; drop table t_param", "Kulcs", "1", "A(z) t_grid_utolagos tárolt eljárás paraméterei"},
    };
    for (const Eset& e : esetek) {
        t->RekordSetStringUtolagosTolteshez = e.eljaras;
        t->RekordSetParamokUtolagosTolteshez = e.fix;
        t->OszlopParamokUtolagosTolteshez = e.kulcs;
        t->OszlopokUtolagosTolteshez = e.celok;
        EXPECT_TRUE(t->UtolagosCellakitoltes().startsWith(e.vart)) << e.vart.toStdString();
    }
}

TEST(OszlopOsszeadas, NumbersAddUpInTheLocaleAndTextsJoin)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    GridHost host;
    Toltx t;
    host.fill(4, 2);
    t.setA_GridRef(host.grid);
    // Column 0 is a number column and column 1 a text column.
    t.OszlopLeiras(0, -1, 0, "N", 9, 2);
    t.OszlopLeiras(1, -1, 0, "s", 9, 0);
    const QStringList n = {"1,5", QStringLiteral("2") + kNbsp + "500,25", ""};
    const QStringList s = {"a", "", "b"};
    for (int r = 0; r < 3; ++r) {
        host.grid->setTextMatrix(r + 1, 0, n[r]);
        host.grid->setTextMatrix(r + 1, 1, s[r]);
    }
    // Row 2 is hidden but is still counted: 1,5 plus 2 500,25 gives 2 501,75, and the texts join
    // with a ';' after each cell.
    host.grid->setRowHeight(2, 0);
    EXPECT_EQ(t.OszlopOsszeadas(0), QStringLiteral("2") + kNbsp + "501,75");
    // The #0 format rounds the sum to 2502.
    EXPECT_EQ(t.OszlopOsszeadas(0, "#0"), "2502");
    EXPECT_EQ(t.OszlopOsszeadas(1), "a;;b;");
    // A cell that is not a number is left out of the sum, so the total stays 2501,75 and shows as
    // 2501,8.
    host.grid->setTextMatrix(3, 0, "sok");
    EXPECT_EQ(t.OszlopOsszeadas(0, "#0.0"), "2501,8");
    // Column 5 does not exist, so the call throws ado::Error.
    EXPECT_THROW(t.OszlopOsszeadas(5), ado::Error);
    QLocale::setDefault(QLocale::c());
}

VIDROL_ENGINES(Utolagos);

} // namespace
