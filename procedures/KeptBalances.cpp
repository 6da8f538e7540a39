/*
 * Returns at once when opening::keptYear gives nonzero for the year and the t_param.nyito_ev
 * value. Otherwise it runs every forget statement, re-sums all opening balances as of 1 January of
 * the year, and records that year in t_param.nyito_ev.
 */
#include "KeptBalances.h"

#include "Register.h"

#include "platform/server/OpeningBalances.h"
#include "platform/server/Procedures.h"

#include <QDate>

namespace server::depreciation {

void keepOpeningBalances(ProcContext& ctx, qint64 paramId, int year, const QVariant& kept)
{
    if (opening::keptYear(year, kept) != 0)
        return;
    for (const QString& statement : opening::forgetStatements())
        ctx.exec(statement);
    ctx.exec(opening::sumAllStatement(), ado::positional({year, reg::dbDate(QDate(year, 1, 1))}));
    ctx.exec(QStringLiteral("update t_param set nyito_ev=? where id=?"), ado::positional({year, paramId}));
}

} // namespace server::depreciation
