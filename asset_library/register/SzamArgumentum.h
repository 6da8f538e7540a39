#pragma once

#include "asset_library/ModVidroldll.h"

#include <QVariant>

namespace register_views {

// A number argument made from a cell or label text by SqlSzam: a whole
// number when it is one, otherwise the number; text that is no number
// goes as it is, for the server to refuse.
inline QVariant szamArgumentum(const QString& text)
{
    const QString t = ModVidroldll::SqlSzam(text);
    bool ok = false;
    const qlonglong egesz = t.toLongLong(&ok);
    if (ok)
        return egesz;
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(t);
}

} // namespace register_views
