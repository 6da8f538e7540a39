#pragma once

// The database engine behind a connection: one driver class per engine
// (SqliteDriver, PostgresDriver) carries everything the engines do
// differently, chosen once when a connection opens. Statements and the
// layers above never test the engine name; they ask the driver.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace money {
class Money;
}

namespace ado {

class Connection;
enum class Engine;

namespace detail {
struct ConnProps;
struct Column;
} // namespace detail

// The command time-out of a connection in the forms each engine takes it.
struct Timeouts {
    int connectSeconds = 15;
    int commandSeconds = 30;   // 0: no limit
};

class Driver {
public:
    virtual ~Driver() = default;
    Driver() = default;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    virtual Engine engine() const = 0;
    virtual QString name() const = 0;
    // Lower-case name for folders of per-engine files ("sqlite", "postgresql").
    virtual QString key() const = 0;

    // --- SQL fragments ----------------------------------------------------
    // Appended to a select that locks the rows it reads ("" on SQLite).
    virtual QString forUpdate() const = 0;
    // Appended to a select that takes a shared lock on the rows it reads:
    // others may read and share-lock them, none may change or update-lock
    // them until the transaction ends ("" on SQLite, whose transaction
    // already holds the write lock).
    virtual QString forShare() const = 0;
    // Column definition of an integer primary key that numbers itself.
    virtual QString identityColumn() const = 0;
    // An SQL expression giving the date expression as text 'yyyy.mm.dd'.
    virtual QString dateText(const QString& expr) const = 0;
    // An SQL expression for the year of a date expression, as integer.
    virtual QString yearOf(const QString& expr) const = 0;
    // The current day and the current moment, in local time.
    virtual QString currentDate() const = 0;
    virtual QString currentTimestamp() const = 0;
    // Tables of the current database whose names start with prefix
    // (letter case ignored).
    virtual QStringList tables(Connection& cn, const QString& prefix = QString()) const = 0;
    // A statement that locks a table for the transaction without waiting
    // (fails when another holds it); "" where the transaction's own write
    // lock already excludes the others (SQLite).
    virtual QString lockNoWait(const QString& table) const = 0;
    // The statement that sets a column's default in place; "" where the
    // engine cannot (SQLite: the table is made again).
    virtual QString setColumnDefault(const QString& table, const QString& column, const QString& sql) const = 0;
    virtual QString dropTriggerIfExists(const QString& trigger, const QString& table) const = 0;
    // "" where the engine keeps no named check constraints apart (SQLite).
    virtual QString dropCheckIfExists(const QString& table, const QString& check) const = 0;
    bool tableExists(Connection& cn, const QString& table) const;
    // An index column on a text expression that serves both `expr = ?` and
    // startsWith(expr): the expression itself on SQLite (whose texts compare
    // by character code), with the operator class that compares by
    // character code on PostgreSQL, whatever the database's collation.
    virtual QString prefixIndexColumn(const QString& expr) const = 0;
    // Every entry of an index ends in the row's integer key, which a table's
    // identity key is (SQLite's rowid): an index that names that key last
    // holds it without naming it.
    virtual bool indexesEndInTheKey() const = 0;
    // A condition, served by such an index, true where the text expression
    // starts with a prefix; it takes the two parameters prefixBounds gives.
    virtual QString startsWith(const QString& expr) const = 0;
    // The prefix and the first text after every text that starts with it,
    // by character code. The prefix must not be empty.
    static QVariantList prefixBounds(const QString& prefix);
    // The program's folding of letters: every character that has a
    // lower-case letter replaced by it, one for one (Unicode's simple
    // mapping, as glibc's towlower). The prefix of startsWith over
    // folded(...) is folded so.
    static QString lower(const QString& text);
    static char32_t lower(char32_t c);
    // A text expression folded as lower() folds it, in the database: the
    // function of the program's own name that both engines get (each
    // session on SQLite, SqliteFunctions.h; the database on PostgreSQL,
    // whatever its locale). The indexes on inventory numbers are built on
    // it, so another program without it fails at a write instead of
    // making index entries of its own folding.
    static QString folded(const QString& expr);
    // expr equal to the parameter (?), letter case apart.
    static QString foldedEquals(const QString& expr);
    // The name of that function.
    static const char* foldingName();
    // Makes that function in the database where the database keeps it, or
    // brings it to this program's folding, the indexes on it dropped to be
    // made again from the declarations (PostgreSQL); nothing where each
    // session gets it (SQLite).
    virtual void installFolding(Connection& cn) const = 0;
    // The statement that makes it; "" where each session gets it.
    virtual QString foldingStatement() const = 0;
    // An identifier for a statement, after checking it holds only ASCII
    // letters, digits and '_', starts with a letter or '_' and has at most
    // 63 characters (ado::Error otherwise). It is returned unquoted, so on
    // PostgreSQL it folds to lower case like the schema's own names.
    QString identifier(const QString& name) const;
    static bool isValidIdentifier(const QString& name);

    // --- the server -------------------------------------------------------
    // The databases are files of a folder on this computer, with no
    // server and no logins of their own (SQLite).
    virtual bool isEmbedded() const = 0;
    // The server's logins have rights of their own: tables have owners,
    // a schema grants CREATE.
    virtual bool hasLogins() const = 0;
    // Takes an advisory lock, by key, that the open transaction holds to its
    // end: one upgrade of a database at a time. Nothing where the
    // transaction's write lock already serialises them (SQLite).
    virtual void lockForTransaction(Connection& cn, qint64 key) const = 0;

    // --- the ODBC data source of the report writer -----------------------
    // The driver's name as unixODBC's odbcinst.ini gives it.
    virtual QString odbcDriverName() const = 0;
    // The "Database" entry: the database's own file in the data folder
    // (SQLite), its name on the server otherwise.
    virtual QString odbcDatabase(const QString& dataSource, const QString& database) const = 0;
    // Entries beside the common ones that the engine's ODBC driver reads.
    virtual QList<QPair<QString, QString>> odbcServerEntries(const QString& server, const QString& user) const = 0;

    // --- sessions (for the connection) ------------------------------------
    // Qt's driver name ("QSQLITE", "QPSQL").
    virtual QString qtDriver() const = 0;
    // Adds Qt's connection name for a new session on props' database, set
    // up but not opened; ado::Error when props cannot name one.
    virtual QSqlDatabase addSession(const QString& connectionName, const detail::ConnProps& props,
                                    const Timeouts& t) const = 0;
    // What the operator reads when opening failed, the engine's words given.
    virtual QString openFailure(const QString& native, const detail::ConnProps& props) const = 0;
    // Sets up a session Qt has just opened, before its first statement
    // (SQLite: the program's own functions); ado::Error when it cannot.
    virtual void setUpSession(const QSqlDatabase& db) const = 0;
    // Statements that set up a newly opened session, and those that apply
    // a changed command time-out to an open one.
    virtual QStringList sessionSettings(const Timeouts& t) const = 0;
    virtual QStringList timeoutSettings(const Timeouts& t) const = 0;
    // The outermost begin of a transaction of each mode (ado::TransactionMode).
    virtual QString beginStatement() const = 0;
    virtual QString beginReadOnlyStatement() const = 0;
    // The session lives in a server that may end it under the connection.
    virtual bool sessionCanBeLost() const = 0;
    // Queries are read forward only (SQLite: rows as the engine steps).
    virtual bool forwardOnly() const = 0;

    // --- values and results ----------------------------------------------
    virtual QVariant moneyToDb(const money::Money& m) const = 0;
    virtual QVariant boolToDb(bool b) const = 0;
    // The declared types of an executed select's columns.
    virtual QList<detail::Column> resultColumns(QSqlQuery& q) const = 0;
    // A prepared statement's result columns stay as first read.
    virtual bool keepsResultColumns() const = 0;
    // Dates and moments come back as text, so an expression column of
    // such text is typed as a date (SQLite).
    virtual bool datesAsText() const = 0;

    // For a layer above with engine-specific parts of its own, which need
    // more than ado may know (the server's amount guards, its database
    // administration, backup and restore): the part of this driver's engine.
    template <class T>
    const T& pick(const T& sqlite, const T& postgres) const
    {
        return isEmbedded() ? sqlite : postgres;
    }

    // The driver of an engine (statements made ahead, without a
    // connection); SQLite's for Engine::None.
    static const Driver& of(Engine e);
    // By the connection string's Provider; nullptr for an unknown one.
    static const Driver* forProvider(const QString& provider);
};

} // namespace ado
