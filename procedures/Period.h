#pragma once

#include <QDate>

#include <QString>

namespace server {

class ProcContext;

// T_Ecsszam, T_UtEcs_Storno and T_konvertalo_dos_sajat.
void registerPeriodProcedures();

namespace period {

// The depreciation one asset's items of the year lack up to datum, in
// fillér by track: the year's exact amount up to that day, rounded once to
// whole forints (or what is left of the base), less what the year's
// depreciation items "99" hold. Only the open year of datum is read: the
// asset's balances at its start and its counted items from then up to datum.
struct Due {
    qint64 ecs = 0, ecsado = 0, ecsegyeb = 0;
};
Due depreciationDue(ProcContext& ctx, qint64 torzsId, const QDate& datum);

// The depreciation of one asset up to the day of a posting that takes it
// down or out of the register (a decrease, a withdrawal, a termination),
// booked in the caller's transaction as a "99" item outside any run: no run
// number, nothing in t_ecsadmin, t_param.ecsdat unchanged. The amounts are
// depreciationDue's; the item carries the attributes of the asset's latest
// item. Nothing is booked when the three amounts are 0 (0 is returned);
// otherwise the new item's id.
qint64 bookDepreciationUpTo(ProcContext& ctx, qint64 torzsId, const QDate& datum, const QString& bizsz, qint64 kezelo);

} // namespace period
} // namespace server
