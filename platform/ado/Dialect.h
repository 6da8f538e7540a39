#pragma once

// The SQL fragments of an engine are its driver's (Driver.h); statements
// ask for them by this name.

#include "Driver.h"

namespace ado {

using Dialect = Driver;

} // namespace ado
