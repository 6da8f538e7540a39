#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace Vidrol {

struct Inditas {
    bool elindult = false;   // false: it could not be started, hiba says why
    QString hiba;
    qint64 pid = 0;          // the started program
};

// Starts a program with an argument list (no shell) in a session of its
// own; it is not a child of this process and keeps running when the
// program ends. Its first figyelesMs milliseconds are watched by a small
// go-between process: once they are over, or the program has ended,
// vege is called on the user-interface thread with the failure ("" when
// it ended well or still runs). vege is not called when it did not start.
Inditas inditFigyelve(const QString& program, const QStringList& args, int figyelesMs,
                      std::function<void(const QString& hiba)> vege);

} // namespace Vidrol
