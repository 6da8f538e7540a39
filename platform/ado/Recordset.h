#pragma once

// The rows a statement or a procedure returns, with their fields, as ADO
// reads them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace ado {

// ADO type codes reported per field.
enum TypeCode : int {
    adSmallInt = 2,
    adInteger = 3,
    adDouble = 5,
    adBoolean = 11,
    adChar = 129,
    adNumeric = 131,
    adDBDate = 133,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
};

struct FieldInfo {
    QString name;
    int type = adVarChar;
    int definedSize = 0;   // characters for text, bytes for numbers
    int precision = 0;     // numeric(p, s)
    int numericScale = 0;
};

class Recordset;

namespace detail {
class Cells;
}

// Values of numeric columns are exact, never double, by the column's scale
// (for an unconstrained numeric, such as an expression on PostgreSQL, the
// most decimals its values carry):
//   scale 0     a whole number (int or qlonglong);
//   scale 1, 2  money::Money (amounts, numeric(18,2)), rounded to the scale
//               half away from zero when a stored value has more decimals;
//   scale > 2   the decimal text at that scale, C locale: a rate
//               numeric(7,3) reads as "12.500", toDouble() of it works.
// A value too large for its form stays decimal text. On SQLite a REAL held
// in a numeric column is taken by its text (15 significant digits), so an
// amount is exact up to 9 999 999 999 999,99: a larger money::Money is
// refused when it is bound, on both engines alike ("Egy szám kívül esik a
// megengedett tartományon."). Expression columns of SQLite have no
// declared type: their REAL values are double; money::Money::fromVariant
// turns one into an amount. The program adds and compares amounts in
// Money, and what it sums in SQL (an asset's balances) it reads back by
// 15 significant digits into Money, a balance being an amount within the
// limit too. An outside SQL client's sum() of amounts on SQLite is a
// double: it shows binary fractions (1000.0000000001588 for 100 000 × 0,01).

// A field of the current row of a recordset.
class Field {
public:
    Field(const Recordset* rs, int index) : rs_(rs), index_(index) {}
    QString name() const;
    int type() const;
    int definedSize() const;
    QVariant value() const;   // null QVariant for SQL NULL
    bool isNull() const;
    QString toString() const { return value().toString(); }

private:
    const Recordset* rs_;
    int index_;
};

// Static client-side recordset: every row is fetched when it is made. The
// cells are kept by column in compact form and handed out as the QVariant
// values above; copies share them.
class Recordset {
public:
    Recordset() = default;
    // A recordset built by hand: each row holds a value per field (a
    // missing one is NULL).
    Recordset(QList<FieldInfo> fields, const QList<QVariantList>& rows);
    // The rows an engine returned (see Fetch.cpp).
    Recordset(std::shared_ptr<const detail::Cells> cells, QList<FieldInfo> fields);

    // The same cells under other descriptions of the fields (as many).
    Recordset withFields(QList<FieldInfo> fields) const;

    int recordCount() const;
    int fieldCount() const { return int(fields_.size()); }
    const QList<FieldInfo>& fields() const { return fields_; }

    // The value of a cell, null QVariant for NULL (and outside the rows
    // or fields).
    QVariant at(int row, int col) const;
    bool isNull(int row, int col) const;
    // Every value of a row.
    QVariantList row(int r) const;
    // The characters of a text cell, read in place (valid while a copy of
    // the recordset lives); false when the field does not keep texts so
    // (then at() gives its value).
    bool textAt(int row, int col, QStringView* out) const;

    bool eof() const { return pos_ >= recordCount() || recordCount() == 0; }
    bool bof() const { return pos_ < 0 || recordCount() == 0; }
    void moveFirst() { pos_ = 0; }
    void moveLast() { pos_ = recordCount() - 1; }
    void moveNext();
    void movePrevious();
    int absolutePosition() const { return pos_; }   // zero-based
    void setAbsolutePosition(int pos) { pos_ = pos; }

    // Index of a field by name, letter case ignored; -1 when there is none.
    int indexOf(const QString& name) const;
    // Field of the current row; throws ado::Error for an unknown name or
    // index, or when there is no current row.
    Field field(int index) const;
    Field field(const QString& name) const;
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    QVariant operator[](const QString& name) const { return value(name); }

private:
    friend class Field;
    void checkRow() const;

    QList<FieldInfo> fields_;
    std::shared_ptr<const detail::Cells> cells_;
    int pos_ = 0;
};

// A recordset written cell by cell: each column's values in row order,
// every column as long as the others when it is finished (ado::Error
// otherwise).
class RecordsetBuilder {
public:
    explicit RecordsetBuilder(QList<FieldInfo> fields);
    void append(int col, const QVariant& value);
    // A text cell (as a QString value), from characters read elsewhere.
    void appendText(int col, QStringView text);
    Recordset finish();

private:
    QList<FieldInfo> fields_;
    std::shared_ptr<detail::Cells> cells_;
};

} // namespace ado
