// The databases of this system on the server of the calling connection.

#include "platform/server/Admin.h"
#include "platform/server/Procedures.h"

#include "platform/ado/Dialect.h"

namespace server {

namespace {

// listzumerak(@sqlserver): every database of the connection's own server
// that holds t_param, in name order, as DATABASE_NAME. The server name is
// taken as the caller gives it, but only the connection's own server is
// ever looked at.
QList<ado::Recordset> listZumerak(ProcContext& ctx)
{
    auto master = ctx.cn.connectionTo(QStringLiteral("master"));
    master->open();
    QStringList names = admin::databases(*master);
    master->close();
    names.sort(Qt::CaseInsensitive);

    QList<QVariantList> rows;
    for (const QString& name : names) {
        // A database that cannot be opened (being made or dropped, no
        // rights) is not one of ours to list.
        try {
            std::unique_ptr<ado::Connection> probe;
            ado::Connection* on = &ctx.cn;
            if (name.compare(ctx.cn.databaseName(), Qt::CaseInsensitive) != 0) {
                probe = ctx.cn.connectionTo(name);
                probe->open();
                on = probe.get();
            }
            if (on->dialect().tableExists(*on, QStringLiteral("t_param")))
                rows << QVariantList{name};
        } catch (const ado::Error&) {
        }
    }
    ado::FieldInfo f;
    f.name = QStringLiteral("DATABASE_NAME");
    f.type = ado::adVarChar;
    f.definedSize = 100;
    return {ado::Recordset({f}, rows)};
}

} // namespace

void registerDatabaseListProcedures()
{
    registerProcedure({QStringLiteral("listzumerak"), {QStringLiteral("sqlserver")}, listZumerak});
}

VIDROL_REGISTER_PROCEDURES(registerDatabaseListProcedures);

} // namespace server
