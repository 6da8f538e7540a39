#pragma once

// The straight-line depreciation of an asset in the open year, worked out
// from its rows of the journal (DepreciationRows reads them): no database
// here.
//
// The year is cut into stretches at every counted item; each stretch earns
// base × rate / 100 / days of the year a day, at the values in force on
// it: an item that lowers them counts from the next day, any other from
// its own day. What the year holds up to a day is the exact sum rounded
// once to whole forints, or, where the base caps it, exactly what is left
// of the base; what a stretch earned stays earned.

#include <QDate>
#include <QtGlobal>

#include <vector>

namespace server::depreciation {

// One row of the journal as the year's depreciation reads it: an asset's
// balances at the start of the open year (start), or one of its counted
// items of that year. Amounts in fillér, rates in thousandths of a percent;
// the residual value and the rates as they stand after the row, read only
// from the start and from a row that changes them (setsRates): the rates
// in force after a day are those of the latest change, whatever order one
// day's items were posted in.
struct Row {
    qint64 torzsId = 0;
    qint64 id = 0;   // the item, or the latest item before the year
    bool start = false;
    bool ecsItem = false;   // a depreciation item "99"
    bool lowers = false;    // lowers the values from the next day (movement::lowersFromNextDay)
    bool setsRates = false; // changes the rates and the residual value (movement::changesRates)
    QDate datum;
    QDate aktdat;
    qint64 brutto = 0, bruttoEgyeb = 0;
    qint64 ecs[3] = {0, 0, 0};
    qint64 maradvany = 0;
    qint64 rate[3] = {0, 0, 0};
};

// What an asset's depreciation items lack, in fillér by track.
struct Posting {
    qint64 utolsoId = 0;   // the asset's latest counted item
    qint64 ecs = 0, ecsado = 0, ecsegyeb = 0;
    bool empty() const { return ecs == 0 && ecsado == 0 && ecsegyeb == 0; }
};

// One asset's year, track by track (accounting, tax, other), its rows
// added in the order sortRows puts them.
class YearDepreciation {
public:
    // Earning up to last (included); the items read may go further, to the
    // day of the posting that books the depreciation up to the day before.
    YearDepreciation(int year, const QDate& aktdat, const QDate& last);

    void add(const Row& r);

    // What the year's depreciation items lack up to the last day: never
    // more than takes a track's accumulated depreciation up to its gross
    // value, nor below 0. Negative where a change posted back into an
    // already run day makes the year hold less.
    Posting due();

private:
    qint64 base(int t) const;
    void apply(const Row& r);
    void earnUpTo(const QDate& last);

    QDate day_;   // the first day not yet earned
    QDate last_;
    int daysOfYear_;
    qint64 brutto_ = 0, bruttoEgyeb_ = 0, maradvany_ = 0;
    qint64 rate_[3] = {0, 0, 0};
    qint64 other_[3] = {0, 0, 0};    // accumulated depreciation but the year's own items
    qint64 booked_[3] = {0, 0, 0};   // the year's depreciation items
    qint64 fixed_[3] = {0, 0, 0};    // the year's value at the last cap
    __int128 exact_[3] = {0, 0, 0};  // earned since, unrounded
    qint64 value_[3] = {0, 0, 0};    // what the year holds up to day_ - 1
    // Over every row read: the gross values (accounting and tax share
    // one) and the accumulated depreciation.
    qint64 gross_[3] = {0, 0, 0};
    qint64 accumulated_[3] = {0, 0, 0};
};

// Each asset's rows together: its start first, then its items by day, on
// one day first what is in force on it, then what lowers the values from
// the next day; then by id.
void sortRows(std::vector<Row>& rows);

// What each asset's depreciation items of the year lack up to last, from
// rows sortRows put in order; only the assets with an amount to post.
std::vector<Posting> duePostings(const std::vector<Row>& rows, int year, const QDate& last);

} // namespace server::depreciation
