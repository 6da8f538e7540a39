#include "Connection.h"

#include "Dialect.h"
#include "Internal.h"
#include "Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <limits>

namespace ado {

namespace {

// Opening keeps a finite wait even when 0 is set, so a missing server is
// reported. A command time-out of 0 waits without limit.
constexpr int kDefaultConnectionTimeout = 15;
constexpr int kDefaultCommandTimeout = 30;
// SQLite has no "no limit" busy wait (busy_timeout 0 fails at once):
// 0 is its largest wait, some 24 days.
constexpr int kLongestBusyWaitMs = std::numeric_limits<int>::max();

const QString kSource = QStringLiteral("ado.Connection");

std::shared_ptr<ProcedureCatalog>& defaultCatalog()
{
    static std::shared_ptr<ProcedureCatalog> c;
    return c;
}

QString quoteValue(const QString& v)
{
    if (!v.contains(u';') && !v.startsWith(u'"') && !v.startsWith(u'\'') && v.trimmed() == v)
        return v;
    QString q = v;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// What went wrong in the operator's words, from libpq's text.
QString postgresOpenFailure(const QString& native, const QString& server, const QString& database)
{
    const QString t = native.toLower();
    const QString where = server.isEmpty() ? QStringLiteral("helyi") : server;
    if (t.contains(QLatin1String("password authentication failed")) || t.contains(QLatin1String("no password supplied"))
        || t.contains(QLatin1String("authentication failed")) || t.contains(QLatin1String("password is required"))
        || (t.contains(QLatin1String("role")) && t.contains(QLatin1String("does not exist"))))
        return QStringLiteral("A bejelentkezés nem sikerült a(z) %1 kiszolgálóra: hibás felhasználónév vagy jelszó.")
            .arg(where);
    if (t.contains(QLatin1String("database")) && t.contains(QLatin1String("does not exist")))
        return QStringLiteral("Az adatbázis nem létezik: %1 (kiszolgáló: %2)").arg(database, where);
    if (t.contains(QLatin1String("could not connect")) || t.contains(QLatin1String("connection refused"))
        || t.contains(QLatin1String("could not translate host name")) || t.contains(QLatin1String("timeout expired"))
        || t.contains(QLatin1String("no such file or directory")) || t.contains(QLatin1String("is the server running"))
        || t.contains(QLatin1String("no route to host")) || t.contains(QLatin1String("network is unreachable"))
        || t.contains(QLatin1String("name or service not known")))
        return QStringLiteral("A(z) %1 adatbázis-kiszolgáló nem érhető el: nem fut, vagy hibás a neve, "
                              "a címe vagy a portja.")
            .arg(where);
    return QStringLiteral("Nem sikerült kapcsolódni a(z) %1 adatbázis-kiszolgálóhoz.").arg(where);
}

bool isMasterName(const QString& catalog)
{
    return catalog.isEmpty() || catalog.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace detail {

ConnProps ConnProps::parse(const QString& cs)
{
    ConnProps p;
    qsizetype i = 0;
    const qsizetype n = cs.size();
    while (i < n) {
        const qsizetype eq = cs.indexOf(u'=', i);
        if (eq < 0) {
            if (!cs.mid(i).trimmed().isEmpty() && cs.mid(i).trimmed() != u";")
                throw Error(QStringLiteral("Hibás kapcsolati leírás: a(z) \"%1\" részből hiányzik az egyenlőségjel.")
                                .arg(cs.mid(i).trimmed()),
                            kSource);
            break;
        }
        const QString key = cs.mid(i, eq - i).simplified().remove(u';');
        i = eq + 1;
        while (i < n && cs.at(i) == u' ')
            ++i;
        QString value;
        if (i < n && (cs.at(i) == u'"' || cs.at(i) == u'\'')) {
            const QChar quote = cs.at(i++);
            while (i < n) {
                if (cs.at(i) == quote) {
                    if (i + 1 < n && cs.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += cs.at(i++);
            }
            while (i < n && cs.at(i) != u';')
                ++i;
        } else {
            const qsizetype semi = cs.indexOf(u';', i);
            const qsizetype end = semi < 0 ? n : semi;
            value = cs.mid(i, end - i).trimmed();
            i = end;
        }
        if (i < n && cs.at(i) == u';')
            ++i;
        const QString k = key.toLower();
        if (k == u"provider")
            p.provider = value;
        else if (k == u"data source")
            p.dataSource = value;
        else if (k == u"initial catalog")
            p.catalog = value;
        else if (k == u"user id")
            p.user = value;
        else if (k == u"password")
            p.password = value;
        // Other keywords are the provider's business and ignored here.
    }
    return p;
}

QString ConnProps::format() const
{
    QString s = QStringLiteral("Provider=%1;Data Source=%2;Initial Catalog=%3")
                    .arg(quoteValue(provider), quoteValue(dataSource), quoteValue(catalog));
    if (!user.isEmpty())
        s += QStringLiteral(";User ID=") + quoteValue(user);
    return s;
}

Engine engineOf(const QString& provider)
{
    const QString p = provider.trimmed().toLower();
    if (p == u"sqlite" || p == u"qsqlite")
        return Engine::SQLite;
    if (p == u"postgresql" || p == u"postgres" || p == u"qpsql")
        return Engine::PostgreSQL;
    return Engine::None;
}

} // namespace detail

struct Connection::Impl {
    detail::ConnProps props;
    int cursorLocation = adUseServer;
    int connectionTimeout = kDefaultConnectionTimeout;
    int commandTimeout = kDefaultCommandTimeout;
    Engine openEngine = Engine::None;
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
    std::shared_ptr<ProcedureCatalog> catalog;
    // executePrepared's statements of the open connection, by text.
    QHash<QString, std::shared_ptr<Statement>> prepared;

    // Qt keeps its connections in one process-wide table by name; a new
    // name for every open, unique whatever else in the process adds names.
    static QString newConnectionName()
    {
        return QStringLiteral("ado-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    QSqlDatabase db() const { return open ? QSqlDatabase::database(connName, false) : QSqlDatabase(); }

    // statement_timeout of PostgreSQL: 0 is no limit.
    qint64 statementTimeoutMs() const { return qMin<qint64>(qint64(commandTimeout) * 1000, kLongestBusyWaitMs); }
    // lock_timeout just below it, so that a wait for another session's lock
    // ends as such (55P03) and a statement time-out (57014) means that the
    // work itself took longer. 0 with no limit.
    qint64 lockTimeoutMs() const
    {
        const qint64 ms = statementTimeoutMs();
        return ms - qMin<qint64>(1000, ms / 10);
    }

    int busyTimeoutMs() const
    {
        if (commandTimeout <= 0 || qint64(commandTimeout) * 1000 > kLongestBusyWaitMs)
            return kLongestBusyWaitMs;
        return commandTimeout * 1000;
    }

    void requireClosed(const char* what) const
    {
        if (open)
            throw Error(QStringLiteral("A kapcsolat nyitva van: %1 csak lezárt kapcsolaton módosítható.")
                            .arg(QString::fromUtf8(what)),
                        kSource);
    }

    void requireOpen() const
    {
        if (!open)
            throw Error(QStringLiteral("Az adatbázis-kapcsolat le van zárva; a művelet nem hajtható végre."),
                        kSource);
    }

    Error lostError(bool atCommit = false) const
    {
        return Error(detail::lostConnectionText(atCommit), kSource, 0, lostDetail, true);
    }

    // The engine's failure as an Error; a lost session is marked as such.
    // Qt's driver closes itself once libpq finds the session gone, and then
    // fails every statement without a word.
    Error failure(const QSqlError& err, const QString& source)
    {
        Error e = detail::sqlError(err, source, commandTimeout);
        if (openEngine != Engine::PostgreSQL || (!e.connectionLost() && db().isOpen()))
            return e;
        lost = true;
        lostDetail = e.detail().isEmpty() ? QStringLiteral("QPSQL: database not open") : e.detail();
        if (!e.connectionLost())
            e = Error(detail::lostConnectionText(false), source, e.nativeError(), lostDetail, true);
        return e;
    }

    // Open, and with a live session: a lost one is replaced outside a
    // transaction; inside one, the transaction is lost and nothing more of
    // it reaches the engine.
    void requireSession()
    {
        requireOpen();
        if (!lost)
            return;
        if (txDepth > 0)
            throw lostError();
        reconnect();
    }

    // Runs an engine command of the connection itself (transactions, settings).
    void command(const QString& sql) { commandOn(db(), sql); }
    void commandOn(const QSqlDatabase& on, const QString& sql)
    {
        QSqlQuery q(on);
        ++statements;
        if (!q.exec(sql))
            throw failure(q.lastError(), kSource);
    }

    // A new session of the engine on the connection's database, its
    // settings applied: the Qt connection's name. Throws ado::Error.
    QString openSession(Engine e);
    void dropSession();
    void reconnect();

    void applyPostgresTimeouts(const QSqlDatabase& on)
    {
        commandOn(on, QStringLiteral("set statement_timeout = %1").arg(statementTimeoutMs()));
        commandOn(on, QStringLiteral("set lock_timeout = %1").arg(lockTimeoutMs()));
    }
};

Connection::Connection(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->catalog = defaultCatalog();
}

Connection::~Connection()
{
    blockSignals(true);
    close();
}

void Connection::setConnectionString(const QString& cs)
{
    d->requireClosed("a kapcsolati leírás");
    d->props = detail::ConnProps::parse(cs);
}

QString Connection::connectionString() const
{
    return d->props.format();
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
    d->connectionTimeout = qMax(0, seconds);
}

int Connection::connectionTimeout() const
{
    return d->connectionTimeout;
}

void Connection::setCommandTimeout(int seconds)
{
    d->commandTimeout = qMax(0, seconds);
    if (!d->open || d->lost)
        return;
    if (d->openEngine == Engine::PostgreSQL)
        d->applyPostgresTimeouts(d->db());
    else
        d->command(QStringLiteral("pragma busy_timeout = %1").arg(d->busyTimeoutMs()));
}

int Connection::commandTimeout() const
{
    return d->commandTimeout;
}

QVariant Connection::providerProperty(const QString& name) const
{
    const QString k = name.simplified().toLower();
    if (k == u"data source")
        return d->props.dataSource;
    if (k == u"initial catalog")
        return d->props.catalog;
    if (k == u"user id")
        return d->props.user;
    if (k == u"password")
        return QString();
    if (k == u"provider")
        return d->props.provider;
    throw Error(QStringLiteral("Ismeretlen kapcsolati tulajdonság: %1").arg(name), kSource);
}

void Connection::setProviderProperty(const QString& name, const QVariant& value)
{
    const QString k = name.simplified().toLower();
    QString* target = nullptr;
    if (k == u"data source")
        target = &d->props.dataSource;
    else if (k == u"initial catalog")
        target = &d->props.catalog;
    else if (k == u"user id")
        target = &d->props.user;
    else if (k == u"password")
        target = &d->props.password;
    else if (k == u"provider")
        target = &d->props.provider;
    else
        throw Error(QStringLiteral("Ismeretlen kapcsolati tulajdonság: %1").arg(name), kSource);
    d->requireClosed("a kapcsolati tulajdonság");
    *target = value.toString();
}

void Connection::open()
{
    if (d->open)
        throw Error(QStringLiteral("A kapcsolat már nyitva van."), kSource);
    const Engine e = detail::engineOf(d->props.provider);
    if (e == Engine::None) {
        if (d->props.provider.isEmpty())
            throw Error(QStringLiteral("A kapcsolati leírásból hiányzik az adatbázis-kezelő megnevezése "
                                       "(Provider=SQLite vagy Provider=PostgreSQL)."),
                        kSource);
        throw Error(QStringLiteral("Ismeretlen adatbázis-kezelő: %1 (SQLite vagy PostgreSQL lehet).")
                        .arg(d->props.provider),
                    kSource);
    }
    d->connName = d->openSession(e);
    d->open = true;
    d->lost = false;
    d->lostDetail.clear();
    d->openEngine = e;
    d->txDepth = 0;
    emit opened();
}

QString Connection::Impl::openSession(Engine e)
{
    const QString name = newConnectionName();
    const QString catalog = props.catalog.trimmed();
    const int connectTimeout = connectionTimeout > 0 ? connectionTimeout : kDefaultConnectionTimeout;
    bool ok = false;
    QString failure, failureDetail;
    {
        QSqlDatabase db;
        if (e == Engine::SQLite) {
            const QString folder = props.dataSource.trimmed();
            if (folder.isEmpty())
                throw Error(QStringLiteral("A kapcsolati leírásból hiányzik az adatmappa (Data Source)."), kSource);
            if (!QFileInfo(folder).isDir())
                throw Error(QStringLiteral("Az adatmappa nem létezik: %1").arg(folder), kSource);
            QString target;
            if (isMasterName(catalog)) {
                target = QStringLiteral(":memory:");
            } else {
                if (!Dialect::isValidIdentifier(catalog))
                    throw Error(QStringLiteral("Érvénytelen adatbázisnév: \"%1\"").arg(catalog), kSource);
                const QString path = QDir(folder).filePath(catalog + QStringLiteral(".sqlite"));
                if (!QFileInfo(path).isFile())
                    throw Error(QStringLiteral("Az adatbázis nem létezik: %1 (adatmappa: %2)").arg(catalog, folder),
                                kSource);
                // mode=rw: a database that vanished meanwhile is not created empty.
                target = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                         + QStringLiteral("?mode=rw");
            }
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(target);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs()));
        } else {
            QString host = props.dataSource.trimmed();
            int port = -1;
            const qsizetype comma = host.lastIndexOf(u',');
            if (comma >= 0) {
                bool portOk = false;
                port = host.mid(comma + 1).trimmed().toInt(&portOk);
                if (!portOk || port <= 0 || port > 65535)
                    throw Error(QStringLiteral("Hibás portszám a kiszolgáló megadásában: %1").arg(host), kSource);
                host = host.left(comma).trimmed();
            }
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            if (!host.isEmpty())
                db.setHostName(host);
            if (port > 0)
                db.setPort(port);
            db.setDatabaseName(isMasterName(catalog) ? QStringLiteral("postgres") : catalog);
            db.setUserName(props.user);
            db.setPassword(props.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(qMax(2, connectTimeout)));
        }
        if (!db.isValid()) {
            failure = QStringLiteral("Az adatbázis-kezelő illesztőprogramja nem érhető el (%1).")
                          .arg(e == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"));
        } else {
            db.setNumericalPrecisionPolicy(QSql::HighPrecision);
            ok = db.open();
            if (!ok) {
                QString native = db.lastError().databaseText().simplified();
                if (native.isEmpty())
                    native = db.lastError().text().simplified();
                failureDetail = native;
                if (e == Engine::SQLite)
                    failure = QStringLiteral("Az adatbázis nem nyitható meg: %1").arg(catalog);
                else
                    failure = postgresOpenFailure(native, props.dataSource.trimmed(),
                                                  isMasterName(catalog) ? QStringLiteral("postgres") : catalog);
            }
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        throw Error(failure, kSource, 0, failureDetail);
    }
    try {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (e == Engine::SQLite) {
            commandOn(db, QStringLiteral("pragma foreign_keys = on"));
        } else {
            applyPostgresTimeouts(db);
            commandOn(db, QStringLiteral("set client_min_messages = warning"));
        }
    } catch (...) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    return name;
}

void Connection::Impl::dropSession()
{
    prepared.clear();
    if (connName.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connName);
    connName.clear();
}

void Connection::Impl::reconnect()
{
    dropSession();
    QString name;
    try {
        name = openSession(openEngine);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval, és újra kapcsolódni sem "
                                   "sikerült. %1 Kérjük, próbálja újra, amikor a kiszolgáló ismét elérhető.")
                        .arg(e.description()),
                    kSource, e.nativeError(), e.detail(), true);
    }
    connName = name;
    lost = false;
    lostDetail.clear();
}

void Connection::close()
{
    if (!d->open)
        return;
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
    d->openEngine = Engine::None;
    emit closed();
}

bool Connection::isOpen() const
{
    return d->open;
}

Engine Connection::engine() const
{
    return d->open ? d->openEngine : detail::engineOf(d->props.provider);
}

QString Connection::databaseName() const
{
    return isMasterName(d->props.catalog.trimmed()) ? QStringLiteral("master") : d->props.catalog.trimmed();
}

QString Connection::dataSource() const
{
    return d->props.dataSource;
}

bool Connection::isMaster() const
{
    return isMasterName(d->props.catalog.trimmed());
}

Recordset Connection::execute(const QString& sql, const Params& params, int* recordsAffected)
{
    d->requireSession();
    if (recordsAffected)
        *recordsAffected = -1;
    const auto catalog = procedureCatalog();
    const auto procCall = detail::parseProcedureCall(
        sql, [&](const QString& name) { return catalog && catalog->has(name); });
    if (procCall) {
        Params args = procCall->args;
        if (!params.isEmpty()) {
            if (!args.isEmpty())
                throw Error(QStringLiteral("A(z) %1 tárolt eljárás paramétereit vagy a hívás szövegében, "
                                           "vagy külön kell megadni, a kettőt együtt nem.")
                                .arg(procCall->name),
                            kSource);
            args = params;
        }
        const QList<Recordset> sets = call(procCall->name, args);
        return sets.isEmpty() ? Recordset() : sets.first();
    }

    QSqlQuery q(d->db());
    if (d->openEngine == Engine::SQLite)
        q.setForwardOnly(true);
    bool ok;
    ++d->statements;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            detail::bind(q, params, d->openEngine);
            ok = q.exec();
        }
    }
    if (!ok)
        throw detail::numberInputError(d->failure(q.lastError(), QStringLiteral("ado")), sql, params);
    if (q.isSelect())
        return detail::fetch(q, d->openEngine);
    if (d->txDepth > 0)
        d->txWrote = true;
    if (recordsAffected)
        *recordsAffected = q.numRowsAffected();
    return Recordset();
}

Recordset Connection::executePrepared(const QString& sql, const Params& params, int* recordsAffected)
{
    d->requireSession();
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
    if (!catalog || !catalog->has(procedure))
        throw Error(QStringLiteral("Nincs ilyen tárolt eljárás: %1").arg(procedure), kSource, 2812);
    return catalog->run(*this, procedure, params);
}

void Connection::beginTransaction()
{
    d->requireSession();
    if (d->txDepth == 0) {
        d->command(d->openEngine == Engine::SQLite ? QStringLiteral("begin immediate") : QStringLiteral("begin"));
        d->txWrote = false;
    }
    else
        d->command(QStringLiteral("savepoint ado_sp%1").arg(d->txDepth));
    ++d->txDepth;
}

void Connection::commit()
{
    d->requireOpen();
    if (d->txDepth == 0)
        throw Error(QStringLiteral("Nincs folyamatban tranzakció, amelyet le lehetne zárni."), kSource);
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
        throw Error(QStringLiteral("Nincs folyamatban tranzakció, amelyet vissza lehetne görgetni."), kSource);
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

quint64 Connection::statementsSent() const
{
    return d->statements;
}

void Connection::countStatement()
{
    ++d->statements;
}

void Connection::requireSession()
{
    d->requireSession();
}

void Connection::noteWrite()
{
    if (d->txDepth > 0)
        d->txWrote = true;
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

const Dialect& Connection::dialect() const
{
    return detail::dialectFor(engine());
}

QSqlDatabase Connection::sqlDatabase() const
{
    return d->db();
}

QString Connection::passwordForServerTools() const
{
    return d->props.password;
}

std::unique_ptr<Connection> Connection::connectionTo(const QString& database) const
{
    auto cn = std::make_unique<Connection>();
    cn->d->props = d->props;
    cn->d->props.catalog = database;
    cn->d->cursorLocation = d->cursorLocation;
    cn->d->connectionTimeout = d->connectionTimeout;
    cn->d->commandTimeout = d->commandTimeout;
    cn->d->catalog = d->catalog;
    return cn;
}

Transaction::Transaction(Connection& cn) : cn_(cn)
{
    cn_.beginTransaction();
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
