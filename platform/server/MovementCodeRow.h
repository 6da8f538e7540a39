#pragma once

// Which row of the movement table (t_mozgas) stands for a movement code.
// Nothing in the table keeps a code to one row: it may have rows no longer
// in force (ervdatig set) and more than one current row (ervdatig NULL).
// A code's current row is its current row of the lowest id; an item already
// booked is read by its code's current row, or by the code's latest row
// (the highest id) where none is current any more. Every statement that
// reads a code's row is built here, so the posting, the load, the run and
// the reversal read the same one.

#include <QString>

namespace server::movement {

enum class CodeRow {
    Current,   // what a posting of the code takes; no row for a code not in force
    OfItem,    // what an item of the code already booked is read by
};

// The select of a code's row: "select <columns> from t_mozgas where ...
// limit 1". columns are t_mozgas columns or expressions over them, written
// unqualified; mn is an SQL expression for the code: "?" or an outer
// column ("f.mn").
QString codeRowSelect(const QString& columns, CodeRow which, const QString& mn = QStringLiteral("?"));

// Every code's row as a derived table, one row per code with the columns
// of t_mozgas (and a column "sorrend" of its own), to join on mn where a
// statement reads the codes of many items.
QString codeRowsTable(CodeRow which);

} // namespace server::movement
