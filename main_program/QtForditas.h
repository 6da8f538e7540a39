#pragma once

#include <QLocale>

class QCoreApplication;

namespace Vidrol {

// Qt's own Hungarian texts (standard buttons "Igen", "Nem", "Mégse", "OK",
// the file and print dialogs). False when the translation file is missing.
bool magyarQtSzovegek(QCoreApplication& app);

// The locale the program works in: the system's, or Hungarian where the
// system has none (the "C" locale), so that dates, month names and
// numbers do not come out in English.
QLocale programTerulet(const QLocale& rendszer);
// Makes programTerulet(QLocale::system()) the default locale.
void teruletBeallitas();

} // namespace Vidrol
