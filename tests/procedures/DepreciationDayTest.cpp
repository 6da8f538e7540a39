// Depreciation by the day: every change counts from its own day, a
// decrease or a withdrawal books the depreciation up to its day first, and
// a year's items add up to the year's exact amount. Each case is one
// asset's history; amounts are whole forints worked out by hand: base ×
// rate / 100 × days / days of the year over the year's stretches, summed
// and rounded once (2024 has 366 days).

#include "../asset_library/period/PeriodFixture.h"
#include "RegisterFixture.h"

#include "platform/ado/Error.h"

#include <QDate>

#include <vector>

using periodtest::Tracks;

namespace {

enum class Do {
    Activate,   // the asset and its activation item, straight into the journal
    Item,       // one more item straight into the journal (amounts are its change)
    Decrease,   // "50" as the register form posts it: menny or brutto taken out
    Withdraw,   // "61" as the register form posts it
    Extra,      // "90" as the register form posts it: the amounts of the three tracks
    Run,
    Reverse,    // the last run
};

struct Step {
    Do what;
    QDate day;
    QVariantMap values = {};
    Tracks expect = {};   // a run: its item; a posting: the item booked first
    const char* mn = "40";
    const char* refused = nullptr;   // a posting refused with this text, nothing booked
};

struct Case {
    const char* what;
    int year;
    QDate ecsdat;
    std::vector<Step> steps;
    Tracks balance;   // the asset's accumulated depreciation at the end
};

QVariantMap asset(qint64 brutto, double ecs, double ado, double egyeb, QVariantMap more = {})
{
    more.insert("brutto", brutto);
    if (!more.contains("brutto_egyeb"))
        more.insert("brutto_egyeb", brutto);
    more.insert("ecskulcs", ecs);
    more.insert("adokulcs", ado);
    more.insert("egyebkulcs", egyeb);
    return more;
}

Step run(int y, int m, int d, Tracks t) { return {Do::Run, QDate(y, m, d), {}, t}; }

const QList<Case>& cases()
{
    static const QList<Case> all{
        {"an increase counts from its own day",
         2024, QDate(),
         {{Do::Activate, QDate(2024, 9, 12), asset(27510896, 50, 10, 50, {{"brutto_egyeb", 20607964}})},
          {Do::Item, QDate(2024, 11, 3), {{"brutto", 12792567}, {"brutto_egyeb", 12792567}}},
          // 52 days at the first gross, 59 at the new one
          run(2024, 12, 31, {5202829, 1040566, 4156073})},
         {5202829, 1040566, 4156073}},
        {"an increase on the run date counts for that day",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(3650000, 10, 10, 10)},
          run(2025, 3, 31, {90000, 90000, 90000}),
          {Do::Item, QDate(2025, 6, 30), {{"brutto", 3650000}, {"brutto_egyeb", 3650000}}},
          // 90 days at 1 000, the last one at 2 000
          run(2025, 6, 30, {92000, 92000, 92000})},
         {182000, 182000, 182000}},
        {"a change of rates counts from its own day",
         2024, QDate(),
         {{Do::Activate, QDate(2024, 2, 20), asset(627768, 25, 14.5, 25, {{"brutto_egyeb", 604604}})},
          {Do::Item, QDate(2024, 12, 10), {{"ecskulcs", 50}, {"adokulcs", 50}, {"egyebkulcs", 6}}, {}, "70"},
          // 294 days at the first rates, 22 at the new ones
          run(2024, 12, 31, {144936, 91987, 123597})},
         {144936, 91987, 123597}},
        {"a partial decrease books its depreciation first and takes out its share",
         2024, QDate(),
         {{Do::Activate, QDate(2024, 2, 29), asset(31262631, 5, 5, 0)},
          // 243 days; 435 883 of it leaves with the part taken out
          {Do::Decrease, QDate(2024, 10, 28), {{"brutto", 13130305}}, {1037817, 1037817, 0}},
          // 64 days of what is left: the year holds 1 196 351
          run(2024, 12, 31, {158534, 158534, 0})},
         {760468, 760468, 0}},
        {"a decrease of the whole quantity books its depreciation first",
         2024, QDate(),
         {{Do::Activate, QDate(2024, 6, 2), asset(590795, 12, 6, 12)},
          {Do::Decrease, QDate(2024, 10, 12), {{"menny", 1}}, {25763, 12881, 25763}},
          run(2024, 12, 31, {})},
         {0, 0, 0}},
        {"a stretch at rate 0 is not caught up, nor is a closed year",
         2025, QDate(2024, 12, 31),
         {{Do::Activate, QDate(2024, 3, 1), asset(1000000, 0, 0, 0)},
          {Do::Item, QDate(2025, 6, 1), {{"ecskulcs", 10}, {"adokulcs", 10}}, {}, "70"},
          run(2025, 6, 30, {8219, 8219, 0})},
         {8219, 8219, 0}},
        {"a stretch at rate 0 followed by a change within the year",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(365000, 0, 0, 0)},
          run(2022, 1, 31, {}),
          {Do::Item, QDate(2022, 2, 10), {{"ecskulcs", 10}, {"adokulcs", 20}}, {}, "70"},
          run(2022, 2, 28, {1900, 3800, 0})},
         {1900, 3800, 0}},
        {"twelve monthly runs end the year at its exact amount",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(1000000, 33, 33, 12, {{"maradvany", 100000}, {"brutto_egyeb", 500000}})},
          run(2022, 1, 31, {25225, 28027, 5096}), run(2022, 2, 28, {22783, 25315, 4603}),
          run(2022, 3, 31, {25225, 28028, 5096}), run(2022, 4, 30, {24411, 27123, 4931}),
          run(2022, 5, 31, {25224, 28028, 5096}), run(2022, 6, 30, {24411, 27123, 4931}),
          run(2022, 7, 31, {25225, 28027, 5096}), run(2022, 8, 31, {25225, 28028, 5096}),
          run(2022, 9, 30, {24411, 27123, 4932}), run(2022, 10, 31, {25224, 28027, 5096}),
          run(2022, 11, 30, {24411, 27124, 4931}), run(2022, 12, 31, {25225, 28027, 5096})},
         {297000, 330000, 60000}},
        {"one yearly run",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(1000000, 33, 33, 12, {{"maradvany", 100000}, {"brutto_egyeb", 500000}})},
          run(2022, 12, 31, {297000, 330000, 60000})},
         {297000, 330000, 60000}},
        {"an increase posted back into a run's stretch is caught up by the next run",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(365000, 10, 10, 0)},
          run(2022, 1, 31, {3100, 3100, 0}),
          {Do::Item, QDate(2022, 1, 21), {{"brutto", 365000}}},
          // 11 days of January at the new gross, then February
          run(2022, 2, 28, {6700, 6700, 0})},
         {9800, 9800, 0}},
        {"a reversed run is run again to the same amounts",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(365000, 10, 20, 0)},
          run(2022, 1, 31, {3100, 6200, 0}), run(2022, 2, 28, {2800, 5600, 0}),
          {Do::Reverse, QDate()},
          run(2022, 2, 28, {2800, 5600, 0}), run(2022, 3, 31, {3100, 6200, 0})},
         {9000, 18000, 0}},
        {"a decrease on the date of the last run has nothing to book first",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(730000, 10, 10, 0, {{"menny", 2}})},
          run(2022, 1, 31, {6200, 6200, 0}),
          {Do::Decrease, QDate(2022, 1, 31), {{"menny", 1}}, {}},
          run(2022, 2, 28, {2800, 2800, 0})},
         {5900, 5900, 0}},
        {"a run on the date of a decrease has nothing left to post",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(730000, 10, 10, 0, {{"menny", 2}})},
          run(2022, 1, 31, {6200, 6200, 0}),
          {Do::Decrease, QDate(2022, 2, 28), {{"menny", 1}}, {5600, 5600, 0}},
          run(2022, 2, 28, {}), run(2022, 3, 31, {3100, 3100, 0})},
         {9000, 9000, 0}},
        {"a decrease after runs books what they lack, a reversed run left out",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(730000, 10, 20, 0, {{"menny", 2}})},
          run(2022, 1, 31, {6200, 12400, 0}), run(2022, 2, 28, {5600, 11200, 0}),
          run(2022, 3, 31, {6200, 12400, 0}), {Do::Reverse, QDate()},
          // 74 days at 200 (400) less the two runs left
          {Do::Decrease, QDate(2022, 3, 15), {{"menny", 1}}, {3000, 6000, 0}},
          run(2022, 3, 31, {1600, 3200, 0})},
         {9000, 18000, 0}},
        {"a withdrawal on the date of the last run",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(365000, 10, 20, 0)},
          run(2022, 1, 31, {3100, 6200, 0}),
          {Do::Withdraw, QDate(2022, 1, 31), {}, {}},
          run(2022, 2, 28, {})},
         {0, 0, 0}},
        {"a run on the date of a withdrawal",
         2022, QDate(),
         {{Do::Activate, QDate(2022, 1, 1), asset(365000, 10, 20, 0)},
          run(2022, 1, 31, {3100, 6200, 0}),
          {Do::Withdraw, QDate(2022, 2, 28), {}, {2800, 5600, 0}},
          run(2022, 2, 28, {})},
         {0, 0, 0}},
        {"a written-off asset enlarged earns on its whole new gross",
         2022, QDate(2021, 12, 31),
         {{Do::Activate, QDate(2020, 1, 1), asset(365000, 20, 20, 0)},
          {Do::Item, QDate(2021, 12, 31), {{"ecs", 365000}, {"ecsado", 365000}}, {}, "99"},
          {Do::Item, QDate(2022, 7, 1), {{"brutto", 365000}}},
          // 184 days of 730 000 at 20 %
          run(2022, 12, 31, {73600, 73600, 0})},
         {438600, 438600, 0}},
        {"a written-off asset enlarged a little takes the remainder",
         2022, QDate(2021, 12, 31),
         {{Do::Activate, QDate(2020, 1, 1), asset(365000, 20, 20, 0)},
          {Do::Item, QDate(2021, 12, 31), {{"ecs", 365000}, {"ecsado", 365000}}, {}, "99"},
          {Do::Item, QDate(2022, 7, 1), {{"brutto", 36500}}},
          run(2022, 12, 31, {36500, 36500, 0})},
         {401500, 401500, 0}},
        {"items booked by an earlier rule are brought to the year's exact amount",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(3650000, 10, 10, 10)},
          {Do::Item, QDate(2025, 3, 31), {{"ecs", 90000}, {"ecsado", 90000}, {"ecsegyeb", 90000}}, {}, "99"},
          {Do::Item, QDate(2025, 6, 30), {{"brutto", 3650000}, {"brutto_egyeb", 3650000}}},
          // the whole quarter at the new gross
          {Do::Item, QDate(2025, 6, 30), {{"ecs", 182000}, {"ecsado", 182000}, {"ecsegyeb", 182000}}, {}, "99"},
          // 180 days at 1 000 and 93 at 2 000 less the 272 000 booked
          run(2025, 9, 30, {94000, 94000, 94000})},
         {366000, 366000, 366000}},
        // The kind decides on one day, not the order of keying: the
        // increase is in force on its day, the decrease lowers from the next.
        // 59 days at 1 000, 1 300 on 1 March, 305 days at 900.
        {"an increase and a decrease of one day, the decrease keyed first",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(3650000, 10, 10, 10)},
          {Do::Decrease, QDate(2025, 3, 1), {{"brutto", 1460000}}, {60000, 60000, 60000}},
          {Do::Item, QDate(2025, 3, 1), {{"brutto", 1095000}, {"brutto_egyeb", 1095000}}},
          run(2025, 12, 31, {274800, 274800, 274800})},
         {310800, 310800, 310800}},
        {"an increase and a decrease of one day, the increase keyed first",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(3650000, 10, 10, 10)},
          {Do::Item, QDate(2025, 3, 1), {{"brutto", 1095000}, {"brutto_egyeb", 1095000}}},
          // 18 554 of the 60 300 leaves with the part taken out
          {Do::Decrease, QDate(2025, 3, 1), {{"brutto", 1460000}}, {60300, 60300, 60300}},
          run(2025, 12, 31, {274500, 274500, 274500})},
         {316246, 316246, 316246}},
        // An extraordinary depreciation books the year up to the day before
        // it first (334 days at 1 000), so it sees the room really left.
        {"an extraordinary depreciation beyond the room left is refused, one within it taken",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(365000, 100, 100, 100)},
          {Do::Extra, QDate(2025, 12, 1), {{"ecs", 182500}, {"ecsado", 182500}, {"ecsegyeb", 182500}},
           {334000, 334000, 334000}, "90",
           "Halm.Écs (számvitel) növekedése (182 500) nagyobb, mint ami a(z) Bruttó érték egyenlegéig még "
           "elszámolható (31 000)"},
          {Do::Extra, QDate(2025, 12, 1), {{"ecs", 31000}, {"ecsado", 31000}, {"ecsegyeb", 20000}},
           {334000, 334000, 334000}, "90"},
          // the other track earns its last 11 000
          run(2025, 12, 31, {0, 0, 11000})},
         {365000, 365000, 365000}},
        // The room of each track, named for the track refused: the other
        // track's is what is left of the other gross value.
        {"an extraordinary depreciation is refused by the room of each track",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(365000, 100, 100, 100, {{"brutto_egyeb", 182500}})},
          {Do::Extra, QDate(2025, 12, 1), {{"ecsegyeb", 15501}}, {334000, 334000, 167000}, "90",
           "A(z) Halm.Écs (egyéb) növekedése (15 501) nagyobb, mint ami a(z) Egyéb bruttó egyenlegéig még "
           "elszámolható (15 500)"},
          {Do::Extra, QDate(2025, 12, 1), {{"ecs", 31000}, {"ecsado", 31001}}, {334000, 334000, 167000}, "90",
           "A(z) Halm.Écs (adó) növekedése (31 001) nagyobb, mint ami a(z) Bruttó érték egyenlegéig még "
           "elszámolható (31 000)"},
          {Do::Extra, QDate(2025, 12, 1), {{"ecs", 31000}, {"ecsado", 31000}, {"ecsegyeb", 15500}},
           {334000, 334000, 167000}, "90"},
          run(2025, 12, 31, {})},
         {365000, 365000, 182500}},
        {"an extraordinary depreciation on the day after a run has nothing to book first",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(365000, 100, 100, 0)},
          run(2025, 11, 30, {334000, 334000, 0}),
          {Do::Extra, QDate(2025, 12, 1), {{"ecs", 31000}}, {}, "90"},
          run(2025, 12, 31, {0, 31000, 0})},
         {365000, 365000, 0}},
        {"an extraordinary depreciation written by an earlier version: the run fills up to the gross value",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(365000, 100, 100, 100)},
          {Do::Item, QDate(2025, 12, 1), {{"ecs", 182500}, {"ecsado", 182500}, {"ecsegyeb", 182500}}, {}, "90"},
          run(2025, 12, 31, {182500, 182500, 182500})},
         {365000, 365000, 365000}},
        // What a stretch earned stays earned.
        {"a residual value raised past what was earned stops the accounting track, taking nothing back",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(365000, 100, 100, 0)},
          run(2025, 6, 30, {181000, 181000, 0}),
          {Do::Item, QDate(2025, 7, 1), {{"maradvany", 200000}}, {}, "70"},
          run(2025, 12, 31, {0, 184000, 0})},
         {181000, 365000, 0}},
        // Posted after the run, dated on its day: that day earned 100 too much.
        {"a rate cut on a run's own day is taken back by the next run",
         2025, QDate(),
         {{Do::Activate, QDate(2025, 1, 1), asset(365000, 10, 10, 0)},
          run(2025, 3, 31, {9000, 9000, 0}),
          {Do::Item, QDate(2025, 3, 31), {{"ecskulcs", 0}, {"adokulcs", 0}}, {}, "70"},
          run(2025, 4, 30, {-100, -100, 0})},
         {8900, 8900, 0}},
        // A decrease changes the quantity and the gross only: a change of
        // rates of its day is in force on that day and after it, whichever
        // was keyed first. 181 days at 200 (400), 1 July at 400 (800), then
        // 183 days of half the gross at the new rates.
        {"a rate change keyed after a decrease of its day",
         2026, QDate(),
         {{Do::Activate, QDate(2026, 1, 1), asset(730000, 10, 20, 0, {{"menny", 2}})},
          {Do::Decrease, QDate(2026, 7, 1), {{"menny", 1}}, {36400, 72800, 0}},
          {Do::Item, QDate(2026, 7, 1), {{"ecskulcs", 20}, {"adokulcs", 40}}, {}, "70"},
          run(2026, 12, 31, {36800, 73600, 0})},
         {55000, 110000, 0}},
        {"a rate change keyed before a decrease of its day",
         2026, QDate(),
         {{Do::Activate, QDate(2026, 1, 1), asset(730000, 10, 20, 0, {{"menny", 2}})},
          {Do::Item, QDate(2026, 7, 1), {{"ecskulcs", 20}, {"adokulcs", 40}}, {}, "70"},
          {Do::Decrease, QDate(2026, 7, 1), {{"menny", 1}}, {36600, 73200, 0}},
          run(2026, 12, 31, {36600, 73200, 0})},
         {54900, 109800, 0}},
        // 89 days at 1 000, 31 March at 900 on the base less the new
        // residual value, 30 days at 400 on what is left of it: the year
        // holds 101 900, 90 000 of it booked first.
        {"a residual value keyed after a decrease of its day",
         2026, QDate(),
         {{Do::Activate, QDate(2026, 1, 1), asset(3650000, 10, 10, 10, {{"menny", 2}})},
          {Do::Decrease, QDate(2026, 3, 31), {{"menny", 1}}, {90000, 90000, 90000}},
          {Do::Item, QDate(2026, 3, 31), {{"maradvany", 365000}}, {}, "70"},
          run(2026, 4, 30, {11900, 15000, 15000})},
         {56900, 60000, 60000}},
        // Once the whole value is out, a later correction has nothing left
        // to correct: the tax track's 500 of 30 April is not taken back.
        {"a rate cut keyed after the whole quantity was decreased on its day",
         2026, QDate(),
         {{Do::Activate, QDate(2026, 1, 1), asset(3650000, 10, 10, 10)},
          {Do::Decrease, QDate(2026, 4, 30), {{"menny", 1}}, {120000, 120000, 120000}},
          {Do::Item, QDate(2026, 4, 30), {{"adokulcs", 5}}, {}, "70"},
          run(2026, 5, 31, {})},
         {0, 0, 0}},
        {"a withdrawal after a rate cut keyed after the whole quantity was decreased books nothing first",
         2026, QDate(),
         {{Do::Activate, QDate(2026, 1, 1), asset(3650000, 10, 10, 10)},
          {Do::Decrease, QDate(2026, 4, 30), {{"menny", 1}}, {120000, 120000, 120000}},
          {Do::Item, QDate(2026, 4, 30), {{"adokulcs", 5}}, {}, "70"},
          {Do::Withdraw, QDate(2026, 5, 10), {}, {}}},
         {0, 0, 0}},
    };
    return all;
}

class DepreciationDayTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reg = std::make_unique<periodtest::Register>(cn());
    }

    // The register form's decrease: the quantity or the gross value typed
    // (the quantity cleared for a decrease by value), the rest prorated by
    // the form. The item booked first.
    Tracks decrease(qint64 id, const QDate& day, const QVariantMap& taken, const QString& mn = "50")
    {
        QVariantMap typed = taken;
        if (!typed.contains("menny"))
            typed.insert("menny", 0);
        const Tracks before = reg->balance(id).ecs;
        const regtest::FormPosting p = regtest::postAsForm(cn(), id, mn, day, typed);
        const auto loaded = [&](const char* col) { return periodtest::forints(p.loaded.value(col)); };
        const Tracks first = bookedFirst(p.item);
        // What the form showed is the balance after the item booked first.
        EXPECT_EQ((Tracks{loaded("ecs"), loaded("ecsado"), loaded("ecsegyeb")}),
                  (Tracks{before.ecs + first.ecs, before.ecsado + first.ecsado, before.ecsegyeb + first.ecsegyeb}));
        return first;
    }

    // An extraordinary depreciation as the register form posts it: the
    // amounts typed.
    void extra(qint64 id, const QDate& day, const QVariantMap& amounts)
    {
        regtest::postAsForm(cn(), id, "90", day, amounts);
    }

    // The register form's extraordinary depreciation: the tracks of the
    // step typed, the others as the load left them. The item booked first,
    // whose amounts the load already counted in the balances it gives the
    // form's rules; its fields it fills with 0.
    Tracks extraordinary(qint64 id, const Step& st)
    {
        const QString dotted = st.day.toString("yyyy.MM.dd");
        const ado::Recordset shown =
            cn().call("T_vidrolelovezet", ado::positional({"0", QString::number(id), "90", dotted, ""})).value(0);
        const Tracks before = reg->balance(id).ecs;
        const auto tracks = [&](const char* prefix) {
            const QString p = QString::fromLatin1(prefix);
            return Tracks{periodtest::forints(shown.value(p + "ecs")), periodtest::forints(shown.value(p + "ecsado")),
                          periodtest::forints(shown.value(p + "ecsegyeb"))};
        };
        EXPECT_EQ(tracks(""), Tracks{});
        EXPECT_EQ(tracks("egyenleg_"), (Tracks{before.ecs + st.expect.ecs, before.ecsado + st.expect.ecsado,
                                               before.ecsegyeb + st.expect.ecsegyeb}));
        if (st.refused) {
            const int rows = cn().execute("select count(*) from t_forgalom").value(0).toInt();
            try {
                regtest::postAsForm(cn(), id, "90", st.day, st.values);
                ADD_FAILURE() << "posted: " << st.refused;
            } catch (const ado::Error& e) {
                EXPECT_TRUE(e.description().contains(QString::fromUtf8(st.refused))) << e.description().toStdString();
            }
            EXPECT_EQ(cn().execute("select count(*) from t_forgalom").value(0).toInt(), rows);
            return st.expect;
        }
        return bookedFirst(regtest::postAsForm(cn(), id, "90", st.day, st.values).item);
    }

    Tracks withdraw(qint64 id, const QDate& day) { return bookedFirst(regtest::postAsForm(cn(), id, "61", day).item); }

    // The depreciation item booked with a posting, outside any run.
    Tracks bookedFirst(qint64 item)
    {
        const ado::Recordset rs = cn().execute(
            "select ecs, ecsado, ecsegyeb, bbizsz from t_forgalom where par_id=? and mn='99' and stno=1",
            ado::positional({item}));
        if (rs.recordCount() == 0)
            return {};
        EXPECT_TRUE(rs.value("bbizsz").isNull());
        return {periodtest::forints(rs.value(0)), periodtest::forints(rs.value(1)), periodtest::forints(rs.value(2))};
    }

    std::unique_ptr<periodtest::Register> reg;
};

TEST_P(DepreciationDayTest, HistoriesBookThePracticeAmounts)
{
    int n = 0;
    for (const Case& k : cases()) {
        SCOPED_TRACE(k.what);
        // Each history on an empty journal of its own year.
        cn().execute("delete from t_forgalom");
        cn().execute("delete from t_ecsadmin");
        reg->setParams(k.year, k.ecsdat);
        qint64 id = 0, last = 0;
        for (const Step& s : k.steps) {
            SCOPED_TRACE(s.day.toString("yyyy.MM.dd").toStdString());
            switch (s.what) {
            case Do::Activate: {
                QVariantMap v = s.values;
                if (!v.contains("menny"))
                    v.insert("menny", 1);
                id = reg->addAsset(QStringLiteral("T-%1").arg(++n), s.day, v);
                break;
            }
            case Do::Item:
                reg->post(id, QString::fromLatin1(s.mn), s.day, s.values);
                break;
            case Do::Decrease:
                EXPECT_EQ(decrease(id, s.day, s.values), s.expect);
                break;
            case Do::Withdraw:
                EXPECT_EQ(withdraw(id, s.day), s.expect);
                break;
            case Do::Extra:
                EXPECT_EQ(extraordinary(id, s), s.expect);
                break;
            case Do::Run: {
                const qint64 bizsz = reg->run(s.day);
                EXPECT_EQ(reg->posted(bizsz, id), s.expect);
                if (bizsz != 0)
                    last = bizsz;
                break;
            }
            case Do::Reverse:
                reg->storno(last);
                break;
            }
        }
        EXPECT_EQ(reg->balance(id).ecs, k.balance);
    }
}

// One day's items are taken by their kind, never by the order they were
// keyed in: for every pair of kinds on one day, plain and on the day a run
// already booked, both orders book the same depreciation up to each later
// run. What a decrease takes out of a balance that a same-day item raised
// may differ by order, so the items "99" are summed, not the balances.
TEST_P(DepreciationDayTest, OneDaysItemsBookTheSameInEitherOrder)
{
    enum class How { Journal, Decrease, Extra };
    struct Kind {
        const char* name;
        How how;
        const char* mn;
        QVariantMap values;
        bool byValue() const { return how == How::Decrease && !values.contains("menny"); }
        bool byQuantity() const { return how == How::Decrease && values.contains("menny"); }
    };
    // Two units of 3 650 000 Ft at 10 / 20 / 10 %, far from the caps. The
    // increase adds a unit at its value and the changes of rate set the same
    // values, so the state after the day does not depend on the order.
    const QVariantMap rates{{"ecskulcs", 20}, {"adokulcs", 30}, {"egyebkulcs", 5}};
    QVariantMap both = rates;
    both.insert("maradvany", 365000);
    const QList<Kind> kinds{
        {"40", How::Journal, "40", {{"menny", 1}, {"brutto", 1825000}, {"brutto_egyeb", 1825000}}},
        {"50", How::Decrease, "50", {{"brutto", 730000}}},
        {"51", How::Decrease, "51", {{"brutto", 365000}}},
        {"50 by quantity", How::Decrease, "50", {{"menny", 1}}},
        {"70 rate", How::Journal, "70", rates},
        {"70 residual", How::Journal, "70", {{"maradvany", 365000}}},
        {"70 both", How::Journal, "70", both},
        {"90", How::Extra, "90", {{"ecs", 10000}, {"ecsado", 10000}, {"ecsegyeb", 10000}}},
    };
    const QDate day(2026, 6, 30);
    int n = 0;
    struct Booked {
        QList<Tracks> upTo;   // the items "99" summed after each run
        qint64 brutto = 0;
    };
    const auto history = [&](const Kind& first, const Kind& second, bool onRunDay) {
        cn().execute("delete from t_forgalom");
        cn().execute("delete from t_ecsadmin");
        reg->setParams(2026, QDate());
        const qint64 id = reg->addAsset(QStringLiteral("P-%1").arg(++n), QDate(2026, 1, 1),
                                        asset(3650000, 10, 20, 10, {{"menny", 2}}));
        if (onRunDay)
            reg->run(day);
        for (const Kind* k : {&first, &second}) {
            switch (k->how) {
            case How::Journal: reg->post(id, QString::fromLatin1(k->mn), day, k->values); break;
            case How::Decrease: decrease(id, day, k->values, QString::fromLatin1(k->mn)); break;
            case How::Extra: extra(id, day, k->values); break;
            }
        }
        Booked out;
        for (const QDate& r : {day, QDate(2026, 7, 31), QDate(2026, 12, 31)}) {
            if (r == day && onRunDay)
                continue;
            reg->run(r);
            const ado::Recordset rs = cn().execute(
                "select sum(ecs), sum(ecsado), sum(ecsegyeb) from t_forgalom where torzs_id=? and mn='99' and stno=1",
                ado::positional({id}));
            out.upTo << Tracks{periodtest::forints(rs.value(0)), periodtest::forints(rs.value(1)),
                               periodtest::forints(rs.value(2))};
        }
        out.brutto = reg->balance(id).brutto;
        return out;
    };
    for (const bool onRunDay : {false, true})
        for (int i = 0; i < kinds.size(); ++i)
            for (int j = i + 1; j < kinds.size(); ++j) {
                const Kind& a = kinds.at(i);
                const Kind& b = kinds.at(j);
                SCOPED_TRACE(testing::Message() << a.name << " and " << b.name << (onRunDay ? " on a run's day" : ""));
                const Booked ab = history(a, b, onRunDay), ba = history(b, a, onRunDay);
                // A decrease by quantity takes its share of what a decrease
                // by value left, so the gross after the day follows the
                // order: only the day itself and those before it are the same.
                if ((a.byValue() && b.byQuantity()) || (a.byQuantity() && b.byValue())) {
                    if (!onRunDay) {
                        EXPECT_EQ(ab.upTo.first(), ba.upTo.first());
                    }
                    continue;
                }
                EXPECT_EQ(ab.brutto, ba.brutto);
                EXPECT_EQ(ab.upTo, ba.upTo);
            }
}

// A run that fails after its number was taken leaves no gap: the next run
// gets that number.
TEST_P(DepreciationDayTest, ARunThatFailsLeavesNoGapInTheRunNumbers)
{
    reg->setParams(2022, QDate());
    const qint64 id = reg->addAsset("G-1", QDate(2022, 1, 1), asset(365000, 10, 10, 0));
    const qint64 jan = reg->run(QDate(2022, 1, 31));
    // The run's items are refused by the database, after the run's number.
    if (GetParam() == ado::Engine::PostgreSQL) {
        cn().execute("create function ecs_proba() returns trigger language plpgsql as "
                     "'begin raise exception ''próba''; end'");
        cn().execute("create trigger ecs_proba before insert on t_forgalom for each row when (new.mn='99') "
                     "execute function ecs_proba()");
    } else {
        cn().execute("create trigger ecs_proba before insert on t_forgalom when new.mn='99' "
                     "begin select raise(abort, 'próba'); end");
    }
    EXPECT_THROW(reg->run(QDate(2022, 2, 28)), ado::Error);
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 1, 31));
    cn().execute("drop trigger ecs_proba" + QString(GetParam() == ado::Engine::PostgreSQL ? " on t_forgalom" : ""));

    const qint64 feb = reg->run(QDate(2022, 2, 28));
    EXPECT_EQ(feb, jan + 1);
    EXPECT_EQ(reg->posted(feb, id), (Tracks{2800, 2800, 0}));
    EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), 2);
}

// The amounts of a decrease hold for the day they were loaded for: posted
// for another day they are refused as stale, and the operator loads again.
TEST_P(DepreciationDayTest, AmountsLoadedForOneDayAreNotPostedForAnother)
{
    reg->setParams(2022, QDate());
    const qint64 id = reg->addAsset("D-1", QDate(2022, 1, 1), asset(730000, 10, 10, 0, {{"menny", 2}}));
    const ado::Recordset shown =
        cn().call("T_vidrolelovezet", ado::positional({"0", QString::number(id), "50", "2022.03.31", ""})).value(0);
    regtest::Call c;
    c.mn = "50";
    c.datum = "2022.09.30";
    c.leltszid = QString::number(id);
    c.leltsz = "D-1";
    c.allapot = shown.value("allapot").toString();
    c.fields = {{"fsz_esz", "8693"}, {"ecs_esz", "8693"}, {"menny", 1}, {"brutto", 365000}, {"brutto_egyeb", 365000},
                {"ecs", periodtest::forints(shown.value("ecs")) / 2}, {"ecsado", periodtest::forints(shown.value("ecsado")) / 2}};
    try {
        cn().call("T_mozgaskonyv", regtest::callParams(c));
        ADD_FAILURE() << "posted with the amounts of another day";
    } catch (const ado::Error& e) {
        // Told that the date changed, not that someone else changed the asset.
        EXPECT_EQ(e.description(),
                  QString::fromUtf8("A mozgás dátuma a(z) D-1 leltári számú eszköz betöltése óta megváltozott "
                                    "(2022.03.31 helyett 2022.09.30), a betöltött összegek a korábbi dátumra szólnak; "
                                    "töltse be újra az eszközt!"));
    }
    // Amounts loaded for no day (a kind that books nothing first) are not
    // a decrease's of any day either.
    c.datum = "2022.03.31";
    c.allapot = cn().call("T_vidrolelovezet", ado::positional({"0", QString::number(id), "70", "2022.03.31", ""}))
                    .value(0)
                    .value("allapot")
                    .toString();
    try {
        cn().call("T_mozgaskonyv", regtest::callParams(c));
        ADD_FAILURE() << "posted with the amounts of no day";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.description(), QString::fromUtf8("A(z) D-1 leltári számú eszköz összegei nem a mozgás dátumára "
                                                     "(2022.03.31) lettek betöltve; töltse be újra az eszközt!"));
    }
    EXPECT_EQ(reg->balance(id).ecs, Tracks{});
    EXPECT_EQ(cn().execute("select count(*) from t_forgalom").value(0).toInt(), 1);

    // Loaded again for its day: 273 days at 200 booked first, half of it taken out.
    EXPECT_EQ(decrease(id, QDate(2022, 9, 30), {{"menny", 1}}), (Tracks{54600, 54600, 0}));
    EXPECT_EQ(reg->balance(id).ecs, (Tracks{27300, 27300, 0}));
}

// The balances at the open year's start are kept by the year-end closing
// and read by the run: they are the sums of every earlier item, and a run
// that has to sum them again books the same.
TEST_P(DepreciationDayTest, TheOpeningBalancesKeptByTheClosingAreTheSums)
{
    reg->setParams(2022, QDate());
    const qint64 a = reg->addAsset("K-1", QDate(2021, 6, 1), asset(730000, 10, 20, 10));
    const qint64 b = reg->addAsset("K-2", QDate(2022, 1, 15), asset(365000, 10, 10, 0, {{"menny", 2}}));
    const auto close = [&](int year) {
        const QDate end(year, 12, 31);
        int changed = 0;
        cn().execute("update t_param set akt_ev=akt_ev+1 where akt_ev=? and ecsdat=? "
                     "and not exists (select 1 from t_forgalom where stno=1 and datum>?)",
                     ado::positional({year, end, end}), &changed);
        ASSERT_EQ(changed, 1);
    };
    const auto kept = [&](int year) {
        QStringList out;
        const ado::Recordset rs = cn().execute(
            "select torzs_id, utolso_id, menny, brutto, brutto_egyeb, ecs, ecsado, ecsegyeb from t_evnyito where ev=? "
            "order by torzs_id",
            ado::positional({year}));
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList row{rs.at(r, 0).toString(), rs.at(r, 1).toString()};
            for (int c = 2; c < 8; ++c)
                row << QString::number(periodtest::forints(rs.at(r, c)));
            out << row.join(u' ');
        }
        return out;
    };
    const auto summed = [&](int year) {
        QStringList out;
        const ado::Recordset rs = cn().execute(
            "select torzs_id, max(id), sum(menny), sum(brutto), sum(brutto_egyeb), sum(ecs), sum(ecsado), sum(ecsegyeb) "
            "from t_forgalom where stno=1 and datum<? group by torzs_id order by torzs_id",
            ado::positional({QDate(year, 1, 1).toString(Qt::ISODate)}));
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList row{rs.at(r, 0).toString(), rs.at(r, 1).toString()};
            for (int c = 2; c < 8; ++c)
                row << QString::number(periodtest::forints(rs.at(r, c)));
            out << row.join(u' ');
        }
        return out;
    };
    const auto nyitoEv = [&] { return cn().execute("select nyito_ev from t_param").value(0); };

    for (int m = 1; m <= 12; ++m)
        reg->run(QDate(2022, m, 1).addMonths(1).addDays(-1));
    EXPECT_EQ(nyitoEv().toInt(), 2022);
    EXPECT_EQ(kept(2022), summed(2022));
    close(2022);
    EXPECT_EQ(nyitoEv().toInt(), 2023);
    EXPECT_EQ(kept(2023), summed(2023));
    EXPECT_EQ(kept(2022), QStringList());

    reg->post(a, "40", QDate(2023, 5, 10), {{"brutto", 100000}, {"brutto_egyeb", 100000}});
    reg->run(QDate(2023, 6, 30));
    decrease(b, QDate(2023, 8, 31), {{"menny", 1}});
    reg->run(QDate(2023, 12, 31));
    close(2023);
    ASSERT_EQ(kept(2024).size(), 2);
    EXPECT_EQ(kept(2024), summed(2024));

    const qint64 jan = reg->run(QDate(2024, 1, 31));
    const Tracks ofA = reg->posted(jan, a), ofB = reg->posted(jan, b);
    EXPECT_NE(ofA, Tracks{});
    EXPECT_NE(ofB, Tracks{});
    // Forgotten (a database of an earlier version): summed once by the run.
    reg->storno(jan);
    cn().execute("update t_param set nyito_ev=null");
    const qint64 again = reg->run(QDate(2024, 1, 31));
    EXPECT_EQ(reg->posted(again, a), ofA);
    EXPECT_EQ(reg->posted(again, b), ofB);
    EXPECT_EQ(nyitoEv().toInt(), 2024);
    EXPECT_EQ(kept(2024), summed(2024));

    // Any other change of the open year forgets them.
    cn().execute("update t_param set akt_ev=2022");
    EXPECT_TRUE(nyitoEv().isNull());
    EXPECT_EQ(cn().execute("select count(*) from t_evnyito").value(0).toInt(), 0);
}

VIDROL_ENGINES(DepreciationDayTest);

} // namespace
