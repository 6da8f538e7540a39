// Execution on a connection: statements with bound values, the prepared
// ones kept by their text, stored procedure calls, and the count of what
// reached the engine.

#include "ConnectionImpl.h"

#include <QSqlQuery>

namespace ado {

// Text whose first word names a procedure in the catalog is sent to call(), and its first
// recordset is returned. Any other text runs directly, and is prepared only when params are given.
// A select returns its rows; any other statement returns an empty recordset and reports the rows
// it changed.
Recordset Connection::execute(const QString& sql, const Params& params, int* recordsAffected)
{
    d->requireSession();
    // This stays -1 for selects and procedure calls, because only the non-select path below sets a
    // count.
    if (recordsAffected)
        *recordsAffected = -1;
    const auto catalog = procedureCatalog();
    const auto procCall = detail::parseProcedureCall(
        sql, [&](const QString& name) { return catalog && catalog->has(name); });
    if (procCall) {
        Params args = procCall->args;
        if (!params.isEmpty()) {
            // Arguments come either from the call text or from params, never both: "NAME 1, 2"
            // together with params throws.
            if (!args.isEmpty())
                throw Error(QStringLiteral("A(z) %1 tárolt eljárás paramétereit vagy a hívás szövegében, "
                                           "vagy külön kell megadni, a kettőt együtt nem.")
                                .arg(procCall->name),
                            kConnectionSource);
            args = params;
        }
        const QList<Recordset> sets = call(procCall->name, args);
        // A procedure that yields no result sets gives an empty Recordset.
        return sets.isEmpty() ? Recordset() : sets.first();
    }

    QSqlQuery q(d->db());
    if (d->driver->forwardOnly())
        q.setForwardOnly(true);
    bool ok;
    // The count is raised before the statement runs, so statementsSent also counts statements that
    // fail.
    ++d->statements;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            detail::bind(q, params, *d->driver);
            ok = q.exec();
        }
    }
    if (!ok)
        throw detail::numberInputError(d->failure(q.lastError(), QStringLiteral("ado")), sql, params);
    if (q.isSelect())
        return detail::fetch(q, *d->driver);
    // Only a non-select run inside an open transaction marks it as having written.
    if (d->txDepth > 0)
        d->txWrote = true;
    if (recordsAffected)
        *recordsAffected = q.numRowsAffected();
    return Recordset();
}

Recordset Connection::executePrepared(const QString& sql, const Params& params, int* recordsAffected)
{
    d->requireSession();
    // Statements are keyed by their exact text, and a missing entry reads as a null pointer; later
    // calls with the same text reuse the stored Statement.
    std::shared_ptr<Statement> st = d->prepared.value(sql);
    if (!st) {
        st = std::make_shared<Statement>(*this, sql);
        d->prepared.insert(sql, st);
    }
    return st->execute(params, recordsAffected);
}

QList<Recordset> Connection::call(const QString& procedure, const Params& params)
{
    d->requireSession();
    const auto catalog = procedureCatalog();
    // A name the catalog does not have, or no catalog at all, throws with code 2812.
    if (!catalog || !catalog->has(procedure))
        throw Error(QStringLiteral("Nincs ilyen tárolt eljárás: %1").arg(procedure), kConnectionSource, 2812);
    return catalog->run(*this, procedure, params);
}

quint64 Connection::statementsSent() const
{
    return d->statements;
}

void Connection::setOperatorId(qint64 id)
{
    d->operatorId = id;
}

qint64 Connection::operatorId() const
{
    return d->operatorId;
}

void Connection::countStatement()
{
    // This is the same count execute raises for each statement it runs.
    ++d->statements;
}

void Connection::noteWrite()
{
    // As in execute, the write mark is set only while a transaction is open.
    if (d->txDepth > 0)
        d->txWrote = true;
}

} // namespace ado
