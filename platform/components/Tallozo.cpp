#include "Tallozo.h"

namespace components {

Tallozo& Tallozo::folyamatPeldany()
{
    static Tallozo t;
    return t;
}

} // namespace components
