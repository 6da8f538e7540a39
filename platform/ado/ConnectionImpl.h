#pragma once

// The state of a Connection, shared by the files that implement it; not
// for callers.

#include "Connection.h"
#include "Internal.h"
#include "Statement.h"

#include <QHash>
#include <QSqlDatabase>
#include <memory>

namespace ado {

inline const QString kConnectionSource = QStringLiteral("ado.Connection");

struct Connection::Impl {
    detail::ConnProps props;
    int cursorLocation = adUseServer;
    Timeouts timeouts;
    // The driver of the open connection; nullptr while closed.
    const Driver* driver = nullptr;
    QString connName;
    bool open = false;
    // The server's session is gone (server restarted, session ended). What
    // was open in it fails as lost; the next action outside a transaction
    // opens a new session with the same login, in memory.
    bool lost = false;
    QString lostDetail;
    int txDepth = 0;
    // The open transaction has run a statement that writes: only then may
    // a loss at its commit have recorded it.
    bool txWrote = false;
    quint64 statements = 0;
    qint64 operatorId = 0;
    std::shared_ptr<ProcedureCatalog> catalog;
    // executePrepared's statements of the open connection, by text.
    QHash<QString, std::shared_ptr<Statement>> prepared;

    QSqlDatabase db() const { return open ? QSqlDatabase::database(connName, false) : QSqlDatabase(); }

    void requireClosed(const char* what) const;
    void requireOpen() const;
    Error lostError(bool atCommit = false) const;
    // The engine's failure as an Error; a lost session is marked as such.
    Error failure(const QSqlError& err, const QString& source);
    // Open, and with a live session: a lost one is replaced outside a
    // transaction; inside one, the transaction is lost and nothing more of
    // it reaches the engine.
    void requireSession();
    // Runs an engine command of the connection itself (transactions, settings).
    void command(const QString& sql) { commandOn(db(), sql); }
    void commandOn(const QSqlDatabase& on, const QString& sql);
    // A new session of the driver's engine on the connection's database,
    // its settings applied: the Qt connection's name. Throws ado::Error.
    QString openSession(const Driver& d);
    void dropSession();
    void reconnect();
};

} // namespace ado
