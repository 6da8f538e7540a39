#pragma once

// A connection to a database in ADO's terms: opening, statements, transactions
// and the calls of the stored procedures.

#include "Dialect.h"
#include "Driver.h"
#include "Error.h"
#include "Params.h"
#include "Recordset.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <memory>

class QSqlError;

namespace ado {

enum class Engine { None, SQLite, PostgreSQL };
enum CursorLocation { adUseServer = 2, adUseClient = 3 };
enum State { adStateClosed = 0, adStateOpen = 1 };

class Connection;

// How a transaction holds the data. Write: SQLite's write lock from its
// start (two writers never deadlock on an upgrade of their read locks);
// on PostgreSQL each statement reads what was committed when it began.
// ReadOnly: every statement reads the same snapshot and no write lock is
// taken: it does not wait for a writer's open transaction, and a writer
// may begin and write meanwhile (SQLite holds back its commit until the
// snapshot ends). PostgreSQL refuses a statement that writes in it; on
// SQLite none may be run.
enum class TransactionMode { Write, ReadOnly };

// Runs the stored procedures of the database server stand-in. The server
// layer installs one; a connection without one refuses every call.
class ProcedureCatalog {
public:
    virtual ~ProcedureCatalog() = default;
    virtual bool has(const QString& name) const = 0;
    virtual QList<Recordset> run(Connection& cn, const QString& name, const Params& args) = 0;
};

// The process-wide database connection. Its identity survives close and
// reopen: callers keep a reference and the owner may move it to another
// database. Connection string keywords (case-sensitive as callers cut them):
//   Provider=SQLite;Data Source=<folder>;Initial Catalog=<name>
//   Provider=PostgreSQL;Data Source=<host>[,<port>];Initial Catalog=<db>;User ID=<u>;Password=<p>
// "master" as Initial Catalog is the server itself: the data folder on
// SQLite, the maintenance database "postgres" on PostgreSQL.
// A lost server session (server stopped or restarted, session ended) is
// told in Hungarian; the transaction that was open in it fails as lost to
// its end, and the next action outside a transaction opens a new session
// with the same login by itself. Nothing is ever repeated by itself.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Settable only while closed (ado::Error otherwise).
    void setConnectionString(const QString& cs);
    // The string as the open connection reports it: never holds a password.
    QString connectionString() const;
    void setCursorLocation(int location);
    int cursorLocation() const;
    // Seconds to wait for the server when opening; 0 = the default wait
    // (15 s), so a missing server is still reported.
    void setConnectionTimeout(int seconds);
    int connectionTimeout() const;
    // Seconds a command may run or wait for another operator's locks
    // (30 by default); 0 = no limit (on SQLite the longest busy wait).
    // Applies at once to an open connection.
    void setCommandTimeout(int seconds);
    int commandTimeout() const;

    // Provider properties by name, letter case ignored: "Data Source",
    // "Initial Catalog", "User ID", "Password" (write-only: reads as "").
    // Writable only while closed.
    QVariant providerProperty(const QString& name) const;
    void setProviderProperty(const QString& name, const QVariant& value);
    // The password in memory, for handing to the server's own tools
    // (pg_dump, pg_restore) through a pass file readable by the user alone.
    QString passwordForServerTools() const;

    // A failure of PostgreSQL says in Hungarian what went wrong (server not
    // reachable, wrong user or password, no such database), the driver's
    // text in Error::detail().
    void open();
    void close();
    bool isOpen() const;
    int state() const { return isOpen() ? adStateOpen : adStateClosed; }

    Engine engine() const;
    // The database the connection is on ("Initial Catalog").
    QString databaseName() const;
    // Data folder (SQLite) or host (PostgreSQL).
    QString dataSource() const;
    bool isMaster() const;

    // A statement with positional (?) or named (:name) bound parameters.
    // Dates travel as 'yyyy-MM-dd' and moments as 'yyyy-MM-dd HH:mm:ss'.
    // On PostgreSQL a parameter whose type the statement does not fix
    // ("? is null") needs a cast: "cast(? as date) is null".
    // A text "NAME arg, arg, ..." naming a stored procedure, with literal
    // arguments only, is run as call(NAME, args); anything else in such a
    // text is refused before anything runs. Returns the statement's rows
    // (an empty recordset for a statement without rows).
    Recordset execute(const QString& sql, const Params& params = {}, int* recordsAffected = nullptr);
    // The same for a statement that runs again and again with other values
    // (a procedure's fixed statements): prepared on its first run and kept,
    // by its text, until the connection closes. Never a procedure call.
    Recordset executePrepared(const QString& sql, const Params& params = {}, int* recordsAffected = nullptr);
    // A stored procedure by name (letter case ignored), positional or
    // named ("@name") arguments; every result set it returns.
    QList<Recordset> call(const QString& procedure, const Params& params = {});

    // Transactions. Nested begin() calls are counted: only the outermost
    // commit or rollback reaches the engine (inner levels use savepoints
    // and keep the outer one's mode).
    void beginTransaction(TransactionMode mode = TransactionMode::Write);
    void commit();
    void rollback();
    bool inTransaction() const;
    int transactionDepth() const;   // 0 outside a transaction

    // Statements this connection has run on the engine, over all its
    // openings: every execution, begin, commit, savepoints and settings
    // included (preparing a statement is not counted). For measuring.
    quint64 statementsSent() const;

    // The operator logged in on this connection (x_kezelok.id; 0 for
    // none), for the procedures that record who did something without
    // being told in their call. Kept over close and reopen.
    void setOperatorId(qint64 id);
    qint64 operatorId() const;

    void setProcedureCatalog(std::shared_ptr<ProcedureCatalog> catalog);
    std::shared_ptr<ProcedureCatalog> procedureCatalog() const;
    static void setDefaultProcedureCatalog(std::shared_ptr<ProcedureCatalog> catalog);

    // A failure of a query run on sqlDatabase() as an Error with a
    // Hungarian description, the engine's text in its detail; a lost
    // session is noted as above.
    Error failure(const QSqlError& err, const QString& source = QStringLiteral("ado"));

    // The engine's driver: the open connection's, or the one its Provider
    // names while closed (SQLite's when it names none).
    const Driver& driver() const;
    const Dialect& dialect() const { return driver(); }
    // The underlying Qt connection, for the server stand-in and tests.
    QSqlDatabase sqlDatabase() const;

    // A new, closed connection with the same provider, server, credentials,
    // time-outs and procedure catalog, on another database ("master" for
    // the server itself). The password is copied in memory only.
    std::unique_ptr<Connection> connectionTo(const QString& database) const;

signals:
    void opened();
    void closed();

private:
    friend class Statement;
    void countStatement();
    void requireSession();
    void noteWrite();   // a statement that writes ran in the open transaction
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Scope-guard transaction: begins in the constructor, rolls back in the
// destructor unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& cn, TransactionMode mode = TransactionMode::Write);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& cn_;
    int level_ = 0;
    bool done_ = false;
};

} // namespace ado
