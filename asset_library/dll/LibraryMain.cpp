// The shared library's own translation unit: everything else comes whole
// from the static library asset_library.
#include "asset_library/Vidroldll.h"
