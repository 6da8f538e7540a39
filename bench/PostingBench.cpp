// Posting benchmark, one T_mozgaskonyv call per posting as the register
// form makes it, on a company with a year of items per asset (the
// activation and eleven monthly depreciation items each):
// - postings "50" (partial decrease) on a company of 100 000 assets
//   (1 200 000 items), beside a baseline in the same run that inserts as
//   many journal rows one by one, each in its own transaction, with one
//   prepared statement;
// - postings "00" of new assets on a company of a hundredth of that
//   (12 000 items) and on the whole one (1 200 000 items).
// Five rounds of each, the measures taking turns (the order turning round
// by round); every round and its baseline move assets of their own.
// Prints every round's times, ratio, statements per call and the client's
// processor time per call, and the medians. Goal: a new asset's posting
// costs on the whole company at most 1.3 times what it costs on the
// hundredth (the same within noise).
// SQLite always; PostgreSQL when VIDROL_TEST_PG_HOST (and _PORT, _USER,
// _PASSWORD) name a server.
//
//   vidrol_bench_posting [assets [postings]]
//
// Default 100 000 assets and 1 000 postings a round; the decreases need at
// least 10 assets and at most 9 postings a round per tenth of the assets.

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
#include <functional>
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

// Ten slots of assets, spread over the register by the id's last digit:
// the i-th decrease of round k moves an asset of slot 2k, its baseline
// writes to slot 2k+1, so no posting meets an item of a baseline or of an
// earlier round. An asset may take several decreases of its round (all on
// one day), at most kPerAsset.
constexpr int kSlots = 2 * bench::kRounds;
constexpr int kPerAsset = 9;

int assetOf(int i, int assets, int round, bool base)
{
    const int perSlot = assets / kSlots;
    return 1 + 2 * round + (base ? 1 : 0) + kSlots * (i % perSlot);
}

ado::Params withFields(ado::Params p, const QVariantMap& values)
{
    for (const server::movement::BoundField& b : server::movement::boundFields())
        p << ado::Param{QStringLiteral("@") + b.column,
                        values.value(b.column, b.number ? QStringLiteral("0") : QString())};
    p << ado::Param{QStringLiteral("@kezelo_id"), 1};
    return p;
}

// The calls as the register form makes them: header, every bound field,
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
    return withFields(p, values);
}

// A new asset, numbered "U<round>-<i>" (no company holds such a number yet).
ado::Params newAsset(int i, int round)
{
    const QString leltsz = QStringLiteral("U%1-%2").arg(round + 1).arg(i + 1);
    ado::Params p{{"@mn", QStringLiteral("00")},          {"@bizsz", QStringLiteral("AKT-") + leltsz},
                  {"@termekid", QStringLiteral("0")},     {"@termek", QString()},
                  {"@leltszid", QStringLiteral("-1")},    {"@leltsz", leltsz},
                  {"@datum", QStringLiteral("%1.12.15").arg(kYear)}, {"@megjegyzes", QString()},
                  {"@menny0", QStringLiteral("0")},       {"@raktar0", QString()},
                  {"@nev", QStringLiteral("Új eszköz ") + leltsz}};
    const QVariantMap values{{"meret", QStringLiteral("méret")}, {"fsz", QStringLiteral("131")},
                             {"ecsfsz", QStringLiteral("139")},  {"ktgfsz", QStringLiteral("571")},
                             {"menny", QStringLiteral("1")},     {"brutto", QStringLiteral("250000")},
                             {"fsz_esz", QStringLiteral("161")}, {"brutto_egyeb", QStringLiteral("250000")},
                             {"leirmod", QStringLiteral("1")},   {"ecskulcs", QStringLiteral("14.5")},
                             {"adokulcs", QStringLiteral("14.5")}, {"egyebkulcs", QStringLiteral("0")}};
    return withFields(p, values);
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

Measure measured(ado::Connection& cn, int n, const std::function<ado::Params(int)>& callOf)
{
    const quint64 before = cn.statementsSent();
    QElapsedTimer t;
    t.start();
    const double cpu = cpuUs();
    for (int i = 0; i < n; ++i)
        cn.call(QStringLiteral("T_mozgaskonyv"), callOf(i));
    const double ms = msSince(t);
    return {ms, double(cn.statementsSent() - before) / n, (cpuUs() - cpu) / n};
}

Measure postings(ado::Connection& cn, int assets, int n, int round)
{
    return measured(cn, n, [&](int i) { return call(assetOf(i, assets, round, false)); });
}

Measure newAssets(ado::Connection& cn, int n, int round)
{
    return measured(cn, n, [&](int i) { return newAsset(i, round); });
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
        const int asset = assetOf(i, assets, round, true);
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

// A company of the run: made, filled, and dropped with the object.
struct Company {
    Company(const Server& s, ado::Connection& master, const QString& name, int assets) : master(master), name(name)
    {
        if (server::admin::databaseExists(master, name))
            server::admin::dropDatabase(master, name);
        server::admin::createDatabase(master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                      QStringLiteral("mérés-jelszó"));
        cn = open(connectionString(s, name));
        populate(*cn, assets);
        items = cn->execute(QStringLiteral("select count(*) from t_forgalom")).value(0).toInt();
    }
    ~Company()
    {
        cn->close();
        cn.reset();
        bench::dropDatabase(master, name);
    }
    ado::Connection& master;
    QString name;
    std::unique_ptr<ado::Connection> cn;
    int items = 0;
};

void decreases(const char* engine, Company& company, int assets, int n)
{
    ado::Connection& cn = *company.cn;
    std::printf("%-10s %8s %9s %9s %6s %11s %11s %7s %11s %10s %10s %10s %10s\n", "engine", "assets", "items",
                "postings", "round", "posting ms", "baseline ms", "ratio", "us/posting", "stmts/post", "stmts/base",
                "cpu us/pst", "cpu us/bas");
    QList<double> postMs, baseMs, ratios, perPosting, postStmts, baseStmts, postCpu, baseCpu;
    for (int k = 0; k < bench::kRounds; ++k) {
        Measure post, base;
        if (k % 2 == 0) {
            post = postings(cn, assets, n, k);
            base = baseline(cn, assets, n, k);
        } else {
            base = baseline(cn, assets, n, k);
            post = postings(cn, assets, n, k);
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
                    company.items, n, k + 1, post.ms, base.ms, post.ms / base.ms, post.ms * 1000.0 / n, post.statements,
                    base.statements, post.cpuUs, base.cpuUs);
        std::fflush(stdout);
    }
    std::printf("%-10s %8d %9d %9d %6s %11.1f %11.1f %7.2f %11.1f %10.2f %10.2f %10.1f %10.1f\n", engine, assets,
                company.items, n, "median", bench::median(postMs), bench::median(baseMs), bench::median(ratios),
                bench::median(perPosting), bench::median(postStmts), bench::median(baseStmts), bench::median(postCpu),
                bench::median(baseCpu));
    std::fflush(stdout);
}

// New assets on both companies, a round of each in turn.
void newAssetsOnBoth(const char* engine, Company& small, Company& whole, int n)
{
    std::printf("%-10s %9s %9s %6s %11s %11s %10s %10s\n", "engine", "items", "new assts", "round", "posting ms",
                "us/posting", "stmts/post", "cpu us/pst");
    Company* both[2] = {&small, &whole};
    QList<double> perPosting[2];
    for (int k = 0; k < bench::kRounds; ++k)
        for (int j = 0; j < 2; ++j) {
            Company& c = *both[(j + k) % 2];
            const Measure m = newAssets(*c.cn, n, k);
            perPosting[&c == &whole] << m.ms * 1000.0 / n;
            std::printf("%-10s %9d %9d %6d %11.1f %11.1f %10.2f %10.1f\n", engine, c.items, n, k + 1, m.ms,
                        m.ms * 1000.0 / n, m.statements, m.cpuUs);
            std::fflush(stdout);
        }
    const double smallUs = bench::median(perPosting[0]), wholeUs = bench::median(perPosting[1]);
    std::printf("%-10s median us/posting: %.1f on %d items, %.1f on %d items\n", engine, smallUs, small.items, wholeUs,
                whole.items);
    bench::goal(engine, QStringLiteral("new asset on %1 items against %2").arg(whole.items).arg(small.items),
                wholeUs / smallUs, 1.3);
}

void benchEngine(const Server& s, int assets, int n)
{
    auto master = open(s.masterString);
    server::admin::ensureTemplate(*master);
    const char* engine = s.engine == ado::Engine::SQLite ? "SQLite" : "PostgreSQL";
    const QString pid = QString::number(QCoreApplication::applicationPid());
    Company whole(s, *master, QStringLiteral("bench_post_%1").arg(pid), assets);
    decreases(engine, whole, assets, n);
    std::printf("\n");
    Company small(s, *master, QStringLiteral("bench_post_kicsi_%1").arg(pid), std::max(1, assets / 100));
    newAssetsOnBoth(engine, small, whole, n);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int assets = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int n = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    if (assets < kSlots || n < 1 || n > kPerAsset * (assets / kSlots)) {
        std::fprintf(stderr, "%d assets take 1 to %d postings a round (at least %d assets)\n", assets,
                     kPerAsset * std::max(0, assets / kSlots), kSlots);
        return 2;
    }
    return bench::onEveryServer([&](const Server& s) { benchEngine(s, assets, n); });
}
