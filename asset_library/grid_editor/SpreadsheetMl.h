#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The Excel 2003 XML spreadsheet the grid export writes, in code page 1250.
namespace spreadsheetml {

// The fixed header up to the empty line after the worksheet's start tag.
QByteArray fejlec();
// The table end tag, the fixed footer and the closing empty line.
QByteArray lablec();
// Text for an element's content: code page 1250 bytes, "&" and "<" as
// entities, a character outside the code page as a character reference,
// controls that XML cannot hold left out.
QByteArray szoveg(const QString& text);
// The same, appended to out.
void szovegHozza(const QString& text, QByteArray& out);
// A column width in points from twips: 48, 61.5.
QByteArray pont(int twips);

// The folder of the user's exports (made with mode 0700); empty, with the
// reason in hiba, when it cannot be made or is not the user's own.
QString exportMappa(QString* hiba = nullptr);

// Opens a written export: with a program path, that program with the file
// as its one argument; otherwise the desktop's default application. False
// when nothing could be started.
using Megnyito = std::function<bool(const QString& program, const QString& file)>;
bool megnyitas(const QString& program, const QString& file);
// Tests record the opening instead (an empty function restores the real one).
void setMegnyito(Megnyito m);

} // namespace spreadsheetml
