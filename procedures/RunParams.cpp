/*
 * Reads the parameter row with the lowest id through a locking query and copies its four columns
 * into RunParams.
 */
#include "RunParams.h"

#include "platform/ado/Dates.h"
#include "platform/server/Procedures.h"

namespace server::depreciation {

RunParams lockRunParams(ProcContext& ctx)
{
    const ado::Recordset rs =
        ctx.queryForUpdate(QStringLiteral("select id, akt_ev, ecsdat, nyito_ev from t_param order by id limit 1"));
    // An empty t_param makes the call fail through ctx.fail.
    if (rs.recordCount() < 1)
        ctx.fail(QStringLiteral("Hiányzik a paraméterek sora (t_param)!"));
    RunParams p;
    p.id = rs.value(QStringLiteral("id")).toLongLong();
    const QVariant ev = rs.value(QStringLiteral("akt_ev"));
    // A null akt_ev becomes 0, while nyito_ev stays a raw QVariant so callers can still see a
    // null.
    p.aktEv = ev.isNull() ? 0 : ev.toInt();
    p.ecsdat = ado::dateOf(rs.value(QStringLiteral("ecsdat")));
    p.nyitoEv = rs.value(QStringLiteral("nyito_ev"));
    return p;
}

} // namespace server::depreciation
