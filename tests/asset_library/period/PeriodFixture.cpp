/*
 * Builds and inspects an asset register on a test connection. Asset rows go straight into t_vidrol
 * and their items into t_forgalom by SQL, while runs and reversals go through the T_Ecsszam and
 * T_UtEcs_Storno procedures. post chains items: each new item copies the attribute columns of the
 * asset's latest item and overlays the caller's values, and addAsset relies on this for the
 * opening "00" item. The readers sum stno=1 items of t_forgalom by asset, and where asked by run
 * number (bbizsz), rounded to whole units by forints.
 */
#include "PeriodFixture.h"

#include "platform/ado/Recordset.h"

#include <cmath>

namespace periodtest {

namespace {

// The columns post carries from one item to the next. They are spliced into the select list, so
// each must be a t_forgalom column. Other values, such as brutto or menny, are written only on the
// item that is given them.
const QStringList kAttributes{"meret", "jegyzszam", "fsz", "ecsfsz", "ktgfsz", "fckt_elhat", "szervezet", "munkaszam",
                              "raktar", "dzm", "egyeb", "maradvany", "leirmod", "fckt_arbev", "tamogatasi_arany",
                              "ecskulcs", "adokulcs", "egyebkulcs"};

// A valid date becomes ISO text, e.g. "2022-01-10". An invalid one becomes a null QString variant,
// so the column gets SQL null rather than an empty string.
QVariant iso(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

// Null, as a sum over no rows gives, counts as 0; otherwise the value is rounded to the nearest
// unit, e.g. 36500.4 gives 36500.
qint64 forints(const QVariant& v)
{
    return v.isNull() ? 0 : qRound64(v.toDouble());
}

void Register::setParams(int aktEv, const QDate& ecsdat)
{
    // A journal a test rewrote has no opening balances kept of it, nor a
    // run's mark.
    cn_.execute("update t_param set nyito_ev=null, ecs_naplo_id=null, ecs_storno_db=null");
    // aktEv is always bound as a number, so a null open year has to be written by a plain update,
    // as the tests do.
    cn_.execute("update t_param set akt_ev=?, ecsdat=?", ado::positional({aktEv, iso(ecsdat)}));
}

qint64 Register::registerRun(const QDate& datum)
{
    return cn_.execute("insert into t_ecsadmin (datum, tetelszam, storno) values (?, 0, 0) returning bizsz",
                       ado::positional({iso(datum)}))
        .value(0)
        .toLongLong();
}

// Defaults are overlaid by values: {{"brutto", 365000}} keeps fsz "131" and adds brutto. With no
// item yet, post takes leltsz and nev from this t_vidrol row.
qint64 Register::addAsset(const QString& leltsz, const QDate& aktdat, const QVariantMap& values)
{
    const qint64 id = cn_.execute("insert into t_vidrol (leltsz, nev, aktdat) values (?, ?, ?) returning id",
                                  ado::positional({leltsz, QStringLiteral("Eszköz ") + leltsz, iso(aktdat)}))
                          .value(0)
                          .toLongLong();
    QVariantMap v{{"fsz", "131"}, {"ecsfsz", "139"}, {"ktgfsz", "571"}, {"leirmod", "1"}, {"menny", 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        v.insert(it.key(), it.value());
    post(id, "00", aktdat, v);
    return id;
}

qint64 Register::post(qint64 torzsId, const QString& mn, const QDate& datum, const QVariantMap& values)
{
    QVariantMap v;
    // Latest means highest id, not latest date.
    const ado::Recordset last = cn_.execute(
        QStringLiteral("select leltsz, nev, %1 from t_forgalom where torzs_id=? and stno=1 order by id desc limit 1")
            .arg(kAttributes.join(", ")),
        ado::positional({torzsId}));
    QString leltsz, nev;
    if (last.recordCount() > 0) {
        leltsz = last.value("leltsz").toString();
        nev = last.value("nev").toString();
        for (const QString& a : kAttributes)
            v.insert(a, last.value(a));
    } else {
        const ado::Recordset a = cn_.execute("select leltsz, nev from t_vidrol where id=?", ado::positional({torzsId}));
        leltsz = a.value("leltsz").toString();
        nev = a.value("nev").toString();
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        v.insert(it.key(), it.value());

    // The seven fixed columns come first, then v's keys in QVariantMap's sorted order.
    // Placeholders are generated for the full count, and each extra value is an unnamed,
    // positional parameter.
    QStringList cols{"torzs_id", "mn", "datum", "stno", "leltsz", "nev", "kezelo_id"};
    ado::Params params = ado::positional({torzsId, mn, iso(datum), 1, leltsz, nev, 1});
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        cols << it.key();
        params << ado::Param{QString(), it.value()};
    }
    return cn_.execute(QStringLiteral("insert into t_forgalom (%1) values (%2) returning id").arg(cols.join(", "), ado::placeholders(cols.size())),
                       params)
        .value(0)
        .toLongLong();
}

// The "61" item repeats every carried attribute of the last item and carries no brutto.
void Register::withdraw(qint64 torzsId, const QDate& datum)
{
    post(torzsId, "61", datum, {});
    cn_.execute("update t_vidrol set kivez_dat=? where id=?", ado::positional({iso(datum), torzsId}));
}

qint64 Register::run(const QDate& datum)
{
    // QList::value(0) yields a default-constructed recordset when the call returned none.
    const QList<ado::Recordset> sets = cn_.call(
        "T_Ecsszam", ado::positional({datum.toString("yyyy.MM.dd"), 0, 1, QStringLiteral("n")}));
    return sets.value(0).value("bizsz").toLongLong();
}

void Register::storno(qint64 bizsz)
{
    cn_.call("T_UtEcs_Storno", ado::positional({bizsz}));
}

Tracks Register::posted(qint64 bizsz, qint64 torzsId)
{
    // No matching "99" item gives null sums, which forints turns into zeros.
    const ado::Recordset rs = cn_.execute(
        "select sum(ecs) as ecs, sum(ecsado) as ecsado, sum(ecsegyeb) as ecsegyeb from t_forgalom "
        "where bbizsz=? and torzs_id=? and mn='99' and stno=1",
        ado::positional({bizsz, torzsId}));
    return {forints(rs.value("ecs")), forints(rs.value("ecsado")), forints(rs.value("ecsegyeb"))};
}

int Register::itemCount(qint64 bizsz)
{
    // Counts over every asset of the run.
    return cn_.execute("select count(*) from t_forgalom where bbizsz=? and mn='99' and stno=1", ado::positional({bizsz}))
        .value(0)
        .toInt();
}

Balance Register::balance(qint64 torzsId)
{
    // brutto sums only items that were given one explicitly, since post never carries it.
    const ado::Recordset rs = cn_.execute(
        "select sum(brutto) as brutto, sum(ecs) as ecs, sum(ecsado) as ecsado, sum(ecsegyeb) as ecsegyeb "
        "from t_forgalom where torzs_id=? and stno=1",
        ado::positional({torzsId}));
    return {forints(rs.value("brutto")), {forints(rs.value("ecs")), forints(rs.value("ecsado")), forints(rs.value("ecsegyeb"))}};
}

QDate Register::ecsdat()
{
    const QVariant v = cn_.execute("select ecsdat from t_param").value(0);
    // A null run date gives an invalid QDate.
    return v.isNull() ? QDate() : v.toDate();
}

int Register::aktEv()
{
    // A null open year gives 0.
    return cn_.execute("select akt_ev from t_param").value(0).toInt();
}

} // namespace periodtest
