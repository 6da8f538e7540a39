#pragma once

namespace ado {
class Connection;
}

namespace Vidrol {

class frmfolap;

// The start routine: language, computer and user name, the registry
// defaults, the chooser, the shared connection, the login and the main
// window. Returns the main window when it was shown; nullptr when the
// program ends (nothing chosen, login cancelled, or a second failure, which
// has been shown to the operator and sets *hiba).
frmfolap* Main(bool* hiba = nullptr);

// Brings the company database of the open connection to the program's
// schema version under the wait cursor (server::createSchema): an earlier
// version in one transaction, one program at a time. Throws ado::Error,
// the database unchanged, when it cannot: a newer version, a login without
// the right, another program's upgrade that outlasts the time-out.
void cegMegnyitas(ado::Connection& cn);

// The key under which the chooser keeps its settings.
inline constexpr const char* kValasztoKulcs = "SOFTWARE\\Dorn-Vek\\Zumerak";
// The program's own registry values: this key, section "Gelvora".
inline constexpr const char* kGelvoraKulcs = "SOFTWARE\\Dorn-Vek";
inline constexpr const char* kGelvoraSzekcio = "Gelvora";

} // namespace Vidrol
