#pragma once

#include <QString>
#include <exception>

// The text shown to the operator for a failure: the description of a
// data-access or member-call error, the message of any other exception,
// and the given text for anything else.
namespace ui {

QString errorDescription(const std::exception_ptr& failure,
                         const QString& unknown = QStringLiteral("Ismeretlen hiba."));
// The same for the exception being handled (call it inside a catch block).
QString currentErrorDescription(const QString& unknown = QStringLiteral("Ismeretlen hiba."));

} // namespace ui
