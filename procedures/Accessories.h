#pragma once

namespace server {

// T_vidrolelovezet_tartozek and T_Vidrol_tartozek_tarol.
void registerAccessoryProcedures();

} // namespace server
