// Posting benchmark: 1 000 "50" postings (partial decrease), one
// T_mozgaskonyv call each, as the register form makes it, on a database of
// 100 000 assets with a year of items (the activation and eleven monthly
// depreciation items each), beside a baseline in the same run that inserts
// 1 000 journal rows one by one, each in its own transaction, with one
// prepared statement. Five rounds, the posting and the baseline one after
// the other (the order turning round by round), each round on assets of
// its own; prints every round's times, ratio, statements per call and the
// client's processor time per call, and the medians.
// SQLite always; PostgreSQL when VIDROL_TEST_PG_HOST (and _PORT, _USER,
// _PASSWORD) name a server.
//
//   vidrol_bench_posting [assets [postings]]

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/server/Admin.h"
#include "platform/server/MovementKinds.h"
#include "platform/server/Procedures.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <memory>

#include "BenchServer.h"

namespace {

using bench::connectionString;
using bench::open;
using bench::Server;

const int kYear = 2022;

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// n live assets activated on 1 January, each with a depreciation item at
// the end of every month from January to November; written set-based.
void populate(ado::Connection& cn, int n)
{
    ado::Transaction tx(cn);
    cn.execute(QStringLiteral("update t_param set akt_ev=?, ecsdat=?"),
               ado::positional({kYear, QDate(kYear, 11, 30).toString(Qt::ISODate)}));
    const QString day = QDate(kYear, 1, 1).toString(Qt::ISODate);
    cn.execute(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                              "insert into t_vidrol (leltsz, nev, meret, aktdat, beszdat) "
                              "select 'B-' || i, 'Eszköz ' || i, 'méret', ?, ? from n"),
               ado::positional({n, day, day}));
    cn.execute(QStringLiteral(
                   "insert into t_forgalom (torzs_id, mn, datum, stno, leltsz, nev, kezelo_id, meret, fsz, ecsfsz, "
                   "ktgfsz, raktar, menny, brutto, fsz_esz, brutto_egyeb, maradvany, leirmod, ecskulcs, adokulcs, "
                   "egyebkulcs, rogzitve) "
                   "select id, '00', ?, 1, leltsz, nev, 1, meret, '131', '139', '571', '', 10, 1200000 + (id % 97) * 1000, "
                   "'161', 1200000 + (id % 97) * 1000, 0, '1', 12, 12, 12, current_timestamp from t_vidrol"),
               ado::positional({day}));
    for (int m = 1; m <= 11; ++m)
        cn.execute(QStringLiteral(
                       "insert into t_forgalom (torzs_id, mn, datum, stno, leltsz, nev, kezelo_id, meret, fsz, ecsfsz, "
                       "ktgfsz, raktar, maradvany, leirmod, ecskulcs, adokulcs, egyebkulcs, ecs, ecsado, ecsegyeb, "
                       "ecs_esz, rogzitve) "
                       "select torzs_id, '99', ?, 1, leltsz, nev, 1, meret, fsz, ecsfsz, ktgfsz, raktar, maradvany, "
                       "leirmod, ecskulcs, adokulcs, egyebkulcs, 12000, 12000, 12000, ktgfsz, current_timestamp "
                       "from t_forgalom where mn='00'"),
                   ado::positional({QDate(kYear, m, 1).addMonths(1).addDays(-1).toString(Qt::ISODate)}));
    tx.commit();
    if (cn.engine() == ado::Engine::PostgreSQL)
        cn.execute(QStringLiteral("analyze"));
}

// The asset of the i-th posting of a round, spread over the register;
// each round moves on by ten, and the baseline writes beside them, so no
// posting meets an item of a baseline or of an earlier round.
int assetOf(int i, int assets, int postings, int round)
{
    return 1 + int((qint64(i) * (assets / postings) + i % 7 + 10 * round) % assets);
}

// The call as the register form makes it: header, every bound field,
// the operator.
ado::Params call(int asset)
{
    ado::Params p{{"@mn", QStringLiteral("50")},         {"@bizsz", QStringLiteral("SELEJT-%1").arg(asset)},
                  {"@termekid", QStringLiteral("0")},    {"@termek", QString()},
                  {"@leltszid", QString::number(asset)}, {"@leltsz", QStringLiteral("B-%1").arg(asset)},
                  {"@datum", QStringLiteral("%1.12.15").arg(kYear)}, {"@megjegyzes", QString()},
                  {"@menny0", QStringLiteral("0")},      {"@raktar0", QString()},
                  {"@nev", QStringLiteral("Eszköz %1").arg(asset)}};
    const QVariantMap values{{"meret", QStringLiteral("méret")}, {"fsz", QStringLiteral("131")},
                             {"ecsfsz", QStringLiteral("139")},  {"ktgfsz", QStringLiteral("571")},
                             {"menny", QStringLiteral("1")},     {"brutto", QStringLiteral("100000")},
                             {"fsz_esz", QStringLiteral("8693")}, {"brutto_egyeb", QStringLiteral("100000")},
                             {"leirmod", QStringLiteral("1")},   {"ecskulcs", QStringLiteral("12.0")},
                             {"adokulcs", QStringLiteral("12.0")}, {"egyebkulcs", QStringLiteral("12.0")},
                             {"ecs", QStringLiteral("11000")},   {"ecsado", QStringLiteral("11000")},
                             {"ecsegyeb", QStringLiteral("11000")}, {"ecs_esz", QStringLiteral("8693")}};
    for (const server::movement::BoundField& b : server::movement::boundFields())
        p << ado::Param{QStringLiteral("@") + b.column,
                        values.value(b.column, b.number ? QStringLiteral("0") : QString())};
    p << ado::Param{QStringLiteral("@kezelo_id"), 1};
    return p;
}

// A measured loop: its time, the statements it sent per call and the
// time this process spent on the processor per call (the client's share;
// the rest is the server's and the waits).
struct Measure {
    double ms = 0;
    double statements = 0;
    double cpuUs = 0;
};

double cpuUs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

Measure postings(ado::Connection& cn, int assets, int n, int round)
{
    const quint64 before = cn.statementsSent();
    QElapsedTimer t;
    t.start();
    const double cpu = cpuUs();
    for (int i = 0; i < n; ++i)
        cn.call(QStringLiteral("T_mozgaskonyv"), call(assetOf(i, assets, n, round)));
    const double ms = msSince(t);
    return {ms, double(cn.statementsSent() - before) / n, (cpuUs() - cpu) / n};
}

// As many journal rows, with the columns a posting writes, one by one,
// each in its own transaction, through one prepared insert.
Measure baseline(ado::Connection& cn, int assets, int n, int round)
{
    QSqlQuery q(cn.sqlDatabase());
    if (!q.prepare(QStringLiteral(
            "insert into t_forgalom (torzs_id, mn, datum, stno, bizsz, leltsz, nev, kezelo_id, meret, jegyzszam, fsz, "
            "ecsfsz, ktgfsz, fckt_elhat, szervezet, munkaszam, raktar, dzm, egyeb, menny, brutto, fsz_esz, "
            "brutto_egyeb, fejltart, maradvany, leirmod, fck_tamogatas, fckt_arbev, tamogatasi_arany, ecskulcs, "
            "adokulcs, egyebkulcs, ecs, ecsado, ecsegyeb, ecs_esz, megjegyzes, termek, raktar0, menny0, rogzitve) "
            "values (?, '50', ?, 1, ?, ?, ?, 1, 'méret', '', '131', '139', '571', '', '', '', '', '', '', -1, -100000, "
            "'8693', -100000, 0, 0, '1', 0, '', 0, 12, 12, 12, -11000, -11000, -11000, '8693', '', '', '', 0, "
            "current_timestamp)")))
        throw ado::Error(q.lastError().text(), QStringLiteral("baseline"));
    const QString day = QDate(kYear, 12, 16).toString(Qt::ISODate);
    const quint64 before = cn.statementsSent();
    QElapsedTimer t;
    t.start();
    const double cpu = cpuUs();
    for (int i = 0; i < n; ++i) {
        const int asset = assetOf(i, assets, n, round) + 1;
        ado::Transaction tx(cn);
        q.bindValue(0, asset);
        q.bindValue(1, day);
        q.bindValue(2, QStringLiteral("ALAP-%1").arg(asset));
        q.bindValue(3, QStringLiteral("B-%1").arg(asset));
        q.bindValue(4, QStringLiteral("Eszköz %1").arg(asset));
        if (!q.exec())
            throw ado::Error(q.lastError().text(), QStringLiteral("baseline"));
        tx.commit();
    }
    const double ms = msSince(t);
    // The insert goes past the connection's count: one a call.
    return {ms, double(cn.statementsSent() - before) / n + 1, (cpuUs() - cpu) / n};
}

void benchEngine(const Server& s, int assets, int n)
{
    auto master = open(s.masterString);
    server::admin::ensureTemplate(*master);
    const QString name = QStringLiteral("bench_post_%1").arg(QCoreApplication::applicationPid());
    if (server::admin::databaseExists(*master, name))
        server::admin::dropDatabase(*master, name);
    server::admin::createDatabase(*master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                  QStringLiteral("mérés-jelszó"));
    {
        auto cn = open(connectionString(s, name));
        populate(*cn, assets);
        const int rows = cn->execute(QStringLiteral("select count(*) from t_forgalom")).value(0).toInt();
        const char* engine = s.engine == ado::Engine::SQLite ? "SQLite" : "PostgreSQL";
        std::printf("%-10s %8s %9s %9s %6s %11s %11s %7s %11s %10s %10s %10s %10s\n", "engine", "assets", "items",
                    "postings", "round", "posting ms", "baseline ms", "ratio", "us/posting", "stmts/post", "stmts/base",
                    "cpu us/pst", "cpu us/bas");
        QList<double> postMs, baseMs, ratios, perPosting, postStmts, baseStmts, postCpu, baseCpu;
        for (int k = 0; k < bench::kRounds; ++k) {
            Measure post, base;
            if (k % 2 == 0) {
                post = postings(*cn, assets, n, k);
                base = baseline(*cn, assets, n, k);
            } else {
                base = baseline(*cn, assets, n, k);
                post = postings(*cn, assets, n, k);
            }
            postMs << post.ms;
            baseMs << base.ms;
            ratios << post.ms / base.ms;
            perPosting << post.ms * 1000.0 / n;
            postStmts << post.statements;
            baseStmts << base.statements;
            postCpu << post.cpuUs;
            baseCpu << base.cpuUs;
            std::printf("%-10s %8d %9d %9d %6d %11.1f %11.1f %7.2f %11.1f %10.2f %10.2f %10.1f %10.1f\n", engine, assets,
                        rows, n, k + 1, post.ms, base.ms, post.ms / base.ms, post.ms * 1000.0 / n, post.statements,
                        base.statements, post.cpuUs, base.cpuUs);
            std::fflush(stdout);
        }
        std::printf("%-10s %8d %9d %9d %6s %11.1f %11.1f %7.2f %11.1f %10.2f %10.2f %10.1f %10.1f\n", engine, assets,
                    rows, n, "median", bench::median(postMs), bench::median(baseMs), bench::median(ratios),
                    bench::median(perPosting), bench::median(postStmts), bench::median(baseStmts),
                    bench::median(postCpu), bench::median(baseCpu));
        std::fflush(stdout);
        cn->close();
    }
    bench::dropDatabase(*master, name);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int assets = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int n = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    return bench::onEveryServer([&](const Server& s) { benchEngine(s, assets, n); });
}
