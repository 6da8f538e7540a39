// T_Tetel_STorno: the asset card's reversal of an asset's latest counted
// item, with its pair (the other side of a move from or to stock) and the
// depreciation its posting booked first (a decrease, a return to stock, a
// withdrawal, a termination, an extraordinary depreciation), whichever of
// the posting's items it is given.

#include "Operator.h"
#include "Register.h"
#include "RegisterViews.h"

#include "platform/ado/Dates.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/server/Procedures.h"

#include <algorithm>

namespace server {

namespace {

const QString kEcsMn = QStringLiteral("99");

struct Item {
    qint64 id = 0;
    qint64 torzsId = 0;
    QString mn;
    QDate datum;
    int stno = 0;
    qint64 parId = 0;
    QString leltsz;
};

Item readItem(ProcContext& ctx, qint64 id)
{
    Item it;
    const ado::Recordset rs = ctx.query(
        QStringLiteral("select id, torzs_id, mn, datum, stno, par_id, leltsz from t_forgalom where id=?"),
        ado::positional({id}));
    if (rs.recordCount() < 1)
        return it;
    it.id = rs.value(0).toLongLong();
    it.torzsId = rs.value(1).toLongLong();
    it.mn = rs.value(2).toString();
    it.datum = ado::dateOf(rs.value(3));
    it.stno = rs.value(4).toInt();
    it.parId = rs.value(5).isNull() ? 0 : rs.value(5).toLongLong();
    it.leltsz = rs.value(6).toString();
    return it;
}

qint64 latestCounted(ProcContext& ctx, qint64 torzsId)
{
    const ado::Recordset rs = ctx.query(QStringLiteral("select max(id) from t_forgalom where torzs_id=? and stno=1"),
                                        ado::positional({torzsId}));
    return rs.recordCount() > 0 && !rs.value(0).isNull() ? rs.value(0).toLongLong() : 0;
}

QList<ado::Recordset> tetelStorno(ProcContext& ctx)
{
    const qint64 idd = ctx.integer(QStringLiteral("idd"));
    const qint64 kezelo = ctx.integer(QStringLiteral("kezelo_id"));

    // Locks in the posting's order: the parameter row for share, then the
    // touched assets for update in id order; only then the items are read
    // for the checks.
    const ado::Recordset par = ctx.queryForShare(QStringLiteral("select id, akt_ev from t_param order by id limit 1"));
    if (par.recordCount() < 1)
        ctx.fail(QStringLiteral("Hiányzik a paraméterek sora (t_param)!"));
    if (par.value(1).isNull())
        ctx.fail(QStringLiteral("Nincs megadva az aktuális év (t_param), a tétel nem sztornózható!"));
    const int aktEv = par.value(1).toInt();

    if (kezelo != 0)
        requireOperator(ctx, kezelo, QStringLiteral("a tétel nem sztornózható"));

    const Item first = readItem(ctx, idd);
    if (first.id == 0)
        ctx.fail(QStringLiteral("Nincs %1 azonosítójú tétel, nincs mit sztornózni!").arg(idd));
    const Item firstPair = first.parId != 0 ? readItem(ctx, first.parId) : Item();
    QList<qint64> assets{first.torzsId};
    if (firstPair.id != 0 && firstPair.torzsId != first.torzsId)
        assets << firstPair.torzsId;
    std::sort(assets.begin(), assets.end());
    for (qint64 a : assets)
        ctx.queryForUpdate(QStringLiteral("select id from t_vidrol where id=?"), ado::positional({a}));

    const Item item = readItem(ctx, idd);
    if (item.mn == kEcsMn)
        ctx.fail(QStringLiteral("Az Écs elszámolás tételét az Utolsó Écs elszámolás Storno vonja vissza!"));
    if (item.stno != 1)
        ctx.fail(QStringLiteral("A(z) %1 azonosítójú tételt már sztornózták, nem sztornózható újra!").arg(idd));
    if (latestCounted(ctx, item.torzsId) != item.id)
        ctx.fail(QStringLiteral("Csak az eszköz utolsó tétele sztornózható: a(z) %1 leltári számú eszköznek van "
                                "későbbi tétele!")
                     .arg(item.leltsz));
    if (!item.datum.isValid() || item.datum.year() < aktEv)
        ctx.fail(QStringLiteral("A tétel dátuma (%1) a már lezárt %2. évre esik, nem sztornózható!")
                     .arg(reg::dotted(item.datum))
                     .arg(item.datum.year()));

    QList<qint64> reversed{item.id};
    if (item.parId != 0) {
        const Item pair = readItem(ctx, item.parId);
        if (pair.id != 0 && pair.stno == 1) {
            if (latestCounted(ctx, pair.torzsId) != pair.id)
                ctx.fail(QStringLiteral("A tétel párja (a(z) %1 leltári számú eszköz tétele) nem az eszköz utolsó "
                                        "tétele, a tétel nem sztornózható!")
                             .arg(pair.leltsz));
            reversed << pair.id;
        }
    }

    // The depreciation the posting booked first goes with it: paired to the
    // item on the moved asset, which is the given item or its pair.
    const ado::Recordset ecs = ctx.query(
        QStringLiteral("select id from t_forgalom where par_id in (?, ?) and mn=? and stno=1 order by id"),
        ado::positional({item.id, reversed.size() > 1 ? reversed.at(1) : item.id, kEcsMn}));
    for (int r = 0; r < ecs.recordCount(); ++r)
        reversed << ecs.at(r, 0).toLongLong();

    const QVariant who = kezelo != 0 ? QVariant(kezelo) : QVariant(QMetaType(QMetaType::LongLong));
    for (qint64 id : reversed)
        ctx.exec(QStringLiteral("update t_forgalom set stno=0, storno_kezelo_id=?, storno_idopont=%1 where id=?")
                     .arg(ctx.cn.dialect().currentTimestamp()),
                 ado::positional({who, id}));

    // Dates the code set on the asset are cleared.
    const ado::Recordset flags = ctx.query(
        movement::codeRowSelect(QStringLiteral("kivezetes, megszuntetes"), movement::CodeRow::OfItem),
        ado::positional({item.mn}));
    if (flags.recordCount() > 0) {
        if (flags.value(0).toInt() == 1)
            ctx.exec(QStringLiteral("update t_vidrol set kivez_dat=null where id=?"), ado::positional({item.torzsId}));
        if (flags.value(1).toInt() == 1)
            ctx.exec(QStringLiteral("update t_vidrol set megszun=null where id=?"), ado::positional({item.torzsId}));
    }

    // Name and size follow the latest counted item; an asset left without
    // one keeps its row, and so its number.
    for (qint64 a : assets) {
        const ado::Recordset last = ctx.query(
            QStringLiteral("select nev, meret from t_forgalom where torzs_id=? and stno=1 order by id desc limit 1"),
            ado::positional({a}));
        if (last.recordCount() > 0)
            ctx.exec(QStringLiteral("update t_vidrol set nev=?, meret=? where id=?"),
                     ado::positional({last.value(0), last.value(1), a}));
    }
    return {};
}

} // namespace

void registerRegisterStornoProcedure()
{
    registerProcedure({QStringLiteral("T_Tetel_STorno"), {QStringLiteral("idd"), QStringLiteral("kezelo_id")}, tetelStorno});
}

} // namespace server
