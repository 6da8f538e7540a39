// The register's views tried from the main window as a new operator would:
// the asset list, a card, its print preview and the reversal of its last
// item, then an allocation stored. With VIDROL_SCREENSHOT_DIR set, each
// window is saved there as a picture.

#include "Scripted.h"

#include "../asset_library/period/PeriodFixture.h"
#include "TestDb.h"
#include "asset_library/ModVidroldll.h"
#include "main_program/EszkozKonyvtar.h"
#include "main_program/frmfolap.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/settings/Settings.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Joins the collected messages one per line for failure output.
std::string szovegek(const QStringList& l)
{
    return l.join("\n").toStdString();
}

void kep(QWidget* w, const QString& nev)
{
    // Pictures are saved only when the variable is set and a widget exists. The folder is created
    // when needed and the file is named nev plus ".png".
    const QString dir = qEnvironmentVariable("VIDROL_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(nev + QStringLiteral(".png")));
}

// Runs steps on the next modal window of the given class once it is shown.
void amikorLatszik(const char* osztaly, std::function<void(QWidget*)> steps, bool* lefutott)
{
    // The zero timer lets the call return, so the caller can start the action that opens the modal
    // window. The lambda then runs inside that window's event loop and polls for up to 10 s.
    QTimer::singleShot(0, [=] {
        // A QPointer becomes null if the window deletes itself during steps, so it is not closed a
        // second time.
        QPointer<QWidget> w;
        (void)QTest::qWaitFor([&] {
            w = QApplication::activeModalWidget();
            return w && w->inherits(osztaly);
        }, 10000);
        if (!w || !w->inherits(osztaly)) {
            ADD_FAILURE() << "no " << osztaly << " shown";
            return;
        }
        *lefutott = true;
        steps(w.data());
        // Closing a window the steps left open ends its modal loop and lets the code that opened
        // it return.
        if (w && w->isVisible())
            w->close();
    });
}

class NezetekBejarasTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        // The program's own locale on a system without one.
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        settings::setStoreFolder(store.path());
        // The report definitions of the checkout.
        ModVidroldll::setKonyvtarUtvonal(testdb::sourceDir());
        Vidrol::setEszkozKonyvtarGyar({});
        reg = std::make_unique<periodtest::Register>(cn());
        reg->setParams(2024, QDate());
        // Accounts, an organisation and a work number that the allocation later refers to by code.
        cn().execute("insert into f_tukor (szam, megn, fokiv) values ('571', 'Értékcsökkenési leírás', 0), "
                     "('572', 'Műhely költségei', 0)");
        cn().execute("insert into x_szerv (szerv, megn) values ('MUH01', 'Műhely')");
        cn().execute("insert into x_msz (mszam, megn) values ('M-2024-1', 'Felújítás')");
        // The lathe E-001 gets one addition posted as item "40", which the card later reverses.
        // E-002 is withdrawn, so it shows a withdrawal date in the list.
        eszterga = reg->addAsset("E-001", QDate(2024, 1, 10),
                                 {{"brutto", 1200000}, {"ecskulcs", 14.5}, {"adokulcs", 14.5}, {"szervezet", "MUH01"}});
        reg->post(eszterga, "40", QDate(2024, 3, 5), {{"brutto", 300000}, {"menny", 0}});
        const qint64 furo = reg->addAsset("E-002", QDate(2024, 2, 1), {{"brutto", 450000}, {"ecskulcs", 10}});
        reg->withdraw(furo, QDate(2024, 6, 30));

        Vidrol::Allapot& s = Vidrol::allapot();
        s.kapcsolat = std::make_unique<ado::Connection>();
        s.AktKapcsolat = s.kapcsolat.get();
        s.AktConstring = db->connectionString();
        s.AktKapcsolat->setConnectionString(s.AktConstring);
        s.AktKapcsolat->open();
        s.AktNyelv = QStringLiteral("HU");
        // The operator is looked up by code '99' in the test database, and the program's state is
        // set the way the main window reads it.
        s.AktKezeloid = cn().execute(QStringLiteral("select id from x_kezelok where kod = '99'")).value(0).toString();
        s.AktKezeloNev = testdb::Database::operatorName();
        w = new Vidrol::frmfolap;
        w->betoltes();
        w->show();
    }
    void TearDown() override
    {
        // The window goes first, while the database and the register it reads still exist.
        delete w;
        ModVidroldll::setKonyvtarUtvonal(QString());
        QLocale::setDefault(QLocale::c());
        reg.reset();
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    void menu(int index)
    {
        // Triggers item index of menu "mnutorzs1". On a null action, ASSERT_NE ends only this
        // helper, not the test.
        QAction* a = w->menupont(QStringLiteral("mnutorzs1"), index);
        ASSERT_NE(a, nullptr);
        a->trigger();
    }

    scripted::DataHome adat;
    // The settings store lives in this temporary folder for as long as the fixture.
    QTemporaryDir store;
    ui::ScriptedResponder boxes;
    std::unique_ptr<periodtest::Register> reg;
    Vidrol::frmfolap* w = nullptr;
    qint64 eszterga = 0;
};

TEST_P(NezetekBejarasTest, ListCardPreviewReversalAndAllocation)
{
    bool lista = false, karton = false, elonezet = false;
    // Menu item 3 opens the list. Row 1 is E-001, and row 2 is the withdrawn E-002, with its date
    // in column 6 and its first column in blue.
    amikorLatszik("VidrolTorzsLek", [&](QWidget* l) {
        auto* g = l->findChild<flexgrid::FlexGrid*>("Grd1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return g->Rows() == 3; }, 10000));
        EXPECT_EQ(g->TextMatrix(1, 0), "E-001");
        EXPECT_EQ(g->TextMatrix(2, 6), "2024.06.30");
        EXPECT_EQ(g->cellForeColor(2, 0), flexgrid::rgb(0, 0, 255));
        kep(l, "1-lista");
        // Registered inside the list's steps, so it waits for the modal window opened by Alt+K
        // below.
        amikorLatszik("Dalvkarton", [&](QWidget* k) {
            auto* kg = k->findChild<flexgrid::FlexGrid*>("Grd1");
            ASSERT_TRUE(QTest::qWaitFor([&] { return kg->Rows() == 3; }, 10000));
            EXPECT_EQ(k->findChild<QLabel*>("Lb_Leltsz")->text(), "E-001");
            kep(k, "2-karton");
            // Registered before the click, because Command1 opens the preview modally and the
            // click does not return until it closes.
            amikorLatszik("QPrintPreviewDialog", [&](QWidget* p) {
                QTest::qWait(200);
                kep(p, "3-nyomtatasi-kep");
            }, &elonezet);
            QTest::mouseClick(k->findChild<QPushButton*>("Command1"), Qt::LeftButton);
            // The latest item ("40") is reversed.
            boxes.answer(QMessageBox::Yes);
            kg->setFocus();
            kg->setRow(2);
            QTest::keyClick(kg, Qt::Key_Delete, Qt::ControlModifier);
            EXPECT_EQ(kg->Rows(), 2);
            kep(k, "4-karton-storno-utan");
            QTest::keyClick(kg, Qt::Key_Escape);
        }, &karton);
        // Alt+K opens the card modally and returns once it has closed; the list still holds the
        // same rows.
        QTest::keyClick(g, Qt::Key_K, Qt::AltModifier);
        EXPECT_EQ(g->Rows(), 3);
        QTest::keyClick(g, Qt::Key_Escape);
    }, &lista);
    menu(3);
    EXPECT_TRUE(lista && karton && elonezet);
    // The reversed item "40" must have stno 0 in the database.
    EXPECT_EQ(cn().execute("select stno from t_forgalom where mn='40'").value(0).toInt(), 0);
    QStringList latott;
    for (const ui::Message& m : boxes.boxes())
        latott << m.title + " | " + m.text;
    // The reversal's confirmation must be the only message of the whole walk.
    EXPECT_EQ(latott, QStringList{"Megerősítés | Biztos, hogy stornírozni akarja az utolsó állomány változást?"})
        << szovegek(latott);

    // An allocation of the lathe: two lines typed, 60 and 40 per cent.
    boxes.clear();
    bool felosztas = false;
    // Menu item 8 opens the allocation. The first grid must list E-001 before any typing starts.
    amikorLatszik("Ktgoszt", [&](QWidget* f) {
        auto* g1 = f->findChild<flexgrid::FlexGrid*>("Grd1");
        auto* g2 = f->findChild<flexgrid::FlexGrid*>("Grd2");
        auto* mezo = f->findChild<trusol::uctlTrusol*>("Uc_Gm2");
        ASSERT_TRUE(QTest::qWaitFor([&] { return g1->Rows() >= 2 && g1->TextMatrix(1, 1) == "E-001"; }, 10000));
        // Enter on a cell of Grd2 shows the Uc_Gm2 editor. The text is typed over everything in it
        // and committed with Enter, and the short wait lets the grid take the value.
        auto cellaba = [&](int r, int c, const QString& szoveg) {
            g2->setFocus();
            g2->setRow(r);
            g2->setCol(c);
            QTest::keyClick(g2, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return mezo->isVisible(); }, 3000)) << r << "," << c;
            mezo->selectAll();
            QTest::keyClicks(mezo, szoveg);
            QTest::keyClick(mezo, Qt::Key_Return);
            QTest::qWait(50);
        };
        // The first line gets 60 per cent with the work number in column 6. The second gets 40 per
        // cent with account 572 in column 3.
        cellaba(1, 0, "60");
        cellaba(1, 6, "M-2024-1");
        cellaba(2, 0, "40");
        cellaba(2, 3, "572");
        kep(f, "5-koltsegfelosztas");
        QTest::mouseClick(f->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        kep(f, "6-koltsegfelosztas-tarolva");
    }, &felosztas);
    menu(8);
    EXPECT_TRUE(felosztas);
    latott.clear();
    for (const ui::Message& m : boxes.boxes())
        latott << m.title + " | " + m.text;
    // Storing the allocation must raise no message box.
    EXPECT_EQ(latott, QStringList()) << szovegek(latott);
    const ado::Recordset sorok =
        cn().execute("select arany, ktg_fsz, szervezet, munkaszam from t_feloszt where torzs_id=? order by arany desc",
                     ado::positional({eszterga}));
    ASSERT_EQ(sorok.recordCount(), 2);
    EXPECT_EQ(sorok.at(0, 3).toString(), "M-2024-1");
    EXPECT_EQ(sorok.at(1, 1).toString(), "572");
    EXPECT_EQ(sorok.at(1, 2).toString(), "MUH01");
}

VIDROL_ENGINES(NezetekBejarasTest);

} // namespace
