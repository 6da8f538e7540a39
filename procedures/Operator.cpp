/*
 * Checks that an operator id has a row in x_kezelok and refuses the procedure's call when it has
 * none. The two-argument check runs its own count; the other takes a count the caller read along
 * with its own data.
 */
#include "Operator.h"

#include "platform/server/Procedures.h"

namespace server {

bool operatorExists(ProcContext& ctx, qint64 kezelo)
{
    const ado::Recordset rs =
        ctx.prepared(QStringLiteral("select count(*) from x_kezelok where id=?"), ado::positional({kezelo}));
    return rs.value(0).toLongLong() > 0;
}

void requireOperator(ProcContext& ctx, qint64 kezelo, const QString& consequence)
{
    requireOperator(ctx, kezelo, operatorExists(ctx, kezelo) ? 1 : 0, consequence);
}

void requireOperator(ProcContext& ctx, qint64 kezelo, qint64 found, const QString& consequence)
{
    // Any count below 1 refuses, with a message naming the id and the caller's consequence text.
    if (found < 1)
        ctx.fail(QStringLiteral("Nincs %1 azonosítójú kezelő, %2!").arg(kezelo).arg(consequence));
}

} // namespace server
