// The connection's sessions: opening one through the engine's driver,
// closing it, its time-outs, and a session the server lost, replaced by a
// new one with the same login outside a transaction.

#include "ConnectionImpl.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace ado {

namespace {

// Opening keeps a finite wait even when 0 is set, so a missing server is
// reported. A command time-out of 0 waits without limit.
constexpr int kDefaultConnectionTimeout = 15;

// Each new `Connection` copies this at construction, and `procedureCatalog()` falls back to it
// when the connection's own is null.
std::shared_ptr<ProcedureCatalog>& defaultCatalog()
{
    static std::shared_ptr<ProcedureCatalog> c;
    return c;
}

// Qt keeps its connections in one process-wide table by name; a new name
// for every open, unique whatever else in the process adds names.
QString newConnectionName()
{
    return QStringLiteral("ado-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The inner scope destroys the local handle before `removeDatabase`, because Qt's removal expects
// no live `QSqlDatabase` copy of that connection.
void removeSession(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

void Connection::Impl::requireClosed(const char* what) const
{
    if (open)
        throw Error(QStringLiteral("A kapcsolat nyitva van: %1 csak lezárt kapcsolaton módosítható.")
                        .arg(QString::fromUtf8(what)),
                    kConnectionSource);
}

void Connection::Impl::requireOpen() const
{
    if (!open)
        throw Error(QStringLiteral("Az adatbázis-kapcsolat le van zárva; a művelet nem hajtható végre."),
                    kConnectionSource);
}

Error Connection::Impl::lostError(bool atCommit) const
{
    return Error(detail::lostConnectionText(atCommit), kConnectionSource, 0, lostDetail, true);
}

// Qt's driver closes itself once libpq finds the session gone, and then
// fails every statement without a word.
Error Connection::Impl::failure(const QSqlError& err, const QString& source)
{
    Error e = detail::sqlError(err, source, timeouts.commandSeconds);
    // The error is returned unchanged when there is no driver, when the engine's sessions cannot
    // be lost, or when it is not a lost connection and the Qt handle is still open. Otherwise the
    // session is marked lost. For example, an ordinary error with the handle already closed is
    // rewritten as a lost-connection error that keeps the native code.
    if (!driver || !driver->sessionCanBeLost() || (!e.connectionLost() && db().isOpen()))
        return e;
    lost = true;
    // When the driver gave no text, a fixed one stands in, so `lostError()` always has a detail.
    lostDetail = e.detail().isEmpty() ? QStringLiteral("QPSQL: database not open") : e.detail();
    if (!e.connectionLost())
        e = Error(detail::lostConnectionText(false), source, e.nativeError(), lostDetail, true);
    return e;
}

void Connection::Impl::requireSession()
{
    requireOpen();
    if (!lost)
        return;
    // While a transaction is open, every call throws the lost error; a new session opens only at
    // depth 0, so work is never continued on a different session.
    if (txDepth > 0)
        throw lostError();
    reconnect();
}

void Connection::Impl::commandOn(const QSqlDatabase& on, const QString& sql)
{
    QSqlQuery q(on);
    ++statements;
    if (!q.exec(sql))
        throw failure(q.lastError(), kConnectionSource);
}

QString Connection::Impl::openSession(const Driver& d)
{
    const QString name = newConnectionName();
    Timeouts t = timeouts;
    // Only this opening uses the 15-second default; the stored setting stays 0.
    if (t.connectSeconds <= 0)
        t.connectSeconds = kDefaultConnectionTimeout;
    bool ok = false;
    QString failureText, failureDetail;
    {
        QSqlDatabase db = d.addSession(name, props, t);
        if (!db.isValid()) {
            failureText = QStringLiteral("Az adatbázis-kezelő illesztőprogramja nem érhető el (%1).").arg(d.qtDriver());
        } else {
            // High precision keeps numeric values from being rounded through double.
            db.setNumericalPrecisionPolicy(QSql::HighPrecision);
            ok = db.open();
            if (!ok) {
                // The server's own text is preferred, with Qt's general text used when it is
                // empty.
                QString native = db.lastError().databaseText().simplified();
                if (native.isEmpty())
                    native = db.lastError().text().simplified();
                failureDetail = native;
                failureText = d.openFailure(native, props);
            }
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        throw Error(failureText, kConnectionSource, 0, failureDetail);
    }
    // If a session setting fails, the half-configured session is removed and the original error
    // rethrown, so nothing stays registered under the name.
    try {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        d.setUpSession(db);
        for (const QString& setting : d.sessionSettings(t))
            commandOn(db, setting);
    } catch (...) {
        removeSession(name);
        throw;
    }
    return name;
}

void Connection::Impl::dropSession()
{
    // Prepared statements belong to the old session, so they are cleared even when there is no
    // session name.
    prepared.clear();
    if (connName.isEmpty())
        return;
    removeSession(connName);
    connName.clear();
}

void Connection::Impl::reconnect()
{
    // The old session goes first. If the new one fails, `connName` stays empty and `lost` stays
    // true, so the next `requireSession` outside a transaction tries again.
    dropSession();
    QString name;
    try {
        name = openSession(*driver);
    } catch (const Error& e) {
        // The rethrown error keeps the open failure's native code and detail and is flagged as a
        // lost connection.
        throw Error(QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval, és újra kapcsolódni sem "
                                   "sikerült. %1 Kérjük, próbálja újra, amikor a kiszolgáló ismét elérhető.")
                        .arg(e.description()),
                    kConnectionSource, e.nativeError(), e.detail(), true);
    }
    connName = name;
    lost = false;
    lostDetail.clear();
}

Connection::Connection(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->catalog = defaultCatalog();
}

Connection::~Connection()
{
    // Blocking signals keeps the `close()` below from emitting `closed()` during destruction.
    blockSignals(true);
    close();
}

void Connection::setCursorLocation(int location)
{
    d->cursorLocation = location;
}

int Connection::cursorLocation() const
{
    return d->cursorLocation;
}

void Connection::setConnectionTimeout(int seconds)
{
    d->requireClosed("a kapcsolódási időkorlát");
    // Negative values are stored as 0, which means the default wait.
    d->timeouts.connectSeconds = qMax(0, seconds);
}

int Connection::connectionTimeout() const
{
    return d->timeouts.connectSeconds;
}

void Connection::setCommandTimeout(int seconds)
{
    d->timeouts.commandSeconds = qMax(0, seconds);
    // While closed or lost, the value is only stored; an open, live session gets the driver's
    // timeout statements at once.
    if (!d->open || d->lost)
        return;
    for (const QString& setting : d->driver->timeoutSettings(d->timeouts))
        d->command(setting);
}

int Connection::commandTimeout() const
{
    return d->timeouts.commandSeconds;
}

void Connection::open()
{
    if (d->open)
        throw Error(QStringLiteral("A kapcsolat már nyitva van."), kConnectionSource);
    // An empty and an unknown Provider give different messages.
    const Driver* driver = Driver::forProvider(d->props.provider);
    if (!driver) {
        if (d->props.provider.isEmpty())
            throw Error(QStringLiteral("A kapcsolati leírásból hiányzik az adatbázis-kezelő megnevezése "
                                       "(Provider=SQLite vagy Provider=PostgreSQL)."),
                        kConnectionSource);
        throw Error(QStringLiteral("Ismeretlen adatbázis-kezelő: %1 (SQLite vagy PostgreSQL lehet).")
                        .arg(d->props.provider),
                    kConnectionSource);
    }
    // `openSession` throws before any state changes, so a failed open leaves the connection
    // closed.
    d->connName = d->openSession(*driver);
    d->open = true;
    d->lost = false;
    d->lostDetail.clear();
    d->driver = driver;
    d->txDepth = 0;
    emit opened();
}

void Connection::close()
{
    if (!d->open)
        return;
    // The rollback is sent only for an open transaction on a live session. Its result is ignored
    // and the close goes on either way.
    if (d->txDepth > 0 && !d->lost && !d->connName.isEmpty()) {
        QSqlQuery q(d->db());
        ++d->statements;
        q.exec(QStringLiteral("rollback"));
    }
    d->dropSession();
    d->open = false;
    d->lost = false;
    d->lostDetail.clear();
    d->txDepth = 0;
    d->driver = nullptr;
    emit closed();
}

bool Connection::isOpen() const
{
    return d->open;
}

Engine Connection::engine() const
{
    // While closed, the engine comes from the Provider property: `Engine::None` when no driver
    // matches.
    if (d->open)
        return d->driver->engine();
    const Driver* driver = Driver::forProvider(d->props.provider);
    return driver ? driver->engine() : Engine::None;
}

const Driver& Connection::driver() const
{
    if (d->open)
        return *d->driver;
    return Driver::of(engine());
}

void Connection::requireSession()
{
    d->requireSession();
}

Error Connection::failure(const QSqlError& err, const QString& source)
{
    return d->failure(err, source);
}

void Connection::setProcedureCatalog(std::shared_ptr<ProcedureCatalog> catalog)
{
    d->catalog = std::move(catalog);
}

std::shared_ptr<ProcedureCatalog> Connection::procedureCatalog() const
{
    return d->catalog ? d->catalog : defaultCatalog();
}

void Connection::setDefaultProcedureCatalog(std::shared_ptr<ProcedureCatalog> catalog)
{
    defaultCatalog() = std::move(catalog);
}

QSqlDatabase Connection::sqlDatabase() const
{
    return d->db();
}

std::unique_ptr<Connection> Connection::connectionTo(const QString& database) const
{
    // The new connection is closed. It shares the catalog pointer rather than getting a copy of
    // the catalog.
    auto cn = std::make_unique<Connection>();
    cn->d->props = d->props;
    cn->d->props.catalog = database;
    cn->d->cursorLocation = d->cursorLocation;
    cn->d->timeouts = d->timeouts;
    cn->d->catalog = d->catalog;
    return cn;
}

} // namespace ado
