#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace ado { class Connection; }
namespace components { class Bejelentkezes; }

// The main program's process state: the one connection, the operator and
// the language that the main window, its commands and the tools read.
// Passwords stay in memory only.
namespace Vidrol {

struct Allapot {
    // Comes into being at its first use in Main; belongs to the process.
    std::unique_ptr<ado::Connection> kapcsolat;
    ado::Connection* AktKapcsolat = nullptr;
    QString AktNyelv;
    QString AktKezeloid;
    QString AktKezeloNev;
    QString AktKezeloKod;
    QString AktJelszo;
    QString AktConstring;
    QString GepNev;
    QString FelhasznaloNev;
    // The SQL login of the structure merge and the server's type: nothing
    // assigns them, so both stay empty.
    QString SqlFelhasznalo;
    QString SqlServerTipus;
    // The login dialog: one instance per process.
    std::unique_ptr<components::Bejelentkezes> bejelentkezes;
};

Allapot& allapot();
// Forgets everything (tests).
void allapotTorles();

// The user and computer name as the system reports them; tests replace it.
struct GepAdatok {
    QString felhasznalo;
    QString gep;
};
using GepAdatForras = std::function<GepAdatok()>;
void setGepAdatForras(GepAdatForras forras);
GepAdatok gepAdatok();

// Fills GepNev and FelhasznaloNev; leaves both when no user name is reported.
void gepnevbeolvasas();

// The program's version: major, minor and revision joined by ".".
QString programVerzio();

// Folder of the program's executable (pictures, help); tests may put
// another in its place ("" restores it).
QString programMappa();
void setProgramMappa(const QString& mappa);

// The text after the first start marker up to the next end marker, or to
// the end of the text; "" when the start marker is missing (exact case).
QString SzovegKozott(const QString& szoveg, const QString& kezdo, const QString& veg);

// Ends the process at once (delete-all); tests replace it.
using ProgramVege = std::function<void()>;
void setProgramVege(ProgramVege vege);
void programVege();

} // namespace Vidrol
