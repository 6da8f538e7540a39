// The accessories of an asset: read for the register's grid, and replaced
// from the grid's work table.

#include "Accessories.h"

#include "platform/server/Procedures.h"
#include "platform/server/WorkTable.h"

namespace server {

namespace {

// T_vidrolelovezet_tartozek(id): the seven grid columns by position.
QList<ado::Recordset> tartozekok(ProcContext& ctx)
{
    const qint64 id = ctx.integer(QStringLiteral("id"));
    // The rows go to the grid by column position, in sequence-number order, with rows lacking a
    // sequence number last. id breaks ties, so the order is stable.
    return {ctx.query(QStringLiteral("select sorszam as \"Sorszám\", me as \"M.e\", mennyiseg as \"Mennyiség\", "
                                     "ertek as \"Érték\", megnevezes as \"Megnevezés\", gyart_szam as \"Gyárt_szám\", "
                                     "megjegyzes as \"Megjegyzés\" from t_vidrol_tartozek where torzs_id = ? "
                                     "order by case when sorszam is null then 1 else 0 end, sorszam, id"),
                      ado::positional({id}))};
}

// T_Vidrol_tartozek_tarol(id, table): the asset's rows replaced by the
// work table's, in the table's order; the work table is dropped.
QList<ado::Recordset> tartozekTarolas(ProcContext& ctx)
{
    const qint64 id = ctx.integer(QStringLiteral("id"));
    // The asset row is read before anything is changed. Each check against an unknown, terminated
    // or retired asset comes before the delete.
    ado::Recordset eszkoz = ctx.queryForUpdate(
        QStringLiteral("select megszun, kivez_dat from t_vidrol where id = ?"),
        ado::positional({id}));
    if (eszkoz.recordCount() == 0)
        ctx.fail(QStringLiteral("Nincs ilyen eszköz (azonosító: %1), a tartozékok nem tárolhatók!").arg(id));
    if (!eszkoz.value(QStringLiteral("megszun")).isNull())
        ctx.fail(QStringLiteral("Megszüntetett eszköz tartozékai nem módosíthatók!"));
    if (!eszkoz.value(QStringLiteral("kivez_dat")).isNull())
        ctx.fail(QStringLiteral("Kivezetett eszköz tartozékai nem módosíthatók!"));

    // The table parameter names the work table that the grid filled.
    WorkTable wt(ctx.cn, ctx.text(QStringLiteral("table")));
    // Replacing works as delete-then-insert, so every earlier accessory row of the asset goes,
    // even one the work table no longer lists.
    ctx.exec(QStringLiteral("delete from t_vidrol_tartozek where torzs_id = ?"), ado::positional({id}));
    // The asset id is bound as the only parameter and is written into each copied row. Ordering by
    // idmezo___ keeps the grid's row order.
    ctx.exec(QStringLiteral("insert into t_vidrol_tartozek (torzs_id, sorszam, me, mennyiseg, ertek, megnevezes, "
                            "gyart_szam, megjegyzes) select ?, SORSZAM, M_E, MENNYISEG, ERTEK, MEGNEVEZES, GYART_SZAM, "
                            "MEGJEGYZES from %1 order by idmezo___")
                 .arg(wt.name()),
             ado::positional({id}));
    wt.drop();
    // Storing returns no recordset to the caller.
    return {};
}

} // namespace

void registerAccessoryProcedures()
{
    // Each registration pairs a procedure name with its parameter names and the function that runs
    // it.
    registerProcedure({QStringLiteral("T_vidrolelovezet_tartozek"), {QStringLiteral("id")}, tartozekok});
    registerProcedure({QStringLiteral("T_Vidrol_tartozek_tarol"), {QStringLiteral("id"), QStringLiteral("table")},
                       tartozekTarolas});
}

VIDROL_REGISTER_PROCEDURES(registerAccessoryProcedures);

} // namespace server
