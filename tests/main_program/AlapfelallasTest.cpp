// The settings class: caption, placing, server type, ODBC drivers.

#include "Scripted.h"

#include "TestDb.h"
#include "main_program/tools/clsalapfelallas.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using tools::clsalapfelallas;

namespace {

// Each case gives the form's size, the parent's size and the expected top-left, all in twips. The
// point is half the size difference on each axis: for example, (3000-1000)/2=1000 and
// (2000-600)/2=700. The exception is a form more than 500 wider than its parent, which goes to the
// origin.
TEST(Alapfelallas, PlacingInTwips)
{
    // The limit is strict: 3500 against 3000 is exactly 500 wider, so it still gets
    // (3000-3500)/2=-250. Negative offsets are not clamped either, as the taller form shows with
    // (2000-3000)/2=-500.
    const struct {
        QSizeF frm, par;
        QPointF hely;
    } cases[] = {
        {{3600, 1000}, {3000, 2000}, {0, 0}},        // 600 wider
        {{3501, 1000}, {3000, 2000}, {0, 0}},        // just over 500 wider
        {{3500, 1000}, {3000, 2000}, {-250, 500}},   // exactly 500 wider: by the formula
        {{1000, 600}, {3000, 2000}, {1000, 700}},
        {{1001, 601}, {3000, 2000}, {999.5, 699.5}}, // single precision, no rounding
        {{1000, 3000}, {3000, 2000}, {1000, -500}},  // taller than the parent
    };
    // Whole QPointF values are compared, so 1001x601 must give 999.5 without rounding; the
    // streamed size names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(clsalapfelallas::elhelyezes(c.frm, c.par), c.hely) << c.frm.width() << "x" << c.frm.height();
}

// The parent sits at 3000,3000 twips, yet the 3000-wide form is expected at about
// (6000-3000)/2=1500, left of the parent, so the parent's own position is not added.
TEST(Alapfelallas, PlacingIgnoresTheParentsPosition)
{
    QWidget par;
    QWidget frm;
    ui::setGeometryTwips(&par, 3000, 3000, 6000, 4500);
    ui::setGeometryTwips(&frm, 0, 0, 3000, 1500);
    clsalapfelallas c;
    c.elhelyez(&frm, &par);
    // The expected point is rebuilt from the actual frame sizes in twips and converted back to
    // pixels, so the check holds whatever pixel scale the display has.
    const QPointF hely = clsalapfelallas::elhelyezes(
        QSizeF(ui::pixelsToTwipsX(frm.frameGeometry().width()), ui::pixelsToTwipsY(frm.frameGeometry().height())),
        QSizeF(ui::pixelsToTwipsX(par.frameGeometry().width()), ui::pixelsToTwipsY(par.frameGeometry().height())));
    EXPECT_EQ(frm.pos(), QPoint(ui::twipsToPixelsX(hely.x()), ui::twipsToPixelsY(hely.y())));
    EXPECT_LT(frm.x(), par.x());   // measured from the origin, not over the parent
}

// tavszamolas changes the caption, GepNev and FelhasznaloNev from the machine data only when a
// user name comes with it; with an empty user it shows the program version and leaves both names
// as they were.
TEST(Alapfelallas, CaptionFromTheComputerName)
{
    // GepNev, FelhasznaloNev and the data source are shared state, so they are reset before and
    // after to keep other tests unaffected.
    scripted::reset();
    Vidrol::Allapot& s = Vidrol::allapot();
    s.AktNyelv = QStringLiteral("HU");
    s.GepNev = QStringLiteral("regi");
    s.FelhasznaloNev = QStringLiteral(":regi");
    QWidget frm;
    clsalapfelallas c;
    Vidrol::setGepAdatForras([] { return Vidrol::GepAdatok{QString(), QStringLiteral("PC01")}; });
    c.tavszamolas(&frm);
    EXPECT_EQ(frm.windowTitle(), Vidrol::programVerzio());
    EXPECT_EQ(s.GepNev, QStringLiteral("regi"));
    EXPECT_EQ(s.FelhasznaloNev, QStringLiteral(":regi"));

    // With a user name the caption is the label plus the computer name, and the user name is
    // stored behind a colon.
    Vidrol::setGepAdatForras([] { return Vidrol::GepAdatok{QStringLiteral("user1"), QStringLiteral("PC01")}; });
    c.tavszamolas(&frm);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Gépnév:PC01"));
    EXPECT_EQ(s.GepNev, QStringLiteral("PC01"));
    EXPECT_EQ(s.FelhasznaloNev, QStringLiteral(":user1"));
    scripted::reset();
}

// A line counts only when a case-sensitive "Driver" appears after its first character. With an '='
// the provider is the text after the first '=' with " (32 bit)" dropped, so "a=b" stays whole.
// Without an '=' the whole line is taken.
TEST(Alapfelallas, OdbcLineRule)
{
    const struct {
        const char* sor;
        bool ad;
        const char* szoveg;
    } cases[] = {
        {"MyDriver=PostgreSQL Unicode (32 bit)", true, "PostgreSQL Unicode"},
        {"Driver=/usr/lib/psqlodbcw.so", false, ""},
        {"XDriver", true, "XDriver"},
        {"[Vidrol] Driver szakasz", true, "[Vidrol] Driver szakasz"},
        {"ODBCDriver=SQLite3", true, "SQLite3"},
        {"Description=driver", false, ""},
        {"Adriver=kisbetűs", false, ""},
        {"xDriver=a=b", true, "a=b"},
        {"xDriver= (32 bit)", true, ""},
    };
    for (const auto& c : cases) {
        QString t;
        EXPECT_EQ(clsalapfelallas::providerSor(QString::fromUtf8(c.sor), &t), c.ad) << c.sor;
        if (c.ad) {
            EXPECT_EQ(t, QString::fromUtf8(c.szoveg)) << c.sor;
        }
    }
    QString t;
    // When "(32 bit)" opens the value with no space before it, the call raises ado::Error instead
    // of returning.
    EXPECT_THROW(clsalapfelallas::providerSor(QStringLiteral("xDriver=(32 bit) régi"), &t), ado::Error);
}

// providerfeltolt reads the file that ODBCINI names, so the variable is pointed at a temporary
// path and restored at the end.
TEST(Alapfelallas, OdbcFile)
{
    QTemporaryDir d;
    const QString ini = d.filePath(QStringLiteral("odbc.ini"));
    const QByteArray had = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.toLocal8Bit());
    ui::ScriptedResponder boxes;
    QComboBox cmb;
    cmb.addItem(QStringLiteral("meglévő"));
    clsalapfelallas c;

    // A missing file shows one Information box and adds nothing.
    c.providerfeltolt(&cmb);   // no file
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Providerek töltése közbeni hiba"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Lines without "Driver", or starting with it, are skipped. The "Rossz" line, whose value is
    // only "(32 bit)", is reported in one box and stops the reading, so the line after it never
    // reaches the list.
    f.write("[ODBC Data Sources]\r\nVidrol Driver=PostgreSQL Unicode (32 bit)\r\nDriver=/usr/lib/x.so\r\n"
            "SQLiteDriver=SQLite3\r\nRossz Driver=(32 bit)\r\nUtolso Driver=nem jut el ide\r\n");
    f.close();
    boxes.clear();
    c.providerfeltolt(&cmb);
    ASSERT_EQ(boxes.boxes().size(), 1);   // the line that leaves nothing
    QStringList items;
    for (int i = 0; i < cmb.count(); ++i)
        items << cmb.itemText(i);
    // Providers are appended after the entry already there; the combo is not cleared first.
    EXPECT_EQ(items, (QStringList{QStringLiteral("meglévő"), QStringLiteral("PostgreSQL Unicode"), QStringLiteral("SQLite3")}));
    // qgetenv gives an empty array for an unset variable, so an empty saved value is removed
    // rather than set to empty.
    qputenv("ODBCINI", had);
    if (had.isEmpty())
        qunsetenv("ODBCINI");
}

// Runs on the test database with the global current connection pointing at the fixture's
// connection, so Servertipus writes through it.
class ServertipusTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        Vidrol::allapot().AktKapcsolat = &cn();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the base teardown, so it never refers to a
        // connection the base class has finished with.
        Vidrol::allapot().AktKapcsolat = nullptr;
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    // Returns the servertipus column of every Y_TECH row in id order.
    QStringList sorok()
    {
        QStringList out;
        ado::Recordset rs = cn().execute(QStringLiteral("select servertipus from Y_TECH order by id"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }
    ui::ScriptedResponder boxes;
};

// Servertipus inserts a row when Y_TECH is empty; otherwise it overwrites only the first row by id
// with SqlServerTipus, here an empty value. A database error shows one Critical box instead of
// throwing.
TEST_P(ServertipusTest, FirstRowOrANewOne)
{
    cn().execute(QStringLiteral("delete from Y_TECH"));
    Vidrol::allapot().SqlServerTipus = QStringLiteral("PostgreSQL");
    clsalapfelallas c;
    c.Servertipus();
    EXPECT_EQ(sorok(), QStringList{QStringLiteral("PostgreSQL")});
    cn().execute(QStringLiteral("insert into Y_TECH (servertipus) values ('masodik')"));
    Vidrol::allapot().SqlServerTipus.clear();   // as nothing assigns it
    c.Servertipus();
    EXPECT_EQ(sorok(), (QStringList{QString(), QStringLiteral("masodik")}));
    EXPECT_TRUE(boxes.boxes().isEmpty());

    cn().close();
    c.Servertipus();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba a servertipus felírásakor"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    // Reopened so the fixture's teardown finds a usable connection.
    cn().open();
}

// TEST_P cases run only through an instantiation, which this macro supplies for the fixture.
VIDROL_ENGINES(ServertipusTest);

} // namespace
