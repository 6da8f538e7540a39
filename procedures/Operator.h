#pragma once

#include <QString>

namespace server {

class ProcContext;

// The operator a procedure books under must exist (x_kezelok.id); otherwise
// the call is refused with "Nincs <id> azonosítójú kezelő, <consequence>!".
void requireOperator(ProcContext& ctx, qint64 kezelo, const QString& consequence);
// The same with the count of x_kezelok rows of that id read along with
// other data of the procedure ("select count(*) from x_kezelok where id=?").
void requireOperator(ProcContext& ctx, qint64 kezelo, qint64 found, const QString& consequence);
// Whether x_kezelok has a row of that id.
bool operatorExists(ProcContext& ctx, qint64 kezelo);

} // namespace server
