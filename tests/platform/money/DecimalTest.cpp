// The one decimal reader, under the rules of each of its callers: the
// posting's arguments (whole forints, rates in thousandths), the run's
// stored amounts and rates, the grid's number cells, typed amounts.

#include "platform/money/Decimal.h"
#include "platform/money/Money.h"

#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using money::Decimal;
using money::DecimalFault;
using money::DecimalRules;
using money::Written;

namespace {

// "N": not a number; "L": too large; otherwise the units.
std::string outcome(const Decimal& d)
{
    if (d.fault == DecimalFault::NotANumber)
        return "N";
    if (d.fault == DecimalFault::TooLarge)
        return "L";
    return std::to_string(d.units);
}

const DecimalRules kPostingForint{0, Written::Typed, true, 15};
const DecimalRules kPostingRate{3, Written::Typed, true, 15};
const DecimalRules kStored{2, Written::Plain, true};
const DecimalRules kGridCell{2, Written::Plain, true, 13};   // numeric(15,2)
const DecimalRules kAmount{2, Written::Typed, false};

struct Case {
    const char* text;
    const char* forint;   // kPostingForint
    const char* rate;     // kPostingRate
    const char* stored;   // kStored
    const char* grid;     // kGridCell
    const char* amount;   // kAmount
};

// Where a caller took an input differently before they shared the reader,
// the comment names the old result; the strictest form was kept.
const Case kCases[] = {
    {"0", "0", "0", "0", "0", "0"},
    {"-0", "0", "0", "0", "0", "0"},
    {"12", "12", "12000", "1200", "1200", "1200"},
    {"-12", "-12", "-12000", "-1200", "-1200", "-1200"},
    {"+12", "12", "12000", "1200", "1200", "1200"},
    {"007", "7", "7000", "700", "700", "700"},
    {" 12 ", "12", "12000", "1200", "1200", "1200"},   // grid: refused (it drops blanks itself)
    {"1234.56", "1235", "1234560", "123456", "123456", "123456"},
    {"1234,56", "1235", "1234560", "N", "N", "123456"},
    {"1 234,56", "1235", "1234560", "N", "N", "123456"},
    {"1\u00a0234,5", "1235", "1234500", "N", "N", "123450"},
    {"1\u202f234,05", "1234", "1234050", "N", "N", "123405"},
    {"1 2 3", "123", "123000", "N", "N", "12300"},
    {"1  234", "N", "N", "N", "N", "N"},   // posting: 1234
    {"12 ,5", "N", "N", "N", "N", "N"},    // posting: 13
    {"- 5", "N", "N", "N", "N", "N"},      // posting: -5
    {",5", "1", "500", "N", "N", "50"},
    {".5", "1", "500", "50", "50", "50"},
    {"12.", "N", "N", "N", "N", "N"},      // posting, run: 12; grid: 12.00
    {"12,", "N", "N", "N", "N", "N"},      // posting: 12
    {"", "N", "N", "N", "N", "N"},         // run: 0 (the posting's caller takes "" as 0)
    {"-", "N", "N", "N", "N", "N"},        // run: 0
    {".", "N", "N", "N", "N", "N"},        // run: 0
    {"1,234,56", "N", "N", "N", "N", "N"},
    {"1.234,56", "N", "N", "N", "N", "N"},
    {"1.2.3", "N", "N", "N", "N", "N"},
    {"12a", "N", "N", "N", "N", "N"},
    {"\u0661\u0662", "N", "N", "N", "N", "N"},
    {"1e5", "N", "N", "N", "N", "N"},
    {"nan", "N", "N", "N", "N", "N"},
    {"1e30", "L", "L", "L", "L", "L"},
    {"-1E+30", "L", "L", "L", "L", "L"},
    {"inf", "L", "L", "L", "L", "L"},
    // Half away from zero, by the first digit dropped.
    {"0.005", "0", "5", "1", "1", "N"},
    {"0.015", "0", "15", "2", "2", "N"},
    {"-0.005", "0", "-5", "-1", "-1", "N"},
    {"-0.001", "0", "-1", "0", "0", "N"},
    {"2.4999", "2", "2500", "250", "250", "N"},
    {"2.5", "3", "2500", "250", "250", "250"},
    {"-2.5", "-3", "-2500", "-250", "-250", "-250"},
    {"0.0005", "0", "1", "0", "0", "N"},
    {"99.995", "100", "99995", "10000", "10000", "N"},
    {"12345.6785", "12346", "12345679", "1234568", "1234568", "N"},
    // The limits: 15 whole digits for the posting, 13 for the cell, the range.
    {"9999999999999.99", "10000000000000", "9999999999999990", "999999999999999", "999999999999999",
     "999999999999999"},
    {"99999999999999.5", "100000000000000", "99999999999999500", "9999999999999950", "L", "9999999999999950"},
    {"999999999999999", "999999999999999", "999999999999999000", "99999999999999900", "L", "99999999999999900"},
    {"999999999999999.5", "L", "999999999999999500", "99999999999999950", "L", "99999999999999950"},   // posting: 10^15, refused after
    {"1000000000000000", "L", "L", "100000000000000000", "L", "100000000000000000"},
    {"92233720368547758.07", "L", "L", "9223372036854775807", "L", "9223372036854775807"},   // run: by the double
    {"92233720368547758.08", "L", "L", "L", "L", "L"},
    {"-92233720368547758.08", "L", "L", "-9223372036854775808", "L", "-9223372036854775808"},
    {"1234567890123456789", "L", "L", "L", "L", "L"},
};

TEST(DecimalReader, EachCallersRules)
{
    for (const Case& c : kCases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(outcome(money::readDecimal(t, kPostingForint)), c.forint) << c.text;
        EXPECT_EQ(outcome(money::readDecimal(t, kPostingRate)), c.rate) << c.text;
        EXPECT_EQ(outcome(money::readDecimal(t, kStored)), c.stored) << c.text;
        EXPECT_EQ(outcome(money::readDecimal(t, kGridCell)), c.grid) << c.text;
        EXPECT_EQ(outcome(money::readDecimal(t, kAmount)), c.amount) << c.text;
        // Money reads typed amounts by the same rules.
        const std::optional<money::Money> m = money::Money::tryParse(t);
        EXPECT_EQ(m ? std::to_string(m->filler()) : std::string("N"), c.amount == std::string("L") ? "N" : c.amount)
            << c.text;
    }
}

// The whole digits of the rounded number, which the grid checks against
// its column's precision.
TEST(DecimalReader, WholeDigitsAfterRounding)
{
    const std::pair<const char*, int> cases[] = {
        {"0.5", 0}, {"-0.004", 0}, {"9.995", 2}, {"0.995", 1}, {"00012.3", 2}, {"1e30", 31}, {"123456789012345678901", 21},
    };
    for (const auto& [text, whole] : cases)
        EXPECT_EQ(money::readDecimal(QString::fromUtf8(text), kStored).wholeDigits, whole) << text;
}

TEST(DecimalReader, Values)
{
    struct Case {
        QVariant v;
        const char* forint;
        const char* rate;
        const char* amount;
    };
    const Case cases[] = {
        {QVariant(0.1 + 0.2), "0", "300", "30"},
        {QVariant(2.675), "3", "2675", "268"},   // 2.67499999... as a double, 2,675 as its text
        {QVariant(1234.5), "1235", "1234500", "123450"},
        {QVariant(-0.0049999), "0", "-5", "0"},
        {QVariant(-0.005), "0", "-5", "-1"},
        {QVariant(12345678901.2345), "12345678901", "12345678901235", "1234567890123"},
        {QVariant(1e15), "L", "L", "100000000000000000"},
        {QVariant(1e30), "L", "L", "L"},
        {QVariant(std::numeric_limits<double>::infinity()), "L", "L", "L"},
        {QVariant(std::nan("")), "N", "N", "N"},
        {QVariant(qint64(42)), "42", "42000", "4200"},
        {QVariant(-7), "-7", "-7000", "-700"},
        {QVariant(std::numeric_limits<qint64>::max()), "L", "L", "L"},
        {money::Money::fromFiller(12345).toVariant(), "123", "123450", "12345"},
        {money::Money::fromFiller(-12350).toVariant(), "-124", "-123500", "-12350"},
        {QVariant(QStringLiteral("1 234,5")), "1235", "1234500", "123450"},
        {QVariant(), "N", "N", "N"},
        {QVariant(true), "N", "N", "N"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(money::readDecimalValue(c.v, kPostingForint)), c.forint) << c.v.toString().toStdString();
        EXPECT_EQ(outcome(money::readDecimalValue(c.v, kPostingRate)), c.rate) << c.v.toString().toStdString();
        EXPECT_EQ(outcome(money::readDecimalValue(c.v, kAmount)), c.amount) << c.v.toString().toStdString();
    }
}

TEST(DecimalReader, TextOfUnits)
{
    const std::tuple<qint64, int, const char*> cases[] = {
        {0, 2, "0.00"}, {-1250, 2, "-12.50"}, {5, 4, "0.0005"}, {-5, 3, "-0.005"}, {123, 0, "123"}, {0, 20, "0.00000000000000000000"},
        {std::numeric_limits<qint64>::min(), 2, "-92233720368547758.08"},
    };
    for (const auto& [units, scale, text] : cases)
        EXPECT_EQ(money::decimalText(units, scale), QLatin1String(text)) << units << "/" << scale;
}

} // namespace
