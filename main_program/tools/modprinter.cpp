/*
 * Wraps the printer queries and the start of external programs behind process-wide hooks that
 * tests can replace. Each hook is an empty `std::function` until set, and empty means the real
 * call: `QPrinterInfo`, `QStandardPaths` or `QProcess`. The program's printer name is cached once
 * per process and taken from the system default on first request. `FillPrinterList` and
 * `ShowAddPrinterWizard` build on these hooks.
 */
#include "modprinter.h"

#include <QListWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

namespace tools {

namespace {

NyomtatoForras& forras()
{
    static NyomtatoForras f;
    return f;
}

std::optional<QString>& programNev()
{
    static std::optional<QString> n;
    return n;
}

ProgramKereso& kereso()
{
    static ProgramKereso k;
    return k;
}

ProgramIndito& indito()
{
    static ProgramIndito i;
    return i;
}

QString keres(const QString& nev)
{
    return kereso() ? kereso()(nev) : QStandardPaths::findExecutable(nev);
}

bool indit(const QString& program, const QStringList& args)
{
    return indito() ? indito()(program, args) : QProcess::startDetached(program, args);
}

} // namespace

void setNyomtatoForras(NyomtatoForras f)
{
    forras() = std::move(f);
}

QStringList rendszerNyomtatok()
{
    return forras().nyomtatok ? forras().nyomtatok() : QPrinterInfo::availablePrinterNames();
}

QString rendszerAlapertelmezett()
{
    return forras().alapertelmezett ? forras().alapertelmezett() : QPrinterInfo::defaultPrinterName();
}

QString programNyomtato()
{
    // The optional tells "never asked" from an empty name. If the system has no default, the empty
    // string is cached and kept until `programNyomtatoTorles` resets it.
    if (!programNev())
        programNev() = rendszerAlapertelmezett();
    return *programNev();
}

void setProgramNyomtato(const QString& nev)
{
    programNev() = nev;
}

void programNyomtatoTorles()
{
    programNev().reset();
}

QString nincsNyomtatoSzoveg()
{
    return QStringLiteral("(Nincs nyomtató installálva)");
}

bool FillPrinterList(QListWidget* lista)
{
    // Any exception from the source or from `addItem` is caught. The list keeps the items added
    // before it.
    try {
        lista->clear();
        const QStringList nevek = rendszerNyomtatok();
        for (const QString& n : nevek)
            lista->addItem(n);
        // After a successful fill the list is never empty: with no printers it holds the single
        // placeholder line.
        if (nevek.isEmpty())
            lista->addItem(nincsNyomtatoSzoveg());
        return true;
    } catch (...) {
        return false;
    }
}

bool ShowAddPrinterWizard()
{
    // The desktop's own printer tools, then the CUPS web page.
    const struct {
        const char* program;
        QStringList args;
    } eszkozok[] = {
        {"system-config-printer", {}},
        {"gnome-control-center", {QStringLiteral("printers")}},
        {"kcmshell6", {QStringLiteral("kcm_printer_manager")}},
        {"kcmshell5", {QStringLiteral("kcm_printer_manager")}},
        {"xdg-open", {QStringLiteral("http://localhost:631/admin")}},
    };
    // Tried in array order. A program missing from the path, or one that fails to start, moves on
    // to the next, so `xdg-open` runs only when every desktop tool before it fails.
    for (const auto& e : eszkozok) {
        const QString path = keres(QString::fromLatin1(e.program));
        if (!path.isEmpty() && indit(path, e.args))
            return true;
    }
    return false;
}

void setProgramInditas(ProgramKereso k, ProgramIndito i)
{
    kereso() = std::move(k);
    indito() = std::move(i);
}

} // namespace tools
