// Every group of stored procedures, one line each:
//     VIDROL_PROCEDURE_GROUP(registerXxxProcedures)
// where registerXxxProcedures() is a function of namespace server that
// calls registerProcedure for each procedure of the group. Procedures.cpp
// includes this list twice (to declare the functions and to call them), so
// it has no include guard. An explicit list, because self-registering
// objects in a static library are dropped by the linker.
#ifndef VIDROL_PROCEDURE_GROUP
#error "ProcedureList.h is included only by Procedures.cpp"
#endif

VIDROL_PROCEDURE_GROUP(registerMaintenanceProcedures)
VIDROL_PROCEDURE_GROUP(registerPeriodProcedures)
