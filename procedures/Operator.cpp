#include "Operator.h"

#include "platform/server/Procedures.h"

namespace server {

void requireOperator(ProcContext& ctx, qint64 kezelo, const QString& consequence)
{
    const ado::Recordset rs =
        ctx.prepared(QStringLiteral("select count(*) from x_kezelok where id=?"), ado::positional({kezelo}));
    requireOperator(ctx, kezelo, rs.value(0).toLongLong(), consequence);
}

void requireOperator(ProcContext& ctx, qint64 kezelo, qint64 found, const QString& consequence)
{
    if (found < 1)
        ctx.fail(QStringLiteral("Nincs %1 azonosítójú kezelő, %2!").arg(kezelo).arg(consequence));
}

} // namespace server
