// The main window: load, rights menu, background, activation, and the
// dispatch of every menu command.

#include "Scripted.h"

#include "TestDb.h"
#include "asset_library/ModVidroldll.h"
#include "main_program/EszkozKonyvtar.h"
#include "main_program/frmfolap.h"
#include "main_program/tools/ToolForms.h"
#include "platform/ado/Dialect.h"
#include "platform/components/Tallozo.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What the asset library was asked, per instance.
struct KonyvtarHivas {
    // Calls in the order they arrived, so the tests can check that Show comes after the three
    // setters.
    QStringList lepesek;
    ado::Connection* connection = nullptr;
    qint32 kezeloid = 0;
    QString nyelv;
    QString formNev;
    QString property;
    QVariant value;
    QVariant param;
};

// One record per library instance constructed; eredmeny is what every Show returns.
struct KonyvtarNaplo {
    QList<KonyvtarHivas> peldanyok;
    bool eredmeny = true;
};

// The constructor appends a fresh record and h() always writes to the last one. Each instance
// therefore logs into its own entry only while it is the newest instance, which holds because the
// window makes a new one per command.
class KonyvtarStandIn : public Vidrol::EszkozKonyvtar {
public:
    explicit KonyvtarStandIn(KonyvtarNaplo& n) : n_(n) { n_.peldanyok.append(KonyvtarHivas()); }
    KonyvtarHivas& h() { return n_.peldanyok.last(); }
    void setConnection(ado::Connection* c) override { h().lepesek << QStringLiteral("Connection"); h().connection = c; }
    void setKezeloid(qint32 k) override { h().lepesek << QStringLiteral("Kezeloid"); h().kezeloid = k; }
    void setNyelv(const QString& n) override { h().lepesek << QStringLiteral("Nyelv"); h().nyelv = n; }
    bool Show(const QString& f, const QString& p, QVariant* v, const QVariant& x) override
    {
        h().lepesek << QStringLiteral("Show");
        h().formNev = f;
        h().property = p;
        // Show may get a null value pointer; the record then keeps an empty QVariant.
        h().value = v ? *v : QVariant();
        h().param = x;
        // Returning false is what makes the window report a missing form by name.
        return n_.eredmeny;
    }

private:
    KonyvtarNaplo& n_;
};

// peldanyok counts constructions; modok lists the mode at each Megjelenit; when hiba is set,
// Megjelenit throws.
struct TorzsNaplo {
    int peldanyok = 0;
    QStringList modok;
    qint16 kezeloid = 0;
    ado::Connection* connection = nullptr;
    bool hiba = false;
};

class TorzsStandIn : public components::TorzsKarbantarto {
public:
    explicit TorzsStandIn(TorzsNaplo& n) : n_(n) { ++n_.peldanyok; }
    void setMod(const QString& m) override { mod_ = m; }
    QString Mod() const override { return mod_; }
    void setConnection(ado::Connection* c) override { n_.connection = c; }
    // The id is 16-bit here, while the library's setKezeloid takes 32 bits; the 70000 case relies
    // on that difference.
    void setKezeloid(qint16 id) override { n_.kezeloid = id; }
    void setNyelv(const QString&) override {}
    void Megjelenit() override
    {
        n_.modok << mod_;
        // The mode is logged before the throw, so a failing call still shows up in modok.
        if (n_.hiba)
            throw ado::Error(QStringLiteral("A törzsadatok nem olvashatók."), QStringLiteral("TorzsKarbantarto"));
    }

private:
    TorzsNaplo& n_;
    QString mod_;
};

// Counts constructions and Megjelenit calls separately, so a reused instance would show up as
// fewer constructions than calls.
struct JogNaplo {
    int peldanyok = 0;
    int megjelenitve = 0;
};

class JogStandIn : public components::KezeloJogosultsag {
public:
    explicit JogStandIn(JogNaplo& n) : n_(n) { ++n_.peldanyok; }
    void setConnection(ado::Connection*) override {}
    void setNyelv(const QString&) override {}
    void Megjelenit() override { ++n_.megjelenitve; }

private:
    JogNaplo& n_;
};

class FoablakTest : public testdb::DbTest {
protected:
    // The state points at the test's own connection with operator id "1", and the three factories
    // are swapped so that the window's commands build the logging classes and their logs end up in
    // this fixture.
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        Vidrol::Allapot& s = Vidrol::allapot();
        s.AktKapcsolat = &cn();
        s.AktNyelv = QStringLiteral("HU");
        s.AktKezeloid = QStringLiteral("1");
        s.AktKezeloNev = QStringLiteral("Rendszergazda");
        Vidrol::setEszkozKonyvtarGyar([this] { return std::make_unique<KonyvtarStandIn>(konyvtar); });
        components::factories().torzsKarbantarto = [this] { return std::make_unique<TorzsStandIn>(torzs); };
        components::factories().kezeloJogosultsag = [this] { return std::make_unique<JogStandIn>(jog); };
    }
    void TearDown() override
    {
        // w may be null when a test deleted the window itself; deleting null does nothing.
        delete w;
        Vidrol::setEszkozKonyvtarGyar({});
        // Cleared so the state keeps no pointer to this fixture's connection after the test.
        Vidrol::allapot().AktKapcsolat = nullptr;
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    // Each call makes and loads a new window and overwrites w; a test that calls it again must
    // delete the old one first.
    Vidrol::frmfolap* ablak()
    {
        w = new Vidrol::frmfolap;
        w->betoltes();
        return w;
    }
    void kattint(const char* nev, int index = 0)
    {
        // Entries with the same object name, such as mnutorzs1 and mnuexit1, are told apart by
        // index.
        QAction* a = w->menupont(QString::fromLatin1(nev), index);
        // A failed ASSERT returns only from kattint; the calling test goes on.
        ASSERT_NE(a, nullptr) << nev;
        a->trigger();
    }

    ui::ScriptedResponder boxes;
    KonyvtarNaplo konyvtar;
    TorzsNaplo torzs;
    JogNaplo jog;
    Vidrol::frmfolap* w = nullptr;
};

TEST_P(FoablakTest, MenuTreeInItsOrder)
{
    ablak();
    const QStringList vart = {
        "mnutorzs|&Törzsadatok karbantartása", "mnutorzs1|Általános törzsek", "mnutorzs1|Vidrol eszközök",
        "mnutorzs1|Vidrol eszköz lekérdezések", "mnutorzs1|ÉCS elszámolás", "mnutorzs1|Utolsó Écs elszámolás Storno",
        "mnutorzs1|Év zárása", "mnutorzs1|Konverzió", "mnutorzs1|Költségfelosztás", "mnuszerviz|Szer&víz",
        "mnument|&Mentés/visszatöltés", "mnusep0|", "mnubeall|&Kezelöi jogosultságok beállítása",
        "mnunyomt|&NyomtatóBeállítás", "mnusep2|", "mnufokfelad|&Főkönyvi feladás", "sep7|",
        "mnukonv|&Adatkonverzió régebbi programból", "mnukonvex|Ügyféltörzs konverzió E&xcelből", "mnusep3|",
        "mnudorkuldGUI|&Mentés küldése Interneten át", "mnuIP|&A számítógép IP címe", "mnukvszunet|K&ávészünet",
        "mnumanip|&Adatmanipuláció", "mnutorol|&Minden adat törlése", "mnusugo|&Súgó", "mnulekerd|Lekérdezések",
        "mnuexit|&Egyéb", "mnuexit1|Új adatbázis létrehozása", "mnuexit1|Kilépés"};
    // Each entry is recorded as "objectName|text"; separators have empty text, so they appear as
    // "name|".
    QStringList van;
    for (QAction* a : w->menupontok())
        van << a->objectName() + QLatin1Char('|') + a->text();
    EXPECT_EQ(van, vart);
    // The menu bar holds the four submenus and the two commands, in order.
    QStringList sav;
    for (QAction* a : w->menuBar()->actions())
        sav << a->objectName();
    EXPECT_EQ(sav, (QStringList{"mnutorzs", "mnuszerviz", "mnusugo", "mnulekerd", "mnuexit"}));
    // mnusugo is a command on the bar itself, so its action carries no submenu.
    EXPECT_EQ(w->menupont(QStringLiteral("mnusugo"))->menu(), nullptr);
}

TEST_P(FoablakTest, LoadShowsCaptionLabelsAndGivesTheBrowseItsLetter)
{
    // Fixed user and machine names make the expected caption exact.
    Vidrol::setGepAdatForras([] { return Vidrol::GepAdatok{QStringLiteral("user1"), QStringLiteral("PC01")}; });
    ablak();
    // The caption and both labels are built from the catalog and data source properties of the
    // test connection.
    const QString db = cn().providerProperty(QStringLiteral("Initial Catalog")).toString();
    const QString srv = cn().providerProperty(QStringLiteral("Data Source")).toString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Dorn-Vek Vidroleszköz nyilvántartó program %1 Gépnév: PC01 "
                                               "Felhasználó:user1 SQL Server:%2 Adatbázis:%3 Kezelö:Rendszergazda")
                                    .arg(Vidrol::programVerzio(), srv, db));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label1"))->text(), db);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label2"))->text(), db);
    EXPECT_EQ(components::Tallozo::folyamatPeldany().Jelzobetu(), QStringLiteral("T"));
}

TEST_P(FoablakTest, RightsMenuOnlyForCode99)
{
    // The check is an exact string match: a leading zero, a leading or trailing space, or another
    // code all leave the entry disabled.
    const struct {
        const char* kod;
        bool enabled;
    } esetek[] = {{"99", true}, {"099", false}, {" 99", false}, {"99 ", false}, {"10", false}};
    for (const auto& e : esetek) {
        cn().execute(QStringLiteral("update x_kezelok set kod = ? where id = 1"), ado::positional({QString::fromLatin1(e.kod)}));
        // Cleared before each load so the test can see that loading reads the code again from the
        // row of operator id 1.
        Vidrol::allapot().AktKezeloKod.clear();
        ablak();
        EXPECT_EQ(w->menupont(QStringLiteral("mnubeall"))->isEnabled(), e.enabled) << e.kod;
        EXPECT_EQ(Vidrol::allapot().AktKezeloKod, QString::fromLatin1(e.kod));
        delete w;
        w = nullptr;
    }
    // An operator without a row in x_kezelok.
    Vidrol::allapot().AktKezeloKod.clear();
    // With no row for id 9999, no code is found and the entry stays disabled.
    Vidrol::allapot().AktKezeloid = QStringLiteral("9999");
    ablak();
    EXPECT_FALSE(w->menupont(QStringLiteral("mnubeall"))->isEnabled());
}

TEST_P(FoablakTest, LoadFailureReachesTheCaller)
{
    // Without x_kezelok, loading fails and the ado::Error reaches the caller instead of being
    // shown in a box.
    cn().execute(QStringLiteral("drop table x_kezelok"));
    Vidrol::frmfolap f;
    EXPECT_THROW(f.betoltes(), ado::Error);
}

TEST_P(FoablakTest, EveryAssetCommandMakesANewLibraryInstance)
{
    ablak();
    const QStringList nevek = {"Vidroltorzs", "VidrolTorzsLek", "Ecsszamitas", "UtEcsStorno", "EvZaras", "Konverzio", "Ktgoszt"};
    // Indices 2 to 8 map in order to the seven names above; clicking index 2 again makes an eighth
    // instance, so entry 7 expects nevek[7 % 7], "Vidroltorzs".
    for (int i = 2; i <= 8; ++i)
        kattint("mnutorzs1", i);
    kattint("mnutorzs1", 2);
    ASSERT_EQ(konyvtar.peldanyok.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const KonyvtarHivas& h = konyvtar.peldanyok[i];
        EXPECT_EQ(h.lepesek, (QStringList{"Connection", "Kezeloid", "Nyelv", "Show"}));
        EXPECT_EQ(h.connection, &cn());
        // The operator id "1" from the state arrives as the integer 1.
        EXPECT_EQ(h.kezeloid, 1);
        EXPECT_EQ(h.nyelv, QStringLiteral("HU"));
        EXPECT_EQ(h.formNev, nevek[i % 7]);
        EXPECT_EQ(h.property, QString());
        EXPECT_EQ(h.value.toString(), QStringLiteral("show"));
        EXPECT_EQ(h.param.toInt(), 1);
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(FoablakTest, MissingFormIsReportedByName)
{
    ablak();
    // With Show returning false for index 8, one "Hiba!" box with no icon names Ktgoszt.
    konyvtar.eredmeny = false;
    kattint("mnutorzs1", 8);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Nincs ilyen nevü Form! (Ktgoszt)"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::NoIcon);
}

// The real library gets the hand-over into its module state; a library
// form that shows itself modally is closed again by the test.
TEST_P(FoablakTest, RealLibraryReceivesConnectionOperatorAndLanguage)
{
    // An empty factory puts the window back on the real library, and the module state is reset so
    // that the values read afterwards come only from this call.
    Vidrol::setEszkozKonyvtarGyar({});
    ModVidroldll::state() = ModVidroldll::State();
    ablak();
    // The timer repeats every 50 ms until stopped, so a modal form shown at any point during the
    // call is closed and the trigger returns.
    QTimer zaro;
    QObject::connect(&zaro, &QTimer::timeout, [] {
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
    zaro.start(50);
    // Index 6 opens the EvZaras form.
    kattint("mnutorzs1", 6);
    zaro.stop();
    EXPECT_EQ(ModVidroldll::state().AktKapcsolat, &cn());
    EXPECT_EQ(ModVidroldll::state().AktKezeloid, 1);
    EXPECT_EQ(ModVidroldll::state().AktNyelv, QStringLiteral("HU"));
}

TEST_P(FoablakTest, MasterDataKeepsOneInstanceAndSwitchesItsMode)
{
    ablak();
    // The same master-data instance serves both entries; index 1 sets mode ALTTORZS and mnulekerd
    // sets ALTLEK, so the modes alternate while peldanyok stays 1.
    kattint("mnutorzs1", 1);
    kattint("mnulekerd");
    kattint("mnutorzs1", 1);
    EXPECT_EQ(torzs.peldanyok, 1);
    EXPECT_EQ(torzs.modok, (QStringList{"ALTTORZS", "ALTLEK", "ALTTORZS"}));
    EXPECT_EQ(torzs.kezeloid, 1);
    EXPECT_EQ(torzs.connection, &cn());
}

TEST_P(FoablakTest, RightsCommandMakesANewInstanceEachTime)
{
    ablak();
    kattint("mnubeall");
    kattint("mnubeall");
    EXPECT_EQ(jog.peldanyok, 2);
    EXPECT_EQ(jog.megjelenitve, 2);
}

// A command whose component fails shows the failure and the program goes on.
TEST_P(FoablakTest, FailingComponentIsShownNotPassedOn)
{
    ablak();
    torzs.hiba = true;
    // The component's exception is caught by the window and shown as a "Hiba történt" box with the
    // error's message.
    EXPECT_NO_THROW(kattint("mnulekerd"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("A törzsadatok nem olvashatók."));

    // An operator id beyond the master-data component's 16 bits.
    boxes.clear();
    torzs.hiba = false;
    // 70000 exceeds the qint16 maximum of 32767, so the command shows a box naming the id. modok
    // keeps only the earlier failing call, which proves that Megjelenit did not run.
    Vidrol::allapot().AktKezeloid = QStringLiteral("70000");
    EXPECT_NO_THROW(kattint("mnutorzs1", 1));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("70000")));
    EXPECT_EQ(torzs.modok.size(), 1);
    // The library takes it as 32 bits.
    kattint("mnutorzs1", 2);
    ASSERT_EQ(konyvtar.peldanyok.size(), 1);
    // The first library instance of this test receives 70000 unchanged.
    EXPECT_EQ(konyvtar.peldanyok[0].kezeloid, 70000);
}

TEST_P(FoablakTest, ToolsAreReachedByNameOrReportedMissing)
{
    ablak();
    scripted::ToolKeeper keeper({QStringLiteral("frmprinter"), QStringLiteral("frmExcelImport"), QStringLiteral("UjadatB"),
                                 QStringLiteral("OpenCdDoor"), QStringLiteral("frmkonv")});
    // With all five names unregistered, each entry must show exactly one box with
    // tools::notAvailableText for its tool name.
    for (const char* n : {"frmprinter", "frmExcelImport", "UjadatB", "OpenCdDoor", "frmkonv"})
        tools::unregister(QString::fromLatin1(n));
    const struct {
        const char* menu;
        int index;
        const char* tool;
    } esetek[] = {{"mnunyomt", 0, "frmprinter"}, {"mnukonvex", 0, "frmExcelImport"}, {"mnuexit1", 1, "UjadatB"},
                  {"mnukvszunet", 0, "OpenCdDoor"}, {"mnukonv", 0, "frmkonv"}};
    for (const auto& e : esetek) {
        boxes.clear();
        kattint(e.menu, e.index);
        ASSERT_EQ(boxes.boxes().size(), 1) << e.menu;
        EXPECT_EQ(boxes.boxes()[0].text, tools::notAvailableText(QString::fromLatin1(e.tool)));
    }

    // Registered: a modal tool is shown and gone afterwards, the routine runs.
    int lefutott = 0;
    QPointer<QDialog> mutatott;
    // The dialog ends itself once its modal loop runs; a null QPointer afterwards means the window
    // deleted it after showing it.
    tools::registerTool(QStringLiteral("frmprinter"), [&](QWidget* parent) -> QWidget* {
        auto* d = new QDialog(parent);
        mutatott = d;
        QTimer::singleShot(0, d, [d] { d->done(0); });
        return d;
    });
    // The routine is expected to run once for the single mnukvszunet click.
    tools::registerRoutine(QStringLiteral("OpenCdDoor"), [&] { ++lefutott; });
    boxes.clear();
    kattint("mnunyomt");
    kattint("mnukvszunet");
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(mutatott.isNull());
    EXPECT_EQ(lefutott, 1);

    // The conversion window is modeless, without parent, and reused.
    int keszult = 0;
    // The factory ignores its parent argument and counts how many times it is called; two clicks
    // must build the window only once.
    tools::registerTool(QStringLiteral("frmkonv"), [&](QWidget*) -> QWidget* {
        ++keszult;
        return new QDialog;
    });
    kattint("mnukonv");
    kattint("mnukonv");
    EXPECT_EQ(keszult, 1);
    QWidget* konv = nullptr;
    for (QWidget* tw : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(tw) && tw->isVisible())
            konv = tw;
    ASSERT_NE(konv, nullptr);
    // The window must not reparent the tool, and because it has no parent the test deletes it.
    EXPECT_EQ(konv->parentWidget(), nullptr);
    delete konv;
}

TEST_P(FoablakTest, RealToolsOpenFromTheirEntries)
{
    scripted::DataHome adatmappa;
    // The backup tool is given the working connection string before the window is loaded.
    Vidrol::allapot().AktConstring = db->connectionString();
    ablak();
    const struct {
        const char* menu;
        int index;
        const char* tool;
    } esetek[] = {{"mnument", 0, "frmBackup"}, {"mnunyomt", 0, "frmprinter"}, {"mnuexit1", 1, "UjadatB"}};
    for (const auto& e : esetek) {
        QString nyitott;
        // Each case records the object name of the modal widget and closes it, so the expected
        // tool name must equal the name of the widget that opened.
        QTimer::singleShot(0, w, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                nyitott = m->objectName();
                m->close();
            }
        });
        boxes.clear();
        kattint(e.menu, e.index);
        EXPECT_EQ(nyitott, QString::fromLatin1(e.tool)) << e.menu;
        EXPECT_TRUE(boxes.boxes().isEmpty()) << e.menu;
    }
    // The backup entry brought the connection back to the working database.
    EXPECT_EQ(cn().databaseName(), db->name());
    EXPECT_TRUE(cn().isOpen());
}

TEST_P(FoablakTest, SmallCommands)
{
    ablak();
    // The ledger-posting entry is expected to show no box.
    kattint("mnufokfelad");
    EXPECT_TRUE(boxes.boxes().isEmpty());

    kattint("mnuIP");
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("A számítógép IP címe"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);
    EXPECT_FALSE(boxes.boxes()[0].text.isEmpty());

    boxes.clear();
    kattint("mnudorkuldGUI");
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("nem érhető el")));
    // The message names the menu and its entry as the menu bar shows them.
    auto felirat = [this](const char* nev) {
        QAction* a = w->menupont(QString::fromLatin1(nev));
        return a ? a->text().remove(QLatin1Char('&')) : QStringLiteral("?");
    };
    EXPECT_TRUE(boxes.boxes()[0].text.contains(felirat("mnuszerviz") + QStringLiteral(" menü „") + felirat("mnument") + QStringLiteral("”")))
        << boxes.boxes()[0].text.toStdString() << " / " << felirat("mnuszerviz").toStdString();

    QPointer<Vidrol::frmfolap> p(w);
    w->show();
    // Index 2 of mnuexit1 is the exit entry; the window is expected to be deleted once pending
    // events are processed, and w is cleared so TearDown does not delete it again.
    kattint("mnuexit1", 2);
    QApplication::processEvents();
    EXPECT_TRUE(p.isNull());   // closed and deleted
    w = nullptr;
}

TEST_P(FoablakTest, ActivationDropsLeftWorkTablesAndResetsThePointer)
{
    ablak();
    // A leftover table whose name has the X_Grd_ prefix must be dropped by aktivalas, and any
    // override cursor removed.
    cn().execute(QStringLiteral("create table X_Grd_01234567_89ab_cdef_0123_456789abcdef (idmezo___ integer)"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    w->aktivalas();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(cn().dialect().tableExists(cn(), QStringLiteral("X_Grd_01234567_89ab_cdef_0123_456789abcdef")));
    // On another database (no such procedure there) nothing is shown.
    cn().close();
    EXPECT_NO_THROW(w->aktivalas());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

VIDROL_ENGINES(FoablakTest);

// The file is the program folder plus "/Bitmaps/" plus the width and height digits joined, plus
// ".jpg", so 1920×1080 gives "19201080.jpg". The folder is reset afterwards.
TEST(HatterTest, PictureNamedByTheScreenSize)
{
    Vidrol::setProgramMappa(QStringLiteral("/prog"));
    EXPECT_EQ(Vidrol::frmfolap::hatterKepFajl(QSize(1920, 1080)), QStringLiteral("/prog/Bitmaps/19201080.jpg"));
    EXPECT_EQ(Vidrol::frmfolap::hatterKepFajl(QSize(800, 600)), QStringLiteral("/prog/Bitmaps/800600.jpg"));
    Vidrol::setProgramMappa(QString());
}

// The shipped pictures: one per common screen size, each of that size.
TEST(HatterTest, ShippedPicturesFitTheirNames)
{
    Vidrol::setProgramMappa(testdb::sourceDir());
    const QList<QSize> meretek = {{1024, 768}, {1280, 720}, {1280, 800}, {1280, 1024}, {1366, 768}, {1440, 900},
                                  {1536, 864}, {1600, 900}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440},
                                  {3840, 2160}};
    // QImageReader reads only the header; a missing or unreadable file gives an invalid size and
    // fails the check.
    for (const QSize& m : meretek) {
        QImageReader r(Vidrol::frmfolap::hatterKepFajl(m));
        EXPECT_EQ(r.size(), m) << r.fileName().toStdString();
    }
    Vidrol::setProgramMappa(QString());
}

// A plain test with its own SQLite database, so the state is filled by hand and cleared at the
// end, before db is destroyed.
TEST(HatterTest, NoPictureForTheScreenLeavesThePlainBackground)
{
    scripted::reset();
    testdb::Database db(ado::Engine::SQLite);
    Vidrol::Allapot& s = Vidrol::allapot();
    s.AktKapcsolat = &db.cn();
    s.AktNyelv = QStringLiteral("HU");
    s.AktKezeloid = QStringLiteral("1");
    ui::ScriptedResponder boxes;
    Vidrol::setProgramMappa(QStringLiteral("/nincs/ilyen/mappa"));
    {
        Vidrol::frmfolap f;
        f.betoltes();
        EXPECT_TRUE(f.hatterKep().isNull());
    }
    Vidrol::setProgramMappa(testdb::sourceDir());
    {
        // The offscreen screen's size has a picture when it is a common one.
        Vidrol::frmfolap f;
        f.betoltes();
        const QSize kepernyo = QGuiApplication::primaryScreen()->size();
        // The picture must be loaded exactly when a file for the primary screen's size exists.
        EXPECT_EQ(!f.hatterKep().isNull(), QFile::exists(Vidrol::frmfolap::hatterKepFajl(kepernyo)));
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
    s.AktKapcsolat = nullptr;
    scripted::reset();
}

} // namespace
