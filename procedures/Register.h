#pragma once

#include "platform/ado/Recordset.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace server {

class ProcContext;

// The register's procedures: loading an asset for a movement, the number
// proposal, the product lookup, the descriptive data, the browse lists,
// the posting T_mozgaskonyv and the activation voucher.
void registerRegisterProcedures();

namespace reg {

// Registration of each file's procedures.
void registerLoadProcedures();
void registerBrowseProcedures();
void registerPostingProcedures();

// The same rows under other column names (types and sizes kept).
ado::Recordset renamed(const ado::Recordset& rs, const QStringList& names);
// The empty value of a column's type: "" for texts and dates, 0 for numbers.
QVariant typedEmpty(const ado::FieldInfo& f);

// The descriptive type (the suffix of its table T_<tipus>) of an asset
// account: the t_leirotipus row with the longest fsz_elotag that begins the
// account, "" matching every account; "" when none fits or its table is not
// one of the schema's.
QString tipusForAccount(ProcContext& ctx, const QString& fsz);

// Dates as both engines take them: ISO text, or a typed NULL.
QVariant dbDate(const QDate& d);
QString dotted(const QDate& d);

} // namespace reg
} // namespace server
