/*
 * Parses report-definition text line by line into a ReportDefinition and throws Error at the first
 * mistake. A Parser carries the file name and the current line number, and turns values into
 * yes/no flags, non-negative numbers, alignments and "|"-separated cells. parse tracks the current
 * section and a pointer to the page band or band being filled, so each key goes to the section
 * opened most recently. After all lines are read, every table's cell counts are checked. expand
 * walks a template and replaces each reference; references reuses that walk to collect and check
 * them, and parse runs it on every value.
 */
#include "ReportDefinition.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace reports {

// The QString is kept beside the std::string, so description returns the text without a round trip
// through std::string.
Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description)
{
}

namespace {

struct Parser {
    QString file;
    int lineNo = 0;

    // The message names only the file's base name and the line; when no file name is given, only
    // the line number appears. Because fail is [[noreturn]], yesNo and align may end on a call to
    // it.
    [[noreturn]] void fail(const QString& what) const
    {
        const QString where = file.isEmpty() ? QString() : QFileInfo(file).fileName() + QLatin1Char(' ');
        throw Error(QStringLiteral("Hibás listadefiníció (%1%2. sor): %3").arg(where).arg(lineNo).arg(what));
    }

    bool yesNo(const QString& v) const
    {
        const QString l = v.trimmed().toLower();
        if (l == u"igen" || l == u"yes" || l == u"1" || l == u"true")
            return true;
        if (l == u"nem" || l == u"no" || l == u"0" || l == u"false")
            return false;
        fail(QStringLiteral("igen vagy nem kell: \"%1\"").arg(v));
    }

    double number(const QString& v) const
    {
        bool ok = false;
        // A decimal comma is accepted, so "2,5" gives 2.5. "1.234,5" becomes "1.234.5" and fails,
        // and so does a negative number.
        double d = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        if (!ok || d < 0)
            fail(QStringLiteral("szám kell: \"%1\"").arg(v));
        return d;
    }

    QList<double> numbers(const QString& v) const
    {
        QList<double> out;
        // Any run of spaces or semicolons separates numbers, so "15; 12 15  12" gives four values.
        const auto parts = v.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
        for (const QString& p : parts)
            out.append(number(p));
        return out;
    }

    Align align(const QString& v) const
    {
        const QString l = v.trimmed().toLower();
        // An empty value means Left.
        if (l.isEmpty() || l == u"left" || l == u"balra" || l == u"bal")
            return Align::Left;
        if (l == u"right" || l == u"jobbra" || l == u"jobb")
            return Align::Right;
        if (l == u"center" || l == u"középre" || l == u"közép")
            return Align::Center;
        fail(QStringLiteral("ismeretlen igazítás: \"%1\"").arg(v));
    }

    // Cells parted by "|", except inside a reference ("{osszeg|#,##0}").
    QStringList cells(const QString& v) const
    {
        QStringList out;
        QString cell;
        // depth counts open braces, so a "|" inside a reference stays in its cell: "Összeg |
        // {osszeg|#,##0}" gives "Összeg" and "{osszeg|#,##0}". A stray "}" never drives depth
        // below 0.
        int depth = 0;
        for (QChar c : v) {
            if (c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char('}') && depth > 0)
                --depth;
            if (c == QLatin1Char('|') && depth == 0) {
                out.append(cell.trimmed());
                cell.clear();
            } else {
                cell += c;
            }
        }
        // The last cell is always appended, so an empty value gives one empty cell and "a|" gives
        // "a" and "".
        out.append(cell.trimmed());
        return out;
    }
};

} // namespace

ReportDefinition ReportDefinition::parse(const QString& text, const QString& fileName)
{
    ReportDefinition def;
    Parser p;
    p.file = fileName;

    enum class Section { None, Report, Header, Footer, Band };
    Section section = Section::None;
    PageBand* page = nullptr;
    Band* band = nullptr;

    // Splitting only on "\n" still works for CRLF text, because trimming removes the "\r". lineNo
    // counts blank and comment lines too, so messages match the file's own line numbers.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        ++p.lineNo;
        QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;

        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed().toLower();
            // Both pointers are cleared at every section line; only the branch that opens a
            // section sets one again.
            band = nullptr;
            page = nullptr;
            if (name == u"report") {
                section = Section::Report;
            } else if (name == u"header") {
                section = Section::Header;
                // A second [header] section replaces the first one rather than adding to it.
                def.header = PageBand();
                page = &*def.header;
            } else if (name == u"footer") {
                section = Section::Footer;
                def.footer = PageBand();
                page = &*def.footer;
            } else {
                section = Section::Band;
                if (name == u"text")
                    def.bands.append(TextBand());
                else if (name == u"fields")
                    def.bands.append(FieldsBand());
                else if (name == u"table")
                    def.bands.append(TableBand());
                else if (name == u"detail")
                    def.bands.append(DetailBand());
                else if (name == u"signatures")
                    def.bands.append(SignaturesBand());
                else if (name == u"space")
                    def.bands.append(SpaceBand());
                else
                    p.fail(QStringLiteral("ismeretlen szakasz: [%1]").arg(name));
                // band points into def.bands. It is reset at the next section line, before any
                // other band is appended, so the pointer is never used after the list could grow.
                band = &def.bands.last();
            }
            continue;
        }

        // The first "=" splits the line, so a value may itself contain "=".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            p.fail(QStringLiteral("\"kulcs = érték\" sor kell: \"%1\"").arg(line));
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        const auto unknownKey = [&] { p.fail(QStringLiteral("ismeretlen kulcs: \"%1\"").arg(key)); };

        switch (section) {
        case Section::None:
            // Lines before the first section header are rejected; fail throws, so control never
            // falls into the next case.
            p.fail(QStringLiteral("a sor szakaszon kívül áll"));
        case Section::Report:
            if (key == u"title") {
                def.title = value;
            } else if (key == u"paper") {
                // Paper names are matched without regard to case.
                const QString v = value.toUpper();
                if (v == u"A4")
                    def.paper = QPageSize::A4;
                else if (v == u"A5")
                    def.paper = QPageSize::A5;
                else if (v == u"A3")
                    def.paper = QPageSize::A3;
                else if (v == u"LETTER")
                    def.paper = QPageSize::Letter;
                else
                    p.fail(QStringLiteral("ismeretlen papírméret: \"%1\"").arg(value));
            } else if (key == u"orientation") {
                const QString v = value.toLower();
                if (v == u"portrait" || v == u"álló")
                    def.orientation = QPageLayout::Portrait;
                else if (v == u"landscape" || v == u"fekvő")
                    def.orientation = QPageLayout::Landscape;
                else
                    p.fail(QStringLiteral("ismeretlen tájolás: \"%1\"").arg(value));
            } else if (key == u"margins") {
                const QList<double> m = p.numbers(value);
                if (m.size() != 4)
                    p.fail(QStringLiteral("négy margó kell (bal, felső, jobb, alsó)"));
                // The four margins are in the order left, top, right, bottom.
                def.margins = QMarginsF(m[0], m[1], m[2], m[3]);
            } else if (key == u"font") {
                def.font = value;
            } else if (key == u"size") {
                def.size = p.number(value);
                if (def.size < 4 || def.size > 72)
                    p.fail(QStringLiteral("a betűméret 4 és 72 pont között lehet"));
            } else {
                unknownKey();
            }
            break;
        case Section::Header:
        case Section::Footer:
            // page is always set in a [header] or [footer] section, because those branches assign
            // it.
            if (key == u"left")
                page->left = value;
            else if (key == u"center")
                page->center = value;
            else if (key == u"right")
                page->right = value;
            else if (key == u"line")
                page->line = p.yesNo(value);
            else
                unknownKey();
            break;
        case Section::Band:
            // In a band section, band always points at the band just appended, and exactly one of
            // these alternatives matches it.
            if (auto* t = std::get_if<TextBand>(band)) {
                if (key == u"line")
                    t->lines.append(value);
                else if (key == u"align")
                    t->align = p.align(value);
                else if (key == u"size")
                    t->size = p.number(value);
                else if (key == u"bold")
                    t->bold = p.yesNo(value);
                else
                    unknownKey();
            } else if (auto* f = std::get_if<FieldsBand>(band)) {
                if (key == u"columns") {
                    // The fraction is dropped: "2.7" gives 2 columns.
                    f->columns = int(p.number(value));
                    if (f->columns < 1 || f->columns > 4)
                        p.fail(QStringLiteral("1–4 oszlop lehet"));
                } else if (key == u"labelwidth") {
                    f->labelWidth = p.number(value);
                } else if (key == u"field") {
                    // A field needs exactly two cells, the label and its template.
                    const QStringList c = p.cells(value);
                    if (c.size() != 2)
                        p.fail(QStringLiteral("field = felirat | érték"));
                    f->fields.append({c[0], c[1]});
                } else {
                    unknownKey();
                }
            } else if (auto* tb = std::get_if<TableBand>(band)) {
                if (key == u"widths") {
                    tb->widths = p.numbers(value);
                } else if (key == u"align") {
                    // A repeated align key replaces the earlier list; header also replaces, while
                    // row appends.
                    tb->aligns.clear();
                    for (const QString& a : value.split(QRegularExpression(QStringLiteral("[\\s;]+")),
                                                        Qt::SkipEmptyParts))
                        tb->aligns.append(p.align(a));
                } else if (key == u"header") {
                    tb->header = p.cells(value);
                } else if (key == u"row") {
                    tb->rows.append(p.cells(value));
                } else {
                    unknownKey();
                }
            } else if (auto* d = std::get_if<DetailBand>(band)) {
                if (key == u"column") {
                    const QStringList c = p.cells(value);
                    // A column has three to five cells: heading, template, width, then an optional
                    // alignment and an optional total flag.
                    if (c.size() < 3 || c.size() > 5)
                        p.fail(QStringLiteral("column = fejléc | érték | szélesség [| igazítás [| total]]"));
                    DetailColumn col;
                    col.heading = c[0];
                    col.expr = c[1];
                    col.width = p.number(c[2]);
                    if (c.size() > 3)
                        col.align = p.align(c[3]);
                    if (c.size() > 4) {
                        const QString opt = c[4].toLower();
                        if (opt == u"total" || opt == u"összeg")
                            col.total = true;
                        else if (!opt.isEmpty())
                            p.fail(QStringLiteral("ismeretlen oszlopjelző: \"%1\"").arg(c[4]));
                    }
                    // A summed column must be a single reference: "{osszeg|#,##0}" passes, but "Ft
                    // {osszeg}", "{a}+{b}" and "{{x}}" fail.
                    if (col.total && (col.expr.count(QLatin1Char('{')) != 1 || !col.expr.trimmed().startsWith(QLatin1Char('{'))
                                      || !col.expr.trimmed().endsWith(QLatin1Char('}'))))
                        p.fail(QStringLiteral("összegzett oszlop értéke egy mező legyen"));
                    d->columns.append(col);
                } else if (key == u"totals") {
                    d->totalsLabel = value;
                } else if (key == u"empty") {
                    d->empty = value;
                } else {
                    unknownKey();
                }
            } else if (auto* s = std::get_if<SignaturesBand>(band)) {
                if (key == u"sign")
                    s->names.append(value);
                else if (key == u"place")
                    s->place = value;
                else
                    unknownKey();
            } else if (auto* sp = std::get_if<SpaceBand>(band)) {
                if (key == u"height")
                    sp->height = p.number(value);
                else
                    unknownKey();
            }
            break;
        }
        // Every template of the line must be well formed.
        try {
            // Every value, the title included, must be a well-formed template, so a literal brace
            // anywhere has to be written doubled.
            references(value);
        } catch (const Error& e) {
            // The error is rethrown through fail so that the message gains the file and line.
            p.fail(e.description());
        }
    }

    // Table checks run after every line is read, because widths, header and rows may come in any
    // order. These messages name the file but no line.
    for (const Band& b : def.bands) {
        if (const auto* tb = std::get_if<TableBand>(&b)) {
            const qsizetype n = tb->widths.size();
            if (n == 0)
                throw Error(QStringLiteral("Hibás listadefiníció (%1): a táblázatnak nincs szélessége (widths)")
                                .arg(QFileInfo(fileName).fileName()));
            // An empty header is allowed, but every row must match: widths "30 50" with the row
            // "a|b|c" fails with the count 2.
            bool bad = !tb->header.isEmpty() && tb->header.size() != n;
            for (const QStringList& r : tb->rows)
                bad = bad || r.size() != n;
            if (bad)
                throw Error(QStringLiteral("Hibás listadefiníció (%1): a táblázat sorainak %2 cellája legyen")
                                .arg(QFileInfo(fileName).fileName())
                                .arg(n));
        }
    }
    return def;
}

ReportDefinition ReportDefinition::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("A lista nem olvasható: %1 (%2)").arg(path, f.errorString()));
    // The file is read as UTF-8, and its path goes along so that messages can name it.
    return parse(QString::fromUtf8(f.readAll()), path);
}

QList<Reference> references(const QString& templ)
{
    // The same walk as expand's, collecting instead of resolving.
    QList<Reference> out;
    // The resolver returns empty text, and expand's result is thrown away; only the collected list
    // is kept.
    expand(templ, [&](const Reference& r) {
        // "{ }" and "{|#,##0}" are rejected because their names are empty.
        if (r.name.isEmpty())
            throw Error(QStringLiteral("Üres hivatkozás a listában: \"%1\"").arg(templ));
        out.append(r);
        return QString();
    });
    return out;
}

QString expand(const QString& templ, const std::function<QString(const Reference&)>& resolve)
{
    QString out;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ[i];
        if (c == QLatin1Char('{')) {
            // "{{" gives one literal "{".
            if (i + 1 < templ.size() && templ[i + 1] == QLatin1Char('{')) {
                out += c;
                ++i;
                continue;
            }
            // A reference ends at the first "}", so references cannot nest: "{a{b}" has the name
            // "a{b".
            const qsizetype end = templ.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0)
                throw Error(QStringLiteral("Lezáratlan hivatkozás a listában: \"%1\"").arg(templ));
            const QString inner = templ.mid(i + 1, end - i - 1);
            // The first "|" splits the name from the format: "{osszeg|#,##0}" gives "osszeg" and
            // "#,##0", and any later "|" stays in the format.
            const qsizetype bar = inner.indexOf(QLatin1Char('|'));
            Reference r;
            r.name = (bar < 0 ? inner : inner.left(bar)).trimmed();
            r.format = bar < 0 ? QString() : inner.mid(bar + 1).trimmed();
            out += resolve(r);
            i = end;
        } else if (c == QLatin1Char('}') && i + 1 < templ.size() && templ[i + 1] == QLatin1Char('}')) {
            out += c;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace reports
