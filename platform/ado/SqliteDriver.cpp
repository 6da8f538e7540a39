// The SQLite driver: a database is the file <name>.sqlite of a data folder
// on this computer; "master" is the folder itself. Result columns are
// typed from sqlite3_column_decltype (Qt's driver keeps only a guess of
// the value type).

#include "Driver.h"

#include "Connection.h"
#include "Internal.h"
#include "SqliteFunctions.h"

#include "platform/money/Money.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUrl>
#include <limits>
#include <sqlite3.h>

namespace ado::detail {
namespace {

const QString kSource = QStringLiteral("ado.Connection");

// SQLite has no "no limit" busy wait (busy_timeout 0 fails at once):
// 0 is its largest wait, some 24 days.
constexpr int kLongestBusyWaitMs = std::numeric_limits<int>::max();

int busyTimeoutMs(const Timeouts& t)
{
    if (t.commandSeconds <= 0 || qint64(t.commandSeconds) * 1000 > kLongestBusyWaitMs)
        return kLongestBusyWaitMs;
    return t.commandSeconds * 1000;
}

// "varchar(50)", "numeric(18, 2)", "INTEGER", "double precision", ...
Column fromDeclared(const QString& name, const QString& declared)
{
    Column c;
    const QString decl = declared.trimmed().toLower();
    if (decl.isEmpty()) {
        c.info = fieldInfo(name, adVarChar, 0);
        c.fromValues = true;
        return c;
    }
    static const QRegularExpression re(QStringLiteral(R"(^([a-z ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?$)"));
    const auto m = re.match(decl);
    const QString base = m.hasMatch() ? m.captured(1).simplified() : decl;
    const int n1 = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : -1;
    const int n2 = m.hasMatch() && !m.captured(3).isEmpty() ? m.captured(3).toInt() : 0;

    if (base == u"smallint" || base == u"tinyint" || base == u"int2") {
        c.info = fieldInfo(name, adSmallInt, 2);
    } else if (base == u"int" || base == u"integer" || base == u"int4" || base == u"bigint"
               || base == u"int8" || base == u"serial" || base == u"bigserial") {
        c.info = fieldInfo(name, adInteger, 4);
    } else if (base == u"numeric" || base == u"decimal" || base == u"money") {
        c.info = fieldInfo(name, adNumeric, kNumericSize, n1 > 0 ? n1 : 38, n1 > 0 ? n2 : 0);
        c.scaled = n1 > 0;
    } else if (base == u"real" || base == u"float" || base == u"double" || base == u"double precision"
               || base == u"float4" || base == u"float8") {
        c.info = fieldInfo(name, adDouble, 8);
    } else if (base == u"bit" || base == u"bool" || base == u"boolean") {
        c.info = fieldInfo(name, adBoolean, 2);
    } else if (base == u"date") {
        c.info = fieldInfo(name, adDBDate, kDateSize);
    } else if (base == u"datetime" || base == u"timestamp" || base == u"smalldatetime"
               || base == u"timestamp without time zone" || base == u"timestamp with time zone") {
        c.info = fieldInfo(name, adDBTimeStamp, kTimeStampSize);
    } else if (base == u"char" || base == u"character" || base == u"nchar") {
        c.info = fieldInfo(name, adChar, n1 > 0 ? n1 : 1);
    } else if (base == u"varchar" || base == u"character varying" || base == u"nvarchar"
               || base == u"varying character") {
        if (n1 > 0)
            c.info = fieldInfo(name, adVarChar, n1);
        else
            c.info = fieldInfo(name, adLongVarChar, kLongTextSize);
    } else if (base == u"text" || base == u"clob" || base == u"ntext") {
        c.info = fieldInfo(name, adLongVarChar, kLongTextSize);
    } else if (decl.contains(u"int")) {   // SQLite's affinity rules
        c.info = fieldInfo(name, adInteger, 4);
    } else if (decl.contains(u"char") || decl.contains(u"text") || decl.contains(u"clob")) {
        c.info = fieldInfo(name, n1 > 0 ? adVarChar : adLongVarChar, n1 > 0 ? n1 : kLongTextSize);
    } else if (decl.contains(u"real") || decl.contains(u"floa") || decl.contains(u"doub")) {
        c.info = fieldInfo(name, adDouble, 8);
    } else {
        c.info = fieldInfo(name, adVarChar, 0);
        c.fromValues = true;
    }
    return c;
}

class SqliteDriver final : public Driver {
public:
    Engine engine() const override { return Engine::SQLite; }
    QString name() const override { return QStringLiteral("SQLite"); }
    QString key() const override { return QStringLiteral("sqlite"); }

    QString forUpdate() const override { return QString(); }
    QString forShare() const override { return QString(); }
    QString identityColumn() const override { return QStringLiteral("integer primary key autoincrement"); }
    QString lockNoWait(const QString&) const override { return QString(); }
    QString dateText(const QString& expr) const override
    {
        return QStringLiteral("strftime('%Y.%m.%d', %1)").arg(expr);
    }
    QString yearOf(const QString& expr) const override
    {
        return QStringLiteral("cast(strftime('%Y', %1) as integer)").arg(expr);
    }
    QString currentDate() const override { return QStringLiteral("date('now', 'localtime')"); }
    QString currentTimestamp() const override { return QStringLiteral("datetime('now', 'localtime')"); }
    QString prefixIndexColumn(const QString& expr) const override { return expr; }
    bool indexesEndInTheKey() const override { return true; }
    // Not LIKE: SQLite's index serves LIKE on a plain column only.
    QString startsWith(const QString& expr) const override
    {
        return QStringLiteral("(%1 >= ? and %1 < ?)").arg(expr);
    }
    QStringList tables(Connection& cn, const QString& prefix) const override
    {
        return filteredNames(cn.execute(QStringLiteral("select name from sqlite_master where type = 'table' "
                                                       "and name not like 'sqlite\\_%' escape '\\' order by name")),
                             prefix);
    }
    QString setColumnDefault(const QString&, const QString&, const QString&) const override { return QString(); }
    QString dropTriggerIfExists(const QString& trigger, const QString&) const override
    {
        return QStringLiteral("drop trigger if exists %1").arg(trigger);
    }
    QString dropCheckIfExists(const QString&, const QString&) const override { return QString(); }

    QString foldingStatement() const override { return QString(); }
    void installFolding(Connection&) const override {}

    bool isEmbedded() const override { return true; }
    bool hasLogins() const override { return false; }
    void lockForTransaction(Connection&, qint64) const override {}

    QString odbcDriverName() const override { return QStringLiteral("SQLite3"); }
    // The SQLite driver opens the file it is given: the database's own file
    // in the live connection's data folder, never a name in its own folder.
    QString odbcDatabase(const QString& dataSource, const QString& database) const override
    {
        if (database.isEmpty())
            return database;
        return QDir(dataSource).absoluteFilePath(database + QStringLiteral(".sqlite"));
    }
    QList<QPair<QString, QString>> odbcServerEntries(const QString&, const QString&) const override { return {}; }

    QString qtDriver() const override { return QStringLiteral("QSQLITE"); }
    QSqlDatabase addSession(const QString& connectionName, const ConnProps& props, const Timeouts& t) const override
    {
        const QString catalog = props.catalog.trimmed();
        const QString folder = props.dataSource.trimmed();
        if (folder.isEmpty())
            throw Error(QStringLiteral("A kapcsolati leírásból hiányzik az adatmappa (Data Source)."), kSource);
        if (!QFileInfo(folder).isDir())
            throw Error(QStringLiteral("Az adatmappa nem létezik: %1").arg(folder), kSource);
        QString target;
        if (isMasterName(catalog)) {
            target = QStringLiteral(":memory:");
        } else {
            if (!isValidIdentifier(catalog))
                throw Error(QStringLiteral("Érvénytelen adatbázisnév: \"%1\"").arg(catalog), kSource);
            const QString path = QDir(folder).filePath(catalog + QStringLiteral(".sqlite"));
            if (!QFileInfo(path).isFile())
                throw Error(QStringLiteral("Az adatbázis nem létezik: %1 (adatmappa: %2)").arg(catalog, folder),
                            kSource);
            // mode=rw: a database that vanished meanwhile is not created empty.
            target = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                     + QStringLiteral("?mode=rw");
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver(), connectionName);
        db.setDatabaseName(target);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs(t)));
        return db;
    }
    QString openFailure(const QString&, const ConnProps& props) const override
    {
        return QStringLiteral("Az adatbázis nem nyitható meg: %1").arg(props.catalog.trimmed());
    }
    void setUpSession(const QSqlDatabase& db) const override
    {
        sqlite3* h = sqlite::handle(db);
        if (const int rc = sqlite::addFunctions(h); rc != SQLITE_OK)
            throw Error(QStringLiteral("Az adatbázis nem nyitható meg: a program SQLite-függvényei nem adhatók hozzá."),
                        kSource, rc, QString::fromUtf8(sqlite3_errmsg(h)));
    }
    // A page cache of 64 MiB: a run writes one item per asset into the
    // journal's indexes, and a smaller cache spills them to the file (each
    // spill syncing the rollback journal) before the commit.
    // The file read through a memory map (up to 2 GiB, the library's most):
    // a journal of many years does not fit in the cache, and a list that
    // seeks each asset's latest item loads an index page per asset; from
    // the map that costs no read call and no copy. The map is read-only,
    // writes still go through the file, and the file lives in a data folder
    // of this machine.
    QStringList sessionSettings(const Timeouts&) const override
    {
        return {QStringLiteral("pragma foreign_keys = on"), QStringLiteral("pragma cache_size = -65536"),
                QStringLiteral("pragma mmap_size = 2147418112")};
    }
    QStringList timeoutSettings(const Timeouts& t) const override
    {
        return {QStringLiteral("pragma busy_timeout = %1").arg(busyTimeoutMs(t))};
    }
    // The write lock at once: two writers never deadlock on an upgrade of
    // their read locks.
    QString beginStatement() const override { return QStringLiteral("begin immediate"); }
    // The read lock at the first read, held to the end: no commit of another
    // writer comes in between, so every statement reads the same data.
    QString beginReadOnlyStatement() const override { return QStringLiteral("begin deferred"); }
    bool sessionCanBeLost() const override { return false; }
    bool forwardOnly() const override { return true; }

    QVariant moneyToDb(const money::Money& m) const override
    {
        // A numeric column of SQLite holds whole forints as INTEGER and the
        // rest as REAL: the double bound is the very value SQLite would make
        // of the text, and compares as a number wherever it is used.
        if (m.filler() % 100 == 0)
            return qlonglong(m.filler() / 100);
        return m.toString().toDouble();
    }
    QVariant boolToDb(bool b) const override { return b ? 1 : 0; }
    QList<Column> resultColumns(QSqlQuery& q) const override
    {
        const QSqlRecord rec = q.record();
        QList<Column> cols;
        cols.reserve(rec.count());
        sqlite3_stmt* stmt = nullptr;
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
        for (int i = 0; i < rec.count(); ++i) {
            const char* decl = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
            cols.append(fromDeclared(rec.fieldName(i), decl ? QString::fromUtf8(decl) : QString()));
        }
        return cols;
    }
    // SQLite prepares again after a change of the schema, so its columns
    // are read on every run.
    bool keepsResultColumns() const override { return false; }
    bool datesAsText() const override { return true; }
};

} // namespace

const Driver& sqliteDriver()
{
    static const SqliteDriver d;
    return d;
}

} // namespace ado::detail
