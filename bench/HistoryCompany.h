#pragma once

// Companies of the benchmarks, each on a database of its own, and the
// companies with years of history: live assets whose journals hold a
// depreciation item at the end of every month of the years before the open
// one, each year closed as the closing form closes it, so the closing keeps
// the next year's opening balances.

#include "BenchServer.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/server/Admin.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <functional>

namespace bench {

// The journal's columns a depreciation item is posted with.
inline const QString kPostedColumns = QStringLiteral(
    "torzs_id, mn, datum, stno, bizsz, leltsz, nev, bbizsz, kezelo_id, meret, jegyzszam, fsz, ecsfsz, ktgfsz, fckt_elhat, "
    "szervezet, munkaszam, raktar, dzm, egyeb, maradvany, leirmod, fckt_arbev, tamogatasi_arany, ecskulcs, adokulcs, "
    "egyebkulcs, ecs, ecsado, ecsegyeb, ecs_esz, rogzitve");

// n live assets, each with its activation item on 1 January of year,
// written set-based, in the caller's transaction: a gross value of base +
// (id % 97) * 1000, the other gross value half of it; the residual value
// (%g: the gross value) and the three rates as SQL.
inline void activate(ado::Connection& cn, int n, int year, qint64 base, const QString& residual, const QString& rates)
{
    cn.execute(QStringLiteral("update t_param set akt_ev=?, ecsdat=null"), ado::positional({year}));
    const QString day = QDate(year, 1, 1).toString(Qt::ISODate);
    cn.execute(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                              "insert into t_vidrol (leltsz, nev, aktdat) select 'B-' || i, 'Eszköz ' || i, ? from n"),
               ado::positional({n, day}));
    const QString gross = QStringLiteral("(%1 + (id % 97) * 1000)").arg(base);
    cn.execute(QStringLiteral(
                   "insert into t_forgalom (torzs_id, mn, datum, stno, leltsz, nev, kezelo_id, fsz, ecsfsz, ktgfsz, szervezet, "
                   "menny, brutto, brutto_egyeb, maradvany, leirmod, ecskulcs, adokulcs, egyebkulcs) "
                   "select id, '00', ?, 1, leltsz, nev, 1, '131', '139', '571', '10', 1, %1, %1 / 2, %2, '1', %3 "
                   "from t_vidrol")
                   .arg(gross, QString(residual).replace(QStringLiteral("%g"), gross), rates),
               ado::positional({day}));
}

// A company of its own for what is measured on it, dropped afterwards.
template <typename Result>
Result onCompany(const Server& s, ado::Connection& master, const QString& prefix,
                 const std::function<Result(ado::Connection&)>& what)
{
    const QString name = QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid());
    if (server::admin::databaseExists(master, name))
        server::admin::dropDatabase(master, name);
    server::admin::createDatabase(master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                  QStringLiteral("mérés-jelszó"));
    Result result{};
    {
        auto cn = open(connectionString(s, name));
        result = what(*cn);
        cn->close();
    }
    dropDatabase(master, name);
    return result;
}

// n assets activated on 1 January of the year `years` before openYear,
// each with a depreciation item at the end of every month of those years;
// every year closed by the closing form's statement, which keeps the next
// year's opening balances. openMonths: the open year's months that hold
// their items too (12: the year as it stands in December).
inline void populateHistory(ado::Connection& cn, int n, int openYear, int years, int openMonths = 0)
{
    const int first = openYear - years;
    {
        ado::Transaction tx(cn);
        activate(cn, n, first, 10000000, QStringLiteral("0"), QStringLiteral("1, 1, 1"));
        // Nothing lies before the first year: its opening balances are none.
        cn.execute(QStringLiteral("update t_param set nyito_ev=?"), ado::positional({first}));
        tx.commit();
    }
    // The monthly items are copied from the activations, not from the
    // growing journal.
    cn.execute(QStringLiteral("create temporary table alap as select * from t_forgalom where mn='00'"));
    const auto months = [&](int y, int count) {
        for (int m = 1; m <= count; ++m) {
            const QString end = QDate(y, m, 1).addMonths(1).addDays(-1).toString(Qt::ISODate);
            cn.execute(QStringLiteral(
                           "insert into t_forgalom (%1) select torzs_id, '99', ?, 1, 'Écs', leltsz, nev, 0, 1, meret, "
                           "jegyzszam, fsz, ecsfsz, ktgfsz, fckt_elhat, szervezet, munkaszam, raktar, dzm, egyeb, "
                           "maradvany, leirmod, fckt_arbev, tamogatasi_arany, ecskulcs, adokulcs, egyebkulcs, "
                           "800 + torzs_id % 7, 800 + torzs_id % 5, 400 + torzs_id % 3, ktgfsz, current_timestamp "
                           "from alap")
                           .arg(kPostedColumns),
                       ado::positional({end}));
        }
    };
    for (int y = first; y < openYear; ++y) {
        ado::Transaction tx(cn);
        months(y, 12);
        const QDate yearEnd(y, 12, 31);
        cn.execute(QStringLiteral("update t_param set ecsdat=?"), ado::positional({yearEnd}));
        int closed = 0;
        cn.execute(QStringLiteral("update t_param set akt_ev=akt_ev+1 where akt_ev=? and ecsdat=? "
                                  "and not exists (select 1 from t_forgalom where stno=1 and datum>?)"),
                   ado::positional({y, yearEnd, yearEnd}), &closed);
        if (closed != 1)
            throw ado::Error(QStringLiteral("A(z) %1. év nem zárult le").arg(y), QStringLiteral("bench"));
        tx.commit();
    }
    if (openMonths > 0) {
        ado::Transaction tx(cn);
        months(openYear, openMonths);
        cn.execute(QStringLiteral("update t_param set ecsdat=?"),
                   ado::positional({QDate(openYear, openMonths, 1).addMonths(1).addDays(-1)}));
        tx.commit();
    }
    cn.execute(QStringLiteral("drop table alap"));
    if (cn.engine() == ado::Engine::PostgreSQL)
        cn.execute(QStringLiteral("analyze"));
}

} // namespace bench
