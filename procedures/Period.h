#pragma once

#include "platform/ado/Dialect.h"
#include "platform/ado/Params.h"
#include "platform/ado/Recordset.h"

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

// The amounts of what a posting books first for one asset (movement::bookedFirst): its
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

// That depreciation as the "99" item a posting writes in its own
// transaction before its own item, dated the posting's day and outside any
// run: no run number, nothing in t_ecsadmin, t_param.ecsdat unchanged. It
// carries the attributes of the asset's latest counted item. Nothing is
// booked when the three amounts are 0.
struct FirstItem {
    Due due;
    qint64 latestId = 0;   // the asset's latest counted item
    bool empty() const { return due.ecs == 0 && due.ecsado == 0 && due.ecsegyeb == 0; }
};
FirstItem depreciationFirst(ProcContext& ctx, qint64 torzsId, const movement::Kind& kind, const QDate& day);

// The same read within another statement on the asset, so that it costs
// no statement of its own: the select of the asset's rows (a derived
// table to join), bound by firstRowsParams, and the item worked out of its
// rows of a result, the rows' columns from `column` on (a row whose first
// of them is null has none). Read only where the kind books something
// first (movement::bookedFirstUpTo).
const QString& firstRowsSql();
ado::Params firstRowsParams(qint64 torzsId, const QDate& day);
FirstItem firstItemOfRows(const ado::Recordset& rs, int column, const movement::Kind& kind, const QDate& day);

// An item's insert as the posting puts its items together: "insert into
// t_forgalom (<columns>) select <values> [from <from>]", bound by params in
// that order. The columns are all but id and par_id, which the posting
// gives.
struct ItemInsert {
    QString columns;
    QString values;
    QString from;   // "" where every value is bound
    ado::Params params;
};
// The first item's: its values selected from the latest item.
ItemInsert firstItemInsert(const ado::Dialect& d, const FirstItem& item, const QDate& day, const QString& bizsz,
                           qint64 kezelo);

} // namespace period
} // namespace server
