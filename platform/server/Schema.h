#pragma once

// The schema of a database: creating and upgrading its tables, its basic rows.

#include "../ado/Connection.h"

#include <QMetaType>
#include <QStringList>
#include <QVariantList>

namespace server {

// The version of the schema this build creates; stored in x_schemaver.
int schemaVersion();

// Creates every table of the system in the (empty) database of cn, and
// records the schema version. Upgrades an older version in place.
void createSchema(ado::Connection& cn);

// The basic rows of a new database: t_param, t_mozgas, f_vez_alttorzs,
// X_SZOTAR, x_vallalat. The operator row is written by admin::createDatabase.
void insertBasicRows(ado::Connection& cn);

// A value that stands for the year of the day the row is written.
struct CurrentYear {
    bool operator==(const CurrentYear&) const = default;
};

// The basic rows of one table, in the order they are written; a table
// that already holds rows gets none of them.
struct BasicRows {
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
};
QList<BasicRows> basicRows();

} // namespace server

Q_DECLARE_METATYPE(server::CurrentYear)
