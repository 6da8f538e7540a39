#pragma once

#include "RowTexts.h"

#include <QHash>
#include <QKeyEvent>
#include <QTableView>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ado {
class Recordset;
struct FieldInfo;
}

// The hierarchical flex grid: rows and columns indexed from 0, the fixed
// ones first, sizes in twips and colours as Windows colour values
// (0x00BBGGRR, or 0x80000000 + a system colour index). Fixed rows and
// columns are ordinary cells that stay in place while the rest scrolls.
// The grid never edits a cell itself; the events carry their Windows codes.
namespace flexgrid {

// A refused grid operation (row or column out of range, removing the only
// data row); number is the grid's error number.
class GridError : public std::runtime_error {
public:
    GridError(const QString& description, int number);
    QString description() const { return description_; }
    int number() const { return number_; }

private:
    QString description_;
    int number_;
};

// Windows colour values.
constexpr quint32 rgb(int r, int g, int b) { return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16); }
constexpr quint32 systemColour(int index) { return 0x80000000u + quint32(index); }
constexpr quint32 kButtonFace = systemColour(15);
constexpr quint32 kButtonShadow = systemColour(16);
constexpr quint32 kButtonText = systemColour(18);
constexpr quint32 kLight3D = systemColour(22);
constexpr quint32 kInfoBackground = systemColour(24);
constexpr quint32 kWindow = systemColour(5);
constexpr quint32 kWindowText = systemColour(8);
// A colour value painted with the palette's colour for system colours.
QColor toColor(quint32 value, const QPalette& palette);

// Cell text of a value: NULL "", whole numbers plain, other numbers in
// their shortest form with the locale's decimal character and no
// grouping, dates yyyy.mm.dd, moments yyyy.mm.dd hh:mm:ss.
QString valueText(const QVariant& value, const QLocale& locale);
QString valueText(const QVariant& value);

// Windows key codes: the shift state (1 Shift, 2 Ctrl, 4 Alt added
// together) and a key's virtual-key code, 0 for keys without one here.
qint16 shiftState(Qt::KeyboardModifiers m);
qint16 virtualKey(const QKeyEvent* ev);

// Alignments (ColAlignment, ColAlignmentFixed).
enum Alignment { flexAlignLeftCenter = 1, flexAlignCenterCenter = 4, flexAlignRightCenter = 7, flexAlignGeneral = 9 };

class FlexGridModel;

class FlexGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(int Rows READ Rows WRITE setRows)
    Q_PROPERTY(int Cols READ Cols WRITE setCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE setFixedRows)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE setFixedCols)
    Q_PROPERTY(int Row READ Row WRITE setRow)
    Q_PROPERTY(int Col READ Col WRITE setCol)
    Q_PROPERTY(int RowSel READ RowSel WRITE setRowSel)
    Q_PROPERTY(int ColSel READ ColSel WRITE setColSel)
    Q_PROPERTY(int TopRow READ TopRow WRITE setTopRow)
    Q_PROPERTY(int LeftCol READ LeftCol WRITE setLeftCol)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QString Tag READ Tag WRITE setTag)
    Q_PROPERTY(bool Redraw READ Redraw WRITE setRedraw)
    Q_PROPERTY(int HighLight READ HighLight WRITE setHighLight)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(quint32 BackColorFixed READ BackColorFixed WRITE setBackColorFixed)
    Q_PROPERTY(quint32 ForeColorFixed READ ForeColorFixed WRITE setForeColorFixed)
    Q_PROPERTY(quint32 CellBackColor READ CellBackColor WRITE setCellBackColor)
    Q_PROPERTY(quint32 CellForeColor READ CellForeColor WRITE setCellForeColor)
    Q_PROPERTY(bool CellFontBold READ CellFontBold WRITE setCellFontBold)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(int MouseRow READ MouseRow)
    Q_PROPERTY(int MouseCol READ MouseCol)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(int RowHeightMin READ RowHeightMin WRITE setRowHeightMin)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)
    Q_PROPERTY(int Left READ Left WRITE setLeft)
    Q_PROPERTY(int Top READ Top WRITE setTop)
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(int Height READ Height WRITE setHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    int Rows() const { return rows_; }
    void setRows(int n);
    int Cols() const { return cols_; }
    void setCols(int n);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);

    // The current cell. Writes in code raise no RowColChange.
    int Row() const { return row_; }
    void setRow(int r);
    int Col() const { return col_; }
    void setCol(int c);
    int RowSel() const { return rowSel_; }
    void setRowSel(int r);
    int ColSel() const { return colSel_; }
    void setColSel(int c);
    int TopRow() const;
    void setTopRow(int r);
    int LeftCol() const;
    void setLeftCol(int c);

    Q_INVOKABLE QString TextMatrix(int r, int c) const;
    void setTextMatrix(int r, int c, const QString& text);
    // TextMatrix(r, c) into a buffer kept by the caller across a walk.
    void readTextMatrix(int r, int c, QString& into) const;
    Q_INVOKABLE void TextMatrix(int r, int c, const QVariant& value) { setTextMatrix(r, c, valueText(value)); }
    QString Text() const { return TextMatrix(row_, col_); }
    void setText(const QString& t) { setTextMatrix(row_, col_, t); }

    // Twips; 0 hides. Reading gives what was written.
    Q_INVOKABLE int ColWidth(int c) const;
    void setColWidth(int c, int twips);
    Q_INVOKABLE void ColWidth(int c, int twips) { setColWidth(c, twips); }
    Q_INVOKABLE int RowHeight(int r) const;
    void setRowHeight(int r, int twips);
    Q_INVOKABLE void RowHeight(int r, int twips) { setRowHeight(r, twips); }
    Q_INVOKABLE int ColAlignment(int c) const;
    void setColAlignment(int c, int a);
    Q_INVOKABLE void ColAlignment(int c, int a) { setColAlignment(c, a); }
    Q_INVOKABLE int ColAlignmentFixed(int c) const;
    void setColAlignmentFixed(int c, int a);
    Q_INVOKABLE void ColAlignmentFixed(int c, int a) { setColAlignmentFixed(c, a); }
    // Twips from the grid's top (left) edge; negative when scrolled past.
    Q_INVOKABLE int RowPos(int r) const;
    Q_INVOKABLE int ColPos(int c) const;
    Q_INVOKABLE bool RowIsVisible(int r) const;
    Q_INVOKABLE bool ColIsVisible(int c) const;
    // Cells are never merged here.
    Q_INVOKABLE bool MergeCol(int c) const;
    // Removes a row; the only data row cannot be removed.
    Q_INVOKABLE void RemoveItem(int r);
    // Inserts an empty row before row r (r = Rows appends).
    Q_INVOKABLE void AddItem(const QString& item, int r);

    // Sorts the data rows by the columns Col..ColSel (either order) while
    // Row is 0; otherwise nothing. Modes: 1, 3 numbers ascending, 2, 4
    // descending (texts that are not numbers after every number, in text
    // order, both ways); 5 text ascending ignoring case, 6 descending
    // ignoring case; 7 text ascending, 8 descending (Hungarian order).
    // Stable; whole rows move with their look and height.
    Q_INVOKABLE void Sort(int mode);
    // The characters numbers are read with when sorting.
    void setNumberCharacters(const QString& decimal, const QString& group);

    // The current cell's look.
    quint32 CellBackColor() const { return cellBackColor(row_, col_); }
    void setCellBackColor(quint32 v) { setCellBackColor(row_, col_, v); }
    quint32 CellForeColor() const { return cellForeColor(row_, col_); }
    void setCellForeColor(quint32 v) { setCellForeColor(row_, col_, v); }
    bool CellFontBold() const { return cellFontBold(row_, col_); }
    void setCellFontBold(bool b) { setCellFontBold(row_, col_, b); }
    // Any cell's look by index; a cell of the default look stores nothing.
    quint32 cellBackColor(int r, int c) const;
    void setCellBackColor(int r, int c, quint32 v);
    quint32 cellForeColor(int r, int c) const;
    void setCellForeColor(int r, int c, quint32 v);
    bool cellFontBold(int r, int c) const;
    void setCellFontBold(int r, int c, bool b);
    // Cells with a look of their own (for tests and benchmarks).
    int styledCellCount() const { return int(attrs_.size()); }

    quint32 BackColor() const { return backColor_; }
    void setBackColor(quint32 v);
    quint32 ForeColor() const { return foreColor_; }
    void setForeColor(quint32 v);
    quint32 BackColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(quint32 v);
    quint32 ForeColorFixed() const { return foreColorFixed_; }
    void setForeColorFixed(quint32 v);
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool b);

    bool Redraw() const { return redraw_; }
    void setRedraw(bool on);
    // 0 never, 1 always, 2 with the focus: the selection's highlight.
    int HighLight() const { return highLight_; }
    void setHighLight(int h);
    QString Tag() const { return tag_; }
    void setTag(const QString& t) { tag_ = t; }
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int p);
    int RowHeightMin() const { return rowHeightMin_; }
    void setRowHeightMin(int twips);
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool w);

    // The control's place in its container, twips.
    int Left() const;
    void setLeft(int twips);
    int Top() const;
    void setTop(int twips);
    int Width() const;
    void setWidth(int twips);
    int Height() const;
    void setHeight(int twips);
    bool Visible() const { return isVisible(); }

    // Copies the rows of a recordset: Cols = fields, one fixed row with the
    // field names, one data row per record.
    void bind(const ado::Recordset& rs);
    // The same, taking the recordset's rows (its fields stay): the cells
    // are freed once the grid holds their texts, unless another copy of the
    // result shares them.
    void bindTaking(ado::Recordset& rs);
    void unbind();

    // Default sizes, twips.
    int defaultRowHeight() const;
    static constexpr int kDefaultColWidth = 960;

signals:
    void KeyDown(qint16& KeyCode, qint16 Shift);
    void KeyPress(qint16& KeyAscii);
    void MouseDown(qint16 Button, qint16 Shift, float x, float y);
    void Click();
    void DblClick();
    void GotFocus();
    void LostFocus();
    void RowColChange();
    void Scroll();

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void mouseDoubleClickEvent(QMouseEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;
    void focusInEvent(QFocusEvent* ev) override;
    void focusOutEvent(QFocusEvent* ev) override;
    void updateGeometries() override;
    void keyboardSearch(const QString&) override {}
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend class FlexGridModel;
    // owned, when given, is rows itself: each row is freed once copied.
    void bindRows(const ado::Recordset& rs);
    struct Attr {
        std::optional<quint32> back;
        std::optional<quint32> fore;
        std::optional<bool> bold;
    };
    static qint64 key(int r, int c) { return (qint64(r) << 24) | c; }
    void checkCell(int r, int c) const;
    void checkRowIndex(int r) const;
    void checkColIndex(int c) const;
    bool isFixed(int r, int c) const { return r < fixedRows_ || c < fixedCols_; }
    void cellChanged(int r, int c);
    void resizeCells(int rows, int cols);
    void applyRowSize(int r);
    void applyColSize(int c);
    void applyAllSizes();
    void layoutFixed();
    void syncCurrent();
    void userMove(int r, int c, bool extend);
    void ensureVisible(int r, int c);
    void checkScroll();
    int visibleRowsBelowTop() const;
    int nextVisibleRow(int r, int step) const;
    void press(int r, int c, QMouseEvent* ev, const QPoint& gridPos);
    QPoint gridPoint(QWidget* from, const QPoint& p) const;
    QVariant cellData(int r, int c, int role) const;
    void cleanAttr(qint64 k);

    FlexGridModel* model_;
    QTableView* top_ = nullptr;      // fixed rows over the scrolling columns
    QTableView* left_ = nullptr;     // fixed columns beside the scrolling rows
    QTableView* corner_ = nullptr;   // fixed rows x fixed columns

    int rows_ = 2;
    int cols_ = 2;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    RowTexts text_;
    std::vector<int> rowHeight_;  // twips, -1 default
    std::vector<int> colWidth_;   // twips, -1 default
    std::vector<int> colAlign_;
    std::vector<int> colAlignFixed_;
    QHash<qint64, Attr> attrs_;

    int row_ = 1;
    int col_ = 1;
    int rowSel_ = 1;
    int colSel_ = 1;
    int lastTop_ = 1;
    int lastLeft_ = 1;
    bool redraw_ = true;
    bool pendingRepaint_ = false;
    int highLight_ = 0;
    QString tag_;
    int mouseRow_ = 0;
    int mouseCol_ = 0;
    int mousePointer_ = 0;
    int rowHeightMin_ = 0;
    bool wordWrap_ = false;
    bool pressed_ = false;
    quint32 backColor_ = kWindow;
    quint32 foreColor_ = kWindowText;
    quint32 backColorFixed_ = kButtonFace;
    quint32 foreColorFixed_ = kButtonText;
    QString sortDecimal_ = QStringLiteral(",");
    QString sortGroup_ = QStringLiteral(" ");
};

} // namespace flexgrid
