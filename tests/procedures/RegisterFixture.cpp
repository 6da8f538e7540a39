#include "RegisterFixture.h"

#include "platform/ado/Error.h"
#include "platform/money/Money.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/server/MovementKinds.h"

#include <ostream>

namespace regtest {

namespace {

const QStringList kAttributes{"meret", "jegyzszam", "fsz", "ecsfsz", "ktgfsz", "fckt_elhat", "szervezet", "munkaszam",
                              "raktar", "dzm", "egyeb", "maradvany", "leirmod", "fckt_arbev", "tamogatasi_arany",
                              "ecskulcs", "adokulcs", "egyebkulcs"};

} // namespace

void PrintTo(const Balance& b, std::ostream* os)
{
    *os << "{menny " << b.menny << ", brutto " << b.brutto << ", egyeb " << b.brutto_egyeb << ", fejltart "
        << b.fejltart << ", fck " << b.fck_tamogatas << ", ecs " << b.ecs << "/" << b.ecsado << "/" << b.ecsegyeb
        << "}";
}

QVariant iso(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

qint64 forints(const QVariant& v)
{
    if (v.isNull())
        return 0;
    return money::Money::fromVariant(v).roundedToForint().filler() / 100;
}

void Register::setParams(int aktEv, const QDate& ecsdat)
{
    cn_.execute("update t_param set akt_ev=?, ecsdat=?", ado::positional({aktEv, iso(ecsdat)}));
}

qint64 Register::addAsset(const QString& leltsz, const QDate& datum, const Values& values, const QString& mn)
{
    const qint64 id =
        cn_.execute("insert into t_vidrol (leltsz, nev, meret, termek, aktdat, beszdat) values (?, ?, ?, ?, ?, ?) "
                    "returning id",
                    ado::positional({leltsz, QStringLiteral("Eszköz ") + leltsz, values.value("meret", QString()),
                                     values.value("termek", QString()), iso(datum), iso(datum)}))
            .value(0)
            .toLongLong();
    if (values.contains("tipus"))
        cn_.execute("update t_vidrol set tipus=? where id=?", ado::positional({values.value("tipus"), id}));
    Values v{{"fsz", "131"}, {"ecsfsz", "139"}, {"ktgfsz", "571"}, {"leirmod", "1"}, {"menny", 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key() != "tipus")
            v.insert(it.key(), it.value());
    addItem(id, mn, datum, v);
    return id;
}

qint64 Register::addItem(qint64 torzsId, const QString& mn, const QDate& datum, const Values& values)
{
    Values v;
    const ado::Recordset last = cn_.execute(
        QStringLiteral("select %1 from t_forgalom where torzs_id=? and stno=1 order by id desc limit 1")
            .arg(kAttributes.join(", ")),
        ado::positional({torzsId}));
    if (last.recordCount() > 0)
        for (const QString& a : kAttributes)
            v.insert(a, last.value(a));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        v.insert(it.key(), it.value());
    const ado::Recordset a = cn_.execute("select leltsz, nev from t_vidrol where id=?", ado::positional({torzsId}));

    QStringList cols{"torzs_id", "mn", "datum", "stno", "leltsz", "nev", "kezelo_id"};
    ado::Params params = ado::positional({torzsId, mn, iso(datum), 1, a.value("leltsz"), a.value("nev"), 1});
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        cols << it.key();
        params << ado::Param{QString(), it.value()};
    }
    return cn_
        .execute(QStringLiteral("insert into t_forgalom (%1) values (%2) returning id")
                     .arg(cols.join(", "), ado::placeholders(cols.size())),
                 params)
        .value(0)
        .toLongLong();
}

ado::Params callParams(const Call& c)
{
    ado::Params p{{"@mn", c.mn},         {"@bizsz", c.bizsz},   {"@termekid", c.termekid},
                  {"@termek", c.termek}, {"@leltszid", c.leltszid}, {"@leltsz", c.leltsz},
                  {"@datum", c.datum},   {"@megjegyzes", c.megjegyzes}, {"@menny0", c.menny0},
                  {"@raktar0", c.raktar0}, {"@nev", c.nev}};
    for (const server::movement::BoundField& b : server::movement::boundFields()) {
        const QVariant v = c.fields.contains(b.column) ? c.fields.value(b.column)
                                                       : QVariant(b.number ? QStringLiteral("0") : QString());
        p << ado::Param{QStringLiteral("@") + b.column, v};
    }
    p << ado::Param{"@kezelo_id", c.kezelo};
    if (!c.allapot.isEmpty())
        p << ado::Param{"@allapot", c.allapot};
    return p;
}

namespace {

// A loaded value as its field holds it and the form sends it: a number
// without the trailing zeros of its fraction, whole ones as integers.
QVariant fieldValue(const QVariant& v, bool number)
{
    if (!number)
        return v.isNull() ? QString() : v.toString();
    if (v.isNull())
        return qint64(0);
    QString t = v.toString().trimmed();
    if (t.contains(u'.') && !t.contains(u'e', Qt::CaseInsensitive)) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    bool whole = false;
    const qint64 n = t.toLongLong(&whole);
    return whole ? QVariant(n) : QVariant(t);
}

} // namespace

FormPosting postAsForm(ado::Connection& cn, qint64 torzsId, const QString& mn, const QDate& day, const Values& typed)
{
    const QString dotted = day.toString("yyyy.MM.dd");
    FormPosting out;
    out.loaded = cn.call("T_vidrolelovezet", ado::positional({"0", QString::number(torzsId), mn, dotted, ""})).value(0);
    const ado::Recordset& shown = out.loaded;
    Call c;
    c.mn = mn;
    c.datum = dotted;
    c.leltszid = QString::number(torzsId);
    c.leltsz = shown.value("leltsz").toString();
    c.nev = shown.value("Nev").toString();
    c.allapot = shown.value("allapot").toString();
    for (const server::movement::BoundField& b : server::movement::boundFields())
        c.fields.insert(b.column, fieldValue(shown.value(b.column), b.number));
    c.fields.insert("fsz_esz", "8693");
    c.fields.insert("ecs_esz", "8693");

    // The form's decrease: kind 2 or 8, or a code of sign -1.
    const ado::Recordset code =
        cn.execute(server::movement::codeRowSelect("btip, bto_elojel", server::movement::CodeRow::Current),
                   ado::positional({mn}));
    const QString btip = code.recordCount() > 0 ? code.value(0).toString().trimmed() : QString();
    const bool decrease = btip == QLatin1String("2") || btip == QLatin1String("8")
                          || (code.recordCount() > 0 && code.value(1).toInt() == -1);
    const auto balance = [&](const char* col) {
        return double(forints(shown.value(QStringLiteral("egyenleg_") + col)));
    };
    double share = -1;
    if (decrease && typed.contains("brutto") && balance("brutto") != 0)
        share = typed.value("brutto").toDouble() / balance("brutto");
    else if (decrease && typed.value("menny").toDouble() != 0 && balance("menny") != 0)
        share = typed.value("menny").toDouble() / balance("menny");
    if (share >= 0)
        for (const char* col : {"brutto", "brutto_egyeb", "ecs", "ecsado", "ecsegyeb"})
            c.fields.insert(col, qRound64(balance(col) * share));

    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        c.fields.insert(it.key(), it.value());
    out.item = Register(cn).post(c).value("ujid").toLongLong();
    return out;
}

ado::Recordset Register::post(const Call& c)
{
    return cn_.call(QStringLiteral("T_mozgaskonyv"), callParams(c)).value(0);
}

QString Register::refusal(const Call& c)
{
    try {
        post(c);
    } catch (const ado::Error& e) {
        return e.description();
    }
    return QString();
}

QVariant Register::item(qint64 id, const QString& column)
{
    return cn_.execute(QStringLiteral("select %1 from t_forgalom where id=?").arg(column), ado::positional({id})).value(0);
}

Balance Register::balance(qint64 torzsId)
{
    const ado::Recordset rs = cn_.execute(
        "select sum(menny) as menny, sum(brutto) as brutto, sum(brutto_egyeb) as brutto_egyeb, sum(fejltart) as "
        "fejltart, sum(fck_tamogatas) as fck_tamogatas, sum(ecs) as ecs, sum(ecsado) as ecsado, sum(ecsegyeb) as "
        "ecsegyeb from t_forgalom where torzs_id=? and stno=1",
        ado::positional({torzsId}));
    return {forints(rs.value("menny")),    forints(rs.value("brutto")), forints(rs.value("brutto_egyeb")),
            forints(rs.value("fejltart")), forints(rs.value("fck_tamogatas")), forints(rs.value("ecs")),
            forints(rs.value("ecsado")),   forints(rs.value("ecsegyeb"))};
}

int Register::journalRows()
{
    return cn_.execute("select count(*) from t_forgalom").value(0).toInt();
}

int Register::assetRows()
{
    return cn_.execute("select count(*) from t_vidrol").value(0).toInt();
}

QVariant Register::asset(qint64 id, const QString& column)
{
    return cn_.execute(QStringLiteral("select %1 from t_vidrol where id=?").arg(column), ado::positional({id})).value(0);
}

} // namespace regtest
