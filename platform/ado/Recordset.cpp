// The static recordset: every row read, moved through by position.

#include "Recordset.h"

#include "Cells.h"
#include "Error.h"

#include "platform/money/Money.h"

#include <QDate>
#include <QDateTime>
#include <bit>
#include <limits>

namespace ado {
namespace detail {

namespace {

bool isMoneyType(int typeId)
{
    // The Money type's id is looked up once and kept.
    static const int moneyType = qMetaTypeId<money::Money>();
    return typeId == moneyType;
}

bool fitsInt(qlonglong n)
{
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

// The text a QString value holds, read in place.
const QString& textOf(const QVariant& v)
{
    // Valid only when v holds a QString; every caller checks the type id first.
    return *static_cast<const QString*>(v.constData());
}

// The Julian day must fit the 32-bit store; other dates are kept as general values.
bool plainDate(const QDate& d)
{
    return d.isValid() && fitsInt(d.toJulianDay());
}

// Only local times are packed, since they are read back through fromMSecsSinceEpoch as local time;
// a UTC or offset time would lose its time spec.
bool plainDateTime(const QDateTime& dt)
{
    return dt.isValid() && dt.timeSpec() == Qt::LocalTime;
}

} // namespace

// The first non-null value of a column chooses its packed form.
CellColumn::Kind CellColumn::kindOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
        return Kind::Int;
    case QMetaType::LongLong:
        return Kind::Long;
    case QMetaType::QDate:
        return plainDate(v.toDate()) ? Kind::Date : Kind::General;
    case QMetaType::QDateTime:
        return plainDateTime(v.toDateTime()) ? Kind::DateTime : Kind::General;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Double:
        return Kind::Double;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return isMoneyType(v.typeId()) ? Kind::Money : Kind::General;
    }
}

// Whether v can be stored in the current form unchanged. A Whole column takes a LongLong only
// outside int range, because value() would give an in-range one back as int. A Text value must
// keep the total character count within the 32-bit end offsets.
bool CellColumn::fits(const QVariant& v) const
{
    const int t = v.typeId();
    switch (kind_) {
    case Kind::Nulls:
        return false;
    case Kind::Int:
        return t == QMetaType::Int;
    case Kind::Long:
        return t == QMetaType::LongLong;
    case Kind::Whole:
        return t == QMetaType::Int || (t == QMetaType::LongLong && !fitsInt(v.toLongLong()));
    case Kind::Money:
        return isMoneyType(t);
    case Kind::Date:
        return t == QMetaType::QDate && plainDate(v.toDate());
    case Kind::DateTime:
        return t == QMetaType::QDateTime && plainDateTime(v.toDateTime());
    case Kind::Bool:
        return t == QMetaType::Bool;
    case Kind::Double:
        return t == QMetaType::Double;
    case Kind::Text:
        return t == QMetaType::QString
               && chars_.size() + std::size_t(textOf(v).size()) <= std::numeric_limits<std::uint32_t>::max();
    case Kind::General:
        return true;
    }
    return false;
}

void CellColumn::append(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        setNull();
        return;
    }
    // Example: three nulls and then the int 5. count_ drops to 0, the kind becomes Int, setNull
    // runs three times and pushes three zeros, and then 5 is stored, so count_ is 4.
    if (kind_ == Kind::Nulls) {
        // The cells before were NULL: their places in the new form.
        const std::size_t before = count_;
        count_ = 0;
        kind_ = kindOf(v);
        for (std::size_t i = 0; i < before; ++i)
            setNull();
    } else if (!fits(v)) {
        // An Int column that meets a LongLong beyond int range widens to Whole and keeps its
        // values: [1, 2] plus 5000000000 reads back as 1, 2 as int and the last as qlonglong. Any
        // other mismatch turns the column into general values.
        if (kind_ == Kind::Int && v.typeId() == QMetaType::LongLong && !fitsInt(v.toLongLong()))
            toWhole();
        else
            toGeneral();
        if (!fits(v))
            toGeneral();
    }
    store(v);
    ++count_;
}

void CellColumn::appendText(QStringView t)
{
    // The quick path copies the characters without building a QVariant. Otherwise the text goes
    // through append(), which may change the column's form.
    if (kind_ == Kind::Text && chars_.size() + std::size_t(t.size()) <= std::numeric_limits<std::uint32_t>::max()) {
        chars_.append(reinterpret_cast<const char16_t*>(t.utf16()), std::size_t(t.size()));
        ends_.push_back(std::uint32_t(chars_.size()));
        ++count_;
        return;
    }
    append(QVariant(t.toString()));
}

// Stores into the buffer of the current form; the caller counts the row. Doubles are kept bit for
// bit, so NaN and signed zero come back unchanged. For text, ends_ holds each row's end offset in
// chars_.
void CellColumn::store(const QVariant& v)
{
    switch (kind_) {
    case Kind::Nulls:
        break;
    case Kind::Int:
    case Kind::Bool:
        narrow_.push_back(kind_ == Kind::Bool ? std::int32_t(v.toBool()) : std::int32_t(v.toInt()));
        break;
    case Kind::Date:
        narrow_.push_back(std::int32_t(v.toDate().toJulianDay()));
        break;
    case Kind::Long:
    case Kind::Whole:
        wide_.push_back(v.toLongLong());
        break;
    case Kind::Money:
        wide_.push_back(v.value<money::Money>().filler());
        break;
    case Kind::DateTime:
        wide_.push_back(v.toDateTime().toMSecsSinceEpoch());
        break;
    case Kind::Double:
        wide_.push_back(std::bit_cast<std::int64_t>(v.toDouble()));
        break;
    case Kind::Text: {
        const QString& s = textOf(v);
        chars_.append(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
        ends_.push_back(std::uint32_t(chars_.size()));
        break;
    }
    case Kind::General:
        general_.push_back(v);
        break;
    }
}

// Sets bit r of the null bitmap (row 70 is word 1, bit 6) and pushes a placeholder, so row r keeps
// its index in the buffers. A text placeholder repeats the last end, which gives an empty span.
void CellColumn::setNull()
{
    const std::size_t r = count_;
    while (nulls_.size() <= r / 64)
        nulls_.push_back(0);
    nulls_[r / 64] |= std::uint64_t(1) << (r % 64);
    switch (kind_) {
    case Kind::Nulls:
        break;
    case Kind::Int:
    case Kind::Bool:
    case Kind::Date:
        narrow_.push_back(0);
        break;
    case Kind::Long:
    case Kind::Whole:
    case Kind::Money:
    case Kind::DateTime:
    case Kind::Double:
        wide_.push_back(0);
        break;
    case Kind::Text:
        ends_.push_back(std::uint32_t(chars_.size()));
        break;
    case Kind::General:
        general_.push_back(QVariant());
        break;
    }
    ++count_;
}

// The row positions stay the same, so the null bitmap needs no change.
void CellColumn::toWhole()
{
    PlainBuffer<std::int64_t> wide;
    for (std::size_t i = 0; i < narrow_.size(); ++i)
        wide.push_back(narrow_[i]);
    wide_ = std::move(wide);
    narrow_.clear();
    kind_ = Kind::Whole;
}

// value() must read every cell while kind_ and the buffers still hold the old form, so the copy
// comes before the buffers are cleared. Null cells come back as invalid QVariants, and the bitmap
// is kept.
void CellColumn::toGeneral()
{
    std::vector<QVariant> general;
    general.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i)
        general.push_back(value(qsizetype(i)));
    general_ = std::move(general);
    narrow_.clear();
    wide_.clear();
    chars_.clear();
    ends_.clear();
    kind_ = Kind::General;
}

// Frees spare capacity once no more rows are appended.
void CellColumn::finish()
{
    nulls_.shrink();
    narrow_.shrink();
    wide_.shrink();
    chars_.shrink();
    ends_.shrink();
    general_.shrink_to_fit();
}

bool CellColumn::isNull(qsizetype r) const
{
    const std::size_t i = std::size_t(r);
    // The bitmap grows only when a null is set, so rows beyond its words are not null.
    return i / 64 < nulls_.size() && (nulls_[i / 64] >> (i % 64) & 1);
}

// Row r spans from the previous end to its own: with ends_ [3, 3, 8], row 1 is empty and row 2 is
// characters 3 to 8. Only for Text columns and rows below count_.
QStringView CellColumn::text(qsizetype r) const
{
    const std::size_t i = std::size_t(r);
    const std::uint32_t from = i == 0 ? 0 : ends_[i - 1];
    return QStringView(chars_.data() + from, qsizetype(ends_[i] - from));
}

QVariant CellColumn::value(qsizetype r) const
{
    if (r < 0 || std::size_t(r) >= count_ || isNull(r))
        return QVariant();
    const std::size_t i = std::size_t(r);
    switch (kind_) {
    case Kind::Nulls:
        return QVariant();
    case Kind::Int:
        return QVariant(int(narrow_[i]));
    case Kind::Long:
        return QVariant(qlonglong(wide_[i]));
    case Kind::Whole:
        // Values in int range come back as int, as they came in.
        return fitsInt(wide_[i]) ? QVariant(int(wide_[i])) : QVariant(qlonglong(wide_[i]));
    case Kind::Money:
        return QVariant::fromValue(money::Money::fromFiller(wide_[i]));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(narrow_[i]));
    case Kind::DateTime:
        return QVariant(QDateTime::fromMSecsSinceEpoch(wide_[i]));
    case Kind::Bool:
        return QVariant(narrow_[i] != 0);
    case Kind::Double:
        return QVariant(std::bit_cast<double>(wide_[i]));
    case Kind::Text: {
        const QStringView t = text(r);
        // An empty cell gives a non-null empty string, so it stays distinct from NULL.
        return QVariant(t.isEmpty() ? QStringLiteral("") : t.toString());
    }
    case Kind::General:
        return general_[i];
    }
    return QVariant();
}

} // namespace detail

Recordset::Recordset(QList<FieldInfo> fields, const QList<QVariantList>& rows) : fields_(std::move(fields))
{
    auto cells = std::make_shared<detail::Cells>(int(fields_.size()));
    for (const QVariantList& row : rows) {
        // Short rows are padded with NULLs, and values beyond the fields are ignored.
        for (int c = 0; c < cells->columnCount(); ++c)
            cells->column(c).append(c < row.size() ? row.at(c) : QVariant());
        // A row with no columns appends nothing, so addEmptyRow records it instead.
        if (cells->columnCount() == 0)
            cells->addEmptyRow();
    }
    cells->finish();
    cells_ = std::move(cells);
}

// Values are given column by column; every column needs the same count before finish().
RecordsetBuilder::RecordsetBuilder(QList<FieldInfo> fields)
    : fields_(std::move(fields)), cells_(std::make_shared<detail::Cells>(int(fields_.size())))
{
}

void RecordsetBuilder::append(int col, const QVariant& value)
{
    cells_->column(col).append(value);
}

void RecordsetBuilder::appendText(int col, QStringView text)
{
    cells_->column(col).appendText(text);
}

Recordset RecordsetBuilder::finish()
{
    // The rows are counted by the first column: a column of another length
    // would be read past its end.
    for (int c = 1; c < cells_->columnCount(); ++c)
        if (cells_->column(c).size() != cells_->column(0).size())
            throw Error(QStringLiteral("A rekordhalmaz oszlopai nem egyforma hosszúak: a(z) %1. oszlopban %2, "
                                       "az elsőben %3 érték van.")
                            .arg(c + 1)
                            .arg(cells_->column(c).size())
                            .arg(cells_->column(0).size()),
                        QStringLiteral("ado.RecordsetBuilder"));
    cells_->finish();
    Recordset rs(std::move(cells_), std::move(fields_));
    // The cells now belong to the recordset; the builder keeps an empty store with no columns.
    cells_ = std::make_shared<detail::Cells>(0);
    return rs;
}

Recordset::Recordset(std::shared_ptr<const detail::Cells> cells, QList<FieldInfo> fields)
    : fields_(std::move(fields)), cells_(std::move(cells))
{
}

// The rows are shared, not copied, under the new field descriptions; the position is the new
// recordset's default, not this one's.
Recordset Recordset::withFields(QList<FieldInfo> fields) const
{
    Recordset rs;
    rs.fields_ = std::move(fields);
    rs.cells_ = cells_;
    return rs;
}

int Recordset::recordCount() const
{
    // A recordset with no cells has no rows.
    return cells_ ? cells_->rowCount() : 0;
}

QVariant Recordset::at(int row, int col) const
{
    if (!cells_ || col < 0 || col >= cells_->columnCount())
        return QVariant();
    return cells_->column(col).value(row);
}

bool Recordset::isNull(int row, int col) const
{
    // Anything out of range counts as NULL here.
    if (!cells_ || col < 0 || col >= cells_->columnCount() || row < 0 || row >= recordCount())
        return true;
    return cells_->column(col).isNull(row);
}

// An out-of-range row gives an invalid value for each column.
QVariantList Recordset::row(int r) const
{
    QVariantList out;
    const int n = cells_ ? cells_->columnCount() : 0;
    out.reserve(n);
    for (int c = 0; c < n; ++c)
        out.append(cells_->column(c).value(r));
    return out;
}

// Gives a view into the stored characters with no copy, valid while the cells live. False for a
// null cell or a column not packed as text, where value() must be used.
bool Recordset::textAt(int row, int col, QStringView* out) const
{
    if (!cells_ || col < 0 || col >= cells_->columnCount() || row < 0 || row >= recordCount())
        return false;
    const detail::CellColumn& column = cells_->column(col);
    if (column.kind() != detail::CellColumn::Kind::Text || column.isNull(row))
        return false;
    *out = column.text(row);
    return true;
}

void Recordset::moveNext()
{
    // The position stops at recordCount(), one past the last row; with three rows it goes 2 to 3
    // and then stays at 3.
    if (pos_ < recordCount())
        ++pos_;
}

void Recordset::movePrevious()
{
    // The position stops at -1, before the first row.
    if (pos_ >= 0)
        --pos_;
}

int Recordset::indexOf(const QString& name) const
{
    // Names match regardless of case; when two fields share a name, the first one is returned.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Recordset::checkRow() const
{
    if (pos_ < 0 || pos_ >= recordCount())
        throw Error(QStringLiteral("Nincs aktuális rekord: a rekordmutató a rekordhalmaz elején vagy végén áll."),
                    QStringLiteral("ado.Recordset"));
}

Field Recordset::field(int index) const
{
    if (index < 0 || index >= fields_.size())
        throw Error(QStringLiteral("Nincs %1. sorszámú mező a rekordhalmazban.").arg(index),
                    QStringLiteral("ado.Recordset"));
    // The Field points to this recordset, so it must not outlive it.
    return Field(this, index);
}

Field Recordset::field(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Nincs ilyen nevű mező a rekordhalmazban: %1").arg(name),
                    QStringLiteral("ado.Recordset"));
    return Field(this, i);
}

QVariant Recordset::value(int index) const
{
    return field(index).value();
}

QVariant Recordset::value(const QString& name) const
{
    return field(name).value();
}

QString Field::name() const
{
    return rs_->fields_.at(index_).name;
}

int Field::type() const
{
    return rs_->fields_.at(index_).type;
}

int Field::definedSize() const
{
    return rs_->fields_.at(index_).definedSize;
}

QVariant Field::value() const
{
    // The row is checked on each read, so a Field taken earlier reads whichever row is current at
    // that moment.
    rs_->checkRow();
    return rs_->at(rs_->pos_, index_);
}

bool Field::isNull() const
{
    // Unlike Recordset::isNull, this throws when there is no current row.
    return value().isNull();
}

} // namespace ado
