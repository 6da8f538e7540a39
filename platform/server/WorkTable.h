#pragma once

// A grid's work table as the storing procedures read it.

#include "../ado/Connection.h"

#include <QString>
#include <QStringList>

namespace server {

// A grid work table ("X_Grd_" and a GUID with "_" for "-") as a storing
// procedure reads it, inside the procedure's transaction.
class WorkTable {
public:
    // ado::Error when the name is not a work table's or no such table exists.
    WorkTable(ado::Connection& cn, const QString& name);

    static bool isWorkTableName(const QString& name);
    const QString& name() const { return name_; }

    // Every row in idmezo___ order; fields are found by name, letter case ignored.
    ado::Recordset rows();
    // The same with idmezo___ and only those of the named columns the table
    // has (letter case ignored): a grid's work table holds every column of
    // the grid, a storing procedure reads the few it stores.
    ado::Recordset rows(const QStringList& columns);
    // Drops the table (within the caller's transaction).
    void drop();

private:
    ado::Connection& cn_;
    QString name_;
};

} // namespace server
