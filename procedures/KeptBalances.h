#pragma once

#include <QVariant>

namespace server {

class ProcContext;

namespace depreciation {

// The opening balances of the run's year as t_evnyito keeps them (the
// year-end closing keeps them; kept holds t_param.nyito_ev, the year they
// are of). Summed once from the journal where the year's are not kept:
// after an upgrade or a restore, or an open year set otherwise than by
// the closing (the parameters a conversion takes over).
void keepOpeningBalances(ProcContext& ctx, qint64 paramId, int year, const QVariant& kept);

} // namespace depreciation
} // namespace server
