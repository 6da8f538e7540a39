// The conversion form over a small fixture of the older program's files,
// on both engines: the start button, the run and its log, failures, the
// reports.

#include "MealTicketFixture.h"
#include "Scripted.h"

#include "TestDb.h"
#include "main_program/tools/FrmMuv.h"
#include "main_program/tools/frmkonv.h"
#include "platform/components/ListaFuttato.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace mealtest;
using tools::FrmMuv;
using tools::frmkonv;

// Collects the operation log as pairs of column 0 and column 1 texts, starting at grid row 1 so
// the first grid row is left out. It returns an empty list when FrmMuv is not loaded, which is how
// the tests tell that the log window was unloaded.
QList<QStringList> logRows()
{
    QList<QStringList> out;
    if (!FrmMuv::betoltve())
        return out;
    flexgrid::FlexGrid* g = FrmMuv::peldany()->dgMuvelet;
    for (int r = 1; r < g->Rows(); ++r)
        out << QStringList{g->TextMatrix(r, 0), g->TextMatrix(r, 1)};
    return out;
}

// Builds the expected copy lines, one per fixture table in the order mealticket::dbfTables() gives
// them, each marked "Sikeres". The successful runs below expect exactly these lines between the
// import-folder line and the later steps.
QList<QStringList> copyLines()
{
    QList<QStringList> l;
    for (const QString& t : mealticket::dbfTables())
        l << QStringList{t + " másolása...", "Sikeres"};
    return l;
}

// cmdOk follows two conditions: the folder must hold e_jegy.dbf, and chkAdd must be ticked. Losing
// either condition turns the button off again, as the steps below trace.
TEST(FrmkonvForm, StartButtonNeedsTheMarkerAndTheTick)
{
    scripted::reset();
    QTemporaryDir ures, jo, nagy;
    writeDbf(QDir(jo.path()).filePath("e_jegy.dbf"), {{"KOD", FTString, 5, 0}}, {});
    writeDbf(QDir(nagy.path()).filePath("E_JEGY.DBF"), {{"KOD", FTString, 5, 0}}, {});
    frmkonv f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Konverzió régi programból"));
    EXPECT_FALSE(f.cmdOk->isEnabled());
    EXPECT_FALSE(f.cmdAdat->isEnabled());
    EXPECT_TRUE(f.cmdlista1[2]->isDefault());
    // The table list ends with a semicolon after the last name, so it holds 13 names and a
    // trailing separator.
    EXPECT_EQ(frmkonv::tablaLista(), QStringLiteral("e_etkod;e_honap;e_jegy;e_jel;e_kat;e_oszt;e_szla;e_ugyf;ie_onk;ie_tamm;"
                                                    "ie_tamt;naplo;x_param;"));
    // The folder is empty, so ticking chkAdd alone leaves the button off.
    f.txtPath->setText(ures.path());
    QTest::mouseClick(f.chkAdd, Qt::LeftButton);
    EXPECT_FALSE(f.cmdOk->isEnabled());
    f.txtPath->setText(jo.path());
    EXPECT_TRUE(f.cmdOk->isEnabled());
    QTest::mouseClick(f.chkAdd, Qt::LeftButton);
    EXPECT_FALSE(f.cmdOk->isEnabled());
    // E_JEGY.DBF is in upper case and the tick was just removed, so the button stays off until the
    // tick comes back.
    f.txtPath->setText(nagy.path());
    EXPECT_FALSE(f.cmdOk->isEnabled());
    // The button comes on with the upper-case name, so the file check does not depend on the case
    // of the name.
    QTest::mouseClick(f.chkAdd, Qt::LeftButton);
    EXPECT_TRUE(f.cmdOk->isEnabled());
    f.txtPath->clear();
    EXPECT_FALSE(f.cmdOk->isEnabled());
}

// The replaced picker records each start folder and returns valasz. The first click starts at
// "/adat" and takes "/adat/regi". The second click starts at "/adat/regi" and gets an empty
// answer, which leaves the text unchanged.
TEST(FrmkonvForm, FolderPickerStartsAtThePathAndCancelKeepsIt)
{
    scripted::reset();
    QStringList gyokerek;
    QString valasz = QStringLiteral("/adat/regi");
    frmkonv::setMappaValaszto([&](QWidget*, const QString& g) {
        gyokerek << g;
        return valasz;
    });
    frmkonv f;
    f.txtPath->setText(QStringLiteral("/adat"));
    QTest::mouseClick(f.cmdTalloz, Qt::LeftButton);
    EXPECT_EQ(f.txtPath->text(), QStringLiteral("/adat/regi"));
    valasz.clear();
    QTest::mouseClick(f.cmdTalloz, Qt::LeftButton);
    EXPECT_EQ(f.txtPath->text(), QStringLiteral("/adat/regi"));
    EXPECT_EQ(gyokerek, (QStringList{"/adat", "/adat/regi"}));
    // Hands an empty function back so the recording picker, which captures locals of this test, is
    // not kept past it.
    frmkonv::setMappaValaszto({});
}

// The report component as a script.
struct Report {
    // Report codes in the order Futtat ran them; each entry is the code set on that instance just
    // before the run.
    QStringList kodok;
    QString nyelv;
    qint16 kezelo = 0;
    ado::Connection* cn = nullptr;
    // Both arguments of each Futtat call, in call order.
    QList<std::pair<int, int>> futtatasok;
};

// Each instance keeps its own code but writes everything else into the shared Report. That Report
// must therefore outlive every instance the factory creates.
class ScriptedReport : public components::ListaFuttato {
public:
    explicit ScriptedReport(Report& r) : r_(r) {}
    void setConnection(ado::Connection* cn) override { r_.cn = cn; }
    void setNyelv(const QString& n) override { r_.nyelv = n; }
    void setKezeloid(qint16 id) override { r_.kezelo = id; }
    void setListaKod(const QString& k) override { kod_ = k; }
    QString ListaKod() const override { return kod_; }
    void Futtat(int a, int b) override
    {
        r_.kodok << kod_;
        r_.futtatasok << std::pair{a, b};
    }

private:
    Report& r_;
    QString kod_;
};

class FrmkonvTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        // The form reads the connection, the language and the operator id from this shared state.
        // The operator id is kept as text here and reaches the report as the number 12.
        Vidrol::Allapot& s = Vidrol::allapot();
        s.AktKapcsolat = &cn();
        s.AktNyelv = QStringLiteral("HU");
        s.AktKezeloid = QStringLiteral("12");
        Vidrol::setProgramMappa(program.path());
        forras = QDir(dir.path()).filePath("regi");
        writeOldProgram(forras);
        // Takes a snapshot at the moment a message box appears: the log rows, whether the log is
        // visible, and the progress bar value, or -1 when no log is loaded. After a successful run
        // the log is gone by the time the test checks, so only this snapshot shows what stood
        // there.
        boxes.onBox = [this](const ui::Message&) {
            naplo = logRows();
            lathato = FrmMuv::betoltve() && FrmMuv::peldany()->isVisible();
            haladas = FrmMuv::betoltve() ? FrmMuv::peldany()->Pb_state->value() : -1;
        };
    }
    void TearDown() override
    {
        // Deletes the form before FrmMuv is unloaded, and clears the report factory so the next
        // test starts with the default component.
        delete f;
        FrmMuv::unload();
        components::setListaFuttatoFactory({});
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    void open()
    {
        // Each call builds a fresh form, so checks made when the form opens, such as the client
        // count, run again.
        delete f;
        f = new frmkonv;
        f->show();
    }
    void run(bool hozzafuz = false)
    {
        if (!f)
            open();
        f->txtPath->setText(forras);
        f->chkAdd->setChecked(true);
        // Runs the start check directly so cmdOk reflects the new path and tick before the
        // assertion; chktorol is set only after that.
        f->inditasEllenorzes();
        f->chktorol->setChecked(hozzafuz);
        ASSERT_TRUE(f->cmdOk->isEnabled());
        // Clears earlier boxes so each run's checks see only its own messages.
        boxes.clear();
        QTest::mouseClick(f->cmdOk, Qt::LeftButton);
        // No override cursor may be left after the click, whether the run succeeded or failed.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    QStringList codes()
    {
        QStringList l;
        // Ordered by code so the comparisons do not depend on insertion order.
        const ado::Recordset rs = cn().execute("select kod from e_ugyf order by kod");
        for (const QVariantList& r : testdb::rowsOf(rs))
            l << r.value(0).toString();
        return l;
    }

    scripted::DataHome home;
    QTemporaryDir dir, program;
    QString forras;
    ui::ScriptedResponder boxes;
    frmkonv* f = nullptr;
    // These three fields hold the snapshot taken at the last message box.
    QList<QStringList> naplo;
    bool lathato = false;
    int haladas = -1;
};

TEST_P(FrmkonvTest, ConvertsAndLogsEveryStep)
{
    // A support file of the program folder goes along.
    QFile bat(QDir(program.path()).filePath("dbf_konv.bat"));
    ASSERT_TRUE(bat.open(QIODevice::WriteOnly));
    bat.close();
    open();
    EXPECT_FALSE(f->cmdlista1[0]->isEnabled());
    // Before any conversion the first report button is off and the client label is empty.
    EXPECT_EQ(f->labugyf->text(), QString());
    ASSERT_FALSE(QFileInfo::exists(mealticket::importFolder()));
    // The operator's attempts to close the form while the run goes on.
    const auto elozo = boxes.onBox;
    // Each box also tries both ways of closing the form; the visibility check after the run shows
    // that the form stays open.
    boxes.onBox = [&](const ui::Message& m) {
        elozo(m);
        f->close();
        f->reject();
    };

    run();
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Rendben"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("A folyamat sikeresen befejeződött!"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);
    QList<QStringList> vart{{mealticket::importFolder() + " létrehozása", "Sikeres!"}};
    vart << copyLines();
    vart << QList<QStringList>{{"DBF kódpédzs segédprogik másolása...", "Sikeres"},
                               {"Kódpédzs helyrerakás...", "Sikeres"},
                               {"Kategória-adatok átvétele...", "Sikeres"},
                               {"Törzsadatok átvétele...", "Sikeres"},
                               {"", ""}};
    EXPECT_EQ(naplo, vart);
    EXPECT_TRUE(lathato);
    // The progress bar stands at 6 when the success box appears.
    EXPECT_EQ(haladas, 6);
    // Once the box is dismissed, the log window is unloaded.
    EXPECT_FALSE(FrmMuv::betoltve());
    EXPECT_TRUE(QFileInfo::exists(QDir(mealticket::importFolder()).filePath("dbf_konv.bat")));
    EXPECT_EQ(codes(), (QStringList{"U001", "U002", "U003"}));
    // After success the start button is off, while cmdAdat and every report button come on.
    EXPECT_FALSE(f->cmdOk->isEnabled());
    EXPECT_TRUE(f->cmdAdat->isEnabled());
    for (QPushButton* b : f->cmdlista1)
        EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(f->labugyf->text(), QStringLiteral("3 db ügyfél"));

    // The form opened again finds the converted clients.
    open();
    EXPECT_TRUE(f->cmdlista1[1]->isEnabled());
    EXPECT_EQ(f->labugyf->text(), QStringLiteral("3 db ügyfél"));
}

TEST_P(FrmkonvTest, AnExistingImportFolderIsNotLoggedAndTheTickAppends)
{
    // Because the folder already exists, no creation line is logged, and the log opens with the
    // first table copy.
    QDir().mkpath(mealticket::importFolder());
    run();
    ASSERT_FALSE(naplo.isEmpty());
    EXPECT_EQ(naplo.first(), (QStringList{"e_etkod másolása...", "Sikeres"}));
    EXPECT_EQ(codes(), (QStringList{"U001", "U002", "U003"}));

    // Appending new clients ('N'); then replacing them all ('I').
    writeOldProgram(forras, {{"V001", "Vég Vilma", "", ""}});
    // With chktorol ticked the new client is appended to the three existing ones; without it, the
    // next run leaves only V001.
    run(true);
    EXPECT_EQ(boxes.boxes().value(0).title, QStringLiteral("Rendben")) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(codes(), (QStringList{"U001", "U002", "U003", "V001"}));
    run(false);
    EXPECT_EQ(codes(), (QStringList{"V001"}));

    // Appending the same clients again: the server names the code.
    run(true);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt!"));
    EXPECT_TRUE(boxes.boxes()[0].text.contains("V001"));
    // At the moment the box appears, the step still reads "Folyamatban...". Only afterwards does
    // the row before the trailing empty row turn to "Hiba történt!".
    EXPECT_EQ(naplo.last(), (QStringList{"Törzsadatok átvétele...", "Folyamatban..."}));
    EXPECT_EQ(logRows().value(logRows().size() - 2), (QStringList{"Törzsadatok átvétele...", "Hiba történt!"}));
}

TEST_P(FrmkonvTest, AMissingTableStopsTheRunInRed)
{
    QFile::remove(QDir(forras).filePath("e_oszt.dbf"));
    run();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt!"));
    // The error box uses the Information icon, the same icon as the success box.
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);
    EXPECT_TRUE(boxes.boxes()[0].text.contains("e_oszt.dbf")) << boxes.boxes()[0].text.toStdString();
    // The box comes before the red state.
    EXPECT_EQ(naplo.last(), (QStringList{"e_oszt másolása...", "Folyamatban..."}));

    const QList<QStringList> l = logRows();
    ASSERT_GE(l.size(), 2);
    EXPECT_EQ(l[l.size() - 2], (QStringList{"e_oszt másolása...", "Hiba történt!"}));
    EXPECT_EQ(l.last(), (QStringList{"", ""}));
    flexgrid::FlexGrid* g = FrmMuv::peldany()->dgMuvelet;
    // The status cell of the failed row carries foreground colour 255. Rows() - 2 skips the
    // trailing empty row.
    EXPECT_EQ(g->cellForeColor(g->Rows() - 2, 1), 255u);
    EXPECT_TRUE(FrmMuv::peldany()->isVisible());
    // After the failure the start button stays on for a retry, the report buttons stay off, and no
    // client table was made.
    EXPECT_TRUE(f->cmdOk->isEnabled());
    EXPECT_FALSE(f->cmdlista1[0]->isEnabled());
    EXPECT_FALSE(cn().dialect().tableExists(cn(), "e_ugyf"));

    // The log stands over the form as a window of its own, and stays when
    // the form goes.
    EXPECT_EQ(FrmMuv::peldany()->parentWidget(), nullptr);
    // The kind of window the X11 platform gives a transient-for hint.
    EXPECT_EQ(FrmMuv::peldany()->windowType(), Qt::Dialog);
    ASSERT_NE(FrmMuv::peldany()->windowHandle(), nullptr);
    // The transient parent ties the log window to the form's window. Once the form is deleted, the
    // log stays visible and the link is cleared.
    EXPECT_EQ(FrmMuv::peldany()->windowHandle()->transientParent(), f->windowHandle());
    delete f;
    f = nullptr;
    ASSERT_TRUE(FrmMuv::betoltve());
    EXPECT_TRUE(FrmMuv::peldany()->isVisible());
    EXPECT_EQ(FrmMuv::peldany()->windowHandle()->transientParent(), nullptr);

    // The next run starts with an empty log and goes through.
    writeOldProgram(forras);
    run();
    EXPECT_EQ(boxes.boxes().value(0).title, QStringLiteral("Rendben"));
    // The first logged line is a copy line, so nothing from the failed run is left in the log.
    EXPECT_EQ(naplo.first(), (QStringList{"e_etkod másolása...", "Sikeres"}));
}

TEST_P(FrmkonvTest, ReportsByNumberAndTheOperatorIdChecked)
{
    Report r;
    components::setListaFuttatoFactory([&r] { return std::make_unique<ScriptedReport>(r); });
    // The first report button comes on and the label reads "0 db ügyfél" once r_e_ugyf exists,
    // even though it holds no rows.
    cn().execute("create table r_e_ugyf (kod varchar(10))");
    open();
    ASSERT_TRUE(f->cmdlista1[0]->isEnabled());
    EXPECT_EQ(f->labugyf->text(), QStringLiteral("0 db ügyfél"));
    for (int i : {0, 1, 2})
        QTest::mouseClick(f->cmdlista1[i], Qt::LeftButton);
    // Buttons 0, 1 and 2 run reports 701, 702 and 703 in that order, each with the language,
    // operator id and connection taken from the shared state.
    EXPECT_EQ(r.kodok, (QStringList{"701", "702", "703"}));
    EXPECT_EQ(r.nyelv, QStringLiteral("HU"));
    EXPECT_EQ(r.kezelo, 12);
    EXPECT_EQ(r.cn, &cn());
    EXPECT_EQ(r.futtatasok.value(2), (std::pair{0, 0}));
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // "70000" is above the qint16 maximum of 32767, "abc" is not a number, and "" is empty. Each
    // one gives a single box about the operator id, and none of them runs a report, so the count
    // stays at 3.
    for (const char* id : {"70000", "abc", ""}) {
        Vidrol::allapot().AktKezeloid = QString::fromLatin1(id);
        boxes.clear();
        QTest::mouseClick(f->cmdlista1[0], Qt::LeftButton);
        ASSERT_EQ(boxes.boxes().size(), 1) << id;
        EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("kezelő azonosítója"))) << id;
    }
    EXPECT_EQ(r.kodok.size(), 3);

    // The stand-in says the list is not available; so does cmdAdat.
    components::setListaFuttatoFactory({});
    Vidrol::allapot().AktKezeloid = QStringLiteral("1");
    delete f;
    f = nullptr;
    open();
    boxes.clear();
    QTest::mouseClick(f->cmdlista1[1], Qt::LeftButton);
    QTest::mouseClick(f->cmdAdat, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, components::ListaFuttatoHelyettes::nemElerheto("702"));
    EXPECT_TRUE(boxes.boxes()[1].text.contains(QStringLiteral("nem érhető el")));
}

// Instantiates the fixture's parameterised tests over the database engines.
VIDROL_ENGINES(FrmkonvTest);

} // namespace
