// What a posting books first for one asset (Period.h): its depreciation up
// to the posting's day, or the day before, by the run's rules, read from
// the asset's rows and written as a "99" item outside any run.

#include "DepreciationItems.h"
#include "DepreciationRows.h"
#include "Period.h"
#include "Register.h"

#include "platform/server/MovementKinds.h"
#include "platform/server/Procedures.h"

namespace server::period {

FirstItem depreciationFirst(ProcContext& ctx, qint64 torzsId, const movement::Kind& kind, const QDate& day)
{
    if (!movement::bookedFirstUpTo(kind, day).isValid())
        return {};
    return firstItemOfRows(ctx.prepared(firstRowsSql(), firstRowsParams(torzsId, day)), 0, kind, day);
}

const QString& firstRowsSql()
{
    static const QString sql = depreciation::assetRowsSql();
    return sql;
}

ado::Params firstRowsParams(qint64 torzsId, const QDate& day)
{
    return depreciation::assetRowsParams(torzsId, day);
}

FirstItem firstItemOfRows(const ado::Recordset& rs, int column, const movement::Kind& kind, const QDate& day)
{
    const QDate upTo = movement::bookedFirstUpTo(kind, day);
    if (!upTo.isValid())
        return {};
    const depreciation::Posting p = depreciation::assetPostingOf(rs, column, day, upTo);
    return {{p.ecs, p.ecsado, p.ecsegyeb}, p.utolsoId};
}

ItemInsert firstItemInsert(const ado::Dialect& d, const FirstItem& item, const QDate& day, const QString& bizsz,
                           qint64 kezelo)
{
    // The latest item's attributes but its pair.
    static const QStringList carried = [] {
        QStringList l = depreciation::attributeColumns();
        l.removeAll(QStringLiteral("par_id"));
        return l;
    }();
    static const QString columns =
        QStringLiteral("torzs_id, mn, datum, stno, bizsz, leltsz, nev, bbizsz, kezelo_id, %1, ecs, ecsado, ecsegyeb, "
                       "ecs_esz, rogzitve")
            .arg(carried.join(QStringLiteral(", ")));
    // The values but the moment of the posting, which is the engine's own.
    static const QString values = [] {
        QStringList fromLast;
        for (const QString& c : carried)
            fromLast << QStringLiteral("f.") + c;
        return QStringLiteral("f.torzs_id, ?, ?, 1, ?, f.leltsz, f.nev, null, ?, %1, ?, ?, ?, f.ktgfsz, ")
            .arg(fromLast.join(QStringLiteral(", ")));
    }();
    return {columns, values + d.currentTimestamp(), QStringLiteral("t_forgalom f where f.id=?"),
            ado::positional({depreciation::ecsMn(), reg::dbDate(day), bizsz, kezelo,
                             depreciation::amountValue(item.due.ecs), depreciation::amountValue(item.due.ecsado),
                             depreciation::amountValue(item.due.ecsegyeb), item.latestId})};
}

} // namespace server::period
