/*
 * Implements a spreadsheet-like grid on a QTableView. The grid keeps every cell text, size, colour
 * and current-cell setting in its own members and exposes them through a model whose data() calls
 * back into the grid. Sizes go in and out in twips and are converted to pixels with the ui
 * helpers. The fixed rows and columns are painted by three overlay views of the same model (top,
 * left, corner), laid over header areas that only reserve their room; updateGeometries places them
 * and the grid keeps their scroll bars in step with its own. Keyboard and mouse input, including
 * clicks on the overlays routed through an event filter, move the current cell and selection and
 * are re-emitted as signals with small numeric codes, while bound recordsets, row insertion,
 * removal and sorting carry per-cell attributes and heights along with the texts.
 */
#include "FlexGrid.h"

#include "platform/ado/Recordset.h"
#include "platform/money/Money.h"
#include "platform/ui/Widgets.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace flexgrid {

// Keeps the text and number beside the std::runtime_error message so a caller catching GridError
// can read both; every range check in this file throws it.
GridError::GridError(const QString& description, int number)
    : std::runtime_error(description.toStdString()), description_(description), number_(number)
{
}

// Values with the top bit set name a palette role by their low byte, and any unlisted low byte
// falls back to Button; all other values are read as red in the lowest byte, then green, then
// blue, e.g. 0x0000FF gives pure red and 0xFF0000 pure blue. The palette passed in decides the
// actual colour of role values.
QColor toColor(quint32 value, const QPalette& pal)
{
    if (value & 0x80000000u) {
        switch (value & 0xFF) {
        case 5: return pal.color(QPalette::Base);
        case 8: return pal.color(QPalette::Text);
        case 12: return pal.color(QPalette::Mid);
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 16: return pal.color(QPalette::Dark);
        case 17: return pal.color(QPalette::Disabled, QPalette::Text);
        case 18: return pal.color(QPalette::ButtonText);
        case 20: return pal.color(QPalette::Light);
        case 21: return pal.color(QPalette::Shadow);
        case 22: return pal.color(QPalette::Midlight);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        default: return pal.color(QPalette::Button);
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

namespace {

// "1234.500" -> "1234.5", "12.00" -> "12", with the locale's decimal character.
QString shortestDecimal(QString t, QChar decimal)
{
    // Only texts with a point are trimmed, so the trailing zeros of a whole number such as "1200"
    // are never chopped; the point becomes the locale character only when digits remain after it.
    if (const qsizetype p = t.indexOf(u'.'); p >= 0) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
        else
            t[p] = decimal;
    }
    // A value that trims down to a signed zero, e.g. "-0.000" becoming "-0", is shown without its
    // sign.
    if (t == u"-0")
        t = QStringLiteral("0");
    return t;
}

// "-12", "1234.56": an optional minus, digits, and digits after one point.
bool plainDecimal(QStringView t)
{
    // Allows a leading minus only; a plus, a leading point (".5"), a trailing point ("1.") or an
    // exponent ("1e5") all fail.
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    // Consumes a run of digits from i and reports whether at least one was read; i is shared, so
    // the two calls parse consecutive parts of the text.
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        return i > from;
    };
    if (!digits())
        return false;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    // Anything left after the digits, such as a space or a second point, rejects the text.
    return i == t.size();
}

// yyyy.mm.dd without a format parser (a grid writes many).
QString dateText(const QDate& d)
{
    if (!d.isValid())
        return QString();
    const int y = d.year();
    // The four-digit form holds only for years 0–9999; other years, including negative ones, go
    // through snprintf, which widens the year as needed.
    if (y < 0 || y > 9999) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", y, d.month(), d.day());
        return QString::fromLatin1(buf);
    }
    // By hand: a grid writes a date column of thousands.
    const auto digit = [](int n) { return QChar(u'0' + n); };
    // Each part is split into digits arithmetically, e.g. year 1234, month 5, day 6 gives 1,2,3,4
    // '.' 0,5 '.' 0,6, that is "1234.05.06".
    const QChar out[10] = {digit(y / 1000), digit(y / 100 % 10), digit(y / 10 % 10), digit(y % 10), u'.',
                           digit(d.month() / 10), digit(d.month() % 10), u'.', digit(d.day() / 10), digit(d.day() % 10)};
    return QString(out, 10);
}

QChar decimalOf(const QLocale& locale)
{
    // Falls back to a point when the locale reports no decimal string, so callers always get one
    // character.
    const QString d = locale.decimalPoint();
    return d.isEmpty() ? QChar(u'.') : d.at(0);
}

QString text(const QVariant& v, QChar decimal)
{
    // Invalid and null variants both give an empty text, so a database NULL shows as a blank cell.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        // Booleans are written in English whatever the locale.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return v.toString();
    case QMetaType::Double: case QMetaType::Float: {
        // Whole values below 1e15 in magnitude are printed through qint64 so they carry no
        // decimals, e.g. 12.0 gives "12"; the bound keeps the cast in range. Other values use the
        // shortest round-tripping 'f' form, e.g. 2.50 gives "2.5", then "2,5" with a comma locale.
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return shortestDecimal(QString::number(d, 'f', QLocale::FloatingPointShortest), decimal);
    }
    case QMetaType::QDate:
        return dateText(v.toDate());
    // Seconds are always shown, and the time follows the date after one space, e.g. "1234.05.06
    // 07:08:09".
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QTime t = dt.time();
        char buf[16];
        std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", t.hour(), t.minute(), t.second());
        return dateText(dt.date()) + QLatin1StringView(buf);
    }
    default: {
        // Exact decimals (money) give their digits as "1234.56".
        QString t = v.toString();
        if (plainDecimal(t))
            return shortestDecimal(std::move(t), decimal);
        return t;
    }
    }
}

void assignText(QString& out, const char16_t* chars, qsizetype n)
{
    // Resizing to the exact length and copying over reuses out's storage from cell to cell in a
    // fill loop instead of building a fresh string; chars must hold at least n characters.
    out.resize(n);   // keeps its characters when it holds them alone
    std::memcpy(static_cast<void*>(out.data()), chars, size_t(n) * sizeof(char16_t));
}

// The same text as text(), into out: whole numbers and dates, which a large
// fill writes most, without a new string per cell.
void textInto(const QVariant& v, QChar decimal, QString& out)
{
    // Checked before the type switch, since Money's type id is not among the listed cases; its
    // text is produced without a temporary QString.
    if (money::Money::isMoney(v)) {
        // An amount's shortest decimals: "1234,5", "1234", "-0,05".
        char16_t buf[32];
        // shortestText writes into buf and returns where the text starts, and the length is
        // measured up to the buffer's end, so the text is read as ending at buf + 32.
        const char16_t* from = v.value<money::Money>().shortestText(buf, decimal.unicode());
        assignText(out, from, buf + 32 - from);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong n = v.toLongLong();
        // Negating in unsigned arithmetic keeps the most negative qlonglong representable, where
        // -n would overflow; Int values are widened to qlonglong first.
        unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
        char16_t buf[24];
        int i = 24;
        // Digits come out least significant first, filling the buffer backwards; e.g. -305 writes
        // '5', '0', '3', then '-', giving "-305" from buf + 20 with length 4. The do-while makes
        // zero give "0".
        do {
            buf[--i] = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (n < 0)
            buf[--i] = u'-';
        assignText(out, buf + i, 24 - i);
        return;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        int y = 0, m = 0, day = 0;
        d.getDate(&y, &m, &day);
        // Invalid dates and years outside 0–9999 break out to text(), which handles them the
        // slower way.
        if (!d.isValid() || y < 0 || y > 9999)
            break;
        const char16_t buf[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                                  char16_t(u'0' + y % 10),    u'.',
                                  char16_t(u'0' + m / 10),    char16_t(u'0' + m % 10),
                                  u'.',                       char16_t(u'0' + day / 10),
                                  char16_t(u'0' + day % 10)};
        assignText(out, buf, 10);
        return;
    }
    default:
        break;
    }
    // All other types, and the dates skipped above, fall back to the allocating text(), so the
    // result matches valueText.
    out = text(v, decimal);
}

} // namespace

QString valueText(const QVariant& value, const QLocale& locale)
{
    // The same cell text a bound grid shows, with the given locale's decimal character.
    return text(value, decimalOf(locale));
}

QString valueText(const QVariant& value)
{
    // Uses the default QLocale, as bindRows does, so its texts match the grid's.
    return valueText(value, QLocale());
}

// Holds no data: every count and value is read live from the grid's members, so the grid must
// bracket structure changes with the begin/end calls below for attached views to stay consistent.
class FlexGridModel : public QAbstractTableModel {
public:
    explicit FlexGridModel(FlexGrid* g) : QAbstractTableModel(g), g_(g) {}
    // A flat table: a valid parent has no children.
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : g_->rows_; }
    int columnCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : g_->cols_; }
    QVariant data(const QModelIndex& i, int role) const override { return g_->cellData(i.row(), i.column(), role); }
    // Cells are never selectable or editable through Qt; the grid tracks the current cell and
    // selection itself and paints the selection through BackgroundRole.
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void beginInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void endInsert() { endInsertRows(); }
    void beginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void endRemove() { endRemoveRows(); }
    // Emits one dataChanged over the rectangle; callers pass in-range corners.
    void changed(int r1, int c1, int r2, int c2) { emit dataChanged(index(r1, c1), index(r2, c2)); }

private:
    FlexGrid* g_;
};

namespace {

// Builds one fixed-area overlay with no headers, scroll bars or focus of its own, so the grid
// positions it and drives its scroll position through the hidden scroll bars.
QTableView* makeOverlay(FlexGrid* grid, QAbstractItemModel* model)
{
    auto* v = new QTableView(grid);
    v->setModel(model);
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setFrameShape(QFrame::NoFrame);
    v->setFocusPolicy(Qt::NoFocus);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    // Item-based scrolling matches the grid's, so scroll bar values copied from the grid line up
    // row for row and column for column.
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    v->setWordWrap(false);
    v->setTextElideMode(Qt::ElideNone);
    v->setCornerButtonEnabled(false);
    return v;
}

} // namespace

// Bit 1 for Shift, 2 for Control and 4 for Alt, combined: Shift+Ctrl gives 3.
qint16 shiftState(Qt::KeyboardModifiers m)
{
    qint16 s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

// Maps a Qt key to the numeric code carried by KeyDown; keys not listed give 0, which the caller
// treats as no code.
qint16 virtualKey(const QKeyEvent* ev)
{
    const int k = ev->key();
    const bool keypad = ev->modifiers() & Qt::KeypadModifier;
    // Keypad digits are told apart by the keypad modifier and get 96–105; other digits and letters
    // keep Qt's key value, which equals their ASCII code.
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9)
        return qint16(96 + (k - Qt::Key_0));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return qint16(k);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return qint16(k);
    // F1–F24 run on from 112.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return qint16(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Some punctuation gives a different code on the keypad; asterisk and slash off the keypad
    // give 0.
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Comma: return keypad ? 110 : 188;
    case Qt::Key_Slash: return keypad ? 111 : 0;
    default: return 0;
    }
}

namespace {

// Values 0–8 pick horizontal by a / 3 (left, centre, right) and vertical by a % 3 (top, centre,
// bottom), e.g. 7 is right and centre. Any other value aligns right when the text reads as a
// number and left otherwise, always centred vertically.
Qt::Alignment qtAlignment(int a, bool number)
{
    Qt::Alignment h;
    switch (a) {
    case 0: case 1: case 2: h = Qt::AlignLeft; break;
    case 3: case 4: case 5: h = Qt::AlignHCenter; break;
    case 6: case 7: case 8: h = Qt::AlignRight; break;
    default: h = number ? Qt::AlignRight : Qt::AlignLeft; break;
    }
    Qt::Alignment v = Qt::AlignVCenter;
    if (a == 0 || a == 3 || a == 6)
        v = Qt::AlignTop;
    else if (a == 2 || a == 5 || a == 8)
        v = Qt::AlignBottom;
    return h | v;
}

} // namespace

// The cell store and the per-row and per-column vectors are sized before setModel, since the model
// reads rows_ and cols_ at once.
FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), model_(new FlexGridModel(this))
{
    text_.clear(rows_, cols_);
    rowHeight_.assign(rows_, -1);
    colWidth_.assign(cols_, -1);
    colAlign_.assign(cols_, flexAlignGeneral);
    colAlignFixed_.assign(cols_, flexAlignGeneral);

    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    QTableView::setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    // The headers only reserve the room of the fixed rows and columns;
    // the fixed cells are drawn by three views of the same model over them.
    top_ = makeOverlay(this, model_);
    // All three overlays share model_, so one dataChanged repaints the fixed cells together with
    // the scrolling ones.
    left_ = makeOverlay(this, model_);
    corner_ = makeOverlay(this, model_);
    // Every view gets fixed-size sections with no minimum, so 0 pixels is allowed and only
    // applyRowSize and applyColSize change sizes.
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_}) {
        v->horizontalHeader()->setMinimumSectionSize(0);
        v->verticalHeader()->setMinimumSectionSize(0);
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        if (v != this) {
            // Overlay mouse input goes through eventFilter, so clicks on fixed cells reach press
            // like clicks on the grid itself.
            v->viewport()->installEventFilter(this);
            v->viewport()->setMouseTracking(true);
        }
    }
    // The left overlay follows vertical scrolling and the top overlay horizontal scrolling; the
    // corner never scrolls. Each change also lets checkScroll emit Scroll.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        left_->verticalScrollBar()->setValue(v);
        checkScroll();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        top_->horizontalScrollBar()->setValue(v);
        checkScroll();
    });
    // Sets section sizes and reserves the header room, then makes the first cell current.
    applyAllSizes();
    syncCurrent();
}

FlexGrid::~FlexGrid() = default;

// Row and column checks throw GridError rather than clamp, so the public accessors reject
// out-of-range indexes.
void FlexGrid::checkRowIndex(int r) const
{
    if (r < 0 || r >= rows_)
        throw GridError(QStringLiteral("Érvénytelen sorszám: %1").arg(r), 30009);
}

void FlexGrid::checkColIndex(int c) const
{
    if (c < 0 || c >= cols_)
        throw GridError(QStringLiteral("Érvénytelen oszlopszám: %1").arg(c), 30010);
}

void FlexGrid::checkCell(int r, int c) const
{
    checkRowIndex(r);
    checkColIndex(c);
}

// While redraw is off, changes are only recorded; setRedraw then repaints the whole grid once.
void FlexGrid::cellChanged(int r, int c)
{
    if (!redraw_) {
        pendingRepaint_ = true;
        return;
    }
    model_->changed(r, c, r, c);
}

QVariant FlexGrid::cellData(int r, int c, int role) const
{
    // Views can ask for stale indexes around a reset, so out-of-range cells return an empty
    // variant instead of throwing like the public accessors.
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_)
        return QVariant();
    const bool fixed = isFixed(r, c);
    switch (role) {
    case Qt::DisplayRole:
        return text_.text(r, c);
    case Qt::BackgroundRole: {
        // Selection paints only when highLight_ is nonzero, the cell is not fixed, highLight_ is 1
        // or the grid has focus, and the selection covers more than the current cell. The
        // rectangle spans row_ to rowSel_ and col_ to colSel_ in either order, e.g. row_ 5,
        // rowSel_ 3 and col_ = colSel_ = 2 highlight rows 3–5 of column 2.
        if (highLight_ != 0 && !fixed && (highLight_ == 1 || hasFocus()) && (rowSel_ != row_ || colSel_ != col_)
            && r >= qMin(row_, rowSel_) && r <= qMax(row_, rowSel_) && c >= qMin(col_, colSel_)
            && c <= qMax(col_, colSel_))
            return palette().brush(QPalette::Highlight);
        // Otherwise the cell's own colour, or else the fixed or normal default, resolved against
        // the grid's palette.
        return QBrush(toColor(cellBackColor(r, c), palette()));
    }
    case Qt::ForegroundRole:
        return QBrush(toColor(cellForeColor(r, c), palette()));
    case Qt::FontRole: {
        const auto it = attrs_.constFind(key(r, c));
        // A font is returned only when the cell's own bold setting differs from the grid font, so
        // most cells use the view's font.
        if (it == attrs_.cend() || !it->bold || *it->bold == font().bold())
            return QVariant();
        QFont f = font();
        f.setBold(*it->bold);
        return f;
    }
    case Qt::TextAlignmentRole: {
        // Fixed cells take the fixed-column alignment, all others the normal one.
        const int a = fixed ? colAlignFixed_[c] : colAlign_[c];
        bool number = false;
        // For general alignment the text is tried as a number, first with the locale's separators
        // and then in C form, so both locale-formatted and "1234.5" style numbers right-align;
        // empty cells are not parsed.
        if (a == flexAlignGeneral) {
            if (text_.length(r, c) > 0) {
                const QString t = text_.text(r, c);
                QLocale().toDouble(t, &number);
                if (!number)
                    t.toDouble(&number);
            }
        }
        return int(qtAlignment(a, number));
    }
    default:
        return QVariant();
    }
}

// ---- rows and columns ----

void FlexGrid::setRows(int n)
{
    // Negative counts throw; the fixed-row count shrinks with the grid so it never exceeds rows_.
    if (n < 0)
        throw GridError(QStringLiteral("Érvénytelen sorszám: %1").arg(n), 30009);
    if (n == rows_)
        return;
    if (n < fixedRows_)
        fixedRows_ = n;
    // Growing inserts rows in the model, and the new rows get the default height (-1).
    if (n > rows_) {
        model_->beginInsert(rows_, n - 1);
        text_.resize(n, cols_);
        rowHeight_.resize(n, -1);
        rows_ = n;
        model_->endInsert();
    } else {
        model_->beginRemove(n, rows_ - 1);
        text_.resize(n, cols_);
        rowHeight_.resize(n);
        // Attributes of removed rows are dropped; a key keeps the row from bit 24 up and the
        // column in the low 24 bits.
        for (auto it = attrs_.begin(); it != attrs_.end();)
            it = (it.key() >> 24) >= n ? attrs_.erase(it) : std::next(it);
        rows_ = n;
        model_->endRemove();
    }
    // The current row and selection end are clamped into the new range, or 0 when the grid is
    // empty.
    row_ = qBound(0, row_, qMax(0, rows_ - 1));
    rowSel_ = qBound(0, rowSel_, qMax(0, rows_ - 1));
    // Fixed rows are sized again because their hidden state in each view depends on fixedRows_,
    // which may have just shrunk.
    for (int r = 0; r < fixedRows_; ++r)
        applyRowSize(r);
    layoutFixed();
    syncCurrent();
}

// Resizes the cell store and every per-row and per-column vector together and drops attributes
// outside the new bounds; the caller brackets it with a model reset.
void FlexGrid::resizeCells(int rows, int cols)
{
    text_.resize(rows, cols);
    for (auto it = attrs_.begin(); it != attrs_.end();)
        it = ((it.key() >> 24) >= rows || (it.key() & 0xFFFFFF) >= cols) ? attrs_.erase(it) : std::next(it);
    rowHeight_.resize(rows, -1);
    colWidth_.resize(cols, -1);
    colAlign_.resize(cols, flexAlignGeneral);
    colAlignFixed_.resize(cols, flexAlignGeneral);
    rows_ = rows;
    cols_ = cols;
}

void FlexGrid::setCols(int n)
{
    if (n < 0)
        throw GridError(QStringLiteral("Érvénytelen oszlopszám: %1").arg(n), 30010);
    if (n == cols_)
        return;
    // Column counts change through a full model reset rather than insert or remove notifications.
    model_->beginReset();
    resizeCells(rows_, n);
    if (fixedCols_ > n)
        fixedCols_ = n;
    col_ = qBound(0, col_, qMax(0, cols_ - 1));
    colSel_ = qBound(0, colSel_, qMax(0, cols_ - 1));
    model_->endReset();
    applyAllSizes();
    syncCurrent();
}

void FlexGrid::setFixedRows(int n)
{
    if (n < 0 || n > rows_)
        throw GridError(QStringLiteral("Érvénytelen sorszám: %1").arg(n), 30009);
    const int old = fixedRows_;
    fixedRows_ = n;
    // Rows that move between fixed and scrolling need their visibility set again in each view;
    // running up to the larger of the old and new counts reaches every such row.
    for (int r = 0; r < qMax(old, n); ++r)
        applyRowSize(r);
    // A current row now inside the fixed area moves to the first scrolling row, with the selection
    // collapsed; when every row is fixed it stays where it is.
    if (row_ < n && n < rows_)
        row_ = rowSel_ = n;
    layoutFixed();
    // All cells are repainted, since default colours and alignment depend on whether a cell is
    // fixed.
    if (rows_ > 0 && cols_ > 0)
        model_->changed(0, 0, rows_ - 1, cols_ - 1);
    syncCurrent();
}

void FlexGrid::setFixedCols(int n)
{
    if (n < 0 || n > cols_)
        throw GridError(QStringLiteral("Érvénytelen oszlopszám: %1").arg(n), 30010);
    const int old = fixedCols_;
    fixedCols_ = n;
    // As in setFixedRows, columns between the old and new fixed counts have their per-view
    // visibility redone.
    for (int c = 0; c < qMax(old, n); ++c)
        applyColSize(c);
    if (col_ < n && n < cols_)
        col_ = colSel_ = n;
    layoutFixed();
    if (rows_ > 0 && cols_ > 0)
        model_->changed(0, 0, rows_ - 1, cols_ - 1);
    syncCurrent();
}

void FlexGrid::RemoveItem(int r)
{
    // Only scrolling rows can be removed, and at least one must remain, so rows_ stays above
    // fixedRows_.
    checkRowIndex(r);
    if (r < fixedRows_)
        throw GridError(QStringLiteral("Rögzített sor nem távolítható el."), 30015);
    if (rows_ - fixedRows_ <= 1)
        throw GridError(QStringLiteral("Az utolsó nem rögzített sor nem távolítható el."), 30015);
    model_->beginRemove(r, r);
    text_.removeRows(r, 1);
    rowHeight_.erase(rowHeight_.begin() + r);
    // Attribute keys are rebuilt: rows above r keep theirs, row r's are dropped, and rows below
    // move up one, e.g. with r = 2 an attribute at (5, 1) moves to (4, 1).
    QHash<qint64, Attr> moved;
    for (auto it = attrs_.cbegin(); it != attrs_.cend(); ++it) {
        const int ar = int(it.key() >> 24);
        const int ac = int(it.key() & 0xFFFFFF);
        if (ar < r)
            moved.insert(it.key(), it.value());
        else if (ar > r)
            moved.insert(key(ar - 1, ac), it.value());
    }
    attrs_ = std::move(moved);
    --rows_;
    model_->endRemove();
    // The current row and selection end are pulled back when they pointed past the new last row.
    if (row_ >= rows_)
        row_ = rows_ - 1;
    if (rowSel_ >= rows_)
        rowSel_ = rows_ - 1;
    syncCurrent();
}

// Every column reports false.
bool FlexGrid::MergeCol(int) const
{
    return false;
}

// ---- cells ----

QString FlexGrid::TextMatrix(int r, int c) const
{
    checkCell(r, c);
    return text_.text(r, c);
}

// Copies into the caller's string so loops can reuse one buffer, as Sort does.
void FlexGrid::readTextMatrix(int r, int c, QString& into) const
{
    checkCell(r, c);
    text_.read(r, c, into);
}

void FlexGrid::setTextMatrix(int r, int c, const QString& text)
{
    checkCell(r, c);
    text_.setText(r, c, text);
    cellChanged(r, c);
}

// The cell's own colour comes first, then the fixed or normal default; unlike cellData, it throws
// for cells out of range.
quint32 FlexGrid::cellBackColor(int r, int c) const
{
    checkCell(r, c);
    const auto it = attrs_.constFind(key(r, c));
    if (it != attrs_.cend() && it->back)
        return *it->back;
    return isFixed(r, c) ? backColorFixed_ : backColor_;
}

quint32 FlexGrid::cellForeColor(int r, int c) const
{
    checkCell(r, c);
    const auto it = attrs_.constFind(key(r, c));
    if (it != attrs_.cend() && it->fore)
        return *it->fore;
    return isFixed(r, c) ? foreColorFixed_ : foreColor_;
}

bool FlexGrid::cellFontBold(int r, int c) const
{
    checkCell(r, c);
    const auto it = attrs_.constFind(key(r, c));
    if (it != attrs_.cend() && it->bold)
        return *it->bold;
    return font().bold();
}

// Removes an attribute entry once none of its three parts is set, so attrs_ holds only cells that
// differ from the defaults.
void FlexGrid::cleanAttr(qint64 k)
{
    const auto it = attrs_.find(k);
    if (it != attrs_.end() && !it->back && !it->fore && !it->bold)
        attrs_.erase(it);
}

// A cell given its default look again keeps no attribute of its own, so
// a grid of plain cells stores nothing per cell.
void FlexGrid::setCellBackColor(int r, int c, quint32 v)
{
    checkCell(r, c);
    const qint64 k = key(r, c);
    // Compared with the default in force now: setting the current default clears the cell's own
    // value, and a later change of the default leaves cells with their own value untouched.
    if (v == (isFixed(r, c) ? backColorFixed_ : backColor_)) {
        if (attrs_.contains(k)) {
            attrs_[k].back.reset();
            cleanAttr(k);
        }
    } else {
        attrs_[k].back = v;
    }
    // Each setter notifies the model even when nothing changed, which while redraw is off also
    // queues a repaint.
    cellChanged(r, c);
}

void FlexGrid::setCellForeColor(int r, int c, quint32 v)
{
    checkCell(r, c);
    const qint64 k = key(r, c);
    if (v == (isFixed(r, c) ? foreColorFixed_ : foreColor_)) {
        if (attrs_.contains(k)) {
            attrs_[k].fore.reset();
            cleanAttr(k);
        }
    } else {
        attrs_[k].fore = v;
    }
    cellChanged(r, c);
}

void FlexGrid::setCellFontBold(int r, int c, bool b)
{
    checkCell(r, c);
    const qint64 k = key(r, c);
    // Bold is compared with the grid font, so a cell set to the font's own boldness stores
    // nothing.
    if (b == font().bold()) {
        if (attrs_.contains(k)) {
            attrs_[k].bold.reset();
            cleanAttr(k);
        }
    } else {
        attrs_[k].bold = b;
    }
    cellChanged(r, c);
}

void FlexGrid::setBackColor(quint32 v)
{
    backColor_ = v;
    // Only the scrolling viewport is repainted here.
    viewport()->update();
}

void FlexGrid::setForeColor(quint32 v)
{
    foreColor_ = v;
    viewport()->update();
}

void FlexGrid::setBackColorFixed(quint32 v)
{
    backColorFixed_ = v;
    // The fixed defaults are repainted through the three overlays.
    for (QTableView* w : {top_, left_, corner_})
        w->viewport()->update();
}

void FlexGrid::setForeColorFixed(quint32 v)
{
    foreColorFixed_ = v;
    for (QTableView* w : {top_, left_, corner_})
        w->viewport()->update();
}

void FlexGrid::setFontBold(bool b)
{
    QFont f = font();
    f.setBold(b);
    setFont(f);
    // Sizes are recomputed because the default row height follows the font's height.
    applyAllSizes();
}

// ---- sizes ----

int FlexGrid::defaultRowHeight() const
{
    // Font height plus four pixels, converted to twips; rows with height -1 use it.
    return qRound(ui::pixelsToTwipsY(fontMetrics().height() + 4));
}

int FlexGrid::ColWidth(int c) const
{
    checkColIndex(c);
    // -1 stands for the default width; 0 is a real width that hides the column.
    return colWidth_[c] < 0 ? kDefaultColWidth : colWidth_[c];
}

void FlexGrid::setColWidth(int c, int twips)
{
    checkColIndex(c);
    // Negative widths are stored as 0, which hides the column.
    colWidth_[c] = qMax(0, twips);
    applyColSize(c);
    // Only a fixed column changes the room reserved at the left.
    if (c < fixedCols_)
        layoutFixed();
}

int FlexGrid::RowHeight(int r) const
{
    checkRowIndex(r);
    // Rows at -1 follow the current font, so their height changes with setFontBold.
    return rowHeight_[r] < 0 ? defaultRowHeight() : rowHeight_[r];
}

void FlexGrid::setRowHeight(int r, int twips)
{
    checkRowIndex(r);
    rowHeight_[r] = qMax(0, twips);
    applyRowSize(r);
    if (r < fixedRows_)
        layoutFixed();
}

void FlexGrid::setRowHeightMin(int twips)
{
    // Negative minimums become 0, which turns the minimum off.
    rowHeightMin_ = qMax(0, twips);
    applyAllSizes();
}

void FlexGrid::setWordWrap(bool w)
{
    wordWrap_ = w;
    // Calls the base setter on every view, bypassing this override, so the overlays wrap the same
    // way as the grid.
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_})
        v->QTableView::setWordWrap(w);
}

int FlexGrid::ColAlignment(int c) const
{
    checkColIndex(c);
    return colAlign_[c];
}

void FlexGrid::setColAlignment(int c, int a)
{
    checkColIndex(c);
    colAlign_[c] = a;
    // Repaints the column's cells; there is nothing to notify on a grid with no rows.
    if (rows_ > 0)
        model_->changed(0, c, rows_ - 1, c);
}

int FlexGrid::ColAlignmentFixed(int c) const
{
    checkColIndex(c);
    return colAlignFixed_[c];
}

void FlexGrid::setColAlignmentFixed(int c, int a)
{
    checkColIndex(c);
    colAlignFixed_[c] = a;
    if (rows_ > 0)
        model_->changed(0, c, rows_ - 1, c);
}

void FlexGrid::applyRowSize(int r)
{
    // Height 0 hides the row in every view; otherwise the pixel height is raised to at least the
    // minimum row height.
    int px = 0;
    if (rowHeight_[r] != 0) {
        px = ui::twipsToPixelsY(RowHeight(r));
        if (rowHeightMin_ > 0)
            px = qMax(px, ui::twipsToPixelsY(rowHeightMin_));
    }
    const bool fixed = r < fixedRows_;
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_}) {
        // The scrolling views leave the fixed rows to the views above them.
        const bool hidden = px == 0 || (fixed && (v == this || v == left_));
        QHeaderView* h = v->verticalHeader();
        // Sections are touched only when they differ, so repeated calls on unchanged rows cause no
        // header relayout.
        if (h->isSectionHidden(r) != hidden)
            h->setSectionHidden(r, hidden);
        if (px > 0 && h->sectionSize(r) != px)
            h->resizeSection(r, px);
    }
}

void FlexGrid::applyColSize(int c)
{
    const int px = colWidth_[c] == 0 ? 0 : ui::twipsToPixelsX(ColWidth(c));
    const bool fixed = c < fixedCols_;
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_}) {
        // Fixed columns are hidden in the grid's own view and the top overlay, leaving them to the
        // left and corner overlays.
        const bool hidden = px == 0 || (fixed && (v == this || v == top_));
        QHeaderView* h = v->horizontalHeader();
        if (h->isSectionHidden(c) != hidden)
            h->setSectionHidden(c, hidden);
        if (px > 0 && h->sectionSize(c) != px)
            h->resizeSection(c, px);
    }
}

void FlexGrid::applyAllSizes()
{
    // The default section sizes cover every row and column not set one by one: the font-based
    // height raised to the minimum, and the default column width.
    const int rowPx = qMax(ui::twipsToPixelsY(defaultRowHeight()),
                           rowHeightMin_ > 0 ? ui::twipsToPixelsY(rowHeightMin_) : 0);
    const int colPx = ui::twipsToPixelsX(kDefaultColWidth);
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_}) {
        v->verticalHeader()->setDefaultSectionSize(rowPx);
        v->horizontalHeader()->setDefaultSectionSize(colPx);
    }
    // Only rows that are fixed, have their own height or are hidden now need a call, since every
    // other row already takes the default section size; a large bound grid is not walked row by
    // row.
    for (int r = 0; r < rows_; ++r)
        if (r < fixedRows_ || rowHeight_[r] >= 0 || verticalHeader()->isSectionHidden(r))
            applyRowSize(r);
    for (int c = 0; c < cols_; ++c)
        applyColSize(c);
    layoutFixed();
}

void FlexGrid::layoutFixed()
{
    int w = 0, h = 0;
    // The width reserved at the left is the fixed columns' stored widths, skipping hidden ones.
    for (int c = 0; c < fixedCols_; ++c)
        if (colWidth_[c] != 0)
            w += ui::twipsToPixelsX(ColWidth(c));
    // The height reserved at the top is summed from the corner overlay, where fixed rows are
    // shown.
    for (int r = 0; r < fixedRows_; ++r)
        if (!corner_->verticalHeader()->isSectionHidden(r))
            h += corner_->verticalHeader()->sectionSize(r);
    if (verticalHeader()->width() != w || verticalHeader()->minimumWidth() != w)
        verticalHeader()->setFixedWidth(w);
    if (horizontalHeader()->height() != h || horizontalHeader()->minimumHeight() != h)
        horizontalHeader()->setFixedHeight(h);
    // The headers only keep room for the fixed views. One of no size takes
    // the same no room hidden, and is not measured (its first and last
    // hundred sections) on every layout.
    if (verticalHeader()->isHidden() != (w == 0))
        verticalHeader()->setHidden(w == 0);
    if (horizontalHeader()->isHidden() != (h == 0))
        horizontalHeader()->setHidden(h == 0);
    // Places the overlays over the room just reserved.
    updateGeometries();
}

void FlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // QTableView can run updateGeometries before the constructor has made the overlays, so nothing
    // is placed until they exist.
    if (!top_)
        return;
    const QRect vh = verticalHeader()->geometry();
    const QRect hh = horizontalHeader()->geometry();
    const int w = verticalHeader()->minimumWidth();
    const int h = horizontalHeader()->minimumHeight();
    const QRect vp = viewport()->geometry();
    // Each overlay sits beside the viewport over the reserved header area, sized from the fixed
    // header width and height: left beside it, top above it, and the corner above the left one.
    left_->setGeometry(vp.left() - w, vp.top(), w, vp.height());
    top_->setGeometry(vp.left(), vp.top() - h, vp.width(), h);
    corner_->setGeometry(vp.left() - w, vp.top() - h, w, h);
    Q_UNUSED(vh);
    Q_UNUSED(hh);
    // Raised so they draw above the grid's own headers and viewport.
    for (QTableView* v : {top_, left_, corner_})
        v->raise();
    // Scroll positions are set again because a relayout can reset the overlays' ranges.
    left_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

// ---- current cell and scrolling ----

void FlexGrid::syncCurrent()
{
    // Marks the current index without selecting anything; the grid keeps its own selection.
    if (rows_ > 0 && cols_ > 0)
        selectionModel()->setCurrentIndex(model_->index(row_, col_), QItemSelectionModel::NoUpdate);
    // Repaints so the selection highlight follows the new current cell.
    if (highLight_ != 0)
        viewport()->update();
}

void FlexGrid::setRow(int r)
{
    checkRowIndex(r);
    // Setting Row or Col collapses the selection onto the current cell; RowSel and ColSel move
    // only the selection end.
    row_ = rowSel_ = r;
    syncCurrent();
}

void FlexGrid::setCol(int c)
{
    checkColIndex(c);
    col_ = colSel_ = c;
    syncCurrent();
}

void FlexGrid::setRowSel(int r)
{
    checkRowIndex(r);
    rowSel_ = r;
    syncCurrent();
}

void FlexGrid::setColSel(int c)
{
    checkColIndex(c);
    colSel_ = c;
    syncCurrent();
}

int FlexGrid::TopRow() const
{
    // The first logical row at the top of the viewport; with none shown it falls back to the first
    // scrolling row, or the last row when every row is fixed.
    const int r = verticalHeader()->logicalIndexAt(0);
    return r < 0 ? qMin(fixedRows_, qMax(0, rows_ - 1)) : r;
}

int FlexGrid::LeftCol() const
{
    const int c = horizontalHeader()->logicalIndexAt(0);
    return c < 0 ? qMin(fixedCols_, qMax(0, cols_ - 1)) : c;
}

void FlexGrid::setTopRow(int r)
{
    checkRowIndex(r);
    // Forces pending layout so hidden states and the scroll range reflect recent changes before
    // the value is set.
    executeDelayedItemsLayout();
    int shown = 0;
    // With per-item scrolling the scroll value counts the shown scrolling rows above r; e.g. with
    // fixedRows_ 1 and row 3 hidden, setTopRow(5) counts rows 1, 2 and 4 and sets 3.
    for (int i = fixedRows_; i < r; ++i)
        if (!verticalHeader()->isSectionHidden(i))
            ++shown;
    verticalScrollBar()->setValue(shown);
    checkScroll();
}

void FlexGrid::setLeftCol(int c)
{
    checkColIndex(c);
    executeDelayedItemsLayout();
    int shown = 0;
    for (int i = fixedCols_; i < c; ++i)
        if (!horizontalHeader()->isSectionHidden(i))
            ++shown;
    horizontalScrollBar()->setValue(shown);
    checkScroll();
}

void FlexGrid::checkScroll()
{
    // Scroll is emitted only when the top row or left column actually changed, however often the
    // scroll bars move.
    const int t = TopRow();
    const int l = LeftCol();
    if (t == lastTop_ && l == lastLeft_)
        return;
    lastTop_ = t;
    lastLeft_ = l;
    emit Scroll();
}

// The offset from the grid's top edge, in twips.
int FlexGrid::RowPos(int r) const
{
    checkRowIndex(r);
    int px = 0;
    // Fixed rows add up the corner overlay's shown rows; other rows add the reserved header height
    // to their position in the scrolling viewport, which is negative when scrolled off above.
    if (r < fixedRows_) {
        for (int i = 0; i < r; ++i)
            if (!corner_->verticalHeader()->isSectionHidden(i))
                px += corner_->verticalHeader()->sectionSize(i);
    } else {
        px = horizontalHeader()->minimumHeight() + rowViewportPosition(r);
    }
    return qRound(ui::pixelsToTwipsY(px));
}

int FlexGrid::ColPos(int c) const
{
    checkColIndex(c);
    int px = 0;
    if (c < fixedCols_) {
        // Fixed columns are summed from the stored twips converted to pixels, matching
        // layoutFixed.
        for (int i = 0; i < c; ++i)
            if (colWidth_[i] != 0)
                px += ui::twipsToPixelsX(ColWidth(i));
    } else {
        px = verticalHeader()->minimumWidth() + columnViewportPosition(c);
    }
    return qRound(ui::pixelsToTwipsX(px));
}

bool FlexGrid::RowIsVisible(int r) const
{
    checkRowIndex(r);
    if (RowHeight(r) == 0)
        return false;
    // Fixed rows always count as visible unless their height is zero; other rows must start inside
    // the viewport.
    if (r < fixedRows_)
        return true;
    const int y = rowViewportPosition(r);
    return y >= 0 && y < viewport()->height();
}

bool FlexGrid::ColIsVisible(int c) const
{
    checkColIndex(c);
    if (ColWidth(c) == 0)
        return false;
    if (c < fixedCols_)
        return true;
    const int x = columnViewportPosition(c);
    return x >= 0 && x < viewport()->width();
}

void FlexGrid::ensureVisible(int r, int c)
{
    // Scrolls only for shown scrolling cells; for a fixed or hidden column the current left column
    // is kept so only the row comes into view. Fixed rows need no scrolling.
    if (r >= fixedRows_ && c >= fixedCols_ && !verticalHeader()->isSectionHidden(r)
        && !horizontalHeader()->isSectionHidden(c))
        scrollTo(model_->index(r, c));
    else if (r >= fixedRows_ && !verticalHeader()->isSectionHidden(r))
        scrollTo(model_->index(r, LeftCol()));
    checkScroll();
}

int FlexGrid::nextVisibleRow(int r, int step) const
{
    // Steps from r in direction step and returns the first row of nonzero height without entering
    // the fixed rows; when there is none it returns r itself, so movement stops at either end.
    for (int i = r + step; i >= fixedRows_ && i < rows_; i += step)
        if (rowHeight_[i] != 0)
            return i;
    return r;
}

int FlexGrid::visibleRowsBelowTop() const
{
    int n = 0, y = 0;
    // Counts rows that fit wholly from the top row down; a partly shown last row is not counted,
    // and at least 1 is returned so paging always moves.
    for (int i = TopRow(); i < rows_ && y < viewport()->height(); ++i) {
        if (verticalHeader()->isSectionHidden(i))
            continue;
        y += verticalHeader()->sectionSize(i);
        if (y <= viewport()->height())
            ++n;
    }
    return qMax(1, n);
}

void FlexGrid::userMove(int r, int c, bool extend)
{
    if (extend) {
        // Extending moves only the selection end and emits no RowColChange; nothing happens when
        // the end is already there.
        if (r == rowSel_ && c == colSel_)
            return;
        rowSel_ = r;
        colSel_ = c;
        syncCurrent();
        ensureVisible(r, c);
        viewport()->update();
        return;
    }
    // RowColChange fires only when the current cell really moved, though the selection always
    // collapses onto it.
    const bool moved = r != row_ || c != col_;
    row_ = rowSel_ = r;
    col_ = colSel_ = c;
    syncCurrent();
    ensureVisible(r, c);
    if (moved)
        emit RowColChange();
}

// ---- events ----

void FlexGrid::keyPressEvent(QKeyEvent* ev)
{
    // KeyDown is emitted before any navigation, with the mapped code and the shift state.
    qint16 code = virtualKey(ev);
    if (code != 0) {
        emit KeyDown(code, shiftState(ev->modifiers()));
        if (code == 0) {
            ev->accept();
            return;
        }
    }
    // Shift extends from the selection end instead of moving the current cell.
    const bool extend = ev->modifiers() & Qt::ShiftModifier;
    const bool ctrl = ev->modifiers() & Qt::ControlModifier;
    const int r0 = extend ? rowSel_ : row_;
    const int c0 = extend ? colSel_ : col_;
    // The first scrolling row and column, limited to the last index when everything is fixed.
    const int firstRow = qMin(fixedRows_, rows_ - 1);
    const int firstCol = qMin(fixedCols_, cols_ - 1);
    // Navigation needs at least one scrolling row and one scrolling column.
    bool handled = rows_ > fixedRows_ && cols_ > fixedCols_;
    if (handled) {
        switch (ev->key()) {
        case Qt::Key_Up: userMove(nextVisibleRow(r0, -1), c0, extend); break;
        case Qt::Key_Down: userMove(nextVisibleRow(r0, 1), c0, extend); break;
        case Qt::Key_Left: userMove(r0, qMax(firstCol, c0 - 1), extend); break;
        case Qt::Key_Right: userMove(r0, qMin(cols_ - 1, c0 + 1), extend); break;
        case Qt::Key_PageDown: {
            int r = r0;
            // PageDown and PageUp take one screenful of visible-row steps, each skipping
            // zero-height rows and stopping at the end.
            for (int i = visibleRowsBelowTop(); i > 0; --i)
                r = nextVisibleRow(r, 1);
            userMove(r, c0, extend);
            break;
        }
        case Qt::Key_PageUp: {
            int r = r0;
            for (int i = visibleRowsBelowTop(); i > 0; --i)
                r = nextVisibleRow(r, -1);
            userMove(r, c0, extend);
            break;
        }
        case Qt::Key_Home:
            // Ctrl+Home goes to the first visible scrolling row, searching from just above it;
            // Home alone keeps the row.
            userMove(ctrl ? nextVisibleRow(firstRow - 1, 1) : r0, firstCol, extend);
            break;
        case Qt::Key_End:
            // Ctrl+End searches upward from past the last row to the last visible one; End alone
            // moves to the last column.
            userMove(ctrl ? nextVisibleRow(rows_, -1) : r0, cols_ - 1, extend);
            break;
        default:
            handled = false;
        }
    }
    qint16 ascii = 0;
    // KeyPress carries a character code: Enter 13, Backspace 8, Escape 27, Tab none, otherwise the
    // first character of the text from space up, leaving out 127 and codes from 0x7FFF.
    switch (ev->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: ascii = 13; break;
    case Qt::Key_Backspace: ascii = 8; break;
    case Qt::Key_Escape: ascii = 27; break;
    case Qt::Key_Tab: case Qt::Key_Backtab: break;
    default:
        if (!ev->text().isEmpty() && ev->text().at(0).unicode() >= 32 && ev->text().at(0).unicode() < 0x7FFF
            && ev->text().at(0).unicode() != 127)
            ascii = qint16(ev->text().at(0).unicode());
    }
    // Alt combinations are system keys and give no character.
    if (ascii != 0 && !(ev->modifiers() & Qt::AltModifier)) {
        emit KeyPress(ascii);
        handled = true;
    }
    // Unhandled keys are ignored so they propagate to the parent.
    if (handled)
        ev->accept();
    else
        ev->ignore();
}

QPoint FlexGrid::gridPoint(QWidget* from, const QPoint& p) const
{
    // Maps a point from a viewport into the grid's coordinates, measured from inside its frame.
    return from->mapTo(this, p) - QPoint(frameWidth(), frameWidth());
}

void FlexGrid::press(int r, int c, QMouseEvent* ev, const QPoint& gridPos)
{
    // A click anywhere, overlays included, gives the grid focus unless it takes none.
    if (focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    // A click outside any cell leaves the pointer cell unchanged.
    if (r >= 0 && c >= 0) {
        mouseRow_ = r;
        mouseCol_ = c;
    }
    qint16 button = 0;
    switch (ev->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    default: break;
    }
    // MouseDown fires for every button, with the position in twips from the grid's inner edge.
    emit MouseDown(button, shiftState(ev->modifiers()), float(ui::pixelsToTwipsX(gridPos.x())),
                   float(ui::pixelsToTwipsY(gridPos.y())));
    if (ev->button() != Qt::LeftButton)
        return;
    // Only a left press arms Click for the following release.
    pressed_ = true;
    if (r < 0 || c < 0)
        return;
    int nr = row_, nc = col_;
    // Clicks on the corner cells change nothing.
    if (r < fixedRows_ && c < fixedCols_)
        return;
    // A click in a fixed row changes only the current column and one in a fixed column only the
    // current row; Shift on a scrolling cell moves only the selection end.
    if (r < fixedRows_) {
        nc = c;   // a header row: the column becomes current, the row stays
    } else if (c < fixedCols_) {
        nr = r;
    } else if (ev->modifiers() & Qt::ShiftModifier) {
        rowSel_ = r;
        colSel_ = c;
        syncCurrent();
        return;
    } else {
        nr = r;
        nc = c;
    }
    const bool moved = nr != row_ || nc != col_;
    row_ = nr;
    col_ = nc;
    // The selection end goes to the clicked cell, even for clicks on fixed cells.
    rowSel_ = r;
    colSel_ = c;
    syncCurrent();
    if (moved)
        emit RowColChange();
}

void FlexGrid::mousePressEvent(QMouseEvent* ev)
{
    // The viewport position picks the cell; a miss gives -1, -1.
    const QModelIndex i = indexAt(ev->position().toPoint());
    press(i.isValid() ? i.row() : -1, i.isValid() ? i.column() : -1, ev,
          gridPoint(viewport(), ev->position().toPoint()));
    ev->accept();
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* ev)
{
    // Click fires only after a left press received by the grid or an overlay, and once per press.
    if (ev->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        emit Click();
    }
    ev->accept();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* ev)
{
    // A double click disarms Click, so its release adds no Click after DblClick.
    pressed_ = false;
    if (ev->button() == Qt::LeftButton)
        emit DblClick();
    ev->accept();
}

// Tracks the cell under the pointer (mouse tracking is on), keeping the last one when over empty
// space.
void FlexGrid::mouseMoveEvent(QMouseEvent* ev)
{
    const QModelIndex i = indexAt(ev->position().toPoint());
    if (i.isValid()) {
        mouseRow_ = i.row();
        mouseCol_ = i.column();
    }
    ev->accept();
}

bool FlexGrid::eventFilter(QObject* obj, QEvent* ev)
{
    // Only events for the overlays' viewports are handled here; everything else goes to the base
    // filter.
    for (QTableView* v : {top_, left_, corner_}) {
        if (obj != v->viewport())
            continue;
        switch (ev->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(ev);
            const QModelIndex i = v->indexAt(me->position().toPoint());
            // The cell is found in the overlay's own coordinates, since it shows the same model
            // with its own scroll offset.
            press(i.isValid() ? i.row() : -1, i.isValid() ? i.column() : -1, me,
                  gridPoint(v->viewport(), me->position().toPoint()));
            // Returning true keeps the overlay from handling the press itself.
            return true;
        }
        case QEvent::MouseButtonRelease:
            mouseReleaseEvent(static_cast<QMouseEvent*>(ev));
            return true;
        case QEvent::MouseButtonDblClick:
            mouseDoubleClickEvent(static_cast<QMouseEvent*>(ev));
            return true;
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(ev);
            const QModelIndex i = v->indexAt(me->position().toPoint());
            if (i.isValid()) {
                mouseRow_ = i.row();
                mouseCol_ = i.column();
            }
            return true;
        }
        case QEvent::Wheel:
            // The wheel is sent to the main viewport, so scrolling over fixed cells scrolls the
            // grid.
            QCoreApplication::sendEvent(viewport(), ev);
            return true;
        default:
            return false;
        }
    }
    return QTableView::eventFilter(obj, ev);
}

void FlexGrid::focusInEvent(QFocusEvent* ev)
{
    // The viewport repaints because the selection highlight can depend on focus.
    QWidget::focusInEvent(ev);
    viewport()->update();
    emit GotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* ev)
{
    QWidget::focusOutEvent(ev);
    viewport()->update();
    emit LostFocus();
}

// ---- painting, pointer, place ----

void FlexGrid::setRedraw(bool on)
{
    if (on == redraw_)
        return;
    redraw_ = on;
    // Disabling widget updates suspends painting; on re-enabling, one full dataChanged stands for
    // all changes made meanwhile.
    setUpdatesEnabled(on);
    if (on && pendingRepaint_) {
        pendingRepaint_ = false;
        if (rows_ > 0 && cols_ > 0)
            model_->changed(0, 0, rows_ - 1, cols_ - 1);
    }
}

void FlexGrid::setHighLight(int h)
{
    highLight_ = h;
    viewport()->update();
}

void FlexGrid::setMousePointer(int p)
{
    mousePointer_ = p;
    // Only 11 sets the wait cursor; any other value restores the default cursor.
    if (p == 11)
        viewport()->setCursor(Qt::WaitCursor);
    else
        viewport()->unsetCursor();
}

// These accessors read and write the widget's position and size in twips.
int FlexGrid::Left() const { return qRound(ui::pixelsToTwipsX(x())); }
int FlexGrid::Top() const { return qRound(ui::pixelsToTwipsY(y())); }
int FlexGrid::Width() const { return qRound(ui::pixelsToTwipsX(width())); }
int FlexGrid::Height() const { return qRound(ui::pixelsToTwipsY(height())); }
void FlexGrid::setLeft(int t) { move(ui::twipsToPixelsX(t), y()); }
void FlexGrid::setTop(int t) { move(x(), ui::twipsToPixelsY(t)); }
void FlexGrid::setWidth(int t) { QWidget::resize(ui::twipsToPixelsX(t), height()); }
void FlexGrid::setHeight(int t) { QWidget::resize(width(), ui::twipsToPixelsY(t)); }

// ---- binding ----

void FlexGrid::bind(const ado::Recordset& rs)
{
    // Binds without touching the caller's recordset; bindTaking also empties it.
    bindRows(rs);
}

void FlexGrid::bindTaking(ado::Recordset& rs)
{
    // The cells are let go once the grid holds their texts (unless another
    // copy of the result still shares them).
    const ado::Recordset rows = rs;
    // The rows go into a local copy and the caller's recordset keeps only its fields, so once
    // bindRows returns the rows can be freed unless another copy still shares them.
    rs = ado::Recordset(rs.fields(), QList<QVariantList>());
    bindRows(rows);
}

void FlexGrid::bindRows(const ado::Recordset& rs)
{
    const QList<ado::FieldInfo>& fields = rs.fields();
    const int nf = int(fields.size());
    const int nr = rs.recordCount();
    model_->beginReset();
    // A bound grid always has one fixed header row holding the field names and at least one data
    // row, so an empty result gives a header and one blank row; the fixed-column count is kept,
    // limited to the field count.
    fixedRows_ = 1;
    rows_ = 1 + qMax(1, nr);
    cols_ = nf;
    fixedCols_ = qMin(fixedCols_, nf);
    text_.clear(rows_, cols_);
    // Every per-cell setting is discarded: attributes, heights, widths and alignments return to
    // their defaults.
    attrs_.clear();
    rowHeight_.assign(rows_, -1);
    colWidth_.assign(cols_, -1);
    colAlign_.assign(cols_, flexAlignGeneral);
    colAlignFixed_.assign(cols_, flexAlignGeneral);
    const QChar decimal = decimalOf(QLocale());
    // Texts are read in place; other values are written out into cells.
    std::vector<QString> cells(size_t(qMax(0, nf)));
    std::vector<QStringView> views(size_t(qMax(0, nf)));
    for (int c = 0; c < nf; ++c)
        cells[size_t(c)] = fields.at(c).name;
    if (nf > 0)
        text_.setRow(0, cells.data());
    for (int r = 0; r < nr && nf > 0; ++r) {
        for (int c = 0; c < nf; ++c) {
            QStringView& view = views[size_t(c)];
            // textAt gives a view of text held by the recordset when it can, with no copy;
            // otherwise the value is formatted into the column's scratch string, which stays
            // unchanged until setRow has read the row.
            if (!rs.textAt(r, c, &view)) {
                textInto(rs.at(r, c), decimal, cells[size_t(c)]);
                view = cells[size_t(c)];
            }
        }
        text_.setRow(r + 1, views.data());
    }
    // The first data row and the first scrolling column become current.
    row_ = rowSel_ = qMin(1, rows_ - 1);
    col_ = colSel_ = qMin(fixedCols_, qMax(0, cols_ - 1));
    model_->endReset();
    // The reset already repaints, so a repaint queued while redraw was off is dropped.
    pendingRepaint_ = false;
    applyAllSizes();
    syncCurrent();
}

void FlexGrid::unbind()
{
    model_->beginReset();
    const int cols = cols_;
    // rows_ becomes fixedRows_ + 1 and the cell store is cleared to that size with the same
    // columns; attributes and heights are reset.
    rows_ = fixedRows_ + 1;
    text_.clear(rows_, cols);
    attrs_.clear();
    rowHeight_.assign(rows_, -1);
    // The current row goes to the first row after the fixed ones.
    row_ = rowSel_ = qMin(fixedRows_, rows_ - 1);
    model_->endReset();
    applyAllSizes();
    syncCurrent();
}

} // namespace flexgrid

// ---- row insertion and sorting ----

#include <QCollator>
#include <algorithm>
#include <charconv>

namespace flexgrid {

void FlexGrid::AddItem(const QString& item, int r)
{
    // r may equal rows_ to append, but no row can go above the fixed rows.
    if (r < fixedRows_ || r > rows_)
        throw GridError(QStringLiteral("Érvénytelen sorszám."), 30009);
    model_->beginInsert(r, r);
    text_.insertRows(r, 1);
    rowHeight_.insert(rowHeight_.begin() + r, -1);
    // Rows at or below r shift down one, e.g. inserting at 2 moves an attribute at (2, 4) to (3,
    // 4).
    QHash<qint64, Attr> moved;
    for (auto it = attrs_.cbegin(); it != attrs_.cend(); ++it) {
        const int ar = int(it.key() >> 24);
        const int ac = int(it.key() & 0xFFFFFF);
        moved.insert(ar < r ? it.key() : key(ar + 1, ac), it.value());
    }
    attrs_ = std::move(moved);
    ++rows_;
    // The item's tab-separated parts fill the new row from column 0.
    const QStringList parts = item.split(u'\t');
    for (int c = 0; c < qMin<int>(cols_, parts.size()); ++c)
        text_.setText(r, c, parts[c]);
    model_->endInsert();
    applyRowSize(r);
    // The current row and selection end shift with the rows they pointed at, except when the item
    // was appended after all rows.
    if (row_ >= r && r < rows_ - 1)
        ++row_;
    if (rowSel_ >= r && r < rows_ - 1)
        ++rowSel_;
    syncCurrent();
}

// These separators are used only by Sort to read cell texts as numbers, and can differ from the
// locale's.
void FlexGrid::setNumberCharacters(const QString& decimal, const QString& group)
{
    sortDecimal_ = decimal;
    sortGroup_ = group;
}

namespace {

// A cell's parsed sort value; number is false for text.
struct NumKey {
    bool number;
    double value;
};

// Builds an ASCII copy of the trimmed text with group separators, spaces and no-break spaces
// removed and the decimal string turned into '.', then requires from_chars to read all of it; e.g.
// "1 234,5" with decimal "," gives "1234.5", read as 1234.5. Non-ASCII characters, texts of 127 or
// more kept characters and empty texts give no number.
NumKey readNumber(const QString& text, const QString& decimal, const QString& group)
{
    char buf[128];
    qsizetype n = 0;
    const QStringView t = QStringView(text).trimmed();
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Group separators are looked for before the decimal, so a string set as both counts as
        // grouping.
        if (!group.isEmpty() && t.mid(i).startsWith(group)) {
            i += group.size() - 1;
            continue;
        }
        if (t[i] == u' ' || t[i] == QChar(0xA0))
            continue;
        if (!decimal.isEmpty() && t.mid(i).startsWith(decimal)) {
            i += decimal.size() - 1;
            buf[n++] = '.';
        } else {
            const char16_t c = t[i].unicode();
            if (c > 127 || n >= qsizetype(sizeof buf) - 1)
                return {false, 0};
            buf[n++] = char(c);
        }
        if (n >= qsizetype(sizeof buf) - 1)
            return {false, 0};
    }
    const char* b = buf;
    // from_chars does not accept a leading '+', so it is skipped here.
    if (n > 0 && buf[0] == '+')
        ++b;
    double v = 0;
    const auto r = std::from_chars(b, buf + n, v);
    if (n == 0 || r.ec != std::errc() || r.ptr != buf + n)
        return {false, 0};
    return {true, v};
}

} // namespace

void FlexGrid::Sort(int mode)
{
    // Sorting runs only when the current row is 0, there are at least two scrolling rows and the
    // mode is 1 to 8; otherwise nothing changes.
    if (row_ != 0 || rows_ - fixedRows_ < 2 || mode < 1 || mode > 8)
        return;
    // The key columns run from the current column to the selection-end column, in either order,
    // and are compared left to right.
    const int c1 = qMin(col_, colSel_);
    const int c2 = qMax(col_, colSel_);
    const int nkeys = c2 - c1 + 1;
    const int first = fixedRows_;
    const int n = rows_ - fixedRows_;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = first + i;

    // Texts are compared by a Hungarian collator; modes 5 and 6 ignore case, all other modes are
    // case sensitive.
    QCollator coll(QLocale(QLocale::Hungarian, QLocale::Hungary));
    coll.setCaseSensitivity(mode == 5 || mode == 6 ? Qt::CaseInsensitive : Qt::CaseSensitive);

    // Modes 1–4 compare number cells by value; modes 2 and 4 put larger numbers first.
    if (mode <= 4) {
        const bool desc = mode == 2 || mode == 4;
        // Each cell is read once: a number keeps its value, a text its
        // collation key; the numbers share one empty key.
        std::vector<NumKey> nums(size_t(n) * nkeys);
        std::vector<QCollatorSortKey> texts;
        texts.reserve(size_t(n) * nkeys);
        // Number cells all get the key of the empty text, so texts stays index-aligned with nums.
        const QCollatorSortKey none = coll.sortKey(QString());
        QString buf;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < nkeys; ++k) {
                text_.read(first + i, c1 + k, buf);
                NumKey& key = nums[size_t(i) * nkeys + k];
                key = readNumber(buf, sortDecimal_, sortGroup_);
                texts.push_back(key.number ? none : coll.sortKey(buf));
            }
        // stable_sort keeps rows with equal keys in their previous order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const size_t ia = size_t(a - first) * nkeys, ib = size_t(b - first) * nkeys;
            for (int k = 0; k < nkeys; ++k) {
                const NumKey& x = nums[ia + k];
                const NumKey& y = nums[ib + k];
                // A number always sorts before a text in the same key column.
                if (x.number != y.number)
                    return x.number;
                if (x.number) {
                    if (x.value != y.value)
                        return desc ? x.value > y.value : x.value < y.value;
                } else {
                    const int c = texts[ia + k].compare(texts[ib + k]);
                    if (c != 0)
                        return c < 0;
                }
            }
            return false;
        });
    } else {
        // Modes 5–8 compare every cell as text; modes 6 and 8 reverse the order.
        const bool desc = mode == 6 || mode == 8;
        std::vector<QCollatorSortKey> texts;
        texts.reserve(size_t(n) * nkeys);
        QString buf;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < nkeys; ++k) {
                text_.read(first + i, c1 + k, buf);
                texts.push_back(coll.sortKey(buf));
            }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const size_t ia = size_t(a - first) * nkeys, ib = size_t(b - first) * nkeys;
            for (int k = 0; k < nkeys; ++k) {
                const int c = texts[ia + k].compare(texts[ib + k]);
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            return false;
        });
    }

    // order[i] is the old row that becomes row first + i.
    std::vector<int> newIndex(static_cast<size_t>(rows_));
    // newIndex maps each old row to its new row, and the fixed rows keep theirs.
    for (int r = 0; r < first; ++r)
        newIndex[size_t(r)] = r;
    for (int i = 0; i < n; ++i)
        newIndex[size_t(order[size_t(i)])] = first + i;
    // Texts, heights and attribute keys all move by the same map, so per-cell settings stay with
    // their rows.
    text_.permute(newIndex);
    std::vector<int> heights(rowHeight_.size());
    for (int r = 0; r < rows_; ++r)
        heights[size_t(newIndex[size_t(r)])] = rowHeight_[size_t(r)];
    std::swap(rowHeight_, heights);
    QHash<qint64, Attr> moved;
    moved.reserve(attrs_.size());
    for (auto it = attrs_.cbegin(); it != attrs_.cend(); ++it)
        moved.insert(key(newIndex[size_t(it.key() >> 24)], int(it.key() & 0xFFFFFF)), it.value());
    attrs_ = std::move(moved);
    // Only rows whose stored height differs from before are sized again, so rows with equal
    // heights, including all default ones, are left alone.
    for (int r = first; r < rows_; ++r)
        if (rowHeight_[size_t(r)] != heights[size_t(r)])
            applyRowSize(r);
    // As with other changes, the repaint waits for setRedraw while redraw is off.
    if (redraw_)
        model_->changed(0, 0, rows_ - 1, cols_ - 1);
    else
        pendingRepaint_ = true;
}

} // namespace flexgrid
