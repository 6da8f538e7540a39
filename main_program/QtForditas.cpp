/*
 * Sets up Qt's Hungarian texts and the program's locale at start-up.
 */
#include "QtForditas.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace Vidrol {

bool magyarQtSzovegek(QCoreApplication& app)
{
    // The application owns the translator once it is installed; Qt's own translations folder is
    // tried before the fixed system folder, and a translator that loaded from neither is deleted.
    auto* t = new QTranslator(&app);
    const QStringList mappak = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                QStringLiteral("/usr/share/qt6/translations")};
    for (const QString& m : mappak) {
        if (t->load(QStringLiteral("qtbase_hu"), m)) {
            app.installTranslator(t);
            return true;
        }
    }
    delete t;
    return false;
}

QLocale programTerulet(const QLocale& rendszer)
{
    if (rendszer.language() == QLocale::C)
        return QLocale(QLocale::Hungarian, QLocale::Hungary);
    return rendszer;
}

void teruletBeallitas()
{
    QLocale::setDefault(programTerulet(QLocale::system()));
}

} // namespace Vidrol
