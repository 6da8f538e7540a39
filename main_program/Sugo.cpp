/*
 * Opens the help document through a replaceable SugoMegnyito whose members default to the real
 * desktop opener, word-processor search and watched start. sugo first checks that the file exists,
 * then tries the desktop opener. It falls back to a word processor at once when the opener did not
 * start, or later when the opener reports a failure within the watch time.
 */
#include "Sugo.h"

#include "Inditas.h"
#include "ProcessState.h"

#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace Vidrol {

namespace {

SugoMegnyito valodi()
{
    SugoMegnyito m;
    m.asztali = [](const QString& fajl, KesobbiHiba kesobb) {
        // The desktop's opener is watched like any program; without it Qt's
        // own way, which tells nothing of what follows.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            return QDesktopServices::openUrl(QUrl::fromLocalFile(fajl));
        // A failure reported after the start reaches kesobb only when it has text and a handler
        // was given.
        return inditFigyelve(QStringLiteral("xdg-open"), {fajl}, kSugoFigyelesMs,
                             [kesobb](const QString& hiba) {
                                 if (!hiba.isEmpty() && kesobb)
                                     kesobb(hiba);
                             })
            .elindult;
    };
    m.szovegszerkeszto = [] {
        // The first of these found on the search path wins.
        for (const char* p : {"libreoffice", "soffice", "lowriter", "abiword"}) {
            const QString teljes = QStandardPaths::findExecutable(QString::fromLatin1(p));
            if (!teljes.isEmpty())
                return teljes;
        }
        return QString();
    };
    m.indit = [](const QString& program, const QStringList& args, QString* hiba, KesobbiHiba kesobb) {
        const Inditas e = inditFigyelve(program, args, kSugoFigyelesMs, [kesobb](const QString& h) {
            if (!h.isEmpty() && kesobb)
                kesobb(h);
        });
        // The start error is copied only when the caller passed somewhere to put it.
        if (!e.elindult && hiba)
            *hiba = e.hiba;
        return e.elindult;
    };
    return m;
}

SugoMegnyito& megnyito()
{
    static SugoMegnyito m = valodi();
    return m;
}

void uzenet(const QString& szoveg, QWidget* hivo)
{
    ui::Message m;
    m.title = QStringLiteral("Hiba történt!");
    m.text = szoveg;
    m.icon = QMessageBox::Information;
    ui::show(m, hivo);
}

} // namespace

void setSugoMegnyito(SugoMegnyito m)
{
    // Each member left empty is filled from a fresh real opener, so a test can replace just one of
    // the three.
    SugoMegnyito v = valodi();
    megnyito().asztali = m.asztali ? std::move(m.asztali) : v.asztali;
    megnyito().szovegszerkeszto = m.szovegszerkeszto ? std::move(m.szovegszerkeszto) : v.szovegszerkeszto;
    megnyito().indit = m.indit ? std::move(m.indit) : v.indit;
}

QString sugoFajl()
{
    return QDir(programMappa()).filePath(QStringLiteral("Doksi/WinVidrol.Doc"));
}

void sugo(QWidget* hivo)
{
    ui::BusyCursor busy;
    // Lets the busy cursor show before the file check and the start.
    QCoreApplication::processEvents();
    const QString fajl = sugoFajl();
    auto vege = [] {
        ui::restoreAllOverrideCursors();
        QCoreApplication::processEvents();
    };

    if (!QFileInfo::exists(fajl)) {
        // Cursors are restored before any message, so none is left busy over the dialog.
        vege();
        uzenet(QStringLiteral("Nem található a súgó fájl:") + QDir::toNativeSeparators(fajl), hivo);
        return;
    }
    // The fallbacks may run after the watch time, when the window may be gone; the guarded pointer
    // then gives null instead of a stale address.
    const QPointer<QWidget> ablak(hivo);
    // A word processor of this computer, when the desktop has no program
    // for the document or the one it started failed at once.
    auto szovegszerkesztovel = [fajl, ablak] {
        const QString program = megnyito().szovegszerkeszto();
        if (program.isEmpty()) {
            uzenet(QStringLiteral("Az indítás sikertelen volt!\nA gépen nincs a súgó megnyitására alkalmas "
                                  "szövegszerkesztő (például LibreOffice Writer)."),
                   ablak);
            return;
        }
        QString hiba;
        const KesobbiHiba kesobb = [ablak](const QString& h) {
            uzenet(QStringLiteral("Az indítás sikertelen volt!\n") + h, ablak);
        };
        if (!megnyito().indit(program, {fajl}, &hiba, kesobb))
            uzenet(QStringLiteral("Az indítás sikertelen volt!\n") + hiba, ablak);
    };
    const bool asztali = megnyito().asztali(fajl, [szovegszerkesztovel](const QString&) { szovegszerkesztovel(); });
    vege();
    if (!asztali)
        szovegszerkesztovel();
}

} // namespace Vidrol
