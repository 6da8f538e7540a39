#pragma once

#include <QString>

namespace ModVidroldll::detail {

// The number at the start of a text, read as the typed-number routines
// read it: blanks skipped anywhere, "." the only decimal point, 0 when
// nothing is readable.
double leadingNumber(const QString& text);

} // namespace ModVidroldll::detail
