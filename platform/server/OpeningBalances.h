#pragma once

// The balances of every asset at the start of the open year, kept in
// t_evnyito for the year t_param.nyito_ev names: the sums of the asset's
// counted items before that year and its latest item before it. Nothing
// changes an item of a closed year, so they stay right for the whole open
// year; the depreciation run reads them instead of summing every earlier
// year again.
//
// The year-end closing (the closing form's "update t_param set
// akt_ev=akt_ev+1") carries them on through a trigger: the new year's
// opening is the closed year's plus the closed year's items. Any other
// change of the open year forgets them (nyito_ev NULL); so does anything
// that brings a database whose balances may not be its journal's (a
// restore, an upgrade), and the next run sums them once from the journal
// (sumAllStatement). Nothing writes an item before the open year: the
// conversion books its opening items into the open year it leaves.
//
// The lists that need every asset's balances read them here too
// (balances): the kept opening balances plus the open year's items, or the
// whole journal where the open year's are not kept.

#include "../ado/Params.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace ado {
class Connection;
enum class Engine;
}

namespace server::opening {

// The columns summed, as in t_forgalom: the quantity and the amounts.
const QStringList& amountColumns();

// Forget the opening balances kept, so that the next run sums them again.
QStringList forgetStatements();
// The same on cn in a transaction of its own (inside the caller's, when one is open).
void forget(ado::Connection& cn);

// Inserts the opening balances of a year summed from the whole journal;
// bound: the year, then its first day.
QString sumAllStatement();

// The open year when its opening balances are kept: t_param's akt_ev and
// nyito_ev name the same year; else 0.
int keptYear(const QVariant& aktEv, const QVariant& nyitoEv);
// The same read from t_param. Read it in the transaction of the statement
// that reads the balances, so that both see one state.
int keptYear(ado::Connection& cn);

// The opening balances of a year as a select for a derived table:
// torzs_id, utolso_id (the asset's latest counted item before the year)
// and the sums of columns (of amountColumns()) under their own names.
// As t_evnyito keeps them, every asset's; bound: the year.
QString keptSelect(const QStringList& columns);
// Summed from the journal, one asset's; bound: the year's first day, then
// the asset. The day is compared through coalesce, which no index serves:
// a plan made once for any day (PostgreSQL's, for a prepared statement)
// then reads the asset index, not the date index over the years.
QString summedBefore(const QStringList& columns);

// A select of every asset with a counted item, for a derived table:
// torzs_id, utolso_id (its latest counted item) and the sums of columns
// (of amountColumns()) under their own names. From the opening balances
// kept of keptYear plus that year's counted items; keptYear 0: summed over
// the whole journal. Bound: params, in their order.
struct Balances {
    QString sql;
    ado::Params params;
};
Balances balances(int keptYear, const QStringList& columns);

// The trigger of the closing on t_param, in the order the statements run
// (PostgreSQL: its function, then the trigger), and what drops it first.
QStringList closingTriggerStatements(ado::Engine engine);
QStringList dropClosingTriggerStatements(ado::Engine engine);

} // namespace server::opening
