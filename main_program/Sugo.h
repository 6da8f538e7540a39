#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Vidrol {

// How the help document is opened; tests put their own in place.
struct SugoMegnyito {
    // The desktop's program for the document; false when none started.
    std::function<bool(const QString& fajl)> asztali;
    // A word processor on this computer, "" when there is none.
    std::function<QString()> szovegszerkeszto;
    // Starts a program with an argument list, without waiting.
    std::function<bool(const QString& program, const QStringList& args, QString* hiba)> indit;
};
void setSugoMegnyito(SugoMegnyito m);   // an empty member keeps the real one

// The help document under the program's folder.
QString sugoFajl();

// "&Súgó": opens the help document with the desktop's word processor.
void sugo(QWidget* hivo);

} // namespace Vidrol
