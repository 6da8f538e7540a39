#include "Period.h"

#include "platform/server/Procedures.h"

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

VIDROL_REGISTER_PROCEDURES(registerPeriodProcedures);

} // namespace server
