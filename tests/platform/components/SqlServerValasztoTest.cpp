// The server and database chooser: first start, new database, listing,
// connection strings; on PostgreSQL when the test cluster is up.

#include "FixedBorderCheck.h"
#include "TestDb.h"
#include "platform/components/Bejelentkezes.h"
#include "platform/components/SqlServerValaszto.h"
#include "platform/registry/Registry.h"
#include "platform/server/Admin.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeySequence>
#include <QMap>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Both keys are removed before and after every test, so each test starts with nothing remembered
// from an earlier choice.
const QString kKulcs = QStringLiteral("SOFTWARE\\Dorn-Vek\\Zumerak");
const QString kGelvora = QStringLiteral("SOFTWARE\\Dorn-vek");

class ValasztoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        regiXdg = qgetenv("XDG_DATA_HOME");
        // XDG_DATA_HOME points at a temporary folder, so alapAdatmappa and every SQLite database
        // created land inside it; TearDown puts the old value back.
        qputenv("XDG_DATA_HOME", adat.path().toUtf8());
        registry::removeKey(kKulcs);
        registry::removeKey(kGelvora, QStringLiteral("Gelvora"));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", regiXdg);
        registry::removeKey(kKulcs);
        registry::removeKey(kGelvora, QStringLiteral("Gelvora"));
    }
    static QString constring()
    {
        // "nincs" is returned when the value is absent, so an absent value can be told apart from
        // an empty one.
        return registry::read(kGelvora, QStringLiteral("Gelvora"), QStringLiteral("constring"), QStringLiteral("nincs"));
    }
    template <typename T>
    static T* mezo(QWidget& w, const char* nev)
    {
        // The failure is reported with the object name, but the returned pointer may still be
        // null.
        T* m = w.findChild<T*>(QString::fromLatin1(nev));
        EXPECT_NE(m, nullptr) << nev;
        return m;
    }
    static void kitolt(QWidget& w, const QString& vallalat, const QString& j1, const QString& j2)
    {
        // Fills the company name and both new-password fields.
        mezo<QLineEdit>(w, "txtVallalat")->setText(vallalat);
        mezo<QLineEdit>(w, "txtUjJelszo")->setText(j1);
        mezo<QLineEdit>(w, "txtUjJelszo2")->setText(j2);
    }

    // The temporary folder and everything created in it go away with the fixture.
    QTemporaryDir adat;
    QByteArray regiXdg;
    // Records every message box for the whole test; a test clears it to count the boxes of one
    // step.
    ui::ScriptedResponder boxes;
};

TEST_F(ValasztoTest, FirstStartMakesADatabaseInTheDefaultFolder)
{
    const QString mappa = components::valaszto::alapAdatmappa();
    EXPECT_EQ(mappa, QDir(adat.path()).filePath(QStringLiteral("Dorn-Vek")));
    {
        components::SqlServerValasztoAblak ablak(kKulcs);
        // With nothing stored under kKulcs, the window treats this as a first start.
        EXPECT_TRUE(ablak.elsoInditas());
        ablak.show();
        testui::expectFixedBorder(&ablak);
        EXPECT_EQ(mezo<QLineEdit>(ablak, "txtMappa")->text(), mappa);
        EXPECT_EQ(mezo<QLineEdit>(ablak, "txtUjNev")->text(), QStringLiteral("vidrol"));
        EXPECT_EQ(mezo<QLineEdit>(ablak, "txtKezelo")->text(), QStringLiteral("Rendszergazda"));
        kitolt(ablak, QStringLiteral("Minta Könyvelő Kft."), QStringLiteral("első-jelszó"), QStringLiteral("első-jelszó"));
        // letrehozas creates the database and its first operator, then accepts the dialog.
        ASSERT_TRUE(ablak.letrehozas());
        EXPECT_EQ(ablak.result(), int(QDialog::Accepted));   // on to the login at once
        // The SQLite form built by sqliteKapcsolat, checked in ConnectionStringsOfBothEngines.
        EXPECT_EQ(ablak.kapcsolatSzoveg(), components::valaszto::sqliteKapcsolat(mappa, QStringLiteral("vidrol")));
        // The password fields are emptied once the database is made.
        EXPECT_TRUE(mezo<QLineEdit>(ablak, "txtUjJelszo")->text().isEmpty());
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // The new database: company name and the first operator, who can log in.
    ado::Connection cn;
    cn.setConnectionString(components::valaszto::sqliteKapcsolat(mappa, QStringLiteral("vidrol")));
    cn.open();
    EXPECT_EQ(cn.execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(),
              QStringLiteral("Minta Könyvelő Kft."));
    EXPECT_EQ(components::belepesEllenorzes(cn, QStringLiteral("Rendszergazda"), QStringLiteral("első-jelszó"), nullptr),
              components::BelepesEredmeny::Rendben);

    // The choice is remembered, never the password.
    QFile f(registry::storeFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole store file is checked, both as raw bytes and as decoded text.
    const QByteArray tarolt = f.readAll();
    EXPECT_FALSE(tarolt.contains("első-jelszó"));
    EXPECT_FALSE(QString::fromUtf8(tarolt).contains(QStringLiteral("első-jelszó")));
    // A second window with the same key is no longer a first start; it lists the folder and
    // selects the remembered database.
    components::SqlServerValasztoAblak masodik(kKulcs);
    EXPECT_FALSE(masodik.elsoInditas());
    auto* lista = mezo<QListWidget>(masodik, "lstAdatbazisok");
    ASSERT_NE(lista->currentItem(), nullptr);
    EXPECT_EQ(lista->currentItem()->text(), QStringLiteral("vidrol"));
    // kapcsolodas connects to the selected database and stores the choice.
    EXPECT_TRUE(masodik.kapcsolodas());
    EXPECT_EQ(masodik.kapcsolatSzoveg(), components::valaszto::sqliteKapcsolat(mappa, QStringLiteral("vidrol")));
    // The chosen connection is stored for list printing.
    EXPECT_EQ(constring(), components::valaszto::sqliteKapcsolat(mappa, QStringLiteral("vidrol")));
}

TEST_F(ValasztoTest, NewDatabaseRefusesBadInputAndMakesNothing)
{
    components::SqlServerValasztoAblak ablak(kKulcs);
    const struct {
        const char* nev;
        const char* vallalat;
        const char* j1;
        const char* j2;
        const char* uzenet;
    } esetek[] = {
        {"vidrol", "Kft.", "a", "b", "A két jelszó nem egyezik!"},
        {"vidrol", "  ", "a", "a", "Adja meg a vállalat nevét!"},
        {"vidrol", "Kft.", "", "", "Adja meg az első kezelő jelszavát!"},
        {"1ceg", "Kft.", "a", "a", "Az adatbázis neve betűvel kezdődik"},
        {"cég", "Kft.", "a", "a", "Az adatbázis neve betűvel kezdődik"},
        {"", "Kft.", "a", "a", "Adja meg az új adatbázis nevét!"},
    };
    for (const auto& e : esetek) {
        // Cleared for each case, so exactly one box must come from each refusal.
        boxes.clear();
        mezo<QLineEdit>(ablak, "txtUjNev")->setText(QString::fromUtf8(e.nev));
        kitolt(ablak, QString::fromUtf8(e.vallalat), QString::fromUtf8(e.j1), QString::fromUtf8(e.j2));
        EXPECT_FALSE(ablak.letrehozas()) << e.uzenet;
        ASSERT_EQ(boxes.boxes().size(), 1) << e.uzenet;
        // Only the start of the message is compared, since it may go on.
        EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QString::fromUtf8(e.uzenet))) << boxes.boxes()[0].text.toStdString();
    }
    // No refused attempt leaves a database file or a connection string behind.
    EXPECT_FALSE(QDir(components::valaszto::alapAdatmappa()).exists(QStringLiteral("vidrol.sqlite")));
    EXPECT_TRUE(ablak.kapcsolatSzoveg().isEmpty());

    // A name that is already there.
    mezo<QLineEdit>(ablak, "txtUjNev")->setText(QStringLiteral("elso"));
    kitolt(ablak, QStringLiteral("Kft."), QStringLiteral("a"), QStringLiteral("a"));
    // "elso" is created; the same name is then refused, and so is "Elso", because names are
    // compared without letter case.
    ASSERT_TRUE(ablak.letrehozas());
    boxes.clear();
    kitolt(ablak, QStringLiteral("Kft."), QStringLiteral("a"), QStringLiteral("a"));
    EXPECT_FALSE(ablak.letrehozas());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Már van")));
    // ... also in other letter case.
    boxes.clear();
    mezo<QLineEdit>(ablak, "txtUjNev")->setText(QStringLiteral("Elso"));
    kitolt(ablak, QStringLiteral("Kft."), QStringLiteral("a"), QStringLiteral("a"));
    EXPECT_FALSE(ablak.letrehozas());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Már van"))) << boxes.boxes()[0].text.toStdString();
    // The refused "Elso" left no file behind.
    EXPECT_FALSE(QDir(components::valaszto::alapAdatmappa()).exists(QStringLiteral("Elso.sqlite")));
}

TEST_F(ValasztoTest, ConnectionStringsOfBothEngines)
{
    EXPECT_EQ(components::valaszto::sqliteKapcsolat(QStringLiteral("/adat"), QStringLiteral("ceg")),
              QStringLiteral("Provider=SQLite;Data Source=/adat;Initial Catalog=ceg"));
    EXPECT_EQ(components::valaszto::pgKapcsolat(QStringLiteral("srv"), 5433, QStringLiteral("u"), QStringLiteral("p"),
                                                QStringLiteral("ceg")),
              QStringLiteral("Provider=PostgreSQL;Data Source=srv,5433;Initial Catalog=ceg;User ID=u;Password=p"));
    // A password the string's syntax would read otherwise is quoted.
    EXPECT_TRUE(components::valaszto::pgKapcsolat(QStringLiteral("srv"), 5432, QStringLiteral("u"),
                                                  QStringLiteral("\"a\" b "), QStringLiteral("ceg"))
                    .endsWith(QStringLiteral(";Password=\"\"\"a\"\" b \"")));
}

TEST_F(ValasztoTest, CancelGivesNothing)
{
    components::SqlServerValasztoDialogus valaszto;
    valaszto.setKulcs(kKulcs);
    // Once Valaszt starts the modal loop, the timer clicks cmdMegse on the active window.
    QTimer::singleShot(0, [] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        w->findChild<QPushButton*>(QStringLiteral("cmdMegse"))->click();
    });
    valaszto.Valaszt();
    EXPECT_EQ(valaszto.KapcsolatSzoveg(), QString());
}

// One access key per control on each page: Alt and a letter never
// reaches two controls (a field typed over by mistake).
TEST_F(ValasztoTest, EachPageHasOneAccessKeyPerControl)
{
    components::SqlServerValasztoAblak ablak(kKulcs);
    ablak.show();
    // Each radio button shows its own page. Controls hidden on a page are skipped by isVisibleTo,
    // so keys are only compared within one page.
    for (const char* lap : {"optBeagyazott", "optPostgres"}) {
        SCOPED_TRACE(lap);
        mezo<QRadioButton>(ablak, lap)->click();
        QMap<QString, QStringList> kulcsok;
        int szam = 0;
        for (QWidget* w : ablak.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&ablak))
                continue;
            // A caption counts only for buttons, group boxes and labels with a buddy, since a
            // label without one moves focus nowhere.
            QString felirat;
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                felirat = b->text();
            else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
                felirat = l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                felirat = g->title();
            // Gives the Alt key combination marked by '&' in the caption, or an empty sequence
            // when there is none.
            const QKeySequence kulcs = QKeySequence::mnemonic(felirat);
            if (!kulcs.isEmpty()) {
                kulcsok[kulcs.toString()] << felirat;
                ++szam;
            }
        }
        // At least 12 keyed controls per page, so the check cannot pass on an almost empty page.
        EXPECT_GE(szam, 12);
        // Each key must belong to exactly one caption; the message lists all captions that share
        // it.
        for (auto it = kulcsok.cbegin(); it != kulcsok.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(", ").toStdString();
    }
}

// The first start's welcome tells where the data go, by the chosen page.
TEST_F(ValasztoTest, TheFirstStartsWelcomeFitsTheChosenStorage)
{
    components::SqlServerValasztoAblak ablak(kKulcs);
    ASSERT_TRUE(ablak.elsoInditas());
    auto* udvozlo = mezo<QLabel>(ablak, "lblUdvozlo");
    EXPECT_TRUE(udvozlo->text().contains(QStringLiteral("a saját adatmappájában"))) << udvozlo->text().toStdString();
    // Switching page rewrites the welcome text at once, and switching back restores it.
    mezo<QRadioButton>(ablak, "optPostgres")->click();
    EXPECT_FALSE(udvozlo->text().contains(QStringLiteral("adatmapp"))) << udvozlo->text().toStdString();
    EXPECT_TRUE(udvozlo->text().contains(QStringLiteral("a PostgreSQL-kiszolgálón, egy új adatbázisban")))
        << udvozlo->text().toStdString();
    EXPECT_TRUE(udvozlo->text().contains(QStringLiteral("Létrehozás")));
    mezo<QRadioButton>(ablak, "optBeagyazott")->click();
    EXPECT_TRUE(udvozlo->text().contains(QStringLiteral("a saját adatmappájában")));
}

TEST_F(ValasztoTest, PostgresServerListsAndMakesDatabases)
{
    if (!testdb::postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    // A database made for this test, so the listing has one known entry to find.
    testdb::Database meglevo(ado::Engine::PostgreSQL);
    components::SqlServerValasztoAblak ablak(kKulcs);
    mezo<QRadioButton>(ablak, "optPostgres")->click();
    // Server, port, user and password come from the environment of the test cluster.
    mezo<QLineEdit>(ablak, "txtKiszolgalo")->setText(qEnvironmentVariable("VIDROL_TEST_PG_HOST"));
    mezo<QSpinBox>(ablak, "spnPort")->setValue(qEnvironmentVariable("VIDROL_TEST_PG_PORT").toInt());
    mezo<QLineEdit>(ablak, "txtFelhasznalo")->setText(qEnvironmentVariable("VIDROL_TEST_PG_USER"));
    mezo<QLineEdit>(ablak, "txtJelszo")->setText(qEnvironmentVariable("VIDROL_TEST_PG_PASSWORD"));
    ASSERT_TRUE(ablak.listazas());
    auto* lista = mezo<QListWidget>(ablak, "lstAdatbazisok");
    EXPECT_FALSE(lista->findItems(meglevo.name(), Qt::MatchExactly).isEmpty());
    // A database with this name must not appear in the list.
    EXPECT_TRUE(lista->findItems(QStringLiteral("t_etalondb"), Qt::MatchExactly).isEmpty());

    // The process id keeps databases of parallel runs apart.
    const QString nev = QStringLiteral("vt_valaszto_%1").arg(QCoreApplication::applicationPid());
    mezo<QLineEdit>(ablak, "txtUjNev")->setText(nev);
    kitolt(ablak, QStringLiteral("Szerver Kft."), QStringLiteral("pg-jelszó"), QStringLiteral("pg-jelszó"));
    ASSERT_TRUE(ablak.letrehozas());
    // The same name in capitals is taken on the server too.
    mezo<QLineEdit>(ablak, "txtUjNev")->setText(nev.toUpper());
    kitolt(ablak, QStringLiteral("Szerver Kft."), QStringLiteral("pg-jelszó"), QStringLiteral("pg-jelszó"));
    boxes.clear();
    EXPECT_FALSE(ablak.letrehozas());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Már van"))) << boxes.boxes()[0].text.toStdString();
    // value(0) gives nullptr when the new name is not listed.
    auto* valasztott = lista->findItems(nev, Qt::MatchExactly).value(0);
    ASSERT_NE(valasztott, nullptr);
    lista->setCurrentItem(valasztott);
    ASSERT_TRUE(ablak.kapcsolodas());
    const QString cs = ablak.kapcsolatSzoveg();
    EXPECT_TRUE(cs.contains(QStringLiteral("Initial Catalog=") + nev));
    // The string kept in memory still carries the password, at its end.
    EXPECT_TRUE(cs.endsWith(QStringLiteral(";Password=") + qEnvironmentVariable("VIDROL_TEST_PG_PASSWORD")));
    ado::Connection cn;
    cn.setConnectionString(cs);
    cn.open();
    EXPECT_EQ(components::belepesEllenorzes(cn, QStringLiteral("Rendszergazda"), QStringLiteral("pg-jelszó"), nullptr),
              components::BelepesEredmeny::Rendben);
    cn.close();
    // The chosen connection is stored for list printing without its
    // password; the server's password is remembered nowhere.
    EXPECT_EQ(constring(), QStringLiteral("Provider=PostgreSQL;Data Source=%1,%2;Initial Catalog=%3;User ID=%4")
                               .arg(qEnvironmentVariable("VIDROL_TEST_PG_HOST"), qEnvironmentVariable("VIDROL_TEST_PG_PORT"),
                                    nev, qEnvironmentVariable("VIDROL_TEST_PG_USER")));
    EXPECT_TRUE(registry::read(kKulcs, QStringLiteral("SqlServerValaszto"), QStringLiteral("jelszo")).isEmpty());
    QFile f(registry::storeFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(qgetenv("VIDROL_TEST_PG_PASSWORD")));

    // Opened again, the server listed once its password is typed: the
    // database chosen last time is chosen again, not the first of the list.
    components::SqlServerValasztoAblak ujra(kKulcs);
    mezo<QLineEdit>(ujra, "txtJelszo")->setText(qEnvironmentVariable("VIDROL_TEST_PG_PASSWORD"));
    ASSERT_TRUE(ujra.listazas());
    auto* ujraLista = mezo<QListWidget>(ujra, "lstAdatbazisok");
    // The new database is listed after the existing one, so it being current shows the selection
    // comes from memory, not from position.
    ASSERT_GT(ujraLista->row(ujraLista->findItems(nev, Qt::MatchExactly).value(0)),
              ujraLista->row(ujraLista->findItems(meglevo.name(), Qt::MatchExactly).value(0)));
    ASSERT_NE(ujraLista->currentItem(), nullptr);
    EXPECT_EQ(ujraLista->currentItem()->text().toStdString(), nev.toStdString());

    // The new database is dropped through a connection to master, not through one to itself.
    auto master = meglevo.cn().connectionTo(QStringLiteral("master"));
    master->open();
    server::admin::dropDatabase(*master, nev);
}

} // namespace
