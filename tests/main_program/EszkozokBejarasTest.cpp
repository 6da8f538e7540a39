// The service tools tried from the main window as an operator would: a
// backup and its restore, a new database and a login into it, the printer
// form opened and closed; each a fixed-border dialog.

#include "FixedBorderCheck.h"
#include "MealTicketFixture.h"
#include "Scripted.h"

#include "TestDb.h"
#include "main_program/frmfolap.h"
#include "main_program/tools/UjadatB.h"
#include "main_program/tools/frmExcelImport.h"
#include "main_program/tools/frmkonv.h"
#include "main_program/tools/frmBackup.h"
#include "main_program/tools/frmprinter.h"
#include "platform/components/Bejelentkezes.h"
#include "platform/registry/Registry.h"
#include "platform/server/Admin.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixture that runs each test against the real main window, which is loaded and shown over a
// connection owned by the shared program state, so menu entries open the real tools.
class EszkozokBejarasTest : public testdb::DbTest {
protected:
    // Order matters: the state must hold an open connection, the language and the operator before
    // the window is loaded, because the window is created and loaded only at the end.
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        Vidrol::Allapot& s = Vidrol::allapot();
        // The unique_ptr in kapcsolat owns the connection; AktKapcsolat is only a plain pointer to
        // the same object.
        s.kapcsolat = std::make_unique<ado::Connection>();
        s.AktKapcsolat = s.kapcsolat.get();
        s.AktConstring = db->connectionString();
        s.AktKapcsolat->setConnectionString(s.AktConstring);
        s.AktKapcsolat->open();
        s.AktNyelv = QStringLiteral("HU");
        // The operator id is read through the test's own connection before that connection is
        // closed below.
        s.AktKezeloid = cn().execute(QStringLiteral("select id from x_kezelok where kod = '99'")).value(0).toString();
        s.AktKezeloNev = testdb::Database::operatorName();
        // The test's own connection would be one more session on the database.
        cn().close();
        w = new Vidrol::frmfolap;
        w->betoltes();
        w->show();
    }
    // The window is deleted first. Only on PostgreSQL, and only when a test set ujDb, a connection
    // to "master" drops the created database; "with (force)" also ends any sessions still open on
    // it.
    void TearDown() override
    {
        delete w;
        if (GetParam() == ado::Engine::PostgreSQL && !ujDb.isEmpty()) {
            auto m = Vidrol::allapot().AktKapcsolat->connectionTo(QStringLiteral("master"));
            m->open();
            m->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(ujDb));
        }
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    // Opens the menu entry; work runs on the tool while it is shown.
    template <class Tool>
    void eszkozzel(const char* menu, int index, std::function<void(Tool*)> work)
    {
        bool megnyilt = false;
        QTimer::singleShot(0, w, [&] {
            // A QPointer becomes null if work deletes the tool, so the close below is skipped in
            // that case.
            QPointer<Tool> t = qobject_cast<Tool*>(QApplication::activeModalWidget());
            if (!t)
                return;
            megnyilt = true;
            work(t);
            // The tool may already have closed itself after its action button; it is closed here
            // only if it is still visible.
            if (t && t->isVisible())
                t->close();
        });
        QAction* a = w->menupont(QString::fromLatin1(menu), index);
        // ASSERT_NE in a void helper returns only from this helper.
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_TRUE(megnyilt) << menu;
    }
    QString vallalat()
    {
        // This query goes through the state's connection because the test's own cn() was closed in
        // SetUp.
        return Vidrol::allapot().AktKapcsolat->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString();
    }

    scripted::DataHome adat;
    // Records each message box, with its title and text, and gives the answers set through
    // answer().
    ui::ScriptedResponder boxes;
    Vidrol::frmfolap* w = nullptr;
    // Name of the database created by the test; it stays empty otherwise, and TearDown drops it
    // only when it is set.
    QString ujDb;
};

TEST_P(EszkozokBejarasTest, BackupRestoreNewDatabaseAndPrinters)
{
    // After each tool, this connection is checked to still be on db->name(), because backup and
    // restore must not leave it on another database.
    ado::Connection& sajat = *Vidrol::allapot().AktKapcsolat;
    // Backup under a typed name.
    eszkozzel<tools::frmBackup>("mnument", 0, [&](tools::frmBackup* b) {
        testui::expectFixedBorder(b);
        QTest::keyClicks(b->txtMentes, QStringLiteral("Ev vege 2024"));
        QTest::mouseClick(b->cmdAktiv, Qt::LeftButton);
    });
    // The typed name contains spaces, but the file is expected as "Evvege2024.bak" in
    // frmBackup::mentesMappa().
    const QString fajl = QDir(tools::frmBackup::mentesMappa()).filePath(QStringLiteral("Evvege2024.bak"));
    EXPECT_TRUE(QFileInfo(fajl).isFile());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Az adatbázis mentése sikeres volt!"));
    EXPECT_EQ(sajat.databaseName(), db->name());

    // A change, then the restore of the backup.
    sajat.execute(QStringLiteral("update x_vallalat set vallnev = 'Elrontva'"));
    boxes.clear();
    // After clear() the restore is expected to show two boxes: the first gets this Yes answer, and
    // the title of the second is checked.
    boxes.answer(QMessageBox::Yes);
    eszkozzel<tools::frmBackup>("mnument", 0, [&](tools::frmBackup* b) {
        // optval[1] switches the form to restore, and File1 lists the backup files; exactly one
        // item must match the saved name.
        QTest::mouseClick(b->optval[1], Qt::LeftButton);
        const auto f = b->File1->findItems(QStringLiteral("Evvege2024.bak"), Qt::MatchExactly);
        // A failed ASSERT here returns only from the lambda, and eszkozzel still closes the form.
        ASSERT_EQ(f.size(), 1);
        b->File1->setCurrentItem(f.first());
        QTest::mouseClick(b->cmdAktiv, Qt::LeftButton);
    });
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].title, QStringLiteral("Rendben")) << boxes.boxes()[1].text.toStdString();
    EXPECT_EQ(sajat.databaseName(), db->name());
    // The update to 'Elrontva' came after the backup, so the restore must bring back the value
    // saved in the backup.
    EXPECT_EQ(vallalat(), QStringLiteral("Próba Kft."));

    // A new database, and a login into it.
    ujDb = QStringLiteral("Ceg%1").arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    boxes.clear();
    eszkozzel<tools::UjadatB>("mnuexit1", 1, [&](tools::UjadatB* u) {
        testui::expectFixedBorder(u);
        QTest::keyClicks(u->Uc_AdatbNev, ujDb);
        // Each character goes as a key event that carries its text, so the accented letters reach
        // the field as written.
        for (const QChar c : QStringLiteral("Második Cég Kft."))
            QTest::sendKeyEvent(QTest::Click, u->Uc_Vallnev, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::mouseClick(u->Command1, Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // A separate connection, derived from the state's connection, checks that the new database
    // accepts the same operator name and password and holds the typed company name.
    auto uj = sajat.connectionTo(ujDb);
    uj->open();
    EXPECT_EQ(components::belepesEllenorzes(*uj, testdb::Database::operatorName(), testdb::Database::operatorPassword(),
                                            nullptr),
              components::BelepesEredmeny::Rendben);
    EXPECT_EQ(uj->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(),
              QStringLiteral("Második Cég Kft."));
    uj->close();
    EXPECT_EQ(sajat.databaseName(), db->name());

    // The printer form, opened and closed.
    eszkozzel<tools::frmprinter>("mnunyomt", 0, [&](tools::frmprinter* p) {
        testui::expectFixedBorder(p);
        QTest::mouseClick(p->cmdkilep, Qt::LeftButton);
    });
    // Closing the printer form is expected to leave a PrinterDevice value under the key and
    // section named here.
    EXPECT_TRUE(registry::contains(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Zumerak"), QStringLiteral("PrinterDevice")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(EszkozokBejarasTest, ConversionAndClientImportFromTheMenus)
{
    // The conversion window: modeless, one window for both clicks.
    QTemporaryDir regi;
    mealtest::writeOldProgram(regi.path());
    QAction* konv = w->menupont(QStringLiteral("mnukonv"));
    ASSERT_NE(konv, nullptr);
    konv->trigger();
    QPointer<tools::frmkonv> k;
    // The window is modeless, so trigger() returns at once and the form has to be looked up among
    // the visible top-level widgets.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<tools::frmkonv*>(t); f && f->isVisible())
            k = f;
    ASSERT_TRUE(k);
    testui::expectFixedBorder(k);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A second trigger must reuse the open window. The count adds 1 for each visible frmkonv,
    // since the bool converts to 1.
    konv->trigger();
    int db = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        db += qobject_cast<tools::frmkonv*>(t) && t->isVisible();
    EXPECT_EQ(db, 1);
    k->txtPath->setText(regi.path());
    QTest::mouseClick(k->chkAdd, Qt::LeftButton);
    // The OK button is expected to be enabled only once the path and chkAdd are set.
    ASSERT_TRUE(k->cmdOk->isEnabled());
    QTest::mouseClick(k->cmdOk, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("A folyamat sikeresen befejeződött!"));
    ado::Connection& sajat = *Vidrol::allapot().AktKapcsolat;
    // The conversion is expected to leave three rows in e_ugyf.
    EXPECT_EQ(sajat.execute(QStringLiteral("select count(*) from e_ugyf")).value(0).toInt(), 3);
    k->close();

    // The client import: modal.
    QTemporaryDir munkafuzet;
    const QString fajl = munkafuzet.filePath(QStringLiteral("ujak.xlsx"));
    // The workbook holds the heading row and one data row: code 9001, a name, and two empty
    // columns.
    mealtest::writeXlsx(fajl, {mealtest::headings(), {QStringLiteral("9001"), QStringLiteral("Új Ügyfél Bt."), QString(), QString()}});
    boxes.clear();
    eszkozzel<tools::frmExcelImport>("mnukonvex", 0, [&](tools::frmExcelImport* x) {
        testui::expectFixedBorder(x);
        x->txtPath->setText(fajl);
        QTest::mouseClick(x->cmdImport, Qt::LeftButton);
    });
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Az adatátvétel sikeres!"));
    EXPECT_EQ(sajat.execute(QStringLiteral("select nev from e_ugyf where kod = '9001'")).value(0).toString(),
              QStringLiteral("Új Ügyfél Bt."));
}

// Instantiates each test once per engine; GetParam() gives that engine, as TearDown uses.
VIDROL_ENGINES(EszkozokBejarasTest);

} // namespace
