// A prepared statement of a connection, run again and again with other
// values; its result columns read once where the engine keeps them.

#include "Statement.h"

#include "Internal.h"

namespace ado {

struct Statement::Impl {
    Connection& cn;
    QString sql;
    QSqlQuery q;
    const Driver& driver;
    QString connName;   // the Qt connection it was prepared on
    std::shared_ptr<detail::FetchColumns> shape;   // the result's columns, read on the first run
    Impl(Connection& c, const QString& s)
        : cn(c), sql(s), q(c.sqlDatabase()), driver(c.driver()), connName(c.sqlDatabase().connectionName())
    {
    }

    void run(const Params& params)
    {
        cn.requireSession();
        if (cn.sqlDatabase().connectionName() != connName)
            throw Error(QStringLiteral("A kapcsolat az utasítás előkészítése óta újranyílt; az utasítást újra elő kell készíteni."),
                        QStringLiteral("ado.Connection"));
        detail::bind(q, params, driver);
        cn.countStatement();
        if (!q.exec())
            throw detail::numberInputError(cn.failure(q.lastError(), QStringLiteral("ado")), sql, params);
        if (!q.isSelect())
            cn.noteWrite();
    }
};

Statement::Statement(Connection& cn, const QString& sql)
{
    cn.requireSession();
    d = std::make_unique<Impl>(cn, sql);
    if (d->driver.forwardOnly())
        d->q.setForwardOnly(true);
    if (!d->q.prepare(sql))
        throw cn.failure(d->q.lastError(), QStringLiteral("ado"));
}

Statement::~Statement() = default;

Recordset Statement::query(const Params& params)
{
    return execute(params);
}

Recordset Statement::execute(const Params& params, int* recordsAffected)
{
    if (recordsAffected)
        *recordsAffected = -1;
    d->run(params);
    if (!d->q.isSelect()) {
        if (recordsAffected)
            *recordsAffected = d->q.numRowsAffected();
        d->q.finish();
        return Recordset();
    }
    Recordset rs = detail::fetch(d->q, d->driver, &d->shape);
    // Every row is read: the engine may let go of the statement's cursor.
    d->q.finish();
    return rs;
}

int Statement::exec(const Params& params)
{
    d->run(params);
    const int n = d->q.numRowsAffected();
    d->q.finish();
    return n;
}

} // namespace ado
