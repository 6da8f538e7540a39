#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <climits>

namespace money {

// Reading a decimal number into a whole count of units of 10^-scale
// (scale 2: hundredths, 3: thousandths), rounded half away from zero. The
// one reader of amounts, rates and grid numbers; each caller says how the
// text is written and what it takes.

enum class DecimalFault {
    None,
    NotANumber,   // not a decimal number of the form asked for (also "1e5", "12,", NaN)
    TooLarge,     // a number, beyond the whole digits asked for or the 64-bit range
};

enum class Written {
    Typed,   // as typed: "." or "," for the mark, blanks between groups ("1 234,5")
    Plain,   // C locale: "." only, no blanks ("-1234.5"), as the database and the grid give it
};

struct DecimalRules {
    int scale = 2;
    Written written = Written::Typed;
    // More decimals than `scale` are rounded; false: refused (NotANumber).
    bool roundExtra = true;
    // At most this many whole digits after rounding; more is TooLarge.
    int maxWholeDigits = INT_MAX;
};

struct Decimal {
    DecimalFault fault = DecimalFault::NotANumber;
    qint64 units = 0;     // the number in units of 10^-scale, when fault is None
    int wholeDigits = 0;  // of the rounded number, no leading zero (0 for 0,x); also when TooLarge
    bool ok() const { return fault == DecimalFault::None; }
};

// Text: optional sign, digits, one decimal mark followed by at least one
// digit; leading and trailing white space ignored. A number written another
// way ("1e30", "inf") is TooLarge when it is beyond the limits, otherwise
// NotANumber.
Decimal readDecimal(QStringView text, const DecimalRules& rules);
// A value: a Money, a whole number, a double taken by its 15 significant
// digits (the text SQLite gives of a REAL; always rounded), or text as
// above. Null is NotANumber; so is NaN, while an infinite double is TooLarge.
Decimal readDecimalValue(const QVariant& v, const DecimalRules& rules);

// Units as C-locale text with `scale` decimals: (-1250, 2) -> "-12.50".
QString decimalText(qint64 units, int scale);

} // namespace money
