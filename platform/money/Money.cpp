/*
 * A fillér amount type with checked arithmetic, and the Error it throws with Hungarian texts for
 * the operator. Sums and differences use overflow builtins; multiplication and rounding work in
 * __int128 through roundQuotient and are narrowed back by checked(), which throws with outOfRange
 * set. Text and QVariant input goes through readDecimal with the amount rules. The QVariant
 * converters are registered once, when this library is initialized.
 */
#include "Money.h"

#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace money {

namespace {

[[noreturn]] void outOfRange()
{
    // This is the one place that throws with outOfRange set.
    throw Error(rangeSentence(), true);
}

[[noreturn]] void badText(const QString& text)
{
    throw Error(QStringLiteral("Nem összeg: \"%1\" (például 1 234,56).").arg(text));
}

// q rounded by the remainder r of n / d (d > 0), n = q*d + r, |r| < d.
__int128 roundQuotient(__int128 n, __int128 d, Rounding rounding)
{
    // The division truncates toward zero, and the remainder takes n's sign.
    __int128 q = n / d;
    const __int128 r = n % d;
    if (r == 0)
        return q;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    bool away = twice > d;
    // At exactly half, HalfEven moves only an odd quotient. Example: n = -25, d = 10 gives q = -2
    // and r = -5: HalfAwayFromZero gives -3, while HalfEven keeps -2. For 35/10, HalfEven gives 4.
    if (twice == d)
        away = rounding == Rounding::HalfAwayFromZero || (q % 2 != 0);
    if (away)
        q += n < 0 ? -1 : 1;
    return q;
}

// Narrows back to 64 bits; a value outside that range throws.
qint64 checked(__int128 v)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        outOfRange();
    return qint64(v);
}

// How an amount is typed: two decimals at most, never rounded.
const DecimalRules kAmount{2, Written::Typed, false};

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

QString withRangeSentence(const QString& sentence)
{
    return sentence + QStringLiteral(".\n") + rangeSentence();
}

QString tooLargeText(const QString& what, const QString& value)
{
    return withRangeSentence(QStringLiteral("%1 túl nagy (legfeljebb 9 999 999 999 999,99): %2").arg(what, value));
}

QString tooLargeWholeText(const QString& what, const QString& value)
{
    return withRangeSentence(QStringLiteral("%1 túl nagy (legfeljebb 9 999 999 999 999): %2").arg(what, value));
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
    // 100 fillér per forint, multiplied in 128 bits so an overflow is caught.
    return Money(checked(__int128(forint) * 100));
}

Money Money::parse(const QString& text)
{
    const Decimal d = readDecimal(text, kAmount);
    // TooLarge is checked first so that a huge number throws with outOfRange set rather than as
    // bad text.
    if (d.fault == DecimalFault::TooLarge)
        outOfRange();
    if (!d.ok())
        badText(text);
    return Money(d.units);
}

std::optional<Money> Money::tryParse(const QString& text)
{
    const Decimal d = readDecimal(text, kAmount);
    if (!d.ok())
        return std::nullopt;
    return Money(d.units);
}

bool Money::isMoney(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Money>();
}

Money Money::fromVariant(const QVariant& v)
{
    if (isMoney(v))
        return v.value<Money>();
    if (v.isNull() || !v.isValid())
        throw Error(QStringLiteral("Hiányzik az összeg."));
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        // A NaN double counts as out of range here.
        if (std::isnan(v.toDouble()))
            outOfRange();
        // A double rounded to fillér: 0.1 + 0.2 is 0,30.
        const Decimal d = readDecimalValue(v, kAmount);
        if (d.fault == DecimalFault::TooLarge)
            outOfRange();
        return Money(d.units);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parse(v.toString());
    default:
        break;
    }
    badText(v.toString());
}

QString Money::toString() const
{
    const bool negative = filler_ < 0;
    const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(filler_)
                                          : static_cast<unsigned long long>(filler_);
    // Written by hand: a grid of amounts turns many of these into text.
    char buf[32];
    char* p = buf;
    if (negative)
        *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, a / 100).ptr;
    const unsigned cents = unsigned(a % 100);
    *p++ = '.';
    *p++ = char('0' + cents / 10);
    *p++ = char('0' + cents % 10);
    return QString::fromLatin1(buf, p - buf);
}

const char16_t* Money::shortestText(char16_t (&buf)[32], char16_t decimal) const
{
    unsigned long long u = filler_ < 0 ? 0ULL - static_cast<unsigned long long>(filler_)
                                       : static_cast<unsigned long long>(filler_);
    const unsigned cents = unsigned(u % 100);
    u /= 100;
    int i = 32;
    // Trailing zero decimals are dropped: 50 cents give ",5", 5 cents give ",05", and 0 cents give
    // no mark at all.
    if (cents % 10 != 0) {
        buf[--i] = char16_t(u'0' + cents % 10);
        buf[--i] = char16_t(u'0' + cents / 10);
        buf[--i] = decimal;
    } else if (cents != 0) {
        buf[--i] = char16_t(u'0' + cents / 10);
        buf[--i] = decimal;
    }
    // do/while writes at least one digit, so a zero forint part gives "0".
    do {
        buf[--i] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (filler_ < 0)
        buf[--i] = u'-';
    return buf + i;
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
    // roundQuotient needs a positive divisor, so both signs are flipped. Example: 1000 fillér
    // times 125/1000 gives 125.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return Money(checked(roundQuotient(n, d, rounding)));
}

Money Money::roundedToForint(Rounding rounding) const
{
    // 250 fillér rounds to 3 forints, that is, 300 fillér, under HalfAwayFromZero.
    return Money(checked(roundQuotient(filler_, 100, rounding) * 100));
}

QList<Money> Money::split(int parts) const
{
    if (parts <= 0)
        throw Error(QStringLiteral("Egy összeg legalább egy részre osztható."));
    QList<Money> out;
    out.reserve(parts);
    // Example: 100 split into 3 gives 33, 33, 34; -100 gives -33, -33, -34.
    const qint64 share = filler_ / parts;   // toward zero: the last takes the rest
    for (int i = 0; i < parts - 1; ++i)
        out.append(Money(share));
    out.append(Money(filler_ - share * (parts - 1)));
    return out;
}

void registerMetaType()
{
    // The lambda runs once. A converter already registered is not registered again.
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
