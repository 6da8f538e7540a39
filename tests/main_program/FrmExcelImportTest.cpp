// The client import form: its message table, its keys, real imports of
// both workbook formats on both engines, and the sample workbook.

#include "MealTicketFixture.h"
#include "Scripted.h"

#include "TestDb.h"
#include "main_program/tools/frmExcelImport.h"
#include "platform/settings/Settings.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace mealtest;
using tools::frmExcelImport;

// Tests the client import form against its static message lookup, its file-picker and opener
// hooks, and a ScriptedResponder that captures every message box instead of showing it. uzenet
// turns a raw error text into a Hungarian message when a table row matches and gives no value
// otherwise. The fixture installs a picker that records each title and filter and returns valasz,
// then builds and shows a fresh form. Each imports test runs a real workbook into the test
// database and checks the box text, title and icon, and the client count. VIDROL_ENGINES runs the
// fixture once per database engine.
TEST(FrmExcelImportMessages, FirstRowOfTheTableWins)
{
    // Rows 7 and 8 differ from rows 4 and 5 only in letter case and expect no message, so the
    // lookup is case-sensitive. Row 6 holds text from both row 2 and row 1 and expects row 1's
    // message, and the empty text matches nothing.
    const struct {
        const char* leiras;
        const char* uzenet;   // nullptr: shown as it is
    } cases[] = {
        {"Violation of PRIMARY KEY. Cannot insert duplicate key in object 'e_ugyf'.",
         "Az EXCEL fájlban lévő ügyfélkód már létezik!"},
        {"OLE DB error trace [Non-interface error]", "Adja meg az EXCEL fájl elérési útját!"},
        {"A Microsoft Jet adatbázis-kezelő nem találja a(z) 'x.xls' fájlt", "A megadott elérési úton nem található az EXCEL fájl!"},
        {"Could not process object 'Munka1$'.", "Az Excel fájl formátuma nem megfelelő!"},
        {"The INSERT conflicted ... table 'E_ARFAJTA', column 'kod'.", "Nem megfelelő árfajta kód van megadva az Excel fájlban!"},
        {"OLE DB error trace; Cannot insert duplicate key", "Az EXCEL fájlban lévő ügyfélkód már létezik!"},
        {"could not process object 'Munka1$'.", nullptr},
        {"TABLE 'E_ARFAJTA', COLUMN 'KOD'", nullptr},
        {"Az EXCEL fájl 3. sora: üres a Név.", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto u = frmExcelImport::uzenet(QString::fromUtf8(c.leiras));
        // value_or(QString()) turns a missing result into an empty string, so the comparison fails
        // with both texts printed and does not throw.
        if (c.uzenet)
            EXPECT_EQ(u.value_or(QString()), QString::fromUtf8(c.uzenet)) << c.leiras;
        else
            EXPECT_FALSE(u.has_value()) << c.leiras;
    }
}

class FrmExcelImportTest : public testdb::DbTest {
protected:
    // The base SetUp runs first so cn() is open before AktKapcsolat is pointed at it, which makes
    // the form import into the test database. An empty valasz from the picker stands for a
    // cancelled dialog.
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        Vidrol::allapot().AktKapcsolat = &cn();
        frmExcelImport::setFajlValaszto([this](QWidget*, const QString& cim, const QString& szuro) {
            cimek << cim;
            szurok << szuro;
            return valasz;
        });
        f = new frmExcelImport;
        f->show();
    }
    void TearDown() override
    {
        // The form is deleted before the hooks are cleared. The picker lambda captures this, and
        // the hooks are static, so leaving one installed would reach a destroyed fixture in a
        // later test.
        delete f;
        frmExcelImport::setFajlValaszto({});
        frmExcelImport::setMegnyito({});
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    int clientCount()
    {
        // A count taken before e_ugyf exists reads 0 instead of failing the query.
        if (!cn().dialect().tableExists(cn(), "e_ugyf"))
            return 0;
        return cn().execute("select count(*) from e_ugyf").value(0).toInt();
    }
    // The one box the last action showed.
    ui::Message box()
    {
        EXPECT_EQ(boxes.boxes().size(), 1);
        // value(0) yields a default Message when nothing was shown, so the size expectation
        // reports the fault without an out-of-range access. Clearing lets the next call see only
        // later boxes.
        const ui::Message m = boxes.boxes().value(0);
        boxes.clear();
        return m;
    }

    frmExcelImport* f = nullptr;
    ui::ScriptedResponder boxes;
    // The path the picker hands back; the tests set it before clicking Browse.
    QString valasz;
    QStringList cimek, szurok;
    // Written workbooks live here and are removed with the fixture.
    QTemporaryDir dir;
};

TEST_P(FrmExcelImportTest, ChosenWorkbookImportsOnceThenItsCodesExist)
{
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ügyféltörzs importálása..."));
    EXPECT_FALSE(f->cmdImport->isEnabled());
    EXPECT_EQ(f->txtPath->u_hossz(), 200);
    valasz = dir.filePath("ügyfelek.xlsx");
    // A headings() row and two clients; the second client has only a code and a name.
    writeXlsx(valasz, {headings(), {"1", "Első Ügyfél", "", "Pécs"}, {"2", "Második Ügyfél", "", ""}});

    QTest::mouseClick(f->cmdTalloz, Qt::LeftButton);
    EXPECT_EQ(cimek, QStringList{"Ügyfél törzs(EXCEL) tallózás"});
    EXPECT_EQ(szurok, QStringList{"Microsoft Excel (*.xls *.xlsx);;Minden fájl (*.*)"});
    EXPECT_EQ(f->txtPath->Text(), valasz);
    // The picked path alone enables Import, which was off with the path empty.
    ASSERT_TRUE(f->cmdImport->isEnabled());

    QTest::mouseClick(f->cmdImport, Qt::LeftButton);
    ui::Message m = box();
    EXPECT_EQ(m.title, QStringLiteral("cmdImport_Click()"));
    EXPECT_EQ(m.text, QStringLiteral("Az adatátvétel sikeres!"));
    EXPECT_EQ(m.icon, QMessageBox::Information);
    EXPECT_EQ(clientCount(), 2);
    EXPECT_TRUE(f->cmdImport->isEnabled());
    // A null override cursor means the busy cursor was restored after the import.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QTest::mouseClick(f->cmdImport, Qt::LeftButton);
    m = box();
    // A failure found in the message table shows with title ExcelImport and a warning icon, unlike
    // the success box. The count staying 2 shows that the second run added no rows.
    EXPECT_EQ(m.title, QStringLiteral("ExcelImport"));
    EXPECT_EQ(m.text, QStringLiteral("Az EXCEL fájlban lévő ügyfélkód már létezik!"));
    EXPECT_EQ(m.icon, QMessageBox::Warning);
    EXPECT_EQ(clientCount(), 2);

    // Cancelled: the path stays.
    valasz.clear();
    // Alt+L opens the picker again; with valasz empty it returns nothing and the earlier path is
    // kept.
    QTest::keyClick(f->txtPath, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(cimek.size(), 2);
    EXPECT_EQ(f->txtPath->Text(), dir.filePath("ügyfelek.xlsx"));
}

TEST_P(FrmExcelImportTest, TheLibreOfficeXlsImports)
{
    // E_ARFAJTA is created and given codes N and K before the sample is imported; three clients
    // result.
    mealticket::ensureTable(cn(), *mealticket::table("E_ARFAJTA"));
    cn().execute("insert into E_ARFAJTA (kod) values ('N'), ('K')");
    f->txtPath->setText(QDir(testdb::sourceDir()).filePath("tests/main_program/data/ugyfelek_proba.xls"));
    ASSERT_TRUE(f->cmdImport->isEnabled());
    QTest::mouseClick(f->cmdImport, Qt::LeftButton);
    EXPECT_EQ(box().text, QStringLiteral("Az adatátvétel sikeres!"));
    EXPECT_EQ(clientCount(), 3);
}

TEST_P(FrmExcelImportTest, AltKeysAndTheServersOwnText)
{
    // A missing file: the button stays off, Alt+I still imports.
    f->txtPath->setText(dir.filePath("nincs.xls"));
    EXPECT_FALSE(f->cmdImport->isEnabled());
    QTest::keyClick(f->txtPath, Qt::Key_I, Qt::AltModifier);
    ui::Message m = box();
    EXPECT_EQ(m.title, QStringLiteral("ExcelImport"));
    EXPECT_EQ(m.text, QStringLiteral("A megadott elérési úton nem található az EXCEL fájl!"));
    EXPECT_TRUE(f->cmdImport->isEnabled());

    f->txtPath->setText(QString());
    QTest::keyClick(f->cmdMegnez, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(box().text, QStringLiteral("Adja meg az EXCEL fájl elérési útját!"));

    // With Shift or Ctrl as well, or without Alt: nothing.
    QTest::keyClick(f->txtPath, Qt::Key_I, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(f->txtPath, Qt::Key_I, Qt::AltModifier | Qt::ControlModifier);
    QTest::keyClick(f->txtPath, Qt::Key_L, Qt::ControlModifier);
    // Only Alt alone triggers: no box and no picker call came from the other three key presses.
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(cimek.isEmpty());

    // A fault the table does not know: the server's text, critical.
    const QString ures = dir.filePath("uresnev.xlsx");
    // A client with code 5 and an empty name. The table has no row for this error, so the server's
    // text is shown critical under cmdImport_Click(), and nothing is inserted.
    writeXlsx(ures, {headings(), {"5", "", "", ""}});
    f->txtPath->setText(ures);
    QTest::keyClick(f->txtPath, Qt::Key_I, Qt::AltModifier);
    m = box();
    EXPECT_EQ(m.title, QStringLiteral("cmdImport_Click()"));
    EXPECT_EQ(m.icon, QMessageBox::Critical);
    EXPECT_TRUE(m.text.contains(QStringLiteral("üres a Név"))) << m.text.toStdString();
    EXPECT_EQ(clientCount(), 0);
}

TEST_P(FrmExcelImportTest, TheSampleOpensAsAReadOnlyCopy)
{
    QTemporaryDir program;
    // An empty program folder holds no sample, so the first click reports it.
    Vidrol::setProgramMappa(program.path());
    QTest::mouseClick(f->cmdMegnez, Qt::LeftButton);
    EXPECT_TRUE(box().text.contains(QStringLiteral("Nem található a minta munkafüzet")));

    QFile::copy(QDir(testdb::sourceDir()).filePath("main_program/ugyfelek.xls"), frmExcelImport::mintaFajl());
    // The opener must receive the program path stored under Vidroldllproj/Startup/Excel_utvonal.
    settings::save("Vidroldllproj", "Startup", "Excel_utvonal", "/usr/bin/tablazat");
    QString program_, fajl;
    bool sikerul = true;
    frmExcelImport::setMegnyito([&](const QString& p, const QString& x) {
        program_ = p;
        fajl = x;
        return sikerul;
    });
    EXPECT_EQ(f->cmdMegnez->shortcut(), QKeySequence(Qt::ALT | Qt::Key_M));
    QTest::mouseClick(f->cmdMegnez, Qt::LeftButton);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(program_, QStringLiteral("/usr/bin/tablazat"));
    ASSERT_TRUE(QFileInfo(fajl).isFile());
    // Comparing canonical paths proves that the opened file is a separate copy, even through
    // links. The copy lacks owner write permission and matches the sample's size.
    EXPECT_NE(QFileInfo(fajl).canonicalFilePath(), QFileInfo(frmExcelImport::mintaFajl()).canonicalFilePath());
    EXPECT_FALSE(QFile::permissions(fajl) & QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(fajl).size(), QFileInfo(frmExcelImport::mintaFajl()).size());

    sikerul = false;
    QTest::mouseClick(f->cmdMegnez, Qt::LeftButton);
    // When the opener reports failure, the box names the copy's path.
    EXPECT_TRUE(box().text.contains(fajl));
    settings::remove("Vidroldllproj", "Startup", "Excel_utvonal");
}

VIDROL_ENGINES(FrmExcelImportTest);

} // namespace
