// Housekeeping procedures the main window runs.

#include "platform/server/Procedures.h"
#include "platform/server/WorkTable.h"

#include "platform/ado/Dialect.h"


namespace server {

namespace {

// e_regitempektorlese: drops the grid work tables left behind.
QList<ado::Recordset> regiTempekTorlese(ProcContext& ctx)
{
    const ado::Dialect& dialect = ctx.cn.dialect();
    for (const QString& table : dialect.tables(ctx.cn, QStringLiteral("X_Grd_"))) {
        if (!WorkTable::isWorkTableName(table))
            continue;
        // The exact name from the catalogue, quoted: whatever case it was made with.
        const QString quoted = QStringLiteral("\"%1\"").arg(dialect.identifier(table));
        // A table another operator's procedure still holds is left to it.
        const QString lock = dialect.lockNoWait(quoted);
        if (!lock.isEmpty()) {
            ado::Transaction savepoint(ctx.cn);
            try {
                ctx.exec(lock);
            } catch (const ado::Error&) {
                continue;
            }
            ctx.exec(QStringLiteral("drop table %1").arg(quoted));
            savepoint.commit();
            continue;
        }
        ctx.exec(QStringLiteral("drop table %1").arg(quoted));
    }
    return {};
}

} // namespace

void registerMaintenanceProcedures()
{
    registerProcedure({QStringLiteral("e_regitempektorlese"), {}, regiTempekTorlese});
}

VIDROL_REGISTER_PROCEDURES(registerMaintenanceProcedures);

} // namespace server
