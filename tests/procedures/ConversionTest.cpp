// Taking over the older program's dBase files: a small fixture written with
// shapelib, in code page 852 as that program wrote its texts.

#include "../asset_library/period/PeriodFixture.h"

#include "platform/ado/Error.h"
#include "platform/components/TorzsKarbantarto.h"
#include "platform/money/Money.h"
#include "platform/server/OpeningBalances.h"
#include "procedures/Conversion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <shapefil.h>

using namespace periodtest;
using server::period::decodeCp852;
using server::period::encodeCp852;

namespace {

// Column layout passed to shapelib's DBFAddField: name, dBase type, total width and the digits
// after the point, so a double with width 15 and 2 decimals holds values such as 3650000.00.
struct Field {
    const char* name;
    DBFFieldType type;
    int width;
    int decimals;
};

// Values: QString (text, also written into numeric fields as typed), a
// number, or a QDate; an invalid QVariant leaves the field empty.
void writeDbf(const QString& path, const QList<Field>& fields, const QList<QVariantList>& rows)
{
    // QFile::encodeName turns the path into the local file system's 8-bit form that shapelib's C
    // API expects; a null handle stops the helper before any field is added.
    DBFHandle h = DBFCreate(QFile::encodeName(path).constData());
    ASSERT_NE(h, nullptr) << path.toStdString();
    // Fields are added in list order, so column i of a row lines up with fields[i] when the values
    // are written.
    for (const Field& f : fields)
        ASSERT_GE(DBFAddField(h, f.name, f.type, f.width, f.decimals), 0) << f.name;
    // Rows are written in order from record 0. Each field is filled from the row's value at the
    // same index, and values beyond the field count are never read.
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < fields.size(); ++i) {
            // QList::value gives an invalid QVariant past the end of a shorter row, so trailing
            // fields that a row leaves out are written as empty.
            const QVariant v = rows[r].value(i);
            if (!v.isValid())
                DBFWriteNULLAttribute(h, r, i);
            else if (v.typeId() == QMetaType::QDate)   // shapelib writes a date field as its yyyymmdd number
                DBFWriteIntegerAttribute(h, r, i, v.toDate().toString("yyyyMMdd").toInt());
            else if (v.typeId() == QMetaType::QString)
                DBFWriteStringAttribute(h, r, i, encodeCp852(v.toString()).constData());
            else
                DBFWriteDoubleAttribute(h, r, i, v.toDouble());
        }
    // Closing the handle writes the header and the record count; until then the file cannot be
    // read back.
    DBFClose(h);
}

// The full asset file layout used by writeVidrol. Every field name is at most ten characters,
// since dBase allows no more; BRUTTO_EGY uses all ten.
const QList<Field> kVidrolFields{{"LELTSZ", FTString, 15, 0},  {"NEV", FTString, 50, 0},     {"FSZ", FTString, 8, 0},
                                 {"KTGFSZ", FTString, 8, 0},   {"BRUTTO", FTDouble, 15, 2},  {"BRUTTO_EGY", FTDouble, 15, 2},
                                 {"MARADVANY", FTDouble, 15, 2}, {"ECSKULCS", FTDouble, 7, 3}, {"ADOKULCS", FTDouble, 7, 3},
                                 {"ECS", FTDouble, 15, 2},     {"ECSADO", FTDouble, 15, 2},  {"AKTDAT", FTDate, 8, 0},
                                 {"REGIMEZO", FTString, 10, 0}};

// Each test gets a fresh database from DbTest and its own temporary folder, which the tests fill
// with dBase files before calling the conversion procedure on that folder.
class ConversionTest : public testdb::DbTest {
public:
    // The base SetUp must run first so the database is ready before t_param is changed.
    void SetUp() override
    {
        DbTest::SetUp();
        // An unusable temporary folder aborts the test here rather than failing later with
        // confusing file errors.
        ASSERT_TRUE(dir.isValid());
        // Kept as a plain string so tests can pass it, or it with a trailing slash, straight to
        // the procedure.
        folder = dir.path();
        // A company open in the year the files are of.
        cn().execute("update t_param set akt_ev=2022");
    }

    // Two assets cover both dating cases. R-001 was activated in 2015, before the year, and R-002
    // on 2022-03-15, within it; R-002 also has a residual value of 10000. The accented names check
    // the code page 852 round trip.
    void writeVidrol(const QString& name = "vidrol.dbf")
    {
        writeDbf(dir.filePath(name), kVidrolFields,
                 {{QString("R-001"), QString("Őrlőgép"), QString("131"), QString("571"), 3650000, 0, 0, 10, 20, 1825000, 2000000,
                   QDate(2015, 5, 10), QString("x")},
                  {QString("R-002"), QString("ÁRVÍZTŰRŐ tükörfúrógép"), QString("131"), QString("571"), 100000, 0, 10000, 25,
                   25, 0, 0, QDate(2022, 3, 15), QString("y")}});
    }
    // Without a last run: no ECSDAT field.
    void writeParam(int aktEv = 2022, const QDate& ecsdat = QDate(2021, 12, 31))
    {
        // An invalid date leaves out the ECSDAT column altogether, so the file carries only the
        // open year, as for a company that has never had a run.
        if (!ecsdat.isValid())
            writeDbf(dir.filePath("param.dbf"), {{"AKT_EV", FTInteger, 4, 0}}, {{aktEv}});
        else
            writeDbf(dir.filePath("param.dbf"), {{"AKT_EV", FTInteger, 4, 0}, {"ECSDAT", FTDate, 8, 0}},
                     {{aktEv, ecsdat}});
    }
    // Three movement codes, one for each handling tested later: 45 is new, 70 is expected to take
    // over an existing row, and 99 has its type read from the file.
    void writeMozgas()
    {
        writeDbf(dir.filePath("mozgas.dbf"),
                 {{"MN", FTString, 2, 0}, {"MNEV", FTString, 50, 0}, {"BTIP", FTString, 1, 0}, {"BTO_ELOJEL", FTInteger, 2, 0}},
                 {{QString("45"), QString("Bővítés régi kóddal"), QString("4"), 1},
                  {QString("70"), QString("Adatmódosítás (régi)"), QString("7"), 0},
                  {QString("99"), QString("Régi écs"), QString("1"), 1}});
    }
    // With withName false the file lacks MEGN. The second value of each row is then never written,
    // because the loop in writeDbf runs only over the declared fields.
    void writeSzerv(bool withName = true)
    {
        QList<Field> f{{"SZERV", FTString, 5, 0}};
        if (withName)
            f << Field{"MEGN", FTString, 50, 0};
        writeDbf(dir.filePath("szerv.dbf"), f, {{QString("10"), QString("Gyártás")}, {QString("20"), QString("Értékesítés")}});
    }

    // Each flag is a one-character string, "1" to also take over param.dbf, mozgas.dbf or
    // szerv.dbf respectively. The assets are always taken over. ev is the year the opening items
    // are meant for.
    QList<ado::Recordset> convert(const QString& path, const QString& paramok = "0", const QString& mozgasok = "0",
                                  const QString& szerv = "0", int ev = 2022)
    {
        // Arguments go in the procedure's positional order, with the folder last. A refusal
        // reaches the caller as an ado::Error, which the tests catch to read its description.
        return cn().call("T_konvertalo_dos_sajat", ado::positional({ev, 1, paramok, mozgasok, szerv, path}));
    }

    // Reads the first column of the first row as an int. It serves for counts and also for single
    // values such as akt_ev.
    int count(const char* sql) { return cn().execute(QString::fromUtf8(sql)).value(0).toInt(); }

    // QTemporaryDir deletes the folder and its files when the fixture is destroyed, so the tests
    // leave nothing on disk.
    QTemporaryDir dir;
    QString folder;
};

TEST_P(ConversionTest, TakesOverAssetsAsOpeningItemsAndTheCodeTables)
{
    // All four files are written so that all three flags can be set together.
    writeVidrol();
    writeParam();
    writeMozgas();
    writeSzerv();
    // Starting from 2021 with no last run date makes the effect of param.dbf visible: afterwards
    // akt_ev must be 2022 and ecsdat 2021-12-31, as written by writeParam's defaults.
    cn().execute("update t_param set akt_ev=2021, ecsdat=null");
    const QList<ado::Recordset> result = convert(folder, "1", "1", "1");
    ASSERT_EQ(result.size(), 1);
    // The single result set reports how many assets were taken over, here the two rows of
    // vidrol.dbf.
    EXPECT_EQ(result[0].value("eszkozok").toInt(), 2);

    const ado::Recordset assets = cn().execute("select id, leltsz, nev, aktdat from t_vidrol order by leltsz");
    ASSERT_EQ(assets.recordCount(), 2);
    EXPECT_EQ(assets.at(0, 2).toString(), QString("Őrlőgép"));
    EXPECT_EQ(assets.at(1, 2).toString(), QString("ÁRVÍZTŰRŐ tükörfúrógép"));
    // AKTDAT was written as the number 20150510 and must come back as a date.
    EXPECT_EQ(assets.at(0, 3).toDate(), QDate(2015, 5, 10));

    const ado::Recordset items = cn().execute(
        "select leltsz, mn, datum, brutto, maradvany, ecs, ecsado, ecskulcs, menny, fsz from t_forgalom order by leltsz");
    ASSERT_EQ(items.recordCount(), 2);
    const QVariantList first = items.row(0), second = items.row(1);
    // The opening items use movement code "01", whatever codes the file holds.
    EXPECT_EQ(first[1].toString(), "01");
    // R-001's 2015 activation lies before the open year 2022, so its item is dated 2022-01-01.
    // R-002, activated 2022-03-15, keeps that date.
    EXPECT_EQ(first[2].toDate(), QDate(2022, 1, 1));     // activated earlier: the opening day
    EXPECT_EQ(second[2].toDate(), QDate(2022, 3, 15));   // activated during the year: that day
    EXPECT_EQ(forints(first[3]), 3650000);
    EXPECT_EQ(forints(first[5]), 1825000);
    EXPECT_EQ(forints(first[6]), 2000000);
    EXPECT_EQ(forints(second[4]), 10000);
    // One piece per asset, since the file has no quantity field.
    EXPECT_EQ(forints(first[8]), 1);
    EXPECT_EQ(first[9].toString(), "131");

    EXPECT_EQ(count("select akt_ev from t_param"), 2022);
    EXPECT_EQ(cn().execute("select ecsdat from t_param").value(0).toDate(), QDate(2021, 12, 31));
    EXPECT_EQ(cn().execute("select mnev from t_mozgas where mn='45'").value(0).toString(), QString("Bővítés régi kóddal"));
    EXPECT_EQ(cn().execute("select mnev from t_mozgas where mn='70'").value(0).toString(), QString("Adatmódosítás (régi)"));
    // Only one "70" row may exist afterwards, so the file's name replaced the existing row instead
    // of adding a second one.
    EXPECT_EQ(count("select count(*) from t_mozgas where mn='70'"), 1);
    // The file gives type "1" for code 99, yet the stored type is expected to be "9".
    EXPECT_EQ(cn().execute("select btip from t_mozgas where mn='99'").value(0).toString(), "9");
    EXPECT_EQ(cn().execute("select megn from x_szerv where szerv='20'").value(0).toString(), QString("Értékesítés"));

    // The first run depreciates the opening values from the opening day.
    Register reg(cn());
    const qint64 run = reg.run(QDate(2022, 3, 31));
    // The expected figures match 3650000 × 10% × 90/365 = 90000 and 3650000 × 20% × 90/365 =
    // 180000, taking 90 days from 2022-01-01 to 2022-03-31.
    EXPECT_EQ(reg.posted(run, assets.at(0, 0).toLongLong()), (Tracks{90000, 180000, 0}));
    // Over the 17 days from 2022-03-15 to 2022-03-31 these match (100000 − 10000) × 25% × 17/365 ≈
    // 1048 on the first track and 100000 × 25% × 17/365 ≈ 1164 on the second.
    EXPECT_EQ(reg.posted(run, assets.at(1, 0).toLongLong()), (Tracks{1048, 1164, 0}));
}

TEST_P(ConversionTest, FilesInCapitalsAndNoFlagsTakeOverOnlyTheAssets)
{
    // An upper-case file name must still be found, and the folder is passed with a trailing slash.
    writeVidrol("VIDROL.DBF");
    writeSzerv();
    // Counts are taken before the call because szerv.dbf exists but its flag stays "0", so x_szerv
    // and akt_ev must not change.
    const int szervBefore = count("select count(*) from x_szerv");
    const int aktEv = count("select akt_ev from t_param");
    convert(folder + "/");
    EXPECT_EQ(count("select count(*) from t_vidrol"), 2);
    EXPECT_EQ(count("select count(*) from x_szerv"), szervBefore);
    EXPECT_EQ(count("select akt_ev from t_param"), aktEv);
}

// Every refusal must name the faulty file by its full path, carry the expected text and leave the
// register and the code tables as they were.
TEST_P(ConversionTest, AFaultyFileIsNamedAndNothingIsTakenOver)
{
    // One refusal scenario. prepare writes the files, flags give the three take-over switches as
    // one string such as "100", and says may hold %1 for the file path.
    struct Case {
        const char* what;
        std::function<void(ConversionTest&)> prepare;
        const char* flags;        // paramok, mozgasok, szerv
        const char* file;         // named in the message
        const char* says;
    };
    // Most cases write only vidrol.dbf with the flags "000". The param, mozgas and szerv cases set
    // their flags so that the file in question is read.
    const Case cases[] = {
        {"missing parameter file", [](ConversionTest& t) { t.writeVidrol(); }, "100", "param.dbf", "Hiányzik a fájl"},
        {"not a dBase file",
         [](ConversionTest& t) {
             QFile f(t.dir.filePath("vidrol.dbf"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("this is no dBase file");
         },
         "000", "vidrol.dbf", "dBase"},
        {"required field missing",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"), {{"NEV", FTString, 50, 0}, {"BRUTTO", FTDouble, 15, 2}},
                      {{QString("Gép"), 1000}});
         },
         "000", "vidrol.dbf", "LELTSZ"},
        {"a number that is not one",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTString, 15, 0}},
                      {{QString("X-1"), QString("Gép"), QString("100")}, {QString("X-2"), QString("Gép"), QString("száz")}});
         },
         "000", "vidrol.dbf", "2. rekord, BRUTTO"},
        {"an amount finer than a fillér",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTString, 20, 0}},
                      {{QString("X-1"), QString("Gép"), QString("100.50")}, {QString("X-2"), QString("Gép"), QString("100.005")}});
         },
         "000", "vidrol.dbf", "legfeljebb 2 tizedesjegy"},
        {"an amount beyond the column",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTString, 20, 0}},
                      {{QString("X-1"), QString("Gép"), QString("12345678901234567")}});
         },
         "000", "vidrol.dbf", "túl nagy szám"},
        {"an amount beyond 15 significant digits",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTString, 20, 0}},
                      {{QString("X-1"), QString("Gép"), QString("9999999999999.99")},
                       {QString("X-2"), QString("Gép"), QString("10000000000000.00")}});
         },
         "000", "vidrol.dbf",
         "túl nagy szám (legfeljebb 9 999 999 999 999,99) (%1, 2. rekord, BRUTTO mező).\n"
         "Egy szám kívül esik a megengedett tartományon."},
        {"1e30, too large as the posting calls it",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTString, 20, 0}},
                      {{QString("X-1"), QString("Gép"), QString("1e30")}});
         },
         "000", "vidrol.dbf",
         "Hibás szám: \"1e30\", túl nagy szám (legfeljebb 9 999 999 999 999,99) (%1, 1. rekord, BRUTTO mező).\n"
         "Egy szám kívül esik a megengedett tartományon."},
        // Not the amount limit for a rate or a whole number.
        {"1e30 as a rate",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTString, 20, 0},
                       {"ECSKULCS", FTString, 10, 0}},
                      {{QString("X-1"), QString("Gép"), QString("100"), QString("1e30")}});
         },
         "000", "vidrol.dbf",
         "Hibás szám: \"1e30\", túl nagy szám (legfeljebb 4 egész jegy) (%1, 1. rekord, ECSKULCS mező)"},
        {"1e30 as the year",
         [](ConversionTest& t) {
             t.writeVidrol();
             writeDbf(t.dir.filePath("param.dbf"), {{"AKT_EV", FTString, 10, 0}}, {{QString("1e30")}});
         },
         "100", "param.dbf", "Hibás szám: \"1e30\", túl nagy szám (%1, 1. rekord, AKT_EV mező)"},
        {"a negative gross value",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTDouble, 15, 2}},
                      {{QString("X-1"), QString("Gép"), 5000}, {QString("X-2"), QString("Gép"), -5000}});
         },
         "000", "vidrol.dbf", "A(z) Bruttó érték (%1, 2. rekord, BRUTTO mező) nem lehet negatív: -5000"},
        {"a rate of 500 %",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTDouble, 15, 2},
                       {"ECSKULCS", FTDouble, 7, 3}},
                      {{QString("X-1"), QString("Gép"), 5000, 500}});
         },
         "000", "vidrol.dbf", "A(z) Écs.kulcs (számvitel) (%1, 1. rekord, ECSKULCS mező) 0 és 100 között lehet: 500"},
        {"depreciation above the gross value",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTDouble, 15, 2},
                       {"ECS", FTDouble, 15, 2}},
                      {{QString("X-1"), QString("Gép"), 1000, 1000}, {QString("X-2"), QString("Gép"), 1000, 1001}});
         },
         "000", "vidrol.dbf", "egyenlege a mozgás után (1 001) nem lehet nagyobb, mint a(z) Bruttó érték "
                              "egyenlege (1 000) a(z) X-2 eszköznél! (%1, 2. rekord)"},
        {"a rate with four decimals",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTString, 20, 0},
                       {"ECSKULCS", FTString, 10, 0}},
                      {{QString("X-1"), QString("Gép"), QString("100"), QString("12.3456")}});
         },
         "000", "vidrol.dbf", "legfeljebb 3 tizedesjegy"},
        {"inventory number twice",
         [](ConversionTest& t) {
             writeDbf(t.dir.filePath("vidrol.dbf"),
                      {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTDouble, 15, 2}},
                      {{QString("X-1"), QString("Gép"), 100}, {QString("X-1"), QString("Gép"), 200}});
         },
         "000", "vidrol.dbf", "Ismétlődő"},
        {"the last file faulty",
         [](ConversionTest& t) {
             t.writeVidrol();
             t.writeMozgas();
             t.writeSzerv(false);
         },
         "011", "szerv.dbf", "MEGN"},
        {"parameter year not the given one",
         [](ConversionTest& t) {
             t.writeVidrol();
             t.writeParam(2020);
         },
         "100", "param.dbf", "AKT_EV"},
    };
    // Counted once before the loop, since every case must leave t_mozgas exactly at this size.
    const int mozgasBefore = count("select count(*) from t_mozgas");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The folder is emptied first so that files from the previous case cannot be read by this
        // one.
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        k.prepare(*this);
        // The flag string is split one character per switch, so "011" means no parameters,
        // movements yes, organisational units yes.
        const QString flags = QString::fromLatin1(k.flags);
        try {
            convert(folder, flags.mid(0, 1), flags.mid(1, 1), flags.mid(2, 1));
            // Reached only if the procedure returned normally, which counts as a failure for every
            // case.
            ADD_FAILURE() << "the conversion was not refused";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(dir.filePath(QString::fromLatin1(k.file)))) << e.description().toStdString();
            QString says = QString::fromUtf8(k.says);
            // Texts that name the file inside a sentence carry %1, which is filled with the same
            // full path the description must contain.
            if (says.contains(QLatin1String("%1")))
                says = says.arg(dir.filePath(QString::fromLatin1(k.file)));
            EXPECT_TRUE(e.description().contains(says)) << e.description().toStdString();
        }
        // These checks run whether or not an error was caught, so a conversion that wrote rows and
        // then threw still fails the case.
        EXPECT_EQ(count("select count(*) from t_vidrol"), 0);
        EXPECT_EQ(count("select count(*) from t_forgalom"), 0);
        EXPECT_EQ(count("select count(*) from t_mozgas"), mozgasBefore);
        // mozgas.dbf's names all contain "régi", so any row with it would mean part of the
        // movement file got through.
        EXPECT_EQ(count("select count(*) from t_mozgas where mnev like '%régi%'"), 0);
    }
}

// The largest amount kept on both engines is taken over to the fillér.
TEST_P(ConversionTest, TheLargestAmountIsTakenOverExactly)
{
    // The amounts are written as text so that no double rounding happens before the procedure
    // parses them.
    writeDbf(dir.filePath("vidrol.dbf"),
             {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTString, 20, 0}, {"ECS", FTString, 20, 0}},
             {{QString("X-1"), QString("Gép"), QString("9999999999999.99"), QString("1234567890123.45")}});
    convert(folder);
    const ado::Recordset item = cn().execute("select brutto, ecs from t_forgalom");
    // Compared as strings, so a value that lost its last fillér through floating point would show
    // up here.
    EXPECT_EQ(item.value(0).toString(), "9999999999999.99");
    EXPECT_EQ(item.value(1).toString(), "1234567890123.45");
}

TEST_P(ConversionTest, RefusesARelativeFolderAndAnAssetAlreadyInTheRegister)
{
    writeVidrol();
    try {
        // A relative path is refused before any file is read.
        convert("adatok");
        ADD_FAILURE();
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.description(), QString("Az útvonalnak /-rel kell kezdődnie!"));
    }
    // R-002 is already in the register, so the conversion must refuse it, and only that asset
    // remains afterwards.
    Register(cn()).addAsset("R-002", QDate(2022, 1, 10), {{"brutto", 5}});
    EXPECT_THROW(convert(folder), ado::Error);
    EXPECT_EQ(count("select count(*) from t_vidrol"), 1);
}

// A conversion never reopens a closed year: the company's open year moves
// only by its closing once it has items, and the opening items go into the
// open year the conversion leaves. A refusal writes nothing.
TEST_P(ConversionTest, NeverReopensAClosedYearNorDatesItemsOutOfTheOpenYear)
{
    // Open in 2022 with items up to 2022.03.31: a run to that day, no run
    // in 2022 yet, or the items reversed; or empty and open in 2026.
    enum class Company { Empty, Items, ItemsNoRun, Reversed };
    // One scenario: ev is the year passed to the call, paramYear and paramRun go into param.dbf,
    // refused is a text the refusal must contain, and aktEv is the open year expected afterwards.
    struct Case {
        const char* what;
        Company company;
        int ev;
        int paramYear;     // 0: the parameters not taken over
        QDate paramRun;
        const char* refused;   // "" when taken over
        int aktEv;         // the open year after it
    };
    // Refusals cover moving the open year back or forward past existing items, items aimed at a
    // year other than the open one, and the last run date going back or left empty. Passing cases
    // show that an empty company may move freely.
    const Case cases[] = {
        {"back to 2020 over the items up to 2022.03.31", Company::Items, 2020, 2020, QDate(2019, 12, 31),
         "A paraméterek nyitott éve (2020) nem vehető át: a cég nyitott éve 2022, és már vannak tételei (az utolsó "
         "2022.03.31-i). A nyitott év csak az év zárásával léphet tovább, a lezárt év nem nyitható újra, és a nyitott "
         "év nem kerülhet a cég tételei elé.",
         2022},
        {"back over reversed items only", Company::Reversed, 2020, 2020, QDate(), "nem vehető át", 2022},
        {"on to 2023 past the open year's items", Company::Items, 2023, 2023, QDate(2022, 12, 31), "nem vehető át",
         2022},
        {"items into the closed 2020", Company::Items, 2020, 0, QDate(),
         "A megadott év (2020) nem a cég nyitott éve (2022): az eszközök nyitó tételei a megadott évre szólnak, de "
         "csak a nyitott évbe könyvelhetők, lezárt vagy még meg nem nyitott évbe nem. Adja meg a nyitott évet, vagy "
         "tételek nélküli cégbe vegye át a paramétereket is!",
         2022},
        {"items into 2023, not yet open", Company::Items, 2023, 0, QDate(), "nem a cég nyitott éve (2022)", 2022},
        {"items into 2022 of an empty company open in 2026", Company::Empty, 2022, 0, QDate(),
         "nem a cég nyitott éve (2026)", 2026},
        {"the last run back before the run of 2022.03.31", Company::Items, 2022, 2022, QDate(2021, 12, 31),
         "Az utolsó Écs elszámolás dátuma (2021.12.31) nem vehető át: a cég utolsó elszámolása 2022.03.31-i, és már "
         "vannak tételei, az elszámolás dátuma nem mehet vissza.",
         2022},
        {"the last run left empty", Company::Items, 2022, 2022, QDate(), "(üres) nem vehető át", 2022},
        {"into the open year of a company with items", Company::Items, 2022, 0, QDate(), "", 2022},
        {"the parameters of its own open year and last run", Company::ItemsNoRun, 2022, 2022, QDate(2021, 12, 31), "",
         2022},
        {"back to 2020 in an empty company open in 2026", Company::Empty, 2020, 2020, QDate(2019, 12, 31), "", 2020},
    };
    // Numbers the register's own assets M-1, M-2 and so on. The M- prefix keeps them apart from
    // the file's R- numbers, which the refusal check counts.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Items are deleted before assets, so each case starts without the previous case's rows.
        cn().execute("delete from t_forgalom");
        cn().execute("delete from t_vidrol");
        Register reg(cn());
        if (k.company == Company::Empty) {
            // The empty company is open in 2026 with no last run and no assets.
            reg.setParams(2026, QDate());
        } else {
            const bool run = k.company != Company::ItemsNoRun;
            // Companies with a run have their last run on 2022-03-31. ItemsNoRun keeps the
            // 2021-12-31 date, so a file with the same date is not a step back.
            reg.setParams(2022, run ? QDate(2022, 3, 31) : QDate(2021, 12, 31));
            const qint64 id = reg.addAsset(QStringLiteral("M-%1").arg(++n), QDate(2022, 1, 10), {{"brutto", 365000}});
            // With a run, a code 99 item of 1000 is posted on 2022-03-31. Without one, a code 70
            // item with nothing to depreciate is posted, so the last item is still dated
            // 2022-03-31 in both cases.
            reg.post(id, run ? "99" : "70", QDate(2022, 3, 31), {{"ecs", run ? 1000 : 0}});
            // Setting stno to 0 on every item gives the Reversed case, where only such items are
            // present.
            if (k.company == Company::Reversed)
                cn().execute("update t_forgalom set stno=0");
        }
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        writeDbf(dir.filePath("vidrol.dbf"), {{"LELTSZ", FTString, 15, 0}, {"NEV", FTString, 50, 0}, {"BRUTTO", FTDouble, 15, 2}},
                 {{QString("R-001"), QString("Gép"), 100000}, {QString("R-002"), QString("Prés"), 200000}});
        // With paramYear 0 no param.dbf is written, and the call below passes "0" for it.
        if (k.paramYear != 0)
            writeParam(k.paramYear, k.paramRun);
        // Taken before the call so a refusal can be shown to have written nothing, not even a
        // change to the last run date.
        const int items = count("select count(*) from t_forgalom");
        const QDate ecsdat = reg.ecsdat();

        QString refusal;
        try {
            convert(folder, k.paramYear != 0 ? "1" : "0", "0", "0", k.ev);
        } catch (const ado::Error& e) {
            refusal = e.description();
        }
        // An empty refused text marks a case expected to pass.
        if (*k.refused == 0) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            // Exactly the file's two assets are added as items on top of the company's existing
            // ones.
            EXPECT_EQ(count("select count(*) from t_forgalom"), items + 2);
            // The opening items lie in the open year.
            EXPECT_EQ(cn().execute("select count(*) from t_forgalom where mn='01' and datum>=? and datum<=?",
                                   ado::positional({QDate(k.aktEv, 1, 1).toString(Qt::ISODate),
                                                    QDate(k.aktEv, 12, 31).toString(Qt::ISODate)}))
                          .value(0)
                          .toInt(),
                      2);
        } else {
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(k.refused))) << refusal.toStdString();
            EXPECT_EQ(count("select count(*) from t_forgalom"), items);
            EXPECT_EQ(count("select count(*) from t_vidrol where leltsz like 'R-%'"), 0);
            EXPECT_EQ(reg.ecsdat(), ecsdat);
        }
        // Checked for both outcomes, since a refusal must not move the open year either.
        EXPECT_EQ(reg.aktEv(), k.aktEv);
    }
}

// Every list that reads the assets' balances, a row as "list|a|b|...".
QStringList balanceLists(ado::Connection& cn)
{
    // Builds one text row per record for the two balance procedures and for each ready query that
    // reads balances, so two states can be compared as whole strings.
    QStringList out;
    // rs is taken by value because it is moved through with moveFirst and moveNext.
    const auto add = [&out](const QString& list, ado::Recordset rs) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList row{list};
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.value(c);
                // NULL gets a marker of its own so it cannot be confused with an empty text.
                if (v.isNull())
                    row << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::QDate)
                    row << v.toDate().toString(Qt::ISODate);
                else if (money::Money::isMoney(v) || v.typeId() == QMetaType::Double
                         || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                    row << money::Money::fromVariant(v).toString();   // a number as either engine gives it
                else
                    row << v.toString();
            }
            out << row.join(u'|');
        }
    };
    add("T_Vidrollek", cn.call("T_Vidrollek").value(0));
    add("t_felosztando", cn.call("t_felosztando").value(0));
    // Only queries with balance columns are listed, since the others do not read the opening
    // balances.
    for (const components::KeszLekerdezes& k : components::keszLekerdezesek())
        if (!k.egyenlegek.isEmpty())
            add(k.megnevezes, components::lekerdezes(cn, k));
    return out;
}

// mozgas.dbf writes a code's current row, the one every posting reads; a
// code with none current gets a row of its own, and the opening items need
// a current "01".
TEST_P(ConversionTest, TheCodesCurrentRowTakesTheFilesCode)
{
    // Each case seeds code 70 with rows given as name:ended, then takes over mozgas.dbf and lists
    // every 70 row by id.
    const struct {
        const char* what;
        const char* rows;   // the "70" rows before, as "mnev:ended" from the lowest id
        const char* after;  // every "70" row's mnev after, by id
    } cases[] = {
        {"one current row", "A:0", "Adatmódosítás (régi)"},
        {"an ended row then the current", "A:1,B:0", "A|Adatmódosítás (régi)"},
        {"two current rows", "A:0,B:0", "Adatmódosítás (régi)|B"},
        {"only an ended row", "A:1", "A|Adatmódosítás (régi)"},
    };
    writeVidrol();
    writeMozgas();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const char* table : {"t_forgalom", "t_vidrol"})
            cn().execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        cn().execute("delete from t_mozgas where mn='70'");
        // "A:1,B:0" inserts A first with an end date of 2020-12-31 and then B with none, so ids
        // follow the listed order.
        for (const QString& row : QString::fromUtf8(k.rows).split(u',')) {
            const QStringList r = row.split(u':');
            cn().execute("insert into t_mozgas (mn, mnev, btip, bto_elojel, ervdatig) values ('70', ?, '7', 0, ?)",
                         ado::positional({r[0], r[1] == "1" ? QVariant(QDate(2020, 12, 31)) : QVariant()}));
        }
        // Only mozgas.dbf is taken over besides the assets, and the asset tables are emptied first
        // so the two R- assets never clash from one case to the next.
        convert(folder, "0", "1");
        QStringList names;
        const ado::Recordset rs = cn().execute("select mnev from t_mozgas where mn='70' order by id");
        for (int i = 0; i < rs.recordCount(); ++i)
            names << rs.at(i, 0).toString();
        // The lowest-id current row takes the file's name. With two current rows only the first
        // changes. With only an ended row, a new row is added after it.
        EXPECT_EQ(names.join(u'|').toStdString(), k.after);
    }

    // The opening items' code no longer in force.
    cn().execute("delete from t_forgalom");
    cn().execute("delete from t_vidrol");
    // An end date on every 01 row leaves the opening code with no current row, and the conversion
    // must then refuse.
    cn().execute("update t_mozgas set ervdatig=? where mn='01'", ado::positional({QDate(2020, 12, 31)}));
    try {
        convert(folder);
        ADD_FAILURE() << "taken over without a current 01";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains("Hiányzik a 01 (nyitó állomány átvétele) mozgásnem!"))
            << e.description().toStdString();
    }
    // The refusal leaves no asset behind.
    EXPECT_EQ(count("select count(*) from t_vidrol"), 0);
}

// The opening items lie in the open year the conversion leaves, so what is
// kept of that year's opening balances stays right: the lists read them as
// the whole journal gives them, and the run books from them. Into a company
// with closed years, and into an empty one whose open year the parameters
// move on by one (the closing's carry) or back (forgotten, the run sums them).
TEST_P(ConversionTest, TheOpeningItemsLeaveTheKeptOpeningBalancesRight)
{
    // ClosedYear has a 2021 asset already carried into 2022. EmptyOpenIn2021 has only a run, and
    // param.dbf moves it on to 2022. EmptyOpenIn2026 has param.dbf take it back to 2022.
    enum class Company { ClosedYear, EmptyOpenIn2021, EmptyOpenIn2026 };
    const struct {
        const char* what;
        Company company;
        bool params;
        int keptAfter;   // keptYear once taken over
    } cases[] = {
        {"into a company with a closed year", Company::ClosedYear, false, 2022},
        {"an empty company moved on to 2022", Company::EmptyOpenIn2021, true, 2022},
        {"an empty company moved back to 2022", Company::EmptyOpenIn2026, true, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // t_evnyito is cleared together with the journal so the previous case's kept balances
        // cannot carry over.
        for (const char* table : {"t_evnyito", "t_forgalom", "t_vidrol"})
            cn().execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        Register reg(cn());
        qint64 h1 = 0;
        switch (k.company) {
        case Company::ClosedYear:
            reg.setParams(2021, QDate());
            // H-1 depreciates from the start of 2021 so that its 2022 opening balance is a nonzero
            // kept value.
            h1 = reg.addAsset("H-1", QDate(2021, 1, 1), {{"brutto", 365000}, {"ecskulcs", 20}, {"adokulcs", 20}});
            reg.run(QDate(2021, 12, 31));
            // After the 2021 run the open year is raised to 2022 directly in t_param, which leaves
            // 2021 as a closed year.
            cn().execute("update t_param set akt_ev=akt_ev+1");
            break;
        case Company::EmptyOpenIn2021:
            reg.setParams(2021, QDate());
            reg.run(QDate(2021, 12, 31));
            break;
        case Company::EmptyOpenIn2026:
            reg.setParams(2026, QDate());
            // nyito_ev is also set to 2026 so that the kept year starts out as 2026.
            cn().execute("update t_param set nyito_ev=2026");
            break;
        }
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        writeVidrol();
        if (k.params)
            writeParam(2022, QDate(2021, 12, 31));
        const int keptBefore = server::opening::keptYear(cn());
        // The kept year before the call is 2026 for the company open in 2026, 2021 for the empty
        // company open in 2021, and 2022 for the one with a closed year.
        ASSERT_EQ(keptBefore, k.company == Company::EmptyOpenIn2026 ? 2026 : k.params ? 2021 : 2022);

        convert(folder, k.params ? "1" : "0");
        ASSERT_EQ(reg.aktEv(), 2022);
        // For the move back from 2026 the kept year is expected to be 0 after the call. The other
        // cases keep 2022.
        EXPECT_EQ(server::opening::keptYear(cn()), k.keptAfter);
        const int opening = count("select count(*) from t_evnyito where ev=2022");
        // Only H-1, carried over from the closed 2021, has a kept 2022 opening row. The converted
        // assets have none.
        EXPECT_EQ(opening, h1 != 0 ? 1 : 0);

        // The run books from what is kept, or keeps it first.
        const qint64 run = reg.run(QDate(2022, 3, 31));
        // The run leaves 2022 as the kept year in every case, including the one that started at 0.
        EXPECT_EQ(server::opening::keptYear(cn()), 2022);
        const ado::Recordset converted = cn().execute("select id from t_vidrol where leltsz like 'R-%' order by leltsz");
        ASSERT_EQ(converted.recordCount(), 2);
        EXPECT_EQ(reg.posted(run, converted.at(0, 0).toLongLong()), (Tracks{90000, 180000, 0}));
        EXPECT_EQ(reg.posted(run, converted.at(1, 0).toLongLong()), (Tracks{1048, 1164, 0}));
        if (h1 != 0) {
            // H-1 matches 365000 × 20% × 90/365 = 18000 on both tracks, the same figure as if the
            // conversion had never taken place.
            EXPECT_EQ(reg.posted(run, h1), (Tracks{18000, 18000, 0}));
        }

        // Every list gives what the whole journal's sums give.
        const QStringList kept = balanceLists(cn());
        // For R-001 the expected row holds 1825000 + 90000 = 1915000 depreciation, 3650000 −
        // 1915000 = 1735000 net value, and 2000000 + 180000 = 2180000 on the second track.
        EXPECT_EQ(kept.filter(QStringLiteral("Élő eszközök állománya|R-001|")).join(u'\n').toStdString(),
                  "Élő eszközök állománya|R-001|Őrlőgép|2015-05-10|1.00|3650000.00|1915000.00|1735000.00|2180000.00|"
                  "0.00");
        // Lists read before and after forget must match, so those built from the kept balances
        // equal the ones built from the whole journal's sums.
        server::opening::forget(cn());
        EXPECT_EQ(kept.join(u'\n').toStdString(), balanceLists(cn()).join(u'\n').toStdString());
    }
}

VIDROL_ENGINES(ConversionTest);

TEST(Cp852, DecodesTheOlderProgramsText)
{
    // The expected bytes are fixed, so decoding and encoding are both checked against the same
    // text.
    const QByteArray bytes("\xB5\x52\x56\xD6\x5A\x54\xEB\x52\x8A\x20\x74\x81\x6B\x94\x72\x66\xA3\x72\xA2\x67\x82\x70");
    EXPECT_EQ(decodeCp852(bytes), QString("ÁRVÍZTŰRŐ tükörfúrógép"));
    EXPECT_EQ(encodeCp852(QString("ÁRVÍZTŰRŐ tükörfúrógép")), bytes);
    // A character that has no place in the code page is encoded as "?".
    EXPECT_EQ(encodeCp852(QString("€")), QByteArray("?"));
}

TEST(ConversionFiles, FieldNamesFitDbaseAndTheReadmeListsThemAll)
{
    QFile readme(testdb::sourceDir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Everything from the conversion heading to the end of the README is searched, so each name
    // must appear somewhere in it as a backquoted code span.
    const QString section = text.mid(text.indexOf("## Conversion from the older program"));
    ASSERT_FALSE(section.isEmpty());
    for (const auto& f : server::period::conversionFiles()) {
        EXPECT_TRUE(section.contains(QStringLiteral("`%1`").arg(QString::fromLatin1(f.file)))) << f.file;
        for (const auto& field : f.fields) {
            // dBase field names hold at most ten characters, so a longer name in the conversion
            // table could never match a column in a real file.
            EXPECT_LE(qstrlen(field.field), 10) << field.field;
            EXPECT_TRUE(section.contains(QStringLiteral("`%1`").arg(QString::fromLatin1(field.field)))) << field.field;
        }
    }
}

} // namespace
