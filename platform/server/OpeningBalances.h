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
// that writes items before the open year (the conversion) or brings a
// database whose balances may not be its journal's (a restore, an upgrade),
// and the next run sums them once from the journal (sumAllStatement).

#include <QString>
#include <QStringList>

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

// The trigger of the closing on t_param, in the order the statements run
// (PostgreSQL: its function, then the trigger), and what drops it first.
QStringList closingTriggerStatements(ado::Engine engine);
QStringList dropClosingTriggerStatements(ado::Engine engine);

} // namespace server::opening
