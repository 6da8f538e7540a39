#include "QtForditas.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace Vidrol {

bool magyarQtSzovegek(QCoreApplication& app)
{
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

} // namespace Vidrol
