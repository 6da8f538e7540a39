// Reading an asset for the register: its state for a movement, the number
// proposal, the product lookup, the descriptive data and the voucher row.

#include "RegisterFixture.h"

#include "platform/ado/Error.h"
#include "platform/money/Money.h"

using namespace regtest;

namespace {

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

class RegisterLoadTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reg = std::make_unique<Register>(cn());
        reg->setParams(2024);
    }

    QList<ado::Recordset> egyeb(const QVariant& id)
    {
        return cn().call(QStringLiteral("T_vidrolelovezet_egyeb"), ado::positional({id}));
    }

    ado::Recordset lelovezet(const QVariantList& args)
    {
        return cn().call(QStringLiteral("T_vidrolelovezet"), ado::positional(args)).value(0);
    }

    QString proposal(const QString& prefix)
    {
        return cn().call(QStringLiteral("T_Leltszeloallito"), ado::positional({prefix})).value(0).value(0).toString();
    }

    std::unique_ptr<Register> reg;
};

QStringList names(const ado::Recordset& rs)
{
    QStringList out;
    for (const ado::FieldInfo& f : rs.fields())
        out << f.name;
    return out;
}

// A building with its row: the values in the table's order under their
// labels, and the type.
TEST_P(RegisterLoadTest, DescriptiveDataOfAnAssetWithItsRow)
{
    const qint64 id = reg->addAsset("E-1", QDate(2024, 1, 10), {{"fsz", "122"}, {"tipus", "Epulet"}});
    cn().execute(QStringLiteral("insert into T_Epulet (torzs_id, helyrajzi_szam, cim, alapterulet, epites_eve) "
                                "values (?, ?, ?, ?, ?)"),
                 ado::positional({id, QStringLiteral("123/4"), text("Fő utca 1."), QStringLiteral("250.5"),
                                  QStringLiteral("1987")}));

    const QList<ado::Recordset> sets = egyeb(QString::number(id));
    ASSERT_EQ(sets.size(), 2);
    const ado::Recordset& values = sets[0];
    ASSERT_EQ(values.recordCount(), 1);
    EXPECT_EQ(names(values), (QStringList{text("Helyrajzi szám"), text("Cím"), text("Alapterület, m2"),
                                           text("Építés éve"), text("Szerkezet"), text("Megjegyzés")}));
    EXPECT_EQ(values.value(0).toString(), QStringLiteral("123/4"));
    EXPECT_EQ(values.value(1).toString(), text("Fő utca 1."));
    EXPECT_EQ(money::Money::fromVariant(values.value(2)), money::Money::parse("250,5"));
    // NULLs come as the empty value of their type.
    EXPECT_FALSE(values.value(4).isNull());
    EXPECT_EQ(values.value(4).toString(), QString());
    EXPECT_EQ(values.fields()[0].type, ado::adVarChar);
    EXPECT_EQ(values.fields()[0].definedSize, 30);
    EXPECT_EQ(values.fields()[2].type, ado::adNumeric);
    EXPECT_EQ(sets[1].value(QStringLiteral("Tipus")).toString(), QStringLiteral("Epulet"));
}

// Without a row: one row of empty values, typed as the columns; without an
// own type the asset account decides, the longest prefix first.
TEST_P(RegisterLoadTest, DescriptiveDataWithoutARowAndTypeFromTheAccount)
{
    struct Case {
        const char* fsz;
        const char* tipus;
        int columns;
    };
    for (const Case& c : {Case{"131", "Gep", 6}, Case{"1221", "Epulet", 6}, Case{"113", "Immaterialis", 4},
                          Case{"161", "Egyeb", 3}}) {
        SCOPED_TRACE(c.fsz);
        const qint64 id = reg->addAsset(QStringLiteral("A-") + QString::fromLatin1(c.fsz), QDate(2024, 2, 1),
                                        {{"fsz", QString::fromLatin1(c.fsz)}});
        const QList<ado::Recordset> sets = egyeb(id);
        ASSERT_EQ(sets.size(), 2);
        EXPECT_EQ(sets[1].value(0).toString(), QString::fromLatin1(c.tipus));
        ASSERT_EQ(sets[0].recordCount(), 1);
        ASSERT_EQ(sets[0].fieldCount(), c.columns);
        for (int i = 0; i < sets[0].fieldCount(); ++i) {
            const QVariant v = sets[0].value(i);
            ASSERT_FALSE(v.isNull());
            if (sets[0].fields()[i].type == ado::adNumeric) {
                EXPECT_TRUE(money::Money::fromVariant(v).isZero());
            } else {
                EXPECT_EQ(v.toString(), QString());
            }
        }
    }
    EXPECT_EQ(egyeb(reg->addAsset("E-9", QDate(2024, 2, 1), {{"fsz", "122"}, {"tipus", "Gep"}}))[1].value(0).toString(),
              QStringLiteral("Gep"));

    try {
        egyeb(999999);
        ADD_FAILURE() << "no asset, no data";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.description(), text("Nincs 999999 azonosítójú eszköz!"));
    }
}

// The state for a movement: attributes of the latest counted item, each
// amount what the movement moves when its field is left alone (the
// balance, or 0 for a kind whose amounts are typed), the balances the
// form's rules cap and prorate against beside them, contra accounts empty.
TEST_P(RegisterLoadTest, AssetStateForAMovement)
{
    const qint64 id = reg->addAsset("G-1", QDate(2024, 1, 10),
                                    {{"brutto", 1000000}, {"brutto_egyeb", 800000}, {"menny", 4}, {"ecskulcs", 14.5},
                                     {"raktar", "R1"}, {"fsz_esz", "161"}, {"meret", "kicsi"}});
    reg->addItem(id, "99", QDate(2024, 3, 31), {{"ecs", 30000}, {"ecsado", 20000}, {"ecsegyeb", 10000}});
    const qint64 latest = reg->addItem(id, "70", QDate(2024, 4, 2), {{"raktar", "R2"}});
    const qint64 reversed = reg->addItem(id, "70", QDate(2024, 4, 3), {{"raktar", "R3"}});
    cn().execute(QStringLiteral("update t_forgalom set stno=0 where id=?"), ado::positional({reversed}));

    struct Case {
        QVariantList args;
        qint64 menny, brutto, ecs;   // the fields
        qint64 balanceEcs;           // egyenleg_ecs; egyenleg_menny 4, egyenleg_brutto 1 000 000
        const char* day = "";        // the day of the state, for a kind that books first
    };
    const QString idText = QString::number(id);
    // A decrease takes the depreciation as it stands after the item it books
    // first: 1 000 000 at 14.5 % for the 113 days up to 1 May; an
    // extraordinary depreciation the 112 days up to the day before.
    for (const Case& c : {Case{{"0", idText, "50", "2024.05.01"}, 4, 1000000, 44768, 44768, "@2024-05-01"},
                          Case{{"0", "0", "50", "2024.05.01", "g-1"}, 4, 1000000, 44768, 44768, "@2024-05-01"},
                          Case{{"0", idText, "70", "2024.05.01"}, 4, 1000000, 30000, 30000},
                          Case{{"0", idText, "91", "2024.05.01"}, 0, 0, 0, 30000},
                          Case{{"0", idText, "40", "2024.05.01"}, 0, 0, 0, 30000},
                          Case{{"0", idText, "90", "2024.05.01"}, 0, 0, 0, 44372, "@2024-05-01"}}) {
        SCOPED_TRACE(c.args.value(2).toString().toStdString() + " " + c.args.value(1).toString().toStdString());
        const ado::Recordset rs = lelovezet(c.args);
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(names(rs).mid(0, 3), (QStringList{"id", "leltsz", "Nev"}));
        EXPECT_EQ(rs.fieldCount(), 40);
        // The counted items the balances were read from: the reversed one left out.
        EXPECT_EQ(rs.value("allapot").toString(), QStringLiteral("%1:3").arg(latest) + QLatin1String(c.day));
        EXPECT_EQ(rs.value("id").toLongLong(), id);
        EXPECT_EQ(rs.value("leltsz").toString(), QStringLiteral("G-1"));
        EXPECT_EQ(rs.value("Nev").toString(), text("Eszköz G-1"));
        EXPECT_EQ(forints(rs.value("menny")), c.menny);
        EXPECT_EQ(forints(rs.value("brutto")), c.brutto);
        EXPECT_EQ(forints(rs.value("ecs")), c.ecs);
        EXPECT_EQ(forints(rs.value("egyenleg_menny")), 4);
        EXPECT_EQ(forints(rs.value("egyenleg_brutto")), 1000000);
        EXPECT_EQ(forints(rs.value("egyenleg_brutto_egyeb")), 800000);
        EXPECT_EQ(forints(rs.value("egyenleg_ecs")), c.balanceEcs);
        EXPECT_EQ(rs.value("raktar").toString(), QStringLiteral("R2"));
        EXPECT_EQ(rs.value("meret").toString(), QStringLiteral("kicsi"));
        EXPECT_EQ(rs.value("fsz_esz").toString(), QString());
        EXPECT_DOUBLE_EQ(rs.value("ecskulcs").toDouble(), 14.5);
    }

    // Not found: the columns without a row.
    const ado::Recordset none = lelovezet({"0", "0", "50", "2024.05.01", "nincs"});
    EXPECT_EQ(none.recordCount(), 0);
    EXPECT_EQ(none.fieldCount(), 40);
    EXPECT_EQ(lelovezet({"0", "999999", "50", "2024.05.01", "G-1"}).recordCount(), 0);

    // A new asset: empty attributes and zero amounts; from stock (kind 2)
    // the stock asset's state and name.
    const ado::Recordset fresh = lelovezet({"0", "-1", "00", "2024.05.01"});
    ASSERT_EQ(fresh.recordCount(), 1);
    EXPECT_EQ(fresh.value("fsz").toString(), QString());
    EXPECT_EQ(forints(fresh.value("brutto")), 0);
    EXPECT_EQ(fresh.value("Nev").toString(), QString());
    const ado::Recordset stock = lelovezet({idText, "-1", "02", "2024.05.01"});
    ASSERT_EQ(stock.recordCount(), 1);
    EXPECT_EQ(stock.value("Nev").toString(), text("Eszköz G-1"));
    EXPECT_EQ(forints(stock.value("brutto")), 1000000);
    EXPECT_EQ(stock.value("raktar").toString(), QStringLiteral("R2"));
    EXPECT_EQ(stock.value("leltsz").toString(), QString());
}

TEST_P(RegisterLoadTest, NumberProposalFollowsTheHighestNumericSuffix)
{
    EXPECT_EQ(proposal("GP-"), QStringLiteral("GP-0001"));
    reg->addAsset("GP-007", QDate(2024, 1, 1), {});
    reg->addAsset("gp-012", QDate(2024, 1, 1), {});
    reg->addAsset("GP-0099X", QDate(2024, 1, 1), {});   // not a number: left out
    reg->addAsset("GPS-500", QDate(2024, 1, 1), {});    // another series
    reg->addAsset("GP.500", QDate(2024, 1, 1), {});     // the character after "-": another series too
    reg->addAsset("GP", QDate(2024, 1, 1), {});
    EXPECT_EQ(proposal("GP-"), QStringLiteral("GP-013"));
    EXPECT_EQ(proposal("Gp-"), QStringLiteral("Gp-013"));
    reg->addAsset("AB-999", QDate(2024, 1, 1), {});
    EXPECT_EQ(proposal("AB-"), QStringLiteral("AB-1000"));
    // Wildcards of the pattern are plain characters.
    reg->addAsset("X%-5", QDate(2024, 1, 1), {});
    EXPECT_EQ(proposal("X_-"), QStringLiteral("X_-0001"));
    EXPECT_EQ(proposal("X%-"), QStringLiteral("X%-6"));
    // Nothing is reserved.
    EXPECT_EQ(proposal("GP-"), QStringLiteral("GP-013"));
    EXPECT_THROW(proposal("ABCDEFGHIJKLM-"), ado::Error);
}

// An accented capital is the same letter as its small one on both engines,
// in the register and in the journal.
TEST_P(RegisterLoadTest, NumberProposalFoldsAccentedCapitals)
{
    reg->addAsset(text("É-0001"), QDate(2024, 1, 1), {});
    reg->addAsset(text("ÉPÜLET-0007"), QDate(2024, 1, 1), {});
    reg->addAsset(text("ÁÉÍÓÖŐÚÜŰ-0003"), QDate(2024, 1, 1), {});
    reg->addAsset(text("E-0050"), QDate(2024, 1, 1), {});   // another letter
    const qint64 renamed = reg->addAsset(text("X-1"), QDate(2024, 1, 1), {});
    cn().execute(text("update t_forgalom set leltsz='Ő-0041' where torzs_id=?"), ado::positional({renamed}));
    const struct {
        const char* prefix;
        const char* next;
    } cases[] = {
        {"É-", "É-0002"},
        {"é-", "é-0002"},
        {"ÉPÜLET-", "ÉPÜLET-0008"},
        {"épület-", "épület-0008"},
        {"Épület-", "Épület-0008"},
        {"áéíóöőúüű-", "áéíóöőúüű-0004"},
        {"ÁéÍóÖőÚüŰ-", "ÁéÍóÖőÚüŰ-0004"},
        {"ő-", "ő-0042"},
        {"E-", "E-0051"},
        {"Ó-", "Ó-0001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposal(text(c.prefix)), text(c.next)) << c.prefix;
}

TEST_P(RegisterLoadTest, ProductLookupFindsLiveAssetsInTheWarehouse)
{
    const qint64 a = reg->addAsset("K-1", QDate(2024, 1, 1), {{"termek", "T100"}, {"raktar", "R1"}, {"meret", "kék"}});
    const qint64 b = reg->addAsset("K-2", QDate(2024, 1, 1), {{"termek", "T100"}, {"raktar", "R1"}});
    const qint64 moved = reg->addAsset("K-3", QDate(2024, 1, 1), {{"termek", "T100"}, {"raktar", "R1"}});
    reg->addItem(moved, "70", QDate(2024, 2, 1), {{"raktar", "R2"}});
    const qint64 gone = reg->addAsset("K-4", QDate(2024, 1, 1), {{"termek", "T100"}, {"raktar", "R1"}});
    cn().execute(QStringLiteral("update t_vidrol set kivez_dat=? where id=?"), ado::positional({"2024-02-01", gone}));

    const auto find = [&](const QString& termek, const QString& raktar, qint64 id) {
        return cn().call(QStringLiteral("T_Termekelokeres"), ado::positional({termek, raktar, id})).value(0);
    };
    ado::Recordset two = find("T100", "R1", 0);
    ASSERT_EQ(two.recordCount(), 2);
    EXPECT_EQ(two.value("id").toLongLong(), a);
    EXPECT_EQ(two.value("Nev").toString(), text("Eszköz K-1"));
    EXPECT_EQ(two.value("meret").toString(), text("kék"));
    two.moveNext();
    EXPECT_EQ(two.value("id").toLongLong(), b);
    EXPECT_EQ(find("T100", "R2", 0).recordCount(), 1);
    EXPECT_EQ(find("T999", "R1", 0).recordCount(), 0);
    // The browse hands the chosen id over with the asset's number as text.
    const ado::Recordset chosen = find("K-2", "R1", b);
    ASSERT_EQ(chosen.recordCount(), 1);
    EXPECT_EQ(chosen.value("id").toLongLong(), b);
    EXPECT_EQ(find("K-4", "R1", gone).recordCount(), 0);
    EXPECT_EQ(find("K-3", "R1", moved).recordCount(), 0);
}

// The voucher belongs to counted items of kinds 0-4.
TEST_P(RegisterLoadTest, VoucherRowOfAnItem)
{
    const qint64 id = reg->addAsset("V-1", QDate(2024, 3, 1), {{"brutto", 500000}, {"bizsz", "SZ-1"}});
    const qint64 first =
        cn().execute(QStringLiteral("select min(id) from t_forgalom where torzs_id=?"), ado::positional({id})).value(0).toLongLong();
    const qint64 bovites = reg->addItem(id, "40", QDate(2024, 4, 1), {{"brutto", 100000}});
    const qint64 csokkenes = reg->addItem(id, "50", QDate(2024, 5, 1), {{"brutto", -100000}});
    const qint64 reversed = reg->addItem(id, "40", QDate(2024, 6, 1), {{"brutto", 1}});
    cn().execute(QStringLiteral("update t_forgalom set stno=0 where id=?"), ado::positional({reversed}));

    const auto voucher = [&](qint64 item) {
        return cn().call(QStringLiteral("T_aktivalasi_jkonyv"), ado::positional({item})).value(0);
    };
    const ado::Recordset rs = voucher(first);
    ASSERT_EQ(rs.recordCount(), 1);
    for (const char* c : {"mn", "mnev", "datum", "bizsz", "leltsz", "nev", "meret", "termek", "jegyzszam", "beszdat",
                          "menny", "raktar", "fsz", "ecsfsz", "ktgfsz", "fsz_esz", "szervezet", "munkaszam", "dzm",
                          "leirmod", "brutto", "brutto_egyeb", "maradvany", "ecskulcs", "adokulcs", "egyebkulcs", "ecs",
                          "ecsado", "ecsegyeb", "megjegyzes"})
        EXPECT_GE(rs.indexOf(QString::fromLatin1(c)), 0) << c;
    EXPECT_EQ(rs.value("mnev").toString(), text("Aktiválás"));
    EXPECT_EQ(forints(rs.value("brutto")), 500000);
    EXPECT_EQ(rs.value("beszdat").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(voucher(bovites).recordCount(), 1);
    EXPECT_EQ(voucher(csokkenes).recordCount(), 0);
    EXPECT_EQ(voucher(reversed).recordCount(), 0);
    EXPECT_EQ(voucher(0).recordCount(), 0);
}

VIDROL_ENGINES(RegisterLoadTest);

} // namespace
