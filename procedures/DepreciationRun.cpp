// The depreciation run (T_Ecsszam).
//
// A run posts, for every live asset, one item "99" with what its
// depreciation items of the open year lack up to the run date on the three
// tracks, all under one run number registered in t_ecsadmin, and moves
// t_param.ecsdat to the run date. What the year holds up to a day is the
// straight-line depreciation by the day of the stretches between the
// asset's items, summed exactly and rounded once (YearDepreciation), so a
// change posted back into an already run stretch is caught up by the next
// run and monthly runs end the year where one yearly run does. One select
// over the journal (the balances at the year's start as t_evnyito keeps
// them, and the items of the year: DepreciationRows), the amounts worked
// out in fillér, then every item posted by one statement
// (DepreciationItems): the cost grows linearly with the number of assets,
// whatever the years of history before the open year.

#include "DepreciationItems.h"
#include "DepreciationRows.h"
#include "KeptBalances.h"
#include "Operator.h"
#include "Register.h"
#include "RunMark.h"
#include "RunParams.h"

#include "platform/ado/Dates.h"
#include "platform/ado/Dialect.h"
#include "platform/server/Procedures.h"

namespace server {

namespace {

using namespace depreciation;
using reg::dbDate;
using reg::dotted;

QDate lastCountedMovement(ProcContext& ctx)
{
    const ado::Recordset rs = ctx.query(QStringLiteral("select max(datum) as utmoz from t_forgalom where stno=1"));
    return rs.recordCount() > 0 ? ado::dateOf(rs.value(0)) : QDate();
}

QList<ado::Recordset> ecsszam(ProcContext& ctx)
{
    const QDate datum = ctx.date(QStringLiteral("datum"));
    if (!datum.isValid())
        ctx.fail(QStringLiteral("Hibás elszámolási dátum: %1").arg(ctx.text(QStringLiteral("datum"))));
    const qint64 kezelo = ctx.integer(QStringLiteral("kezelo_id"));

    const RunParams par = lockRunParams(ctx);
    const QString nem = QStringLiteral("A megadott dátumig (%1) nem számolható el Écs: ").arg(dotted(datum));
    if (par.aktEv == 0)
        ctx.fail(nem + QStringLiteral("nincs megadva az aktuális év!"));
    if (datum.year() != par.aktEv)
        ctx.fail(nem + QStringLiteral("nem az aktuális évbe (%1) esik!").arg(par.aktEv));
    if (par.ecsdat.isValid() && datum < par.ecsdat)
        ctx.fail(nem + QStringLiteral("korábbi az utolsó elszámolásnál (%1)!").arg(dotted(par.ecsdat)));
    const QDate utmoz = lastCountedMovement(ctx);
    if (utmoz.isValid() && datum < utmoz)
        ctx.fail(nem + QStringLiteral("korábbi az utolsó mozgásnál (%1)!").arg(dotted(utmoz)));
    // The operator a run is booked under must exist.
    requireOperator(ctx, kezelo, QStringLiteral("az Écs nem számolható el"));

    keepOpeningBalances(ctx, par.id, par.aktEv, par.nyitoEv);
    const std::vector<Posting> postings = runPostings(ctx, datum);
    const qint64 tetelek = qint64(postings.size());
    ado::FieldInfo fb{QStringLiteral("bizsz"), ado::adInteger, 4};
    ado::FieldInfo ft{QStringLiteral("tetelszam"), ado::adInteger, 4};

    // Nothing to post: a date already run is refused (another operator may
    // have just run it) unless an item since leaves the year's catch-up
    // pending; otherwise it only moves the run date and its mark, leaving no
    // empty run behind that the reversal would have to get past.
    if (postings.empty()) {
        if (par.ecsdat.isValid() && datum <= par.ecsdat && !period::catchUpPending(ctx, par.id, par.aktEv))
            ctx.fail(nem + QStringLiteral("eddig a napig már elszámolták, nincs mit elszámolni!"));
        ctx.exec(QStringLiteral("update t_param set ecsdat=? where id=?"), ado::positional({dbDate(datum), par.id}));
        period::markRun(ctx, par.id, datum, 0);
        return {ado::Recordset({fb, ft}, {QVariantList{QVariant(QMetaType(QMetaType::LongLong)), tetelek}})};
    }

    // The number follows the highest one, taken under the parameter row's
    // lock: a run that does not land leaves no gap (a sequence would).
    const ado::Recordset run = ctx.query(
        QStringLiteral("insert into t_ecsadmin (bizsz, datum, elozo_ecsdat, tetelszam, kezelo_id, rogzitve, storno) "
                       "select coalesce(max(bizsz), 0) + 1, ?, ?, ?, ?, %1, 0 from t_ecsadmin "
                       "returning bizsz")
            .arg(ctx.cn.dialect().currentTimestamp()),
        ado::positional({dbDate(datum), dbDate(par.ecsdat), tetelek, kezelo}));
    if (run.recordCount() < 1)
        ctx.fail(QStringLiteral("Az elszámolás nem jegyezhető be (t_ecsadmin)!"));
    const qint64 bizsz = run.value(0).toLongLong();

    postRunItems(ctx, postings, datum, bizsz, kezelo);
    ctx.exec(QStringLiteral("update t_param set ecsdat=? where id=?"), ado::positional({dbDate(datum), par.id}));
    period::markRun(ctx, par.id, datum, bizsz);
    return {ado::Recordset({fb, ft}, {QVariantList{bizsz, tetelek}})};
}

} // namespace

void registerDepreciationRunProcedure()
{
    registerProcedure({QStringLiteral("T_Ecsszam"),
                       {QStringLiteral("datum"), QStringLiteral("mod"), QStringLiteral("kezelo_id"), QStringLiteral("jelzo")},
                       ecsszam});
}

} // namespace server
