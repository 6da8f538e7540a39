/*
 * Turns report values into printed text with Hungarian conventions. A spreadsheet-style pattern is
 * parsed into a Pattern: the text around a digit core, plus the core's digit counts. The value is
 * then rounded to the pattern's decimals as plain digits, and layOut writes those digits with
 * grouping and decimal characters. Doubles and Money amounts share this path through the
 * formatWith template; only roundedDigits differs, giving doubles a small rounding allowance and
 * splitting Money exactly. formatValue sits on top and picks date, boolean, exact amount, number
 * or text handling by the variant's type.
 */
#include "ValueFormat.h"

#include "platform/ado/Dates.h"
#include "platform/money/Money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

namespace reports {

namespace {

// The default grouping character is the non-breaking space, so "1 234" never wraps between groups;
// toNumber strips it again when reading text.
const QChar kGroup(0x00A0);
const QChar kDecimal(',');

bool isNumberPatternChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

} // namespace

namespace {

// A pattern's number part and the text around it.
struct Pattern {
    QString prefix, suffix;
    bool grouping = false;
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool textOnly = false;
};

// The digit core runs from the first to the last '0' or '#', widened over adjacent ',' and '.';
// text before it is the prefix and text after it the suffix. For "#,##0.00 Ft": core "#,##0.00",
// suffix " Ft", grouping true, minInt 1, minFrac 2, maxFrac 2.
Pattern parsePattern(const QString& pattern)
{
    Pattern p;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('0') || pattern[i] == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // With no digit placeholder the whole section is literal text, such as the "-" zero section of
    // "#,##0;(#,##0);-".
    if (first < 0) {
        p.textOnly = true;   // a section of text alone (or nothing)
        p.prefix = pattern;
        return p;
    }
    while (first > 0 && isNumberPatternChar(pattern[first - 1]))
        --first;
    while (last + 1 < pattern.size() && isNumberPatternChar(pattern[last + 1]))
        ++last;
    p.prefix = pattern.left(first);
    const QString core = pattern.mid(first, last - first + 1);
    p.suffix = pattern.mid(last + 1);
    const qsizetype point = core.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? core : core.left(point);
    const QString fracPart = point < 0 ? QString() : core.mid(point + 1);
    p.grouping = intPart.contains(QLatin1Char(','));
    p.minInt = int(intPart.count(QLatin1Char('0')));
    p.minFrac = int(fracPart.count(QLatin1Char('0')));
    p.maxFrac = p.minFrac + int(fracPart.count(QLatin1Char('#')));
    return p;
}

// A grid writes a column's many values with one pattern: the pattern
// parsed last is kept for the next value.
const Pattern& parsedPattern(const QString& pattern)
{
    // The kept pattern lives per thread, so threads do not overwrite each other's; the returned
    // reference holds only until the next call on the same thread.
    thread_local bool kept = false;
    thread_local QString text;
    thread_local Pattern parsed;
    if (!kept || pattern != text) {
        parsed = parsePattern(pattern);
        text = pattern;
        kept = true;
    }
    return parsed;
}

// The rounded magnitude as plain digits "1234.50" (maxFrac decimals) to text.
// The characters a number is written with.
struct Characters {
    QString group = QString(kGroup);
    QString decimal = QString(kDecimal);
};

QString layOut(const Pattern& p, bool negative, const QString& digits, const Characters& chars)
{
    if (p.textOnly)
        return p.prefix;
    QStringView whole(digits), frac;
    if (const qsizetype at = digits.indexOf(QLatin1Char('.')); at >= 0) {
        whole = whole.first(at);
        frac = QStringView(digits).sliced(at + 1);
    }
    // Trailing zeros beyond minFrac fill optional '#' places: with "0.0#" the digits "3.50" print
    // as "3,5", while "0.00" keeps "3,50".
    while (frac.size() > p.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // A lone zero with no required whole digit vanishes, so "#,###" prints 0 as empty text and
    // "#.00" prints 0.5 as ",50".
    if (whole == u"0" && p.minInt == 0)
        whole = QStringView();
    // Written in one go (a grid column writes thousands): zeros up to the
    // least whole digits, a group character before every third digit from
    // the right.
    const qsizetype zeros = qMax<qsizetype>(0, p.minInt - whole.size());
    const qsizetype n = zeros + whole.size();
    QString out;
    out.reserve(p.prefix.size() + 1 + n + (p.grouping ? n / 3 * chars.group.size() : 0) + chars.decimal.size()
                + frac.size() + p.suffix.size());
    out += p.prefix;
    // The minus follows the prefix, so "Ft #,##0" prints -5 as "Ft -5".
    if (negative)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < n; ++i) {
        // For 1234567, n is 7 and groups go before i = 1 and i = 4, giving "1 234 567".
        if (p.grouping && i > 0 && (n - i) % 3 == 0)
            out += chars.group;
        out += i < zeros ? QChar(u'0') : whole[i - zeros];
    }
    if (!frac.isEmpty()) {
        out += chars.decimal;
        out += frac;
    }
    out += p.suffix;
    return out;
}

// Only non-zero digits count, so "0.00" and empty text are both zero; formatWith uses this to drop
// the minus from values that round to zero, and -0.004 with "0.00" prints "0,00".
bool allZero(const QString& digits)
{
    for (QChar c : digits)
        if (c.isDigit() && c != QLatin1Char('0'))
            return false;
    return true;
}

// |value| rounded to the pattern's decimals as plain digits, halves away
// from zero, forgiving the binary representation (12.345). The allowance
// stays below a thousandth of the last digit, so a large value keeps its
// own last digits.
QString roundedDigits(double value, int maxFrac)
{
    // Example: 12.345 at two decimals scales to 1234.4999…; adding 0.5 plus the allowance
    // 1e-9·1234.5 lifts it past 1235, so it floors to 1235 and prints as "12.35".
    const double scale = std::pow(10.0, maxFrac);
    const double scaled = std::fabs(value) * scale;
    const double rounded = std::floor(scaled + 0.5 + 1e-9 * std::clamp(scaled, 1.0, 1e6)) / scale;
    // A whole number has the same digits as its integer.
    if (maxFrac == 0 && rounded < 9e18)
        return QString::number(qint64(rounded));
    return QString::number(rounded, 'f', maxFrac);
}

// |filler| rounded to the pattern's decimals, exactly.
QString roundedDigits(const money::Money& value, int maxFrac)
{
    // The filler count is split at 100, the quotient as whole part and the remainder as two
    // decimals; negating through quint64 also works for the smallest qint64, where -f would
    // overflow.
    const qint64 f = value.filler();
    const quint64 a = f < 0 ? 0ULL - quint64(f) : quint64(f);
    // At two or more decimals nothing is rounded; extra places are padded, so filler 123456 gives
    // "1234.56", or "1234.560" with three.
    if (maxFrac >= 2) {
        return QStringLiteral("%1.%2%3")
            .arg(a / 100)
            .arg(uint(a % 100), 2, 10, QLatin1Char('0'))
            .arg(QString(maxFrac - 2, QLatin1Char('0')));
    }
    const quint64 unit = maxFrac == 1 ? 10 : 100;
    // Halves round away from zero on the magnitude: filler 123456 with one decimal gives q = 12345
    // + 1 (6·2 ≥ 10), "1234.6"; with none, q = 1234 + 1 (56·2 ≥ 100), "1235".
    const quint64 q = a / unit + ((a % unit) * 2 >= unit ? 1 : 0);
    if (maxFrac == 1)
        return QStringLiteral("%1.%2").arg(q / 10).arg(q % 10);
    return QString::number(q);
}

template <typename Number>
QString formatWith(const Number& value, bool negative, const QString& pattern, const Characters& chars)
{
    // Sections as in a spreadsheet: positive;negative;zero.
    if (pattern.contains(QLatin1Char(';'))) {
        const QStringList sections = pattern.split(QLatin1Char(';'));
        const Pattern positive = parsePattern(sections[0]);
        const QString digits = roundedDigits(value, positive.maxFrac);
        // Zero is judged by the positive section's rounding, so -0.4 with "#,##0;(#,##0);-" rounds
        // to "0", takes the zero section and prints "-".
        const bool zero = positive.textOnly || allZero(digits);
        if (zero && sections.size() >= 3)
            return formatWith(0.0, false, sections[2], chars);
        // A negative section carries its own sign marks, so its digits get no minus; an empty or
        // missing one falls back to the positive section with a minus.
        if (negative && !zero && sections.size() >= 2 && !sections[1].isEmpty()) {
            const Pattern p = parsePattern(sections[1]);
            return layOut(p, false, roundedDigits(value, p.maxFrac), chars);
        }
        return layOut(positive, negative && !zero, digits, chars);
    }
    const Pattern& p = parsedPattern(pattern);
    const QString digits = roundedDigits(value, p.maxFrac);
    return layOut(p, negative && !allZero(digits), digits, chars);
}

} // namespace

QString formatNumber(double value, const QString& pattern)
{
    return formatWith(value, value < 0, pattern, Characters());
}

QString formatNumber(double value, const QString& pattern, const QLocale& locale)
{
    return formatNumber(value, pattern, groupCharacter(locale), locale.decimalPoint());
}

QString formatNumber(double value, const QString& pattern, const QString& group, const QString& decimal)
{
    return formatWith(value, value < 0, pattern, Characters{group, decimal});
}

QString formatNumber(const money::Money& value, const QString& pattern, const QString& group, const QString& decimal)
{
    return formatWith(value, value.isNegative(), pattern, Characters{group, decimal});
}

QString groupCharacter(const QLocale& locale)
{
    // An empty group string makes layOut insert nothing, which turns grouping off.
    return (locale.numberOptions() & QLocale::OmitGroupSeparator) ? QString() : locale.groupSeparator();
}

QString formatNumber(const money::Money& value, const QString& pattern)
{
    return formatWith(value, value.isNegative(), pattern, Characters());
}

bool toNumber(const QVariant& value, double* out)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        *out = value.toDouble();
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Text such as " 1 234,5 " loses its blanks and non-breaking spaces and takes a point for
        // the comma, becoming "1234.5".
        QString t = value.toString().trimmed();
        t.remove(kGroup);
        t.remove(QLatin1Char(' '));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            *out = d;
        return ok && !t.isEmpty();
    }
    default:
        if (money::Money::isMoney(value)) {
            *out = value.toDouble();
            return true;
        }
        return false;
    }
}

std::optional<money::Money> exactAmount(const QVariant& value)
{
    if (money::Money::isMoney(value))
        return value.value<money::Money>();
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: {
        try {
            return money::Money::fromForint(value.toLongLong());
        } catch (const money::Error&) {
            return std::nullopt;   // beyond the range of amounts: formatted as a double
        }
    }
    default:
        return std::nullopt;
    }
}

QString formatValue(const QVariant& value, const QString& pattern)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const QString p = pattern.isEmpty() ? QStringLiteral("yyyy.MM.dd.") : pattern;
        return type == QMetaType::QDate ? value.toDate().toString(p) : value.toDateTime().toString(p);
    }
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("igen") : QStringLiteral("nem");
    // Exact amounts never pass through double. With a pattern they go to the Money formatNumber.
    // Without one, the amount's own text loses trailing zeros and a bare point, and the point
    // becomes a comma ("1234.50" gives "1234,5").
    if (const auto m = exactAmount(value)) {
        if (!pattern.isEmpty())
            return formatNumber(*m, pattern);
        QString t = m->toString();
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        return t.replace(QLatin1Char('.'), kDecimal);
    }
    double d = 0;
    // Texts count as numbers only when a pattern asks for one; without a pattern "007" stays
    // "007".
    const bool numericType = type != QMetaType::QString && type != QMetaType::QByteArray;
    if (!pattern.isEmpty()) {
        if (toNumber(value, &d))
            return formatNumber(d, pattern);
        // A date held as text ('yyyy.mm.dd' from the server) takes a date pattern.
        const QDate date = ado::dateOf(value.toString());
        // A pattern with no '0' or '#' is used as a date pattern for text that parses as a date;
        // other text prints unchanged.
        if (date.isValid() && !pattern.contains(QLatin1Char('0')) && !pattern.contains(QLatin1Char('#')))
            return date.toString(pattern);
        return value.toString();
    }
    if (numericType && toNumber(value, &d)) {
        // Whole values below 1e15 print as integer digits; others use 15 significant digits with a
        // decimal comma, so 2.5 prints as "2,5".
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15).replace(QLatin1Char('.'), kDecimal);
    }
    return value.toString();
}

} // namespace reports
