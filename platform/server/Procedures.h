#pragma once

// The stored procedures: what one sees of its call, and the catalogue that
// runs them.

#include "../ado/Connection.h"
#include "../ui/Registration.h"
#include "platform/money/Money.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <memory>

namespace server {

// What a stored procedure sees of its call: the connection (already inside
// the procedure's transaction) and its arguments by declared name.
class ProcContext {
public:
    ProcContext(ado::Connection& cn, const QString& procedure, QStringList names, QVariantList values);

    ado::Connection& cn;

    const QString& procedure() const { return procedure_; }
    bool has(const QString& name) const;          // letter case ignored
    QVariant arg(const QString& name) const;      // null when not given
    QString text(const QString& name) const;
    // A whole number of 32 bits (the integer columns); 0 when not given,
    // ado::Error when not whole or out of that range.
    qint64 integer(const QString& name) const;
    // An amount: Money, whole forints, text ("1 234,56", "1234.56") or a
    // number literal of at most two decimals; 0 when not given. One beyond
    // Money::maxStored() is refused as too large.
    money::Money money(const QString& name) const;
    double number(const QString& name) const;
    QDate date(const QString& name) const;        // a date, a moment or their text (ado::dateOf)

    ado::Recordset query(const QString& sql, const ado::Params& params = {});
    // A select that locks the rows it reads until the procedure ends (on
    // PostgreSQL "for update" is appended; SQLite's transaction already
    // holds the write lock).
    ado::Recordset queryForUpdate(const QString& sql, const ado::Params& params = {});
    // The same with a shared lock ("for share"): no other transaction
    // changes or update-locks the rows until the procedure ends.
    ado::Recordset queryForShare(const QString& sql, const ado::Params& params = {});
    int exec(const QString& sql, const ado::Params& params = {});   // rows affected
    // A fixed statement the procedure runs on every call (rows of a select,
    // rows affected of anything else): prepared once per connection and
    // kept (ado::Connection::executePrepared).
    ado::Recordset prepared(const QString& sql, const ado::Params& params = {}, int* affected = nullptr);

    // Refuses the call: the transaction is rolled back and the caller gets
    // an ado::Error with this (Hungarian) description and the procedure as source.
    [[noreturn]] void fail(const QString& description) const;

private:
    QString procedure_;
    QHash<QString, QVariant> args_;   // key: the parameter's name in lower case
};

using ProcBody = std::function<QList<ado::Recordset>(ProcContext&)>;

// What a procedure does with the data. One that only reads runs in a
// read-only transaction (ado::TransactionMode::ReadOnly): its statements
// see one snapshot and it takes no write lock. On PostgreSQL it and another
// operator's write never wait for each other. On SQLite, whose databases
// here keep the rollback journal, it holds a shared lock from its first
// read to its end: another operator's write may begin and change data in
// its own cache meanwhile, but its commit (or a write too large for its
// cache) waits for the read to end, for as long as that connection's busy
// wait allows, then fails as locked; and a read that starts while a commit
// waits, waits for the commit.
enum class ProcAccess { Writes, ReadsOnly };

struct ProcedureDef {
    QString name;
    QStringList params;   // declared order, without "@"; positional args map onto it
    ProcBody body;
    ProcAccess access = ProcAccess::Writes;
};

// Adds a procedure to the catalog (replaces one of the same name). The
// procedures of procedures/ register themselves when the platform library
// is loaded: VIDROL_REGISTER_PROCEDURES(registerXxxProcedures) beside the
// function that registers a family.
void registerProcedure(ProcedureDef def);

// The catalog with every procedure of the system; each call runs in one
// transaction, all or nothing (inside the caller's, when one is open).
std::shared_ptr<ado::ProcedureCatalog> catalog();

// Makes the catalog the default of new connections and attaches it to cn.
void install(ado::Connection* cn = nullptr);

} // namespace server

#define VIDROL_REGISTER_PROCEDURES(fn) VIDROL_AT_LOAD(vidrolProcedures_##fn, { fn(); })
