/*
 * Writes a small fixed-asset register straight into the database for the procedure tests. Journal
 * keeps a reference to a caller-owned connection, and each method runs one or a few statements on
 * it. asset inserts the t_vidrol row and then calls post for its "00" item. post carries the
 * latest counted item's attributes forward, lets the given values override them, and builds the
 * insert's column list from the merged map. allocationWorkTable creates a work table under a fresh
 * name, fills it with the lines and returns that name to the caller.
 */
#include "JournalFixture.h"

#include "platform/ado/Dialect.h"
#include "platform/ado/Recordset.h"

#include <QUuid>

namespace journaltest {

namespace {

// The item columns that stand for the asset's state after it.
const QStringList kAttributes{"meret", "fsz", "ecsfsz", "ktgfsz", "szervezet", "munkaszam", "leirmod", "ecskulcs",
                              "adokulcs", "egyebkulcs"};

} // namespace

QVariant iso(const QDate& d)
{
    // An invalid date binds as a null typed as a string rather than as an untyped QVariant; a
    // valid date binds as yyyy-MM-dd text.
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

void Journal::setYear(int aktEv)
{
    cn_.execute("update t_param set akt_ev=?", ado::positional({aktEv}));
}

qint64 Journal::asset(const QString& leltsz, const QDate& aktdat, const QVariantMap& values)
{
    // beszdat is set ten days before activation, so an aktdat of 2022.03.15 gives 2022.03.05;
    // meret is bound as an empty string when values lack it.
    const qint64 id =
        cn_.execute("insert into t_vidrol (leltsz, nev, meret, aktdat, beszdat) values (?, ?, ?, ?, ?) returning id",
                    ado::positional({leltsz, QStringLiteral("Eszköz ") + leltsz, values.value("meret").toString(),
                                     iso(aktdat), iso(aktdat.addDays(-10))}))
            .value(0)
            .toLongLong();
    // These defaults are overwritten key by key by values, so a caller's ktgfsz replaces "571"
    // while the other defaults stay.
    QVariantMap v{{"fsz", "131"}, {"ecsfsz", "139"}, {"ktgfsz", "571"}, {"leirmod", "1"}, {"menny", 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        v.insert(it.key(), it.value());
    post(id, "00", aktdat, v);
    return id;
}

qint64 Journal::post(qint64 torzsId, const QString& mn, const QDate& datum, const QVariantMap& values)
{
    QVariantMap v;
    // The latest counted item is the stno=1 row with the highest id, and only the kAttributes
    // columns are read from it.
    const ado::Recordset last = cn_.execute(
        QStringLiteral("select %1 from t_forgalom where torzs_id=? and stno=1 order by id desc limit 1")
            .arg(kAttributes.join(", ")),
        ado::positional({torzsId}));
    // The first item of an asset has nothing to inherit and takes only the given values.
    if (last.recordCount() > 0)
        for (const QString& a : kAttributes)
            v.insert(a, last.value(a));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        v.insert(it.key(), it.value());
    const ado::Recordset a = cn_.execute("select leltsz, nev from t_vidrol where id=?", ado::positional({torzsId}));

    // These fixed columns always win: a key in v with the same name is skipped below, so values
    // cannot change datum, bizsz or kezelo_id; bizsz is "B-" followed by the movement code, and
    // the operator is the lowest id in x_kezelok.
    QStringList cols{"torzs_id", "mn", "datum", "leltsz", "nev", "kezelo_id", "bizsz"};
    ado::Params params = ado::positional({torzsId, mn, iso(datum), a.value("leltsz"), a.value("nev"), operatorId(),
                                          QStringLiteral("B-") + mn});
    // QVariantMap iterates in key order, so the extra columns follow in alphabetical order, and
    // each parameter is appended together with its column to keep the two lists aligned.
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        if (cols.contains(it.key()))
            continue;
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

void Journal::setAsset(qint64 torzsId, const QString& column, const QVariant& value)
{
    // Only the column name is spliced into the text, quoted through the dialect; the value and id
    // are bound.
    cn_.execute(QStringLiteral("update t_vidrol set %1=? where id=?").arg(cn_.dialect().identifier(column)),
                ado::positional({value, torzsId}));
}

void Journal::addOrganisation(const QString& szerv, const QDate& ervdatig)
{
    cn_.execute("insert into x_szerv (szerv, megn, ervdatig) values (?, ?, ?)",
                ado::positional({szerv, QStringLiteral("Szervezet ") + szerv, iso(ervdatig)}));
}

void Journal::addWorkNumber(const QString& mszam, const QDate& ervdatig)
{
    cn_.execute("insert into x_msz (mszam, megn, ervdatig) values (?, ?, ?)",
                ado::positional({mszam, QStringLiteral("Munka ") + mszam, iso(ervdatig)}));
}

void Journal::addAccount(const QString& szam, int fokiv, const QDate& ervdatig)
{
    cn_.execute("insert into f_tukor (szam, megn, fokiv, ervdatig) values (?, ?, ?, ?)",
                ado::positional({szam, QStringLiteral("Számla ") + szam, fokiv, iso(ervdatig)}));
}

qint64 Journal::operatorId()
{
    return cn_.execute("select min(id) from x_kezelok").value(0).toLongLong();
}

QString allocationWorkTable(ado::Connection& cn, const QList<AllocationLine>& lines)
{
    // Dashes in the UUID become underscores so the name is a plain identifier, and each call gets
    // a different table.
    const QString name =
        QStringLiteral("X_Grd_") + QUuid::createUuid().toString(QUuid::WithoutBraces).replace(u'-', u'_');
    cn.execute(QStringLiteral("create table %1 (idmezo___ %2, ARANY decimal(7,2), MEGNEVEZES varchar(50), "
                              "ECS decimal(6,1), KTG_FSZ varchar(8), KTG_NEM varchar(8), SZERVEZET varchar(5), "
                              "MUNKASZAM varchar(11), BRUTTO decimal(14,3), HALM_ECS decimal(14,3), ID decimal(11,0))")
                   .arg(name, cn.dialect().identityColumn()));
    // BRUTTO, HALM_ECS and ID are written as 0 on every line; only the seven fields of
    // AllocationLine vary.
    for (const AllocationLine& l : lines)
        cn.execute(QStringLiteral("insert into %1 (ARANY, MEGNEVEZES, ECS, KTG_FSZ, KTG_NEM, SZERVEZET, MUNKASZAM, "
                                  "BRUTTO, HALM_ECS, ID) values (?, ?, ?, ?, ?, ?, ?, 0, 0, 0)")
                       .arg(name),
                   ado::positional({l.arany, l.megnevezes, l.ecs, l.ktgFsz, l.ktgNem, l.szervezet, l.munkaszam}));
    return name;
}

} // namespace journaltest
