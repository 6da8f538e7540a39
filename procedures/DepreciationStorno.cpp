// The reversal of a whole depreciation run (T_UtEcs_Storno): its items get
// stno = 0, the run is marked reversed in t_ecsadmin, and t_param.ecsdat
// goes back to the previous run's date. Only the last run of the open
// year, and only while no counted item was posted after it.

#include "DepreciationItems.h"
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

QList<ado::Recordset> utEcsStorno(ProcContext& ctx)
{
    const qint64 bizsz = ctx.integer(QStringLiteral("bizsz"));
    const RunParams par = lockRunParams(ctx);

    const ado::Recordset run = ctx.query(
        QStringLiteral("select bizsz, datum, elozo_ecsdat, storno from t_ecsadmin where bizsz=?"), ado::positional({bizsz}));
    if (run.recordCount() < 1)
        ctx.fail(QStringLiteral("Nincs %1. sorszámú értékcsökkenés elszámolás!").arg(bizsz));
    const QDate datum = ado::dateOf(run.value(QStringLiteral("datum")));
    if (run.value(QStringLiteral("storno")).toInt() != 0)
        ctx.fail(QStringLiteral("A %1-i Écs elszámolás már le van sztornózva!").arg(dotted(datum)));
    // A closed year stays closed.
    if (par.aktEv != 0 && datum.year() < par.aktEv)
        ctx.fail(QStringLiteral("A %1-i Écs elszámolás a már lezárt %2. évhez tartozik, ezért nem sztornózható!")
                     .arg(dotted(datum))
                     .arg(datum.year()));

    const ado::Recordset later = ctx.query(
        QStringLiteral("select count(*) from t_ecsadmin where storno=0 and bizsz>?"), ado::positional({bizsz}));
    if (later.value(0).toLongLong() > 0)
        ctx.fail(QStringLiteral("Csak az utolsó Écs elszámolás sztornózható!"));

    const ado::Recordset items = ctx.query(
        QStringLiteral("select max(id) from t_forgalom where bbizsz=? and mn=? and stno=1"), ado::positional({bizsz, ecsMn()}));
    const QVariant lastItem = items.recordCount() > 0 ? items.value(0) : QVariant();
    const ado::Recordset after =
        lastItem.isNull()
            ? ctx.query(QStringLiteral("select count(*) from t_forgalom where stno=1 and datum>?"), ado::positional({dbDate(datum)}))
            : ctx.query(QStringLiteral("select count(*) from t_forgalom where stno=1 and id>?"),
                        ado::positional({lastItem.toLongLong()}));
    if (after.value(0).toLongLong() > 0)
        ctx.fail(QStringLiteral("A %1-i Écs elszámolás után már könyveltek tételt, ezért nem sztornózható!").arg(dotted(datum)));

    // Who reversed it: the operator the process logged in, where the
    // register knows the id (the call itself names no operator).
    const qint64 operatorId = ctx.cn.operatorId();
    QVariant who(QMetaType(QMetaType::LongLong));
    if (operatorId != 0 && operatorExists(ctx, operatorId))
        who = operatorId;
    const QString now = ctx.cn.dialect().currentTimestamp();
    ctx.exec(QStringLiteral("update t_forgalom set stno=0, storno_kezelo_id=?, storno_idopont=%1 "
                            "where bbizsz=? and mn=? and stno=1")
                 .arg(now),
             ado::positional({who, bizsz, ecsMn()}));
    ctx.exec(QStringLiteral("update t_ecsadmin set storno=1, storno_kezelo_id=?, storno_idopont=%1 where bizsz=?").arg(now),
             ado::positional({who, bizsz}));
    ctx.exec(QStringLiteral("update t_param set ecsdat=?"), ado::positional({dbDate(ado::dateOf(run.value(QStringLiteral("elozo_ecsdat"))))}));
    period::unmarkRun(ctx, bizsz);
    return {};
}

} // namespace

void registerDepreciationStornoProcedure()
{
    registerProcedure({QStringLiteral("T_UtEcs_Storno"), {QStringLiteral("bizsz")}, utEcsStorno});
}

} // namespace server
