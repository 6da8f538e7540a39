// Bound parameters of a statement or a procedure call.

#include "Params.h"

namespace ado {

Params positional(const QVariantList& values)
{
    Params out;
    out.reserve(values.size());
    for (const QVariant& v : values)
        out.append(Param{QString(), v});
    return out;
}

QString placeholders(qsizetype n)
{
    QString out;
    for (qsizetype i = 0; i < n; ++i)
        out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return out;
}

} // namespace ado
