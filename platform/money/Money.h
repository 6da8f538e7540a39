#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>
#include <stdexcept>

namespace money {

// A failure of money arithmetic or parsing: bad text, or a number beyond
// the range of the type. The description is Hungarian, for the operator.
// The destructor is its key function: one type information in the process.
class __attribute__((visibility("default"))) Error : public std::runtime_error {
public:
    explicit Error(const QString& description, bool outOfRange = false);
    ~Error() override;
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    QString description() const { return description_; }
    // The number was too large (or too small), not malformed.
    bool outOfRange() const { return outOfRange_; }

private:
    QString description_;
    bool outOfRange_ = false;
};

// "Egy szám kívül esik a megengedett tartományon."
QString rangeSentence();
// A refusal (a sentence without its full stop) followed by the range
// sentence: "<sentence>.", the range sentence on a second line.
QString withRangeSentence(const QString& sentence);
// A number refused as too large, naming it: "<what> túl nagy (legfeljebb
// 9 999 999 999 999,99): <value>." and the range sentence on a second line.
QString tooLargeText(const QString& what, const QString& value);
// The same for a whole-forint amount, whose limit is 9 999 999 999 999.
QString tooLargeWholeText(const QString& what, const QString& value);
// An amount beyond the limit refused by the database: "Egy összeg túl nagy
// (legfeljebb 9 999 999 999 999,99): <where>".
QString amountLimitText(const QString& where);
// "Egy összeg nem szám: <where>": a text that is no number, or NaN.
QString notANumberText(const QString& where);

enum class Rounding {
    HalfAwayFromZero,   // 2,5 -> 3; -2,5 -> -3
    HalfEven,           // 2,5 -> 2; 3,5 -> 4
};

// An exact amount: a signed 64-bit count of fillér (1/100 forint).
// Overflow is an error (money::Error), never a wrap.
//
// Arithmetic has the whole 64-bit range; an amount that is stored has at
// most 15 significant digits (up to 9 999 999 999 999,99), what SQLite's
// REAL keeps exactly. Every amount entering the database is checked
// against that limit (isStorable) on both engines.
class __attribute__((visibility("default"))) Money {
public:
    constexpr Money() = default;

    static constexpr qint64 kMaxStoredFiller = 999'999'999'999'999;
    static constexpr Money maxStored() { return Money(kMaxStoredFiller); }
    bool isStorable() const { return filler_ >= -kMaxStoredFiller && filler_ <= kMaxStoredFiller; }

    static constexpr Money fromFiller(qint64 filler) { return Money(filler); }
    static Money fromForint(qint64 forint);
    qint64 filler() const { return filler_; }

    // "1 234,56", "-1234,5", "1234.56", "+12"; grouping by space, no-break
    // space or narrow no-break space. At most two decimals. A number beyond
    // the range, also written with an exponent ("1e30"), is an Error with
    // outOfRange().
    static Money parse(const QString& text);
    static std::optional<Money> tryParse(const QString& text);

    // A recordset or argument value: a Money, a whole number (forints), a
    // decimal text, or a double taken by its 15 significant digits (the
    // text SQLite gives of a REAL) and rounded to fillér half away from zero.
    // Throws for a null value or anything else.
    static Money fromVariant(const QVariant& v);
    static bool isMoney(const QVariant& v);

    // "1234.56", "-0.05", "12.00": C locale, for SQL and QVariant.
    QString toString() const;
    // The shortest decimals ("1234,5", "12", "-0,05") with that decimal
    // mark, written to the end of the 32 characters of buf; returns where
    // they start. For a grid, which writes many without a string each.
    const char16_t* shortestText(char16_t (&buf)[32], char16_t decimal) const;
    QVariant toVariant() const;

    bool isZero() const { return filler_ == 0; }
    bool isNegative() const { return filler_ < 0; }

    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const;
    Money& operator+=(Money o);
    Money& operator-=(Money o);
    auto operator<=>(const Money&) const = default;
    bool operator==(const Money&) const = default;

    // × num/den (an exact rate, e.g. 12,5 % = 125/1000), rounded to fillér.
    Money times(qint64 num, qint64 den, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // To whole forints.
    Money roundedToForint(Rounding rounding = Rounding::HalfAwayFromZero) const;
    // Equal shares in fillér; the last takes the remainder.
    QList<Money> split(int parts) const;

private:
    constexpr explicit Money(qint64 filler) : filler_(filler) {}
    qint64 filler_ = 0;
};

// Registers the QVariant converters to QString and double (idempotent;
// also done when the library loads).
void registerMetaType();

} // namespace money

Q_DECLARE_METATYPE(money::Money)
