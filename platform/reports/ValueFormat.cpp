#include "ValueFormat.h"

#include "platform/ado/Dates.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace reports {

namespace {

const QChar kGroup(0x00A0);
const QChar kDecimal(',');

bool isNumberPatternChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

} // namespace

QString formatNumber(double value, const QString& pattern)
{
    // Sections as in a spreadsheet: positive;negative;zero.
    if (pattern.contains(QLatin1Char(';'))) {
        const QStringList sections = pattern.split(QLatin1Char(';'));
        const QString positive = sections[0];
        const QString rounded = formatNumber(std::fabs(value), positive);
        bool zero = true;
        for (QChar c : rounded)
            zero = zero && !(c.isDigit() && c != QLatin1Char('0'));
        if (zero && sections.size() >= 3)
            return formatNumber(0, sections[2]);
        if (value < 0 && !zero && sections.size() >= 2 && !sections[1].isEmpty())
            return formatNumber(std::fabs(value), sections[1]);
        return formatNumber(value, positive);
    }

    // Split the pattern into prefix, number part and suffix.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('0') || pattern[i] == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pattern;   // a section of text alone (or nothing)
    while (first > 0 && isNumberPatternChar(pattern[first - 1]))
        --first;
    while (last + 1 < pattern.size() && isNumberPatternChar(pattern[last + 1]))
        ++last;
    const QString prefix = pattern.left(first);
    const QString core = pattern.mid(first, last - first + 1);
    const QString suffix = pattern.mid(last + 1);

    const qsizetype point = core.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? core : core.left(point);
    const QString fracPart = point < 0 ? QString() : core.mid(point + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));

    const double scale = std::pow(10.0, maxFrac);
    // Halves away from zero, forgiving the binary representation (12.345).
    const double scaled = std::fabs(value) * scale;
    const double rounded = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled)) / scale;
    const bool negative = value < 0 && rounded != 0;

    QString digits = QString::number(rounded, 'f', maxFrac);
    QString whole = digits, frac;
    if (const qsizetype p = digits.indexOf(QLatin1Char('.')); p >= 0) {
        whole = digits.left(p);
        frac = digits.mid(p + 1);
    }
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (whole == u"0" && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, kGroup);
    }
    QString out = whole;
    if (!frac.isEmpty())
        out += kDecimal + frac;
    return prefix + (negative ? QStringLiteral("-") : QString()) + out + suffix;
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
        return false;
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
    double d = 0;
    const bool numericType = type != QMetaType::QString && type != QMetaType::QByteArray;
    if (!pattern.isEmpty()) {
        if (toNumber(value, &d))
            return formatNumber(d, pattern);
        // A date held as text ('yyyy.mm.dd' from the server) takes a date pattern.
        const QDate date = ado::dateOf(value.toString());
        if (date.isValid() && !pattern.contains(QLatin1Char('0')) && !pattern.contains(QLatin1Char('#')))
            return date.toString(pattern);
        return value.toString();
    }
    if (numericType && toNumber(value, &d)) {
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15).replace(QLatin1Char('.'), kDecimal);
    }
    return value.toString();
}

} // namespace reports
