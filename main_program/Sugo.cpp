#include "Sugo.h"

#include "ProcessState.h"

#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace Vidrol {

namespace {

SugoMegnyito valodi()
{
    SugoMegnyito m;
    m.asztali = [](const QString& fajl) { return QDesktopServices::openUrl(QUrl::fromLocalFile(fajl)); };
    m.szovegszerkeszto = [] {
        for (const char* p : {"libreoffice", "soffice", "lowriter", "abiword"}) {
            const QString teljes = QStandardPaths::findExecutable(QString::fromLatin1(p));
            if (!teljes.isEmpty())
                return teljes;
        }
        return QString();
    };
    m.indit = [](const QString& program, const QStringList& args, QString* hiba) {
        QProcess p;
        p.setProgram(program);
        p.setArguments(args);
        if (p.startDetached())
            return true;
        if (hiba)
            *hiba = p.errorString();
        return false;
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const QString fajl = sugoFajl();
    auto vege = [] {
        ui::restoreAllOverrideCursors();
        QCoreApplication::processEvents();
    };

    if (!QFileInfo::exists(fajl)) {
        vege();
        uzenet(QStringLiteral("Nem található a súgó fájl:") + QDir::toNativeSeparators(fajl), hivo);
        return;
    }
    if (megnyito().asztali(fajl)) {
        vege();
        return;
    }
    // No program of the desktop took it: a word processor of this computer.
    const QString program = megnyito().szovegszerkeszto();
    vege();
    if (program.isEmpty()) {
        uzenet(QStringLiteral("Az indítás sikertelen volt!\nA gépen nincs a súgó megnyitására alkalmas "
                              "szövegszerkesztő (például LibreOffice Writer)."),
               hivo);
        return;
    }
    QString hiba;
    if (!megnyito().indit(program, {fajl}, &hiba))
        uzenet(QStringLiteral("Az indítás sikertelen volt!\n") + hiba, hivo);
}

} // namespace Vidrol
