// The asset list, the asset card and the cost allocation as their forms
// call them; every list that reads the assets' balances, from the kept
// opening balances and from the whole journal.

#include "JournalFixture.h"

#include "platform/ado/Dialect.h"
#include "platform/ado/Driver.h"
#include "platform/ado/Recordset.h"
#include "platform/components/TorzsKarbantarto.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/money/Money.h"
#include "platform/server/OpeningBalances.h"
#include "platform/server/Schema.h"
#include "platform/server/SchemaTables.h"

#include <QHash>
#include <QLocale>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using journaltest::AllocationLine;
using journaltest::Journal;

// Collects the column names in the recordset's order, so the tests that compare them check both
// the names and their order.
QStringList fieldNames(const ado::Recordset& rs)
{
    QStringList names;
    for (const ado::FieldInfo& f : rs.fields())
        names << f.name;
    return names;
}

// Turns one value into the text the expected rows use. A null becomes "NULL", a date becomes
// yyyy.MM.dd, a Money value becomes Money's text, and anything else becomes toString(). So an
// empty cell between two bars in an expected row is an empty text, never a null. The null check
// comes first so a null date or amount never reaches the conversions.
QString cell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    if (money::Money::isMoney(v))
        return money::Money::fromVariant(v).toString();
    return v.toString();
}

// Every row as "a|b|c" of the given columns.
QStringList rowsOf(ado::Recordset rs, const QStringList& columns)
{
    // Starts from moveFirst so every row is read wherever the recordset stood, and joins each
    // row's cells with '|' in the order of the given columns.
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList r;
        for (const QString& c : columns)
            r << cell(rs.value(c));
        out << r.join(u'|');
    }
    return out;
}

// ------------------------------------------------------------------- the list

class AssetListTest : public testdb::DbTest {};

TEST_P(AssetListTest, NineColumnsOfEveryAssetWithACountedItemByNumber)
{
    // Assets are created in the order B, A, C, yet the expected rows come in the order A-1, B-2,
    // C-3. The list is therefore ordered by the inventory number, not by id.
    Journal j(cn());
    // B-2 starts with kicsi/131. The counted 70 item changes it to nagy/132, which is what the
    // list shows. The later 70 item with téves/141 is reversed and is passed over even though it
    // is the newest.
    const qint64 b = j.asset("B-2", QDate(2024, 3, 1), {{"meret", "kicsi"}, {"fsz", "131"}});
    // The latest counted item gives size and account; a reversed one does not.
    j.post(b, "70", QDate(2024, 5, 2), {{"meret", "nagy"}, {"fsz", "132"}});
    const qint64 reversed = j.post(b, "70", QDate(2024, 6, 2), {{"meret", "téves"}, {"fsz", "141"}});
    // These tests reverse an item by setting its stno to 0. Only items with stno=1 count as
    // counted items.
    cn().execute("update t_forgalom set stno=0 where id=?", ado::positional({reversed}));
    const qint64 a = j.asset("A-1", QDate(2023, 1, 15));
    j.post(a, "61", QDate(2024, 2, 29));
    // A-1 is withdrawn on the date of its 61 item. It is still listed, and the date shows under
    // "Kivezetve".
    j.setAsset(a, "kivez_dat", journaltest::iso(QDate(2024, 2, 29)));
    const qint64 c = j.asset("C-3", QDate(2022, 12, 31));
    j.setAsset(c, "kivez_dat", journaltest::iso(QDate(2023, 6, 1)));
    j.setAsset(c, "megszun", journaltest::iso(QDate(2023, 7, 1)));
    // Stores a null text in beszdat. C-3's "Beszerezve" cell then comes back empty, like B-2's
    // missing dates.
    j.setAsset(c, "beszdat", QVariant(QMetaType(QMetaType::QString)));
    // An asset whose only item was reversed is not listed.
    const qint64 gone = j.asset("0-GONE", QDate(2024, 1, 1));
    // Every item of 0-GONE is reversed. Its name would sort first, so its absence from the
    // expected rows shows it is dropped.
    cn().execute("update t_forgalom set stno=0 where torzs_id=?", ado::positional({gone}));

    // The procedure must answer with exactly one recordset. The assertion stops the test before
    // first() is read from an empty list.
    const QList<ado::Recordset> sets = cn().call("t_vidrollek");
    ASSERT_EQ(sets.size(), 1);
    const ado::Recordset& rs = sets.first();
    EXPECT_EQ(fieldNames(rs), QStringList({"Lelt.szám", "Megnevezés", "Méret", "Fők.szám", "Aktiválva", "Beszerezve",
                                           "Kivezetve", "Megszüntetve", "Azonosító"}));
    // Each row ends with the asset's id, so each expected text is completed with the id the
    // fixture returned.
    EXPECT_EQ(rowsOf(rs, fieldNames(rs)),
              QStringList({QStringLiteral("A-1|Eszköz A-1||131|2023.01.15|2023.01.05|2024.02.29||%1").arg(a),
                           QStringLiteral("B-2|Eszköz B-2|nagy|132|2024.03.01|2024.02.20|||%1").arg(b),
                           QStringLiteral("C-3|Eszköz C-3||131|2022.12.31||2023.06.01|2023.07.01|%1").arg(c)}));
}

TEST_P(AssetListTest, EmptyRegisterGivesTheColumnsAlone)
{
    // The procedure is called here as "T_Vidrollek" and above as "t_vidrollek". Both names reach
    // it. With no assets it still returns its nine columns and no rows.
    const ado::Recordset rs = cn().call("T_Vidrollek").value(0);
    EXPECT_EQ(rs.fieldCount(), 9);
    EXPECT_EQ(rs.recordCount(), 0);
}

// Instantiates the suite for the engines. In these tests GetParam() gives the ado::Engine under
// test.
VIDROL_ENGINES(AssetListTest);

// ------------------------------------------------------------------- the card

// An asset over two years: activation, two runs in 2024, a partial
// decrease and two runs in 2025 (the open year), a reversed item between.
class AssetCardTest : public testdb::DbTest {
protected:
    // Builds the one asset every card test reads. The open year is 2025, and G-100 has brutto
    // 1200000 and brutto_egyeb 1000000. Each item the test posts is entered in label under its id,
    // so the card's rows can be compared by name instead of by generated ids.
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        Journal j(cn());
        j.setYear(2025);
        id = j.asset("G-100", QDate(2024, 3, 1), {{"brutto", 1200000}, {"brutto_egyeb", 1000000}});
        // The asset's first item, the one j.asset wrote, has the lowest id and is labelled "00".
        // It is the activation row of every card.
        label.insert(id0(), "00");
        add(j, "99a", "99", QDate(2024, 6, 30), {{"ecs", 50000}, {"ecsado", 40000}, {"ecsegyeb", 30000}});
        add(j, "99b", "99", QDate(2024, 12, 31), {{"ecs", 60000}, {"ecsado", 45000}, {"ecsegyeb", 35000}});
        // A 40 item of 777 is posted and reversed straight away. The 777 appears in no expected
        // row, so reversed items never reach the card.
        const qint64 r = j.post(id, "40", QDate(2025, 1, 20), {{"brutto", 777}});
        cn().execute("update t_forgalom set stno=0 where id=?", ado::positional({r}));
        // A decrease with quantity 0 that lowers every value. It is labelled "50" and shows as the
        // partial decrease in the report's texts.
        add(j, "50", "50", QDate(2025, 2, 10),
            {{"menny", 0}, {"brutto", -200000}, {"brutto_egyeb", -150000}, {"ecs", -20000}, {"ecsado", -15000},
             {"ecsegyeb", -10000}});
        add(j, "99c", "99", QDate(2025, 3, 31), {{"ecs", 25000}, {"ecsado", 20000}, {"ecsegyeb", 15000}});
        add(j, "99d", "99", QDate(2025, 6, 30), {{"ecs", 25000}, {"ecsado", 20000}, {"ecsegyeb", 15000}});
    }

    // Finds the lowest journal id among the asset's items.
    qint64 id0() { return cn().execute("select min(id) from t_forgalom where torzs_id=?", ado::positional({id})).value(0).toLongLong(); }

    void add(Journal& j, const char* name, const char* mn, const QDate& d, const QVariantMap& v)
    {
        // Posts the item and records the name under its new id.
        label.insert(j.post(id, mn, d, v), name);
    }

    // Rows as "item|datum|mn|brutto|ecs", the item by its name ("0" for none).
    QStringList card(const QVariantList& args)
    {
        // The arguments are, in order: id, inventory number, track, the summing flag and the
        // opening-year flag. The procedure's first recordset is read as idd, datum, mn, brutto and
        // ecs.
        const ado::Recordset rs = cn().call("T_VIDROL_KARTON", ado::positional(args)).value(0);
        QStringList out;
        for (QString r : rowsOf(rs, {"idd", "datum", "mn", "brutto", "ecs"})) {
            const QString idd = r.section(u'|', 0, 0);
            // label.value falls back to "0". Rows with idd 0, which are the summed rows and the
            // opening row, therefore read "0". section(…, 1) keeps every field after the id.
            out << label.value(idd.toLongLong(), QStringLiteral("0")) + u'|' + r.section(u'|', 1);
        }
        return out;
    }

    // The asset under test, set by SetUp.
    qint64 id = 0;
    // Journal id to item name. Only items posted through add and the activation item are in it.
    QHash<qint64, QString> label;
};

TEST_P(AssetCardTest, TracksAndFlagsGiveTheirRows)
{
    struct Case {
        const char* track;
        const char* osszevont;
        const char* aktev;
        QStringList rows;
    };
    // Track 1 pairs brutto with ecs, track 2 pairs brutto with ecsado, and track 3 pairs
    // brutto_egyeb with ecsegyeb. For example, with track 3 the activation shows 1000000 and 99a
    // shows 30000. Summing with "i" gives 2024 one row: 50000 + 60000 = 110000 on 2024.12.31, the
    // date of 99b. 2025's 99c, the last run before the latest, is summed alone. The latest run,
    // 99d, keeps its own id. The opening-year flag gives a 2025.01.01 row with brutto 1200000 and
    // ecs 110000, followed only by 2025's items.
    const QList<Case> cases{
        {"1", "n", "n",
         {"00|2024.03.01|00|1200000.00|0.00", "99a|2024.06.30|99|0.00|50000.00", "99b|2024.12.31|99|0.00|60000.00",
          "50|2025.02.10|50|-200000.00|-20000.00", "99c|2025.03.31|99|0.00|25000.00", "99d|2025.06.30|99|0.00|25000.00"}},
        {"2", "n", "n",
         {"00|2024.03.01|00|1200000.00|0.00", "99a|2024.06.30|99|0.00|40000.00", "99b|2024.12.31|99|0.00|45000.00",
          "50|2025.02.10|50|-200000.00|-15000.00", "99c|2025.03.31|99|0.00|20000.00", "99d|2025.06.30|99|0.00|20000.00"}},
        {"3", "n", "n",
         {"00|2024.03.01|00|1000000.00|0.00", "99a|2024.06.30|99|0.00|30000.00", "99b|2024.12.31|99|0.00|35000.00",
          "50|2025.02.10|50|-150000.00|-10000.00", "99c|2025.03.31|99|0.00|15000.00", "99d|2025.06.30|99|0.00|15000.00"}},
        // Summed by year where the year's last run stood; the latest run alone.
        {"1", "i", "n",
         {"00|2024.03.01|00|1200000.00|0.00", "0|2024.12.31|99|0.00|110000.00", "50|2025.02.10|50|-200000.00|-20000.00",
          "0|2025.03.31|99|0.00|25000.00", "99d|2025.06.30|99|0.00|25000.00"}},
        // The opening balance of 1 January, then the year's items.
        {"1", "n", "i",
         {"0|2025.01.01||1200000.00|110000.00", "50|2025.02.10|50|-200000.00|-20000.00", "99c|2025.03.31|99|0.00|25000.00",
          "99d|2025.06.30|99|0.00|25000.00"}},
        {"3", "I", "I",
         {"0|2025.01.01||1000000.00|65000.00", "50|2025.02.10|50|-150000.00|-10000.00", "0|2025.03.31|99|0.00|15000.00",
          "99d|2025.06.30|99|0.00|15000.00"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(card({id, "G-100", c.track, c.osszevont, c.aktev}), c.rows)
            << c.track << " " << c.osszevont << " " << c.aktev;
}

TEST_P(AssetCardTest, ColumnsAndTheTextsOfTheReport)
{
    // Track 2 with the opening-year flag. The ecsnem text follows the track chosen, and the
    // opening row has no voucher number and a quantity of 1.00.
    const ado::Recordset rs = cn().call("t_vidrol_karton", ado::positional({id, "G-100", "2", "n", "i"})).value(0);
    EXPECT_EQ(fieldNames(rs),
              QStringList({"idd", "datum", "mn", "mnev", "bizsz", "leltsz", "nev", "menny", "brutto", "ecs", "ecsnem"}));
    EXPECT_EQ(rowsOf(rs, {"mnev", "bizsz", "leltsz", "nev", "menny", "ecsnem"}),
              QStringList({"Nyitó egyenleg||G-100|Eszköz G-100|1.00|Adó szerinti értékcsökkenés",
                           "Részleges selejtezés|B-50|G-100|Eszköz G-100|0.00|Adó szerinti értékcsökkenés",
                           "Értékcsökkenés elszámolása|B-99|G-100|Eszköz G-100|0.00|Adó szerinti értékcsökkenés",
                           "Értékcsökkenés elszámolása|B-99|G-100|Eszköz G-100|0.00|Adó szerinti értékcsökkenés"}));
    // Found by its number when the id is 0.
    EXPECT_EQ(cn().call("t_vidrol_karton", ado::positional({0, "g-100", "1", "n", "n"})).value(0).recordCount(), 6);
}

TEST_P(AssetCardTest, AYearWithoutItemsLeavesTheOpeningRowLast)
{
    Journal j(cn());
    // R-1 has its activation and runs only in 2023 and 2024, so the open year 2025 set in SetUp
    // holds none of its items.
    const qint64 old = j.asset("R-1", QDate(2023, 5, 1), {{"brutto", 500000}});
    j.post(old, "99", QDate(2023, 12, 31), {{"ecs", 30000}});
    const qint64 latest = j.post(old, "99", QDate(2024, 12, 31), {{"ecs", 80000}});
    // A year's only run is summed too; the latest stands alone with its id.
    EXPECT_EQ(rowsOf(cn().call("t_vidrol_karton", ado::positional({old, "R-1", "1", "i", "n"})).value(0),
                     {"idd", "datum", "ecs"}),
              QStringList({QStringLiteral("%1|2023.05.01|0.00").arg(latest - 2), "0|2023.12.31|30000.00",
                           QStringLiteral("%1|2024.12.31|80000.00").arg(latest)}));
    // With the opening-year flag, the single row is the 2025.01.01 balance: brutto 500000 and ecs
    // 30000 + 80000 = 110000. No item follows it.
    EXPECT_EQ(rowsOf(cn().call("t_vidrol_karton", ado::positional({old, "R-1", "1", "i", "i"})).value(0),
                     {"idd", "datum", "brutto", "ecs"}),
              QStringList({"0|2025.01.01|500000.00|110000.00"}));
}

TEST_P(AssetCardTest, WrongArgumentsAreRefused)
{
    // The refused inputs are a track outside 1–3, an empty track, a summing flag other than i/n,
    // and an opening flag longer than one letter.
    const QList<QVariantList> bad{{id, "G-100", "4", "n", "n"}, {id, "G-100", "", "n", "n"},
                                  {id, "G-100", "1", "x", "n"}, {id, "G-100", "1", "n", "igen"}};
    for (const QVariantList& args : bad) {
        try {
            cn().call("t_vidrol_karton", ado::positional(args));
            // Reached only if the call succeeded. It prints the track and the summing flag of the
            // input that got through.
            ADD_FAILURE() << args.value(2).toString().toStdString() << args.value(3).toString().toStdString();
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("lehet"))) << e.description().toStdString();
        }
    }
    // With no open year set, the opening row has no date, so asking for it fails.
    cn().execute("update t_param set akt_ev=null");
    EXPECT_THROW(cn().call("t_vidrol_karton", ado::positional({id, "G-100", "1", "n", "i"})), ado::Error);
    // An unknown id with an empty number is not an error: it gives an empty card.
    EXPECT_EQ(cn().call("t_vidrol_karton", ado::positional({id + 1000, "", "1", "n", "n"})).value(0).recordCount(), 0);
}

// Another operator's posting still open holds up no card: it shows what
// was committed (a wait would fail within the second of the time-out).
TEST_P(AssetCardTest, AnOpenPostingElsewhereHoldsUpNoCard)
{
    // Reads the committed card first, to compare with later.
    const QStringList before = card({id, "G-100", "1", "n", "n"});
    // A second connection to the same database stands for the other operator.
    auto other = cn().connectionTo(db->name());
    other->open();
    other->beginTransaction();
    // Changes every one of the asset's items inside a transaction that stays open.
    other->execute("update t_forgalom set ecs = ecs + 1 where torzs_id=?", ado::positional({id}));
    // One second of time-out: a read blocked by the open transaction would fail instead of
    // waiting.
    cn().setCommandTimeout(1);
    EXPECT_EQ(card({id, "G-100", "1", "n", "n"}), before);
    // EXPECT_EQ does not return on failure, so the transaction is always rolled back and the
    // second connection's locks are released.
    other->rollback();
}

VIDROL_ENGINES(AssetCardTest);

// ------------------------------------------------------------- the allocation

class AllocationTest : public testdb::DbTest {
protected:
    // The year is 2025. RÉGI ends on 2024-12-31, M-OLD on 2024-01-01 and account 5711 on
    // 2024-06-30, so the refusal tests use them as expired. K-1 has brutto 1000 and ecskulcs 14.5.
    // Its 2024 run of 401 carries ktgfsz 572, which the master list shows instead of the asset's
    // 571. One stored line of 100% named 'régi' is the state that every refusal must leave
    // unchanged.
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        Journal j(cn());
        j.setYear(2025);
        j.addOrganisation("SZ001");
        j.addOrganisation("RÉGI", QDate(2024, 12, 31));
        j.addWorkNumber("M-2025/0001");
        j.addWorkNumber("M-OLD", QDate(2024, 1, 1));
        j.addAccount("57", 1);
        j.addAccount("5711", 0, QDate(2024, 6, 30));
        asset = j.asset("K-1", QDate(2024, 1, 10),
                        {{"brutto", 1000}, {"ecs", 0}, {"ecskulcs", "14.5"}, {"ktgfsz", "571"}, {"szervezet", "SZ001"},
                         {"munkaszam", "M-2025/0001"}});
        j.post(asset, "99", QDate(2024, 12, 31), {{"ecs", 401}, {"ktgfsz", "572"}});
        // The operator the journal posts as; it is passed to the storing procedure.
        kezelo = j.operatorId();
        cn().execute("insert into t_feloszt (torzs_id, arany, megnevezes, ecskulcs, ktg_fsz) values (?, 100, 'régi', 14.5, '571')",
                     ado::positional({asset}));
    }

    QStringList lines()
    {
        // The detail of K-1 read through t_felosztando, in the order of the expected texts.
        return rowsOf(cn().call("t_felosztando", ado::positional({asset})).value(0),
                      {"Arány", "Megnevezés", "Écs", "Ktg_Fsz", "Ktg_Nem", "Szervezet", "Munkaszám", "Bruttó", "Halm_Écs"});
    }

    qint64 asset = 0;
    qint64 kezelo = 0;
};

TEST_P(AllocationTest, MasterListsLiveAssetsWithTheLatestItemsCodesAndBalances)
{
    Journal j(cn());
    // K-0 is withdrawn and K-2 is terminated. Neither appears in the master list, which holds only
    // K-1 and K-3.
    const qint64 w = j.asset("K-0", QDate(2024, 2, 1), {{"brutto", 5}});
    j.setAsset(w, "kivez_dat", journaltest::iso(QDate(2024, 9, 1)));
    const qint64 t = j.asset("K-2", QDate(2024, 2, 1), {{"brutto", 5}});
    j.setAsset(t, "megszun", journaltest::iso(QDate(2024, 9, 1)));
    const qint64 l = j.asset("K-3", QDate(2024, 2, 1), {{"brutto", 2500}, {"ecs", 100}});

    const ado::Recordset rs = cn().call("T_FELOSZTANDO").value(0);
    EXPECT_EQ(fieldNames(rs), QStringList({"Id", "Lelt.szám", "Megnevezés", "Écs", "Ktg_Fsz", "Ktg_Nem", "Szervezet",
                                           "Munkaszám", "Bruttó", "Halm_Écs"}));
    const QStringList cols{"Id", "Lelt.szám", "Megnevezés", "Ktg_Fsz", "Ktg_Nem", "Szervezet", "Munkaszám", "Bruttó",
                           "Halm_Écs"};
    // K-3 has no organisation, work number or later item, so only its own 571 and its balances
    // show.
    EXPECT_EQ(rowsOf(rs, cols),
              QStringList({QStringLiteral("%1|K-1|Eszköz K-1|572||SZ001|M-2025/0001|1000.00|401.00").arg(asset),
                           QStringLiteral("%1|K-3|Eszköz K-3|571||||2500.00|100.00").arg(l)}));
    // The rate comes back as a number that compares as a double, not as a text.
    EXPECT_DOUBLE_EQ(rs.value("Écs").toDouble(), 14.5);
    // The rate is a number, which the grid writes in the locale's form.
    EXPECT_EQ(flexgrid::valueText(rs.value("Écs"), QLocale(QLocale::Hungarian, QLocale::Hungary)), "14,5");
}

TEST_P(AllocationTest, DetailGivesTheLinesWithTheirShareOfTheBalances)
{
    // The old line becomes 25% with a cost type and an organisation, and a 75% line with rate 10
    // is added beside it.
    cn().execute("update t_feloszt set arany=25, ktg_nem='5711', szervezet='SZ001' where torzs_id=?",
                 ado::positional({asset}));
    cn().execute("insert into t_feloszt (torzs_id, arany, ecskulcs) values (?, 75, 10)", ado::positional({asset}));
    const ado::Recordset rs = cn().call("t_felosztando", ado::positional({asset})).value(0);
    EXPECT_EQ(fieldNames(rs), QStringList({"Arány", "Megnevezés", "Écs", "Ktg_Fsz", "Ktg_Nem", "Szervezet", "Munkaszám",
                                           "Bruttó", "Halm_Écs", "Id"}));
    // Each line takes its share of the balances: 25% of 1000 is 250.00 and 25% of 401 is 100.25,
    // while 75% gives 750.00 and 300.75. The rate 10 is written without decimals.
    EXPECT_EQ(lines(), QStringList({"25.00|régi|14.5|571|5711|SZ001||250.00|100.25",
                                    "75.00||10|||||750.00|300.75"}));
    // The rates are numbers, which the grid writes in the locale's form.
    QStringList shown;
    // Walks a copy of rs from where it stands, reading each line's rate.
    for (ado::Recordset r = rs; !r.eof(); r.moveNext())
        shown << flexgrid::valueText(r.value("Écs"), QLocale(QLocale::Hungarian, QLocale::Hungary));
    EXPECT_EQ(shown, QStringList({"14,5", "10"}));

    // An asset with no lines still returns the ten columns, with Id last.
    const ado::Recordset none = cn().call("t_felosztando", ado::positional({-1})).value(0);
    EXPECT_EQ(none.fieldCount(), 10);
    EXPECT_EQ(none.recordCount(), 0);
}

TEST_P(AllocationTest, LinesAddingUpTo100AreStoredInPlaceOfTheOldOnes)
{
    // Each case replaces all the lines before it. A Ktg_Fsz of two spaces comes back as an empty
    // text.
    const QList<QList<AllocationLine>> cases{
        {{"50.00", "Első", "14.5", "571", "", "SZ001", ""},
         {"30.00", "Második", "0", "", "572", "", "M-2025/0001"},
         {"20.00", "", "100", "  ", "", "", ""}},
        {{"16.40", "a", "14.5", "", "", "", ""}, {"47.80", "b", "14.5", "", "", "", ""}, {"35.80", "c", "14.5", "", "", "", ""}},
        {{"100", "Egész", "14.5", "571", "571", "SZ001", "M-2025/0001"}},
    };
    // Worked shares of 401: 16.40% gives 65.764, rounded to 65.76; 47.80% gives 191.678, rounded
    // to 191.68; 35.80% gives 143.558, rounded to 143.56. The three sum to 401.00. "100" is stored
    // as 100.00.
    const QList<QStringList> stored{
        {"50.00|Első|14.5|571||SZ001||500.00|200.50", "30.00|Második|0||572||M-2025/0001|300.00|120.30",
         "20.00||100|||||200.00|80.20"},
        {"16.40|a|14.5|||||164.00|65.76", "47.80|b|14.5|||||478.00|191.68", "35.80|c|14.5|||||358.00|143.56"},
        {"100.00|Egész|14.5|571|571|SZ001|M-2025/0001|1000.00|401.00"},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QString table = journaltest::allocationWorkTable(cn(), cases[i]);
        // The asset id is passed as text here, and as a number in the refusal tests.
        cn().call("T_Feloszt_Felir", ado::positional({table, QString::number(asset), kezelo}));
        EXPECT_EQ(lines(), stored[i]) << i;
        // A stored allocation removes its work table. A refused one keeps it, as the refusal test
        // checks.
        EXPECT_FALSE(cn().dialect().tableExists(cn(), table));
    }
    // After the last case one line remains. It records the operator who stored it and has a
    // non-null rogzitve.
    const ado::Recordset who = cn().execute(
        "select count(*), min(kezelo_id), count(rogzitve) from t_feloszt where torzs_id=?", ado::positional({asset}));
    EXPECT_EQ(who.value(0).toInt(), 1);
    EXPECT_EQ(who.value(1).toLongLong(), kezelo);
    EXPECT_EQ(who.value(2).toInt(), 1);
}

TEST_P(AllocationTest, RefusalsNameTheLineAndStoreNothing)
{
    Journal j(cn());
    // K-8 is withdrawn and K-9 is terminated.
    const qint64 withdrawn = j.asset("K-8", QDate(2024, 2, 1));
    j.setAsset(withdrawn, "kivez_dat", journaltest::iso(QDate(2024, 9, 1)));
    const qint64 terminated = j.asset("K-9", QDate(2024, 2, 1));
    j.setAsset(terminated, "megszun", journaltest::iso(QDate(2024, 9, 1)));
    // K-10 goes straight into t_vidrol with no journal item, so it has no valid item.
    const qint64 empty = cn().execute("insert into t_vidrol (leltsz, nev) values ('K-10', 'üres') returning id")
                             .value(0)
                             .toLongLong();

    const AllocationLine ok{"100", "x", "14.5", "571", "", "SZ001", "M-2025/0001"};
    // Copies the valid line, changes one field and wraps it as a one-line table. Each case then
    // fails on that field alone.
    auto with = [&](auto change) {
        AllocationLine l = ok;
        change(l);
        return QList<AllocationLine>{l};
    };
    struct Case {
        const char* name;
        QList<AllocationLine> lines;
        qint64 id;
        QString message;
    };
    const QList<Case> cases{
        {"3 × 33.33", {{"33.33", "", "0", "", "", "", ""}, {"33.33", "", "0", "", "", "", ""}, {"33.33", "", "0", "", "", "", ""}},
         asset,
         QStringLiteral("Az összes százaléknak 100-nak kell lennie, az adatok csak akkor tárolhatók!\r\n"
                        "Jelenleg ez az érték 99,99")},
        {"above 100", {{"60", "", "0", "", "", "", ""}, {"40.01", "", "0", "", "", "", ""}}, asset,
         QStringLiteral("Jelenleg ez az érték 100,01")},
        {"no line", {}, asset, QStringLiteral("Jelenleg ez az érték 0")},
        {"percentage over 100", {{"100.01", "", "0", "", "", "", ""}, {"-0.01", "", "0", "", "", "", ""}}, asset,
         QStringLiteral("A(z) 1. sor aránya (100,01) 0 és 100 között lehet")},
        {"negative percentage", {{"-0.01", "", "0", "", "", "", ""}, {"100.01", "", "0", "", "", "", ""}}, asset,
         QStringLiteral("A(z) 1. sor aránya (-0,01) 0 és 100 között lehet")},
        {"rate over 100", with([](AllocationLine& l) { l.ecs = "100.1"; }), asset,
         QStringLiteral("A(z) 1. sor écs kulcsa (100,1) 0 és 100 között lehet")},
        {"negative rate", with([](AllocationLine& l) { l.ecs = "-1"; }), asset, QStringLiteral("écs kulcsa (-1)")},
        {"unknown account", with([](AllocationLine& l) { l.ktgFsz = "999"; }), asset,
         QStringLiteral("A(z) 1. sor költségszámlája (Ktg_Fsz) (999) nem létezik")},
        {"collector account", with([](AllocationLine& l) { l.ktgNem = "57"; }), asset,
         QStringLiteral("költségnem számlája (Ktg_Nem) (57)")},
        {"expired account", with([](AllocationLine& l) { l.ktgFsz = "5711"; }), asset, QStringLiteral("(5711)")},
        {"expired organisation", with([](AllocationLine& l) { l.szervezet = "RÉGI"; }), asset,
         QStringLiteral("szervezete (RÉGI)")},
        {"unknown work number", with([](AllocationLine& l) { l.munkaszam = "M-9"; }), asset,
         QStringLiteral("munkaszáma (M-9)")},
        {"expired work number", with([](AllocationLine& l) { l.munkaszam = "M-OLD"; }), asset, QStringLiteral("(M-OLD)")},
        {"withdrawn asset", {ok}, withdrawn, QStringLiteral("K-8 leltári számú eszköz ki van vezetve")},
        {"terminated asset", {ok}, terminated, QStringLiteral("K-9 leltári számú eszköz megszűnt")},
        {"asset without items", {ok}, empty, QStringLiteral("nincs érvényes tétele")},
        {"missing asset", {ok}, 999999, QStringLiteral("Nincs 999999 azonosítójú eszköz")},
    };
    // Every refusal must leave this detail unchanged.
    const QStringList before = lines();
    for (const Case& c : cases) {
        const QString table = journaltest::allocationWorkTable(cn(), c.lines);
        try {
            cn().call("T_feloszt_felir", ado::positional({table, c.id, kezelo}));
            ADD_FAILURE() << c.name << ": stored";
        } catch (const ado::Error& e) {
            // Only a fragment of each message is checked, so one message may carry the rest of its
            // sentence.
            EXPECT_TRUE(e.description().contains(c.message)) << c.name << ": " << e.description().toStdString();
        }
        EXPECT_EQ(lines(), before) << c.name;
        // The work table stays in place after a refusal.
        EXPECT_TRUE(cn().dialect().tableExists(cn(), table)) << c.name;
    }

    // A second bad line is named by its place.
    const QString table = journaltest::allocationWorkTable(
        cn(), {{"50", "", "0", "", "", "", ""}, {"50", "", "0", "", "", "", "M-9"}});
    try {
        cn().call("T_feloszt_felir", ado::positional({table, asset, kezelo}));
        ADD_FAILURE() << "stored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("A(z) 2. sor munkaszáma"))) << e.description().toStdString();
    }
    // Both an impossible operator id and an unknown one are refused with the full sentence.
    for (const qint64 nobody : {qint64(-1), qint64(999999)}) {
        try {
            cn().call("T_feloszt_felir", ado::positional({journaltest::allocationWorkTable(cn(), {ok}), asset, nobody}));
            ADD_FAILURE() << "stored";
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.description(),
                      QStringLiteral("Nincs %1 azonosítójú kezelő, a felosztás nem tárolható!").arg(nobody));
        }
    }
    // The real allocation table, or a name carrying a second statement, is refused as a work
    // table. Afterwards t_feloszt still exists and K-1's lines are unchanged.
    for (const QString& name : {QStringLiteral("t_feloszt"), QStringLiteral("X_Grd_1; drop table t_feloszt")})
        EXPECT_THROW(cn().call("T_feloszt_felir", ado::positional({name, asset, kezelo})), ado::Error);
    EXPECT_TRUE(cn().dialect().tableExists(cn(), "t_feloszt"));
    EXPECT_EQ(lines(), before);
}

// The procedure reads only the columns it stores; one of them missing is
// named, and nothing is stored.
TEST_P(AllocationTest, AWorkTableWithoutAStoredColumnIsRefusedByItsName)
{
    const QStringList before = lines();
    // The dashes of the UUID become underscores so the name stays one identifier, and the X_Grd_
    // prefix matches the work tables.
    const QString table =
        QStringLiteral("X_Grd_") + QUuid::createUuid().toString(QUuid::WithoutBraces).replace(u'-', u'_');
    // Has every stored column except MUNKASZAM, plus the identity column in the engine's own form.
    cn().execute(QStringLiteral("create table %1 (idmezo___ %2, ARANY decimal(7,2), MEGNEVEZES varchar(50), "
                                "ECS decimal(6,1), KTG_FSZ varchar(8), KTG_NEM varchar(8), SZERVEZET varchar(5), "
                                "BRUTTO decimal(14,3))")
                     .arg(table, cn().dialect().identityColumn()));
    cn().execute(QStringLiteral("insert into %1 (ARANY, MEGNEVEZES, ECS, KTG_FSZ, KTG_NEM, SZERVEZET, BRUTTO) "
                                "values (100, 'x', 14.5, '', '', '', 0)")
                     .arg(table));
    try {
        cn().call("T_feloszt_felir", ado::positional({table, asset, kezelo}));
        ADD_FAILURE() << "stored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("hiányzik a(z) MUNKASZAM oszlop"))) << e.description().toStdString();
    }
    EXPECT_EQ(lines(), before);
}

// A percentage too large for any amount (a work table filled by hand) is
// outside 0-100 like 100,01; PostgreSQL's decimal(7,2) already refuses it
// in the work table, with the same sentence.
TEST_P(AllocationTest, APercentageTooLargeForANumberIsOutsideTheRange)
{
    const QStringList before = lines();
    // SCOPED_TRACE marks every failure in the loop with the value being tried.
    for (const char* huge : {"1e30", "-1e30"}) {
        SCOPED_TRACE(huge);
        QString table;
        try {
            // On PostgreSQL the decimal(7,2) column refuses the value during the insert, so the
            // procedure is never reached.
            table = journaltest::allocationWorkTable(cn(), {{huge, "", "0", "", "", "", ""}});
        } catch (const ado::Error& e) {
            ASSERT_EQ(GetParam(), ado::Engine::PostgreSQL) << e.description().toStdString();
            EXPECT_EQ(e.description(), QStringLiteral("Egy szám kívül esik a megengedett tartományon."));
            continue;
        }
        ASSERT_EQ(GetParam(), ado::Engine::SQLite);
        try {
            cn().call("T_feloszt_felir", ado::positional({table, asset, kezelo}));
            ADD_FAILURE() << "stored";
        } catch (const ado::Error& e) {
            // Only the start and the end are compared, because the text written for a value this
            // large is left open.
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("A(z) 1. sor aránya (")))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().endsWith(QStringLiteral(") 0 és 100 között lehet, a felosztás nem tárolható!")))
                << e.description().toStdString();
        }
        EXPECT_EQ(lines(), before);
    }
}

// Instantiates the allocation suite for the engines.
VIDROL_ENGINES(AllocationTest);

// ---------------------------------------------------- the balances of the lists

// A company open in 2024 with two closed years behind it, its opening
// balances kept by the closings, and items of the open year: an increase,
// a decrease, a change of account, items reversed before and in the open
// year, a withdrawn, a terminated and an asset without a counted item.
class ListBalancesTest : public testdb::DbTest {
protected:
    // The open year is 2022 and the opening year is 2022, so nothing is summed before it. By the
    // end H-1 holds 1000 + 500 brutto and 100 + 100 + 60 ecs, and its 2024 40 item moves it to
    // 132. H-2's reversed 40 item, worth 999 and at R9, never counts. H-3 keeps 300 − 150 at R3,
    // because its 70 item to 139 is reversed. H-4 is withdrawn at zero. H-5 has only reversed
    // items. H-6 is terminated in 2024 after dropping to zero.
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        Journal j(cn());
        // The accounts 131 and 132 are the template's.
        for (const char* szerv : {"SZ1", "SZ2"})
            j.addOrganisation(szerv);
        // Nothing lies before 2022: its opening balances are none.
        j.setYear(2022);
        cn().execute("update t_param set nyito_ev=2022");
        const auto reverse = [&](qint64 item) {
            cn().execute("update t_forgalom set stno=0 where id=?", ado::positional({item}));
        };

        const qint64 a = j.asset("H-1", QDate(2022, 1, 10),
                                 {{"menny", 2}, {"brutto", 1000}, {"szervezet", "SZ1"}, {"raktar", "R1"}});
        j.post(a, "99", QDate(2022, 12, 31), {{"ecs", 100}, {"ecsado", 110}, {"ecsegyeb", 120}, {"raktar", "R1"}});
        const qint64 b = j.asset("H-2", QDate(2023, 5, 1),
                                 {{"menny", 3}, {"brutto", 2000}, {"szervezet", "SZ2"}, {"raktar", "R1"}});
        j.post(b, "70", QDate(2023, 9, 1), {{"fsz", "132"}, {"meret", "nagy"}, {"raktar", "R1"}});
        reverse(j.post(b, "40", QDate(2023, 10, 1), {{"brutto", 999}, {"raktar", "R9"}}));
        j.post(b, "99", QDate(2023, 12, 31), {{"ecs", 50}, {"ecsado", 50}, {"raktar", "R1"}});
        j.post(a, "99", QDate(2023, 12, 31), {{"ecs", 100}, {"ecsado", 110}, {"ecsegyeb", 120}, {"raktar", "R1"}});
        const qint64 d = j.asset("H-4", QDate(2022, 3, 1), {{"brutto", 700}, {"szervezet", "SZ1"}});
        j.post(d, "61", QDate(2023, 6, 30), {{"menny", -1}, {"brutto", -700}, {"raktar", "R4"}});
        j.setAsset(d, "kivez_dat", journaltest::iso(QDate(2023, 6, 30)));
        const qint64 e = j.asset("H-5", QDate(2022, 2, 1), {{"brutto", 400}});
        cn().execute("update t_forgalom set stno=0 where torzs_id=?", ado::positional({e}));
        const qint64 f = j.asset("H-6", QDate(2023, 1, 1), {{"brutto", 800}, {"szervezet", "SZ2"}});

        // Moves the open year forward one year at a time, from 2022 to 2024. The tests then expect
        // kept balances for 2024: one row for each of the four assets with counted items before
        // 2024, namely H-1, H-2, H-4 and H-6.
        for (int year : {2022, 2023})
            cn().execute("update t_param set akt_ev=? where akt_ev=?", ado::positional({year + 1, year}));

        j.post(a, "40", QDate(2024, 3, 1), {{"menny", 0}, {"brutto", 500}, {"fsz", "132"}, {"raktar", "R2"}});
        j.post(a, "90", QDate(2024, 6, 30), {{"ecs", 60}, {"raktar", "R2"}});
        const qint64 c = j.asset("H-3", QDate(2024, 1, 1),
                                 {{"menny", 2}, {"brutto", 300}, {"szervezet", "SZ1"}, {"raktar", "R3"}});
        j.post(c, "50", QDate(2024, 4, 1), {{"menny", -1}, {"brutto", -150}, {"raktar", "R3"}});
        reverse(j.post(c, "70", QDate(2024, 5, 1), {{"fsz", "139"}, {"raktar", "R9"}}));
        j.post(f, "62", QDate(2024, 3, 31), {{"menny", -1}, {"brutto", -800}});
        j.setAsset(f, "megszun", journaltest::iso(QDate(2024, 3, 31)));
        // Maps each inventory number to its id. The rows helper turns ids back into numbers
        // through this map.
        ids = {{"H-1", a}, {"H-2", b}, {"H-3", c}, {"H-4", d}, {"H-5", e}, {"H-6", f}};
        kezelo = j.operatorId();
    }

    // An amount as Money writes it, whatever type the engine gave.
    static QString amount(const QVariant& v)
    {
        // Money reads whatever type the engine returned, so both engines give the same text for
        // the same amount.
        return v.isNull() ? QStringLiteral("NULL") : money::Money::fromVariant(v).toString();
    }

    // Every row as "a|b|c"; the columns named in amounts as amounts, the
    // column "id" as the asset's number.
    QStringList rows(ado::Recordset rs, const QStringList& columns, const QStringList& amounts, const QString& id = {})
    {
        // The id column becomes the asset's number through a reverse lookup in ids, with "?" for
        // any id not in the map. The columns listed in amounts are written as Money. Every other
        // column goes through cell.
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList r;
            for (const QString& c : columns) {
                const QVariant v = rs.value(c);
                if (c == id)
                    r << ids.key(v.toLongLong(), QStringLiteral("?"));
                else
                    r << (amounts.contains(c) ? amount(v) : cell(v));
            }
            out << r.join(u'|');
        }
        return out;
    }

    // The journal's indexes on the asset, by name.
    QList<QVariantList> assetIndexes()
    {
        // The first text is SQLite's and the second PostgreSQL's, as the catalogue tables they
        // read show. Both list only indexes on t_forgalom whose names start with
        // ix_t_forgalom_torzs.
        return testdb::rowsOf(cn().execute(
            cn().driver().pick(QStringLiteral("select name from sqlite_master where type='index' and tbl_name='t_forgalom' "
                                              "and name like 'ix_t_forgalom_torzs%' order by name"),
                               QStringLiteral("select indexname from pg_indexes where tablename='t_forgalom' "
                                              "and indexname like 'ix_t_forgalom_torzs%' order by indexname"))));
    }

    // A list's name for failure messages, the function that reads it, and the rows it must give.
    struct List {
        const char* name;
        std::function<QStringList(ListBalancesTest&)> read;
        QStringList expected;
    };

    static ado::Recordset ready(ado::Connection& cn, const char* name)
    {
        // Finds the ready query whose megnevezes equals the given name and runs it. With no match
        // the test fails and an empty recordset is returned.
        for (const components::KeszLekerdezes& k : components::keszLekerdezesek())
            if (k.megnevezes == QString::fromUtf8(name))
                return components::lekerdezes(cn, k);
        ADD_FAILURE() << "no ready query " << name;
        return {};
    }

    static QList<List> lists()
    {
        // Worked for H-1: quantity 2, brutto 1500, ecs 260, net 1240, ecs for tax 110 + 110 = 220,
        // and other ecs 120 + 120 = 240. H-5 shows all zeros.
        const QStringList elo{"Mennyiség", "Bruttó érték", "Écs. (számvitel)", "Nettó érték", "Écs. (adó)", "Écs. (egyéb)"};
        const QStringList osszeg{"Bruttó érték", "Écs. (számvitel)", "Nettó érték"};
        return {
            {"T_Vidrollek",
             [](ListBalancesTest& t) {
                 // Lists every asset except H-5. H-5 has only reversed items; H-4 and H-6 still
                 // appear.
                 return t.rows(t.cn().call("T_Vidrollek").value(0), {"Azonosító", "Méret", "Fők.szám"}, {}, "Azonosító");
             },
             {"H-1||132", "H-2|nagy|132", "H-3||131", "H-4||131", "H-6||131"}},
            {"t_felosztando",
             [](ListBalancesTest& t) {
                 // Lists only H-1, H-2 and H-3, which are neither withdrawn, terminated nor
                 // without items. H-3's balance is 150 with no depreciation.
                 return t.rows(t.cn().call("t_felosztando").value(0), {"Id", "Ktg_Fsz", "Szervezet", "Bruttó", "Halm_Écs"},
                               {"Bruttó", "Halm_Écs"}, "Id");
             },
             {"H-1|571|SZ1|1500.00|260.00", "H-2|571|SZ2|2000.00|50.00", "H-3|571|SZ1|150.00|0.00"}},
            {"T_talloz_dalvoz",
             [](ListBalancesTest& t) {
                 // The filter text is passed to the procedure. H-6 falls out on megszun while H-4
                 // stays. Each row shows the latest counted warehouse, so H-2's reversed item at
                 // R9 does not show. H-5 has none, so it shows NULL.
                 return t.rows(t.cn()
                                   .call("T_talloz_dalvoz",
                                         ado::positional({"where t_vidrol.ervdatig is null and t_vidrol.megszun is null"}))
                                   .value(0),
                               {"Azonosító", "Raktár"}, {}, "Azonosító");
             },
             {"H-1|R2", "H-2|R1", "H-3|R3", "H-4|R4", "H-5|NULL"}},
            {"Élő eszközök állománya",
             [elo](ListBalancesTest& t) {
                 return t.rows(ready(t.cn(), "Élő eszközök állománya"), QStringList{"Leltári szám"} + elo, elo);
             },
             {"H-1|2.00|1500.00|260.00|1240.00|220.00|240.00", "H-2|3.00|2000.00|50.00|1950.00|50.00|0.00",
              "H-3|1.00|150.00|0.00|150.00|0.00|0.00", "H-5|0.00|0.00|0.00|0.00|0.00|0.00"}},
            {"Eszközök főkönyvi számlánként",
             [osszeg](ListBalancesTest& t) {
                 // Account 132 gathers H-1 and H-2: brutto 1500 + 2000 = 3500, ecs 260 + 50 = 310
                 // and net 3190. Account 131 holds H-3 alone.
                 return t.rows(ready(t.cn(), "Eszközök főkönyvi számlánként"),
                               QStringList{"Főkönyvi szám", "Számla neve", "Eszközök"} + osszeg, osszeg);
             },
             {"131|Műszaki gépek, berendezések|1|150.00|0.00|150.00", "132|Járművek|2|3500.00|310.00|3190.00"}},
            {"Eszközök szervezetenként",
             [osszeg](ListBalancesTest& t) {
                 // SZ1 gathers H-1 and H-3: brutto 1650 and ecs 260. SZ2 shows only H-2, so H-6,
                 // with a zero balance, is not counted.
                 return t.rows(ready(t.cn(), "Eszközök szervezetenként"),
                               QStringList{"Szervezet", "Szervezet neve", "Eszközök"} + osszeg, osszeg);
             },
             {"SZ1|Szervezet SZ1|2|1650.00|260.00|1390.00", "SZ2|Szervezet SZ2|1|2000.00|50.00|1950.00"}},
        };
    }

    void expectEveryList()
    {
        for (const List& l : lists()) {
            // Each list is joined into one string so a mismatch prints the whole list, and it is
            // streamed with the list's name.
            EXPECT_EQ(l.read(*this).join(u'\n').toStdString(), l.expected.join(u'\n').toStdString()) << l.name;
        }
    }

    // The journal's sums before the open year against what is kept.
    QStringList kept()
    {
        // The opening balances kept for 2024, one row per asset with its last item id.
        return rows("select torzs_id, utolso_id, menny, brutto, ecs, ecsado, ecsegyeb from t_evnyito where ev=2024 "
                    "order by torzs_id");
    }
    QStringList summed()
    {
        // The same figures taken from the journal's counted items before 2024. max(id) stands
        // against utolso_id.
        return rows("select torzs_id, max(id), sum(menny), sum(brutto), sum(ecs), sum(ecsado), sum(ecsegyeb) "
                    "from t_forgalom where stno=1 and datum<'2024-01-01' group by torzs_id order by torzs_id");
    }
    // Each row as "asset latest amount...", the amounts written alike.
    QStringList rows(const char* sql)
    {
        // The first two columns are written as plain text and the rest as amounts, so a kept row
        // and a summed row read alike whatever types each query returns.
        QStringList out;
        const ado::Recordset rs = cn().execute(sql);
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList row{rs.at(r, 0).toString(), rs.at(r, 1).toString()};
            for (int c = 2; c < rs.fieldCount(); ++c)
                row << amount(rs.at(r, c));
            out << row.join(u' ');
        }
        return out;
    }

    // The year-end run, which keeps the opening balances where they are not.
    void run()
    {
        // The year-end run on 2024.12.31 as the given operator. The tests rely on it to keep the
        // 2024 balances again.
        cn().call("T_Ecsszam", ado::positional({"2024.12.31", 0, kezelo, "n"}));
    }

    // Inventory number to asset id, filled by SetUp.
    QHash<QString, qint64> ids;
    // The operator id that run passes to T_Ecsszam.
    qint64 kezelo = 0;
};

// Every list gives the rows the whole journal's sums give, whether the
// open year's opening balances are kept, forgotten (a restore, an upgrade),
// kept of another year (t_param changed by hand) or kept again by the next run.
TEST_P(ListBalancesTest, EveryListGivesTheJournalsSumsFromTheKeptBalancesOrWithout)
{
    // The closings must have left the 2024 balances, and they must equal the journal's sums,
    // before any state is tried.
    ASSERT_EQ(server::opening::keptYear(cn()), 2024);
    ASSERT_EQ(kept().join(u'\n').toStdString(), summed().join(u'\n').toStdString());
    ASSERT_EQ(kept().size(), 4);
    const struct {
        const char* state;
        std::function<void()> make;
        int keptYear;
    } states[] = {
        {"kept by the closings", [] {}, 2024},
        {"forgotten", [&] { server::opening::forget(cn()); }, 0},
        {"kept again by the next run", [&] { run(); }, 2024},
        {"kept of another year", [&] { cn().execute("update t_param set nyito_ev=2023"); }, 0},
    };
    // The states are applied one after another, each on what the previous one left. The run
    // follows the forgetting, and the change of nyito_ev follows the run, which leaves balances
    // kept of 2024 that no longer apply.
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        s.make();
        ASSERT_EQ(server::opening::keptYear(cn()), s.keptYear);
        expectEveryList();
    }
}

// A company of version 8 with history: the upgrade adds the kept quantity,
// forgets what version 8 kept and makes the asset index hold the item; the
// lists sum the journal until the next run keeps the balances again.
TEST_P(ListBalancesTest, AVersion8CompanyWithHistoryIsUpgraded)
{
    // The guard triggers of t_evnyito are named from its schema entry, so that entry must exist.
    const server::schema::Table* evnyito = server::schema::table("t_evnyito");
    ASSERT_NE(evnyito, nullptr);
    const ado::Driver& driver = cn().driver();
    // Version 8's triggers never named the quantity.
    for (const char* event : {"insert", "update"})
        cn().execute(driver.dropTriggerIfExists(server::schema::guardName(*evnyito, event), "t_evnyito"));
    // The closing triggers go too, before the column is dropped.
    for (const QString& statement : server::opening::dropClosingTriggerStatements(cn().engine()))
        cn().execute(statement);
    cn().execute("alter table t_evnyito drop column menny");
    // Version 8's asset index, in a text of its own; SQLite's is the declared
    // one, its entries ending in the id already.
    const QString assetIndex = driver.pick(QStringLiteral("ix_t_forgalom_torzs_id_stno"),
                                           QStringLiteral("ix_t_forgalom_torzs_id_stno_id"));
    cn().execute("drop index " + assetIndex);
    cn().execute("create index ix_t_forgalom_torzs_id_stno on t_forgalom(torzs_id,stno)");
    const auto sqliteText = [&] {
        return driver.isEmbedded()
                   ? cn().execute("select sql from sqlite_master where name='ix_t_forgalom_torzs_id_stno'").value(0)
                   : QVariant();
    };
    // SQLite's index text before the upgrade, to show later that it was not rebuilt. On PostgreSQL
    // this is an empty QVariant.
    const QVariant before = sqliteText();
    cn().execute("update x_schemaver set verzio=8");
    // With the version set back to 8, the kept year still reads 2024 before the upgrade.
    ASSERT_EQ(server::opening::keptYear(cn()), 2024);

    server::createSchema(cn());
    // Exactly one asset index is left, under the name each engine declares.
    EXPECT_EQ(assetIndexes(), (QList<QVariantList>{{assetIndex}}));
    EXPECT_EQ(sqliteText(), before);   // SQLite's is the one it had, not made again
    // Its entries hold the item's id: SQLite's as the rowid every entry ends in.
    EXPECT_EQ(cn().execute(driver.pick(QStringLiteral("select group_concat(name, ', ') from pragma_index_info(?)"),
                                       QStringLiteral("select substring(indexdef from '\\((.*)\\)') from pg_indexes "
                                                      "where indexname=?")),
                           ado::positional({assetIndex}))
                  .value(0)
                  .toString(),
              driver.pick(QStringLiteral("torzs_id, stno"), QStringLiteral("torzs_id, stno, id")));
    EXPECT_EQ(cn().execute("select max(verzio) from x_schemaver").value(0).toInt(), server::schemaVersion());
    // The upgrade clears what version 8 kept, so the lists must now sum the journal.
    EXPECT_EQ(server::opening::keptYear(cn()), 0);
    EXPECT_EQ(cn().execute("select count(*) from t_evnyito").value(0).toInt(), 0);
    expectEveryList();

    // The next run keeps the balances again, and they must again match the journal.
    run();
    EXPECT_EQ(server::opening::keptYear(cn()), 2024);
    EXPECT_EQ(kept().join(u'\n').toStdString(), summed().join(u'\n').toStdString());
    expectEveryList();
}

// The first databases of version 11 named the asset index by the id on
// both engines; SQLite's, of the same columns as the one named without it,
// goes with the next upgrade, which keeps one asset index.
TEST_P(ListBalancesTest, AnAssetIndexNamedByTheIdIsKeptOnceByTheUpgrade)
{
    const ado::Driver& driver = cn().driver();
    // Only SQLite gets the index named by the id, built on the same two columns.
    if (driver.isEmbedded()) {
        cn().execute("drop index ix_t_forgalom_torzs_id_stno");
        cn().execute("create index ix_t_forgalom_torzs_id_stno_id on t_forgalom (torzs_id, stno)");
    }
    cn().execute("update x_schemaver set verzio=10");

    server::createSchema(cn());
    // After the upgrade to the current version one asset index remains: on SQLite the one without
    // the id in its name, on PostgreSQL the one with it.
    EXPECT_EQ(assetIndexes(), (QList<QVariantList>{{driver.pick(QStringLiteral("ix_t_forgalom_torzs_id_stno"),
                                                                QStringLiteral("ix_t_forgalom_torzs_id_stno_id"))}}));
    EXPECT_EQ(cn().execute("select max(verzio) from x_schemaver").value(0).toInt(), server::schemaVersion());
    expectEveryList();
}

// Instantiates the balance suite for the engines.
VIDROL_ENGINES(ListBalancesTest);

} // namespace
