/*
 * Checks formatNumber and formatValue, which turn doubles, Money amounts, dates and texts into the
 * program's display form, using a decimal comma and a non-breaking blank between digit groups.
 * Each test is a table of value, pattern and expected text run in a loop. hu() turns the '_'
 * placeholders into the real blank so the expected strings stay readable. The Money cases go
 * through both formatNumber and formatValue, so both paths must agree.
 */
#include "platform/reports/ValueFormat.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace reports;

namespace {
// U+00A0, the non-breaking blank used between digit groups.
const QString nb = QString(QChar(0x00A0));
// Replaces every '_' in the expected text with the non-breaking blank.
QString hu(const char* s) { return QString::fromUtf8(s).replace(QLatin1Char('_'), nb); }
} // namespace

TEST(ValueFormat, NumberPatterns)
{
    struct C {
        double v;
        const char* pattern;
        const char* out;   // "_" for the non-breaking blank of the grouping
    };
    // In these patterns '#' is an optional digit and '0' a required one. ',' marks grouping, and
    // '.' marks the decimal point even though the output uses a comma. Literal text such as " Ft"
    // or " %" is copied as it stands; 12.345 is not scaled by 100. ';' separates the positive,
    // negative and zero sections. An empty zero section leaves a zero blank, and an empty negative
    // section falls back to the first pattern with a minus sign. A value that rounds to zero, such
    // as 0.004 at two decimals, takes the zero section.
    const C cases[] = {
        {1234567.5, "#,##0", "1_234_568"},
        {1234.5, "#,##0.00", "1_234,50"},
        {-1234, "#,##0 Ft", "-1_234 Ft"},
        {-0.4, "#,##0", "0"},              // no minus sign for a zero
        {0.5, "0.0", "0,5"},
        {12, "0.00", "12,00"},
        {2.5, "0", "3"},                   // halves away from zero
        {-2.5, "0", "-3"},
        {1.5, "#,##0.##", "1,5"},
        {3, "#,##0.##", "3"},
        {0, "#,###", ""},
        {999, "#,##0", "999"},
        {1000, "#,##0", "1_000"},
        {12.345, "0.00 %", "12,35 %"},
        {0, "#,##0;-#,##0;", ""},          // sections: a zero left blank
        {0.004, "#,##0.00;;", ""},
        {-1234, "#,##0;(#,##0)", "(1_234)"},
        {-1234, "#,##0;;", "-1_234"},
        {5, "#,##0;(#,##0);-", "5"},
        {0, "#,##0;(#,##0);-", "-"},
        // Large values keep their last digits.
        {1234567890123.0, "#,0", "1_234_567_890_123"},
        {99999999999999.0, "#,0", "99_999_999_999_999"},
        {9999999999999.99, "#,##0.00", "9_999_999_999_999,99"},
        {1234567890.4, "#,##0", "1_234_567_890"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.v, QString::fromUtf8(c.pattern)), hu(c.out)) << c.v << " " << c.pattern;
}

TEST(ValueFormat, ValuesByKind)
{
    // With no pattern a date gets the default form "yyyy.MM.dd." with its trailing dot. A given
    // pattern replaces that form.
    EXPECT_EQ(formatValue(QDate(2024, 3, 5), QString()), QStringLiteral("2024.03.05."));
    EXPECT_EQ(formatValue(QDate(2024, 3, 5), QStringLiteral("yyyy.MM.dd")), QStringLiteral("2024.03.05"));
    // A text that reads as a date is formatted as a date. Only the year part is checked; the rest
    // of the output is not.
    EXPECT_EQ(formatValue(QStringLiteral("2024.03.05"), QStringLiteral("yyyy. MMMM d.")).left(5), QStringLiteral("2024."));
    // A text that reads as a number takes the number pattern, while a text that does not (the next
    // line) is returned as it stands.
    EXPECT_EQ(formatValue(QStringLiteral("1234.5"), QStringLiteral("#,##0.0")), hu("1_234,5"));
    EXPECT_EQ(formatValue(QStringLiteral("Íróasztal"), QStringLiteral("#,##0")), QStringLiteral("Íróasztal"));
    EXPECT_EQ(formatValue(QVariant(), QStringLiteral("#,##0")), QString());
    // With no pattern a double gets no grouping and a decimal comma, and whole values show no
    // decimals.
    EXPECT_EQ(formatValue(125000.0, QString()), QStringLiteral("125000"));
    EXPECT_EQ(formatValue(12.25, QString()), QStringLiteral("12,25"));
    EXPECT_EQ(formatValue(QStringLiteral("00123"), QString()), QStringLiteral("00123")) << "texts stay as they are";
}

// Amounts take the same patterns exactly, never through double: halves of
// a forint round away from zero, and amounts beyond double's 15 digits keep
// every fillér.
TEST(ValueFormat, MoneyPatternsAreExact)
{
    struct C {
        const char* amount;
        const char* pattern;
        const char* out;
    };
    // The same pattern grammar as for doubles, but rounding works on the exact fillér value:
    // "1,15" rounds up to 1,2 at one decimal. "-0,40" rounds to zero and so takes the zero section
    // "-". A zero section may itself be a pattern, so "0.00" prints 0,00.
    const C cases[] = {
        {"1234567,50", "#,##0", "1_234_568"},
        {"2,50", "#,0", "3"},
        {"-2,50", "#,0", "-3"},
        {"1,49", "#,0", "1"},
        {"-0,49", "#,##0", "0"},            // no minus sign for a zero
        {"1234,5", "#,##0.00", "1_234,50"},
        {"1,15", "0.0", "1,2"},             // 1.15 as a double is 1.149999...
        {"0,05", "0.0", "0,1"},
        {"-0,05", "0.0", "-0,1"},
        {"12", "0.000", "12,000"},
        {"1,5", "#,##0.##", "1,5"},
        {"0", "#,###", ""},
        {"92233720368547758,07", "#,##0.00", "92_233_720_368_547_758,07"},
        {"-1234", "#,##0;(#,##0)", "(1_234)"},
        {"-0,40", "#,##0;(#,##0);-", "-"},
        {"0", "#,##0;(#,##0);0.00", "0,00"},
        {"-1234", "#,##0 Ft", "-1_234 Ft"},
    };
    // Each amount is formatted both directly as Money and through its QVariant, and both must give
    // the same text.
    for (const auto& c : cases) {
        const money::Money m = money::Money::parse(QString::fromUtf8(c.amount));
        EXPECT_EQ(formatNumber(m, QString::fromUtf8(c.pattern)), hu(c.out)) << c.amount << " " << c.pattern;
        EXPECT_EQ(formatValue(m.toVariant(), QString::fromUtf8(c.pattern)), hu(c.out)) << c.amount << " " << c.pattern;
    }
    // 12 500 fillér is 125 forints; with no pattern no decimals are shown. −1 250 fillér prints as
    // −12,5, without a trailing zero.
    EXPECT_EQ(formatValue(money::Money::fromFiller(12500).toVariant(), QString()), QStringLiteral("125"));
    EXPECT_EQ(formatValue(money::Money::fromFiller(-1250).toVariant(), QString()), QStringLiteral("-12,5"));
    double d = 0;
    // toNumber accepts a Money variant and yields its value as a double: 1 250 fillér gives 12.5.
    ASSERT_TRUE(toNumber(money::Money::fromFiller(1250).toVariant(), &d));
    EXPECT_EQ(d, 12.5);
}
