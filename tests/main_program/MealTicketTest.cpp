// The meal-ticket product's procedures on both engines: the takeover of the
// older program's dBase files, its clients, and the client import from a
// workbook of either format.

#include "MealTicketFixture.h"
#include "Scripted.h"

#include "TestDb.h"
#include "main_program/tools/frmExcelImport.h"
#include "platform/ado/Connection.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace mealtest;

class MealTicketTest : public testdb::DbTest {
protected:
    QList<QStringList> rows(const QString& sql)
    {
        QList<QStringList> out;
        const ado::Recordset rs = cn().execute(sql);
        for (const QVariantList& r : testdb::rowsOf(rs)) {
            QStringList l;
            for (const QVariant& v : r)
                l << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << l;
        }
        return out;
    }
    QList<QStringList> clients() { return rows("select kod, nev, arfajta, cim from e_ugyf order by kod"); }
    bool hasTable(const QString& t) { return cn().dialect().tableExists(cn(), t); }
    // The description of the procedure's failure ("" when it succeeded).
    QString failure(const QString& proc, const QVariantList& args = {})
    {
        try {
            cn().call(proc, ado::positional(args));
        } catch (const ado::Error& e) {
            return e.description();
        }
        return QString();
    }

    scripted::DataHome home;
};

TEST_P(MealTicketTest, ANewDatabaseHasNoneOfTheTables)
{
    for (const char* t : {"E_ARFAJTA", "e_ugyf", "E_PARAM", "r_e_ugyf"})
        EXPECT_FALSE(hasTable(t)) << t;
}

TEST_P(MealTicketTest, OldProgramFilesBecomeTheirTablesAsRead)
{
    writeOldProgram(mealticket::importFolder(), defaultClients(), {}, {"e_kat", "naplo"});
    ASSERT_EQ(failure("e_konverzio_csakdbf"), "");
    for (const QString& t : mealticket::dbfTables())
        EXPECT_TRUE(hasTable("r_" + t)) << t.toStdString();
    EXPECT_EQ(rows("select kod, nev, arfajta, cim from r_e_ugyf order by kod"),
              (QList<QStringList>{{"U001", "Árvíztűrő Tükörfúrógép Kft.", "N", "1051 Budapest, Fő utca 1."},
                                  {"U002", "Őri Ödön", "K", ""},
                                  {"U003", "Szabó Éva", "", "6720 Szeged"}}));
    EXPECT_EQ(rows("select jegykod, ertek, datum from r_e_jegy order by jegykod"),
              (QList<QStringList>{{"J1", "1250.50", "20240131"}, {"J2", "800.00", "20240229"}}));
    EXPECT_EQ(rows("select kod, megn from r_e_kat"), (QList<QStringList>{{"E_KA", "Étkező e_kat"}}));

    // A second takeover replaces the tables: nothing is doubled.
    writeOldProgram(mealticket::importFolder(), {{"X1", "Új ügyfél", "", ""}});
    ASSERT_EQ(failure("e_konverzio_csakdbf"), "");
    EXPECT_EQ(rows("select kod, nev from r_e_ugyf"), (QList<QStringList>{{"X1", "Új ügyfél"}}));
}

TEST_P(MealTicketTest, AMissingFolderOrFileIsNamedAndNothingChanges)
{
    EXPECT_TRUE(failure("e_konverzio_csakdbf").contains(mealticket::importFolder()));

    writeOldProgram(mealticket::importFolder());
    ASSERT_EQ(failure("e_konverzio_csakdbf"), "");
    // The clients changed, one later table missing: the run stops before
    // it writes, so the clients read before stay.
    writeOldProgram(mealticket::importFolder(), {{"X1", "Új ügyfél", "", ""}});
    QFile::remove(QDir(mealticket::importFolder()).filePath("naplo.dbf"));
    const QString d = failure("e_konverzio_csakdbf");
    EXPECT_TRUE(d.contains("naplo")) << d.toStdString();
    EXPECT_EQ(rows("select count(*) from r_e_ugyf"), (QList<QStringList>{{"3"}}));

    // A file that is not a dBase table.
    writeOldProgram(mealticket::importFolder());
    QFile f(QDir(mealticket::importFolder()).filePath("x_param.dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nem dBase");
    f.close();
    const QString d2 = failure("e_konverzio_csakdbf");
    EXPECT_TRUE(d2.contains("x_param")) << d2.toStdString();
}

TEST_P(MealTicketTest, ClientsTakenOverReplacingOrAppending)
{
    EXPECT_TRUE(failure("e_konverzio_torzs", {"I"}).contains("r_e_ugyf"));
    writeOldProgram(mealticket::importFolder());
    ASSERT_EQ(failure("e_konverzio_csakdbf"), "");

    // 'I' empties the clients first; the price types are added once.
    ASSERT_EQ(failure("e_konverzio_torzs", {"I"}), "");
    ASSERT_EQ(failure("e_konverzio_torzs", {"I"}), "");
    EXPECT_EQ(clients(), (QList<QStringList>{{"U001", "Árvíztűrő Tükörfúrógép Kft.", "N", "1051 Budapest, Fő utca 1."},
                                             {"U002", "Őri Ödön", "K", "<null>"},
                                             {"U003", "Szabó Éva", "<null>", "6720 Szeged"}}));
    EXPECT_EQ(rows("select kod from E_ARFAJTA order by kod"), (QList<QStringList>{{"K"}, {"N"}}));

    // 'N' appends; a code already there stops it, naming the code.
    const QString d = failure("e_konverzio_torzs", {"N"});
    EXPECT_TRUE(d.contains("U001")) << d.toStdString();
    EXPECT_EQ(clients().size(), 3);
    writeOldProgram(mealticket::importFolder(), {{"U004", "Kiss Anna", "D", ""}});
    ASSERT_EQ(failure("e_konverzio_csakdbf"), "");
    ASSERT_EQ(failure("e_konverzio_torzs", {"n"}), "");
    EXPECT_EQ(clients().size(), 4);
    EXPECT_EQ(rows("select kod from E_ARFAJTA order by kod"), (QList<QStringList>{{"D"}, {"K"}, {"N"}}));

    EXPECT_FALSE(failure("e_konverzio_torzs", {"X"}).isEmpty());
    // A client without a name stops the takeover.
    writeOldProgram(mealticket::importFolder(), {{"U005", "", "", ""}});
    ASSERT_EQ(failure("e_konverzio_csakdbf"), "");
    EXPECT_TRUE(failure("e_konverzio_torzs", {"I"}).contains("U005"));
    EXPECT_EQ(clients().size(), 4);
}

TEST_P(MealTicketTest, ImportErrorsStartWithTheirKeyText)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("jo.xlsx");
    writeXlsx(good, {headings(), {"100", "Első Ügyfél", "N", "Pécs"}});
    const QString noName = dir.filePath("nincsnev.xlsx");
    writeXlsx(noName, {{"Kód", "Árfajta"}, {"101", "N"}});
    const QString twice = dir.filePath("ketszer.xlsx");
    writeXlsx(twice, {headings(), {"200", "A", "", ""}, {"201", "B", "", ""}, {"200", "C", "", ""}});
    const QString badType = dir.filePath("arfajta.xlsx");
    writeXlsx(badType, {headings(), {"300", "D", "Z", ""}});
    const QString text = dir.filePath("szoveg.xlsx");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("Kód;Név\n1;x\n");
    t.close();
    const QString broken = dir.filePath("torott.xlsx");
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'));
    b.close();

    mealticket::ensureTable(cn(), *mealticket::table("E_ARFAJTA"));
    cn().execute("insert into E_ARFAJTA (kod, megn) values ('N', 'Normál')");
    cn().call("e_excelimport", ado::positional({good}));
    const struct {
        QString path;
        const char* key;
        const char* detail;
    } cases[] = {
        {"", mealticket::importerror::kNoPath, "elérési"},
        {"   ", mealticket::importerror::kNoPath, "elérési"},
        {dir.filePath("nincs.xls"), mealticket::importerror::kNotFound, "nincs.xls"},
        {dir.path(), mealticket::importerror::kNotFound, ""},
        {"relativ.xls", mealticket::importerror::kNotFound, "relativ.xls"},
        {text, mealticket::importerror::kFormat, "szoveg.xlsx"},
        {broken, mealticket::importerror::kFormat, "torott.xlsx"},
        {noName, mealticket::importerror::kFormat, "Név"},
        {good, mealticket::importerror::kDuplicate, "100"},
        {twice, mealticket::importerror::kDuplicate, "2. és 4. sor"},
        {badType, mealticket::importerror::kPriceType, "Z"},
    };
    for (const auto& c : cases) {
        const QString d = failure("e_excelimport", {c.path});
        EXPECT_TRUE(d.startsWith(QString::fromUtf8(c.key))) << c.path.toStdString() << ": " << d.toStdString();
        EXPECT_TRUE(d.contains(QString::fromUtf8(c.detail))) << d.toStdString();
    }
    // All rows or none: only the first workbook's client is there.
    EXPECT_EQ(clients(), (QList<QStringList>{{"100", "Első Ügyfél", "N", "Pécs"}}));
}

TEST_P(MealTicketTest, ImportsAnXlsxMadeByAWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ugyfelek.xlsx");
    // Columns in another order, an extra one, a blank row, a code with a
    // leading zero kept as text.
    writeXlsx(path, {{"Cím", "Név", "Megjegyzés", "Kód", "Árfajta"},
                     {"1051 Budapest, Fő utca 1.", "Árvíztűrő Tükörfúrógép Kft.", "x", "1001", ""},
                     {},
                     {"", "Őri Ödön", "", "007", ""}});
    ASSERT_EQ(failure("e_excelimport", {path}), "");
    EXPECT_EQ(clients(), (QList<QStringList>{{"007", "Őri Ödön", "<null>", "<null>"},
                                             {"1001", "Árvíztűrő Tükörfúrógép Kft.", "<null>", "1051 Budapest, Fő utca 1."}}));
}

TEST_P(MealTicketTest, ImportsTheXlsMadeByLibreOfficeAndTheShippedSample)
{
    ASSERT_TRUE(mealticket::ensureTable(cn(), *mealticket::table("E_ARFAJTA")));
    EXPECT_FALSE(mealticket::ensureTable(cn(), *mealticket::table("E_ARFAJTA")));
    cn().execute("insert into E_ARFAJTA (kod, megn) values ('N', 'Normál'), ('K', 'Kedvezményes')");
    const QString proba = QDir(testdb::sourceDir()).filePath("tests/main_program/data/ugyfelek_proba.xls");
    ASSERT_EQ(failure("e_excelimport", {proba}), "");
    EXPECT_EQ(clients(), (QList<QStringList>{{"007", "Árvíztűrő Tükörfúrógép Kft.", "N", "7621 Pécs, Király utca 3."},
                                             {"2024", "Őri Ödön", "<null>", "<null>"},
                                             {"A-12", "Lévai Ibolya", "K", "3300 Eger, Dobó tér 2."}}));
    const QString minta = QDir(testdb::sourceDir()).filePath("main_program/ugyfelek.xls");
    ASSERT_EQ(failure("e_excelimport", {minta}), "");
    EXPECT_EQ(clients().size(), 6);
    EXPECT_EQ(clients()[3], (QStringList{"1003", "Tóth Gáborné", "<null>", "9021 Győr, Baross Gábor út 12."}));
}

// The shipped sample keeps the "Árfajta" column with no code in it, so it
// imports into a company that has no price types yet.
TEST_P(MealTicketTest, TheShippedSampleImportsIntoANewCompany)
{
    const QString minta = QDir(testdb::sourceDir()).filePath("main_program/ugyfelek.xls");
    const QList<QStringList> lap = mealticket::readFirstSheet(minta).rows;
    ASSERT_FALSE(lap.isEmpty());
    EXPECT_EQ(lap.first(), (QStringList{"Kód", "Név", "Árfajta", "Cím"}));
    ASSERT_EQ(failure("e_excelimport", {minta}), "");
    EXPECT_EQ(clients(), (QList<QStringList>{{"1001", "Kovács János", "<null>", "1051 Budapest, Fő utca 1."},
                                             {"1002", "Szabó Éva", "<null>", "6720 Szeged, Kárász utca 5."},
                                             {"1003", "Tóth Gáborné", "<null>", "9021 Győr, Baross Gábor út 12."}}));
}

// FreeXL gives no formula results: a formula in a column that is taken
// over, or in the headings, refuses the workbook naming the cell, in a
// text the form shows as it is; one in another column is no matter. The
// same cells saved as .xlsx keep their results and are read.
TEST_P(MealTicketTest, AFormulaCellOfAnXlsIsRefusedNamingTheCell)
{
    QTemporaryDir dir;
    const QList<Cell> head{Cell::of("Kód"), Cell::of("Név"), Cell::of("Cím"), Cell::of("Megjegyzés")};
    const QList<Cell> first{Cell::of("K1"), Cell::of("Első Ügyfél"), Cell::of("Pécs"), Cell::of("")};
    const struct {
        const char* name;
        CellRows rows;
        const char* refusal;   // nullptr: imported
    } cases[] = {
        {"cim", {head, first, {Cell::of("K2"), Cell::of("Második"), Cell::formula("1051 Budapest, Fő utca 1.")}},
         "Az EXCEL fájl 3. sora, Cím oszlop: képlet; mentse értékként vagy .xlsx-ként."},
        {"kod", {head, first, {}, {Cell::formula(2024), Cell::of("Harmadik")}},
         "Az EXCEL fájl 4. sora, Kód oszlop: képlet; mentse értékként vagy .xlsx-ként."},
        {"csakkod", {head, first, {Cell::formula("K3")}},
         "Az EXCEL fájl 3. sora, Kód oszlop: képlet; mentse értékként vagy .xlsx-ként."},
        {"fejlec", {{Cell::of("Kód"), Cell::of("Név"), Cell::formula("Cím")}, first},
         "Az EXCEL fájl 1. sora, C oszlop: képlet; mentse értékként vagy .xlsx-ként."},
        {"megjegyzes", {head, {Cell::of("K1"), Cell::of("Első Ügyfél"), Cell::of("Pécs"), Cell::formula(5)}}, nullptr},
    };
    mealticket::ensureTable(cn(), *mealticket::table("e_ugyf"));
    for (bool small : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (small ? " (mini stream)" : ""));
            const QString xls = dir.filePath(QString::fromLatin1(c.name) + (small ? "_kicsi.xls" : ".xls"));
            writeXls(xls, c.rows, !small);
            cn().execute("delete from e_ugyf");
            const std::string d = failure("e_excelimport", {xls}).toStdString();
            if (!c.refusal) {
                EXPECT_EQ(d, "");
                EXPECT_EQ(clients(), (QList<QStringList>{{"K1", "Első Ügyfél", "<null>", "Pécs"}}));
                continue;
            }
            EXPECT_EQ(d, c.refusal);
            EXPECT_FALSE(tools::frmExcelImport::uzenet(QString::fromStdString(d)).has_value()) << d;
            EXPECT_EQ(clients(), QList<QStringList>{});
        }

    writeXlsxCells(dir.filePath("cim.xlsx"), cases[0].rows);
    cn().execute("delete from e_ugyf");
    ASSERT_EQ(failure("e_excelimport", {dir.filePath("cim.xlsx")}), "");
    EXPECT_EQ(clients(), (QList<QStringList>{{"K1", "Első Ügyfél", "<null>", "Pécs"},
                                             {"K2", "Második", "<null>", "1051 Budapest, Fő utca 1."}}));
}

VIDROL_ENGINES(MealTicketTest);

// A number shown as a date or a time reads from .xlsx as FreeXL gives it
// from .xls: the same cells written in both formats, built-in formats and
// format codes, quoted text and brackets that only look like dates.
TEST(WorkbookReader, DateCellsOfXlsxReadAsTheXlsGivesThem)
{
    const struct {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {45366, "#14", "2024-03-15"},
        {45366, "yyyy.mm.dd", "2024-03-15"},
        {45366, "mmmm d.", "2024-03-15"},
        {45366.4378425926, "yyyy-mm-dd hh:mm", "2024-03-15 10:30:30"},
        {45366.5, "#22", "2024-03-15 12:00:00"},
        {0.437673611111111, "hh:mm", "10:30:15"},
        {0.75, "#20", "18:00:00"},
        {45366.25, "[h]:mm", "06:00:00"},
        {1, "#14", "1900-01-01"},
        {60, "#14", "1900-02-29"},
        {61, "#14", "1900-03-01"},
        {45366, "", "45366"},
        {45366, "0", "45366"},
        {45366, "0 \"db\"", "45366"},
        {45366, "[Red]0", "45366"},
        {45366, "#,##0 \"Ft/hó\"", "45366"},
        {1234.5, "#,##0.00", "1234.5"},
    };
    CellRows rows;
    for (const auto& c : cases)
        rows << QList<Cell>{Cell::num(c.value, QString::fromUtf8(c.format))};
    QTemporaryDir dir;
    writeXls(dir.filePath("datumok.xls"), rows);
    writeXlsxCells(dir.filePath("datumok.xlsx"), rows);
    const mealticket::Worksheet xls = mealticket::readFirstSheet(dir.filePath("datumok.xls"));
    const mealticket::Worksheet xlsx = mealticket::readFirstSheet(dir.filePath("datumok.xlsx"));
    ASSERT_EQ(xls.rows.size(), std::size(cases));
    ASSERT_EQ(xlsx.rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].format) + " " + std::to_string(cases[i].value));
        EXPECT_EQ(xls.rows[i].value(0).toStdString(), cases[i].text);
        EXPECT_EQ(xlsx.rows[i].value(0).toStdString(), cases[i].text);
    }
}

} // namespace
