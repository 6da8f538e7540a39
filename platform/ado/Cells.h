#pragma once

// The cells of a recordset, kept by column: whole numbers, amounts and
// dates as plain numbers, texts in one character buffer per column, NULL
// as a bit. A column whose values do not all share one such form keeps
// them as QVariant.

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <vector>

namespace ado::detail {

// A growing array of plain values. Below 1 MiB it lives on the heap and
// grows by realloc; the growth that reaches 1 MiB copies it once into pages
// of its own, which grow from then on by mremap (the kernel moves the pages,
// the values are not copied again). Shrunk below 1 MiB, it is copied back
// to the heap.
template <typename T>
class PlainBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PlainBuffer() = default;
    ~PlainBuffer() { release(); }
    PlainBuffer(const PlainBuffer&) = delete;
    PlainBuffer& operator=(const PlainBuffer&) = delete;
    PlainBuffer(PlainBuffer&& o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_)
    {
        o.data_ = nullptr;
        o.size_ = o.cap_ = 0;
    }
    PlainBuffer& operator=(PlainBuffer&& o) noexcept
    {
        if (this != &o) {
            release();
            data_ = o.data_;
            size_ = o.size_;
            cap_ = o.cap_;
            o.data_ = nullptr;
            o.size_ = o.cap_ = 0;
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    const T* data() const { return data_; }
    T* data() { return data_; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& operator[](std::size_t i) { return data_[i]; }

    void push_back(T v)
    {
        if (size_ == cap_)
            grow(size_ + 1);
        data_[size_++] = v;
    }
    void append(const T* v, std::size_t n)
    {
        if (size_ + n > cap_)
            grow(size_ + n);
        if (n > 0)
            std::memcpy(data_ + size_, v, n * sizeof(T));
        size_ += n;
    }
    // Gives back what the growth reserved beyond the values.
    void shrink()
    {
        if (cap_ == size_)
            return;
        if (size_ == 0) {
            release();
            return;
        }
        resize(size_);
    }
    void clear() { release(); }

private:
    static constexpr std::size_t kMapped = std::size_t(1) << 20;   // bytes

    void grow(std::size_t need)
    {
        std::size_t cap = cap_ < 16 ? 16 : cap_ * 2;
        if (cap < need)
            cap = need;
        resize(cap);
    }
    static std::size_t pages(std::size_t bytes)
    {
        const std::size_t page = 4096;
        return (bytes + page - 1) / page * page;
    }
    bool mapped() const { return cap_ * sizeof(T) >= kMapped; }
    void resize(std::size_t cap);
    void release();

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t cap_ = 0;
};

template <typename T>
void PlainBuffer<T>::resize(std::size_t cap)
{
    const bool wasMapped = mapped();
    const std::size_t size = size_ < cap ? size_ : cap;
    std::size_t bytes = cap * sizeof(T);
    const bool toMapped = bytes >= kMapped;
    if (toMapped) {
        bytes = pages(bytes);
        cap = bytes / sizeof(T);
    }
    void* p = nullptr;
    if (toMapped && wasMapped) {
        p = ::mremap(data_, pages(cap_ * sizeof(T)), bytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
    } else if (!toMapped && !wasMapped) {
        p = std::realloc(data_, bytes);
        if (!p)
            throw std::bad_alloc();
    } else {
        p = toMapped ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                     : std::malloc(bytes);
        if (p == MAP_FAILED || !p)
            throw std::bad_alloc();
        if (size > 0)
            std::memcpy(p, data_, size * sizeof(T));
        release();
    }
    if (toMapped) {
        // Large pages, and the new ones taken at once, not one fault each
        // (advice only: an older kernel ignores it).
#ifdef MADV_HUGEPAGE
        ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
        const std::size_t kept = wasMapped ? pages(cap_ * sizeof(T)) : 0;
        if (bytes > kept)
            ::madvise(static_cast<char*>(p) + kept, bytes - kept, MADV_POPULATE_WRITE);
#endif
    }
    data_ = static_cast<T*>(p);
    cap_ = cap;
    size_ = size;
}

template <typename T>
void PlainBuffer<T>::release()
{
    if (mapped())
        ::munmap(data_, pages(cap_ * sizeof(T)));
    else
        std::free(data_);
    data_ = nullptr;
    size_ = cap_ = 0;
}

// One column's cells.
class CellColumn {
public:
    // The form every value of the column has.
    enum class Kind : std::uint8_t {
        Nulls,     // no value yet: every cell NULL
        Int,       // int
        Long,      // qlonglong
        Whole,     // int when it fits, qlonglong beyond (a whole numeric)
        Money,     // money::Money, by fillér
        Date,      // QDate, by day number
        DateTime,  // QDateTime in local time, by milliseconds
        Bool,
        Double,
        Text,      // QString
        General,   // QVariant
    };

    void append(const QVariant& v);
    // A QString value given by its characters.
    void appendText(QStringView t);
    // Ends the filling: gives back the spare room.
    void finish();

    Kind kind() const { return kind_; }
    qsizetype size() const { return qsizetype(count_); }
    bool isNull(qsizetype r) const;
    QVariant value(qsizetype r) const;
    // The characters of a cell of a Text column.
    QStringView text(qsizetype r) const;

private:
    static Kind kindOf(const QVariant& v);
    bool fits(const QVariant& v) const;
    void store(const QVariant& v);
    void setNull();
    void toGeneral();
    void toWhole();

    Kind kind_ = Kind::Nulls;
    std::size_t count_ = 0;
    PlainBuffer<std::uint64_t> nulls_;   // bit set: NULL; empty while there is none
    PlainBuffer<std::int32_t> narrow_;   // Int, Date, Bool
    PlainBuffer<std::int64_t> wide_;     // Long, Whole, Money, DateTime, Double
    PlainBuffer<char16_t> chars_;        // Text
    PlainBuffer<std::uint32_t> ends_;    // Text: end of every cell in chars_
    std::vector<QVariant> general_;
};

class Cells {
public:
    explicit Cells(int columns) : columns_(std::size_t(columns > 0 ? columns : 0)) {}
    int rowCount() const { return columns_.empty() ? rows_ : int(columns_.front().size()); }
    int columnCount() const { return int(columns_.size()); }
    CellColumn& column(int c) { return columns_[std::size_t(c)]; }
    const CellColumn& column(int c) const { return columns_[std::size_t(c)]; }
    // A result without columns still counts its rows.
    void addEmptyRow() { ++rows_; }
    void finish()
    {
        for (CellColumn& c : columns_)
            c.finish();
    }

private:
    std::vector<CellColumn> columns_;
    int rows_ = 0;
};

} // namespace ado::detail
