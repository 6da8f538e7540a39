#pragma once

#include <QString>

namespace server {

class ProcContext;

// The operator a procedure books under must exist (x_kezelok.id); otherwise
// the call is refused with "Nincs <id> azonosítójú kezelő, <consequence>!".
void requireOperator(ProcContext& ctx, qint64 kezelo, const QString& consequence);

} // namespace server
