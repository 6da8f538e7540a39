#pragma once

// The mark each depreciation run leaves of how far the journal went, which
// the year-end closing checks (server::catchup).

#include <QDate>

namespace server {

class ProcContext;

namespace period {

// After a run to datum has posted its items (bizsz its number, 0 when it
// posted nothing and was not registered): the mark it found kept with the
// run, and the journal as it stands marked.
void markRun(ProcContext& ctx, qint64 paramId, const QDate& datum, qint64 bizsz);
// The reversal of run bizsz: the mark the run found.
void unmarkRun(ProcContext& ctx, qint64 bizsz);
// Whether an item posted or reversed since the last run leaves the
// catch-up of the year pending.
bool catchUpPending(ProcContext& ctx, qint64 paramId, int year);

} // namespace period
} // namespace server
