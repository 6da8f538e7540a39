#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ado {

class Connection;
enum class Engine;

// Every difference between the two engines lives here; statements never
// test the engine name inline.
class Dialect {
public:
    virtual ~Dialect() = default;
    virtual QString name() const = 0;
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
    virtual bool tableExists(Connection& cn, const QString& table) const;
    // An index column on a text expression that serves both `expr = ?` and
    // startsWith(expr): the expression itself on SQLite (whose texts compare
    // by character code), with the operator class that compares by
    // character code on PostgreSQL, whatever the database's collation.
    virtual QString prefixIndexColumn(const QString& expr) const = 0;
    // A condition, served by such an index, true where the text expression
    // starts with a prefix; it takes the two parameters prefixBounds gives.
    virtual QString startsWith(const QString& expr) const = 0;
    // The prefix and the first text after every text that starts with it,
    // by character code. The prefix must not be empty.
    static QVariantList prefixBounds(const QString& prefix);
    // An identifier for a statement, after checking it holds only ASCII
    // letters, digits and '_', starts with a letter or '_' and has at most
    // 63 characters (ado::Error otherwise). It is returned unquoted, so on
    // PostgreSQL it folds to lower case like the schema's own names.
    QString identifier(const QString& name) const;
    static bool isValidIdentifier(const QString& name);
    // The dialect of an engine, without a connection (statements made ahead).
    static const Dialect& of(Engine e);
};

} // namespace ado
