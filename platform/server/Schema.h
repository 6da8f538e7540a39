#pragma once

#include "../ado/Connection.h"

namespace server {

// The version of the schema this build creates; stored in x_schemaver.
int schemaVersion();

// Creates every table of the system in the (empty) database of cn, and
// records the schema version. Upgrades an older version in place.
void createSchema(ado::Connection& cn);

// The basic rows of a new database: t_param, t_mozgas, f_vez_alttorzs,
// X_SZOTAR, x_vallalat. The operator row is written by admin::createDatabase.
void insertBasicRows(ado::Connection& cn);

} // namespace server
