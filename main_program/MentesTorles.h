#pragma once

#include <QStringList>
#include <functional>

namespace ado { class Connection; }

class QWidget;

namespace Vidrol {

// "&Mentés/visszatöltés": the shared connection moves to the server's
// "master", the backup dialog is shown on it, and the connection always
// goes back to the working database afterwards (or the operator is told
// that the program must be restarted).
void mentesVisszatoltes(QWidget* hivo);

// "&Minden adat törlése": only for an operator of code "99"; three
// questions, then the server processes using
// the two databases are ended and the databases dropped. Success ends the
// program; a failure, or nothing to drop, is reported and the connection
// goes back to the working database.
void mindenAdatTorlese(QWidget* hivo);

// The databases delete-all drops, in the order it drops them.
QStringList torlendoAdatbazisok();

// How delete-all drops one database (server::admin::dropDatabase); tests
// put a failing one in its place. An empty function restores it.
using AdatbazisTorlo = std::function<void(ado::Connection& master, const QString& nev)>;
void setAdatbazisTorlo(AdatbazisTorlo torlo);

// Moves the shared connection back onto a database; tells the operator to
// restart the program when that fails. False on failure.
bool visszaAdatbazisra(const QString& adatbazis, QWidget* hivo);

} // namespace Vidrol
