#pragma once

namespace server {

// The register's views and what they store: T_Vidrollek (asset list),
// t_vidrol_karton (asset card), T_Tetel_STorno (reversal of an asset's last
// item), t_felosztando and T_feloszt_felir (cost allocation).
void registerRegisterViewProcedures();
// T_Tetel_STorno alone (RegisterStorno.cpp); called by the one above.
void registerRegisterStornoProcedure();

} // namespace server
