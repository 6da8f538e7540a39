// The program Vidrol: the start routine, then the main window's events.
#include "main_program/MaganFajlok.h"
#include "main_program/Main.h"
#include "main_program/ProcessState.h"
#include "main_program/QtForditas.h"

#include "platform/components/SqlServerValaszto.h"
#include "platform/ui/ErrorLog.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Vidrol::maganFajlok();
    // The engine's own words of a failure go here, not into the sentence.
    ui::setErrorLogFile(QDir(components::valaszto::alapAdatmappa()).filePath(QStringLiteral("Naplo/hibanaplo.log")));
    QApplication::setApplicationName(QStringLiteral("Vidrol"));
    QApplication::setApplicationVersion(Vidrol::programVerzio());
    Vidrol::teruletBeallitas();
    Vidrol::magyarQtSzovegek(app);
    ui::setDefaultTitle(QStringLiteral("Vidrol"));

    bool hiba = false;
    int eredmeny = 0;
    if (Vidrol::Main(&hiba))
        eredmeny = app.exec();
    else if (hiba)
        eredmeny = 1;
    // The connection goes before the application object.
    Vidrol::allapotTorles();
    return eredmeny;
}
