// The database selection form: the list and its preselection, enabling,
// the name rule, reconnecting, cancelling, the height toggle, captions,
// and generating a new database on both engines.

#include "Scripted.h"

#include "TestDb.h"
#include "main_program/tools/frmabvalaszt.h"
#include "main_program/tools/hibauzenet.h"
#include "platform/server/Admin.h"
#include "platform/server/Schema.h"
#include "platform/settings/Settings.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using tools::frmabvalaszt;

namespace {

// Tests the database selection form frmabvalaszt, starting with its static name rule nevSzabaly.
// The fixture gives the form its own settings folder. It opens the shared connection in
// Vidrol::allapot on the test database, and kozos() reads that connection back. A separate
// connection to master creates sibling databases for the tests. The error window hook is
// redirected into the hibak list, and message boxes go to a ScriptedResponder. Every generated
// name is recorded in made so that TearDown can drop it on PostgreSQL. The form is held in a
// QPointer, so bezarva can tell when closing has deleted it.
TEST(FrmabvalasztNevSzabaly, LettersOnlyAndNotListed)
{
    const QStringList lista{QStringLiteral("Ceg"), QStringLiteral("masik")};
    // Only letters count, accented ones included. Digits, spaces, underscores, hyphens and empty
    // names fail, and so does a name equal to a listed one in any case, such as CEG or Masik. cegx
    // passes because only whole names are compared.
    const struct {
        const char* nev;
        bool ok;
    } cases[] = {
        {"ujceg", true},     {"UjCeg", true},     {"Árvíztűrő", true},  {"", false},
        {"ceg2", false},     {"uj ceg", false},   {"uj_ceg", false},    {"uj-ceg", false},
        {"CEG", false},      {"Masik", false},    {"cegx", true},       {" ceg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmabvalaszt::nevSzabaly(QString::fromUtf8(c.nev), lista), c.ok) << c.nev;
}

class FrmabvalasztTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        // A private settings folder keeps a saved selection out of the real settings and out of
        // other tests.
        settings::setStoreFolder(beallitasok.path());
        Vidrol::Allapot& s = Vidrol::allapot();
        // kapcsolat owns the connection; AktKapcsolat is the pointer the form reconnects and
        // kozos() reads.
        s.kapcsolat = std::make_unique<ado::Connection>();
        s.AktKapcsolat = s.kapcsolat.get();
        s.AktConstring = db->connectionString();
        s.AktNyelv = QStringLiteral("HU");
        s.AktKapcsolat->setConnectionString(s.AktConstring);
        s.AktKapcsolat->open();
        Vidrol::setProgramMappa(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")));
        master = cn().connectionTo(QStringLiteral("master"));
        master->open();
        // The error window is never shown. Its title and label are joined as title: text into
        // hibak.
        tools::setHibaAblakMegjelenites([this](tools::frmhiba& w) {
            hibak << w.windowTitle() + QStringLiteral(": ") + w.labuzenet->text();
        });
    }
    void TearDown() override
    {
        // The QPointer is null once the form has closed and been deleted, and deleting a null
        // pointer does nothing.
        delete w.data();
        tools::setHibaAblakMegjelenites({});
        tools::hibaAblak().lsthibak->clear();
        // A drop error is swallowed, because names from ujNev may never have been created.
        for (const QString& n : made)
            try {
                if (GetParam() == ado::Engine::PostgreSQL)
                    master->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(n));
            } catch (...) {
            }
        master.reset();
        scripted::reset();
        settings::setStoreFolder(QString());
        testdb::DbTest::TearDown();
    }
    // The prefix plus ten random lowercase letters, e.g. "v" then ten letters from a to z, so the
    // name passes nevSzabaly. It is recorded in made before any database exists.
    QString ujNev(const char* elotag = "v")
    {
        QString n = QString::fromLatin1(elotag);
        for (int i = 0; i < 10; ++i)
            n += QChar(u'a' + QRandomGenerator::global()->bounded(26));
        made << n;
        return n;
    }
    // A database of this system beside the test's own.
    QString masolat(const char* elotag = "v")
    {
        const QString n = ujNev(elotag);
        server::admin::createFromTemplate(*master, n, QStringLiteral("Másik Kft."), QStringLiteral("Gazda"),
                                          QStringLiteral("$hash"));
        return n;
    }
    frmabvalaszt* nyit()
    {
        // The QPointer clears itself when the form is deleted, which bezarva relies on.
        w = new frmabvalaszt;
        w->show();
        return w;
    }
    QStringList elemek() const
    {
        QStringList out;
        for (int i = 0; i < w->lstzumerakab->count(); ++i)
            out << w->lstzumerakab->item(i)->text();
        return out;
    }
    ado::Connection& kozos() { return *Vidrol::allapot().AktKapcsolat; }
    // The form unloaded: closed and deleted.
    bool bezarva()
    {
        // Flushing deferred deletes first makes a form that called deleteLater read as gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }

    QTemporaryDir beallitasok;
    std::unique_ptr<ado::Connection> master;
    // Null once the form has been deleted.
    QPointer<frmabvalaszt> w;
    QStringList made;
    QStringList hibak;
    ui::ScriptedResponder boxes;
};

TEST_P(FrmabvalasztTest, ListsThisSystemsDatabasesAndPreselectsTheSavedOne)
{
    const QString masik = masolat("a");
    const QString etalon = QStringLiteral("kavruneletalon");
    made << etalon;
    server::admin::createFromTemplate(*master, etalon, QStringLiteral("E"), QStringLiteral("G"), QStringLiteral("$h"));
    const QString ures = ujNev("b");
    server::admin::createEmptyDatabase(*master, ures);
    // The saved name is padded with spaces and upper-cased, yet it must still select masik, so the
    // form trims it and compares it without case.
    settings::save(frmabvalaszt::beallitasProgram(), QStringLiteral("Startup"), QStringLiteral("Adatbazisnev"),
                   QStringLiteral("  ") + masik.toUpper() + QStringLiteral(" "));

    nyit();
    const QStringList l = elemek();
    EXPECT_TRUE(l.contains(masik));
    EXPECT_TRUE(l.contains(db->name()));
    // A database without t_param, and the template kavruneletalon in any case, stay off the list,
    // which is sorted without regard to case.
    EXPECT_FALSE(l.contains(ures)) << "no t_param";
    EXPECT_FALSE(l.contains(etalon, Qt::CaseInsensitive));
    QStringList rendezett = l;
    rendezett.sort(Qt::CaseInsensitive);
    EXPECT_EQ(l, rendezett);
    ASSERT_GE(w->lstzumerakab->currentRow(), 0);
    EXPECT_EQ(w->lstzumerakab->currentItem()->text(), masik);
    EXPECT_TRUE(w->cmdOK->isEnabled());
    EXPECT_TRUE(w->cmdMent->isEnabled());
    EXPECT_EQ(w->labVerzio->text(), QStringLiteral("Verzió: 1.0"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Mentsen, vagy nyomjon OK-t"));
    // SQLite's server is this computer; a PostgreSQL host is not named after it.
    EXPECT_EQ(w->cmdMent->isVisibleTo(w), GetParam() == ado::Engine::SQLite);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // OK: the shared connection moves onto the selection, which is saved.
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(bezarva());
    EXPECT_TRUE(kozos().isOpen());
    EXPECT_EQ(kozos().databaseName(), masik);
    EXPECT_EQ(settings::get(frmabvalaszt::beallitasProgram(), QStringLiteral("Startup"), QStringLiteral("Adatbazisnev")),
              masik);
}

TEST_P(FrmabvalasztTest, EnablingFollowsTheSelectionAndTheTypedName)
{
    nyit();
    // With no saved name, nothing is selected and both buttons start off.
    EXPECT_EQ(w->lstzumerakab->currentRow(), -1);
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_FALSE(w->cmdMent->isEnabled());
    // With items and none selected any change enables OK, also back to empty.
    w->txtzumerakab->setText(QStringLiteral("x"));
    EXPECT_TRUE(w->cmdOK->isEnabled());
    w->cmdOK->setEnabled(false);
    w->txtzumerakab->setText(QString());
    EXPECT_TRUE(w->cmdOK->isEnabled());

    const int sor = int(elemek().indexOf(db->name()));
    ASSERT_GE(sor, 0);
    QListWidgetItem* it = w->lstzumerakab->item(sor);
    QTest::mouseClick(w->lstzumerakab->viewport(), Qt::LeftButton, {}, w->lstzumerakab->visualItemRect(it).center());
    EXPECT_TRUE(w->cmdOK->isEnabled());
    EXPECT_TRUE(w->cmdMent->isEnabled());

    // A typed name goes before the selection; the setting gets the selection.
    const QString masik = masolat("c");
    // The typed name, once trimmed, is used to connect. The setting still records the selected
    // list item.
    w->txtzumerakab->setText(QStringLiteral("  ") + masik + QStringLiteral(" "));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(bezarva());
    EXPECT_EQ(kozos().databaseName(), masik);
    EXPECT_EQ(settings::get(frmabvalaszt::beallitasProgram(), QStringLiteral("Startup"), QStringLiteral("Adatbazisnev")),
              db->name());
}

TEST_P(FrmabvalasztTest, AFailedReconnectIsShownAndTheFormStays)
{
    nyit();
    const QString nincs = ujNev("n");
    w->txtzumerakab->setText(nincs);
    // A database that does not exist gives one box with its name. The form stays, the shared
    // connection is back on the test database, and nothing is created.
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    ASSERT_FALSE(bezarva());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt"));
    EXPECT_TRUE(boxes.boxes()[0].text.contains(nincs));
    // The program goes on where it was.
    EXPECT_TRUE(kozos().isOpen());
    EXPECT_EQ(kozos().databaseName(), db->name());
    EXPECT_FALSE(server::admin::databaseExists(*master, nincs));

    // A name the server refuses.
    boxes.clear();
    // Spaces and a semicolon make the server refuse the name, with the same result.
    w->txtzumerakab->setText(QStringLiteral("rossz név; drop"));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    ASSERT_FALSE(bezarva());
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(kozos().databaseName(), db->name());
}

// A wrong server password: the Hungarian sentence alone, libpq's words in
// the box's details part.
TEST_P(FrmabvalasztTest, AWrongServerPasswordIsToldInHungarianWithTheEngineTextAsDetail)
{
    // Only PostgreSQL has a server password, so the test skips on other engines.
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "a server password is PostgreSQL's";
    Vidrol::allapot().AktJelszo = QStringLiteral("nem-ez-a-jelszo");
    nyit();
    w->txtzumerakab->setText(db->name());
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    ASSERT_FALSE(bezarva());
    ASSERT_EQ(boxes.boxes().size(), 1);
    const ui::Message& m = boxes.boxes()[0];
    // The text holds only the Hungarian sentence. The engine's wording and the typed password
    // appear nowhere in it, and the engine text goes to detail without the password.
    EXPECT_TRUE(m.text.contains(QStringLiteral("hibás felhasználónév vagy jelszó"))) << m.text.toStdString();
    for (const char* engine : {"FATAL", "password authentication", "connection to server", "nem-ez-a-jelszo"})
        EXPECT_FALSE(m.text.contains(QLatin1String(engine))) << m.text.toStdString();
    EXPECT_TRUE(m.detail.contains(QStringLiteral("password authentication failed"))) << m.detail.toStdString();
    EXPECT_FALSE(m.detail.contains(QStringLiteral("nem-ez-a-jelszo")));
    EXPECT_TRUE(kozos().isOpen());
}

// Switching to a company an earlier version made brings it up to date;
// one newer than the program is refused and the program stays where it was.
TEST_P(FrmabvalasztTest, ASwitchToAnEarlierCompanyBringsItUpToDate)
{
    const QString regi = ujNev("r");
    server::admin::createEmptyDatabase(*master, regi);
    {
        // The scope closes the side connection before the form switches to that database.
        auto c = cn().connectionTo(regi);
        c->open();
        testdb::makeVersion4(*c);
    }
    nyit();
    w->txtzumerakab->setText(regi);
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    // Switching to a version 4 database raises it to schemaVersion() with no box.
    ASSERT_TRUE(bezarva());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(kozos().databaseName(), regi);
    EXPECT_EQ(kozos().execute(QStringLiteral("select verzio from x_schemaver")).value(0).toInt(), server::schemaVersion());

    // The stored version is set one above the program's. The shared connection, which the first
    // switch moved onto regi, is then put back on the test database before the second attempt.
    kozos().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({server::schemaVersion() + 1}));
    kozos().close();
    kozos().setConnectionString(db->connectionString());
    kozos().open();
    nyit();
    w->txtzumerakab->setText(regi);
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    // The newer database is refused with a box, and the shared connection stays on the test
    // database.
    ASSERT_FALSE(bezarva());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("újabb, mint amit ez a program ismer")))
        << boxes.boxes()[0].text.toStdString();
    EXPECT_EQ(kozos().databaseName(), db->name());
}

TEST_P(FrmabvalasztTest, CancelLeavesTheConnectionClosed)
{
    nyit();
    // Escape cancels: the form closes and the connection stays closed, with no database selected.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(bezarva());
    EXPECT_FALSE(kozos().isOpen());
    EXPECT_EQ(kozos().providerProperty(QStringLiteral("Initial Catalog")).toString(), QString());
}

TEST_P(FrmabvalasztTest, HeightToggleAndCaptions)
{
    nyit();
    // The toggle is decided by the current height. 4900 counts as expanded and collapses to 2750,
    // while 4899 expands to 5175.
    EXPECT_EQ(w->Height(), 2750);
    QTest::mouseClick(w->cmdreszl, Qt::LeftButton);
    EXPECT_EQ(w->Height(), 5175);
    // Frame1 must fit inside the expanded form.
    EXPECT_TRUE(w->Frame1->geometry().bottom() <= w->height());
    QTest::mouseClick(w->cmdreszl, Qt::LeftButton);
    EXPECT_EQ(w->Height(), 2750);
    w->setHeight(4900);
    QTest::mouseClick(w->cmdreszl, Qt::LeftButton);
    EXPECT_EQ(w->Height(), 2750);
    w->setHeight(4899);
    QTest::mouseClick(w->cmdreszl, Qt::LeftButton);
    EXPECT_EQ(w->Height(), 5175);
    delete w.data();

    const struct {
        const char* nyelv;
        const char* megsem;
        const char* frissit;
        const char* reszl;
        const char* cim;
    } cases[] = {
        {"EN", "&Cancel", "&Reload", "&New database", "Please choose database"},
        {"de", "&Cancel", "&Reload", "&Neu database", "Bitte whalen"},
        {"HU", "&Mégsem", "&Frissit", "&Új adatbázis", "Mentsen, vagy nyomjon OK-t"},
    };
    for (const auto& c : cases) {
        // The lowercase code de still selects the German captions.
        Vidrol::allapot().AktNyelv = QString::fromLatin1(c.nyelv);
        frmabvalaszt f;
        EXPECT_EQ(f.cmdmegsem->text(), QString::fromUtf8(c.megsem)) << c.nyelv;
        EXPECT_EQ(f.cmdFrissit->text(), QString::fromUtf8(c.frissit)) << c.nyelv;
        EXPECT_EQ(f.cmdreszl->text(), QString::fromUtf8(c.reszl)) << c.nyelv;
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.cim)) << c.nyelv;
    }
}

TEST_P(FrmabvalasztTest, GeneratesANewDatabaseAndListsIt)
{
    nyit();
    QTest::mouseClick(w->cmdreszl, Qt::LeftButton);
    EXPECT_FALSE(w->cmdstart->isEnabled());
    // The window is made active so that focus changes deliver focus events to the name field.
    QApplication::setActiveWindow(w);
    w->txtabname->setFocus();
    // The name field turns a light yellow while it has focus and returns to the application's base
    // colour once focus leaves.
    EXPECT_EQ(w->txtabname->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
    w->cmdreszl->setFocus();
    EXPECT_EQ(w->txtabname->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    w->txtabname->setFocus();
    // A listed name in another letter case is refused.
    QTest::keyClicks(w->txtabname, db->name().toUpper());
    // An existing name typed in upper case is refused, and so is a name with a digit.
    EXPECT_FALSE(w->cmdstart->isEnabled());
    w->txtabname->clear();
    QTest::keyClicks(w->txtabname, QStringLiteral("ceg2"));
    EXPECT_FALSE(w->cmdstart->isEnabled());
    const QString nev = ujNev("uj");
    w->txtabname->setText(nev);
    ASSERT_TRUE(w->cmdstart->isEnabled());
    // With chkalap checked, the new database is created with 6 rows in X_AFAKLC.
    w->chkalap->setChecked(true);
    QTest::mouseClick(w->cmdstart, Qt::LeftButton);

    EXPECT_TRUE(hibak.isEmpty()) << hibak.join(QLatin1Char('\n')).toStdString();
    // After success the label reports completion, the name is cleared, Start turns off and the
    // list includes the new database.
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Az adatbázis generálása befejeződött!"));
    EXPECT_TRUE(w->txtabname->text().isEmpty());
    EXPECT_FALSE(w->cmdstart->isEnabled());
    EXPECT_TRUE(elemek().contains(nev));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    auto uj = master->connectionTo(nev);
    uj->open();
    EXPECT_EQ(uj->execute(QStringLiteral("select count(*) from X_AFAKLC")).value(0).toInt(), 6);
    // The shared connection stays where it was.
    EXPECT_EQ(kozos().databaseName(), db->name());
}

TEST_P(FrmabvalasztTest, AGenerationTheServerRefusesGoesToTheErrorWindow)
{
    nyit();
    QTest::mouseClick(w->cmdreszl, Qt::LeftButton);
    // Passes the form's rule (accented letters), not the server's.
    const QString nev = QStringLiteral("Árvíztűrő");
    w->txtabname->setText(nev);
    ASSERT_TRUE(w->cmdstart->isEnabled());
    QTest::mouseClick(w->cmdstart, Qt::LeftButton);
    ASSERT_EQ(hibak.size(), 1);
    // The refusal goes only to the error window, titled server::admin; no message box appears. The
    // typed name stays, Start turns off and the label returns to its idle text.
    EXPECT_TRUE(hibak[0].startsWith(QStringLiteral("server::admin: Érvénytelen adatbázisnév"))) << hibak[0].toStdString();
    EXPECT_FALSE(w->cmdstart->isEnabled());
    EXPECT_EQ(w->txtabname->text(), nev);
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Adatbázis generálása"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(FrmabvalasztTest, TheInstallerIsOffAndARefreshTouchesNothing)
{
    // Even when the server is named after this computer.
    Vidrol::allapot().GepNev = kozos().dataSource().toUpper();
    const QStringList elotte = QDir(kozos().dataSource()).entryList(QDir::Files);
    nyit();
    const QStringList l1 = elemek();
    QTest::mouseClick(w->cmdFrissit, Qt::LeftButton);
    if (GetParam() == ado::Engine::SQLite) {
        EXPECT_EQ(elemek(), l1);
        // On SQLite the data source is a folder, and Refresh must leave both the list and its
        // files unchanged.
        EXPECT_EQ(QDir(kozos().dataSource()).entryList(QDir::Files), elotte);
    } else {
        // Other tests make and drop databases on the shared server meanwhile.
        EXPECT_TRUE(l1.contains(db->name()));
        EXPECT_TRUE(elemek().contains(db->name()));
    }
    for (QWidget* t : QApplication::topLevelWidgets())
        EXPECT_FALSE(t->isVisible() && t != w.data()) << t->objectName().toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Runs the fixture once per database engine.
VIDROL_ENGINES(FrmabvalasztTest);

} // namespace
