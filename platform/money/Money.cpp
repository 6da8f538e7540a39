#include "Money.h"

#include <cmath>
#include <limits>

namespace money {

namespace {

[[noreturn]] void outOfRange()
{
    throw Error(rangeSentence(), true);
}

[[noreturn]] void badText(const QString& text)
{
    throw Error(QStringLiteral("Nem összeg: \"%1\" (például 1 234,56).").arg(text));
}

// q rounded by the remainder r of n / d (d > 0), n = q*d + r, |r| < d.
__int128 roundQuotient(__int128 n, __int128 d, Rounding rounding)
{
    __int128 q = n / d;
    const __int128 r = n % d;
    if (r == 0)
        return q;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    bool away = twice > d;
    if (twice == d)
        away = rounding == Rounding::HalfAwayFromZero || (q % 2 != 0);
    if (away)
        q += n < 0 ? -1 : 1;
    return q;
}

qint64 checked(__int128 v)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        outOfRange();
    return qint64(v);
}

bool isGroupChar(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// Parses into fillér; false for text that is not an amount. Overflow throws.
bool parseFiller(const QString& text, qint64* out)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    __int128 whole = 0;
    int digits = 0;
    int fracDigits = 0;
    __int128 frac = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            if (point) {
                if (++fracDigits > 2)
                    return false;
                frac = frac * 10 + (c.unicode() - '0');
            } else {
                whole = whole * 10 + (c.unicode() - '0');
                if (whole > std::numeric_limits<qint64>::max())
                    outOfRange();
                ++digits;
            }
        } else if ((c == u',' || c == u'.') && !point) {
            point = true;
        } else if (isGroupChar(c) && !point && digits > 0 && i + 1 < t.size() && t[i + 1].isDigit()) {
            continue;
        } else {
            return false;
        }
    }
    if ((digits == 0 && fracDigits == 0) || (point && fracDigits == 0))
        return false;
    if (fracDigits == 1)
        frac *= 10;
    __int128 v = whole * 100 + frac;
    *out = checked(negative ? -v : v);
    return true;
}

} // namespace

Error::~Error() = default;

Error::Error(const QString& description, bool outOfRange)
    : std::runtime_error(description.toStdString()), description_(description), outOfRange_(outOfRange)
{
}

QString rangeSentence()
{
    return QStringLiteral("Egy szám kívül esik a megengedett tartományon.");
}

QString tooLargeText(const QString& what, const QString& value)
{
    return QStringLiteral("%1 túl nagy (legfeljebb 9 999 999 999 999,99): %2\n%3").arg(what, value, rangeSentence());
}

QString tooLargeWholeText(const QString& what, const QString& value)
{
    return QStringLiteral("%1 túl nagy (legfeljebb 9 999 999 999 999): %2\n%3").arg(what, value, rangeSentence());
}

QString amountLimitText(const QString& where)
{
    return QStringLiteral("Egy összeg túl nagy (legfeljebb 9 999 999 999 999,99): %1").arg(where);
}

QString notANumberText(const QString& where)
{
    return QStringLiteral("Egy összeg nem szám: %1").arg(where);
}

Money Money::fromForint(qint64 forint)
{
    return Money(checked(__int128(forint) * 100));
}

Money Money::parse(const QString& text)
{
    qint64 f = 0;
    if (!parseFiller(text, &f)) {
        // "1e30": a number, only too large for an amount.
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (ok && std::fabs(d) >= 9.2e16)
            outOfRange();
        badText(text);
    }
    return Money(f);
}

std::optional<Money> Money::tryParse(const QString& text)
{
    try {
        qint64 f = 0;
        if (parseFiller(text, &f))
            return Money(f);
    } catch (const Error&) {
    }
    return std::nullopt;
}

bool Money::isMoney(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Money>();
}

Money Money::fromVariant(const QVariant& v)
{
    if (isMoney(v))
        return v.value<Money>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return fromForint(v.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            outOfRange();
        return fromForint(qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e16)
            outOfRange();
        // The double's 15 significant digits, then to fillér: 0.1 + 0.2 is 0,30.
        QString s = QString::number(d, 'e', 14);
        const qsizetype e = s.indexOf(u'e');
        const int exp = s.mid(e + 1).toInt();
        QString mant = s.left(e);
        const bool negative = mant.startsWith(u'-');
        if (negative)
            mant.remove(0, 1);
        mant.remove(u'.');   // 15 digits, value = mant × 10^(exp-14)
        // In fillér: mant × 10^(exp-12).
        const int shift = exp - 12;
        __int128 m = mant.toLongLong();
        __int128 f;
        if (shift >= 0) {
            f = m;
            for (int i = 0; i < shift; ++i)
                f *= 10;
        } else if (shift < -18) {
            f = 0;
        } else {
            __int128 den = 1;
            for (int i = 0; i < -shift; ++i)
                den *= 10;
            f = roundQuotient(m, den, Rounding::HalfAwayFromZero);
        }
        return Money(checked(negative ? -f : f));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parse(v.toString());
    default:
        break;
    }
    if (v.isNull() || !v.isValid())
        throw Error(QStringLiteral("Hiányzik az összeg."));
    badText(v.toString());
}

QString Money::toString() const
{
    const bool negative = filler_ < 0;
    const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(filler_)
                                          : static_cast<unsigned long long>(filler_);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(uint(a % 100), 2, 10, QLatin1Char('0'));
}

QVariant Money::toVariant() const
{
    return QVariant::fromValue(*this);
}

Money Money::operator+(Money o) const
{
    qint64 r;
    if (__builtin_add_overflow(filler_, o.filler_, &r))
        outOfRange();
    return Money(r);
}

Money Money::operator-(Money o) const
{
    qint64 r;
    if (__builtin_sub_overflow(filler_, o.filler_, &r))
        outOfRange();
    return Money(r);
}

Money Money::operator-() const
{
    if (filler_ == std::numeric_limits<qint64>::min())
        outOfRange();
    return Money(-filler_);
}

Money& Money::operator+=(Money o)
{
    *this = *this + o;
    return *this;
}

Money& Money::operator-=(Money o)
{
    *this = *this - o;
    return *this;
}

Money Money::times(qint64 num, qint64 den, Rounding rounding) const
{
    if (den == 0)
        throw Error(QStringLiteral("Nullával való osztás egy összeg számításában."));
    __int128 n = __int128(filler_) * num;
    __int128 d = den;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return Money(checked(roundQuotient(n, d, rounding)));
}

Money Money::roundedToForint(Rounding rounding) const
{
    return Money(checked(roundQuotient(filler_, 100, rounding) * 100));
}

QList<Money> Money::split(int parts) const
{
    if (parts <= 0)
        throw Error(QStringLiteral("Egy összeg legalább egy részre osztható."));
    QList<Money> out;
    out.reserve(parts);
    const qint64 share = filler_ / parts;   // toward zero: the last takes the rest
    for (int i = 0; i < parts - 1; ++i)
        out.append(Money(share));
    out.append(Money(filler_ - share * (parts - 1)));
    return out;
}

void registerMetaType()
{
    static const bool done = [] {
        if (!QMetaType::hasRegisteredConverterFunction<Money, QString>())
            QMetaType::registerConverter<Money, QString>(&Money::toString);
        if (!QMetaType::hasRegisteredConverterFunction<Money, double>())
            QMetaType::registerConverter<Money, double>([](const Money& m) { return double(m.filler()) / 100.0; });
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
// Converters in place before any caller turns a Money into text or a number.
const int kRegistered = (registerMetaType(), 0);
} // namespace

} // namespace money
