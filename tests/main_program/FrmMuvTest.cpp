// The operation-log window: log lines, the window's life, and the
// structure merge with a scripted component and with the built one.

#include "Scripted.h"

#include "TestDb.h"
#include "main_program/tools/DorAbver.h"
#include "main_program/tools/FrmMuv.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/Messages.h"
#include "procedures/MealTicket.h"

#include <QApplication>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

using tools::FrmMuv;
using tools::muveletsor;

// Tests the operation-log window FrmMuv, a single instance that peldany() creates on demand,
// unload() destroys and betoltve() reports. The free function muveletsor(col, text, colour) writes
// into its grid. FrmMuvLog checks how call sequences become grid rows and colours, and that a
// closed window comes back fresh. FrmMuvMerge replaces the DorAbver factory with ScriptedMerger.
// It checks that the merger's events reach the progress bar, the title and the message boxes, and
// that AdatBazisOsszeOlvaszt passes the merger's result back. MergerTest runs the built
// TablaOsszeolvaszto against a real database on each engine.
struct Call {
    // Grid column: 0 holds the operation, 1 its state.
    int col;
    const char* text;
    // Passed unchanged to muveletsor and read back with cellForeColor.
    quint32 colour;
};

struct LogCase {
    // Printed with each failed expectation so the failing case can be found.
    const char* name;
    QList<Call> calls;
    QList<QStringList> rows;      // the data rows after the calls
    QList<quint32> colours;       // of row 1, columns 0 and 1 (a cell never written: the grid's own)
};

class FrmMuvLog : public ::testing::Test {
protected:
    // Unloading after each test means the next one starts with no window.
    void TearDown() override { FrmMuv::unload(); }
};

QList<QStringList> dataRows()
{
    // Row 0 is the fixed header, so the data rows start at 1.
    flexgrid::FlexGrid* g = FrmMuv::peldany()->dgMuvelet;
    QList<QStringList> out;
    for (int r = 1; r < g->Rows(); ++r)
        out << QStringList{g->TextMatrix(r, 0), g->TextMatrix(r, 1)};
    return out;
}

// The cases show the rules. A state such as Sikeres, Sikeres! or Hiba történt! completes the line
// and appends a blank row, while folyamatban... in either case leaves it open. A second column-0
// call overwrites the open line's text and colour. A state with no pending operation fills a row
// with an empty operation, and the next operation goes on the new row.
TEST_F(FrmMuvLog, Sequences)
{
    const LogCase cases[] = {
        {"three-call step",
         {{0, "e_etkod másolása...", 0}, {1, "Folyamatban...", 0}, {1, "Sikeres", 65280}},
         {{"e_etkod másolása...", "Sikeres"}, {"", ""}},
         {0, 65280}},
        {"running state in lower case",
         {{0, "Lépés", 0}, {1, "folyamatban...", 0}},
         {{"Lépés", "folyamatban..."}},
         {0, 0}},
        {"an error state completes the line",
         {{0, "Lépés", 0}, {1, "Folyamatban...", 0}, {1, "Hiba történt!", 255}},
         {{"Lépés", "Hiba történt!"}, {"", ""}},
         {0, 255}},
        {"column 0 twice",
         {{0, "Első", 0}, {0, "Második", 255}},
         {{"Második", ""}},
         {255, flexgrid::kWindowText}},
        {"a state alone",
         {{1, "Sikeres!", 65280}, {0, "Következő", 0}},
         {{"", "Sikeres!"}, {"Következő", ""}},
         {flexgrid::kWindowText, 65280}},
    };
    for (const LogCase& c : cases) {
        // Each case starts from a new window that holds only the header.
        FrmMuv::unload();
        EXPECT_FALSE(FrmMuv::betoltve());
        for (const Call& k : c.calls)
            muveletsor(k.col, QString::fromUtf8(k.text), k.colour);
        // muveletsor creates the window but never shows it.
        EXPECT_FALSE(FrmMuv::peldany()->isVisible()) << c.name;
        EXPECT_EQ(dataRows(), c.rows) << c.name;
        flexgrid::FlexGrid* g = FrmMuv::peldany()->dgMuvelet;
        EXPECT_EQ(g->cellForeColor(1, 0), c.colours[0]) << c.name;
        EXPECT_EQ(g->cellForeColor(1, 1), c.colours[1]) << c.name;
        // The header row and column setup hold after every sequence.
        EXPECT_EQ(g->TextMatrix(0, 0), QStringLiteral("Művelet"));
        EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("Állapot"));
        EXPECT_EQ(g->FixedRows(), 1);
        EXPECT_EQ(g->FixedCols(), 0);
    }
}

TEST_F(FrmMuvLog, TheWindowAndTheNewestLineInView)
{
    FrmMuv* w = FrmMuv::peldany();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Adatbázis menedzsment"));
    // Column widths are in the grid's own units.
    EXPECT_EQ(w->dgMuvelet->ColWidth(0), 4600);
    EXPECT_EQ(w->dgMuvelet->ColWidth(1), 1400);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    w->show();
    for (int i = 0; i < 40; ++i) {
        muveletsor(0, QStringLiteral("Lépés %1").arg(i), 0);
        muveletsor(1, QStringLiteral("Sikeres"), 65280);
    }
    // 40 completed steps give 40 data rows, plus the header and the trailing blank row: 42.
    EXPECT_EQ(w->dgMuvelet->Rows(), 42);
    // Each new line is scrolled into view, so after 40 lines the last row is visible and row 2 has
    // scrolled out.
    EXPECT_TRUE(w->dgMuvelet->RowIsVisible(41));
    EXPECT_FALSE(w->dgMuvelet->RowIsVisible(2));
}

TEST_F(FrmMuvLog, ClosedByTheOperatorTheNextLineLoadsItAfresh)
{
    muveletsor(0, QStringLiteral("Első"), 0);
    FrmMuv::peldany()->show();
    FrmMuv::peldany()->close();
    // The window is gone only after the posted DeferredDelete events run.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmMuv::betoltve());
    muveletsor(1, QStringLiteral("Sikeres"), 65280);
    // The reloaded window has lost Első, so the state lands on a row of its own followed by a
    // blank one.
    EXPECT_EQ(dataRows(), (QList<QStringList>{{"", "Sikeres"}, {"", ""}}));
}

// The merge component as a script: it records its arguments and raises
// the events it is told to.
class ScriptedMerger : public tools::DorAbver {
public:
    // The script run inside Egyesites; without one, Egyesites returns 0.
    std::function<qint16(ScriptedMerger&)> run;
    QStringList args;
    qint16 Egyesites(const QString& a, const QString& b, const QString& c, const QString& d, const QString& e,
                     const QString& f, const QString& g, const QString& h, const QString& i) override
    {
        // The nine arguments, kept in order for the test to compare.
        args = {a, b, c, d, e, f, g, h, i};
        return run ? run(*this) : 0;
    }
    using DorAbver::ConnectionSucces;
    using DorAbver::ErrorEvents;
    using DorAbver::StateReport;
};

// SetUp fixes the machine name, password and program folder so the merge arguments are known. The
// factory copies run when it builds a merger, so a test must set run before calling
// AdatBazisOsszeOlvaszt.
class FrmMuvMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripted::reset();
        Vidrol::Allapot& s = Vidrol::allapot();
        s.GepNev = QStringLiteral("IRODA-1");
        s.AktJelszo = QStringLiteral("jelszo");
        Vidrol::setProgramMappa(QStringLiteral("/opt/vidrol"));
        tools::setDorAbverFactory([this]() -> std::unique_ptr<tools::DorAbver> {
            auto m = std::make_unique<ScriptedMerger>();
            m->run = run;
            last = m.get();
            return m;
        });
    }
    void TearDown() override
    {
        FrmMuv::unload();
        tools::setDorAbverFactory({});
        scripted::reset();
    }
    std::function<qint16(ScriptedMerger&)> run;
    // A non-owning pointer to the merger last built; cDb() shows the window holds the same object.
    ScriptedMerger* last = nullptr;
    ui::ScriptedResponder boxes;
};

TEST_F(FrmMuvMerge, EventsReachTheWindowAndTheResultIsPassedBack)
{
    FrmMuv* w = FrmMuv::peldany();
    // The script emits events while Egyesites is still running and checks the window's reaction to
    // each at once.
    run = [&](ScriptedMerger& m) -> qint16 {
        emit m.ConnectionSucces("KavrunelEtalon", "Kavrunel", 5, 2);
        EXPECT_EQ(w->Pb_state->maximum(), 5);
        // A report for "semmi" with 0 leaves the title as it was. The e_ugyf report appends the
        // table name and sets the bar to 3, within the maximum of 5 from ConnectionSucces.
        emit m.StateReport("semmi", 0);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Adatbázis menedzsment"));
        emit m.StateReport("e_ugyf", 3);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Adatbázis menedzsment - e_ugyf"));
        EXPECT_EQ(w->Pb_state->value(), 3);
        // Only a fatal error produces a box.
        emit m.ErrorEvents("nem végzetes", false);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        emit m.ErrorEvents("végzetes\r\nhiba", true);
        return 7;
    };
    QString fajl = QStringLiteral("bármi");
    EXPECT_EQ(w->AdatBazisOsszeOlvaszt(fajl), 7);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(w->cDb(), last);
    // The database names come from the window, not from the event, because args is recorded before
    // the script emits. The machine name serves as both servers, and the program folder comes
    // last.
    EXPECT_EQ(last->args, (QStringList{"IRODA-1", "KavrunelEtalon", "", "jelszo", "IRODA-1", "Kavrunel", "", "jelszo",
                                       "/opt/vidrol"}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("végzetes\r\nhiba"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
}

TEST_F(FrmMuvMerge, AFailureShowsItAndGivesZero)
{
    // An exception from Egyesites must become a box and a result of 0.
    run = [](ScriptedMerger&) -> qint16 { throw ado::Error(QStringLiteral("Nem érhető el."), QStringLiteral("DorAbver")); };
    QString fajl;
    EXPECT_EQ(FrmMuv::peldany()->AdatBazisOsszeOlvaszt(fajl), 0);
    // A factory that returns no merger must also give a box and 0.
    tools::setDorAbverFactory([] { return std::unique_ptr<tools::DorAbver>(); });
    EXPECT_EQ(FrmMuv::peldany()->AdatBazisOsszeOlvaszt(fajl), 0);
    ASSERT_EQ(boxes.boxes().size(), 2);
    for (const ui::Message& m : boxes.boxes()) {
        EXPECT_EQ(m.title, QStringLiteral("Hiba!!!"));
        EXPECT_EQ(m.icon, QMessageBox::Critical);
    }
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Nem érhető el.")));
}

class MergerTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        // The base SetUp opens cn(), which the built merger reaches through AktKapcsolat.
        testdb::DbTest::SetUp();
        scripted::reset();
        Vidrol::allapot().AktKapcsolat = &cn();
        Vidrol::allapot().GepNev = QStringLiteral("IRODA-1");
    }
    void TearDown() override
    {
        scripted::reset();
        testdb::DbTest::TearDown();
    }
};

TEST_P(MergerTest, BringsTheMealTicketTablesUpToTheirDeclarations)
{
    // E_ARFAJTA is made without a megn column and holds one row, so the merge must add the column
    // and keep that row.
    cn().execute("create table E_ARFAJTA (kod varchar(10))");
    cn().execute("insert into E_ARFAJTA (kod) values ('N')");
    tools::TablaOsszeolvaszto m;
    QList<qint16> kesz;
    QStringList esemenyek;
    qint16 forras = 0, cel = 0;
    QObject::connect(&m, &tools::DorAbver::ConnectionSucces, [&](const QString&, const QString&, qint16 f, qint16 c) {
        forras = f;
        cel = c;
    });
    QObject::connect(&m, &tools::DorAbver::StateReport, [&](const QString& e, qint16 n) {
        esemenyek << e;
        kesz << n;
    });
    // The server name iroda-1 matches GepNev IRODA-1 in another case, and success returns 1.
    EXPECT_EQ(m.Egyesites("iroda-1", "KavrunelEtalon", "", "x", "iroda-1", db->name(), "", "x", "/"), 1);
    EXPECT_EQ(forras, 3);
    EXPECT_EQ(cel, 1);
    // Progress reports count up 1, 2, 3, matching the source count of 3 from ConnectionSucces.
    EXPECT_EQ(kesz, (QList<qint16>{1, 2, 3}));
    EXPECT_EQ(esemenyek.value(0), QStringLiteral("E_ARFAJTA: új oszlop: megn"));
    EXPECT_EQ(esemenyek.value(1), QStringLiteral("e_ugyf: létrehozva"));
    for (const auto& t : mealticket::tables())
        EXPECT_TRUE(cn().dialect().tableExists(cn(), t.name)) << t.name.toStdString();
    EXPECT_EQ(cn().execute("select kod, megn from E_ARFAJTA").recordCount(), 1);

    // Up to date: nothing to do, every table reported as in order.
    esemenyek.clear();
    // A second run with empty server names also succeeds. Nothing needs changing, and the third
    // table reports that it is in order.
    EXPECT_EQ(m.Egyesites("", "KavrunelEtalon", "", "", "", db->name(), "", "", "/"), 1);
    EXPECT_EQ(esemenyek.value(2), QStringLiteral("E_PARAM rendben"));

    // Another server, or a database that is not there: a fatal error.
    QStringList hibak;
    QObject::connect(&m, &tools::DorAbver::ErrorEvents, [&](const QString& h, bool fatalis) {
        if (fatalis)
            hibak << h;
    });
    // A server other than GepNev, or a database that does not exist, gives 0 and a fatal error;
    // the first error names the server.
    EXPECT_EQ(m.Egyesites("MASIK", "KavrunelEtalon", "", "", "MASIK", db->name(), "", "", "/"), 0);
    EXPECT_EQ(m.Egyesites("IRODA-1", "KavrunelEtalon", "", "", "IRODA-1", "nincs_ilyen_db", "", "", "/"), 0);
    EXPECT_EQ(hibak.size(), 2);
    EXPECT_TRUE(hibak.value(0).contains(QStringLiteral("MASIK")));
}

VIDROL_ENGINES(MergerTest);

} // namespace
