#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace flexgrid {

// The cell texts of a grid, kept compactly: one block per row holding the
// end offsets of its cells and then their characters one after the other,
// one byte each while every character of the row is Latin-1, two bytes
// otherwise. A row whose cells are all empty holds no block. A large grid
// thus costs little more than its characters; a cell is read as a new
// QString and written by rebuilding its row's block.
class RowTexts {
public:
    RowTexts() = default;
    RowTexts(int rows, int cols);
    ~RowTexts();
    RowTexts(RowTexts&& o) noexcept;
    RowTexts& operator=(RowTexts&& o) noexcept;
    RowTexts(const RowTexts&) = delete;
    RowTexts& operator=(const RowTexts&) = delete;

    int rows() const { return int(rows_.size()); }
    int cols() const { return cols_; }

    QString text(int r, int c) const;
    // The same text into out, whose characters are reused when it holds
    // them alone: a walk over many cells allocates once.
    void read(int r, int c, QString& out) const;
    qsizetype length(int r, int c) const;
    void setText(int r, int c, QStringView t);
    // Writes every cell of row r: texts holds cols() of them.
    void setRow(int r, const QString* texts);
    void setRow(int r, const QStringView* texts);

    // Keeps the texts of the rows and columns both sizes share.
    void resize(int rows, int cols);
    void clear(int rows, int cols);
    // Empty rows before row at (at == rows() appends).
    void insertRows(int at, int count);
    void removeRows(int at, int count);
    // Row r moves to newIndex[r]; newIndex is a permutation of the rows.
    void permute(const std::vector<int>& newIndex);

private:
    template <typename Text>
    void setRowOf(int r, const Text* texts);

    // A cell's characters, Latin-1 bytes or UTF-16.
    struct Part {
        const void* data = nullptr;
        qsizetype size = 0;
        bool wide = false;
    };
    class PartBuffer;
    std::uint8_t* build(const Part* parts, int count) const;
    Part part(const std::uint8_t* block, int c) const;

    std::vector<std::uint8_t*> rows_;
    int cols_ = 0;
};

} // namespace flexgrid
