#include "Operator.h"

#include "platform/server/Procedures.h"

namespace server {

void requireOperator(ProcContext& ctx, qint64 kezelo, const QString& consequence)
{
    const ado::Recordset rs =
        ctx.prepared(QStringLiteral("select count(*) from x_kezelok where id=?"), ado::positional({kezelo}));
    if (rs.value(0).toLongLong() < 1)
        ctx.fail(QStringLiteral("Nincs %1 azonosítójú kezelő, %2!").arg(kezelo).arg(consequence));
}

} // namespace server
