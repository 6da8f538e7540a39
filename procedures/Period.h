#pragma once

#include <QDate>

#include <QString>

namespace server {

class ProcContext;

namespace movement {
struct Kind;
}

// T_Ecsszam, T_UtEcs_Storno and T_konvertalo_dos_sajat.
void registerPeriodProcedures();

namespace period {

// What a posting books first for one asset (movement::bookedFirst): its
// depreciation up to the posting's day, or up to the day before for an
// extraordinary depreciation, by the run's rules. In fillér by track: the
// year's exact amount up to that day, rounded once to whole forints (or
// what is left of the base), less what the year's depreciation items "99"
// hold, every one of them up to the posting's day; never more than takes a
// track up to its gross value. Only the open year of day is read: the
// asset's balances at its start and its counted items from then up to day.
// Zero for a kind that books nothing first.
struct Due {
    qint64 ecs = 0, ecsado = 0, ecsegyeb = 0;
};
Due depreciationDue(ProcContext& ctx, qint64 torzsId, const movement::Kind& kind, const QDate& day);

// That depreciation booked in the caller's transaction as a "99" item dated
// the posting's day, outside any run: no run number, nothing in t_ecsadmin,
// t_param.ecsdat unchanged. The item carries the attributes of the asset's
// latest item. Nothing is booked when the three amounts are 0 (0 is
// returned); otherwise the new item's id, which the caller pairs to its
// posting (par_id).
qint64 bookDepreciationFirst(ProcContext& ctx, qint64 torzsId, const movement::Kind& kind, const QDate& day,
                             const QString& bizsz, qint64 kezelo);

} // namespace period
} // namespace server
