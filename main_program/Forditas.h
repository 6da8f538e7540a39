#pragma once

#include <QString>

class QWidget;

namespace Vidrol {

// A user-interface text in the target language, from the dictionary
// X_SZOTAR (one column per language code). Equal codes give the text as it
// was passed; an empty code is reported and gives "". Lookup failures reach
// the caller as ado::Error.
QString forditas(const QString& forras, const QString& cel, const QString& szoveg);

// The first part of a window's caption: computer and user name, or the
// program's version when the system reports no user name.
void gepnevfelirat(QWidget* ablak);

// The main window's caption around the part gepnevfelirat wrote.
struct FeliratReszek {
    QString elsoResz;       // what gepnevfelirat wrote
    QString kiszolgalo;     // "Data Source"
    QString adatbazis;      // "Initial Catalog"
    QString kezeloNev;
};
QString foablakFelirat(const FeliratReszek& r);

} // namespace Vidrol
