/*
 * Registers the period procedures (the depreciation run, its storno and the conversion) through
 * one function handed to the platform's registration macro.
 */
#include "Period.h"

#include "platform/server/Procedures.h"

namespace server {

void registerDepreciationRunProcedure();
void registerDepreciationStornoProcedure();
namespace period {
void registerConversionProcedures();
}

void registerPeriodProcedures()
{
    registerDepreciationRunProcedure();
    registerDepreciationStornoProcedure();
    period::registerConversionProcedures();
}

VIDROL_REGISTER_PROCEDURES(registerPeriodProcedures);

} // namespace server
