#pragma once

#include <QDate>

namespace server {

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

} // namespace period
} // namespace server
