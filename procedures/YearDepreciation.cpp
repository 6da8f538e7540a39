/*
 * Works out, asset by asset, how much depreciation the open year still has to post on each of
 * three tracks. duePostings walks rows that sortRows has put in order and gives each asset's run
 * of rows to a fresh YearDepreciation through add. Before each item, add earns the days up to it
 * at the old values (earnUpTo), then takes the item in (apply). due then earns the rest up to the
 * last day and caps what the booked items lack. The state is the first unearned day plus per-track
 * exact sums, values and totals, so each asset's rows must arrive in date order.
 */
#include "YearDepreciation.h"

#include <algorithm>

namespace server::depreciation {

// Earning starts on January 1, or on aktdat when that is a valid later day.
YearDepreciation::YearDepreciation(int year, const QDate& aktdat, const QDate& last)
    : day_(QDate(year, 1, 1)), last_(last), daysOfYear_(QDate::isLeapYear(year) ? 366 : 365)
{
    if (aktdat.isValid() && aktdat > day_)
        day_ = aktdat;
}

void YearDepreciation::add(const Row& r)
{
    // The tax track has no gross field of its own; due reuses gross_[0] for it.
    gross_[0] += r.brutto;
    gross_[2] += r.bruttoEgyeb;
    for (int t = 0; t < 3; ++t)
        accumulated_[t] += r.ecs[t];
    // The start row only sets the values in force, and nothing is earned before it.
    if (r.start) {
        apply(r);
        return;
    }
    // The year's own depreciation items go only to booked_, so they never raise other_ and never
    // shrink the ceiling the year earns up to.
    if (r.ecsItem) {
        for (int t = 0; t < 3; ++t)
            booked_[t] += r.ecs[t];
        return;
    }
    // A row after the last day still counts toward the gross and accumulated totals above, but
    // earns nothing and changes no value.
    if (r.datum > last_)
        return;
    // An item that lowers the values lets its own day earn at the old ones, while any other item's
    // day already earns at the new ones.
    earnUpTo(r.lowers ? r.datum : r.datum.addDays(-1));
    apply(r);
}

Posting YearDepreciation::due()
{
    earnUpTo(last_);
    const qint64 gross[3] = {gross_[0], gross_[0], gross_[2]};
    qint64 out[3];
    for (int t = 0; t < 3; ++t) {
        // Example: a value of 500 and 300 booked gives 200; with a gross of 1000 and 900
        // accumulated, the room is 100, so 100 is posted.
        out[t] = value_[t] - booked_[t];
        const qint64 room = gross[t] - accumulated_[t];
        if (out[t] > 0 && out[t] > room)
            out[t] = qMax<qint64>(room, 0);
        // Once the whole value is out, a correction has nothing left to take back.
        const qint64 left = qMax<qint64>(accumulated_[t], 0);
        if (out[t] < 0 && -out[t] > left)
            out[t] = -left;
    }
    Posting p;
    p.ecs = out[0];
    p.ecsado = out[1];
    p.ecsegyeb = out[2];
    return p;
}

qint64 YearDepreciation::base(int t) const
{
    // The accounting base deducts the residual value, while the tax base is the whole gross.
    return t == 0 ? brutto_ - maradvany_ : t == 1 ? brutto_ : bruttoEgyeb_;
}

void YearDepreciation::apply(const Row& r)
{
    brutto_ += r.brutto;
    bruttoEgyeb_ += r.bruttoEgyeb;
    for (int t = 0; t < 3; ++t)
        other_[t] += r.ecs[t];
    // Only the start row and rows that set rates change the rates and residual value; other rows
    // move only the gross and accumulated amounts.
    if (!r.start && !r.setsRates)
        return;
    for (int t = 0; t < 3; ++t)
        rate_[t] = r.rate[t];
    maradvany_ = r.maradvany;
}

// The days from day_ up to last (included) at the values in force.
void YearDepreciation::earnUpTo(const QDate& last)
{
    if (!last.isValid() || last < day_)
        return;
    // Both ends are counted, so January 1 to January 31 is 31 days; day_ moves on even for tracks
    // skipped below, so those days are never earned later.
    const qint64 days = day_.daysTo(last) + 1;
    day_ = last.addDays(1);
    // fillér × thousandths of a percent × days, over 100 000 × days of the year.
    const __int128 perForint = __int128(100000) * daysOfYear_ * 100;
    for (int t = 0; t < 3; ++t) {
        const qint64 b = base(t);
        const qint64 ceiling = b - other_[t];
        if (b <= 0 || rate_[t] <= 0 || value_[t] >= ceiling)
            continue;
        // Example: a base of 100 000 000 fillér at 10 000 (10 %) for 365 of 365 days gives 3.65e14
        // over 3.65e9, which is 100 000 forints or 10 000 000 fillér. exact_ keeps summing across
        // stretches, so the rounding, halves up, is done once.
        exact_[t] += __int128(b) * rate_[t] * days;
        const qint64 v = fixed_[t] + qint64((2 * exact_[t] + perForint) / (2 * perForint)) * 100;
        if (v >= ceiling) {
            // The item that reaches the base takes exactly what is left.
            fixed_[t] = value_[t] = ceiling;
            // After a cap, fixed_ holds the ceiling and earning restarts from zero on top of it if
            // the base later rises.
            exact_[t] = 0;
        } else {
            value_[t] = v;
        }
    }
}

void sortRows(std::vector<Row>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.torzsId != b.torzsId)
            return a.torzsId < b.torzsId;
        if (a.start != b.start)
            return a.start;
        if (a.datum != b.datum)
            return a.datum < b.datum;
        // On one day, a row that does not lower sorts before one that lowers.
        if (a.lowers != b.lowers)
            return b.lowers;
        return a.id < b.id;
    });
}

std::vector<Posting> duePostings(const std::vector<Row>& rows, int year, const QDate& last)
{
    std::vector<Posting> postings;
    size_t i = 0;
    // Each asset's rows must be contiguous; a torzsId found in two separate runs gets two
    // postings.
    while (i < rows.size()) {
        const qint64 torzsId = rows[i].torzsId;
        // The first row's aktdat serves the whole asset.
        YearDepreciation depreciation(year, rows[i].aktdat, last);
        qint64 utolsoId = 0;
        for (; i < rows.size() && rows[i].torzsId == torzsId; ++i) {
            depreciation.add(rows[i]);
            utolsoId = qMax(utolsoId, rows[i].id);
        }
        Posting p = depreciation.due();
        p.utolsoId = utolsoId;
        if (!p.empty())
            postings.push_back(p);
    }
    return postings;
}

} // namespace server::depreciation
