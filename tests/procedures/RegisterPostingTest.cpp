// Posting a movement (T_mozgaskonyv): one posting per kind with its journal
// rows and balances, the rounding and the caps, the depreciation booked
// before a withdrawal, refusals that write nothing, and two operators at
// once.

#include "RegisterFixture.h"
#include "procedures/Register.h"

#include "platform/ado/Error.h"
#include "platform/money/Money.h"
#include "platform/server/Procedures.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

using namespace regtest;

namespace {

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

class RegisterPostingTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reg = std::make_unique<Register>(cn());
        reg->setParams(2024);
        cn().execute(text("insert into x_szerv (szerv, megn) values ('K1', 'Központ')"));
        cn().execute(text("insert into x_msz (mszam, megn) values ('M-1', 'Munka')"));
        cn().execute(text("insert into a_raktar (raktar, nev) values ('R1', 'Főraktár'), ('R2', 'Szerviz')"));
        cn().execute(text("insert into X_Szemt (szemszam, nev) values ('D01', 'Kiss Anna')"));
    }

    // An activation ("00") as the form posts it; the call can be changed first.
    Call activation(const QString& leltsz, const QString& brutto = "1200000", const QString& menny = "4")
    {
        Call c;
        c.mn = "00";
        c.datum = "2024.01.15";
        c.leltsz = leltsz;
        c.nev = text("Gép ") + leltsz;
        c.fields = {{"meret", "közepes"}, {"fsz", "131"},        {"ecsfsz", "139"},     {"ktgfsz", "571"},
                    {"raktar", "R1"},     {"fsz_esz", "161"},    {"menny", menny},      {"brutto", brutto},
                    {"brutto_egyeb", brutto}, {"leirmod", "1"},  {"ecskulcs", "10,0"}, {"adokulcs", "20,0"},
                    {"egyebkulcs", "0,0"}};
        return c;
    }

    qint64 activate(const QString& leltsz, const QString& brutto = "1200000", const QString& menny = "4")
    {
        return assetOf(reg->post(activation(leltsz, brutto, menny)));
    }

    qint64 assetOf(const ado::Recordset& result)
    {
        return reg->item(result.value("ujid").toLongLong(), "torzs_id").toLongLong();
    }

    // A movement on an existing asset.
    Call movement(const QString& mn, qint64 asset, const Values& fields, const QString& datum = "2024.05.02")
    {
        Call c;
        c.mn = mn;
        c.datum = datum;
        c.leltszid = QString::number(asset);
        c.leltsz = reg->asset(asset, "leltsz").toString();
        c.nev = reg->asset(asset, "nev").toString();
        c.bizsz = "B-" + mn;
        c.fields = fields;
        return c;
    }

    qint64 itemId(const ado::Recordset& result) { return result.value("ujid").toLongLong(); }

    std::unique_ptr<Register> reg;
};

TEST_P(RegisterPostingTest, NewAssetKindsCreateTheAssetAndItsFirstItem)
{
    struct Case {
        const char* mn;
        Values extra;
        Balance expected;
        const char* tipus;
    };
    const QList<Case> cases{
        {"00", {}, {4, 1200000, 1200000, 0, 0, 0, 0, 0}, "Gep"},
        {"01",
         {{"fsz", "122"}, {"ecs", "200000"}, {"ecsado", "250000"}, {"ecs_esz", "454"}, {"fejltart", "10000"}},
         {4, 1200000, 1200000, 10000, 0, 200000, 250000, 0},
         "Epulet"},
        {"03", {{"fsz", "113"}, {"fck_tamogatas", "50000"}, {"fckt_arbev", "9692"}, {"tamogatasi_arany", "12,5"}},
         {4, 1200000, 1200000, 0, 50000, 0, 0, 0}, "Immaterialis"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mn);
        const QString leltsz = QStringLiteral("UJ-%1").arg(++n);
        Call call = activation(QStringLiteral("  ") + leltsz + QStringLiteral(" "));
        call.mn = QString::fromLatin1(c.mn);
        call.termek = "T-" + leltsz;
        call.megjegyzes = text(" megjegyzés ");
        call.bizsz = "SZ-1";
        for (auto it = c.extra.cbegin(); it != c.extra.cend(); ++it)
            call.fields.insert(it.key(), it.value());
        const ado::Recordset result = reg->post(call);
        ASSERT_EQ(result.recordCount(), 1);
        EXPECT_EQ(result.value("leltsz").toString(), leltsz);
        EXPECT_EQ(result.value("Nev").toString(), call.nev);
        const qint64 item = itemId(result);
        const qint64 asset = assetOf(result);
        EXPECT_GT(asset, 0);

        EXPECT_EQ(reg->asset(asset, "leltsz").toString(), leltsz);
        EXPECT_EQ(reg->asset(asset, "nev").toString(), call.nev);
        EXPECT_EQ(reg->asset(asset, "meret").toString(), text("közepes"));
        EXPECT_EQ(reg->asset(asset, "termek").toString(), "T-" + leltsz);
        EXPECT_EQ(reg->asset(asset, "aktdat").toDate(), QDate(2024, 1, 15));
        EXPECT_EQ(reg->asset(asset, "beszdat").toDate(), QDate(2024, 1, 15));
        EXPECT_EQ(reg->asset(asset, "tipus").toString(), QString::fromLatin1(c.tipus));
        EXPECT_TRUE(reg->asset(asset, "kivez_dat").isNull());

        EXPECT_EQ(reg->balance(asset), c.expected);
        EXPECT_EQ(reg->item(item, "mn").toString(), QString::fromLatin1(c.mn));
        EXPECT_EQ(reg->item(item, "datum").toDate(), QDate(2024, 1, 15));
        EXPECT_EQ(reg->item(item, "stno").toInt(), 1);
        EXPECT_EQ(reg->item(item, "bizsz").toString(), QStringLiteral("SZ-1"));
        EXPECT_EQ(reg->item(item, "leltsz").toString(), leltsz);
        EXPECT_EQ(reg->item(item, "megjegyzes").toString(), text(" megjegyzés "));
        EXPECT_EQ(reg->item(item, "kezelo_id").toInt(), 1);
        EXPECT_FALSE(reg->item(item, "rogzitve").isNull());
        EXPECT_TRUE(reg->item(item, "bbizsz").isNull());
        EXPECT_TRUE(reg->item(item, "par_id").isNull());
        EXPECT_EQ(reg->item(item, "raktar").toString(), QStringLiteral("R1"));
        EXPECT_EQ(reg->item(item, "fsz_esz").toString(), QStringLiteral("161"));
        EXPECT_DOUBLE_EQ(reg->item(item, "ecskulcs").toDouble(), 10.0);
        if (c.extra.contains("tamogatasi_arany")) {
            EXPECT_DOUBLE_EQ(reg->item(item, "tamogatasi_arany").toDouble(), 12.5);
        }
    }
}

// Existing assets: the kind takes from the call only what it opens; the
// rest keeps the asset's state or moves nothing.
TEST_P(RegisterPostingTest, ExistingAssetKindsMoveWhatTheKindOpens)
{
    struct Case {
        const char* mn;
        Values sent;
        Balance change;
        Values stored;   // columns of the new item
    };
    const QList<Case> cases{
        {"40",
         {{"brutto", "300000"}, {"brutto_egyeb", "300000"}, {"fejltart", "50000"}, {"tamogatasi_arany", "12,5"},
          {"fsz_esz", "454"}, {"fsz", "999"}, {"ecs", "777"}, {"meret", "más"}},
         {0, 300000, 300000, 50000, 0, 0, 0, 0},
         {{"fsz", "131"}, {"meret", text("közepes")}, {"tamogatasi_arany", 12.5}, {"ecs", 0}}},
        {"50",
         {{"menny", "1"}, {"brutto", "300000"}, {"brutto_egyeb", "300000"}, {"ecs", "30000"}, {"ecsado", "60000"},
          {"fsz_esz", "8693"}, {"ecs_esz", "8693"}, {"meret", "kicsi"}, {"fejltart", "5"}},
         {-1, -300000, -300000, 0, 0, -30000, -60000, 0},
         {{"meret", text("közepes")}, {"fejltart", 0}, {"ecs_esz", "8693"}}},
        {"70",
         {{"meret", "nagy"}, {"fsz", "132"}, {"szervezet", "K1"}, {"munkaszam", "M-1"}, {"dzm", "D01"},
          {"brutto", "5000"}, {"fsz_esz", "454"}, {"leirmod", "2"}, {"ecskulcs", "12"}},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {{"meret", "nagy"}, {"fsz", "132"}, {"szervezet", "K1"}, {"leirmod", "2"}, {"ecskulcs", 12.0}, {"brutto", 0}}},
        {"90", {{"ecs", "10000"}, {"ecsado", "10000"}, {"ecs_esz", "571"}, {"brutto", "1"}},
         {0, 0, 0, 0, 0, 10000, 10000, 0}, {{"brutto", 0}}},
        {"91", {{"ecs", "5000"}, {"ecs_esz", "571"}}, {0, 0, 0, 0, 0, -5000, 0, 0}, {{"ecs", -5000}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mn);
        const qint64 asset = activate(QStringLiteral("G-%1").arg(++n));
        // Depreciated up to the day the movement books up to first: the
        // movement's day for a decrease (109 days of 1 200 000 at 10 % and
        // 20 %), the day before for an extraordinary depreciation.
        if (QLatin1String(c.mn) == QLatin1String("90"))
            reg->addItem(asset, "99", QDate(2024, 5, 1), {{"ecs", 35410}, {"ecsado", 70820}});
        else
            reg->addItem(asset, "99", QDate(2024, 5, 2), {{"ecs", 35738}, {"ecsado", 71475}});
        const Balance before = reg->balance(asset);
        const ado::Recordset result = reg->post(movement(QString::fromLatin1(c.mn), asset, c.sent));
        const qint64 item = itemId(result);
        EXPECT_EQ(assetOf(result), asset);
        EXPECT_EQ(result.value("leltsz").toString(), QStringLiteral("G-%1").arg(n));

        Balance expected = before;
        expected.menny += c.change.menny;
        expected.brutto += c.change.brutto;
        expected.brutto_egyeb += c.change.brutto_egyeb;
        expected.fejltart += c.change.fejltart;
        expected.fck_tamogatas += c.change.fck_tamogatas;
        expected.ecs += c.change.ecs;
        expected.ecsado += c.change.ecsado;
        expected.ecsegyeb += c.change.ecsegyeb;
        EXPECT_EQ(reg->balance(asset), expected);
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it) {
            const QVariant v = reg->item(item, it.key());
            if (it.value().typeId() == QMetaType::QString) {
                EXPECT_EQ(v.toString(), it.value().toString()) << it.key().toStdString();
            } else {
                EXPECT_DOUBLE_EQ(v.toDouble(), it.value().toDouble()) << it.key().toStdString();
            }
        }
        EXPECT_EQ(reg->asset(asset, "meret").toString(), reg->item(item, "meret").toString());
        EXPECT_EQ(reg->item(item, "leltsz").toString(), QStringLiteral("G-%1").arg(n));
    }
}

// Kinds 2 and 8 move a stock asset the other way; the two items point at
// each other.
TEST_P(RegisterPostingTest, StockKindsPostTwoPairedItems)
{
    Call stockCall = activation("KESZLET-1", "1000000", "10");
    stockCall.termek = "T100";
    const qint64 stock = assetOf(reg->post(stockCall));

    Call fromStock = activation("UJ-2", "200000", "2");
    fromStock.mn = "02";
    fromStock.termekid = QString::number(stock);
    fromStock.termek = "T100";
    fromStock.raktar0 = "R1";
    fromStock.fields.insert("fsz_esz", "131");
    const ado::Recordset made = reg->post(fromStock);
    const qint64 asset = assetOf(made);
    const qint64 item = itemId(made);
    EXPECT_EQ(reg->balance(asset), (Balance{2, 200000, 200000, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reg->balance(stock), (Balance{8, 800000, 800000, 0, 0, 0, 0, 0}));
    const qint64 pair = reg->item(item, "par_id").toLongLong();
    EXPECT_EQ(reg->item(pair, "par_id").toLongLong(), item);
    EXPECT_EQ(reg->item(pair, "torzs_id").toLongLong(), stock);
    EXPECT_EQ(reg->item(pair, "mn").toString(), QStringLiteral("02"));
    EXPECT_EQ(reg->item(pair, "leltsz").toString(), QStringLiteral("KESZLET-1"));
    EXPECT_EQ(reg->item(item, "termek_id").toLongLong(), stock);
    EXPECT_EQ(reg->item(item, "raktar0").toString(), QStringLiteral("R1"));

    // Back into stock: the asset decreases whatever bto_elojel says.
    cn().execute("update t_mozgas set bto_elojel=1 where mn='80'");
    Call back = movement("80", asset, {{"menny", "1"}, {"brutto", "100000"}, {"brutto_egyeb", "100000"},
                                       {"fsz_esz", "131"}});
    back.termekid = QString::number(stock);
    // The asset keeps its own number, and its name when none is sent.
    back.leltsz = "MAS-1";
    back.nev = " ";
    const qint64 backItem = itemId(reg->post(back));
    EXPECT_EQ(reg->item(backItem, "leltsz").toString(), QStringLiteral("UJ-2"));
    EXPECT_EQ(reg->item(backItem, "nev").toString(), text("Gép UJ-2"));
    EXPECT_EQ(reg->asset(asset, "nev").toString(), text("Gép UJ-2"));
    // The asset going back is depreciated up to the day first (109 days of 200 000).
    EXPECT_EQ(reg->balance(asset), (Balance{1, 100000, 100000, 0, 0, 5956, 11913, 0}));
    EXPECT_EQ(reg->balance(stock), (Balance{9, 900000, 900000, 0, 0, 0, 0, 0}));
    const qint64 backPair = reg->item(backItem, "par_id").toLongLong();
    EXPECT_EQ(reg->item(backPair, "par_id").toLongLong(), backItem);
    EXPECT_EQ(reg->item(backPair, "torzs_id").toLongLong(), stock);
    // Three items in id order: the depreciation paired to the posting's
    // item, which stays the asset's latest, then the stock asset's.
    const ado::Recordset ecs = cn().execute("select id, par_id from t_forgalom where torzs_id=? and mn='99' and stno=1",
                                            ado::positional({asset}));
    ASSERT_EQ(ecs.recordCount(), 1);
    EXPECT_EQ(ecs.value("par_id").toLongLong(), backItem);
    EXPECT_LT(ecs.value("id").toLongLong(), backItem);
    EXPECT_LT(backItem, backPair);
}

// A withdrawal first books the depreciation up to its day, outside any run,
// then takes out every balance.
TEST_P(RegisterPostingTest, WithdrawalBooksTheDepreciationUpToItsDayThenEmptiesTheAsset)
{
    // 3 660 000 at 10 % and 20 %: 1 000 and 2 000 a day in 2024.
    Call a = activation("W-1", "3660000", "1");
    a.datum = "2024.01.01";
    const qint64 asset = assetOf(reg->post(a));
    cn().call("T_Ecsszam", ado::positional({"2024.03.31", 0, 1, "n"}));
    EXPECT_EQ(reg->balance(asset).ecs, 91000);
    const int runs = cn().execute("select count(*) from t_ecsadmin").value(0).toInt();

    const ado::Recordset out = reg->post(movement("61", asset, {{"fsz_esz", "8693"}, {"ecs_esz", "8693"},
                                                                  {"brutto", "1"}, {"menny", "0"}},
                                                  "2024.04.10"));
    const qint64 withdrawal = itemId(out);
    const ado::Recordset ecs = cn().execute(
        "select id, datum, ecs, ecsado, ecsegyeb, bbizsz, par_id, ecs_esz from t_forgalom "
        "where torzs_id=? and mn='99' and stno=1 order by id desc limit 1",
        ado::positional({asset}));
    ASSERT_EQ(ecs.recordCount(), 1);
    EXPECT_LT(ecs.value("id").toLongLong(), withdrawal);
    EXPECT_EQ(ecs.value("datum").toDate(), QDate(2024, 4, 10));
    EXPECT_EQ(forints(ecs.value("ecs")), 10000);
    EXPECT_EQ(forints(ecs.value("ecsado")), 20000);
    EXPECT_EQ(forints(ecs.value("ecsegyeb")), 0);
    EXPECT_TRUE(ecs.value("bbizsz").isNull());
    EXPECT_EQ(ecs.value("par_id").toLongLong(), withdrawal);
    EXPECT_EQ(ecs.value("ecs_esz").toString(), QStringLiteral("571"));
    EXPECT_TRUE(reg->item(withdrawal, "par_id").isNull());
    EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), runs);
    EXPECT_EQ(cn().execute("select ecsdat from t_param").value(0).toDate(), QDate(2024, 3, 31));

    EXPECT_EQ(forints(reg->item(withdrawal, "brutto")), -3660000);
    EXPECT_EQ(forints(reg->item(withdrawal, "ecs")), -101000);
    EXPECT_EQ(forints(reg->item(withdrawal, "ecsado")), -202000);
    EXPECT_EQ(forints(reg->item(withdrawal, "menny")), -1);
    EXPECT_EQ(reg->balance(asset), Balance{});
    EXPECT_EQ(reg->asset(asset, "kivez_dat").toDate(), QDate(2024, 4, 10));
    EXPECT_TRUE(reg->asset(asset, "megszun").isNull());

    // The next run leaves it alone.
    const qint64 run = cn().call("T_Ecsszam", ado::positional({"2024.04.30", 0, 1, "n"})).value(0).value(0).toLongLong();
    EXPECT_EQ(cn().execute("select count(*) from t_forgalom where bbizsz=? and torzs_id=?",
                           ado::positional({run, asset}))
                  .value(0)
                  .toInt(),
              0);

    // Terminating an asset with nothing to depreciate books no "99" item.
    Call z = activation("Z-1", "100000", "1");
    z.fields.insert("ecskulcs", "0");
    z.fields.insert("adokulcs", "0");
    const qint64 zero = assetOf(reg->post(z));
    const int rows = reg->journalRows();
    reg->post(movement("69", zero, {{"fsz_esz", "8693"}}, "2024.05.01"));
    EXPECT_EQ(reg->journalRows(), rows + 1);
    EXPECT_EQ(reg->asset(zero, "megszun").toDate(), QDate(2024, 5, 1));
    EXPECT_TRUE(reg->asset(zero, "kivez_dat").isNull());
    EXPECT_EQ(reg->balance(zero), Balance{});
}

// Amounts are rounded to whole forints, half away from zero; a decrease of
// the whole quantity takes exactly what is left.
TEST_P(RegisterPostingTest, RoundingAndTheWholeQuantity)
{
    struct Case {
        const char* sent;
        qint64 posted;
    };
    int n = 0;
    for (const Case& c : {Case{"333.333333333333", 333}, Case{"1 234,5", 1235}, Case{"0,5", 1}, Case{"2.4999", 2},
                          Case{"1234.5", 1235}, Case{"1000", 1000}}) {
        SCOPED_TRACE(c.sent);
        const qint64 asset = activate(QStringLiteral("R-%1").arg(++n));
        const qint64 item = itemId(reg->post(movement("50", asset, {{"menny", "1"}, {"brutto", c.sent},
                                                                     {"fsz_esz", "8693"}})));
        EXPECT_EQ(forints(reg->item(item, "brutto")), -c.posted);
        EXPECT_DOUBLE_EQ(reg->item(item, "brutto").toDouble(), double(-c.posted));
    }

    const qint64 asset = activate("R-ALL");
    reg->addItem(asset, "99", QDate(2024, 3, 31), {{"ecs", 120000}, {"ecsado", 240000}, {"ecsegyeb", 1}});
    reg->post(movement("50", asset, {{"menny", "4"}, {"brutto", "1"}, {"brutto_egyeb", "7"}, {"ecs", "0"},
                                     {"fsz_esz", "8693"}, {"ecs_esz", "8693"}}));
    EXPECT_EQ(reg->balance(asset), Balance{});
}

// An amount of 15 significant digits is the largest kept exactly on both
// engines: it posts and reads back to the forint; a balance beyond it is
// refused. 100 000 items of 0,01 balance to exactly 1 000,00, which a
// decrease of 1 000 then takes to nothing.
TEST_P(RegisterPostingTest, AmountsUpToTheLimitPostAndBalanceExactly)
{
    const qint64 big = activate("MAX-1", "9 999 999 999 999", "1");
    Balance limit{1, 9'999'999'999'999, 9'999'999'999'999};
    EXPECT_EQ(reg->balance(big), limit);
    const ado::Recordset item = cn().execute("select brutto from t_forgalom where torzs_id=?", ado::positional({big}));
    EXPECT_EQ(item.value(0).value<money::Money>().toString(), "9999999999999.00");

    const int rows = reg->journalRows();
    const QString refusal = reg->refusal(movement("40", big, {{"brutto", "1"}, {"fsz_esz", "454"}}));
    EXPECT_EQ(refusal, text("A(z) Bruttó érték egyenlege a mozgás után a(z) MAX-1 eszköznél túl nagy "
                            "(legfeljebb 9 999 999 999 999,99): 10 000 000 000 000.\n"
                            "Egy szám kívül esik a megengedett tartományon."));
    EXPECT_EQ(reg->journalRows(), rows);
    EXPECT_EQ(reg->balance(big), limit);

    const qint64 small = activate("FILL-1", "0", "1");
    cn().execute("insert into t_forgalom (torzs_id, mn, datum, stno, leltsz, nev, kezelo_id, brutto) "
                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                 "select ?, '40', ?, 1, 'FILL-1', 'Eszköz FILL-1', 1, ? from n",
                 ado::positional({small, iso(QDate(2024, 2, 1)), money::Money::fromFiller(1).toVariant()}));
    const ado::Recordset load =
        cn().call("T_vidrolelovezet", ado::positional({"0", QString::number(small), "50", "2024.05.02", "FILL-1"})).value(0);
    EXPECT_EQ(money::Money::fromVariant(load.value("brutto")), money::Money::fromForint(1000));
    // The whole gross goes, and with it the depreciation it earned since February.
    reg->post(movement("50", small,
                       {{"brutto", "1000"}, {"fsz_esz", "8693"}, {"ecs_esz", "8693"},
                        {"ecs", QString::number(forints(load.value("ecs")))},
                        {"ecsado", QString::number(forints(load.value("ecsado")))}}));
    const ado::Recordset left =
        cn().execute("select sum(brutto) from t_forgalom where torzs_id=? and stno=1", ado::positional({small}));
    EXPECT_EQ(money::Money::fromVariant(left.value(0)), money::Money());
}

TEST_P(RegisterPostingTest, RefusalsNameTheFieldAndWriteNothing)
{
    const qint64 g = activate("G-1");
    const qint64 w = activate("W-1");
    // A number the asset had before: only its first item keeps it.
    cn().execute(text("update t_forgalom set leltsz='W-0' where torzs_id=?"), ado::positional({w}));
    reg->post(movement("61", w, {{"fsz_esz", "8693"}, {"ecs_esz", "8693"}}, "2024.02.01"));
    const qint64 later = activate("L-1");
    reg->post(movement("70", later, {{"meret", "x"}}, "2024.06.30"));
    cn().execute(text("insert into f_tukor (szam, megn, fokiv) values ('13', 'Gyűjtő', 1)"));
    cn().execute(text("insert into t_mozgas (mn, mnev, btip, bto_elojel, ervdatig) values ('55', 'Régi', '5', -1, ?)"),
                 ado::positional({"2020-01-01"}));
    cn().execute(text("insert into t_mozgas (mn, mnev, btip, bto_elojel) values ('X1', 'Furcsa', 'X', 1)"));

    const auto onG = [&](const QString& mn, const Values& f) { return movement(mn, g, f); };
    const auto fresh = [&](const std::function<void(Call&)>& change) {
        Call c = activation("UJ-9");
        change(c);
        return c;
    };
    struct Case {
        const char* what;
        Call call;
        const char* message;   // a part of the refusal
    };
    const QList<Case> cases{
        {"the run's code", onG("99", {{"ecs", "1"}, {"ecs_esz", "571"}}), "csak az Écs elszámolás"},
        {"unknown code", onG("QQ", {}), "Nincs ilyen érvényes mozgásnem: \"QQ\""},
        {"expired code", onG("55", {}), "Nincs ilyen érvényes mozgásnem: \"55\""},
        {"unknown kind", onG("X1", {}), "fajtája (\"X\") ismeretlen"},
        {"outside the open year", movement("70", g, {}, "2023.12.31"), "nem a nyitott évbe (2024)"},
        {"no date", movement("70", g, {}, ""), "Nincs megadva a mozgás dátuma"},
        {"a date that reads as none", movement("70", g, {}, "2024.13.45"), "A(z) Dátum értéke nem dátum: \"2024.13.45\""},
        {"before the latest item", movement("70", later, {}, "2024.06.29"), "utolsó mozgása (2024.06.30)"},
        {"no asset", [&] { Call c = onG("70", {}); c.leltszid = "0"; return c; }(), "Nincs kiválasztva az eszköz"},
        {"missing asset", [&] { Call c = onG("70", {}); c.leltszid = "99999"; return c; }(), "Nincs 99999 azonosítójú"},
        {"withdrawn asset", movement("70", w, {}), "ki van vezetve"},
        {"empty new number", fresh([](Call& c) { c.leltsz = "   "; }), "Nincs megadva az új eszköz leltári száma"},
        // The stored spelling in brackets only where it differs.
        {"number in use, spelt otherwise", fresh([](Call& c) { c.leltsz = "g-1"; }),
         "A(z) g-1 leltári szám már foglalt (G-1), új eszköz nem kaphatja meg!"},
        {"number in use, spelt alike", fresh([](Call& c) { c.leltsz = "G-1"; }),
         "A(z) G-1 leltári szám már foglalt, új eszköz nem kaphatja meg!"},
        {"number in the journal only", fresh([](Call& c) { c.leltsz = "w-0"; }),
         "A(z) w-0 leltári szám már foglalt (W-0), új eszköz nem kaphatja meg!"},
        {"number too long", fresh([](Call& c) { c.leltsz = "1234567890123456"; }), "legfeljebb 15 karakter"},
        {"no asset account", fresh([](Call& c) { c.fields.insert("fsz", " "); }), "Új eszközhöz meg kell adni: Főkönyvi szám"},
        {"no cost account", fresh([](Call& c) { c.fields.insert("ktgfsz", ""); }), "meg kell adni: Költségszámla!"},
        {"unknown account", fresh([](Call& c) { c.fields.insert("ecsfsz", "999"); }), "Écs. fők.szám kódja (\"999\") nem könyvelhető számla"},
        {"group account", fresh([](Call& c) { c.fields.insert("fsz", "13"); }), "(\"13\") nem könyvelhető számla"},
        {"unknown organisation", fresh([](Call& c) { c.fields.insert("szervezet", "ZZ"); }), "Szervezet kódja (\"ZZ\") nem érvényes szervezet"},
        {"unknown warehouse", fresh([](Call& c) { c.fields.insert("raktar", "R9"); }), "nem érvényes raktár"},
        {"unknown employee", fresh([](Call& c) { c.fields.insert("dzm", "D99"); }), "nem érvényes dolgozó"},
        {"unknown work number", fresh([](Call& c) { c.fields.insert("munkaszam", "M-9"); }), "nem érvényes munkaszám"},
        {"no gross contra account", fresh([](Call& c) { c.fields.insert("fsz_esz", ""); }), "ellenszámlát: Ellenszámla (bruttó érték)!"},
        {"no depreciation contra account", fresh([](Call& c) { c.fields.insert("ecs", "10"); }), "ellenszámlát: Ellenszámla (écs.)!"},
        {"write-off mode", fresh([](Call& c) { c.fields.insert("leirmod", "3"); }), "Leírási mód csak üres, \"1\" vagy \"2\""},
        {"rate above 100", fresh([](Call& c) { c.fields.insert("adokulcs", "100,5"); }), "Écs.kulcs (adó) 0 és 100 között"},
        {"negative ratio", fresh([](Call& c) { c.fields.insert("tamogatasi_arany", "-1"); }), "Tám. % 0 és 100 között"},
        {"negative residual value", fresh([](Call& c) { c.fields.insert("maradvany", "-5"); }), "Maradvány nem lehet negatív"},
        {"negative gross", fresh([](Call& c) { c.fields.insert("brutto", "-150"); }), "Bruttó érték nem lehet negatív"},
        {"negative other gross", fresh([](Call& c) { c.fields.insert("brutto_egyeb", "-0,4"); }), "Egyéb bruttó nem lehet negatív"},
        {"negative reserve", onG("40", {{"fejltart", "-1"}, {"fsz_esz", "454"}}), "Fejlesztési tartalék nem lehet negatív"},
        {"negative subsidy", onG("40", {{"fck_tamogatas", "-1"}}), "Fck támogatás nem lehet negatív"},
        {"not a number", onG("40", {{"brutto", "sok"}}), "Bruttó érték értéke nem szám"},
        // Amounts are posted in whole forints: that is the limit named.
        {"one forint beyond the limit", onG("40", {{"brutto", "10 000 000 000 000"}}),
         "Bruttó érték túl nagy (legfeljebb 9 999 999 999 999): 10 000 000 000 000.\n"
         "Egy szám kívül esik a megengedett tartományon."},
        {"fillér rounding beyond the limit", onG("40", {{"brutto", "9 999 999 999 999,99"}}),
         "Bruttó érték túl nagy (legfeljebb 9 999 999 999 999): 9 999 999 999 999,99.\nEgy szám kívül esik"},
        // Echoed grouped as the limit is, however it was sent.
        {"one forint beyond, ungrouped as the form sends it", onG("40", {{"brutto", "10000000000000"}}),
         "Bruttó érték túl nagy (legfeljebb 9 999 999 999 999): 10 000 000 000 000.\nEgy szám kívül esik"},
        {"sixteen digits", onG("40", {{"brutto", "1234567890123456"}}),
         "Bruttó érték túl nagy (legfeljebb 9 999 999 999 999): 1 234 567 890 123 456.\nEgy szám kívül esik"},
        {"twenty digits with decimals", onG("40", {{"brutto", "12345678901234567890,5"}}),
         "Bruttó érték túl nagy (legfeljebb 9 999 999 999 999): 12 345 678 901 234 567 890,5.\nEgy szám kívül esik"},
        {"1e30 as text", fresh([](Call& c) { c.fields.insert("brutto_egyeb", "1e30"); }),
         "Egyéb bruttó túl nagy (legfeljebb 9 999 999 999 999): 1e30.\nEgy szám kívül esik"},
        {"1e30 as a number", fresh([](Call& c) { c.fields.insert("brutto", 1e30); }),
         "Bruttó érték túl nagy (legfeljebb 9 999 999 999 999): 1e+30.\nEgy szám kívül esik"},
        {"residual value beyond the limit", fresh([](Call& c) { c.fields.insert("maradvany", "99999999999999999999"); }),
         "Maradvány túl nagy"},
        {"a rate of 1e30", fresh([](Call& c) { c.fields.insert("ecskulcs", "1e30"); }),
         "Écs.kulcs (számvitel) 0 és 100 között lehet: 1e30"},
        {"stock quantity beyond the limit", fresh([](Call& c) { c.menny0 = "1e30"; }), "Mennyiség (készletből) értéke túl nagy"},
        {"stock quantity ungrouped", fresh([](Call& c) { c.menny0 = "100000000000000"; }),
         "Mennyiség (készletből) értéke túl nagy (legfeljebb 9 999 999 999 999): 100 000 000 000 000.\n"
         "Egy szám kívül esik a megengedett tartományon."},
        {"an operator who is nobody", [&] { Call c = onG("70", {}); c.kezelo = -1; return c; }(),
         "Nincs -1 azonosítójú kezelő, a mozgás nem könyvelhető!"},
        {"an operator id of nobody", fresh([](Call& c) { c.kezelo = 999999; }),
         "Nincs 999999 azonosítójú kezelő, a mozgás nem könyvelhető!"},
        {"decrease above the balance", onG("50", {{"brutto", "1200001"}, {"fsz_esz", "8693"}}),
         "Bruttó érték csökkenése (1 200 001) nagyobb, mint a(z) G-1 eszköz egyenlege (1 200 000)"},
        {"quantity above the balance", onG("50", {{"menny", "5"}}), "Mennyiség csökkenése (5)"},
        // the room left after the 35 410 it books first up to the day before
        {"depreciation above the base", onG("90", {{"ecs", "1200001"}, {"ecs_esz", "571"}}),
         "A(z) Halm.Écs (számvitel) növekedése (1 200 001) nagyobb, mint ami a(z) Bruttó érték egyenlegéig még "
         "elszámolható (1 164 590) a(z) G-1 eszköznél!"},
        // An extraordinary depreciation only adds; its write-back "91" takes
        // no more than there is.
        {"a negative extraordinary depreciation", onG("90", {{"ecs", "-5000"}, {"ecs_esz", "571"}}),
         "A(z) Halm.Écs (számvitel) nem lehet negatív: -5000"},
        {"depreciation below zero", onG("91", {{"ecsado", "1"}}),
         "A(z) Halm.Écs (adó) csökkenése (1) nagyobb, mint a(z) G-1 eszköz egyenlege (0)!"},
        {"from stock without the stock asset", fresh([](Call& c) { c.mn = "02"; }), "raktári készletet adó eszközt"},
        {"into stock onto itself", [&] { Call c = onG("80", {{"menny", "1"}}); c.termekid = c.leltszid; return c; }(),
         "nem lehet maga a mozgatott eszköz"},
        {"too long a document number", [&] { Call c = onG("70", {}); c.bizsz = QString(51, u'x'); return c; }(),
         "Biz.szám legfeljebb 50 karakter"},
        {"too long a size", onG("70", {{"meret", QString(51, u'm')}}), "Méret legfeljebb 50 karakter"},
        {"withdrawal without its contra account", movement("61", g, {}), "ellenszámlát: Ellenszámla (bruttó érték)!"},
    };
    const int rows = reg->journalRows();
    const int assets = reg->assetRows();
    const Balance before = reg->balance(g);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString refusal = reg->refusal(c.call);
        EXPECT_TRUE(refusal.contains(text(c.message))) << refusal.toStdString();
        // Fields by their captions, never by the call's parameters.
        EXPECT_FALSE(refusal.contains(u'@')) << refusal.toStdString();
        EXPECT_EQ(reg->journalRows(), rows);
        EXPECT_EQ(reg->assetRows(), assets);
    }
    EXPECT_EQ(reg->balance(g), before);
    EXPECT_TRUE(reg->asset(g, "kivez_dat").isNull());

    cn().execute("update t_param set akt_ev=null");
    EXPECT_TRUE(reg->refusal(onG("70", {})).contains(text("Nincs megadva az aktuális év")));
    EXPECT_EQ(reg->journalRows(), rows);
}

// A number taken with accented capitals is taken in small letters too, on
// both engines; another accented letter is another number.
TEST_P(RegisterPostingTest, ANumberWithAccentedCapitalsIsTakenInSmallLetters)
{
    activate(text("É-0001"));
    activate(text("ÉPÜLET-0007"));
    const int rows = reg->journalRows();
    const struct {
        const char* leltsz;
        const char* refusal;
    } taken[] = {
        {"é-0001", "A(z) é-0001 leltári szám már foglalt (É-0001), új eszköz nem kaphatja meg!"},
        {"épület-0007", "A(z) épület-0007 leltári szám már foglalt (ÉPÜLET-0007), új eszköz nem kaphatja meg!"},
        {"ÉpÜlEt-0007", "A(z) ÉpÜlEt-0007 leltári szám már foglalt (ÉPÜLET-0007), új eszköz nem kaphatja meg!"},
    };
    for (const auto& c : taken)
        EXPECT_EQ(reg->refusal(activation(text(c.leltsz))), text(c.refusal));
    EXPECT_EQ(reg->journalRows(), rows);
    activate(text("e-0001"));
    activate(text("Ë-0001"));
    EXPECT_EQ(reg->journalRows(), rows + 2);
}

// Another operator's posting on a connection and thread of its own; what
// he was told when it was refused.
class SecondOperator {
public:
    SecondOperator(const QString& connectionString, const Call& call)
        : thread_([this, connectionString, call] {
              try {
                  ado::Connection cn;
                  cn.setConnectionString(connectionString);
                  cn.open();
                  cn.setProcedureCatalog(server::catalog());
                  cn.call("T_mozgaskonyv", callParams(call));
              } catch (const ado::Error& e) {
                  refusal_ = e.description();
              }
              done_ = true;
          })
    {
    }
    ~SecondOperator()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool done() const { return done_; }
    QString refusal()
    {
        thread_.join();
        return refusal_;
    }

private:
    QString refusal_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Two operators decreasing one asset at once: the second waits for the
// first, then caps against what the first committed.
TEST_P(RegisterPostingTest, TwoOperatorsDecreasingOneAsset)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "two servers' sessions";
    const qint64 asset = activate("K-1", "1000000", "10");
    const auto decrease = [&](const char* menny, const char* brutto) {
        return movement("50", asset, {{"menny", menny}, {"brutto", brutto}, {"fsz_esz", "8693"}});
    };

    // Both fit: nothing lost, nothing doubled.
    cn().beginTransaction();
    reg->post(decrease("3", "300000"));
    SecondOperator both(db->connectionString(), decrease("3", "300000"));
    QThread::msleep(300);
    EXPECT_FALSE(both.done()) << "the second waits for the asset's lock";
    cn().commit();
    EXPECT_EQ(both.refusal(), QString());
    EXPECT_EQ(reg->balance(asset).menny, 4);
    EXPECT_EQ(reg->balance(asset).brutto, 400000);

    // Only one fits: the cap holds against the committed balance.
    cn().beginTransaction();
    reg->post(decrease("3", "300000"));
    SecondOperator capped(db->connectionString(), decrease("3", "300000"));
    QThread::msleep(300);
    EXPECT_FALSE(capped.done());
    cn().commit();
    EXPECT_TRUE(capped.refusal().contains(text("Mennyiség csökkenése (3) nagyobb, mint a(z) K-1 eszköz egyenlege (1)")));
    EXPECT_EQ(reg->balance(asset).menny, 1);
    EXPECT_EQ(reg->balance(asset).brutto, 100000);
}

// Two operators creating one number at once: one lands.
TEST_P(RegisterPostingTest, TwoOperatorsCreatingOneNumber)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "two servers' sessions";
    cn().beginTransaction();
    reg->post(activation("UJ-1"));
    SecondOperator second(db->connectionString(), activation("uj-1"));
    QThread::msleep(300);
    EXPECT_FALSE(second.done()) << "the second waits for the parameter row";
    cn().commit();
    EXPECT_EQ(second.refusal(), text("A(z) uj-1 leltári szám már foglalt (UJ-1), új eszköz nem kaphatja meg!"));
    EXPECT_EQ(cn().execute("select count(*) from t_vidrol where lower(leltsz)='uj-1'").value(0).toInt(), 1);
    EXPECT_EQ(reg->journalRows(), 1);
}

// Two operators at one asset: B loads it for a decrease and derives his
// amounts from the balances he saw; A's posting or reversal in between
// makes B's posting refused, with nothing written, until B loads it again.
TEST_P(RegisterPostingTest, AmountsFromABalanceChangedSinceTheLoadAreRefused)
{
    const qint64 asset = activate("K-1", "1000", "3");
    ado::Connection other;
    other.setConnectionString(db->connectionString());
    other.open();
    other.setProcedureCatalog(server::catalog());
    const auto load = [&](ado::Connection& c) {
        return c.call(QStringLiteral("T_vidrolelovezet"),
                      ado::positional({"0", QString::number(asset), "50", "2024.05.02"}))
            .value(0)
            .value("allapot")
            .toString();
    };
    const auto decrease = [&](const char* menny, const char* brutto, const QString& allapot) {
        Call c = movement("50", asset, {{"menny", menny}, {"brutto", brutto}, {"fsz_esz", "8693"}});
        c.allapot = allapot;
        return callParams(c);
    };
    const auto refusalOf = [&](const ado::Params& p) {
        try {
            other.call(QStringLiteral("T_mozgaskonyv"), p);
        } catch (const ado::Error& e) {
            return e.description();
        }
        return QString();
    };
    const QString stale = text("A(z) K-1 leltári számú eszközt időközben egy másik kezelő módosította; "
                               "töltse be újra a mozgást!");

    struct Case {
        const char* what;
        std::function<void()> meanwhile;
    };
    qint64 added = 0;
    const QList<Case> cases{
        {"a posting", [&] { added = itemId(reg->post(movement("40", asset, {{"brutto", "500"}, {"fsz_esz", "454"}}))); }},
        {"a reversal", [&] {
             cn().execute(QStringLiteral("update t_forgalom set stno=0 where id=?"), ado::positional({added}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString loaded = load(other);
        c.meanwhile();
        const Balance before = reg->balance(asset);
        const int rows = reg->journalRows();
        EXPECT_EQ(refusalOf(decrease("1", "333", loaded)), stale);
        EXPECT_EQ(reg->balance(asset), before);
        EXPECT_EQ(reg->journalRows(), rows);
    }

    // Loaded again, the posting goes through; so does one of a single
    // operator, load after load.
    EXPECT_EQ(refusalOf(decrease("1", "333", load(other))), QString());
    EXPECT_EQ(reg->balance(asset).brutto, 667);
    EXPECT_EQ(reg->refusal([&] {
                  Call c = movement("50", asset, {{"menny", "1"}, {"brutto", "333"}, {"fsz_esz", "8693"}});
                  c.allapot = load(cn());
                  return c;
              }()),
              QString());
    EXPECT_EQ(reg->balance(asset).menny, 1);
    EXPECT_EQ(reg->balance(asset).brutto, 334);
}

// On a server the comparison is made under the asset's lock: B's posting,
// waiting for A's, is refused once A commits.
TEST_P(RegisterPostingTest, AStaleLoadWaitingForTheAssetsLockIsRefused)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "two servers' sessions";
    const qint64 asset = activate("K-2", "1000", "3");
    Call b = movement("50", asset, {{"menny", "1"}, {"brutto", "333"}, {"fsz_esz", "8693"}});
    b.allapot = cn().call(QStringLiteral("T_vidrolelovezet"),
                          ado::positional({"0", QString::number(asset), "50", "2024.05.02"}))
                    .value(0)
                    .value("allapot")
                    .toString();
    cn().beginTransaction();
    reg->post(movement("40", asset, {{"brutto", "500"}, {"fsz_esz", "454"}}));
    SecondOperator second(db->connectionString(), b);
    QThread::msleep(300);
    EXPECT_FALSE(second.done()) << "the second waits for the asset's lock";
    cn().commit();
    EXPECT_TRUE(second.refusal().contains(text("egy másik kezelő módosította")));
    EXPECT_EQ(reg->balance(asset).menny, 3);
    EXPECT_EQ(reg->balance(asset).brutto, 1500);
}

VIDROL_ENGINES(RegisterPostingTest);

// Dates go to the engines as yyyy-MM-dd text, as Qt writes the ISO form.
TEST(DbDate, IsTheIsoTextOfTheDay)
{
    for (const QDate& d : {QDate(2024, 12, 15), QDate(2024, 2, 29), QDate(1, 1, 1), QDate(999, 7, 4),
                           QDate(1900, 10, 9), QDate(9999, 12, 31)}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        const QVariant v = server::reg::dbDate(d);
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        EXPECT_EQ(v.toString(), d.toString(Qt::ISODate));
    }
    EXPECT_EQ(server::reg::dbDate(QDate(2024, 12, 15)).toString(), QStringLiteral("2024-12-15"));
    const QVariant none = server::reg::dbDate(QDate());
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.typeId(), QMetaType::QString);
}

} // namespace
