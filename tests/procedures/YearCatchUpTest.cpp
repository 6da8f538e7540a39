// The year-end closing waits for the year's catch-up: an item posted (or
// reversed) after the year's last run that counts from a day the run
// booked leaves the closing refused until the year is run again. One asset
// of 365 000 at 20 % from 2021.01.01 earns 200 a day; a run to 2021.12.31
// books 73 000.

#include "../asset_library/period/PeriodFixture.h"
#include "RegisterFixture.h"

#include "platform/ado/Error.h"
#include "platform/server/MovementKinds.h"
#include "platform/server/YearCatchUp.h"

#include <QDate>

#include <optional>

using periodtest::Tracks;

namespace {

const QDate kYearEnd(2021, 12, 31);

const char* const kRefusal = "Az év nem zárható le: az utolsó Écs elszámolás után olyan tételt könyveltek vagy "
                             "sztornóztak, amely az elszámolás által már elszámolt napokra is hat, így az év "
                             "értékcsökkenése nem teljes. Számolja el újra az év Écs-jét december 31-ig, utána "
                             "zárja le az évet!";

class YearCatchUpTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reg = std::make_unique<periodtest::Register>(cn());
        reg->setParams(2021, QDate());
    }

    // 365 000 from 2021.01.01 at the rate on the accounting and tax tracks.
    qint64 asset(const QString& leltsz, int rate = 20)
    {
        return reg->addAsset(leltsz, QDate(2021, 1, 1),
                             {{"brutto", 365000}, {"brutto_egyeb", 365000}, {"ecskulcs", rate}, {"adokulcs", rate},
                              {"egyebkulcs", 0}});
    }

    // A movement as the register form posts it; the posting's item.
    qint64 post(qint64 id, const QString& mn, const QDate& day, const regtest::Values& typed)
    {
        return regtest::postAsForm(cn(), id, mn, day, typed).item;
    }

    // The closing's statement as the closing form runs it: the refusal's
    // text, or nothing when the year was closed.
    std::optional<QString> close()
    {
        int closed = 0;
        try {
            cn().execute("update t_param set akt_ev=akt_ev+1 where akt_ev=? and ecsdat=? "
                         "and not exists (select 1 from t_forgalom where stno=1 and datum>?)",
                         ado::positional({2021, regtest::iso(kYearEnd), regtest::iso(kYearEnd)}), &closed);
        } catch (const ado::Error& e) {
            EXPECT_EQ(reg->aktEv(), 2021);
            return e.description();
        }
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(reg->aktEv(), 2022);
        return std::nullopt;
    }

    // What the year's depreciation items of the asset hold.
    Tracks year(qint64 id)
    {
        const ado::Recordset rs = cn().execute(
            "select sum(ecs), sum(ecsado), sum(ecsegyeb) from t_forgalom where torzs_id=? and mn='99' and stno=1 "
            "and datum>='2021-01-01' and datum<='2021-12-31'",
            ado::positional({id}));
        return {periodtest::forints(rs.value(0)), periodtest::forints(rs.value(1)), periodtest::forints(rs.value(2))};
    }

    std::unique_ptr<periodtest::Register> reg;
};

// Posted after the run to the year's end, each item leaves the closing
// refused while it counts from a day the run booked; the run again books
// the catch-up (or nothing, and runs all the same), and the closed year
// holds the year's exact amount. The posting takes no item dated before an
// asset's latest: an asset the run booked takes items of the run's day; one
// at 0 %, which the run booked nothing for, takes earlier ones.
TEST_P(YearCatchUpTest, AnItemPostedAfterTheYearsRunWaitsForTheCatchUp)
{
    struct Case {
        const char* what;
        int rate;           // the asset's, on both tracks
        const char* mn;     // "00": another asset activated, straight into the journal
        QDate day;
        regtest::Values typed;
        bool refused;       // the closing, before the year is run again
        Tracks catchUp;     // what the run again books
        Tracks year;        // what the closed year holds of the asset the item went to
    };
    const regtest::Values to40{{"ecskulcs", "40"}, {"adokulcs", "40"}};
    const Case cases[] = {
        {"a rate raised from 12.01", 0, "70", QDate(2021, 12, 1), {{"ecskulcs", "20"}, {"adokulcs", "20"}}, true,
         {6200, 6200, 0}, {6200, 6200, 0}},
        {"an asset activated on 12.01", 20, "00", QDate(2021, 12, 1), {}, true, {6200, 6200, 0}, {6200, 6200, 0}},
        {"a rate raised on 12.31", 20, "70", kYearEnd, to40, true, {200, 200, 0}, {73200, 73200, 0}},
        {"a rate cut on 12.31", 20, "70", kYearEnd, {{"ecskulcs", "0"}, {"adokulcs", "10"}}, true, {-200, -100, 0},
         {72800, 72900, 0}},
        {"an increase on 12.31", 20, "40", kYearEnd, {{"brutto", "365000"}, {"brutto_egyeb", "365000"}}, true,
         {200, 200, 0}, {73200, 73200, 0}},
        // Booked up to 12.30 first (-200), then 12.31 once more.
        {"an extraordinary depreciation on 12.31", 20, "90", kYearEnd,
         {{"ecs", "1000"}}, true, {200, 200, 0}, {73000, 73000, 0}},
        // Nothing of what a day earns changes: the run again posts nothing.
        {"an account changed on 12.31", 20, "70", kYearEnd, {{"ktgfsz", "572"}}, true, {}, {73000, 73000, 0}},
        {"an account changed from 12.01", 0, "70", QDate(2021, 12, 1), {{"ktgfsz", "572"}}, true, {}, {}},
        // Booked up to its own day first (nothing left), lower from the next year.
        {"half decreased on the run's own day", 20, "50", kYearEnd, {{"menny", "0"}, {"brutto", "182500"}}, false,
         {}, {73000, 73000, 0}},
        {"withdrawn on the run's own day", 20, "61", kYearEnd, {}, false, {}, {73000, 73000, 0}},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cn().execute("delete from t_forgalom");
        cn().execute("delete from t_ecsadmin");
        reg->setParams(2021, QDate());
        qint64 id = asset(QStringLiteral("A-%1").arg(++n), k.rate);
        const qint64 run = reg->run(kYearEnd);
        const Tracks booked = k.rate == 0 ? Tracks{} : Tracks{73000, 73000, 0};
        ASSERT_EQ(run == 0 ? Tracks{} : reg->posted(run, id), booked);
        if (QLatin1String(k.mn) == QLatin1String("00"))
            id = reg->addAsset(QStringLiteral("B-%1").arg(n), k.day,
                               {{"brutto", 365000}, {"brutto_egyeb", 365000}, {"ecskulcs", 20}, {"adokulcs", 20}});
        else
            post(id, QString::fromLatin1(k.mn), k.day, k.typed);

        const std::optional<QString> refusal = close();
        if (!k.refused) {
            EXPECT_FALSE(refusal) << refusal->toStdString();
            EXPECT_EQ(year(id), k.year);
            // Nothing to catch up: running the year again finds nothing.
            cn().execute("update t_param set akt_ev=2021");
            EXPECT_THROW(reg->run(kYearEnd), ado::Error);
            continue;
        }
        ASSERT_TRUE(refusal) << "closed without the catch-up";
        EXPECT_EQ(refusal->toStdString(), std::string(kRefusal));

        const qint64 again = reg->run(kYearEnd);
        EXPECT_EQ(again == 0 ? Tracks{} : reg->posted(again, id), k.catchUp);
        EXPECT_EQ(reg->ecsdat(), kYearEnd);
        const std::optional<QString> second = close();
        EXPECT_FALSE(second) << second->toStdString();
        EXPECT_EQ(year(id), k.year);
    }
}

// A run that posts nothing registers nothing, but marks all the same:
// what was posted before it is caught up, and the closing goes through.
TEST_P(YearCatchUpTest, ARunThatPostsNothingMarksTheJournalToo)
{
    // 66 800 left at the opening: written off by 11.30 (334 days of 200).
    const qint64 id = asset("A-1");
    reg->post(id, "01", QDate(2021, 1, 1), {{"ecs", 298200}, {"ecsado", 298200}});
    const qint64 nov = reg->run(QDate(2021, 11, 30));
    EXPECT_EQ(reg->posted(nov, id), (Tracks{66800, 66800, 0}));
    post(id, "70", QDate(2021, 12, 10), {{"ktgfsz", "572"}});
    EXPECT_EQ(reg->run(kYearEnd), 0);
    EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), 1);
    EXPECT_FALSE(close());
}

// The reversal of a run gives back the mark it found: the item the
// reversed run caught up is pending again, until the year is run again.
TEST_P(YearCatchUpTest, AReversedRunLeavesTheCatchUpItCaughtUpPending)
{
    const qint64 id = asset("A-1");
    reg->run(kYearEnd);
    post(id, "70", kYearEnd, {{"ecskulcs", "40"}, {"adokulcs", "40"}});
    const qint64 again = reg->run(kYearEnd);
    EXPECT_EQ(reg->posted(again, id), (Tracks{200, 200, 0}));

    reg->storno(again);
    EXPECT_EQ(reg->ecsdat(), kYearEnd);
    const std::optional<QString> refusal = close();
    ASSERT_TRUE(refusal) << "closed without the catch-up";
    EXPECT_EQ(refusal->toStdString(), std::string(kRefusal));

    const qint64 third = reg->run(kYearEnd);
    EXPECT_EQ(reg->posted(third, id), (Tracks{200, 200, 0}));
    EXPECT_FALSE(close());
    EXPECT_EQ(year(id), (Tracks{73200, 73200, 0}));
}

// A reversal after the run is a change after it as well: of an item posted
// before the run, it leaves the catch-up pending; of one posted after it,
// nothing is left to catch up.
TEST_P(YearCatchUpTest, AReversalAfterTheRunCountsAsTheItemPostedBeforeIt)
{
    // At 0 % from the first day: the run books nothing for it.
    const qint64 id = asset("A-1");
    const qint64 cut = reg->post(id, "70", QDate(2021, 1, 1), {{"ecskulcs", 0}, {"adokulcs", 0}});
    EXPECT_EQ(reg->run(kYearEnd), 0);
    cn().call("T_Tetel_STorno", ado::positional({cut, 1}));
    const std::optional<QString> refusal = close();
    ASSERT_TRUE(refusal) << "closed without the catch-up";
    EXPECT_EQ(refusal->toStdString(), std::string(kRefusal));
    const qint64 again = reg->run(kYearEnd);
    EXPECT_EQ(reg->posted(again, id), (Tracks{73000, 73000, 0}));
    EXPECT_FALSE(close());

    // Posted after the run and reversed: as if never posted.
    reg->setParams(2021, kYearEnd);
    const qint64 other = asset("A-2");
    reg->run(kYearEnd);
    const qint64 raise = post(other, "70", kYearEnd, {{"ecskulcs", "40"}, {"adokulcs", "40"}});
    cn().call("T_Tetel_STorno", ado::positional({raise, 1}));
    EXPECT_FALSE(close());
    EXPECT_EQ(year(other), (Tracks{73000, 73000, 0}));
}

// The condition the closing's check reads an item's kind by gives what
// movement::lowersFromNextDay gives, for every kind of the template and for
// codes of the movement table's edges.
TEST_P(YearCatchUpTest, TheClosingsCheckTakesTheKindRuleOfTheRun)
{
    struct Code {
        const char* mn;
        const char* btip;
        int elojel;
        int kivezetes, megszuntetes;
        bool expired;   // a row no longer current
    };
    const Code codes[] = {
        {"A1", "5", -2, 0, 0, false}, {"A2", "4", -1, 0, 0, false}, {"A3", "7", 3, 1, 0, false},
        {"A4", "X", -1, 1, 1, false}, {"A5", " ", 0, 0, 0, false},  {"A6", "8", 0, 0, 0, false},
        // Current row first, whatever the expired one says.
        {"A7", "5", -1, 0, 0, true},  {"A7", "7", 0, 0, 0, false},
        // No current row: the latest one.
        {"A8", "7", 0, 0, 0, true},   {"A8", "5", -1, 0, 0, true},
    };
    for (const Code& c : codes)
        cn().execute("insert into t_mozgas (mn, mnev, btip, bto_elojel, kivezetes, megszuntetes, ervdatig) "
                     "values (?, 'próba', ?, ?, ?, ?, ?)",
                     ado::positional({c.mn, c.btip, c.elojel, c.kivezetes, c.megszuntetes,
                                      c.expired ? regtest::iso(QDate(2020, 1, 1)) : regtest::iso(QDate())}));
    const qint64 id = asset("A-1");
    const ado::Recordset all = cn().execute("select distinct mn from t_mozgas where mn<>'99' "
                                            "union select 'ZZ' order by 1");
    const QString sql = QStringLiteral("select case when %1 then 1 else 0 end from t_forgalom f where f.id=?")
                            .arg(server::catchup::lowersFromNextDaySql(QStringLiteral("f")));
    for (int r = 0; r < all.recordCount(); ++r) {
        const QString mn = all.at(r, 0).toString();
        // The run's reading of the code: its current row (the first), otherwise its latest.
        const ado::Recordset row = cn().execute(
            "select btip, bto_elojel, kivezetes, megszuntetes from t_mozgas where mn=? "
            "order by case when ervdatig is null then 0 else 1 end, case when ervdatig is null then id else -id end "
            "limit 1",
            ado::positional({mn}));
        const server::movement::Kind kind =
            row.recordCount() == 0 ? server::movement::Kind{}
                                   : server::movement::kindOf(row.value(0), row.value(1), row.value(2), row.value(3));
        for (bool pairFirst : {false, true}) {
            SCOPED_TRACE(mn.toStdString() + (pairFirst ? " after its pair" : ""));
            const qint64 item = reg->post(id, mn, QDate(2021, 6, 1), {});
            if (pairFirst)
                cn().execute("update t_forgalom set par_id=? where id=?", ado::positional({item - 1, item}));
            const bool stock = pairFirst && server::movement::movesStock(kind.btip);
            const bool lowers = server::movement::lowersFromNextDay(
                kind, stock ? server::movement::Side::Stock : server::movement::Side::Moved);
            EXPECT_EQ(cn().execute(sql, ado::positional({item})).value(0).toInt(), lowers ? 1 : 0);
        }
    }
}

VIDROL_ENGINES(YearCatchUpTest);

} // namespace
