#include "Period.h"

namespace server {

void registerDepreciationProcedures();
namespace period {
void registerConversionProcedures();
}

void registerPeriodProcedures()
{
    registerDepreciationProcedures();
    period::registerConversionProcedures();
}

} // namespace server
