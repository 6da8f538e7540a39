// The lazy fill of the visible rows.

#include "Toltx.h"

QString Toltx::UtolagosCellakitoltes()
{
    return QStringLiteral("Nincs beállítva utólagos töltés!");
}
