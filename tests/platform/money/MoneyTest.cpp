// Exact amounts: parsing, text, arithmetic, rounding rules and overflow.

#include "platform/money/Money.h"

#include <QDate>
#include <QVariant>
#include <gtest/gtest.h>
#include <limits>

using money::Money;
using money::Rounding;

namespace {

// The largest count of fillér a Money can hold. Parsing and printing are checked exactly at this
// bound, and one fillér past it must throw.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// The smallest count. It has no positive counterpart, so negating it must throw.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Builds an amount from a whole count of hundredths, so f(123456) prints as 1234.56 and f(1) is
// one fillér.
Money f(qint64 filler)
{
    return Money::fromFiller(filler);
}

// Grouping may be a plain, no-break or narrow no-break blank, and the decimal mark a comma or a
// dot. A short fraction is padded, so ",5" gives 50 fillér and "-1234,5" gives -123450. "-0,00"
// gives plain zero.
TEST(MoneyParse, HungarianAndCText)
{
    struct Case {
        const char* text;
        qint64 filler;
    };
    const Case cases[] = {
        {"1 234,56", 123456},
        {"1\u00a0234\u00a0567,5", 123456750},     // no-break space
        {"1\u202f234,05", 123405},                  // narrow no-break space
        {"-1234,5", -123450},
        {"1234.56", 123456},
        {"  +12  ", 1200},
        {"0,01", 1},
        {",5", 50},
        {"-0,00", 0},
        {"0", 0},
        {"92233720368547758,07", kMax},
        {"-92233720368547758,08", kMin},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Only parse's value is compared; tryParse just has to yield a value for every accepted
        // text.
        EXPECT_EQ(Money::parse(text).filler(), c.filler) << c.text;
        ASSERT_TRUE(Money::tryParse(text).has_value()) << c.text;
    }
}

TEST(MoneyParse, BadTextAndOverflowAreRefused)
{
    // Refused texts: empty or sign-only text, letters, a comma or dot used as a thousands mark,
    // three fractional digits, a trailing decimal mark, an exponent, two blanks in a row, a blank
    // before the comma, a doubled sign and non-ASCII digits.
    for (const char* text : {"", " ", "-", "abc", "12a", "1,234,56", "1.234,56", "1,234", "12,", "1e5", "1  234",
                             "12 ,5", "--5", "١٢"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_FALSE(Money::tryParse(t).has_value()) << text;
        // Both entry points refuse the same texts: tryParse with an empty optional, parse by
        // throwing.
        EXPECT_THROW(Money::parse(t), money::Error) << text;
    }
    // Too large, not malformed: also a number written with an exponent.
    for (const char* text : {"92233720368547758,08", "-92233720368547758,09", "99999999999999999999999", "1e30",
                             "-1E+30"}) {
        // One fillér past either bound, too many digits and large exponent forms all count as out
        // of range rather than malformed.
        EXPECT_FALSE(Money::tryParse(QString::fromUtf8(text)).has_value()) << text;
        // A try block with ADD_FAILURE is used instead of EXPECT_THROW because the caught Error is
        // needed to check outOfRange and the message.
        try {
            Money::parse(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const money::Error& e) {
            EXPECT_TRUE(e.outOfRange()) << text;
            EXPECT_EQ(e.description(), QStringLiteral("Egy szám kívül esik a megengedett tartományon."));
        }
    }
    // A small exponent such as 1e5 is malformed, not out of range. Only an exponent that overflows
    // is told apart.
    try {
        Money::parse(QStringLiteral("1e5"));
        ADD_FAILURE();
    } catch (const money::Error& e) {
        EXPECT_FALSE(e.outOfRange());
    }
}

// What is stored has at most 15 significant digits.
TEST(MoneyStored, FifteenSignificantDigits)
{
    // Thirteen integer digits and two decimals make the 15 significant digits. The bound holds on
    // both signs, and one fillér beyond it fails.
    EXPECT_EQ(Money::maxStored().toString(), QStringLiteral("9999999999999.99"));
    EXPECT_TRUE(Money::maxStored().isStorable());
    EXPECT_TRUE((-Money::maxStored()).isStorable());
    EXPECT_FALSE((Money::maxStored() + f(1)).isStorable());
    EXPECT_FALSE((-Money::maxStored() - f(1)).isStorable());
    // The message puts the field label, the bound in Hungarian grouping and the offending text on
    // one line, and the general out-of-range description on the next.
    EXPECT_EQ(money::tooLargeText(QStringLiteral("A(z) Bruttó"), QStringLiteral("1e30")),
              QStringLiteral("A(z) Bruttó túl nagy (legfeljebb 9 999 999 999 999,99): 1e30.\n"
                             "Egy szám kívül esik a megengedett tartományon."));
}

// toString uses a dot, no grouping, always two decimals and a leading minus. Its output parses
// back to the same amount, even at both bounds.
TEST(MoneyText, CLocaleTwoDecimals)
{
    struct Case {
        qint64 filler;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00"},        {1, "0.01"},          {-5, "-0.05"},  {123456, "1234.56"},
        {-100, "-1.00"},    {kMax, "92233720368547758.07"},     {kMin, "-92233720368547758.08"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f(c.filler).toString(), QLatin1String(c.text));
        EXPECT_EQ(Money::parse(f(c.filler).toString()), f(c.filler));
        // Existing callers read a Money held in a QVariant as text or double.
        const QVariant v = f(c.filler).toVariant();
        // A Money held in a QVariant converts to the same C-locale text that toString gives.
        EXPECT_EQ(v.toString(), QLatin1String(c.text));
    }
    EXPECT_EQ(f(123456).toVariant().toDouble(), 1234.56);
}

TEST(MoneyArithmetic, SumsAndOverflow)
{
    // fromForint counts whole forints, so 10 Ft is 1000 fillér. Adding 5 and then subtracting 1005
    // leaves zero, which equals a default-constructed Money.
    Money m = Money::fromForint(10);
    m += f(5);
    m -= f(1005);
    EXPECT_EQ(m, Money());
    EXPECT_EQ(-f(7), f(-7));
    EXPECT_LT(f(-1), f(0));
    EXPECT_GT(Money::fromForint(1), f(99));

    // Every overflowing step throws money::Error instead of wrapping: a sum or difference past a
    // bound, negating kMin, more forints than kMax/100, a product past kMax and a zero
    // denominator.
    EXPECT_THROW(f(kMax) + f(1), money::Error);
    EXPECT_THROW(f(kMin) - f(1), money::Error);
    EXPECT_THROW(-f(kMin), money::Error);
    EXPECT_THROW(Money::fromForint(kMax / 100 + 1), money::Error);
    EXPECT_THROW(f(kMax).times(2, 1), money::Error);
    EXPECT_THROW(f(1).times(1, 0), money::Error);
    // Multiplying the largest amount by 1/1 still succeeds.
    EXPECT_EQ(f(kMax).times(1, 1), f(kMax));
}

// Both rules on the same amounts: × num/den to fillér, and to whole forints.
struct RoundCase {
    // The input amount in fillér, and the factor num/den that times() applies to it.
    qint64 filler, num, den;
    // The expected fillér under half-away-from-zero and under half-to-even. The two differ only on
    // exact halves.
    qint64 awayFromZero, even;
};

// times() without a rule rounds half away from zero. 10 × 1/4 is 2,5 fillér and gives 3; 1 × 1/2
// gives 1 and -1 × 1/2 gives -1; 1 × 1/3 is not a half and gives 0.
TEST(MoneyRounding, HalfAwayFromZero)
{
    const RoundCase times[] = {
        {1, 1, 2, 1, 0},            // 0,005 -> 0,01
        {3, 1, 2, 2, 2},            // 0,015 -> 0,02
        {-1, 1, 2, -1, 0},          // -0,005 -> -0,01
        {-3, 1, 2, -2, -2},
        {100000, 125, 1000, 12500, 12500},   // 1000 × 12,5 %
        {33333, 1, 3, 11111, 11111},
        {10, 1, 4, 3, 2},           // 2,5 fillér
        {10, -1, 4, -3, -2},
        {1, 1, 3, 0, 0},
        {2, 1, 3, 1, 1},
    };
    for (const RoundCase& c : times)
        EXPECT_EQ(f(c.filler).times(c.num, c.den).filler(), c.awayFromZero)
            << c.filler << " x " << c.num << "/" << c.den;

    const std::pair<qint64, qint64> forint[] = {
        {50, 100}, {150, 200}, {250, 300}, {-50, -100}, {-250, -300}, {49, 0}, {-49, 0}, {12345, 12300}, {12350, 12400},
        {0, 0},
    };
    // With the default rule, 50 fillér becomes 100, 49 becomes 0, 12345 becomes 12300 and 12350
    // becomes 12400.
    for (const auto& [in, out] : forint)
        EXPECT_EQ(f(in).roundedToForint().filler(), out) << in;
}

TEST(MoneyRounding, HalfEven)
{
    const RoundCase times[] = {
        {1, 1, 2, 1, 0},   {3, 1, 2, 2, 2},   {5, 1, 2, 3, 2},    {7, 1, 2, 4, 4},
        {-1, 1, 2, -1, 0}, {-3, 1, 2, -2, -2}, {-5, 1, 2, -3, -2}, {10, 1, 4, 3, 2},
        {10, 3, 4, 8, 8},  {11, 1, 2, 6, 6},
    };
    // With HalfEven an exact half goes to the even neighbour. 5 × 1/2 is 2,5 and gives 2, 7 × 1/2
    // is 3,5 and gives 4, and 10 × 3/4 is 7,5 and gives 8 under both rules.
    for (const RoundCase& c : times)
        EXPECT_EQ(f(c.filler).times(c.num, c.den, Rounding::HalfEven).filler(), c.even)
            << c.filler << " x " << c.num << "/" << c.den;

    const std::pair<qint64, qint64> forint[] = {
        {50, 0}, {150, 200}, {250, 200}, {350, 400}, {-50, 0}, {-150, -200}, {-250, -200}, {51, 100}, {249, 200},
    };
    // On forints the same rule gives 50 → 0, 150 → 200, 250 → 200 and 350 → 400. 51 and 249 are
    // not halves, so they go to the nearest forint.
    for (const auto& [in, out] : forint)
        EXPECT_EQ(f(in).roundedToForint(Rounding::HalfEven).filler(), out) << in;
}

// Each share is the amount divided toward zero, and the last share takes what is left. So 100 in
// three is 33, 33, 34, and 2 in three is 0, 0, 2. The shares must add back to the amount.
TEST(MoneyRounding, SplitLeavesTheRemainderToTheLast)
{
    struct Case {
        qint64 filler;
        int parts;
        QList<qint64> shares;
    };
    const Case cases[] = {
        {100000, 3, {33333, 33333, 33334}},   // 1000 Ft in three
        {100, 3, {33, 33, 34}},
        {2, 3, {0, 0, 2}},
        {-100, 3, {-33, -33, -34}},
        {99, 1, {99}},
        {0, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        const QList<Money> shares = f(c.filler).split(c.parts);
        ASSERT_EQ(shares.size(), c.shares.size());
        Money total;
        for (int i = 0; i < shares.size(); ++i) {
            EXPECT_EQ(shares[i].filler(), c.shares[i]) << c.filler << " / " << c.parts << " #" << i;
            total += shares[i];
        }
        EXPECT_EQ(total, f(c.filler));
    }
    // Splitting into zero parts throws.
    EXPECT_THROW(f(1).split(0), money::Error);
}

// Integers are read as whole forints and text as parsed amounts. Doubles are read by their
// shortest decimal text, rounded half away from zero: 0.1 + 0.2 gives 30, 2.675 gives 268 and
// -0.005 gives -1.
TEST(MoneyVariant, FromRecordsetAndArgumentValues)
{
    struct Case {
        QVariant v;
        qint64 filler;
    };
    const Case cases[] = {
        {f(123).toVariant(), 123},
        {QVariant(12), 1200},
        {QVariant(qlonglong(-3)), -300},
        {QVariant(QStringLiteral("1 234,5")), 123450},
        {QVariant(0.1 + 0.2), 30},
        {QVariant(1000.0000000001588), 100000},   // 100 000 × 0,01 summed in doubles
        {QVariant(2.675), 268},                   // 2.67499999... as a double, 2,675 as its text
        {QVariant(-0.005), -1},
        {QVariant(1e15), 100000000000000000},
    };
    // The case 1e15 gives 10^17 fillér, which lies above maxStored but within qint64, so
    // fromVariant does not apply the 15-digit stored limit.
    for (const Case& c : cases)
        EXPECT_EQ(Money::fromVariant(c.v).filler(), c.filler) << c.v.toString().toStdString();
    // An empty variant, non-numeric text, a too large or infinite double and a date all throw.
    for (const QVariant& bad : {QVariant(), QVariant(QStringLiteral("x")), QVariant(1e30),
                                QVariant(std::numeric_limits<double>::infinity()), QVariant(QDate(2024, 1, 1))})
        EXPECT_THROW(Money::fromVariant(bad), money::Error) << bad.toString().toStdString();
    // Too large is told from not a number.
    for (const QVariant& huge : {QVariant(1e30), QVariant(QStringLiteral("1e30")), QVariant(QStringLiteral("1") + QString(25, u'0'))})
        try {
            // A huge double, exponent text and a 26-digit string are each reported as out of
            // range.
            Money::fromVariant(huge);
            ADD_FAILURE() << huge.toString().toStdString();
        } catch (const money::Error& e) {
            EXPECT_TRUE(e.outOfRange()) << huge.toString().toStdString();
        }
    try {
        // Text that is no number at all is reported as malformed, not out of range.
        Money::fromVariant(QStringLiteral("x"));
    } catch (const money::Error& e) {
        EXPECT_FALSE(e.outOfRange());
    }
}

} // namespace
