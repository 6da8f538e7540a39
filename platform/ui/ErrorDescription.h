#pragma once

#include <QString>
#include <exception>

// The text shown to the operator for a failure: the description of a
// data-access or member-call error, the message of any other exception,
// and the given text for anything else. Taking the description of an
// error with a detail writes both to the program's log (ErrorLog.h).
namespace ui {

QString errorDescription(const std::exception_ptr& failure,
                         const QString& unknown = QStringLiteral("Ismeretlen hiba."));
// The same for the exception being handled (call it inside a catch block).
QString currentErrorDescription(const QString& unknown = QStringLiteral("Ismeretlen hiba."));

// The engine's own words of a data-access error ("" for anything else):
// for the details part of a box.
QString errorDetail(const std::exception_ptr& failure);
QString currentErrorDetail();

} // namespace ui
