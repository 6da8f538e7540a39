// The depreciation run and its reversal on a small register through a
// year of monthly runs. Amounts are whole forints worked out by hand:
// base × rate / 100 × days / 365 (2022 is not a leap year) summed from
// 1 January up to the run date and rounded once, less what the year's
// earlier runs posted; a track never beyond its base.

#include "../asset_library/period/PeriodFixture.h"

#include "platform/ado/Error.h"
#include "platform/server/Procedures.h"
#include "procedures/Period.h"

#include <QDate>
#include <QTest>

#include <thread>

using namespace periodtest;

namespace {

// A: activated 2022.03.15; gross 3 650 000, accounting 10 % (1 000/day), tax 14.5 % (1 450/day).
// B: gross 730 000 at 20 % on both tracks (400/day), only 60 000 (accounting) and 30 000 (tax)
//    left to write off at the opening: written off in May and March.
// C: activated 2022.01.01; gross 1 000 000 of which residual value 100 000; 33 % on the
//    accounting base 900 000 and on the tax base 1 000 000; other track 500 000 at 12 %.
// D: gross 365 000 at 20 % (200/day); withdrawn on 2022.08.10, so nothing from August on.
struct Month {
    int days;
    Tracks a, b, c, d;
};

const Month kYear[12] = {
    {31, {0, 0, 0}, {12400, 12400, 0}, {25225, 28027, 5096}, {6200, 6200, 0}},
    {28, {0, 0, 0}, {11200, 11200, 0}, {22783, 25315, 4603}, {5600, 5600, 0}},
    {31, {17000, 24650, 0}, {12400, 6400, 0}, {25225, 28028, 5096}, {6200, 6200, 0}},
    {30, {30000, 43500, 0}, {12000, 0, 0}, {24411, 27123, 4931}, {6000, 6000, 0}},
    {31, {31000, 44950, 0}, {12000, 0, 0}, {25224, 28028, 5096}, {6200, 6200, 0}},
    {30, {30000, 43500, 0}, {0, 0, 0}, {24411, 27123, 4931}, {6000, 6000, 0}},
    {31, {31000, 44950, 0}, {0, 0, 0}, {25225, 28027, 5096}, {6200, 6200, 0}},
    {31, {31000, 44950, 0}, {0, 0, 0}, {25225, 28028, 5096}, {0, 0, 0}},
    {30, {30000, 43500, 0}, {0, 0, 0}, {24411, 27123, 4932}, {0, 0, 0}},
    {31, {31000, 44950, 0}, {0, 0, 0}, {25224, 28027, 5096}, {0, 0, 0}},
    {30, {30000, 43500, 0}, {0, 0, 0}, {24411, 27124, 4931}, {0, 0, 0}},
    {31, {31000, 44950, 0}, {0, 0, 0}, {25225, 28027, 5096}, {0, 0, 0}},
};

// Another operator starting a run on a connection of his own, on a thread
// of its own; what he was told when it was refused.
class SecondOperator {
public:
    SecondOperator(const QString& connectionString, const QDate& datum, int commandTimeout = 0)
        : thread_([this, connectionString, datum, commandTimeout] {
              try {
                  ado::Connection cn;
                  cn.setConnectionString(connectionString);
                  if (commandTimeout > 0)
                      cn.setCommandTimeout(commandTimeout);
                  cn.open();
                  cn.setProcedureCatalog(server::catalog());
                  cn.call("T_Ecsszam", ado::positional({datum.toString("yyyy.MM.dd"), 0, 1, QStringLiteral("n")}));
              } catch (const ado::Error& e) {
                  refusal_ = e.description();
              }
          })
    {
    }
    ~SecondOperator()
    {
        if (thread_.joinable())
            thread_.join();
    }
    QString refusal()
    {
        thread_.join();
        return refusal_;
    }

private:
    QString refusal_;
    std::thread thread_;
};

class DepreciationTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reg = std::make_unique<Register>(cn());
        // The previous year was depreciated up to its last day.
        reg->setParams(2022, QDate(2021, 12, 31));
        const qint64 prior = reg->registerRun(QDate(2021, 12, 31));
        b = reg->addAsset("B-1", QDate(2020, 1, 1),
                          {{"brutto", 730000}, {"ecskulcs", 20}, {"adokulcs", 20}, {"egyebkulcs", 0}});
        reg->post(b, "99", QDate(2021, 12, 31), {{"ecs", 670000}, {"ecsado", 700000}, {"bbizsz", prior}});
        d = reg->addAsset("D-1", QDate(2021, 6, 1), {{"brutto", 365000}, {"ecskulcs", 20}, {"adokulcs", 20}});
        reg->post(d, "99", QDate(2021, 12, 31), {{"ecs", 42800}, {"ecsado", 42800}, {"bbizsz", prior}});
        c = reg->addAsset("C-1", QDate(2022, 1, 1),
                          {{"brutto", 1000000}, {"maradvany", 100000}, {"brutto_egyeb", 500000},
                           {"ecskulcs", 33}, {"adokulcs", 33}, {"egyebkulcs", 12}});
    }

    void addA()
    {
        a = reg->addAsset("A-1", QDate(2022, 3, 15), {{"brutto", 3650000}, {"ecskulcs", 10}, {"adokulcs", 14.5}});
    }

    std::unique_ptr<Register> reg;
    qint64 a = 0, b = 0, c = 0, d = 0;
};

TEST_P(DepreciationTest, AYearOfMonthlyRunsPostsTheHandWorkedAmounts)
{
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(testing::Message() << "month " << m);
        if (m == 3)
            addA();
        if (m == 8)
            reg->withdraw(d, QDate(2022, 8, 10));
        const QDate end(2022, m, kYear[m - 1].days);
        const qint64 run = reg->run(end);
        EXPECT_EQ(reg->ecsdat(), end);
        EXPECT_EQ(reg->posted(run, a), kYear[m - 1].a);
        EXPECT_EQ(reg->posted(run, b), kYear[m - 1].b);
        EXPECT_EQ(reg->posted(run, c), kYear[m - 1].c);
        EXPECT_EQ(reg->posted(run, d), kYear[m - 1].d);
        // An asset whose three amounts are zero gets no item.
        int expected = 0;
        for (const Tracks& t : {kYear[m - 1].a, kYear[m - 1].b, kYear[m - 1].c, kYear[m - 1].d})
            expected += (t.ecs || t.ecsado || t.ecsegyeb) ? 1 : 0;
        EXPECT_EQ(reg->itemCount(run), expected);
    }
    // B is written off exactly to its gross value on both tracks.
    EXPECT_EQ(reg->balance(b).ecs, (Tracks{730000, 730000, 0}));
    EXPECT_EQ(reg->balance(a).ecs, (Tracks{292000, 423400, 0}));
    // The journal keeps the run's items under the run in t_ecsadmin.
    const ado::Recordset runs = cn().execute("select count(*) from t_ecsadmin where storno=0");
    EXPECT_EQ(runs.value(0).toInt(), 13);
}

TEST_P(DepreciationTest, ItemsCarryTheAssetsAttributesAndTheCostAccountAsContra)
{
    const qint64 run = reg->run(QDate(2022, 1, 31));
    const ado::Recordset rs = cn().execute(
        "select leltsz, fsz, ecsfsz, ktgfsz, ecs_esz, maradvany, ecskulcs, brutto, menny, kezelo_id from t_forgalom "
        "where bbizsz=? and torzs_id=?",
        ado::positional({run, c}));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value("leltsz").toString(), "C-1");
    EXPECT_EQ(rs.value("fsz").toString(), "131");
    EXPECT_EQ(rs.value("ecs_esz").toString(), "571");
    EXPECT_EQ(forints(rs.value("maradvany")), 100000);
    EXPECT_DOUBLE_EQ(rs.value("ecskulcs").toDouble(), 33.0);
    EXPECT_EQ(forints(rs.value("brutto")), 0);
    EXPECT_EQ(forints(rs.value("menny")), 0);
    // A second run posts from the day after the item, not again from activation.
    const qint64 feb = reg->run(QDate(2022, 2, 28));
    EXPECT_EQ(reg->posted(feb, c), kYear[1].c);
}

TEST_P(DepreciationTest, ARunToTheDateOfTheLastRunIsRefusedWhenItPostsNothing)
{
    const qint64 jan = reg->run(QDate(2022, 1, 31));
    try {
        reg->run(QDate(2022, 1, 31));
        ADD_FAILURE() << "the run was not refused";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.source(), "T_Ecsszam");
        EXPECT_TRUE(e.description().contains("már elszámolták")) << e.description().toStdString();
    }
    EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), 2);
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 1, 31));

    // The real last run stays reversible.
    reg->storno(jan);
    EXPECT_EQ(reg->ecsdat(), QDate(2021, 12, 31));

    // An asset activated within the last run's period is caught up by a run
    // to the same date.
    reg->run(QDate(2022, 1, 31));
    const qint64 late = reg->addAsset("E-1", QDate(2022, 1, 22), {{"brutto", 365000}, {"ecskulcs", 10}, {"adokulcs", 10}});
    const qint64 again = reg->run(QDate(2022, 1, 31));
    EXPECT_EQ(reg->itemCount(again), 1);
    EXPECT_EQ(reg->posted(again, late), (Tracks{1000, 1000, 0}));
}

TEST_P(DepreciationTest, ALaterRunThatPostsNothingMovesTheRunDateOnly)
{
    // Only B is left, and it is written off in May.
    reg->withdraw(c, QDate(2022, 1, 1));
    reg->withdraw(d, QDate(2022, 1, 1));
    qint64 may = 0;
    for (int m = 1; m <= 5; ++m)
        may = reg->run(QDate(2022, m, kYear[m - 1].days));
    EXPECT_EQ(reg->posted(may, b), kYear[4].b);

    const qint64 june = reg->run(QDate(2022, 6, 30));
    EXPECT_EQ(june, 0);
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 6, 30));
    EXPECT_EQ(cn().execute("select max(bizsz) from t_ecsadmin").value(0).toLongLong(), may);
    EXPECT_THROW(reg->run(QDate(2022, 6, 30)), ado::Error);

    // December is reached for the closing; May stays the run to reverse.
    reg->run(QDate(2022, 12, 31));
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 12, 31));
    reg->storno(may);
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 4, 30));
    EXPECT_EQ(reg->balance(b).ecs, (Tracks{718000, 730000, 0}));
}

TEST_P(DepreciationTest, TheOperatorOfARunMustExist)
{
    for (qint64 kezelo : {999999LL, -5LL, 0LL}) {
        SCOPED_TRACE(kezelo);
        try {
            cn().call("T_Ecsszam", ado::positional({"2022.01.31", 0, kezelo, "n"}));
            ADD_FAILURE() << "the run was not refused";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains("kezelő")) << e.description().toStdString();
            EXPECT_EQ(e.source(), "T_Ecsszam");
        }
        EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), 1);
        EXPECT_EQ(reg->ecsdat(), QDate(2021, 12, 31));
    }
}

TEST_P(DepreciationTest, RefusesDatesTheFormWouldRefuseAndChangesNothing)
{
    reg->run(QDate(2022, 2, 28));
    reg->post(c, "70", QDate(2022, 3, 10), {});
    struct Case {
        QDate date;
        const char* says;
    };
    for (const Case& k : {Case{QDate(2023, 1, 31), "aktuális évbe"}, Case{QDate(2022, 1, 31), "utolsó elszámolás"},
                          Case{QDate(2022, 3, 9), "utolsó mozgás"}}) {
        SCOPED_TRACE(k.date.toString("yyyy.MM.dd").toStdString());
        try {
            reg->run(k.date);
            ADD_FAILURE() << "the run was not refused";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(k.says))) << e.description().toStdString();
            EXPECT_EQ(e.source(), "T_Ecsszam");
        }
        EXPECT_EQ(reg->ecsdat(), QDate(2022, 2, 28));
        EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), 2);
    }
    cn().execute("update t_param set akt_ev=null");
    EXPECT_THROW(reg->run(QDate(2022, 3, 31)), ado::Error);
}

TEST_P(DepreciationTest, ReversalRestoresBalancesAndTheRunDateExactly)
{
    addA();
    reg->run(QDate(2022, 3, 31));
    const QDate before = reg->ecsdat();
    const Balance ba = reg->balance(a), bb = reg->balance(b), bc = reg->balance(c), bd = reg->balance(d);

    const qint64 april = reg->run(QDate(2022, 4, 30));
    EXPECT_NE(reg->balance(c), bc);
    reg->storno(april);
    EXPECT_EQ(reg->ecsdat(), before);
    EXPECT_EQ(reg->balance(a), ba);
    EXPECT_EQ(reg->balance(b), bb);
    EXPECT_EQ(reg->balance(c), bc);
    EXPECT_EQ(reg->balance(d), bd);
    EXPECT_EQ(cn().execute("select storno from t_ecsadmin where bizsz=?", ado::positional({april})).value(0).toInt(), 1);
    EXPECT_EQ(cn().execute("select count(*) from t_forgalom where bbizsz=? and stno=0", ado::positional({april})).value(0).toInt(),
              4);
    // Nobody logged in on the connection: nobody recorded.
    EXPECT_TRUE(cn().execute("select storno_kezelo_id from t_ecsadmin where bizsz=?", ado::positional({april})).value(0).isNull());

    // The operator logged in on the connection is recorded as the one who
    // reversed, on the run and on its items.
    const qint64 may = reg->run(QDate(2022, 5, 31));
    const qint64 kezelo = cn().execute("select min(id) from x_kezelok").value(0).toLongLong();
    cn().setOperatorId(kezelo);
    reg->storno(may);
    EXPECT_EQ(cn().execute("select storno_kezelo_id from t_ecsadmin where bizsz=?", ado::positional({may})).value(0).toLongLong(),
              kezelo);
    EXPECT_EQ(cn().execute("select count(*) from t_forgalom where bbizsz=? and stno=0 and storno_kezelo_id=? "
                           "and storno_idopont is not null",
                           ado::positional({may, kezelo}))
                  .value(0)
                  .toInt(),
              4);
    cn().setOperatorId(0);

    // Run again: the same amounts as the first time.
    const qint64 again = reg->run(QDate(2022, 4, 30));
    EXPECT_EQ(reg->posted(again, c), kYear[3].c);
    EXPECT_EQ(reg->posted(again, a), kYear[3].a);
}

TEST_P(DepreciationTest, ReversingTheFirstRunLeavesNoRunDate)
{
    reg->setParams(2022, QDate());
    cn().execute("update t_forgalom set stno=0 where mn='99'");
    const qint64 run = reg->run(QDate(2022, 1, 31));
    reg->storno(run);
    EXPECT_FALSE(reg->ecsdat().isValid());
}

TEST_P(DepreciationTest, ReversalIsRefusedWhenNotTheLastRunOrAnItemFollows)
{
    const qint64 jan = reg->run(QDate(2022, 1, 31));
    const qint64 feb = reg->run(QDate(2022, 2, 28));
    EXPECT_THROW(reg->storno(jan), ado::Error);

    reg->post(c, "70", QDate(2022, 2, 28), {});
    try {
        reg->storno(feb);
        ADD_FAILURE() << "the reversal was not refused";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains("2022.02.28")) << e.description().toStdString();
    }
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 2, 28));
    EXPECT_EQ(reg->itemCount(feb), 3);
    EXPECT_THROW(reg->storno(9999), ado::Error);
}

TEST_P(DepreciationTest, ARunOfAClosedYearIsNotReversed)
{
    const qint64 dec = reg->run(QDate(2022, 12, 31));
    cn().execute("update t_param set akt_ev=2023");
    try {
        reg->storno(dec);
        ADD_FAILURE() << "the reversal was not refused";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains("2022.12.31")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("lezárt")) << e.description().toStdString();
    }
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 12, 31));
    EXPECT_EQ(reg->itemCount(dec), 3);
    EXPECT_EQ(cn().execute("select storno from t_ecsadmin where bizsz=?", ado::positional({dec})).value(0).toInt(), 0);
}

TEST_P(DepreciationTest, ALargeRegisterGetsOneItemPerAssetWithItsOwnAttributes)
{
    // More assets than one statement posts, each with an inventory number of its own.
    const int n = 2345;
    cn().execute("with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                 "insert into t_vidrol (leltsz, nev, aktdat) select 'N-' || i, 'Eszköz ' || i, '2022-01-01' from n",
                 ado::positional({n}));
    cn().execute("insert into t_forgalom (torzs_id, mn, datum, stno, leltsz, nev, kezelo_id, ktgfsz, menny, brutto, ecskulcs, "
                 "adokulcs) select id, '00', '2022-01-01', 1, leltsz, nev, 1, '571', 1, 365000, 10, 20 from t_vidrol "
                 "where leltsz like 'N-%'");
    const qint64 run = reg->run(QDate(2022, 1, 31));
    EXPECT_EQ(reg->itemCount(run), n + 3);
    const ado::Recordset rs = cn().execute(
        "select count(distinct f.torzs_id), sum(f.ecs), sum(f.ecsado), "
        "sum(case when f.leltsz=v.leltsz and f.ecs_esz='571' then 1 else 0 end) "
        "from t_forgalom f join t_vidrol v on v.id=f.torzs_id where f.bbizsz=? and v.leltsz like 'N-%'",
        ado::positional({run}));
    EXPECT_EQ(rs.value(0).toInt(), n);
    EXPECT_EQ(forints(rs.value(1)), 3100LL * n);
    EXPECT_EQ(forints(rs.value(2)), 6200LL * n);
    EXPECT_EQ(rs.value(3).toInt(), n);
}

TEST_P(DepreciationTest, FillerOfBalancesAndRemaindersArePostedExactly)
{
    // Full-year runs at 100 % take the remainder, fillér included; the
    // rounded forints of a smaller rate stay whole.
    const qint64 e = reg->addAsset("E-1", QDate(2022, 1, 1),
                                   {{"brutto", "1000.55"}, {"brutto_egyeb", "200.49"}, {"ecskulcs", 100},
                                    {"adokulcs", 50}, {"egyebkulcs", 100}});
    const qint64 f = reg->addAsset("F-1", QDate(2021, 1, 1),
                                   {{"brutto", "1000.55"}, {"maradvany", "0.10"}, {"ecskulcs", 100}, {"adokulcs", "12.5"}});
    reg->post(f, "99", QDate(2021, 12, 31), {{"ecs", "999.99"}, {"ecsado", "100.01"}});
    const qint64 run = reg->run(QDate(2022, 12, 31));
    struct Case {
        qint64 asset;
        qint64 ecs, ecsado, ecsegyeb;   // fillér
    } cases[] = {
        // 1 000.55 at 100 %: the whole base; 500.275 rounds to 500; 200.49 rounds to 200.
        {e, 100055, 50000, 20000},
        // the accounting base 1 000.45 less 999.99 written off; 1 000.55 × 12.5 % =
        // 125.07 rounds to 125, well inside what is left.
        {f, 46, 12500, 0},
    };
    for (const Case& k : cases) {
        const ado::Recordset rs = cn().execute("select ecs, ecsado, ecsegyeb from t_forgalom where bbizsz=? and torzs_id=?",
                                               ado::positional({run, k.asset}));
        ASSERT_EQ(rs.recordCount(), 1);
        const auto filler = [&](int i) { return qRound64(rs.value(i).toDouble() * 100); };
        EXPECT_EQ(filler(0), k.ecs) << k.asset;
        EXPECT_EQ(filler(1), k.ecsado) << k.asset;
        EXPECT_EQ(filler(2), k.ecsegyeb) << k.asset;
    }
}

TEST_P(DepreciationTest, OfTwoOperatorsRunningTheSameDateTheSecondFindsItRun)
{
    // The first operator's run is done but not yet committed.
    cn().beginTransaction();
    const qint64 first = reg->run(QDate(2022, 1, 31));
    SecondOperator second(db->connectionString(), QDate(2022, 1, 31));
    if (GetParam() == ado::Engine::PostgreSQL) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return cn().execute("select count(*) from pg_locks where not granted "
                                    "and pg_backend_pid() = any(pg_blocking_pids(pid))")
                           .value(0)
                           .toInt()
                       > 0;
            },
            10000))
            << "the second run does not wait for the first";
    }
    cn().commit();
    const QString refusal = second.refusal();
    EXPECT_TRUE(refusal.contains("már elszámolták")) << refusal.toStdString();
    EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), 2);
    EXPECT_EQ(reg->itemCount(first), 3);
    reg->storno(first);
    EXPECT_EQ(reg->ecsdat(), QDate(2021, 12, 31));
}

TEST_P(DepreciationTest, ARunWaitingPastItsTimeOutSaysAnotherOperatorIsWorking)
{
    cn().beginTransaction();
    reg->run(QDate(2022, 1, 31));
    SecondOperator second(db->connectionString(), QDate(2022, 1, 31), 1);
    const QString refusal = second.refusal();
    cn().rollback();
    EXPECT_TRUE(refusal.contains("másik kezelő")) << refusal.toStdString();
    for (const char* raw : {"canceling statement", "statement timeout", "database is locked"})
        EXPECT_FALSE(refusal.contains(raw)) << refusal.toStdString();
    EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), 1);
    EXPECT_EQ(reg->ecsdat(), QDate(2021, 12, 31));
}

VIDROL_ENGINES(DepreciationTest);

} // namespace
