#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QListWidget;

// The printers of the system, the program's printer, and the two routines
// of the printer set-up: filling a list and starting the add-printer tool.
namespace tools {

// The printers the system reports, in its order, and its default printer;
// tests put a fake source in place (an empty member keeps the real one).
struct NyomtatoForras {
    std::function<QStringList()> nyomtatok;
    std::function<QString()> alapertelmezett;
};
void setNyomtatoForras(NyomtatoForras forras);
QStringList rendszerNyomtatok();
QString rendszerAlapertelmezett();

// The printer the program prints to: one name per process, the system's
// default printer when it is first asked for.
QString programNyomtato();
void setProgramNyomtato(const QString& nev);
// Forgets the name, so the next question takes the default again (tests).
void programNyomtatoTorles();

// The list entry when the system has no printer.
QString nincsNyomtatoSzoveg();

// Empties the list and adds every printer's name; "(Nincs nyomtató
// installálva)" when there is none. False on any error, the list left as
// far as it was filled.
bool FillPrinterList(QListWidget* lista);

// Starts the desktop's printer tool, or the CUPS web page on this machine,
// without waiting; false when neither can be started.
bool ShowAddPrinterWizard();

// How programs are found on the path and started detached (tests).
using ProgramKereso = std::function<QString(const QString& nev)>;
using ProgramIndito = std::function<bool(const QString& program, const QStringList& argumentumok)>;
void setProgramInditas(ProgramKereso kereso, ProgramIndito indito);

} // namespace tools
