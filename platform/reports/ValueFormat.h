#pragma once

#include "platform/money/Money.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// Values of a report as printed text, with Hungarian number and date
// conventions whatever the user's settings: "1 234 567,50" (non-breaking
// blank as grouping), dates "2024.03.15.".
namespace reports {

// Spreadsheet-style number pattern: "0" a digit always shown, "#" a digit
// shown when significant, "," (anywhere before the point) grouping, "." the
// decimal point; anything before or after the digits is kept as written
// ("#,##0 Ft"). Rounds halves away from zero; "#,###" leaves 0 blank.
// As in a spreadsheet, "positive;negative;zero" sections may follow one
// another: "#,##0;(#,##0);" shows negatives in brackets and zero blank.
QString formatNumber(double value, const QString& pattern);
// The same for an exact amount, never through double: "#,0" rounds to
// whole forints half away from zero.
QString formatNumber(const money::Money& value, const QString& pattern);
// The same with a locale's grouping and decimal characters (no grouping
// where the locale omits it).
QString formatNumber(double value, const QString& pattern, const QLocale& locale);
// The same with the characters given (a caller formatting many numbers
// asks the locale once).
QString formatNumber(double value, const QString& pattern, const QString& group, const QString& decimal);
QString formatNumber(const money::Money& value, const QString& pattern, const QString& group, const QString& decimal);
// A locale's grouping ("" where it omits grouping) character.
QString groupCharacter(const QLocale& locale);

// A number taken from a recordset value or a numeric text ("1234.5",
// "1234,5"); false when the value is not a number.
bool toNumber(const QVariant& value, double* out);

// A Money value, or a whole number taken as forints; nullopt for anything
// else (doubles and texts are not exact amounts).
std::optional<money::Money> exactAmount(const QVariant& value);

// A value by its pattern: dates and times with a Qt date pattern
// ("yyyy.MM.dd."), numbers with a number pattern; texts as they are.
// Without a pattern dates print "yyyy.MM.dd.", whole numbers plainly and
// other numbers with a decimal comma. Amounts (Money) and whole numbers
// are formatted exactly.
QString formatValue(const QVariant& value, const QString& pattern);

} // namespace reports
