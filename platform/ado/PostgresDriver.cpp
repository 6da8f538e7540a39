// The PostgreSQL driver: a database of a server reached through libpq;
// "master" is the maintenance database "postgres". The session may end
// under the connection (server stopped, session ended), and libpq's texts
// of a failed opening are told in the operator's words. Result columns are
// typed from the column's type and modifier as Qt's driver reports them.

#include "Driver.h"

#include "Connection.h"
#include "Internal.h"

#include "platform/money/Money.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlRecord>
#include <limits>

namespace ado::detail {
namespace {

const QString kSource = QStringLiteral("ado.Connection");

constexpr qint64 kLongestTimeoutMs = std::numeric_limits<int>::max();

// statement_timeout: 0 is no limit.
qint64 statementTimeoutMs(const Timeouts& t)
{
    return qMin<qint64>(qint64(t.commandSeconds) * 1000, kLongestTimeoutMs);
}

// lock_timeout just below it, so that a wait for another session's lock
// ends as such (55P03) and a statement time-out (57014) means that the
// work itself took longer. 0 with no limit.
qint64 lockTimeoutMs(const Timeouts& t)
{
    const qint64 ms = statementTimeoutMs(t);
    return ms - qMin<qint64>(1000, ms / 10);
}

QString databaseOf(const ConnProps& props)
{
    const QString catalog = props.catalog.trimmed();
    return isMasterName(catalog) ? QStringLiteral("postgres") : catalog;
}

// PostgreSQL type oids as the driver reports them in QSqlField::typeID().
enum PgOid {
    pgBool = 16, pgChar = 18, pgName = 19, pgInt8 = 20, pgInt2 = 21, pgInt4 = 23, pgText = 25, pgOid = 26,
    pgFloat4 = 700, pgFloat8 = 701, pgBpchar = 1042, pgVarchar = 1043, pgDate = 1082,
    pgTimestamp = 1114, pgTimestampTz = 1184, pgNumeric = 1700,
};

Column fromPostgres(const QSqlField& f)
{
    Column c;
    const QString name = f.name();
    const bool tableColumn = !f.tableName().isEmpty();
    const int len = f.length();
    switch (f.typeID()) {
    case pgBool: c.info = fieldInfo(name, adBoolean, 2); break;
    case pgInt2: c.info = fieldInfo(name, adSmallInt, 2); break;
    case pgInt4: case pgInt8: case pgOid: c.info = fieldInfo(name, adInteger, 4); break;
    case pgFloat4: case pgFloat8: c.info = fieldInfo(name, adDouble, 8); break;
    case pgNumeric:
        if (len > 0) {
            c.info = fieldInfo(name, adNumeric, kNumericSize, len, qMax(0, f.precision()));
            c.scaled = true;
        } else
            c.info = fieldInfo(name, adNumeric, kNumericSize, 38, 0);
        break;
    case pgDate: c.info = fieldInfo(name, adDBDate, kDateSize); break;
    case pgTimestamp: case pgTimestampTz: c.info = fieldInfo(name, adDBTimeStamp, kTimeStampSize); break;
    case pgChar: c.info = fieldInfo(name, adChar, 1); break;
    case pgBpchar: c.info = fieldInfo(name, adChar, len > 0 ? len : 1); break;
    case pgVarchar:
        if (len > 0) {
            c.info = fieldInfo(name, adVarChar, len);
        } else if (tableColumn) {
            c.info = fieldInfo(name, adLongVarChar, kLongTextSize);
        } else {
            c.info = fieldInfo(name, adVarChar, 0);
            c.fromValues = true;
        }
        break;
    case pgText:
        if (tableColumn) {
            c.info = fieldInfo(name, adLongVarChar, kLongTextSize);
        } else {
            c.info = fieldInfo(name, adVarChar, 0);
            c.fromValues = true;
        }
        break;
    default:
        c.info = fieldInfo(name, adVarChar, 0);
        c.fromValues = true;
    }
    return c;
}

// The body of the folding function: Driver::lower's mapping written out,
// so that it folds alike whatever the database's locale (lower() folds
// only A-Z where lc_ctype is C, and otherwise as the server's C library
// does). translate() looks each character up along its whole list: a text
// of ASCII alone takes the short way, one of Latin letters (up to U+024F)
// the list of those.
constexpr char32_t kLatinLast = 0x24F;

QString foldingBody()
{
    static const QString body = [] {
        const auto mapping = [](char32_t last) {
            QList<char32_t> from, to;
            for (char32_t c = 1; c <= last; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF)
                    continue;
                const char32_t l = Driver::lower(c);
                if (l != c) {
                    from.append(c);
                    to.append(l);
                }
            }
            // Letters only: nothing in them ends a quoted text.
            return QStringLiteral("pg_catalog.translate(t, '%1', '%2')")
                .arg(QString::fromUcs4(from.constData(), from.size()), QString::fromUcs4(to.constData(), to.size()));
        };
        return QStringLiteral("select case when pg_catalog.octet_length(t) = pg_catalog.length(t) "
                              "then pg_catalog.lower(t collate \"C\") "
                              "when (t collate \"C\") ~ ('^[' || pg_catalog.chr(1) || '-' || pg_catalog.chr(%1) || ']*$') "
                              "then %2 else %3 end")
            .arg(int(kLatinLast))
            .arg(mapping(kLatinLast), mapping(0x10FFFF));
    }();
    return body;
}

// The function's row in the current schema: "from ... where ...", its name the parameter.
const QString kFoldingRow = QStringLiteral("from pg_proc p join pg_namespace pn on pn.oid = p.pronamespace "
                                           "where pn.nspname = current_schema() and p.proname = ? and p.pronargs = 1");

class PostgresDriver final : public Driver {
public:
    Engine engine() const override { return Engine::PostgreSQL; }
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString key() const override { return QStringLiteral("postgresql"); }

    QString forUpdate() const override { return QStringLiteral(" for update"); }
    QString forShare() const override { return QStringLiteral(" for share"); }
    QString identityColumn() const override
    {
        return QStringLiteral("integer generated by default as identity primary key");
    }
    QString lockNoWait(const QString& table) const override
    {
        return QStringLiteral("lock table %1 in access exclusive mode nowait").arg(table);
    }
    QString dateText(const QString& expr) const override
    {
        return QStringLiteral("to_char(%1, 'YYYY.MM.DD')").arg(expr);
    }
    QString yearOf(const QString& expr) const override
    {
        return QStringLiteral("cast(extract(year from %1) as integer)").arg(expr);
    }
    QString currentDate() const override { return QStringLiteral("current_date"); }
    QString currentTimestamp() const override { return QStringLiteral("localtimestamp(0)"); }
    QString prefixIndexColumn(const QString& expr) const override { return expr + QStringLiteral(" text_pattern_ops"); }
    bool indexesEndInTheKey() const override { return false; }
    QString startsWith(const QString& expr) const override
    {
        return QStringLiteral("(%1 ~>=~ ? and %1 ~<~ ?)").arg(expr);
    }
    QStringList tables(Connection& cn, const QString& prefix) const override
    {
        return filteredNames(cn.execute(QStringLiteral("select table_name from information_schema.tables "
                                                       "where table_schema = current_schema() "
                                                       "and table_type = 'BASE TABLE' order by table_name")),
                             prefix);
    }
    QString setColumnDefault(const QString& table, const QString& column, const QString& sql) const override
    {
        return QStringLiteral("alter table %1 alter column %2 set default %3").arg(table, column, sql);
    }
    QString dropTriggerIfExists(const QString& trigger, const QString& table) const override
    {
        return QStringLiteral("drop trigger if exists %1 on %2").arg(trigger, table);
    }
    QString dropCheckIfExists(const QString& table, const QString& check) const override
    {
        return QStringLiteral("alter table %1 drop constraint if exists %2").arg(table, check);
    }

    // Not strict, so that the planner can write the body into the
    // statements and indexes that call it.
    QString foldingStatement() const override
    {
        return QStringLiteral("create or replace function %1(t text) returns text language sql immutable "
                              "parallel safe as $$%2$$")
            .arg(QLatin1String(foldingName()), foldingBody());
    }
    void installFolding(Connection& cn) const override
    {
        const Params name = positional({QString::fromLatin1(foldingName())});
        const Recordset have = cn.execute(QStringLiteral("select p.prosrc ") + kFoldingRow, name);
        if (have.recordCount() > 0 && have.value(0).toString() == foldingBody())
            return;
        // Another folding built the indexes on it. Dropped, not rebuilt in
        // place: the session's cache of an index keeps the body its
        // expression was read with, and a rebuild would fold by that.
        Recordset indexes = cn.execute(
            QStringLiteral("select quote_ident(n.nspname) || '.' || quote_ident(c.relname) from pg_depend d "
                           "join pg_class c on c.oid = d.objid join pg_namespace n on n.oid = c.relnamespace "
                           "where d.classid = 'pg_class'::regclass and d.refclassid = 'pg_proc'::regclass "
                           "and c.relkind = 'i' and d.refobjid = (select p.oid %1) order by 1")
                .arg(kFoldingRow),
            name);
        for (indexes.moveFirst(); !indexes.eof(); indexes.moveNext())
            cn.execute(QStringLiteral("drop index %1").arg(indexes.value(0).toString()));
        cn.execute(foldingStatement());
    }

    bool isEmbedded() const override { return false; }
    bool hasLogins() const override { return true; }
    void lockForTransaction(Connection& cn, qint64 key) const override
    {
        cn.execute(QStringLiteral("select pg_advisory_xact_lock(?)"), ado::positional({key}));
    }

    QString odbcDriverName() const override { return QStringLiteral("PostgreSQL Unicode"); }
    QString odbcDatabase(const QString&, const QString& database) const override { return database; }
    // What the PostgreSQL driver reads: "host[,port]" split, the user.
    QList<QPair<QString, QString>> odbcServerEntries(const QString& server, const QString& user) const override
    {
        QString host = server.trimmed();
        QString port = QStringLiteral("5432");
        const qsizetype comma = host.lastIndexOf(QLatin1Char(','));
        if (comma >= 0) {
            port = host.mid(comma + 1).trimmed();
            host = host.left(comma).trimmed();
        }
        return {{QStringLiteral("Servername"), host}, {QStringLiteral("Port"), port}, {QStringLiteral("Username"), user}};
    }

    QString qtDriver() const override { return QStringLiteral("QPSQL"); }
    QSqlDatabase addSession(const QString& connectionName, const ConnProps& props, const Timeouts& t) const override
    {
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
        QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver(), connectionName);
        if (!host.isEmpty())
            db.setHostName(host);
        if (port > 0)
            db.setPort(port);
        db.setDatabaseName(databaseOf(props));
        db.setUserName(props.user);
        db.setPassword(props.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(qMax(2, t.connectSeconds)));
        return db;
    }
    // What went wrong in the operator's words, from libpq's text.
    QString openFailure(const QString& native, const ConnProps& props) const override
    {
        const QString server = props.dataSource.trimmed();
        const QString database = databaseOf(props);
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
    void setUpSession(const QSqlDatabase&) const override {}
    QStringList sessionSettings(const Timeouts& t) const override
    {
        return timeoutSettings(t) << QStringLiteral("set client_min_messages = warning");
    }
    QStringList timeoutSettings(const Timeouts& t) const override
    {
        return {QStringLiteral("set statement_timeout = %1").arg(statementTimeoutMs(t)),
                QStringLiteral("set lock_timeout = %1").arg(lockTimeoutMs(t))};
    }
    QString beginStatement() const override { return QStringLiteral("begin"); }
    QString beginReadOnlyStatement() const override
    {
        return QStringLiteral("begin isolation level repeatable read, read only");
    }
    bool sessionCanBeLost() const override { return true; }
    bool forwardOnly() const override { return false; }

    // Taken into the numeric exactly as decimal text.
    QVariant moneyToDb(const money::Money& m) const override { return m.toString(); }
    QVariant boolToDb(bool b) const override { return b; }
    QList<Column> resultColumns(QSqlQuery& q) const override
    {
        const QSqlRecord rec = q.record();
        QList<Column> cols;
        cols.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            cols.append(fromPostgres(rec.field(i)));
        return cols;
    }
    // The server keeps a prepared statement's result columns (it refuses a
    // run whose columns would change).
    bool keepsResultColumns() const override { return true; }
    bool datesAsText() const override { return false; }
};

} // namespace

const Driver& postgresDriver()
{
    static const PostgresDriver d;
    return d;
}

} // namespace ado::detail
