// Transactions of a connection: counted nesting through savepoints, the
// commit whose loss with the session is told by what the work did, and the
// scope guard.

#include "ConnectionImpl.h"

#include <QSqlQuery>

namespace ado {

void Connection::beginTransaction(TransactionMode mode)
{
    d->requireSession();
    if (d->txDepth == 0) {
        d->command(mode == TransactionMode::ReadOnly ? d->driver->beginReadOnlyStatement() : d->driver->beginStatement());
        d->txWrote = false;
    } else {
        d->command(QStringLiteral("savepoint ado_sp%1").arg(d->txDepth));
    }
    ++d->txDepth;
}

void Connection::commit()
{
    d->requireOpen();
    if (d->txDepth == 0)
        throw Error(QStringLiteral("Nincs folyamatban tranzakció, amelyet le lehetne zárni."), kConnectionSource);
    if (d->lost) {
        // Lost before its end: the server rolled it back.
        if (d->txDepth == 1)
            d->txDepth = 0;
        throw d->lostError();
    }
    if (d->txDepth == 1) {
        try {
            d->command(QStringLiteral("commit"));
        } catch (...) {
            d->txDepth = 0;
            if (d->lost)
                throw d->lostError(d->txWrote);
            QSqlQuery q(d->db());
            ++d->statements;
            q.exec(QStringLiteral("rollback"));
            throw;
        }
    } else {
        d->command(QStringLiteral("release savepoint ado_sp%1").arg(d->txDepth - 1));
    }
    --d->txDepth;
}

void Connection::rollback()
{
    d->requireOpen();
    if (d->txDepth == 0)
        throw Error(QStringLiteral("Nincs folyamatban tranzakció, amelyet vissza lehetne görgetni."), kConnectionSource);
    const int level = --d->txDepth;
    // A lost session took its transaction with it.
    if (d->lost)
        return;
    if (level == 0) {
        d->command(QStringLiteral("rollback"));
    } else {
        d->command(QStringLiteral("rollback to savepoint ado_sp%1").arg(level));
        d->command(QStringLiteral("release savepoint ado_sp%1").arg(level));
    }
}

bool Connection::inTransaction() const
{
    return d->open && d->txDepth > 0;
}

int Connection::transactionDepth() const
{
    return d->open ? d->txDepth : 0;
}

Transaction::Transaction(Connection& cn, TransactionMode mode) : cn_(cn)
{
    cn_.beginTransaction(mode);
    level_ = cn_.transactionDepth();
}

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        // Only our own level: after a failed commit it may be gone already.
        if (cn_.transactionDepth() == level_)
            cn_.rollback();
    } catch (...) {
        // A failed rollback leaves nothing more to undo here.
    }
}

void Transaction::commit()
{
    cn_.commit();
    done_ = true;
}

} // namespace ado
