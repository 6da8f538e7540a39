// The backup connection switch and delete-all, on both engines.

#include "Scripted.h"

#include "TestDb.h"
#include "main_program/MentesTorles.h"
#include "main_program/tools/ToolForms.h"
#include "platform/server/Admin.h"
#include "platform/ui/Messages.h"

#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The backup dialog as the main window prepares it; it notes what it saw
// while open and closes itself.
class BackupStandIn : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* cnBackup MEMBER cnBackup)
    Q_PROPERTY(QObject* Hivo MEMBER Hivo)
public:
    // The label is a child named "AdatBazis", and showEvent reads its text.
    // BackupRunsOnMasterAndComesBack expects that text to equal the working database name, so the
    // code under test must fill it through this object. Qt::WA_DeleteOnClose makes done() delete
    // the dialog, so the test keeps no pointer to it.
    explicit BackupStandIn(QWidget* parent) : QDialog(parent)
    {
        AdatBazis = new QLabel(this);
        AdatBazis->setObjectName(QStringLiteral("AdatBazis"));
        setAttribute(Qt::WA_DeleteOnClose);
    }
    // Set by name through the Q_PROPERTY declarations above. The first test compares cnBackup with
    // the program's own connection.
    QObject* cnBackup = nullptr;
    QObject* Hivo = nullptr;
    QLabel* AdatBazis;

    // These are static so that what the dialog saw outlives the dialog once it has deleted itself.
    // SetUp clears latottMaster and latottNev before each test.
    static inline bool latottMaster = false;
    static inline QString latottNev;
    static inline QObject* latottKapcsolat = nullptr;

protected:
    // Records the state at the moment the dialog is shown: whether the handed-over connection is
    // open on master, the label's text and the connection pointer. It then closes the dialog
    // through the event loop.
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        // qobject_cast gives null when cnBackup is unset or is not an ado::Connection, and
        // latottMaster then comes out false.
        auto* cn = qobject_cast<ado::Connection*>(cnBackup);
        latottMaster = cn && cn->isOpen() && cn->isMaster();
        latottNev = AdatBazis->text();
        latottKapcsolat = cnBackup;
        // A zero timer runs done(0) from the event loop after showing has finished, so any exec()
        // on the dialog returns. Tying the timer to this drops it if the dialog is gone first.
        QTimer::singleShot(0, this, [this] { done(0); });
    }
};

// Without the members the main window sets.
class BareDialog : public QDialog {
public:
    // It has neither the cnBackup and Hivo properties nor the AdatBazis label. Registering it
    // makes the backup step fail with one critical error box.
    explicit BareDialog(QWidget* parent) : QDialog(parent) {}
};

class MentesTorlesTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        // The program's own connection on the test database.
        Vidrol::Allapot& s = Vidrol::allapot();
        // kapcsolat owns the connection and AktKapcsolat points into it, so sajat() and the code
        // under test reach the same object.
        s.kapcsolat = std::make_unique<ado::Connection>();
        s.AktKapcsolat = s.kapcsolat.get();
        s.AktConstring = db->connectionString();
        // The program's password is cut out of the connection string between the "Password=" and
        // ";" markers.
        s.AktJelszo = Vidrol::SzovegKozott(s.AktConstring, QStringLiteral("Password="), QStringLiteral(";"));
        // Logged in as the operator of code "99", as the main window reads it.
        s.AktKezeloid = QStringLiteral("1");
        s.AktKezeloKod = QStringLiteral("99");
        s.AktKapcsolat->setConnectionString(s.AktConstring);
        s.AktKapcsolat->open();
        // Ending the program is replaced by a counter, so a test can check whether the program
        // would have ended without ending it.
        Vidrol::setProgramVege([this] { ++vege; });
        BackupStandIn::latottMaster = false;
        BackupStandIn::latottNev.clear();
    }
    void TearDown() override
    {
        // The hooks go back to empty before the database fixture is torn down, so no later test
        // inherits them.
        Vidrol::setProgramVege({});
        Vidrol::setAdatbazisTorlo({});
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    ado::Connection& sajat() { return *Vidrol::allapot().AktKapcsolat; }
    // True only when the program's connection is open on the test database. This is the state
    // every test expects once the switch has finished.
    bool munkaAdatbazison() { return sajat().isOpen() && sajat().databaseName() == db->name(); }
    std::unique_ptr<ado::Connection> master()
    {
        // A separate connection on the server's "master" database, opened and owned by the caller.
        auto m = cn().connectionTo(QStringLiteral("master"));
        m->open();
        return m;
    }
    void uresKiszolgalo()
    {
        auto m = master();
        // Drops each database the delete-all targets if it exists. Every process using it is ended
        // first, so the drop does not meet open connections.
        for (const QString& n : Vidrol::torlendoAdatbazisok())
            if (server::admin::databaseExists(*m, n)) {
                for (qint64 pid : server::admin::processesUsing(*m, {n}))
                    server::admin::terminateProcess(*m, pid);
                server::admin::dropDatabase(*m, n);
            }
    }

    // The stand-ins below replace the real dialog; it comes back afterwards.
    scripted::ToolKeeper keeper{{QStringLiteral("frmBackup")}};
    // Records every message box and hands out the answers queued with answer().
    ui::ScriptedResponder boxes;
    // Counts calls to the program-end hook installed in SetUp.
    int vege = 0;
};

TEST_P(MentesTorlesTest, BackupRunsOnMasterAndComesBack)
{
    tools::registerTool(QStringLiteral("frmBackup"), [](QWidget* p) -> QWidget* { return new BackupStandIn(p); });
    QWidget hivo;
    Vidrol::mentesVisszatoltes(&hivo);
    EXPECT_TRUE(BackupStandIn::latottMaster);
    EXPECT_EQ(BackupStandIn::latottNev, db->name());   // the working database, not "master"
    EXPECT_EQ(BackupStandIn::latottKapcsolat, &sajat());
    EXPECT_TRUE(munkaAdatbazison());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(MentesTorlesTest, BackupFailureStillBringsTheConnectionBack)
{
    // Even when the backup dialog fails, the only trace is one critical error box, and the
    // connection returns to the working database.
    tools::registerTool(QStringLiteral("frmBackup"), [](QWidget* p) -> QWidget* { return new BareDialog(p); });
    Vidrol::mentesVisszatoltes(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(munkaAdatbazison());
}

TEST_P(MentesTorlesTest, BackupThatCannotReopenTellsToRestart)
{
    tools::registerTool(QStringLiteral("frmBackup"), [](QWidget* p) -> QWidget* { return new BackupStandIn(p); });
    // A string from which neither master nor the database can be opened.
    QString rossz = db->connectionString();
    // SQLite gets a data source in a folder that does not exist. The other engine gets a login
    // name with a prefix, so "User ID=x" becomes "User ID=nincs_ilyen_x" and the login fails.
    if (GetParam() == ado::Engine::SQLite)
        rossz.replace(QStringLiteral("Data Source="), QStringLiteral("Data Source=/nincs/ilyen"));
    else
        rossz.replace(QStringLiteral("User ID="), QStringLiteral("User ID=nincs_ilyen_"));
    // Only the stored string changes. The connection opened in SetUp stays usable until the switch
    // closes it.
    Vidrol::allapot().AktConstring = rossz;
    Vidrol::mentesVisszatoltes(nullptr);
    // The first box is the error. The second box tells the user to restart, because the connection
    // could not be reopened and stays closed.
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt"));
    EXPECT_TRUE(boxes.boxes()[1].text.contains(QStringLiteral("A programot indítsa újra!")));
    EXPECT_FALSE(sajat().isOpen());
}

TEST_P(MentesTorlesTest, BackupToolMissingChangesNothing)
{
    tools::unregister(QStringLiteral("frmBackup"));
    // With the tool unregistered, the only box carries the not-available text, and the connection
    // is never switched.
    Vidrol::mentesVisszatoltes(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, tools::notAvailableText(QStringLiteral("frmBackup")));
    EXPECT_TRUE(munkaAdatbazison());
}

TEST_P(MentesTorlesTest, DeleteAllAnsweredNoChangesNothing)
{
    // Round nem answers Yes nem times and then No, so a No at the first, second or third question
    // is tried. Each round expects exactly nem + 1 boxes.
    for (int nem = 0; nem < 3; ++nem) {
        boxes.clear();
        for (int i = 0; i < nem; ++i)
            boxes.answer(QMessageBox::Yes);
        boxes.answer(QMessageBox::No);
        Vidrol::mindenAdatTorlese(nullptr);
        ASSERT_EQ(boxes.boxes().size(), nem + 1);
        EXPECT_TRUE(munkaAdatbazison());
    }
    // After the last round the boxes hold all three questions, so their titles, icon and buttons
    // can be checked in order.
    const QStringList cimek = {"Biztosan", "Minden adat el fog veszni", "Utolsó figyelmeztetés!!"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.boxes()[i].title, cimek[i]);
        EXPECT_EQ(boxes.boxes()[i].icon, QMessageBox::Critical);
        EXPECT_EQ(boxes.boxes()[i].buttons, QMessageBox::Yes | QMessageBox::No);
    }
    EXPECT_EQ(vege, 0);
}

// Only an operator of code "99" (letter case ignored, never trimmed) may
// start it; anyone else is told so before any question, and nothing goes.
TEST_P(MentesTorlesTest, DeleteAllOnlyForCode99)
{
    int torlesek = 0;
    // Counts every drop the delete-all would make. Zero at the end proves that nothing was dropped
    // for any of the codes.
    Vidrol::setAdatbazisTorlo([&torlesek](ado::Connection&, const QString&) { ++torlesek; });
    // Each entry is an operator code other than an exact "99": a different code, a trailing space,
    // a leading space, a leading zero, and an empty string.
    for (const char* kod : {"10", "99 ", " 99", "099", ""}) {
        boxes.clear();
        // Three Yes answers are queued so that a missed permission check would lead on to
        // deletion. A single box shows that the check stopped it before any question.
        for (int i = 0; i < 3; ++i)
            boxes.answer(QMessageBox::Yes);
        Vidrol::allapot().AktKezeloKod = QString::fromLatin1(kod);
        Vidrol::mindenAdatTorlese(nullptr);
        ASSERT_EQ(boxes.boxes().size(), 1) << "'" << kod << "'";
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Nincs jogosultság"));
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Minden adat törlését csak 99-es kódú kezelő indíthatja el."));
        EXPECT_EQ(vege, 0);
        EXPECT_TRUE(munkaAdatbazison());
    }
    EXPECT_EQ(torlesek, 0);
}

// One sequence, as the two databases' names are the server's own: nothing
// to drop is not success; a failed drop is reported and the program goes
// on; with both databases there (and another connection on one of them)
// both go and the program ends.
TEST_P(MentesTorlesTest, DeleteAllSequence)
{
    // Clears the recorded boxes and queues Yes for all three questions.
    auto igen = [this] {
        boxes.clear();
        for (int i = 0; i < 3; ++i)
            boxes.answer(QMessageBox::Yes);
    };
    // Creates each named database through master with the same fixed arguments.
    auto letrehoz = [this](const QStringList& nevek) {
        auto m = master();
        for (const QString& n : nevek)
            server::admin::createDatabase(*m, n, QStringLiteral("Étkezde Kft."), QStringLiteral("Admin"), QStringLiteral("x"));
    };
    // Step one starts with none of the target databases on the server.
    uresKiszolgalo();

    igen();
    Vidrol::mindenAdatTorlese(nullptr);
    // Three questions and then a result box. With nothing to drop, that box is not the success
    // title and says that nothing was deleted.
    ASSERT_EQ(boxes.boxes().size(), 4);
    EXPECT_NE(boxes.boxes()[3].title, QStringLiteral("Minden rendben!"));
    EXPECT_TRUE(boxes.boxes()[3].text.contains(QStringLiteral("Nem történt törlés")));
    EXPECT_EQ(vege, 0);
    EXPECT_TRUE(munkaAdatbazison());

    letrehoz(Vidrol::torlendoAdatbazisok());
    // Step two: the drop of "Kavrunel" throws and the other database is really dropped. The fourth
    // box lists the failure as "name: message" and the other database as deleted, and the program
    // keeps running.
    Vidrol::setAdatbazisTorlo([](ado::Connection& m, const QString& n) {
        if (n == QStringLiteral("Kavrunel"))
            throw ado::Error(QStringLiteral("Az adatbázis használatban van."), QStringLiteral("teszt"));
        server::admin::dropDatabase(m, n);
    });
    igen();
    Vidrol::mindenAdatTorlese(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 4);
    EXPECT_EQ(boxes.boxes()[3].title, QStringLiteral("Hiba történt"));
    EXPECT_TRUE(boxes.boxes()[3].text.contains(QStringLiteral("Kavrunel: Az adatbázis használatban van.")));
    EXPECT_TRUE(boxes.boxes()[3].text.contains(QStringLiteral("Törölve: KavrunelEtalon")));
    EXPECT_EQ(vege, 0);
    EXPECT_TRUE(munkaAdatbazison());
    // The default dropper comes back so that step three drops for real.
    Vidrol::setAdatbazisTorlo({});

    // Only KavrunelEtalon is recreated, because the failed drop in step two left Kavrunel in
    // place. The extra open connection on Kavrunel must not stop its drop.
    letrehoz({QStringLiteral("KavrunelEtalon")});
    auto masik = cn().connectionTo(QStringLiteral("Kavrunel"));
    masik->open();
    igen();
    Vidrol::mindenAdatTorlese(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 4);
    EXPECT_EQ(boxes.boxes()[3].title, QStringLiteral("Minden rendben!"));
    EXPECT_EQ(boxes.boxes()[3].text, QStringLiteral("A művelet sikeresen befejeződött!\nA programot indítsa újra!"));
    EXPECT_EQ(boxes.boxes()[3].icon, QMessageBox::Information);
    // Only full success calls the program-end hook, exactly once.
    EXPECT_EQ(vege, 1);
    auto m = master();
    for (const QString& n : Vidrol::torlendoAdatbazisok())
        EXPECT_FALSE(server::admin::databaseExists(*m, n)) << n.toStdString();
    // The working database is not touched.
    EXPECT_TRUE(server::admin::databaseExists(*m, db->name()));
}

TEST_P(MentesTorlesTest, DeleteAllWhenMasterCannotBeOpened)
{
    // Three Yes answers reach the point where master is opened, and that open is made to fail per
    // engine below.
    for (int i = 0; i < 3; ++i)
        boxes.answer(QMessageBox::Yes);
    // The password the delete-all uses is wrong (PostgreSQL) or the folder
    // is gone (SQLite); afterwards the connection comes back all the same.
    if (GetParam() == ado::Engine::PostgreSQL) {
        Vidrol::allapot().AktJelszo = QStringLiteral("rossz-jelszo");
    } else {
        sajat().close();
        sajat().setProviderProperty(QStringLiteral("Data Source"), QStringLiteral("/nincs/ilyen"));
    }
    Vidrol::mindenAdatTorlese(nullptr);
    // At least four boxes are expected, since further boxes may follow the error.
    ASSERT_GE(boxes.boxes().size(), 4);
    EXPECT_EQ(boxes.boxes()[3].title, QStringLiteral("Hiba történt"));
    EXPECT_EQ(boxes.boxes()[3].icon, QMessageBox::Information);
    EXPECT_EQ(vege, 0);
    EXPECT_TRUE(munkaAdatbazison());
}

VIDROL_ENGINES(MentesTorlesTest);

} // namespace

#include "MentesTorlesTest.moc"
