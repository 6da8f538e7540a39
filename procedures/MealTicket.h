#pragma once

#include "platform/server/SchemaTables.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace ado { class Connection; }

// The meal-ticket product's tables and the procedures that fill them: the
// takeover of its older program's dBase files and the client import from a
// workbook. The tables are not part of the asset register's schema: the
// procedures make them when missing, so a database that never used these
// tools has none.
namespace mealticket {

// E_ARFAJTA, e_ugyf, E_PARAM as declared.
const QList<server::schema::Table>& tables();
const server::schema::Table* table(const QString& name);

// The older program's tables, in the order they are taken over; each is
// the file <name>.dbf and becomes the table r_<name>.
const QStringList& dbfTables();

// The import folder the conversion copies the files into and reads them
// from: "kavrunelimport" in the user's data folder.
QString importFolder();

// Makes the declared table when the database has none of that name; true
// when it was made.
bool ensureTable(ado::Connection& cn, const server::schema::Table& t);
// Brings a table up to its declaration: made when missing, missing columns
// and indexes added. Returns what was done, in Hungarian ("" for nothing).
QString upgradeTable(ado::Connection& cn, const server::schema::Table& t);

// The first worksheet of a workbook (.xls or .xlsx, told by content), its
// cells as text row by row from the first row; empty cells are "".
// Numbers read as typed: whole numbers without decimals; a number shown as
// a date or time in the same text for both formats ("2024-03-15",
// "2024-03-15 10:30:00", "10:30:00").
class WorkbookError : public std::runtime_error {
public:
    enum Kind { NotFound, NotWorkbook };
    WorkbookError(Kind kind, const QString& description);
    Kind kind() const { return kind_; }
    QString description() const { return description_; }

private:
    Kind kind_;
    QString description_;
};
struct Worksheet {
    QList<QStringList> rows;
    // Cells (row, column) holding a formula whose result is not read (the
    // binary format's formulas; a formula saved without its result): their
    // text is "", which is not what they show.
    QSet<QPair<int, int>> formulas;
    bool isFormula(int row, int column) const { return formulas.contains({row, column}); }
};
Worksheet readFirstSheet(const QString& path);

// The key texts a failed import's description starts with (the client
// form maps them to its messages).
namespace importerror {
inline constexpr const char* kDuplicate = "Cannot insert duplicate key";
inline constexpr const char* kNoPath = "OLE DB error trace";
inline constexpr const char* kNotFound = "adatbázis-kezelő nem találja";
inline constexpr const char* kFormat = "Could not process object";
inline constexpr const char* kPriceType = "table 'E_ARFAJTA', column 'kod'";
}

} // namespace mealticket
