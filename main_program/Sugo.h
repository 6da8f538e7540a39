#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Vidrol {

// A failure that comes after a start succeeded: the started program ended
// at once with an error. The text says how.
using KesobbiHiba = std::function<void(const QString& hiba)>;

// How the help document is opened; tests put their own in place.
struct SugoMegnyito {
    // The desktop's program for the document; false when none started.
    // kesobb is called when what started ends at once with a failure.
    std::function<bool(const QString& fajl, KesobbiHiba kesobb)> asztali;
    // A word processor on this computer, "" when there is none.
    std::function<QString()> szovegszerkeszto;
    // Starts a program with an argument list, without waiting and without
    // owning it; kesobb as above.
    std::function<bool(const QString& program, const QStringList& args, QString* hiba, KesobbiHiba kesobb)> indit;
};
void setSugoMegnyito(SugoMegnyito m);   // an empty member keeps the real one

// The help document under the program's folder.
QString sugoFajl();

// How long a started program is watched for a failure at once.
inline constexpr int kSugoFigyelesMs = 10000;

// "&Súgó": opens the help document with the desktop's word processor, or
// with one found on this computer when the desktop has none or its
// program fails at once; tells the operator when nothing can show it.
void sugo(QWidget* hivo);

} // namespace Vidrol
