#pragma once

// The declaration of every table of the database: one list of columns per
// table, from which the statements of both engines are made (Schema.cpp).

#include <QList>
#include <QString>
#include <QStringList>

namespace ado {
class Driver;
using Dialect = Driver;
enum class Engine;
}

namespace server::schema {

enum class ColType { Integer, SmallInt, VarChar, Numeric, Date, Timestamp };

struct Column {
    QString name;
    ColType type = ColType::VarChar;
    int size = 0;          // varchar length, numeric precision
    int scale = 0;         // numeric scale
    bool nullable = true;
    QString defaultSql;    // an SQL literal, "" for none
    bool identity = false; // integer primary key numbered by the engine
    QString note;          // what the column holds
};

struct Index {
    QStringList columns;
    bool unique = false;
    // On the folded column (Dialect::folded) of the one column: serves
    // Dialect::foldedEquals(column) and startsWith(folded(column)).
    bool caseBlind = false;
    // A partial index of the rows this condition holds for (a statement
    // that is to use it writes the same condition), named by its tag.
    QString where = {};
    QString tag = {};
};

struct Table {
    QString name;
    QString note;
    QList<Column> columns;
    QList<Index> indexes;

    int indexOf(const QString& column) const;   // letter case ignored; -1 when missing
};

// Every table, in creation order.
const QList<Table>& tables();
// The table of that name (letter case ignored), nullptr when there is none.
const Table* table(const QString& name);

// An amount column: numeric(18,2), kept within money::Money::maxStored().
bool isAmount(const Column& c);
// The declared SQL type of a column ("varchar(50)", "numeric(18,2)" ...).
QString sqlType(const Column& c);
// The column's definition in a create or alter statement.
QString columnDefinition(const Column& c, const ado::Dialect& dialect);
QString createTableStatement(const Table& t, const ado::Dialect& dialect);
QString createIndexStatement(const Table& t, const Index& ix, const ado::Dialect& dialect);

// The guard of a table's amount columns, in the order the statements run;
// none for a table without amounts. A value written or changed must be a
// number within money::Money::maxStored() either way; a value an update
// leaves as it was passes, whatever it is. SQLite: a trigger before insert
// and one before update, "<table>_osszeghatar_insert" / "_update";
// PostgreSQL: a trigger function and a trigger of those names each, the
// trigger's condition picking out the rows the function has to refuse.
QStringList guardStatements(const Table& t, ado::Engine engine);
// The name of a table's guard trigger for "insert" or "update".
QString guardName(const Table& t, const char* event);

} // namespace server::schema
