/*
 * Reads decimal text into a signed 64-bit count of units of 10^-scale. The digits are collected
 * into a buffer that holds the significant whole digits followed by exactly scale decimals, then
 * rounded half away from zero on the first extra decimal, checked against the whole-digit limit
 * and the 64-bit range, and accumulated. Text that does not fit the accepted form goes to
 * otherForm, which only decides between TooLarge and NotANumber. readDecimalValue turns a QVariant
 * into such text first, and decimalText writes units back out.
 */
#include "Decimal.h"

#include "Money.h"

#include <QLocale>
#include <QVarLengthArray>
#include <cmath>
#include <limits>

namespace money {

namespace {

bool isAsciiDigit(QChar c)
{
    // Only ASCII digits are accepted; any other digit makes the text another form.
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isGroupChar(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

Decimal tooLarge(int wholeDigits)
{
    // A TooLarge result still reports how many whole digits the number has.
    return {DecimalFault::TooLarge, 0, wholeDigits};
}

// A number written another way: too large, or no number of ours.
Decimal otherForm(QStringView t, const DecimalRules& rules)
{
    QString n = t.toString();
    // The C locale reads only ".", so a typed decimal comma is replaced before parsing.
    if (rules.written == Written::Typed)
        n.replace(u',', u'.');
    bool ok = false;
    const double d = QLocale::c().toDouble(n, &ok);
    if (!ok || std::isnan(d))
        return {};
    if (std::isinf(d))
        return tooLarge(INT_MAX);
    const double a = std::fabs(d);
    // Whole digits from log10: 12345 gives floor(4.09) + 1 = 5, and anything below 1 gives 0.
    const int whole = a < 1 ? 0 : int(std::floor(std::log10(a))) + 1;
    // 9.2233720368547758e18 is 2^63. At or beyond it, the value in units of 10^-scale leaves the
    // 64-bit range. Example: "1e30" at scale 2 gives 1e32.
    if (whole > rules.maxWholeDigits || a * std::pow(10.0, rules.scale) >= 9.2233720368547758e18)
        return tooLarge(whole);
    return {};
}

} // namespace

Decimal readDecimal(QStringView text, const DecimalRules& rules)
{
    const int scale = std::max(rules.scale, 0);
    const QStringView t = text.trimmed();
    const bool typed = rules.written == Written::Typed;
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    // The significant whole digits, then exactly `scale` decimals.
    QVarLengthArray<char, 48> digits;
    int wholeSeen = 0;
    int fracSeen = 0;
    bool point = false;
    bool roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            const char d = char(c.unicode());
            if (!point) {
                ++wholeSeen;
                // Leading zeros of the whole part are counted but not stored.
                if (d != '0' || !digits.isEmpty())
                    digits.append(d);
            } else if (fracSeen++ < scale) {
                digits.append(d);
            } else if (!rules.roundExtra) {
                return otherForm(t, rules);   // "1.234e30" is still too large
            } else if (fracSeen == scale + 1) {
                // Only the first extra decimal decides rounding: "1.2349" at scale 2 keeps 123.
                roundUp = d >= '5';
            }
        } else if (!point && (c == u'.' || (typed && c == u','))) {
            point = true;
        } else if (typed && !point && isGroupChar(c) && wholeSeen > 0 && i + 1 < t.size() && isAsciiDigit(t[i + 1])) {
            continue;
        } else {
            return otherForm(t, rules);
        }
    }
    // Both "" and "1." are not of this form; otherForm decides what they are.
    if ((wholeSeen == 0 && fracSeen == 0) || (point && fracSeen == 0))
        return otherForm(t, rules);
    for (int k = fracSeen; k < scale; ++k)
        digits.append('0');
    // Half away from zero: the magnitude rounds up, the sign comes after.
    for (qsizetype k = digits.size() - 1; roundUp && k >= 0; --k) {
        if (digits[k] == '9') {
            digits[k] = '0';
        } else {
            ++digits[k];
            roundUp = false;
        }
    }
    if (roundUp)
        digits.insert(digits.begin(), '1');
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    // Whole digits are counted after rounding. Example: "1 234,567" at scale 2 gives digits
    // "123457", so whole = 6 - 2 = 4.
    const int whole = int(std::max<qsizetype>(digits.size() - scale - lead, 0));
    if (whole > rules.maxWholeDigits)
        return tooLarge(whole);
    // More than 19 significant digits cannot fit in 64 bits; 19 digits are checked for overflow
    // below.
    if (digits.size() - lead > 19)
        return tooLarge(whole);
    unsigned long long m = 0;
    for (qsizetype k = lead; k < digits.size(); ++k) {
        const unsigned long long d = unsigned(digits[k] - '0');
        if (m > (std::numeric_limits<unsigned long long>::max() - d) / 10)
            return tooLarge(whole);
        m = m * 10 + d;
    }
    const unsigned long long limit = 1ULL << 63;   // |qint64 min|
    // The negative side reaches one unit further, to the minimum qint64.
    if (m > (negative ? limit : limit - 1))
        return tooLarge(whole);
    // Negating in unsigned arithmetic keeps m = 2^63 exact as the minimum.
    const qint64 units = negative ? qint64(0ULL - m) : qint64(m);
    return {DecimalFault::None, units, whole};
}

Decimal readDecimalValue(const QVariant& v, const DecimalRules& rules)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (Money::isMoney(v)) {
        // A Money is rounded to scale from its fillér count. Example: 12345 fillér at scale 1
        // gives den 10 and 1235 units after half-away rounding, and the text "123.5".
        const qint64 filler = v.value<Money>().filler();
        const int scale = std::max(rules.scale, 0);
        if (scale <= 2) {
            qint64 den = 1;
            for (int k = scale; k < 2; ++k)
                den *= 10;
            const Money rounded = Money::fromFiller(filler).times(1, den);
            return readDecimal(decimalText(rounded.filler(), scale), {scale, Written::Plain, true, rules.maxWholeDigits});
        }
        // Above scale 2, Money's two-decimal text is padded with zeros by readDecimal.
        return readDecimal(Money::fromFiller(filler).toString(), {scale, Written::Plain, true, rules.maxWholeDigits});
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return readDecimal(QString::number(v.toLongLong()), rules);
    case QMetaType::ULongLong:
        return readDecimal(QString::number(v.toULongLong()), rules);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return {};
        if (std::isinf(d))
            return tooLarge(INT_MAX);
        // The double's 15 significant digits: "d.dddddddddddddde±x".
        const QString e = QString::number(d, 'e', 14);
        const qsizetype at = e.indexOf(u'e');
        const int exp = e.mid(at + 1).toInt();
        // From 10^19 upward the number is beyond 64 bits for any scale.
        if (exp + 1 > rules.maxWholeDigits || exp >= 19)
            return tooLarge(exp + 1);
        const bool negative = e.startsWith(u'-');
        QString mant = e.left(at);
        mant.remove(u'-');
        // Example: 0.1 + 0.2 gives "3.00000000000000e-01", so exp is -1 and the plain text is
        // "0.300000000000000", which reads as 30 at scale 2.
        mant.remove(u'.');   // 15 digits, the value mant x 10^(exp-14)
        QString plain;
        if (exp >= 14)
            plain = mant + QString(exp - 14, u'0');
        else if (exp >= 0)
            plain = mant.left(exp + 1) + u'.' + mant.mid(exp + 1);
        else
            plain = QStringLiteral("0.") + QString(-exp - 1, u'0') + mant;
        if (negative)
            plain.prepend(u'-');
        return readDecimal(plain, {rules.scale, Written::Plain, true, rules.maxWholeDigits});
    }
    default:
        return readDecimal(v.toString(), rules);
    }
}

QString decimalText(qint64 units, int scale)
{
    scale = std::max(scale, 0);
    const bool negative = units < 0;
    const unsigned long long m = negative ? 0ULL - static_cast<unsigned long long>(units)
                                          : static_cast<unsigned long long>(units);
    QString digits = QString::number(m);
    if (digits.size() <= scale)
        digits.prepend(QString(scale + 1 - digits.size(), u'0'));
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    return negative ? u'-' + digits : digits;
}

} // namespace money
