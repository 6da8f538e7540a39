/*
 * Tests the grid export to a SpreadsheetML file. Toltx::ExportToXML writes the grid's cells to
 * excelexp.xls in a vidrol-export folder under XDG_RUNTIME_DIR and hands the file to an opener.
 * The fixture points the runtime folder and the settings store at temporary folders, sets the
 * Hungarian locale, and replaces the opener with a lambda that records program and file and
 * returns megnyithato, so no program runs. The three columns are described with only the middle
 * one numeric, and the cells mix blanks, markup characters, text outside the code page and a
 * control character. The checks compare the file with a stored copy and cover the mouse trigger, a
 * refused folder, number cleanup, the encoding helpers and an optional LibreOffice read-back.
 */
#include "GridHost.h"
#include "TestDb.h"

#include "asset_library/grid_editor/SpreadsheetMl.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QChar kNbsp(0x00A0);

// A 3 x 4 grid (1 fixed row): text, number and text columns.
struct Export : ::testing::Test {
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        // The export folder is made under this variable, so each test writes inside its own
        // temporary folder.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        settings::setStoreFolder(store.path());
        // The recorded entry is program|file. It has an empty program when none is configured, as
        // the expected u'|' + fajl() shows.
        spreadsheetml::setMegnyito([this](const QString& program, const QString& file) {
            megnyitva << program + u'|' + file;
            return megnyithato;
        });
        t = std::make_unique<Toltx>();
        host.setWindowTitle(QStringLiteral("Tartozékok"));
        t->HivoForm = &host;
        host.fill(4, 3);
        t->setA_GridRef(host.grid);
        // Only column 1 is described with kind n, which makes the export treat it as a number
        // column.
        t->OszlopLeiras(0, -1, 0, "s", 30, 0);
        t->OszlopLeiras(1, -1, 0, "n", 9, 2);
        t->OszlopLeiras(2, -1, 0, "s", 30, 0);
        // Row 0 holds the headers. The other rows mix leading blanks, & and <, a no-break space,
        // characters outside the 8-bit code page, empty cells and a control character.
        const QStringList cells = {
            "  Név ",        "Összeg",                     "Megjegyzés",
            "Árvíztűrő & <b>", QStringLiteral("1") + kNbsp + "234,5", "Š ž „idézet” – 5 €",
            "日本 ő",         "",                           "a\x01z",
            "1 234,5",       "nem szám",                   "",
        };
        // i / 3 gives the row and i % 3 the column, so i = 4 goes to row 1, column 1.
        for (int i = 0; i < cells.size(); ++i)
            host.grid->setTextMatrix(i / 3, i % 3, cells[i]);
        // pont divides these widths by 20, so 960 becomes 48 and 1230 becomes 61.5.
        host.grid->setColWidth(0, 960);
        host.grid->setColWidth(1, 1230);
        host.grid->setColWidth(2, 2000);
    }
    void TearDown() override
    {
        // Removes the recording opener so later tests never call into this fixture's lambda.
        spreadsheetml::setMegnyito({});
        t.reset();
        qunsetenv("XDG_RUNTIME_DIR");
        QLocale::setDefault(QLocale::c());
    }
    QString fajl() const { return runtime.filePath("vidrol-export/excelexp.xls"); }
    QByteArray tartalom() const
    {
        QFile f(fajl());
        // A missing or unreadable file reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir runtime, store;
    GridHost host;
    std::unique_ptr<Toltx> t;
    QStringList megnyitva;
    bool megnyithato = true;
    ui::ScriptedResponder boxes;
};

TEST_F(Export, TheFileIsByteExactAndOpensInTheDefaultProgram)
{
    t->ExportToXML();
    // The stored expected file, so any change in the output's bytes fails this test.
    QFile vart(testdb::sourceDir() + "/tests/asset_library/grid_editor/data/export_3x4.xls");
    ASSERT_TRUE(vart.open(QIODevice::ReadOnly));
    EXPECT_EQ(tartalom(), vart.readAll());
    EXPECT_EQ(megnyitva, QStringList({u'|' + fajl()}));
    EXPECT_EQ(host.windowTitle(), "Tartozékok");
    // After the export, drawing is switched back on and the window title is as before.
    EXPECT_TRUE(host.grid->Redraw());
    // 0x0077 masks the group and other permission bits, so the folder must be accessible to its
    // owner only.
    EXPECT_EQ(QFileInfo(runtime.filePath("vidrol-export")).permissions() & 0x0077, 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(Export, TheConfiguredProgramGetsTheFileAndOnlyCtrlAloneWithTheRightButtonExports)
{
    // A configured program replaces the empty program in the recorded call.
    settings::save("Vidroldllproj", "Startup", "Excel_utvonal", "/usr/bin/true");
    // None of these pairs exports: button 2 with shift 3 or 0, and buttons 1 and 4 with shift 2.
    for (auto [button, shift] : {std::pair{2, 3}, {2, 0}, {1, 2}, {4, 2}})
        emit host.grid->MouseDown(qint16(button), qint16(shift), 0, 0);
    EXPECT_TRUE(megnyitva.isEmpty());
    EXPECT_FALSE(QFile::exists(fajl()));
    emit host.grid->MouseDown(2, 2, 0, 0);
    EXPECT_EQ(megnyitva, QStringList({"/usr/bin/true|" + fajl()}));
}

// No program and no desktop to open the file: the file stays, and the
// operator is told so and where it is.
TEST_F(Export, AFileNothingCanOpenIsToldWithItsPlace)
{
    // The opener reports failure. The file stays, and one message gives its path.
    megnyithato = false;
    t->ExportToXML();
    EXPECT_EQ(megnyitva, QStringList({u'|' + fajl()}));
    EXPECT_FALSE(tartalom().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Üzenet");
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith("Az exportált táblázatot nem sikerült megnyitni"));
    EXPECT_TRUE(boxes.boxes()[0].text.endsWith(fajl()));
    EXPECT_EQ(host.windowTitle(), "Tartozékok");
}

TEST_F(Export, AFolderThatIsNotTheUsersOwnIsRefusedAndNothingOpens)
{
    QTemporaryDir masik;
    // The export folder is made a symbolic link to a folder elsewhere, and the export refuses it
    // before writing anything there.
    ASSERT_TRUE(QFile::link(masik.path(), runtime.filePath("vidrol-export")));
    t->ExportToXML();
    EXPECT_TRUE(megnyitva.isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    EXPECT_TRUE(boxes.boxes()[0].text.contains("nem a felhasználó saját mappája"));
    EXPECT_EQ(host.windowTitle(), "Tartozékok");
    EXPECT_TRUE(QDir(masik.path()).isEmpty());
}

// A number column's cell loses the locale's grouping and ordinary blanks
// (as an operator types "1 234,50"); what then is no number stays text.
TEST_F(Export, ANumberColumnDropsGroupingAndOrdinaryBlanks)
{
    // Each pair is a cell typed into column 1 and the Data element expected for it in the file.
    const std::pair<QString, QByteArray> cases[] = {
        {"1 234,50", "Number\">1234.50<"},
        {"1" + QString(kNbsp) + "234 567,5", "Number\">1234567.5<"},
        {" -12 ", "Number\">-12<"},
        {"1 2a", "String\">1 2a<"},
    };
    // One header row plus one row for each case.
    host.grid->setRows(1 + int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i)
        host.grid->setTextMatrix(i + 1, 1, cases[i].first);
    t->ExportToXML();
    const QByteArray file = tartalom();
    // Each cell stands on its own line, between CR LF pairs and after two spaces of indent.
    for (const auto& [cell, written] : cases)
        EXPECT_TRUE(file.contains("\r\n  <Cell><Data ss:Type=\"" + written + "/Data></Cell>\r\n"))
            << cell.toStdString();
}

TEST(SpreadsheetMl, WidthsInPointsAndCharactersOutsideTheCodePage)
{
    EXPECT_EQ(spreadsheetml::pont(960), "48");
    EXPECT_EQ(spreadsheetml::pont(1230), "61.5");
    EXPECT_EQ(spreadsheetml::pont(0), "0");
    // Only & and < are escaped, and > stays as it is.
    EXPECT_EQ(spreadsheetml::szoveg("A&B<c>"), "A&amp;B&lt;c>");
    // Characters the code page has become single bytes, U+263A becomes a hexadecimal character
    // reference, U+001A is dropped and the tab is kept.
    EXPECT_EQ(spreadsheetml::szoveg(QString::fromUtf8("őű€ć") + QChar(0x263A) + QChar(0x1A) + u'\t'),
              QByteArray("\xF5\xFB\x80\xE6&#x263A;\t"));
}

// LibreOffice reads the export back as the grid shows it.
TEST_F(Export, LibreOfficeReadsTheExportAsTheGridShowsIt)
{
    // Runs only when soffice is on the path. On CI, a missing soffice fails the test instead of
    // skipping it.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        const QString ci = qEnvironmentVariable("CI").toLower();
        if (ci == "true" || ci == "1" || ci == "yes")
            FAIL() << "soffice is missing";
        GTEST_SKIP() << "soffice is missing";
    }
    // A number typed with an ordinary blank as its grouping.
    host.grid->setTextMatrix(2, 1, "1 234,50");
    // The export must be written before soffice can convert it.
    t->ExportToXML();
    QTemporaryDir profil, ki;
    QProcess p;
    // A fresh profile folder keeps the headless run apart from other LibreOffice settings and
    // instances.
    p.start(soffice, {"--headless", "--norestore", "-env:UserInstallation=" + QUrl::fromLocalFile(profil.path()).toString(),
                      "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", ki.path(), fajl()});
    // Waits up to 300000 ms, that is five minutes.
    ASSERT_TRUE(p.waitForFinished(300000)) << "soffice did not finish";
    QFile csv(ki.filePath("excelexp.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    // Empty lines are dropped, so four lines mean one per grid row.
    const QStringList sorok = QString::fromUtf8(csv.readAll()).split("\n", Qt::SkipEmptyParts);
    ASSERT_EQ(sorok.size(), 4);
    EXPECT_EQ(sorok[0].trimmed(), "\"Név\",\"Összeg\",\"Megjegyzés\"");
    // The blanks around Név are gone, and the number typed with a no-break space reads back as
    // 1234.5.
    EXPECT_EQ(sorok[1].trimmed(), "\"Árvíztűrő & <b>\",1234.5,\"Š ž „idézet” – 5 €\"");
    // LibreOffice 7.4 misreads a character reference in an 8-bit file, so
    // only the cells within the code page are compared on this row.
    EXPECT_TRUE(sorok[2].trimmed().endsWith(" ő\",1234.5,\"az\"")) << sorok[2].toStdString();
    // In a text column the same typed number stays text, and the empty last cell leaves nothing
    // after the final comma.
    EXPECT_EQ(sorok[3].trimmed(), "\"1 234,5\",\"nem szám\",");
}

} // namespace
