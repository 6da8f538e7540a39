#pragma once

// Whether the open year's depreciation is complete for its closing.
//
// Every run marks how far the journal went when it ran, one that posts
// nothing too: t_param.ecs_naplo_id, the highest item id after its own
// items, and t_param.ecs_storno_db, how many of the year's items (but the
// depreciation items "99") were reversed by then. A run registered in
// t_ecsadmin keeps the mark it found there (elozo_naplo_id,
// elozo_storno_db), and its reversal gives that back along with the run
// date before it.
//
// The year's catch-up is pending while, since the last run,
// - an item was posted (id above the mark, counted, not "99") that counts
//   from a day the run booked: one in force on its own day dated up to the
//   run date, one that lowers the values from the next day
//   (movement::lowersFromNextDay) dated before it. A decrease on the run
//   date itself lowers the values from the next year and books its
//   depreciation up to that day first: nothing is left to catch up;
// - an item of the year posted before the run (id up to the mark, not
//   "99") was reversed: its reversal takes along what its posting booked
//   first.
// A "99" books depreciation; it changes nothing of what a day earns.
// Postings, reversals and runs are serialised on the t_param row, so the
// ids stand in the order of the runs.
//
// The year-end closing (an update that moves t_param.akt_ev on) is refused
// by a trigger while the catch-up is pending. A run to the date of the
// last run, refused when it posts nothing, runs and marks while it is
// pending, so that what the closing's refusal tells the operator to do can
// always be done. No mark (a database upgraded before any run, a run of an
// earlier version reversed) holds nothing pending.

#include <QString>
#include <QStringList>

namespace ado {
enum class Engine;
}

namespace server::catchup {

// The condition, in SQL, that the item of the t_forgalom row alias
// lowers its asset's values from the next day: movement::lowersFromNextDay
// of its code's kind (the code's row as the run reads it) and its side.
QString lowersFromNextDaySql(const QString& item);

// The condition that the catch-up is pending, over the t_param row alias
// (or "old"); yearStart: the SQL of the open year's first day.
QString pendingCondition(const QString& param, const QString& yearStart);

// Statements of the run and its reversal.
// 1 while pending, else 0; bound: t_param.id, the open year's first day.
QString pendingStatement();
// The mark of a run after its items; bound: the year's first day, t_param.id.
QString markStatement();
// The mark a run found, kept with the run; bound: t_param.id twice, the run's number.
QString keepPreviousMarkStatement();
// The mark before a run, given back by its reversal; bound: the run's number twice.
QString restoreMarkStatement();

// What the closing is refused with.
QString closingRefusal();

// The closing's check on t_param, in the order the statements run
// (PostgreSQL: its function, then the trigger), and what drops it first.
QStringList closingGuardStatements(ado::Engine engine);
QStringList dropClosingGuardStatements(ado::Engine engine);

// The mark of a database made before runs marked. Runs that posted nothing
// were not registered then, so what came after the last registered run
// counts as pending: the mark is that run's highest item and the year's
// reversals made before it ran; before every item when no run is
// registered but a run date is set; none without a run date.
QStringList markFromRegisteredRunStatements(ado::Engine engine);

} // namespace server::catchup
