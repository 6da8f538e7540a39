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

} // namespace ado
