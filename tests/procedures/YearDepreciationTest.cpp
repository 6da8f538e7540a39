// The year's depreciation of one asset from its rows as the journal gives
// them, without a database. 2026 has 365 days: 730 000 Ft at 10 % earns
// 200 Ft a day. Amounts in fillér, rates in thousandths of a percent.

#include "procedures/YearDepreciation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using server::depreciation::Posting;
using server::depreciation::Row;

constexpr qint64 kFt = 100;
constexpr qint64 kPercent = 1000;
const QDate kStart(2026, 1, 1);

struct Rates {
    qint64 ecs, ado, egyeb;
};

Row row(qint64 id, const QDate& day, qint64 brutto, const Rates& r)
{
    Row out;
    out.torzsId = 1;
    out.id = id;
    out.datum = day;
    out.aktdat = kStart;
    out.brutto = out.bruttoEgyeb = brutto * kFt;
    out.rate[0] = r.ecs * kPercent;
    out.rate[1] = r.ado * kPercent;
    out.rate[2] = r.egyeb * kPercent;
    return out;
}

Row activation(qint64 brutto, const Rates& r)
{
    Row out = row(1, kStart, brutto, r);
    out.setsRates = true;
    return out;
}

// A change of rates: no amounts.
Row rateChange(qint64 id, const QDate& day, const Rates& r)
{
    Row out = row(id, day, 0, r);
    out.setsRates = true;
    return out;
}

// A decrease carries the rates as they stood when it was posted.
Row decrease(qint64 id, const QDate& day, qint64 brutto, const Rates& copy, qint64 ecsTakenOut = 0)
{
    Row out = row(id, day, -brutto, copy);
    out.lowers = true;
    for (qint64& e : out.ecs)
        e = -ecsTakenOut * kFt;
    return out;
}

// A depreciation item "99".
Row booked(qint64 id, const QDate& day, qint64 ecs)
{
    Row out = row(id, day, 0, {0, 0, 0});
    out.ecsItem = true;
    for (qint64& e : out.ecs)
        e = ecs * kFt;
    return out;
}

struct Due {
    qint64 ecs, ado, egyeb;
    bool operator==(const Due&) const = default;
};

void PrintTo(const Due& d, std::ostream* os)
{
    *os << "{" << d.ecs << ", " << d.ado << ", " << d.egyeb << "}";
}

Due dueUpTo(std::vector<Row> rows, const QDate& last)
{
    server::depreciation::sortRows(rows);
    const std::vector<Posting> p = server::depreciation::duePostings(rows, last.year(), last);
    if (p.empty())
        return {0, 0, 0};
    return {p.front().ecs / kFt, p.front().ecsado / kFt, p.front().ecsegyeb / kFt};
}

// The rows of one day come in any order, and a decrease's copy of the
// rates is never read: the change of 1 July is in force on that day and
// after it. 181 days at 200 (400), 1 July at 400 (800), 183 days of half
// the gross at the new rates.
TEST(YearDepreciationTest, ADecreaseLeavesTheRatesOfItsDayInForce)
{
    const QDate july(2026, 7, 1);
    const Rates old{10, 20, 0}, raised{20, 40, 0};
    for (const bool decreaseFirst : {true, false}) {
        SCOPED_TRACE(decreaseFirst ? "the decrease keyed first" : "the rate change keyed first");
        std::vector<Row> rows{activation(730000, old), decrease(decreaseFirst ? 2 : 3, july, 365000, old),
                              rateChange(decreaseFirst ? 3 : 2, july, raised)};
        do {
            EXPECT_EQ(dueUpTo(rows, QDate(2026, 12, 31)), (Due{73200, 146400, 0}));
        } while (std::next_permutation(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; }));
    }
}

// A change dated back before a decrease that was posted earlier with the
// old rates: the old rates never come back. 181 days at 200 (400), 32 days
// at 400 (800), then 152 days of half the gross at 200 (400).
TEST(YearDepreciationTest, ARateChangeDatedBeforeALaterDecreaseHoldsAfterIt)
{
    const Rates old{10, 20, 0}, raised{20, 40, 0};
    const std::vector<Row> rows{activation(730000, old), decrease(2, QDate(2026, 8, 1), 365000, old),
                                rateChange(3, QDate(2026, 7, 1), raised)};
    EXPECT_EQ(dueUpTo(rows, QDate(2026, 12, 31)), (Due{79400, 158800, 0}));
}

// The whole value taken out on 30 April with 120 000 booked up to that
// day; a cut of the tax rate on that same day, posted after it, would take
// 500 back from a track that has nothing left.
TEST(YearDepreciationTest, NoItemTakesATrackBelowZero)
{
    const QDate april(2026, 4, 30);
    const Rates rates{10, 10, 10}, cut{10, 5, 10};
    const std::vector<Row> whole{activation(3650000, rates), booked(2, april, 120000),
                                 decrease(3, april, 3650000, rates, 120000), rateChange(4, april, cut)};
    EXPECT_EQ(dueUpTo(whole, april), (Due{0, 0, 0}));
    EXPECT_EQ(dueUpTo(whole, QDate(2026, 5, 31)), (Due{0, 0, 0}));

    // With half of it left, the day's 500 is taken back.
    const std::vector<Row> half{activation(3650000, rates), booked(2, april, 120000),
                                decrease(3, april, 1825000, rates, 60000), rateChange(4, april, cut)};
    EXPECT_EQ(dueUpTo(half, april), (Due{0, -500, 0}));
}

} // namespace
