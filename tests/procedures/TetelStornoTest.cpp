// The card's reversal of an asset's latest item: what it refuses, and what
// a reversal takes back with the item.

#include "JournalFixture.h"
#include "RegisterFixture.h"

#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

namespace {

using journaltest::Journal;

// Fixture for the reversal procedure: each test gets a Journal on the fixture's connection, set to
// year 2025, and the operator id it reports, which most calls below pass as their second argument.
class TetelStornoTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so cn() is usable before the Journal is built on it.
        testdb::DbTest::SetUp();
        j = std::make_unique<Journal>(cn());
        // With the year at 2025, items dated in 2024 are expected to be refused as falling in a
        // closed year (the "a closed year" case below).
        j->setYear(2025);
        kezelo = j->operatorId();
    }

    // Counted flag of every item, in id order: "1101...".
    QString counted()
    {
        QString s;
        // Ordering by id keeps each item at the same position between calls, so two strings
        // compare row by row and any flag a refused call changed shows up.
        ado::Recordset rs = cn().execute("select stno from t_forgalom order by id");
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            s += rs.value(0).toString();
        return s;
    }

    // Runs the procedure with the given positional arguments and returns the description of the
    // ado::Error it raised, or an empty string when the call went through.
    QString refusal(const QVariantList& args)
    {
        try {
            cn().call("T_Tetel_STorno", ado::positional(args));
        } catch (const ado::Error& e) {
            return e.description();
        }
        // Reached only when no ado::Error was thrown; exceptions of other types leave this helper
        // and fail the test.
        return QString();
    }

    std::unique_ptr<Journal> j;
    // Stays 0 until SetUp reads the journal's operator id.
    qint64 kezelo = 0;
};

TEST_P(TetelStornoTest, RefusalsWriteNothing)
{
    const qint64 a = j->asset("A-1", QDate(2025, 1, 10), {{"brutto", 1000}});
    // The id one below the "40" item is used as A-1's earlier item; this relies on the asset's
    // items having consecutive ids, and that item is expected to be refused as not the latest.
    const qint64 a00 = j->post(a, "40", QDate(2025, 2, 1), {{"brutto", 100}}) - 1;
    const qint64 b = j->asset("B-1", QDate(2024, 5, 1), {{"brutto", 500}});
    const qint64 b99 = j->post(b, "99", QDate(2024, 12, 31), {{"ecs", 50}});
    const qint64 c = j->asset("C-1", QDate(2024, 5, 1), {{"brutto", 500}});
    // Dated 2024.11.30, inside the year the 2025 journal treats as closed.
    const qint64 cOld = j->post(c, "40", QDate(2024, 11, 30), {{"brutto", 10}});
    const qint64 d = j->asset("D-1", QDate(2025, 1, 5), {{"brutto", 700}});
    const qint64 dGone = j->post(d, "40", QDate(2025, 3, 1), {{"brutto", 7}});
    // D-1's item is marked reversed straight in the table, without going through the procedure, so
    // reversing it again must be refused.
    cn().execute("update t_forgalom set stno=0 where id=?", ado::positional({dGone}));
    // A move to stock whose stock side has moved since.
    const qint64 s = j->asset("S-1", QDate(2025, 1, 2), {{"menny", 10}, {"brutto", 10000}});
    const qint64 n = j->asset("N-1", QDate(2025, 2, 1), {{"menny", 1}, {"brutto", 1000}});
    const qint64 nItem = j->post(n, "80", QDate(2025, 3, 2), {{"menny", -1}, {"brutto", -1000}});
    const qint64 sItem = j->post(s, "80", QDate(2025, 3, 2), {{"menny", 1}, {"brutto", 1000}, {"par_id", nItem}});
    // nItem was posted before sItem existed, so its par_id is set afterwards to make the link run
    // both ways.
    cn().execute("update t_forgalom set par_id=? where id=?", ado::positional({sItem, nItem}));
    // This later item makes sItem no longer S-1's latest, so reversing nItem is refused through
    // its pair even though nItem is N-1's own latest item.
    j->post(s, "70", QDate(2025, 3, 5), {{"meret", "új"}});

    // Snapshot every case is compared against, so one case that wrote anything fails all the
    // checks after it too.
    const QString before = counted();
    struct Case {
        const char* name;
        QVariantList args;
        QString message;
    };
    // Messages are matched as substrings, so each case gives only a fragment of the refusal text;
    // "no such operator" uses a00 + 1, A-1's latest item, so only the operator is wrong.
    const QList<Case> cases{
        {"not the latest", {a00, kezelo}, QStringLiteral("Csak az eszköz utolsó tétele sztornózható: a(z) A-1 leltári")},
        {"a run's item", {b99, kezelo}, QStringLiteral("Az Écs elszámolás tételét az Utolsó Écs elszámolás Storno vonja vissza!")},
        {"a closed year", {cOld, kezelo}, QStringLiteral("A tétel dátuma (2024.11.30) a már lezárt 2024. évre esik")},
        {"already reversed", {dGone, kezelo}, QStringLiteral("már sztornózták")},
        {"no such item", {999999, kezelo}, QStringLiteral("Nincs 999999 azonosítójú tétel")},
        {"no such operator", {a00 + 1, 999999}, QStringLiteral("Nincs 999999 azonosítójú kezelő")},
        {"pair not the latest", {nItem, kezelo}, QStringLiteral("A tétel párja (a(z) S-1 leltári számú eszköz tétele) nem")},
    };
    for (const Case& c : cases) {
        const QString got = refusal(c.args);
        EXPECT_TRUE(got.contains(c.message)) << c.name << ": " << got.toStdString();
        EXPECT_EQ(counted(), before) << c.name;
    }
    // The current year is cleared only after the loop, because every case above expects its own
    // refusal with the year set; the last call then uses the item that would otherwise be
    // reversible.
    cn().execute("update t_param set akt_ev=null");
    EXPECT_TRUE(refusal({a00 + 1, kezelo}).contains(QStringLiteral("aktuális év")));
    EXPECT_EQ(counted(), before);
}

TEST_P(TetelStornoTest, TheLatestItemIsReversedWithWhoAndWhen)
{
    const qint64 a = j->asset("A-1", QDate(2025, 1, 10), {{"brutto", 1000}, {"meret", "kicsi"}});
    const qint64 item = j->post(a, "70", QDate(2025, 2, 1), {{"meret", "nagy"}});
    // The asset row is set to what the "70" item carried, so the later check shows the reversal
    // bringing back "kicsi" from before the item.
    j->setAsset(a, "meret", "nagy");

    // The lowercase spelling is expected to reach the same procedure the other tests call as
    // T_Tetel_STorno.
    cn().call("t_tetel_storno", ado::positional({item, kezelo}));
    const ado::Recordset rs = cn().execute(
        "select stno, storno_kezelo_id, storno_idopont from t_forgalom where id=?", ado::positional({item}));
    // A reversed row is expected to hold stno 0, the operator passed and a reversal time.
    EXPECT_EQ(rs.value(0).toInt(), 0);
    EXPECT_EQ(rs.value(1).toLongLong(), kezelo);
    EXPECT_FALSE(rs.value(2).isNull());
    EXPECT_EQ(cn().execute("select meret from t_vidrol where id=?", ado::positional({a})).value(0).toString(), "kicsi");

    // One argument, as the card calls it: nobody recorded. The asset
    // left without items keeps its row and so its number.
    cn().call("T_Tetel_STorno", ado::positional({item - 1}));
    // item - 1 is A-1's first item, its latest again once the "70" item is reversed.
    const ado::Recordset first = cn().execute(
        "select stno, storno_kezelo_id, storno_idopont from t_forgalom where id=?", ado::positional({item - 1}));
    EXPECT_EQ(first.value(0).toInt(), 0);
    // With no operator argument the operator column stays null while the time is still recorded.
    EXPECT_TRUE(first.value(1).isNull());
    EXPECT_FALSE(first.value(2).isNull());
    EXPECT_EQ(cn().execute("select leltsz from t_vidrol where id=?", ado::positional({a})).value(0).toString(), "A-1");
}

TEST_P(TetelStornoTest, APairIsReversedTogether)
{
    const qint64 s = j->asset("S-1", QDate(2025, 1, 2), {{"menny", 10}, {"brutto", 10000}});
    const qint64 n = j->asset("N-1", QDate(2025, 2, 1), {{"menny", 1}, {"brutto", 1000}});
    const qint64 nItem = j->post(n, "80", QDate(2025, 3, 2), {{"menny", -1}, {"brutto", -1000}});
    const qint64 sItem = j->post(s, "80", QDate(2025, 3, 2), {{"menny", 1}, {"brutto", 1000}, {"par_id", nItem}});
    // Links nItem back to sItem, as in RefusalsWriteNothing, so the pair points both ways.
    cn().execute("update t_forgalom set par_id=? where id=?", ado::positional({sItem, nItem}));

    // Either side reverses both.
    cn().call("T_Tetel_STorno", ado::positional({sItem, kezelo}));
    // In id order the rows are S-1's activation, N-1's activation, nItem and sItem: the two
    // activations stay 1 and both "80" items turn 0.
    EXPECT_EQ(counted(), "1100");
}

TEST_P(TetelStornoTest, AWithdrawalTakesItsDepreciationAndItsDateBack)
{
    struct Case {
        const char* mn;
        const char* column;
    };
    // Each case pairs a withdrawal code with the asset column that withdrawal is expected to set.
    for (const Case& c : {Case{"61", "kivez_dat"}, Case{"69", "megszun"}}) {
        const qint64 a = j->asset(QStringLiteral("W-%1").arg(c.mn), QDate(2025, 1, 10), {{"brutto", 1200}, {"ecskulcs", 10}});
        const qint64 run = j->post(a, "99", QDate(2025, 3, 31), {{"ecs", 27}, {"bbizsz", 1}});
        const qint64 ecs = j->post(a, "99", QDate(2025, 4, 30), {{"ecs", 10}});
        // ecs -37 takes back the 27 of the March run and the 10 of the April item together.
        const qint64 out = j->post(a, c.mn, QDate(2025, 4, 30), {{"menny", -1}, {"brutto", -1200}, {"ecs", -37}});
        // Only the April "99" item is linked to the withdrawal, so it goes back with it while the
        // March run item has no par_id and stays.
        cn().execute("update t_forgalom set par_id=? where id=?", ado::positional({out, ecs}));
        // The column is set by hand, as a posting of this code would leave it.
        j->setAsset(a, c.column, journaltest::iso(QDate(2025, 4, 30)));

        cn().call("T_Tetel_STorno", ado::positional({out, kezelo}));
        const ado::Recordset rs = cn().execute("select id, stno from t_forgalom where torzs_id=? order by id",
                                               ado::positional({a}));
        QStringList got;
        for (ado::Recordset r = rs; !r.eof(); r.moveNext())
            got << r.value(1).toString();
        // Rows in id order: activation, March run, April item, withdrawal; the first two stay 1
        // and the last two turn 0.
        EXPECT_EQ(got, QStringList({"1", "1", "0", "0"})) << c.mn << " run item " << run;
        // Both columns are checked in each case, so the reversal must leave neither date set,
        // whichever one the case wrote.
        const ado::Recordset v = cn().execute("select kivez_dat, megszun from t_vidrol where id=?", ado::positional({a}));
        EXPECT_TRUE(v.value(0).isNull()) << c.mn;
        EXPECT_TRUE(v.value(1).isNull()) << c.mn;
    }
}

// The tests are TEST_P with an ado::Engine parameter, so each runs once per engine this macro
// supplies.
VIDROL_ENGINES(TetelStornoTest);

// Posted through T_mozgaskonyv and reversed as the card reverses.
class PostingReversalTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reg = std::make_unique<regtest::Register>(cn());
        reg->setParams(2024);
        // The smallest operator id stands as the reversing operator in every test of this fixture.
        kezelo = cn().execute("select min(id) from x_kezelok").value(0).toLongLong();
    }

    // Builds an "00" activation dated 2024.01.01 with fixed accounts, amounts and rates given as
    // form text with decimal commas; only leltsz and menny vary.
    regtest::Call activation(const QString& leltsz, const QString& menny = "1")
    {
        regtest::Call c;
        c.mn = "00";
        c.datum = "2024.01.01";
        c.leltsz = leltsz;
        c.nev = QStringLiteral("Gép ") + leltsz;
        c.fields = {{"fsz", "131"},       {"ecsfsz", "139"},        {"ktgfsz", "571"},    {"fsz_esz", "161"},
                    {"menny", menny},     {"brutto", "3660000"},    {"brutto_egyeb", "3660000"},
                    {"leirmod", "1"},     {"ecskulcs", "10,0"},     {"adokulcs", "20,0"}, {"egyebkulcs", "0,0"}};
        return c;
    }

    // Fills the asset's id, leltsz and nev from its register row, so the asset must already exist.
    regtest::Call movement(const QString& mn, qint64 asset, const regtest::Values& fields, const QString& datum)
    {
        regtest::Call c;
        c.mn = mn;
        c.datum = datum;
        c.leltszid = QString::number(asset);
        c.leltsz = reg->asset(asset, "leltsz").toString();
        c.nev = reg->asset(asset, "nev").toString();
        c.fields = fields;
        return c;
    }

    // Reads the id of the posting's item from the result's "ujid" column.
    qint64 ujid(const ado::Recordset& rs) { return rs.value("ujid").toLongLong(); }

    std::unique_ptr<regtest::Register> reg;
    qint64 kezelo = 0;
};

TEST_P(PostingReversalTest, AWithdrawalAndItsDepreciationGoBackAndTheAssetCanMoveAgain)
{
    const qint64 first = ujid(reg->post(activation("W-1")));
    const qint64 asset = reg->item(first, "torzs_id").toLongLong();
    // Balance before the withdrawal; the reversal must bring the asset back to exactly this.
    const regtest::Balance live = reg->balance(asset);
    const qint64 out = ujid(reg->post(
        movement("61", asset, {{"fsz_esz", "8693"}, {"ecs_esz", "8693"}}, "2024.04.10")));
    // The withdrawal's own "99" item is found through its par_id pointing at the withdrawal.
    const qint64 ecs = cn().execute("select id from t_forgalom where par_id=? and mn='99'", ado::positional({out}))
                           .value(0)
                           .toLongLong();
    ASSERT_GT(ecs, 0);

    // The item id goes in as text here, unlike the numeric ids of the first fixture's tests.
    cn().call("T_Tetel_STorno", ado::positional({QString::number(out), kezelo}));
    for (qint64 id : {out, ecs}) {
        EXPECT_EQ(reg->item(id, "stno").toInt(), 0) << id;
        EXPECT_EQ(reg->item(id, "storno_kezelo_id").toLongLong(), kezelo) << id;
    }
    EXPECT_TRUE(reg->asset(asset, "kivez_dat").isNull());
    EXPECT_EQ(reg->balance(asset), live);
    // Live again: a decrease posts.
    EXPECT_EQ(reg->refusal(movement("50", asset, {{"menny", "0"}, {"brutto", "1000"}, {"fsz_esz", "8693"}},
                                    "2024.04.11")),
              QString());
}

// Nothing in the movement table keeps a code to one current row: of two,
// the posting and its reversal read the same one, the first.
TEST_P(PostingReversalTest, ACodeOfTwoCurrentRowsIsReversedByTheRowItWasPostedBy)
{
    // The copy carries 0 in kivezetes and megszuntetes, while the posting below is expected to set
    // kivez_dat, so the posting is shown reading the other row.
    cn().execute(QStringLiteral("insert into t_mozgas (mn, mnev, btip, bto_elojel, kivezetes, megszuntetes) "
                                "values ('61', 'Selejtezés (másolat)', '6', -1, 0, 0)"));
    const qint64 asset = reg->item(ujid(reg->post(activation("W-2"))), "torzs_id").toLongLong();
    const qint64 out = ujid(reg->post(movement("61", asset, {{"fsz_esz", "8693"}, {"ecs_esz", "8693"}}, "2024.04.10")));
    EXPECT_FALSE(reg->asset(asset, "kivez_dat").isNull());

    cn().call("T_Tetel_STorno", ado::positional({QString::number(out), kezelo}));
    EXPECT_TRUE(reg->asset(asset, "kivez_dat").isNull());
    // Compared as std::string to "" so a failure prints the refusal's text.
    EXPECT_EQ(reg->refusal(movement("50", asset, {{"menny", "0"}, {"brutto", "1000"}, {"fsz_esz", "8693"}},
                                    "2024.04.11"))
                  .toStdString(),
              "");
}

TEST_P(PostingReversalTest, AStockPairGoesBackWholeAndAReversedNumberStaysTaken)
{
    regtest::Call stockCall = activation("KESZLET-1", "10");
    stockCall.termek = "T100";
    const qint64 stock = reg->item(ujid(reg->post(stockCall)), "torzs_id").toLongLong();
    regtest::Call fromStock = activation("UJ-2", "2");
    // A "02" activation taken from the stock asset through termekid; the posting links the new
    // item to a stock-side item through par_id.
    fromStock.mn = "02";
    fromStock.datum = "2024.02.01";
    fromStock.termekid = QString::number(stock);
    fromStock.termek = "T100";
    fromStock.fields.insert("brutto", "200000");
    fromStock.fields.insert("brutto_egyeb", "200000");
    fromStock.fields.insert("fsz_esz", "131");
    const qint64 item = ujid(reg->post(fromStock));
    const qint64 asset = reg->item(item, "torzs_id").toLongLong();
    const qint64 pair = reg->item(item, "par_id").toLongLong();

    cn().call("T_Tetel_STorno", ado::positional({item, kezelo}));
    EXPECT_EQ(reg->item(item, "stno").toInt(), 0);
    EXPECT_EQ(reg->item(pair, "stno").toInt(), 0);
    // The stock asset is back to what its activation alone gives: 10 pieces at 3 660 000 on both
    // value fields.
    EXPECT_EQ(reg->balance(stock), (regtest::Balance{10, 3660000, 3660000, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reg->balance(asset), regtest::Balance{});

    // The asset left without items keeps its number.
    regtest::Call again = activation("UJ-2");
    again.datum = "2024.02.02";
    // A new activation with the same number is expected to be refused, because the emptied asset's
    // row still holds "UJ-2".
    EXPECT_FALSE(reg->refusal(again).isEmpty());
    EXPECT_EQ(reg->asset(asset, "leltsz").toString(), QStringLiteral("UJ-2"));
}

// A return to stock books the moved asset's depreciation up to its day
// first; reversed from either of its items, the whole posting goes back.
TEST_P(PostingReversalTest, AReturnToStockGoesBackWithItsDepreciationFromEitherItem)
{
    for (const bool fromStock : {false, true}) {
        SCOPED_TRACE(fromStock ? "from the stock asset's item" : "from the moved asset's item");
        // A distinct suffix per pass keeps both passes' assets apart in the same database.
        const QString n = fromStock ? "2" : "1";
        regtest::Call stockCall = activation("RAKTAR-" + n, "10");
        const qint64 stock = reg->item(ujid(reg->post(stockCall)), "torzs_id").toLongLong();
        const qint64 asset = reg->item(ujid(reg->post(activation("GEP-" + n))), "torzs_id").toLongLong();
        const regtest::Balance stockBefore = reg->balance(stock), assetBefore = reg->balance(asset);

        regtest::Call back = movement("80", asset,
                                      {{"menny", "1"}, {"brutto", "3660000"}, {"brutto_egyeb", "3660000"},
                                       {"fsz_esz", "131"}, {"ecs_esz", "131"}},
                                      "2024.04.10");
        // termekid names the stock asset that receives the returned quantity and forms the pair.
        back.termekid = QString::number(stock);
        const qint64 moved = ujid(reg->post(back));
        const qint64 pair = reg->item(moved, "par_id").toLongLong();
        const ado::Recordset first = cn().execute(
            "select id, ecs, ecsado from t_forgalom where par_id=? and mn='99' and stno=1", ado::positional({moved}));
        // Exactly one counted "99" item is expected to be linked to the moved item.
        ASSERT_EQ(first.recordCount(), 1);
        // 101 days at 1 000 and 2 000.
        EXPECT_EQ(regtest::forints(first.value(1)), 101000);
        EXPECT_EQ(regtest::forints(first.value(2)), 202000);

        // The same reversal is started from the stock side in one pass and from the moved side in
        // the other.
        cn().call("T_Tetel_STorno", ado::positional({fromStock ? pair : moved, kezelo}));
        // The moved item, its pair and the depreciation item must all be reversed by the same
        // operator.
        for (qint64 id : {moved, pair, first.value(0).toLongLong()}) {
            EXPECT_EQ(reg->item(id, "stno").toInt(), 0) << id;
            EXPECT_EQ(reg->item(id, "storno_kezelo_id").toLongLong(), kezelo) << id;
        }
        EXPECT_EQ(reg->balance(asset), assetBefore);
        EXPECT_EQ(reg->balance(stock), stockBefore);
    }
}

// The reversal waits for the asset's lock as a posting does.
TEST_P(PostingReversalTest, WaitsForAPostingOnTheSameAsset)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite's transaction holds the whole database";
    const qint64 first = ujid(reg->post(activation("L-1")));
    const qint64 asset = reg->item(first, "torzs_id").toLongLong();
    // A second connection to the same database, whose open transaction holds the asset row locked.
    auto other = cn().connectionTo(db->name());
    other->open();
    other->beginTransaction();
    other->execute("select id from t_vidrol where id=? for update", ado::positional({asset}));

    // A one-second timeout makes the blocked reversal fail with ado::Error instead of waiting.
    cn().setCommandTimeout(1);
    EXPECT_THROW(cn().call("T_Tetel_STorno", ado::positional({first, kezelo})), ado::Error);
    // The failed call must have left the item counted.
    EXPECT_EQ(reg->item(first, "stno").toInt(), 1);
    other->rollback();
    other->close();
    // Once the other transaction is rolled back and its lock released, the same call goes through.
    cn().call("T_Tetel_STorno", ado::positional({first, kezelo}));
    EXPECT_EQ(reg->item(first, "stno").toInt(), 0);
}

VIDROL_ENGINES(PostingReversalTest);

} // namespace
