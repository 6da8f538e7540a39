#pragma once

// The rows of the journal the year's depreciation reads (YearDepreciation):
// one asset's, for what a posting books first, and every live asset's, for
// a run; their statements and how a row is read back.

#include "YearDepreciation.h"

#include "platform/ado/Params.h"
#include "platform/ado/Recordset.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

namespace server {

class ProcContext;

namespace depreciation {

// One asset's rows in one statement: its balances before the year of
// itemsTo with the state of its latest item before it, its counted items
// of that year up to itemsTo, and its depreciation items of those summed
// into one row. A derived table to join where another statement reads
// the asset (a row whose first column is NULL then stands for none).
QString assetRowsSql();
ado::Params assetRowsParams(qint64 torzsId, const QDate& itemsTo);

// One asset's depreciation up to last from its rows in a result, their
// columns from `column` on, its items read up to itemsTo.
Posting assetPostingOf(const ado::Recordset& rs, int column, const QDate& itemsTo, const QDate& last);

// What every live asset's depreciation items of the run's year lack up to
// the run date; only the assets with an amount to post.
std::vector<Posting> runPostings(ProcContext& ctx, const QDate& datum);

} // namespace depreciation
} // namespace server
