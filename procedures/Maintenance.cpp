// Housekeeping procedures the main window runs.

#include "platform/server/Procedures.h"

#include "platform/ado/Dialect.h"

#include <QRegularExpression>

namespace server {

namespace {

// A grid work table: "X_Grd_" and a GUID with "_" for "-".
bool isGridWorkTable(const QString& name)
{
    static const QRegularExpression re(
        QStringLiteral("^x_grd_[0-9a-f]{8}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// e_regitempektorlese: drops the grid work tables left behind.
QList<ado::Recordset> regiTempekTorlese(ProcContext& ctx)
{
    const ado::Dialect& dialect = ctx.cn.dialect();
    for (const QString& table : dialect.tables(ctx.cn, QStringLiteral("X_Grd_"))) {
        if (!isGridWorkTable(table))
            continue;
        // The exact name from the catalogue, quoted: whatever case it was made with.
        ctx.exec(QStringLiteral("drop table \"%1\"").arg(dialect.identifier(table)));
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
