#pragma once

// Shared by the connection and prepared statements; not for callers.

#include "Connection.h"
#include "Error.h"
#include "Params.h"
#include "Recordset.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <memory>
#include <optional>

namespace ado::detail {

// The keywords of a connection string, values unquoted.
struct ConnProps {
    QString provider;
    QString dataSource;
    QString catalog;
    QString user;
    QString password;

    static ConnProps parse(const QString& cs);
    // Without the password.
    QString format() const;
};

// The database is the server itself: "master", or none named.
bool isMasterName(const QString& catalog);

// Values as they travel to the engine: dates as ISO text, money and
// booleans as the driver takes them.
QVariant toDb(const QVariant& v, const Driver& driver);

// Binds params to a prepared query: named ones by ":name", the rest in order.
void bind(QSqlQuery& q, const Params& params, const Driver& driver);

// A result column as its declared type gives it.
struct Column {
    FieldInfo info;
    bool fromValues = false;   // expression: type from the values
    bool scaled = false;       // numeric(p, s); otherwise the scale comes from the values
};

constexpr int kLongTextSize = 2147483647;
constexpr int kDateSize = 10;        // yyyy.mm.dd
constexpr int kTimeStampSize = 16;   // as ADO reports datetime
constexpr int kNumericSize = 19;

FieldInfo fieldInfo(const QString& name, int type, int size, int precision = 0, int scale = 0);

// The names in the first column of rs that start with prefix (letter case
// ignored).
QStringList filteredNames(Recordset rs, const QString& prefix);

// The columns of a prepared statement's result as fetch first read them;
// they stay as they are for every run of the statement.
struct FetchColumns;

// The rows of an executed select as a static recordset, with field types
// from the declared column types. With shape, the columns are read once
// into it and taken from it on later runs.
Recordset fetch(QSqlQuery& q, const Driver& driver, std::shared_ptr<FetchColumns>* shape = nullptr);

// The engine's failure as an Error: waiting on another operator past the
// command time-out, work that took longer than it (commandTimeout seconds,
// -1 when not known), numbers out of range and the rest get a Hungarian
// description (a lost connection lostConnectionText, anything else a
// sentence by its kind), the engine's own text kept as the detail.
Error sqlError(const QSqlError& err, const QString& source = QStringLiteral("ado"), int commandTimeout = -1);

// The failure is the loss of the server's session (server stopped or
// restarted, the session ended by an administrator, the network gone).
bool isConnectionLost(const QSqlError& err);
// What the operator reads when the session was lost: the open work is
// lost; at a commit it is not known whether it was recorded.
QString lostConnectionText(bool atCommit);

const Driver& sqliteDriver();
const Driver& postgresDriver();

// A stored procedure call written as text: "NAME arg, ..." or
// "exec NAME @a='x', ...".
struct ProcCallText {
    QString name;
    Params args;
};

// nullopt when the text is not a procedure call (its first word names no
// procedure). Throws ado::Error when it names a procedure but holds
// anything other than literal arguments.
std::optional<ProcCallText> parseProcedureCall(const QString& sql,
                                               const std::function<bool(const QString&)>& isProcedure);

// A statement's failure on a text that is no number (PostgreSQL's input
// error) told as "Egy összeg nem szám: <table>.<column>", the column found
// from where the statement writes the bound value; err itself otherwise.
Error numberInputError(const Error& err, const QString& sql, const Params& params);

} // namespace ado::detail
