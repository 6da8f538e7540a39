// Depreciation run benchmark: one run of one month over 1 000, 10 000 and
// 100 000 live assets, beside two baselines that insert as many journal
// rows into t_forgalom in one transaction: one prepared insert per row, and
// one insert ... select. Five rounds per size, each measuring the run and
// both baselines one after the other (the order turning round by round);
// prints every round and the medians of the times, of the rounds' ratios
// and of the run's time per asset.
// The run against the years of history (it builds some 12 million items
// for 100 000 assets and takes a good quarter of an hour): one month run
// over 100 000 assets on a company whose journal holds 1 and 10 years of
// monthly depreciation items before the open year, each year closed as the
// closing form closes it; five runs on each (reversed between them), the
// medians, one line per engine:
//   history <engine> <n> assets: 10 years <ms> ms, 1 year <ms> ms, ratio <r>
// Goal: ratio within 1.3 (the run's cost follows the assets, not the years).
// Beside it, the insert ... select baseline into the same journals (as
// many rows, five times, each taken out again), and the run against it:
// what writing the rows alone costs on a journal that size.
// SQLite always; PostgreSQL when VIDROL_TEST_PG_HOST (and _PORT, _USER,
// _PASSWORD) name a server.
//
//   vidrol_bench_depreciation              every size, then the history run
//   vidrol_bench_depreciation <sizes...>   those sizes only
//   vidrol_bench_depreciation --history [assets]
//                                          the history run only, over that
//                                          many assets (100 000)

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/server/Admin.h"
#include "platform/server/Procedures.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

#include "BenchServer.h"
#include "HistoryCompany.h"

namespace {

using bench::activate;
using bench::kPostedColumns;
using bench::onCompany;
using bench::Server;

const int kYear = 2022;

// n live assets activated on 1 January of the open year.
void populate(ado::Connection& cn, int n)
{
    ado::Transaction tx(cn);
    activate(cn, n, kYear, 100000, QStringLiteral("%g / 10"), QStringLiteral("14.5, 33, 10"));
    tx.commit();
}

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// As many rows as the run posts, with the columns it posts, one prepared
// insert per row in one transaction.
double preparedBaseline(ado::Connection& cn, int n)
{
    QElapsedTimer t;
    t.start();
    ado::Transaction tx(cn);
    QSqlQuery q(cn.sqlDatabase());
    if (!q.prepare(QStringLiteral("insert into t_forgalom (%1) values (?, '99', ?, 1, ?, ?, ?, 0, 1, null, null, '131', '139', "
                                  "'571', null, '10', null, null, null, null, ?, '1', null, 0, 14.5, 33, 10, ?, ?, ?, '571', "
                                  "current_timestamp)")
                       .arg(kPostedColumns)))
        throw ado::Error(q.lastError().text(), QStringLiteral("baseline"));
    const QString day = QDate(kYear, 1, 31).toString(Qt::ISODate);
    for (int i = 0; i < n; ++i) {
        q.bindValue(0, i + 1);
        q.bindValue(1, day);
        q.bindValue(2, QStringLiteral("Alap"));
        q.bindValue(3, QStringLiteral("B-%1").arg(i + 1));
        q.bindValue(4, QStringLiteral("Eszköz %1").arg(i + 1));
        q.bindValue(5, 10000);
        q.bindValue(6, 1000 + i % 7);
        q.bindValue(7, 2000 + i % 5);
        q.bindValue(8, 500 + i % 3);
        if (!q.exec())
            throw ado::Error(q.lastError().text(), QStringLiteral("baseline"));
    }
    tx.commit();
    return msSince(t);
}

// The same rows in one insert ... select over the activation items, in
// one transaction: what the engine needs for the rows alone.
double setBaseline(ado::Connection& cn)
{
    QElapsedTimer t;
    t.start();
    ado::Transaction tx(cn);
    cn.execute(QStringLiteral("insert into t_forgalom (%1) select torzs_id, '99', ?, 1, 'Alap', leltsz, nev, 0, 1, meret, "
                              "jegyzszam, fsz, ecsfsz, ktgfsz, fckt_elhat, szervezet, munkaszam, raktar, dzm, egyeb, maradvany, "
                              "leirmod, fckt_arbev, tamogatasi_arany, ecskulcs, adokulcs, egyebkulcs, 1000 + torzs_id % 7, "
                              "2000 + torzs_id % 5, 500 + torzs_id % 3, ktgfsz, current_timestamp from t_forgalom where mn='00'")
                   .arg(kPostedColumns),
               ado::positional({QDate(kYear, 1, 31).toString(Qt::ISODate)}));
    tx.commit();
    return msSince(t);
}

struct Run {
    double ms = 0;
    qint64 bizsz = 0;   // the run's number
};

// The run of January over n assets.
Run run(ado::Connection& cn, int n)
{
    QElapsedTimer t;
    t.start();
    const QList<ado::Recordset> r =
        cn.call(QStringLiteral("T_Ecsszam"),
                ado::positional({QDate(kYear, 1, 31).toString(QStringLiteral("yyyy.MM.dd")), 0, 1, QStringLiteral("n")}));
    const double ms = msSince(t);
    const int posted = r.value(0).value(QStringLiteral("tetelszam")).toInt();
    if (posted != n)
        std::fprintf(stderr, "warning: the run posted %d items for %d assets\n", posted, n);
    return {ms, r.value(0).value(QStringLiteral("bizsz")).toLongLong()};
}

// Each measurement on a database of its own, freshly populated.
double measure(const Server& s, ado::Connection& master, int n, const std::function<double(ado::Connection&)>& what)
{
    return onCompany<double>(s, master, QStringLiteral("bench_ecs_%1").arg(n), [&](ado::Connection& cn) {
        populate(cn, n);
        if (s.engine == ado::Engine::PostgreSQL)
            cn.execute(QStringLiteral("analyze"));
        return what(cn);
    });
}

struct HistoryTimes {
    double run = 0;        // median of the runs
    double baseline = 0;   // median of the insert ... select baselines
};

// The run of January over a company with `years` of history, five times
// (each reversed before the next), then the baseline five times (its rows
// deleted after each); the medians.
HistoryTimes historyRun(const Server& s, ado::Connection& master, int n, int years)
{
    return onCompany<HistoryTimes>(s, master, QStringLiteral("bench_ecs_tortenet_%1").arg(years), [&](ado::Connection& cn) {
        QElapsedTimer built;
        built.start();
        bench::populateHistory(cn, n, kYear, years);
        const int items = cn.execute(QStringLiteral("select count(*) from t_forgalom")).value(0).toInt();
        std::printf("history %s: %d years, %d items made in %.1f s\n",
                    s.engine == ado::Engine::SQLite ? "SQLite" : "PostgreSQL", years, items, msSince(built) / 1000);
        std::fflush(stdout);
        QList<double> times, baselines;
        for (int k = 0; k < bench::kRounds; ++k) {
            const Run r = run(cn, n);
            times << r.ms;
            cn.call(QStringLiteral("T_UtEcs_Storno"), ado::positional({r.bizsz}));
        }
        for (int k = 0; k < bench::kRounds; ++k) {
            const QVariant last = cn.execute(QStringLiteral("select max(id) from t_forgalom")).value(0);
            baselines << setBaseline(cn);
            cn.execute(QStringLiteral("delete from t_forgalom where id>?"), ado::positional({last}));
        }
        return HistoryTimes{bench::median(times), bench::median(baselines)};
    });
}

void benchHistory(const Server& s, int n)
{
    auto master = bench::open(s.masterString);
    server::admin::ensureTemplate(*master);
    const char* engine = s.engine == ado::Engine::SQLite ? "SQLite" : "PostgreSQL";
    const HistoryTimes ten = historyRun(s, *master, n, 10);
    const HistoryTimes one = historyRun(s, *master, n, 1);
    std::printf("history %s %d assets: 10 years %.0f ms, 1 year %.0f ms, ratio %.2f\n", engine, n, ten.run, one.run,
                ten.run / one.run);
    std::printf("history %s %d assets, insert ... select: 10 years %.0f ms, 1 year %.0f ms, ratio %.2f; "
                "run against it: 10 years %.2f, 1 year %.2f\n",
                engine, n, ten.baseline, one.baseline, ten.baseline / one.baseline, ten.run / ten.baseline,
                one.run / one.baseline);
    bench::goal(engine, QStringLiteral("run over 10 years of history against 1"), ten.run / one.run, 1.3);
    bench::goal(engine, QStringLiteral("run over 10 years of history against its insert ... select"),
                ten.run / ten.baseline, 2.0);
}

void benchEngine(const Server& s, const QList<int>& sizes)
{
    auto master = bench::open(s.masterString);
    server::admin::ensureTemplate(*master);
    const char* engine = s.engine == ado::Engine::SQLite ? "SQLite" : "PostgreSQL";
    // The goal is set against the prepared inserts on SQLite and against
    // the one insert ... select on PostgreSQL.
    std::printf("%-10s %8s %6s %10s %12s %7s %12s %7s %12s\n", "engine", "assets", "round", "run ms", "prepared ms",
                "ratio", "ins-sel ms", "ratio", "run us/asset");
    for (int n : sizes) {
        QList<double> runs, prepared, sets, prepRatios, setRatios, perAsset;
        for (int k = 0; k < bench::kRounds; ++k) {
            double runMs = 0, prepMs = 0, setMs = 0;
            const std::function<void()> steps[] = {
                [&] { runMs = measure(s, *master, n, [n](ado::Connection& cn) { return run(cn, n).ms; }); },
                [&] { prepMs = measure(s, *master, n, [n](ado::Connection& cn) { return preparedBaseline(cn, n); }); },
                [&] { setMs = measure(s, *master, n, [](ado::Connection& cn) { return setBaseline(cn); }); },
            };
            for (int i = 0; i < 3; ++i)
                steps[(k + i) % 3]();
            runs << runMs;
            prepared << prepMs;
            sets << setMs;
            prepRatios << runMs / prepMs;
            setRatios << runMs / setMs;
            perAsset << runMs * 1000.0 / n;
            std::printf("%-10s %8d %6d %10.1f %12.1f %7.2f %12.1f %7.2f %12.2f\n", engine, n, k + 1, runMs, prepMs,
                        runMs / prepMs, setMs, runMs / setMs, runMs * 1000.0 / n);
            std::fflush(stdout);
        }
        std::printf("%-10s %8d %6s %10.1f %12.1f %7.2f %12.1f %7.2f %12.2f\n", engine, n, "median", bench::median(runs),
                    bench::median(prepared), bench::median(prepRatios), bench::median(sets), bench::median(setRatios),
                    bench::median(perAsset));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<int> defaults{1000, 10000, 100000};
    QStringList args = app.arguments().mid(1);
    const bool historyOnly = !args.isEmpty() && args.first() == QLatin1String("--history");
    if (historyOnly)
        args.removeFirst();
    QList<int> sizes;
    for (const QString& a : args) {
        bool ok = false;
        const int n = a.toInt(&ok);
        if (!ok || n < 1 || (historyOnly && !sizes.isEmpty())) {
            std::fprintf(stderr, "usage: vidrol_bench_depreciation [sizes...] | --history [assets]\n");
            return 2;
        }
        sizes << n;
    }
    // The history run: alone when asked for, after every size when started
    // without arguments; sizes given are measured alone.
    const bool history = historyOnly || sizes.isEmpty();
    const int historyAssets = sizes.isEmpty() ? defaults.last() : sizes.first();
    if (!historyOnly && sizes.isEmpty())
        sizes = defaults;

    return bench::onEveryServer([&](const Server& s) {
        if (!historyOnly)
            benchEngine(s, sizes);
        if (history)
            benchHistory(s, historyAssets);
    });
}
