#pragma once

class QCoreApplication;

namespace Vidrol {

// Qt's own Hungarian texts (standard buttons "Igen", "Nem", "Mégse", "OK",
// the file and print dialogs). False when the translation file is missing.
bool magyarQtSzovegek(QCoreApplication& app);

} // namespace Vidrol
