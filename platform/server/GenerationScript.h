#pragma once

// The generation script: a text that fills an empty database with the
// schema and the basic rows, run line by line by the program's script
// runner. Each statement of the schema is one line followed by a line
// "GO" (an amount guard's after a comment line that starts its batch);
// each basic row is one insert line.

#include "../ado/Connection.h"

#include <QString>

namespace server::script {

// How the runner treats a line (the first rule that matches; searches
// are for substrings, letter case ignored).
enum class LineRule {
    None,        // passed over
    Table,       // "CREATE" and "TABLE": starts a batch
    Index,       // "CREATE" and "INDEX": starts a batch
    Alter,       // "ALTER TABLE" without "DROP CONSTRAINT": starts a batch
    View,        // "CREATE" and "VIEW": starts a batch
    Procedure,   // "CREATE" and "PROC": starts a batch
    Insert,      // "INSERT": runs alone
};
LineRule lineRule(const QString& line);
inline bool startsBatch(LineRule r) { return r != LineRule::None && r != LineRule::Insert; }

// The folder of an engine's script under sql/ ("sqlite", "postgresql").
QString engineFolder(ado::Engine e);

// The part made from the schema's declarations and the basic rows, for
// one engine; lines end with CR LF.
QString rendered(ado::Engine e);

// A text with every line end (LF, CR LF or CR) made CR LF.
QString withCrLf(const QString& text);

} // namespace server::script
