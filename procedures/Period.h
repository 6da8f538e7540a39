#pragma once

#include <QDate>

#include <QString>

namespace server {

class ProcContext;

// T_Ecsszam, T_UtEcs_Storno and T_konvertalo_dos_sajat.
void registerPeriodProcedures();

namespace period {

// Straight-line depreciation of one track for one period: base × annual
// rate / 100 × days / days of the year, the days of each calendar year of
// the period counted against that year's length, both ends included.
// Amounts are in fillér (1/100 forint), the rate in thousandths of a
// percent. The result is rounded to whole forints (half away from zero) and
// never takes the accumulated depreciation beyond the base: the last item
// takes exactly what remains. Never negative.
qint64 trackAmount(qint64 baseFiller, qint64 rateMilli, qint64 accumulatedFiller, const QDate& from, const QDate& to);

// The depreciation of one asset up to the day it leaves the register
// (withdrawn or terminated), booked in the caller's transaction as a "99"
// item outside any run: no run number, nothing in t_ecsadmin, t_param.ecsdat
// unchanged. Period, amounts and rounding are the run's: from the day after
// the asset's last counted "99" item, or from its activation day, up to
// datum. The item carries the attributes of the asset's latest item. Nothing
// is booked when the three amounts are 0 (0 is returned); otherwise the new
// item's id.
qint64 bookDepreciationUpTo(ProcContext& ctx, qint64 torzsId, const QDate& datum, const QString& bizsz, qint64 kezelo);

} // namespace period
} // namespace server
