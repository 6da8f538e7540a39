/*
 * Lays out a report in two passes and paints it. The Layout pass walks the definition's bands top
 * to bottom and records text, line and fill operations per page without drawing anything. It
 * breaks pages when a block does not fit and repeats detail headings after each break. paint then
 * replays each page's operations with QPainter and draws the header and footer bands. The
 * page-number and page-count markers are replaced only at that point, because the total is unknown
 * until layout ends. Text templates are expanded through resolve, which checks parameters,
 * built-in keys, fields, compound expressions and running sums. Total keeps sums exact while every
 * term is an amount. validate checks every reference before painting.
 */
#include "ReportRenderer.h"
#include "ValueFormat.h"

#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>

namespace reports {

namespace {

// Stands for the page count until every page is laid out.
const QString kPageCount = QStringLiteral("\u0001oldalak\u0001");
// Like kPageCount, this is a marker that resolve returns and paint replaces with the real number
// for each page.
const QString kPageNumber = QStringLiteral("\u0001oldal\u0001");

const QColor kRule(110, 110, 110);
const QColor kLightRule(190, 190, 190);
const QColor kShade(232, 232, 232);

// One recorded drawing step. For Line, the rect's top-left and bottom-right corners are the two
// endpoints rather than a box. color applies to Line and Fill, and the Text ops built by Layout
// keep the default black.
struct Op {
    enum Kind { Text, Line, Fill } kind = Text;
    QRectF rect;
    QString text;
    QFont font;
    int flags = 0;
    QColor color = Qt::black;
    double width = 0;   // line width in device pixels
};

using Page = QList<Op>;

// Any Align value other than Right or Center maps to left alignment.
Qt::Alignment qtAlign(Align a)
{
    switch (a) {
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

} // namespace

// Field names are copied once so lookups need not query the recordset. Parameter keys are
// normalized so they match what parameterKey gives for references. If two caller keys normalize to
// the same key, QHash iteration order decides which value is kept.
ReportRenderer::ReportRenderer(ReportDefinition def, const ado::Recordset& rs,
                               const QHash<QString, QString>& params, bool headerFooter)
    : def_(std::move(def)), rows_(rs), headerFooter_(headerFooter)
{
    for (const ado::FieldInfo& f : rs.fields())
        fieldNames_.append(f.name);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        params_.insert(parameterKey(it.key()), it.value());
}

// Strips surrounding braces only when both are present, then a single leading '@', and lowercases
// the result. For example, " { @Name } " becomes "name", while "{name" keeps its brace.
QString ReportRenderer::parameterKey(const QString& name)
{
    QString k = name.trimmed();
    if (k.startsWith(QLatin1Char('{')) && k.endsWith(QLatin1Char('}')))
        k = k.mid(1, k.size() - 2).trimmed();
    if (k.startsWith(QLatin1Char('@')))
        k.remove(0, 1);
    return k.toLower();
}

namespace {

// A reference to the rows: "field", "a-b+c" (a number made of fields),
// with a leading "+" for the running sum and a trailing "?" for a field
// the rows may lack.
struct Expr {
    bool running = false;
    bool optional = false;
    QString whole;
    QStringList fields;
    QList<int> signs;
    bool compound() const { return fields.size() > 1; }
};

// The '?' is removed before the '+', so "+a-b?" gives running and optional, whole "a-b", fields
// [a, b] and signs [1, -1]. A sign with no term before it stays inside the term, so "-a" yields
// the single field "-a" with sign 1.
Expr parseExpr(const QString& name)
{
    Expr e;
    QString n = name.trimmed();
    if (n.endsWith(QLatin1Char('?'))) {
        e.optional = true;
        n.chop(1);
    }
    if (n.startsWith(QLatin1Char('+'))) {
        e.running = true;
        n = n.mid(1);
    }
    e.whole = n.trimmed();
    int sign = 1;
    QString term;
    for (qsizetype i = 0; i < n.size(); ++i) {
        const QChar c = n[i];
        if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && !term.trimmed().isEmpty()) {
            e.fields.append(term.trimmed());
            e.signs.append(sign);
            sign = c == QLatin1Char('-') ? -1 : 1;
            term.clear();
        } else {
            term += c;
        }
    }
    e.fields.append(term.trimmed());
    e.signs.append(sign);
    return e;
}

// "1=Százalékos;2=Év szerinti;=Százalékos": a text for each value; the
// entry without a value (or "*") stands for anything else.
bool isMapping(const QString& format)
{
    // Any '=' at all makes the format a value mapping rather than a number or date format.
    return format.contains(QLatin1Char('='));
}

// Compares the value's trimmed text. The first entry whose key matches exactly wins, the last
// empty or "*" key serves as the fallback, and entries without '=' are skipped. For "1=A;=B",
// value 1 gives "A", value 2 gives "B", and with no fallback entry an unmatched value is returned
// as its own text.
QString mapValue(const QVariant& value, const QString& format)
{
    const QString v = value.toString().trimmed();
    QString fallback = v;
    for (const QString& entry : format.split(QLatin1Char(';'))) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = entry.left(eq).trimmed();
        const QString text = entry.mid(eq + 1).trimmed();
        if (key == v)
            return text;
        if (key.isEmpty() || key == u"*")
            fallback = text;
    }
    return fallback;
}

// These are the keys resolve can answer without a field. Both listed spellings of two of them are
// accepted.
bool isBuiltin(const QString& key)
{
    return key == u"oldal" || key == u"oldalak" || key == u"ma" || key == u"ido" || key == u"idő" || key == u"cim"
        || key == u"cím";
}

} // namespace

// Gathers every template: header and footer parts, text lines, field labels and values, table
// cells, detail headings, expressions, the totals label, the empty text, signature names and
// place. A reference passes if it is a parameter, a built-in key, optional, or a field by its
// whole name. Otherwise each term of its expression must be a field. Unknown names are collected
// once each and reported together in a single Error.
void ReportRenderer::validate() const
{
    QStringList templates;
    if (def_.header)
        templates << def_.header->left << def_.header->center << def_.header->right;
    if (def_.footer)
        templates << def_.footer->left << def_.footer->center << def_.footer->right;
    for (const Band& b : def_.bands) {
        if (const auto* t = std::get_if<TextBand>(&b))
            templates << t->lines;
        else if (const auto* f = std::get_if<FieldsBand>(&b))
            for (const auto& fld : f->fields)
                templates << fld.first << fld.second;
        else if (const auto* tb = std::get_if<TableBand>(&b)) {
            templates << tb->header;
            for (const auto& r : tb->rows)
                templates << r;
        } else if (const auto* d = std::get_if<DetailBand>(&b)) {
            for (const auto& c : d->columns)
                templates << c.heading << c.expr;
            templates << d->totalsLabel << d->empty;
        } else if (const auto* s = std::get_if<SignaturesBand>(&b))
            templates << s->names << s->place;
    }
    QStringList unknown;
    for (const QString& t : templates) {
        for (const Reference& r : references(t)) {
            const QString key = parameterKey(r.name);
            // When the recordset has no fields at all, every reference passes, so checking is
            // effectively off.
            if (params_.contains(key) || isBuiltin(key) || fieldNames_.isEmpty())
                continue;
            const Expr e = parseExpr(r.name);
            if (e.optional || hasField(e.whole))
                continue;
            for (const QString& f : e.fields)
                if (!hasField(f) && !unknown.contains(r.name))
                    unknown << r.name;
        }
    }
    if (!unknown.isEmpty()) {
        QString title = def_.title.isEmpty() ? QStringLiteral("A lista") : QStringLiteral("A(z) „%1” lista").arg(def_.title);
        throw Error(QStringLiteral("%1 olyan mezőre vagy paraméterre hivatkozik, amely nincs az adatok között: %2")
                        .arg(title, unknown.join(QStringLiteral(", "))));
    }
}

// The match is case-insensitive and the first matching column wins. Any out-of-range row gives a
// null QVariant, including -1, which callers use for the totals label and the empty text;
// parameters and built-in keys still resolve there.
QVariant ReportRenderer::fieldValue(const QString& name, int row) const
{
    if (row < 0 || row >= rows_.recordCount())
        return QVariant();
    for (int i = 0; i < fieldNames_.size(); ++i)
        if (fieldNames_[i].compare(name, Qt::CaseInsensitive) == 0)
            return rows_.at(row, i);
    return QVariant();
}

bool ReportRenderer::hasField(const QString& name) const
{
    for (const QString& f : fieldNames_)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// A sum that stays exact while every term is an amount or a whole number,
// and falls back to double once a term is not.
struct Total {
    // While isExact holds, exact carries the sum and approx is unused. Once a term fails the exact
    // path, approx carries the sum for good and exact is no longer updated.
    money::Money exact;
    double approx = 0;
    bool isExact = true;

    // A value that converts to an exact amount is added with money arithmetic. If that throws
    // money::Error, or the value is not an exact amount but is numeric, the sum switches to double
    // mode. A value that is not numeric at all is skipped in both modes, so blank cells add
    // nothing.
    void add(const QVariant& v, int sign)
    {
        if (isExact) {
            if (const auto m = exactAmount(v)) {
                try {
                    exact = sign < 0 ? exact - *m : exact + *m;
                    return;
                } catch (const money::Error&) {
                }
            }
            double d = 0;
            if (!toNumber(v, &d))
                return;
            isExact = false;
            // The double sum is seeded from exact.filler() divided by 100, plus the current term
            // with its sign.
            approx = double(exact.filler()) / 100.0 + sign * d;
            return;
        }
        double d = 0;
        if (toNumber(v, &d))
            approx += sign * d;
    }

    QVariant value() const { return isExact ? exact.toVariant() : QVariant(approx); }
};

} // namespace

// A field whose own name contains '+' or '-', such as a column literally named "a-b", is read
// whole before any splitting. Only when no such column exists is "a-b" computed as a minus b on
// the same row.
QVariant ReportRenderer::numberAt(const QString& expr, int row) const
{
    const Expr e = parseExpr(expr);
    Total t;
    if (hasField(e.whole)) {
        t.add(fieldValue(e.whole, row), 1);
        return t.value();
    }
    for (int i = 0; i < e.fields.size(); ++i)
        t.add(fieldValue(e.fields[i], row), e.signs[i]);
    return t.value();
}

// Adds the expression's value for rows 0 through uptoRow, clamped to the last row. For uptoRow -1
// or an empty recordset the loop never runs and the result is an exact zero.
QVariant ReportRenderer::sumOf(const QString& expr, int uptoRow) const
{
    Total t;
    const int last = std::min<int>(uptoRow, rows_.recordCount() - 1);
    for (int r = 0; r <= last; ++r)
        t.add(numberAt(expr, r), 1);
    return t.value();
}

// The order decides which meaning wins: a parameter first, then a running sum, then a compound
// expression, then built-in keys, and finally a plain field. A built-in key is used only when no
// field has that name, so a column named like a built-in hides it.
QString ReportRenderer::resolve(const Reference& r, int row, bool running) const
{
    const QString key = parameterKey(r.name);
    if (auto it = params_.constFind(key); it != params_.constEnd())
        return r.format.isEmpty() ? *it : formatValue(*it, r.format);
    const Expr e = parseExpr(r.name);
    if (e.running) {
        // Works from the raw name: after trimming, the first character is the '+' that set
        // running, and every '?' is dropped. For example, "+x?" becomes "x".
        const QString inner = QString(r.name).trimmed().mid(1).remove(QLatin1Char('?'));
        // running is true only for detail rows, so a detail cell shows the sum through its own
        // row, and everywhere else the sum covers all rows.
        return formatValue(sumOf(inner, running ? row : rows_.recordCount() - 1), r.format);
    }
    if (!hasField(e.whole) && e.compound())
        return formatValue(numberAt(e.whole, row), r.format);
    if (!hasField(e.whole)) {
        if (key == u"ma")
            return QDate::currentDate().toString(r.format.isEmpty() ? QStringLiteral("yyyy.MM.dd.") : r.format);
        if (key == u"ido" || key == u"idő")
            return QTime::currentTime().toString(r.format.isEmpty() ? QStringLiteral("HH:mm") : r.format);
        if (key == u"cim" || key == u"cím")
            return def_.title;
        // The markers survive template expansion unchanged and are swapped for numbers in the
        // paint pass.
        if (key == u"oldalak")
            return kPageCount;
        if (key == u"oldal")
            return kPageNumber;
    }
    const QVariant v = fieldValue(e.whole, row);
    if (isMapping(r.format))
        return mapValue(v, r.format);
    return formatValue(v, r.format);
}

// Full-page mode with zero layout margins puts layout coordinates at the paper edge. The
// definition's own margins are applied by Layout instead, not by the printer.
void ReportRenderer::setUpPrinter(QPrinter& printer) const
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(def_.paper), def_.orientation, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
    printer.setDocName(def_.title);
    printer.setCreator(QStringLiteral("Vidrol"));
}

namespace {

// The layout pass: bands flow down the body of the pages.
class Layout {
public:
    // k_ converts millimetres to device pixels. At 1200 dpi, for example, 1 mm is 1200 / 25.4,
    // about 47.24 pixels. The body edges are then the paper size minus the definition's margins.
    Layout(const ReportDefinition& def, QPaintDevice* device, QSizeF paperPx, double dpi)
        : def_(def), device_(device), k_(dpi / 25.4)
    {
        base_ = QFont(def.font);
        base_.setPointSizeF(def.size);
        left_ = mm(def.margins.left());
        right_ = paperPx.width() - mm(def.margins.right());
        top_ = mm(def.margins.top());
        bottom_ = paperPx.height() - mm(def.margins.bottom());
        pad_ = mm(1.2);
    }

    double mm(double v) const { return v * k_; }
    QFont font(double size = 0, bool bold = false) const
    {
        QFont f = base_;
        if (size > 0)
            f.setPointSizeF(size);
        f.setBold(bold);
        return f;
    }
    // Metrics are taken against the target device so that measured heights match what the painter
    // later draws.
    double lineHeight(const QFont& f) const { return QFontMetricsF(f, device_).height(); }
    // The font made smaller (to 70 % at most) until every word of the text
    // fits the width, so narrow columns' headings are not cut.
    QFont fitting(QFont f, double width, const QString& text) const
    {
        // Each word is checked on its own, so wrapping at spaces is allowed but no single word may
        // be wider than the column. Empty text has no words and keeps the original size.
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const double smallest = f.pointSizeF() * 0.7;
        // The font shrinks in 0.25 pt steps until every word fits or the floor is reached. For 10
        // pt, the sizes run 10, 9.75 and so on down to 7.0, where the loop stops even if a word is
        // still too wide.
        while (f.pointSizeF() > smallest) {
            const QFontMetricsF fm(f, device_);
            bool fits = true;
            for (const QString& w : words)
                fits = fits && fm.horizontalAdvance(w) <= width;
            if (fits)
                break;
            f.setPointSizeF(f.pointSizeF() - 0.25);
        }
        return f;
    }
    // Returns the wrapped height at the given width, never less than one line. The width is
    // floored at 1 pixel so a zero or negative column still measures.
    double textHeight(const QFont& f, double width, const QString& text) const
    {
        if (text.isEmpty())
            return lineHeight(f);
        const QRectF r = QFontMetricsF(f, device_).boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6),
                                                               Qt::TextWordWrap, text);
        return std::max(r.height(), lineHeight(f));
    }

    // Must run before any text, line or fill call, since those append to the last page, and this
    // opens the first one. The header and footer heights are reserved above and below the body.
    void setBody(double headerHeight, double footerHeight)
    {
        bodyTop_ = top_ + headerHeight;
        bodyBottom_ = bottom_ - footerHeight;
        y_ = bodyTop_;
        pages_.append(Page());
    }
    double bodyWidth() const { return right_ - left_; }
    double left() const { return left_; }
    double right() const { return right_; }
    double top() const { return top_; }
    double bottom() const { return bottom_; }
    double y() const { return y_; }
    void advance(double h) { y_ += h; }
    // The 0.01 pixel tolerance keeps floating-point rounding from forcing a needless page break.
    bool fits(double h) const { return y_ + h <= bodyBottom_ + 0.01; }
    bool atTop() const { return y_ <= bodyTop_ + 0.01; }
    void newPage()
    {
        pages_.append(Page());
        y_ = bodyTop_;
    }
    // Starts a new page unless h fits or the page is still empty.
    bool ensure(double h)
    {
        // A block that does not fit is still placed at the top of an empty page, so one block
        // taller than the body cannot cause endless page breaks. The return value tells callers
        // that a break happened, so they can repeat headings.
        if (fits(h) || atTop())
            return false;
        newPage();
        return true;
    }
    int pageNumber() const { return int(pages_.size()); }

    void text(const QRectF& r, const QString& t, const QFont& f, int flags)
    {
        Op op;
        op.kind = Op::Text;
        op.rect = r;
        op.text = t;
        op.font = f;
        op.flags = flags;
        pages_.last().append(op);
    }
    // The endpoints are kept in the rect's corners. The width is converted from millimetres here,
    // so callers pass line widths in millimetres.
    void line(QPointF a, QPointF b, const QColor& c, double widthMm)
    {
        Op op;
        op.kind = Op::Line;
        op.rect = QRectF(a, b);
        op.color = c;
        op.width = mm(widthMm);
        pages_.last().append(op);
    }
    void fill(const QRectF& r, const QColor& c)
    {
        Op op;
        op.kind = Op::Fill;
        op.rect = r;
        op.color = c;
        pages_.last().append(op);
    }

    const QList<Page>& pages() const { return pages_; }

private:
    const ReportDefinition& def_;
    QPaintDevice* device_;
    double k_;
    QFont base_;
    double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    double bodyTop_ = 0, bodyBottom_ = 0, y_ = 0, pad_ = 0;
    QList<Page> pages_;
};

// Column widths in device pixels, shrunk to the body when they are wider.
QList<double> fitWidths(const Layout& L, const QList<double>& mmWidths)
{
    // Widths are only ever shrunk, proportionally. For example, 100 mm and 120 mm on a 190 mm body
    // both scale by 190/220. Columns narrower in total than the body keep their widths.
    double total = 0;
    for (double w : mmWidths)
        total += L.mm(w);
    const double scale = total > L.bodyWidth() ? L.bodyWidth() / total : 1.0;
    QList<double> out;
    for (double w : mmWidths)
        out.append(L.mm(w) * scale);
    return out;
}

} // namespace

// Lays out all bands first, then paints the recorded pages, and returns the number of pages.
int ReportRenderer::paint(QPrinter* printer) const
{
    const double dpi = printer->resolution();
    const QSizeF paper = printer->pageLayout().fullRectPixels(printer->resolution()).size();
    Layout L(def_, printer, paper, dpi);
    // This is the same 1.2 mm cell padding Layout uses. It is applied on each side of cells, so a
    // cell is its text height plus 2.4 mm.
    const double pad = L.mm(1.2);

    const bool withHeader = headerFooter_ && def_.header;
    const bool withFooter = headerFooter_ && def_.footer;
    // Header and footer text is one point smaller than the body font, but never below 6 pt.
    const QFont pageFont = L.font(std::max(def_.size - 1, 6.0));
    const double pageLine = L.lineHeight(pageFont);
    // Space is reserved only for bands that exist and are switched on: one page-font line plus 4
    // mm for each.
    L.setBody(withHeader ? pageLine + L.mm(4) : 0, withFooter ? pageLine + L.mm(4) : 0);

    // Bands outside the detail rows pass row 0, so a field reference there reads the first record.
    // Row -1 leaves fields empty while parameters and built-in keys still resolve.
    const auto expandAt = [this](const QString& t, int row, bool running = false) {
        return expand(t, [&](const Reference& r) { return resolve(r, row, running); });
    };

    for (const Band& band : def_.bands) {
        if (const auto* t = std::get_if<TextBand>(&band)) {
            const QFont f = L.font(t->size, t->bold);
            // Each line is placed as its own block. A wrapped line that is too tall for the
            // remaining space moves whole to the next page and is never split.
            for (const QString& line : t->lines) {
                const QString text = expandAt(line, 0);
                const double h = L.textHeight(f, L.bodyWidth(), text);
                L.ensure(h);
                L.text(QRectF(L.left(), L.y(), L.bodyWidth(), h), text, f,
                       int(qtAlign(t->align)) | Qt::TextWordWrap | Qt::AlignTop);
                L.advance(h);
            }
            L.advance(L.mm(1));
        } else if (const auto* fb = std::get_if<FieldsBand>(&band)) {
            const QFont labelFont = L.font();
            const QFont valueFont = L.font(0, true);
            const double colWidth = L.bodyWidth() / fb->columns;
            const double gap = L.mm(6);
            // The label column is the configured width, capped at 60 % of the column. The value
            // takes the rest of the column minus a 6 mm gap.
            const double labelW = std::min(L.mm(fb->labelWidth), colWidth * 0.6);
            // Fields are taken `columns` at a time. Each row is as tall as its tallest label or
            // value plus padding, and a thin rule is drawn under each value just above the row's
            // bottom.
            for (int i = 0; i < fb->fields.size(); i += fb->columns) {
                double h = 0;
                QList<QPair<QString, QString>> cells;
                for (int c = 0; c < fb->columns && i + c < fb->fields.size(); ++c) {
                    const QString label = expandAt(fb->fields[i + c].first, 0);
                    const QString value = expandAt(fb->fields[i + c].second, 0);
                    cells.append({label, value});
                    const double valueW = colWidth - labelW - gap;
                    h = std::max({h, L.textHeight(labelFont, labelW, label), L.textHeight(valueFont, valueW, value)});
                }
                h += pad;
                L.ensure(h);
                for (int c = 0; c < cells.size(); ++c) {
                    const double x = L.left() + c * colWidth;
                    const double valueW = colWidth - labelW - gap;
                    L.text(QRectF(x, L.y(), labelW, h), cells[c].first, labelFont, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
                    L.text(QRectF(x + labelW, L.y(), valueW, h), cells[c].second, valueFont,
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
                    L.line(QPointF(x + labelW, L.y() + h - pad * 0.4), QPointF(x + labelW + valueW, L.y() + h - pad * 0.4),
                           kLightRule, 0.15);
                }
                L.advance(h);
            }
            L.advance(L.mm(2));
        } else if (const auto* tb = std::get_if<TableBand>(&band)) {
            // Cells are indexed into widths, so a header or row must not have more cells than
            // there are widths.
            const QList<double> widths = fitWidths(L, tb->widths);
            const auto alignOf = [&](int c) { return c < tb->aligns.size() ? tb->aligns[c] : Align::Left; };
            const auto rowOut = [&](const QStringList& cells, bool head) {
                const QFont f = L.font(0, head);
                QStringList texts;
                double h = 0;
                for (int c = 0; c < cells.size(); ++c) {
                    texts.append(expandAt(cells[c], 0));
                    h = std::max(h, L.textHeight(f, widths[c] - 2 * pad, texts[c]));
                }
                h += 2 * pad;
                L.ensure(h);
                double x = L.left();
                double tableWidth = 0;
                for (double w : widths)
                    tableWidth += w;
                if (head)
                    L.fill(QRectF(x, L.y(), tableWidth, h), kShade);
                for (int c = 0; c < cells.size(); ++c) {
                    // Header cells after the first are always centered. The first header cell and
                    // all body cells follow the column's alignment, which defaults to left when
                    // unset.
                    const Align a = head && c > 0 ? Align::Center : alignOf(c);
                    L.text(QRectF(x + pad, L.y() + pad, widths[c] - 2 * pad, h - 2 * pad), texts[c], f,
                           int(qtAlign(a)) | Qt::AlignVCenter | Qt::TextWordWrap);
                    // Each cell gets a rule on its left edge. After the loop, one right-edge rule
                    // and the top and bottom rules close the row's grid.
                    L.line(QPointF(x, L.y()), QPointF(x, L.y() + h), kRule, 0.2);
                    x += widths[c];
                }
                L.line(QPointF(x, L.y()), QPointF(x, L.y() + h), kRule, 0.2);
                L.line(QPointF(L.left(), L.y()), QPointF(x, L.y()), kRule, 0.2);
                L.line(QPointF(L.left(), L.y() + h), QPointF(x, L.y() + h), kRule, 0.2);
                L.advance(h);
            };
            if (!tb->header.isEmpty())
                rowOut(tb->header, true);
            for (const QStringList& r : tb->rows)
                rowOut(r, false);
            L.advance(L.mm(3));
        } else if (const auto* d = std::get_if<DetailBand>(&band)) {
            QList<double> mmw;
            for (const DetailColumn& c : d->columns)
                mmw.append(c.width);
            const QList<double> widths = fitWidths(L, mmw);
            double tableWidth = 0;
            for (double w : widths)
                tableWidth += w;
            const QFont headFont = L.font(0, true);
            const QFont rowFont = L.font();

            QStringList headingTexts;
            QList<QFont> headingFonts;
            for (int c = 0; c < d->columns.size(); ++c) {
                headingTexts.append(expandAt(d->columns[c].heading, 0));
                // Heading fonts are fitted once and reused, so headings repeated on later pages
                // look the same.
                headingFonts.append(L.fitting(headFont, widths[c] - 2 * pad, headingTexts[c]));
            }
            // Draws the shaded heading row at the current position and advances past it. It is
            // called again after every page break inside the detail band.
            const auto headings = [&] {
                const QStringList& texts = headingTexts;
                double h = 0;
                for (int c = 0; c < d->columns.size(); ++c)
                    h = std::max(h, L.textHeight(headingFonts[c], widths[c] - 2 * pad, texts[c]));
                h += 2 * pad;
                L.fill(QRectF(L.left(), L.y(), tableWidth, h), kShade);
                double x = L.left();
                for (int c = 0; c < d->columns.size(); ++c) {
                    L.text(QRectF(x + pad, L.y() + pad, widths[c] - 2 * pad, h - 2 * pad), texts[c], headingFonts[c],
                           int(qtAlign(d->columns[c].align)) | Qt::AlignBottom | Qt::TextWordWrap);
                    x += widths[c];
                }
                L.line(QPointF(L.left(), L.y()), QPointF(L.left() + tableWidth, L.y()), kRule, 0.3);
                L.line(QPointF(L.left(), L.y() + h), QPointF(L.left() + tableWidth, L.y() + h), kRule, 0.3);
                L.advance(h);
                return h;
            };
            const auto headingHeight = [&] {
                double h = 0;
                for (int c = 0; c < d->columns.size(); ++c)
                    h = std::max(h, L.textHeight(headingFonts[c], widths[c] - 2 * pad, headingTexts[c]));
                return h + 2 * pad;
            };

            // Headings stay with the first row.
            L.ensure(headingHeight() + L.lineHeight(rowFont) + 2 * pad);
            headings();
            // The empty text is shown only when there are no rows at all. It is expanded with row
            // -1 and spans the whole table width.
            if (rows_.recordCount() == 0 && !d->empty.isEmpty()) {
                const QString text = expandAt(d->empty, -1);
                const double h = L.textHeight(rowFont, tableWidth - 2 * pad, text) + 2 * pad;
                L.text(QRectF(L.left() + pad, L.y() + pad, tableWidth - 2 * pad, h - 2 * pad), text, rowFont,
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap);
                L.advance(h);
            }
            for (int r = 0; r < rows_.recordCount(); ++r) {
                QStringList texts;
                double h = 0;
                for (int c = 0; c < d->columns.size(); ++c) {
                    // Passing running as true makes "+x" cells show the cumulative sum through
                    // this row. When ensure breaks the page, the headings are redrawn before the
                    // row.
                    texts.append(expandAt(d->columns[c].expr, r, true));
                    h = std::max(h, L.textHeight(rowFont, widths[c] - 2 * pad, texts[c]));
                }
                h += 2 * pad;
                if (L.ensure(h))
                    headings();
                double x = L.left();
                for (int c = 0; c < d->columns.size(); ++c) {
                    L.text(QRectF(x + pad, L.y() + pad, widths[c] - 2 * pad, h - 2 * pad), texts[c], rowFont,
                           int(qtAlign(d->columns[c].align)) | Qt::AlignTop | Qt::TextWordWrap);
                    x += widths[c];
                }
                L.line(QPointF(L.left(), L.y() + h), QPointF(L.left() + tableWidth, L.y() + h), kLightRule, 0.15);
                L.advance(h);
            }
            // The totals row is drawn only when a totals label is set. It may itself move to a new
            // page, which brings the headings along.
            if (!d->totalsLabel.isEmpty()) {
                const QFont f = L.font(0, true);
                const double h = L.lineHeight(f) + 2 * pad;
                if (L.ensure(h))
                    headings();
                // The label spans the columns before the first total.
                int firstTotal = int(d->columns.size());
                for (int c = 0; c < d->columns.size(); ++c)
                    if (d->columns[c].total) {
                        firstTotal = c;
                        break;
                    }
                double x = L.left();
                double labelWidth = 0;
                for (int c = 0; c < firstTotal; ++c)
                    labelWidth += widths[c];
                // With no total column, firstTotal equals the column count and the label spans the
                // whole table. The label width is floored at 1 pixel when the first column is
                // itself a total.
                L.text(QRectF(x + pad, L.y() + pad, std::max(labelWidth - 2 * pad, 1.0), h - 2 * pad),
                       expandAt(d->totalsLabel, -1), f, Qt::AlignLeft | Qt::AlignVCenter);
                x += labelWidth;
                for (int c = firstTotal; c < d->columns.size(); ++c) {
                    if (d->columns[c].total) {
                        // Only a column's first reference is totalled, using that reference's
                        // format. The '+' and '?' are stripped, so a running column's total equals
                        // the sum of the plain expression over all rows.
                        const Reference ref = references(d->columns[c].expr).value(0);
                        QString expr = ref.name.trimmed().remove(QLatin1Char('?'));
                        if (expr.startsWith(QLatin1Char('+')))
                            expr = expr.mid(1);
                        const QString text = formatValue(sumOf(expr, rows_.recordCount() - 1), ref.format);
                        L.text(QRectF(x + pad, L.y() + pad, widths[c] - 2 * pad, h - 2 * pad), text, f,
                               int(qtAlign(d->columns[c].align)) | Qt::AlignVCenter);
                    }
                    x += widths[c];
                }
                L.line(QPointF(L.left(), L.y()), QPointF(L.left() + tableWidth, L.y()), Qt::black, 0.35);
                L.line(QPointF(L.left(), L.y() + h), QPointF(L.left() + tableWidth, L.y() + h), Qt::black, 0.35);
                L.advance(h);
            }
            L.advance(L.mm(3));
        } else if (const auto* s = std::get_if<SignaturesBand>(&band)) {
            const QFont f = L.font();
            const double lh = L.lineHeight(f);
            // Reserves the place line plus 4 mm when a place is set, 16 mm for writing space, and
            // one line for the names. The drawing below uses exactly this: 14 mm of space, then
            // the rule, then the names 1 mm below it, then 2 mm plus a line.
            const double h = (s->place.isEmpty() ? 0 : lh + L.mm(4)) + L.mm(16) + lh;
            L.ensure(h);
            if (!s->place.isEmpty()) {
                L.text(QRectF(L.left(), L.y(), L.bodyWidth(), lh), expandAt(s->place, 0), f, Qt::AlignLeft);
                L.advance(lh + L.mm(4));
            }
            L.advance(L.mm(14));
            const int n = std::max<int>(1, int(s->names.size()));
            // Each name gets an equal slot, and its rule is 80 % of the slot, capped at 55 mm. For
            // three names on a 180 mm body, each slot is 60 mm and each rule is 48 mm.
            const double slot = L.bodyWidth() / n;
            const double lineW = std::min(slot * 0.8, L.mm(55));
            for (int i = 0; i < s->names.size(); ++i) {
                const double cx = L.left() + slot * i + slot / 2;
                L.line(QPointF(cx - lineW / 2, L.y()), QPointF(cx + lineW / 2, L.y()), Qt::black, 0.25);
                L.text(QRectF(cx - slot / 2, L.y() + L.mm(1), slot, lh), expandAt(s->names[i], 0), f, Qt::AlignHCenter);
            }
            L.advance(L.mm(2) + lh);
        } else if (const auto* sp = std::get_if<SpaceBand>(&band)) {
            // A space that does not fit on the current page is skipped rather than causing a page
            // break.
            if (L.fits(L.mm(sp->height)))
                L.advance(L.mm(sp->height));
        }
    }

    // Painting, with the page numbers now known.
    const QString pages = QString::number(L.pages().size());
    QPainter painter;
    // If the printer or file cannot be opened, Error is thrown before any page is emitted.
    if (!painter.begin(printer))
        throw Error(QStringLiteral("A lista nem nyomtatható: a nyomtató vagy a fájl nem nyitható meg."));
    for (int p = 0; p < L.pages().size(); ++p) {
        // newPage is called only between pages, so no blank page is added after the last one.
        if (p > 0)
            printer->newPage();
        // Header and footer templates are expanded for each page against row 0, and then the
        // markers are replaced with this page's number and the total.
        const auto pageText = [&](QString t) {
            t = expand(t, [&](const Reference& r) { return resolve(r, 0, false); });
            return t.replace(kPageCount, pages).replace(kPageNumber, QString::number(p + 1));
        };
        for (const Op& op : L.pages()[p]) {
            switch (op.kind) {
            case Op::Fill:
                painter.fillRect(op.rect, op.color);
                break;
            case Op::Line:
                painter.setPen(QPen(op.color, op.width));
                painter.drawLine(op.rect.topLeft(), op.rect.bottomRight());
                break;
            case Op::Text:
                painter.setPen(op.color);
                painter.setFont(op.font);
                // Body text carries the same markers, so page references inside bands are filled
                // here as well.
                painter.drawText(op.rect, op.flags,
                                 QString(op.text).replace(kPageCount, pages).replace(kPageNumber, QString::number(p + 1)));
                break;
            }
        }
        // All three parts are drawn into the same full-width rectangle with different alignments,
        // so long parts can overlap.
        const auto band3 = [&](const PageBand& b, double y) {
            painter.setPen(Qt::black);
            painter.setFont(pageFont);
            const QRectF r(L.left(), y, L.bodyWidth(), pageLine);
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, pageText(b.left));
            painter.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, pageText(b.center));
            painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, pageText(b.right));
        };
        if (withHeader) {
            band3(*def_.header, L.top());
            if (def_.header->line) {
                painter.setPen(QPen(kRule, L.mm(0.25)));
                // The header rule sits 1.5 mm below the header line; the footer rule below sits
                // 1.5 mm above the footer line.
                const double ly = L.top() + pageLine + L.mm(1.5);
                painter.drawLine(QPointF(L.left(), ly), QPointF(L.right(), ly));
            }
        }
        if (withFooter) {
            band3(*def_.footer, L.bottom() - pageLine);
            if (def_.footer->line) {
                painter.setPen(QPen(kRule, L.mm(0.25)));
                const double ly = L.bottom() - pageLine - L.mm(1.5);
                painter.drawLine(QPointF(L.left(), ly), QPointF(L.right(), ly));
            }
        }
    }
    painter.end();
    return int(L.pages().size());
}

} // namespace reports
