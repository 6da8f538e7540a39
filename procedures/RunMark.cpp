/*
 * Writes and checks the mark each depreciation run leaves of how far the journal went; the
 * statements themselves come from catchup.
 */
#include "RunMark.h"

#include "Register.h"

#include "platform/server/Procedures.h"
#include "platform/server/YearCatchUp.h"

namespace server::period {

void markRun(ProcContext& ctx, qint64 paramId, const QDate& datum, qint64 bizsz)
{
    if (bizsz != 0)
        ctx.exec(catchup::keepPreviousMarkStatement(), ado::positional({paramId, paramId, bizsz}));
    // The mark is dated January 1 of the run's year, so a run to 2024-06-30 marks as of
    // 2024-01-01.
    ctx.exec(catchup::markStatement(), ado::positional({reg::dbDate(QDate(datum.year(), 1, 1)), paramId}));
}

void unmarkRun(ProcContext& ctx, qint64 bizsz)
{
    ctx.exec(catchup::restoreMarkStatement(), ado::positional({bizsz, bizsz}));
}

bool catchUpPending(ProcContext& ctx, qint64 paramId, int year)
{
    return ctx.query(catchup::pendingStatement(), ado::positional({paramId, reg::dbDate(QDate(year, 1, 1))}))
               .value(0)
               .toLongLong()
           > 0;
}

} // namespace server::period
