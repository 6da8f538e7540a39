#pragma once

#include <QString>

// Operators' passwords: only salted hashes are stored (libsodium's
// crypto_pwhash_str); the clear text stays in memory only.
namespace components {

// ado::Error when the hash cannot be made.
QString jelszoKivonat(const QString& jelszo);
// False for a wrong password and for an empty or malformed hash.
bool jelszoEgyezik(const QString& jelszo, const QString& kivonat);

} // namespace components
