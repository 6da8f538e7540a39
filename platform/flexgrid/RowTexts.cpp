/*
 * Keeps a grid's cell texts as one malloc'd block per row, owned by rows_ and freed whenever a row
 * is replaced, removed, resized away or the object dies. Reads go through part(), which finds a
 * cell's slice from the end offsets. A write first tries replaceInPlace on the existing block;
 * otherwise the row's cells are gathered as Parts pointing into the old block, build() copies them
 * into a new block, and only then is the old one freed. Because the offset table has one entry per
 * column, every block is tied to cols_, and resize rebuilds all blocks when that count changes.
 */
#include "RowTexts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace flexgrid {

// Block: a flags byte (1 two-byte characters, 2 four-byte offsets) and
// three spare bytes, the end offset of every cell in characters, then the
// characters.
namespace {

constexpr std::uint8_t kWide = 1;
constexpr std::uint8_t kLongOffsets = 2;
// Header size: the flags byte plus three spare bytes, so the offset table starts at byte 4.
constexpr std::size_t kHead = 4;

std::size_t offsetSize(std::uint8_t flags) { return flags & kLongOffsets ? 4 : 2; }

// Returns the exclusive end, in characters, of cell c. memcpy is used because the offsets may sit
// at any alignment within the block.
std::uint32_t endOf(const std::uint8_t* b, int c)
{
    if (b[0] & kLongOffsets) {
        std::uint32_t v;
        std::memcpy(&v, b + kHead + std::size_t(c) * 4, 4);
        return v;
    }
    std::uint16_t v;
    std::memcpy(&v, b + kHead + std::size_t(c) * 2, 2);
    return v;
}

// A cell changed in a row whose characters can hold the new text: the
// block is resized and its tail moved, the other cells are not copied one
// by one. False when the row has to be built again.
bool replaceInPlace(std::uint8_t*& slot, int cols, int c, QStringView t)
{
    std::uint8_t* b = slot;
    const std::uint8_t flags = b[0];
    const bool wide = flags & kWide;
    // A narrow row cannot hold a character above 0xFF, so it is rebuilt as wide. A wide row stays
    // wide here even when the new text is Latin-1.
    if (!wide && std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.unicode() > 0xFF; }))
        return false;
    const std::uint32_t total = endOf(b, cols - 1);
    const std::uint32_t from = c == 0 ? 0 : endOf(b, c - 1);
    const std::uint32_t to = endOf(b, c);
    // Example: a cell spanning 3..7 (4 characters) replaced by "ab" gives delta -2.
    const std::int64_t delta = std::int64_t(t.size()) - std::int64_t(to - from);
    const std::int64_t newTotal = std::int64_t(total) + delta;
    // A row left with no characters goes back to build(), which returns no block for it. Short
    // offsets stop at 65535, so a larger total is rebuilt with four-byte offsets.
    if (newTotal <= 0 || (!(flags & kLongOffsets) && newTotal > 0xFFFF))
        return false;
    const std::size_t w = wide ? 2 : 1;
    const std::size_t head = kHead + std::size_t(cols) * offsetSize(flags);
    // The block only grows. When the text shrinks, the spare bytes stay allocated at the end.
    if (delta > 0) {
        auto* grown = static_cast<std::uint8_t*>(std::realloc(b, head + std::size_t(newTotal) * w));
        if (!grown)
            throw std::bad_alloc();
        slot = b = grown;
    }
    std::uint8_t* chars = b + head;
    // The tail moves before the new characters are written, and memmove handles the overlap in
    // both directions.
    std::memmove(chars + (std::size_t(to) + std::size_t(delta)) * w, chars + std::size_t(to) * w,
                 std::size_t(total - to) * w);
    std::uint8_t* out = chars + std::size_t(from) * w;
    const char16_t* in = reinterpret_cast<const char16_t*>(t.utf16());
    if (!wide)
        for (qsizetype i = 0; i < t.size(); ++i)
            out[i] = std::uint8_t(in[i]);
    else if (!t.isEmpty())   // a null text has no characters to copy from
        std::memcpy(out, in, std::size_t(t.size()) * 2);
    // Only the ends from cell c onward shift. Example: ends [3,7,10], c = 1, delta -2 become
    // [3,5,8].
    for (int k = c; k < cols && delta != 0; ++k) {
        const std::uint32_t e = std::uint32_t(std::int64_t(endOf(b, k)) + delta);
        if (flags & kLongOffsets)
            std::memcpy(b + kHead + std::size_t(k) * 4, &e, 4);
        else {
            const std::uint16_t e16 = std::uint16_t(e);
            std::memcpy(b + kHead + std::size_t(k) * 2, &e16, 2);
        }
    }
    return true;
}

} // namespace

// The parts of one row: on the stack for the usual widths.
class RowTexts::PartBuffer {
public:
    explicit PartBuffer(int n)
    {
        // Up to 32 columns use the inline array, with no allocation.
        if (n > kStack)
            heap_.resize(std::size_t(n));
    }
    Part* data() { return heap_.empty() ? stack_ : heap_.data(); }

private:
    static constexpr int kStack = 32;
    Part stack_[kStack];
    std::vector<Part> heap_;
};

// Negative sizes become 0; every row starts with no block, that is, empty.
RowTexts::RowTexts(int rows, int cols) : rows_(std::size_t(std::max(0, rows)), nullptr), cols_(std::max(0, cols)) {}

RowTexts::~RowTexts()
{
    for (std::uint8_t* b : rows_)
        std::free(b);
}

RowTexts::RowTexts(RowTexts&& o) noexcept : rows_(std::move(o.rows_)), cols_(o.cols_)
{
    // Cleared so that the moved-from object's destructor frees none of the blocks now owned here.
    o.rows_.clear();
}

RowTexts& RowTexts::operator=(RowTexts&& o) noexcept
{
    if (this != &o) {
        for (std::uint8_t* b : rows_)
            std::free(b);
        rows_ = std::move(o.rows_);
        cols_ = o.cols_;
        o.rows_.clear();
    }
    return *this;
}

RowTexts::Part RowTexts::part(const std::uint8_t* b, int c) const
{
    // A row with no block reads as an empty cell with null data.
    if (!b)
        return {};
    const std::uint32_t from = c == 0 ? 0 : endOf(b, c - 1);
    const std::uint32_t to = endOf(b, c);
    // The characters follow the offset table, whose size depends on cols_, so the block must have
    // been built for the current column count.
    const std::uint8_t* chars = b + kHead + std::size_t(cols_) * offsetSize(b[0]);
    const bool wide = b[0] & kWide;
    // The Part points into the block and stays valid only until that block is rebuilt or freed.
    return {chars + std::size_t(from) * (wide ? 2 : 1), qsizetype(to - from), wide};
}

std::uint8_t* RowTexts::build(const Part* parts, int count) const
{
    std::size_t total = 0;
    bool wide = false;
    for (int c = 0; c < count; ++c) {
        total += std::size_t(parts[c].size);
        // Once one character above 0xFF is found, the scan stops. A wide Part holding only Latin-1
        // characters leaves the block narrow: setText("abc") stores one byte per character.
        if (parts[c].wide && !wide) {
            const auto* u = static_cast<const char16_t*>(parts[c].data);
            wide = std::any_of(u, u + parts[c].size, [](char16_t ch) { return ch > 0xFF; });
        }
    }
    // A row whose cells are all empty gets no block.
    if (total == 0)
        return nullptr;
    // Four-byte offsets are chosen when the total exceeds what a two-byte end offset can hold
    // (0xFFFF).
    const std::uint8_t flags = std::uint8_t((wide ? kWide : 0) | (total > 0xFFFF ? kLongOffsets : 0));
    const std::size_t offsets = std::size_t(cols_) * offsetSize(flags);
    auto* b = static_cast<std::uint8_t*>(std::malloc(kHead + offsets + total * (wide ? 2 : 1)));
    if (!b)
        throw std::bad_alloc();
    b[0] = flags;
    b[1] = b[2] = b[3] = 0;
    std::uint8_t* out = b + kHead + offsets;
    std::uint32_t end = 0;
    for (int c = 0; c < cols_; ++c) {
        // Cells past count are written as empty, so a short parts array still fills every column.
        const Part p = c < count ? parts[c] : Part{};
        if (wide) {
            if (p.wide) {
                if (p.size > 0)   // an empty part may have no characters at all
                    std::memcpy(out, p.data, std::size_t(p.size) * 2);
            } else {
                for (qsizetype i = 0; i < p.size; ++i) {
                    const char16_t ch = static_cast<const std::uint8_t*>(p.data)[i];
                    std::memcpy(out + i * 2, &ch, 2);
                }
            }
            out += p.size * 2;
        } else {
            if (p.wide) {
                const auto* u = static_cast<const char16_t*>(p.data);
                // This branch runs only when no part has a character above 0xFF, so each character
                // fits in a byte.
                for (qsizetype i = 0; i < p.size; ++i)
                    out[i] = std::uint8_t(u[i]);
            } else if (p.size > 0) {
                std::memcpy(out, p.data, std::size_t(p.size));
            }
            out += p.size;
        }
        end += std::uint32_t(p.size);
        if (flags & kLongOffsets)
            std::memcpy(b + kHead + std::size_t(c) * 4, &end, 4);
        else {
            const std::uint16_t e = std::uint16_t(end);
            std::memcpy(b + kHead + std::size_t(c) * 2, &e, 2);
        }
    }
    return b;
}

QString RowTexts::text(int r, int c) const
{
    // r and c are not checked; they must be in range.
    const Part p = part(rows_[std::size_t(r)], c);
    if (p.size == 0)
        return QString();
    if (p.wide)
        return QString(static_cast<const QChar*>(p.data), p.size);
    // Each stored byte is the Latin-1 character itself.
    return QString::fromLatin1(static_cast<const char*>(p.data), p.size);
}

void RowTexts::read(int r, int c, QString& out) const
{
    const Part p = part(rows_[std::size_t(r)], c);
    // Resizing first lets out keep its storage when it holds it alone.
    out.resize(p.size);
    if (p.size == 0)
        return;
    QChar* d = out.data();
    if (p.wide) {
        std::memcpy(static_cast<void*>(d), p.data, std::size_t(p.size) * 2);
    } else {
        const auto* s = static_cast<const std::uint8_t*>(p.data);
        for (qsizetype i = 0; i < p.size; ++i)
            d[i] = QChar(char16_t(s[i]));
    }
}

qsizetype RowTexts::length(int r, int c) const
{
    return part(rows_[std::size_t(r)], c).size;
}

void RowTexts::setText(int r, int c, QStringView t)
{
    std::uint8_t*& slot = rows_[std::size_t(r)];
    // Writing an empty text into an empty row changes nothing.
    if (!slot && t.isEmpty())
        return;
    if (slot && replaceInPlace(slot, cols_, c, t))
        return;
    PartBuffer buf(cols_);
    Part* parts = buf.data();
    // Parts point into the old block, which is freed only after build() has copied them. If
    // build() throws, the row keeps its old block.
    for (int i = 0; i < cols_; ++i)
        parts[i] = part(slot, i);
    // The new text is passed as wide; build() narrows the row if no character exceeds 0xFF.
    parts[c] = {t.utf16(), t.size(), true};
    std::uint8_t* b = build(parts, cols_);
    std::free(slot);
    slot = b;
}

void RowTexts::setRow(int r, const QString* texts)
{
    setRowOf(r, texts);
}

void RowTexts::setRow(int r, const QStringView* texts)
{
    setRowOf(r, texts);
}

// Works for QString and QStringView alike, through utf16() and size(); texts must hold cols_
// entries.
template <typename Text>
void RowTexts::setRowOf(int r, const Text* texts)
{
    PartBuffer buf(cols_);
    Part* parts = buf.data();
    for (int i = 0; i < cols_; ++i)
        parts[i] = {texts[i].utf16(), texts[i].size(), true};
    std::uint8_t* b = build(parts, cols_);
    std::uint8_t*& slot = rows_[std::size_t(r)];
    // The old block is freed only after the new one is built.
    std::free(slot);
    slot = b;
}

void RowTexts::resize(int rows, int cols)
{
    rows = std::max(0, rows);
    cols = std::max(0, cols);
    // Rows beyond the new count are freed before the vector drops their pointers.
    for (std::size_t r = std::size_t(rows); r < rows_.size(); ++r)
        std::free(rows_[r]);
    rows_.resize(std::size_t(rows), nullptr);
    // With the same column count the blocks' layout still holds, so no rebuild is needed.
    if (cols == cols_)
        return;
    // Every block is laid out for its column count: rebuild them.
    RowTexts out(rows, cols);
    PartBuffer buf(cols);
    Part* parts = buf.data();
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* b = rows_[std::size_t(r)];
        if (!b)
            continue;
        for (int c = 0; c < cols; ++c)
            parts[c] = c < cols_ ? part(b, c) : Part{};
        out.rows_[std::size_t(r)] = out.build(parts, cols);
    }
    *this = std::move(out);
}

void RowTexts::clear(int rows, int cols)
{
    *this = RowTexts(rows, cols);
}

void RowTexts::insertRows(int at, int count)
{
    // New rows hold no block, so they read as empty; at may equal rows().
    rows_.insert(rows_.begin() + at, std::size_t(count), nullptr);
}

void RowTexts::removeRows(int at, int count)
{
    // Blocks are freed before erase drops their pointers.
    for (int r = at; r < at + count; ++r)
        std::free(rows_[std::size_t(r)]);
    rows_.erase(rows_.begin() + at, rows_.begin() + at + count);
}

void RowTexts::permute(const std::vector<int>& newIndex)
{
    // Only pointers move, no block is copied. newIndex needs one entry per row, each naming a
    // distinct row.
    std::vector<std::uint8_t*> moved(rows_.size(), nullptr);
    for (std::size_t r = 0; r < rows_.size(); ++r)
        moved[std::size_t(newIndex[r])] = rows_[r];
    rows_ = std::move(moved);
}

} // namespace flexgrid
