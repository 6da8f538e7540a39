// The backup dialog: name filter, path line, enabling rules, upload, and
// backup and restore through the start button on both engines.

#include "Scripted.h"

#include "TestDb.h"
#include "main_program/tools/DorKuld.h"
#include "main_program/tools/frmBackup.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

using tools::frmBackup;

namespace {

// Shared between a test and the upload object: the arguments of the last call, the value to
// return, and the number of calls.
struct Kuldes {
    QStringList args;
    qint32 eredmeny = 0;
    int hivasok = 0;
};

// Implements the upload interface by recording each call into a Kuldes instead of sending
// anything.
class DorKuldStandIn : public tools::DorKuldInterface {
public:
    explicit DorKuldStandIn(Kuldes& k) : k_(k) {}
    // The first argument is ignored. args keeps a2 to a10 and then a11 as text, so index 3 is a5,
    // the file, index 4 is a6, the target folder, and index 9 is a11.
    qint32 DorKuld(quintptr, const QString& a2, const QString& a3, const QString& a4, const QString& a5,
                   const QString& a6, const QString& a7, const QString& a8, const QString& a9, const QString& a10,
                   qint32 a11) override
    {
        ++k_.hivasok;
        k_.args = {a2, a3, a4, a5, a6, a7, a8, a9, a10, QString::number(a11)};
        return k_.eredmeny;
    }

private:
    Kuldes& k_;
};

// Dialog tests without a database. The temporary folder holds two .bak files, one .txt file, a
// subfolder "al" and a hidden partial file.
class FrmBackupForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = new frmBackup;
        // Opening a temporary QFile for writing creates an empty file, which is closed when the
        // temporary goes away.
        QFile(QDir(mappa.path()).filePath(QStringLiteral("a.bak"))).open(QIODevice::WriteOnly);
        QFile(QDir(mappa.path()).filePath(QStringLiteral("b.bak"))).open(QIODevice::WriteOnly);
        QFile(QDir(mappa.path()).filePath(QStringLiteral("c.txt"))).open(QIODevice::WriteOnly);
        QDir(mappa.path()).mkdir(QStringLiteral("al"));
        // What a killed backup leaves: a hidden partial file beside the backups.
        QFile(QDir(mappa.path()).filePath(QStringLiteral(".c.bak.4242-0a1b2c@gep.tmp"))).open(QIODevice::WriteOnly);
    }
    void TearDown() override
    {
        delete w;
        // Restores the default factory, so no later dialog calls a lambda holding a reference to a
        // test's local Kuldes.
        tools::setDorKuldFactory({});
    }
    // Requires exactly one item with that name. The item is scrolled into view first because a
    // click outside the viewport would hit nothing, then its centre is clicked in viewport
    // coordinates.
    void fajlKattintas(const QString& nev)
    {
        const auto talalt = w->File1->findItems(nev, Qt::MatchExactly);
        ASSERT_EQ(talalt.size(), 1);
        QListWidgetItem* it = talalt.first();
        w->File1->scrollToItem(it);
        QTest::mouseClick(w->File1->viewport(), Qt::LeftButton, {}, w->File1->visualItemRect(it).center());
    }

    // Gives the dialog a data folder under adat.path(); the first test expects Dorn-Vek/Mentes to
    // be created inside it.
    scripted::DataHome adat;
    QTemporaryDir mappa;
    frmBackup* w = nullptr;
    ui::ScriptedResponder boxes;
};

TEST_F(FrmBackupForm, OpensInBackupModeOnTheBackupFolder)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Adatbázis mentés-visszatöltés"));
    EXPECT_TRUE(w->optval[0]->isChecked());
    EXPECT_FALSE(w->cmdAktiv->isEnabled());
    EXPECT_FALSE(w->cmdKuld->isEnabled());
    EXPECT_EQ(w->cmdAktiv->text(), QStringLiteral("Mentés &indítása"));
    EXPECT_EQ(w->cmdKuld->text(), QStringLiteral("&Küldés a Dorn-Vek-nak"));
    EXPECT_TRUE(w->File1->isHidden());
    EXPECT_FALSE(w->txtMentes->isHidden());
    EXPECT_TRUE(w->pb1->isHidden());
    EXPECT_EQ(w->labki->text(), QStringLiteral(".bak"));
    const QString mentes = QDir(adat.path()).filePath(QStringLiteral("Dorn-Vek/Mentes"));
    EXPECT_TRUE(QDir(mentes).exists());
    EXPECT_EQ(w->Dir1->path(), mentes);
    EXPECT_EQ(w->labElerut->text(), mentes);
    // Backup mode colours the frame dark green, restore mode colours it dark red, and the window
    // itself is dark olive.
    EXPECT_EQ(w->fra->palette().color(QPalette::Window), QColor(0, 0x40, 0));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0x40, 0x40, 0));
    // Switches to restore mode directly, without clicking the mode button.
    w->modValtas(1);
    EXPECT_EQ(w->fra->palette().color(QPalette::Window), QColor(0x40, 0, 0));
    EXPECT_EQ(w->cmdAktiv->text(), QStringLiteral("Visszatöltés &indítása"));
    EXPECT_FALSE(w->File1->isHidden());
    EXPECT_TRUE(w->txtMentes->isHidden() && w->labmentes->isHidden() && w->labki->isHidden());
}

// The mode buttons read light on their own dark colour: "&Mentés" on dark
// green, "&Visszatöltés" on dark red.
TEST_F(FrmBackupForm, ModeButtonsShowTheirColours)
{
    // The dialog must be shown for grab() to render real colours.
    w->show();
    const QColor szinek[2] = {QColor(0, 0x40, 0), QColor(0x40, 0, 0)};
    for (int i = 0; i < 2; ++i) {
        const QImage kep = w->optval[i]->grab().toImage();
        int hatter = 0, vilagos = 0;
        for (int y = 0; y < kep.height(); ++y)
            for (int x = 0; x < kep.width(); ++x) {
                const QColor c = kep.pixelColor(x, y);
                // More than half of the pixels must be exactly the mode's colour, and more than 20
                // must be light, as the caption would be.
                hatter += c == szinek[i];
                vilagos += c.lightness() > 200;
            }
        const int pixelek = kep.width() * kep.height();
        EXPECT_GT(hatter, pixelek / 2) << i;
        EXPECT_GT(vilagos, 20) << i;   // the caption
    }
}

TEST_F(FrmBackupForm, NameFilterAndPathLine)
{
    w->Dir1->setPath(mappa.path());
    w->show();
    w->txtMentes->setFocus();
    // The space and the dot are dropped, giving "Ment2024bak". The path line is the folder, "/",
    // the name and ".bak".
    QTest::keyClicks(w->txtMentes, QStringLiteral("Ment 2024.bak"));
    EXPECT_EQ(w->txtMentes->text(), QStringLiteral("Ment2024bak"));
    EXPECT_EQ(w->labElerut->text(), mappa.path() + QStringLiteral("/Ment2024bak.bak"));
    // Accents, "_" and other signs are dropped; "-" passes.
    QTest::sendKeyEvent(QTest::Click, w->txtMentes, Qt::Key_unknown, QStringLiteral("é"), Qt::NoModifier);
    QTest::keyClicks(w->txtMentes, QStringLiteral("_-X"));
    EXPECT_EQ(w->txtMentes->text(), QStringLiteral("Ment2024bak-X"));
    // "Ment2024bak-X" has 13 characters; 10 more would give 23, but the field stops at 20.
    QTest::keyClicks(w->txtMentes, QStringLiteral("abcdefghij"));
    EXPECT_EQ(w->txtMentes->text().size(), 20);
    QTest::keyClick(w->txtMentes, Qt::Key_Backspace);
    EXPECT_EQ(w->txtMentes->text().size(), 19);
    // Pasted text is filtered too.
    w->txtMentes->setText(QStringLiteral("../x y"));
    EXPECT_EQ(w->txtMentes->text(), QStringLiteral("xy"));

    // At a root folder there is a single separator.
    w->Dir1->setPath(QStringLiteral("/"));
    // With no name, the path line shows only the folder.
    EXPECT_EQ(w->labElerut->text(), QStringLiteral("/"));
    w->txtMentes->setText(QStringLiteral("Ment2024bak"));
    EXPECT_EQ(w->labElerut->text(), QStringLiteral("/Ment2024bak.bak"));
    EXPECT_EQ(frmBackup::utvonal(QStringLiteral("/adat"), QStringLiteral("x.bak")), QStringLiteral("/adat/x.bak"));

    // A drive moves the folder list to its root.
    ASSERT_GT(w->Drive1->count(), 0);
    w->Dir1->setPath(mappa.path());
    const int root = w->Drive1->findText(QStringLiteral("/"));
    ASSERT_GE(root, 0);
    w->Drive1->setCurrentIndex(root);
    // activated is emitted by hand because setCurrentIndex alone does not emit it.
    emit w->Drive1->activated(root);
    EXPECT_EQ(w->Dir1->path(), QStringLiteral("/"));
}

TEST_F(FrmBackupForm, EnablingRules)
{
    w->Dir1->setPath(mappa.path());
    w->show();
    // Each step is followed by a check of the start button and the upload button.
    enum Lepes { Nev, NevTorles, Visszatoltes, Mentes, Fajl, Mappavaltas };
    const struct {
        Lepes lepes;
        bool inditas;
        bool kuldes;
    } esetek[] = {
        {Nev, true, false},           // a name in backup mode
        {NevTorles, false, false},    // cleared again
        {Visszatoltes, false, false}, // switching changes neither
        {Fajl, true, true},           // a file clicked in restore mode
        {Mappavaltas, false, false},  // another folder: no file selected
        {Fajl, true, true},
        {Mentes, true, true},         // back to backup mode: both stay
        {Nev, true, true},            // a name: the upload button is not touched
    };
    // The step number is shown in any failure message.
    int n = 0;
    for (const auto& e : esetek) {
        SCOPED_TRACE(n++);
        switch (e.lepes) {
        case Nev: w->txtMentes->setText(QStringLiteral("ment")); break;
        case NevTorles: w->txtMentes->clear(); break;
        case Visszatoltes: QTest::mouseClick(w->optval[1], Qt::LeftButton); break;
        case Mentes: QTest::mouseClick(w->optval[0], Qt::LeftButton); break;
        case Fajl: w->Dir1->setPath(mappa.path()); fajlKattintas(QStringLiteral("b.bak")); break;
        case Mappavaltas: w->Dir1->setPath(QDir(mappa.path()).filePath(QStringLiteral("al"))); break;
        }
        EXPECT_EQ(w->cmdAktiv->isEnabled(), e.inditas);
        EXPECT_EQ(w->cmdKuld->isEnabled(), e.kuldes);
    }
}

// Restore mode lists only .bak files: c.txt and the hidden partial file are left out.
TEST_F(FrmBackupForm, RestoreModeListsOnlyBackupsAndShowsTheFile)
{
    w->Dir1->setPath(mappa.path());
    w->show();
    QTest::mouseClick(w->optval[1], Qt::LeftButton);
    QStringList fajlok;
    for (int i = 0; i < w->File1->count(); ++i)
        fajlok << w->File1->item(i)->text();
    EXPECT_EQ(fajlok, (QStringList{QStringLiteral("a.bak"), QStringLiteral("b.bak")}));
    fajlKattintas(QStringLiteral("a.bak"));
    EXPECT_EQ(w->labElerut->text(), mappa.path() + QStringLiteral("/a.bak"));
    // The folder list: its parent and subfolders; entering one moves there.
    EXPECT_FALSE(w->Dir1->findItems(QStringLiteral("al"), Qt::MatchExactly).isEmpty());
    // Emitted directly, as a double-click on the entry would.
    emit w->Dir1->itemActivated(w->Dir1->findItems(QStringLiteral("al"), Qt::MatchExactly).first());
    EXPECT_EQ(w->Dir1->path(), QDir(mappa.path()).filePath(QStringLiteral("al")));
    // The subfolder is empty, so the file list is too.
    EXPECT_EQ(w->File1->count(), 0);
}

// The file list shows a backup's whole name: 20 characters and ".bak".
TEST_F(FrmBackupForm, TheFileListShowsWholeNames)
{
    // 20 characters before ".bak", which is 24 in all.
    const QString nev = QStringLiteral("Joments2026-12-16abc.bak");
    QFile(QDir(mappa.path()).filePath(nev)).open(QIODevice::WriteOnly);
    w->Dir1->setPath(mappa.path());
    w->show();
    QTest::mouseClick(w->optval[1], Qt::LeftButton);
    const auto talalt = w->File1->findItems(nev, Qt::MatchExactly);
    ASSERT_EQ(talalt.size(), 1);
    const QRect hely = w->File1->visualItemRect(talalt.first());
    // qMin makes a wide item rectangle clipped by a narrow viewport still fail; the 4 pixels leave
    // a margin beyond the bare text.
    EXPECT_GE(qMin(hely.width(), w->File1->viewport()->width()), w->File1->fontMetrics().horizontalAdvance(nev) + 4)
        << w->File1->viewport()->width();
    // The folder list and the buttons keep their room.
    EXPECT_GE(w->Dir1->width(), w->File1->fontMetrics().horizontalAdvance(QStringLiteral("Mentes")));
    EXPECT_GE(w->cmdAktiv->width(), w->cmdAktiv->sizeHint().width());
}

TEST_F(FrmBackupForm, UploadResults)
{
    Kuldes k;
    // Each upload gets a new object, and all of them write into the same k.
    tools::setDorKuldFactory([&k] { return std::make_unique<DorKuldStandIn>(k); });
    w->Dir1->setPath(mappa.path());
    w->show();
    QTest::mouseClick(w->optval[1], Qt::LeftButton);
    fajlKattintas(QStringLiteral("b.bak"));
    // Back in backup mode the upload sends the file still selected.
    QTest::mouseClick(w->optval[0], Qt::LeftButton);
    // A result of zero or below shows no box; a positive one is shown as an error code.
    for (qint32 eredmeny : {0, -1, 3}) {
        SCOPED_TRACE(eredmeny);
        boxes.clear();
        k.eredmeny = eredmeny;
        QTest::mouseClick(w->cmdKuld, Qt::LeftButton);
        // Index 3 is the full path of the file still selected, index 4 is the target folder, and
        // index 9 is the last integer argument.
        EXPECT_EQ(k.args.value(3), mappa.path() + QStringLiteral("/b.bak"));
        EXPECT_EQ(k.args.value(4), QStringLiteral("dornvek/UserFeltoltesek"));
        EXPECT_EQ(k.args.value(9), QStringLiteral("0"));
        if (eredmeny <= 0) {
            EXPECT_TRUE(boxes.boxes().isEmpty());
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1);
            EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Hiba történt küldés közben! Hibakód: 3"));
            EXPECT_EQ(boxes.boxes()[0].buttons, QMessageBox::Ok);
            EXPECT_EQ(boxes.boxes()[0].title, ui::defaultTitle());
        }
    }
    // One call for each of the three clicks.
    EXPECT_EQ(k.hivasok, 3);

    // The built library sends nothing and says so in its own words.
    tools::setDorKuldFactory({});
    boxes.clear();
    QTest::mouseClick(w->cmdKuld, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, tools::nincsFeltoltesSzoveg());
}

// An opener with the member the database-selection form has.
class Hivo : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool voltRestore MEMBER voltRestore)
public:
    // Exposed as a Qt property, so the dialog can set it by name; a successful restore sets it to
    // true.
    bool voltRestore = false;
};

// Runs for each engine. The dialog backs up and restores the test database through a second
// connection to the server's "master" database.
class FrmBackupDb : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        master = cn().connectionTo(QStringLiteral("master"));
        master->open();
        w = new frmBackup;
        w->cnBackup = master.get();
        w->Hivo = &hivo;
        // The name of the database the dialog backs up and restores.
        w->AdatBazis->setText(db->name());
        w->Dir1->setPath(mappa.path());
        // Collects every progress value, so the tests can check that the last one is 100 and that
        // the values never fall.
        QObject::connect(w->pb1, &QProgressBar::valueChanged, [this](int v) { ertekek << v; });
        w->show();
    }
    void TearDown() override
    {
        delete w;
        // Reset only after the dialog is deleted, because the dialog holds a raw pointer to it in
        // cnBackup.
        master.reset();
        testdb::DbTest::TearDown();
    }
    // The company name in x_vallalat marks which state of the data is live.
    QString vallalat()
    {
        return cn().execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString();
    }
    void vallalat(const QString& v)
    {
        cn().execute(QStringLiteral("update x_vallalat set vallnev = ?"), ado::positional({v}));
    }
    void mentes(const QString& nev)
    {
        w->txtMentes->setText(nev);
        QTest::mouseClick(w->cmdAktiv, Qt::LeftButton);
    }
    // Selects the file without a click, closes the test's connection for the restore, and reopens
    // it afterwards.
    void visszatoltes(const QString& fajl)
    {
        QTest::mouseClick(w->optval[1], Qt::LeftButton);
        const auto it = w->File1->findItems(fajl, Qt::MatchExactly);
        ASSERT_EQ(it.size(), 1);
        w->File1->setCurrentItem(it.first());
        // The test's own connection would be another session on the database.
        cn().close();
        QTest::mouseClick(w->cmdAktiv, Qt::LeftButton);
        cn().open();
    }

    scripted::DataHome adat;
    QTemporaryDir mappa;
    std::unique_ptr<ado::Connection> master;
    frmBackup* w = nullptr;
    Hivo hivo;
    QList<int> ertekek;
    ui::ScriptedResponder boxes;
};

TEST_P(FrmBackupDb, BackupChangeRestore)
{
    vallalat(QStringLiteral("Eredeti Kft."));
    mentes(QStringLiteral("Ment2024bak"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Rendben"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Az adatbázis mentése sikeres volt!"));
    const QString fajl = QDir(mappa.path()).filePath(QStringLiteral("Ment2024bak.bak"));
    EXPECT_TRUE(QFileInfo(fajl).isFile());
    ASSERT_FALSE(ertekek.isEmpty());
    EXPECT_EQ(ertekek.last(), 100);
    // The values never decrease.
    EXPECT_TRUE(std::is_sorted(ertekek.begin(), ertekek.end()));
    EXPECT_TRUE(w->pb1->isHidden());

    // The same name again: only after a yes.
    vallalat(QStringLiteral("Második Kft."));
    boxes.clear();
    boxes.answer(QMessageBox::No);
    mentes(QStringLiteral("Ment2024bak"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Kérdés"));

    vallalat(QStringLiteral("Megváltozott Kft."));
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    // Yes answers the restore question, so two boxes follow: the question and the result.
    visszatoltes(QStringLiteral("Ment2024bak.bak"));
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Kérdés"));
    EXPECT_EQ(boxes.boxes()[1].title, QStringLiteral("Rendben"));
    EXPECT_EQ(boxes.boxes()[1].text,
              QStringLiteral("Az adatbázis visszatöltése sikeres volt!\nA program visszalép a verziók igazításához!"));
    EXPECT_EQ(vallalat(), QStringLiteral("Eredeti Kft."));
    EXPECT_TRUE(hivo.voltRestore);
    EXPECT_TRUE(w->pb1->isHidden());
    // The dialog's connection is still open and still on the master database after the restore.
    EXPECT_TRUE(master->isOpen() && master->isMaster());
}

// Before the question the backup's company and date are read from the
// file; the question names both, and warns when the live company is another.
TEST_P(FrmBackupDb, TheQuestionNamesTheBackupsCompanyAndDate)
{
    // Two backups with different companies, both taken today.
    vallalat(QStringLiteral("Első Cég Kft."));
    mentes(QStringLiteral("elso"));
    vallalat(QStringLiteral("Másik Cég Bt."));
    mentes(QStringLiteral("masik"));
    const QString ma = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd."));
    const struct {
        const char* fajl;
        const char* mentett;
        bool figyelmeztet;
    } esetek[] = {
        {"elso.bak", "Első Cég Kft.", true},    // live: "Másik Cég Bt."
        {"elso.bak", "Első Cég Kft.", false},   // live: the restored "Első Cég Kft."
        {"masik.bak", "Másik Cég Bt.", true},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.fajl);
        const QString elotte = vallalat();
        boxes.clear();
        boxes.answer(QMessageBox::Yes);
        visszatoltes(QString::fromLatin1(e.fajl));
        ASSERT_EQ(boxes.boxes().size(), 2);
        const QString kerdes = boxes.boxes()[0].text;
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Kérdés"));
        EXPECT_TRUE(kerdes.contains(QStringLiteral("A mentés cége: \"%1\"").arg(QString::fromUtf8(e.mentett))))
            << kerdes.toStdString();
        EXPECT_TRUE(kerdes.contains(QStringLiteral("a mentés ideje: ") + ma)) << kerdes.toStdString();
        EXPECT_EQ(kerdes.contains(QStringLiteral("Figyelem: a mentés egy másik cégé!")), e.figyelmeztet) << kerdes.toStdString();
        if (e.figyelmeztet) {
            EXPECT_TRUE(kerdes.contains(QStringLiteral("A jelenlegi cég: \"%1\"").arg(elotte))) << kerdes.toStdString();
        }
        // Each restore makes the backup's company the live one.
        EXPECT_EQ(vallalat(), QString::fromUtf8(e.mentett));
    }
}

// A file that is no backup is refused with a single error box before any question, and the data
// and voltRestore stay unchanged.
TEST_P(FrmBackupDb, RefusedFileAndOpenerWithoutTheMember)
{
    QFile f(QDir(mappa.path()).filePath(QStringLiteral("rossz.bak")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nem mentés");
    f.close();
    vallalat(QStringLiteral("Marad Kft."));
    visszatoltes(QStringLiteral("rossz.bak"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_EQ(vallalat(), QStringLiteral("Marad Kft."));
    EXPECT_FALSE(hivo.voltRestore);

    // A good backup restored for an opener without voltRestore.
    QObject nincsTagja;
    // A plain QObject has no voltRestore property; the restore must still succeed.
    w->Hivo = &nincsTagja;
    // Back to backup mode, since the previous restore left the dialog in restore mode.
    QTest::mouseClick(w->optval[0], Qt::LeftButton);
    mentes(QStringLiteral("jo"));
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    visszatoltes(QStringLiteral("jo.bak"));
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].title, QStringLiteral("Rendben"));
}

TEST_P(FrmBackupDb, DamagedBackupIsRefusedAndTheDatabaseStays)
{
    // 3000 padded rows make the backup span many 4 KiB blocks, so a block a third of the way in
    // falls inside the data.
    cn().execute(QStringLiteral("create table kitoltes (id integer primary key, szoveg varchar(100))"));
    {
        ado::Transaction tx(cn());
        for (int i = 1; i <= 3000; ++i)
            cn().execute(QStringLiteral("insert into kitoltes (id, szoveg) values (?, ?)"),
                         ado::positional({i, QString::number(i * 7919.0 / 13, 'f', 6).repeated(4)}));
        tx.commit();
    }
    mentes(QStringLiteral("jo"));
    QFile jo(QDir(mappa.path()).filePath(QStringLiteral("jo.bak")));
    ASSERT_TRUE(jo.open(QIODevice::ReadOnly));
    QByteArray bajt = jo.readAll();
    jo.close();
    // 4 KiB overwritten a third of the way in.
    const qsizetype hol = bajt.size() / 3 / 4096 * 4096;
    ASSERT_GT(bajt.size(), hol + 4096);
    // A fixed seed gives the same damage on every run.
    QRandomGenerator zaj(7);
    for (qsizetype i = 0; i < 4096; ++i)
        bajt[hol + i] = char(zaj.generate() & 0xff);
    QFile serult(QDir(mappa.path()).filePath(QStringLiteral("serult.bak")));
    ASSERT_TRUE(serult.open(QIODevice::WriteOnly));
    serult.write(bajt);
    serult.close();

    vallalat(QStringLiteral("Marad Kft."));
    const bool sqlite = GetParam() == ado::Engine::SQLite;
    // The live SQLite database file: the data source folder, the database name and ".sqlite".
    const QString elo = QDir(cn().dataSource()).filePath(db->name() + QStringLiteral(".sqlite"));
    const auto osszeg = [&] {
        QFile f(elo);
        // Empty when the file cannot be opened, as with PostgreSQL.
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    const QByteArray elotte = sqlite ? osszeg() : QByteArray();
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    visszatoltes(QStringLiteral("serult.bak"));
    // SQLite: refused by the check, before the question; PostgreSQL: by the
    // check when the damage is in the archive's table of contents, else by
    // the restore after the question.
    ASSERT_GE(boxes.boxes().size(), 1);
    if (sqlite) {
        EXPECT_EQ(boxes.boxes().size(), 1);
    }
    const ui::Message& hiba = boxes.boxes().last();
    EXPECT_EQ(hiba.title, QStringLiteral("Hiba!"));
    // The first line of the error names the file in quotes, and the text has at most two lines.
    EXPECT_TRUE(hiba.text.section(u'\n', 0, 0).contains(QStringLiteral("\"serult.bak\""))) << hiba.text.toStdString();
    EXPECT_LE(hiba.text.count(u'\n'), 1) << hiba.text.toStdString();
    if (sqlite) {
        // The live SQLite file is byte for byte unchanged.
        EXPECT_EQ(osszeg(), elotte);
    }
    EXPECT_EQ(vallalat(), QStringLiteral("Marad Kft."));
    EXPECT_EQ(cn().execute(QStringLiteral("select count(*) from kitoltes")).value(0).toInt(), 3000);
    EXPECT_FALSE(hivo.voltRestore);
    EXPECT_TRUE(master->isOpen() && master->isMaster());
    // The frame is enabled again after the failed restore.
    EXPECT_TRUE(w->fra->isEnabled());
}

// Here the dialog's connection is on the restored database itself rather than on master.
TEST_P(FrmBackupDb, RestoreWithTheDialogsConnectionOnTheDatabase)
{
    mentes(QStringLiteral("sajat"));
    vallalat(QStringLiteral("Közben Kft."));
    // As the database-selection form opens it: the connection on the database.
    auto sajat = cn().connectionTo(db->name());
    sajat->open();
    w->cnBackup = sajat.get();
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    visszatoltes(QStringLiteral("sajat.bak"));
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].title, QStringLiteral("Rendben")) << boxes.boxes()[1].text.toStdString();
    // The backup was taken before the change, so the restore brings back the company the test
    // database started with.
    EXPECT_EQ(vallalat(), QStringLiteral("Próba Kft."));
    EXPECT_TRUE(sajat->isOpen());
    // The connection survives the restore, still open on the same database.
    EXPECT_EQ(sajat->databaseName(), db->name());
}

// Instantiates these tests once for each engine.
VIDROL_ENGINES(FrmBackupDb);

} // namespace

#include "FrmBackupTest.moc"
