#pragma once

#include <QString>

// The program's own log of failures: what the operator was told and the
// engine's own words, which stay out of the sentence. Nothing is written
// until a file is set (the program sets one in the user's data folder).
// The file is the user's alone (0600, its folder 0700); a password written
// as "password=..." is blanked before anything reaches it.
namespace ui {

void setErrorLogFile(const QString& path);
QString errorLogFile();

// One line: the time, the source, the told text and the detail. The same
// detail twice in a row is written once.
void logFailure(const QString& told, const QString& detail, const QString& source = QString());
// The failure logged last was told in its box: a later one with the same
// detail is another failure, and is written.
void failureTold();

// The text without the values of password keywords ("Password=x;",
// "password=x", "PGPASSWORD=x").
QString withoutPasswords(const QString& text);

} // namespace ui
