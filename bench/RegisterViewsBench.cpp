// The register's views, each beside a baseline measured in the same run:
// - the asset list's first activation offscreen (call, grid fill, column
//   set-up, marking) with 1 000, 10 000 and 100 000 assets (every 7th
//   withdrawn, every 11th terminated) against T_Vidrollek's own select,
//   prepared and fetched forward-only;
// - a card load (call and grid fill) of an asset with 1 000 items among
//   10 000 assets against the select of that asset's items;
// - storing 10, 100 and 1 000 allocation lines (work table and
//   T_feloszt_felir, through the form's button) against inserting the same
//   lines into t_feloszt with one prepared statement in one transaction;
//   five rounds per size, each timing the baseline and the store one after
//   the other (the order turning round by round), every round printed and
//   the medians of the times and of the rounds' ratios;
// - the lists that read the assets' balances or latest items against the
//   years of history: the largest size's assets (100 000 by default) on a
//   company whose journal holds 1 and 10 years of monthly depreciation
//   items before the open year, each year closed as the closing form
//   closes it, and a full open year of them (as in December); each list
//   called as its form calls it (the posting form's browse, the asset
//   list, the cost allocation's list, the ready-made queries "Élő eszközök
//   állománya", "főkönyvi számlánként", "szervezetenként"), three rounds
//   on each company after one untimed, the medians, one line per engine
//   and list:
//     history <engine> <list>: 10 years <ms> ms, 1 year <ms> ms, ratio <r>
//   (PostgreSQL's companies vacuumed once made, as a database in use is).
// SQLite always; PostgreSQL when VIDROL_TEST_PG_HOST (and _PORT, _USER,
// _PASSWORD) name a server. Goals: list ≤ 2 at 100 000, card ≤ 2,
// storing ≤ 3 at 1 000 lines and linear in the lines (a line of 1 000 at
// most 1.5 times a line of 100), every history ratio ≤ 1.5 and the browse
// on PostgreSQL at 10 years ≤ 2 times 1 year and under 3 s; a line
// "MISS:" tells a goal missed.
//
//   vidrol_bench_register_views [list sizes...]
//   vidrol_bench_register_views --history [assets]
//                                 the lists against the history only, over
//                                 that many assets (100 000); SQLite alone
//                                 when VIDROL_TEST_PG_HOST is unset

#include "asset_library/LibForm.h"
#include "asset_library/ModVidroldll.h"
#include "asset_library/Vidroldll.h"
#include "asset_library/grid_editor/Toltx.h"
#include "asset_library/register/Dalvkarton.h"
#include "asset_library/register/Ktgoszt.h"
#include "asset_library/register/VidrolTorzsLek.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dialect.h"
#include "platform/ado/Error.h"
#include "platform/ado/Statement.h"
#include "platform/components/TorzsKarbantarto.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/server/Admin.h"
#include "platform/server/OpeningBalances.h"
#include "platform/server/Procedures.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "BenchServer.h"
#include "HistoryCompany.h"

namespace {

using bench::connectionString;
using bench::open;
using bench::Server;

const char* engineName(ado::Engine e)
{
    return e == ado::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// n assets with an activation item each; the asset `kartonos` (1-based,
// 0 = none) gets `tetelek` items in all.
void populate(ado::Connection& cn, int n, int kartonos = 0, int tetelek = 1)
{
    cn.execute(QStringLiteral("update t_param set akt_ev=2024"));
    ado::Transaction tx(cn);
    ado::Statement asset(cn, QStringLiteral("insert into t_vidrol (id, leltsz, nev, meret, aktdat, beszdat, kivez_dat, megszun) "
                                            "values (?, ?, ?, ?, ?, ?, ?, ?)"));
    ado::Statement item(cn, QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno, leltsz, nev, meret, fsz, "
                                           "ktgfsz, menny, brutto, ecs, ecskulcs) values (?, ?, ?, 1, ?, ?, ?, '131', "
                                           "'571', ?, ?, ?, 14.5)"));
    const QDate start(2015, 1, 1);
    const QVariant nincs(QMetaType(QMetaType::QString));
    for (int i = 1; i <= n; ++i) {
        const QString leltsz = QStringLiteral("L-%1").arg(i, 7, 10, QLatin1Char('0'));
        const QString nev = QStringLiteral("Eszköz megnevezése %1").arg(i);
        const QDate akt = start.addDays(i % 3000);
        asset.exec(ado::positional({i, leltsz, nev, QStringLiteral("méret %1").arg(i % 17), akt.toString(Qt::ISODate),
                                    akt.toString(Qt::ISODate),
                                    i % 7 == 0 ? QVariant(QStringLiteral("2024-03-01")) : nincs,
                                    i % 11 == 0 ? QVariant(QStringLiteral("2024-04-01")) : nincs}));
        const int db = i == kartonos ? tetelek : 1;
        for (int k = 0; k < db; ++k)
            item.exec(ado::positional({i, k == 0 ? QStringLiteral("00") : QStringLiteral("99"),
                                       akt.addDays(k).toString(Qt::ISODate), leltsz, nev, QStringLiteral("m"),
                                       k == 0 ? 1 : 0, k == 0 ? QStringLiteral("1000000.00") : QStringLiteral("0"),
                                       k == 0 ? QStringLiteral("0") : QStringLiteral("100.00")}));
    }
    tx.commit();
}

// T_Vidrollek's own select, its latest items as the opening balances give them.
server::opening::Balances listaSelect(ado::Connection& cn)
{
    const ado::Dialect& d = cn.dialect();
    const auto datum = [&](const char* col) {
        return QStringLiteral("coalesce(%1, '')").arg(d.dateText(QStringLiteral("v.") + QLatin1String(col)));
    };
    const server::opening::Balances s = server::opening::balances(server::opening::keptYear(cn), {});
    return {QStringLiteral("select coalesce(v.leltsz, ''), coalesce(v.nev, ''), coalesce(f.meret, ''), coalesce(f.fsz, ''), "
                           "%1, %2, %3, %4, v.id "
                           "from (%5) s "
                           "join t_vidrol v on v.id=s.torzs_id "
                           "join t_forgalom f on f.id=s.utolso_id "
                           "order by v.leltsz, v.id")
                .arg(datum("aktdat"), datum("beszdat"), datum("kivez_dat"), datum("megszun"), s.sql),
            s.params};
}

double prepared(ado::Connection& cn, const QString& sql, const ado::Params& params = {})
{
    QElapsedTimer t;
    t.start();
    ado::Statement st(cn, sql);
    const ado::Recordset rs = st.query(params);
    Q_UNUSED(rs);
    return ms(t);
}

template <typename F>
bool waitFor(F done)
{
    return QTest::qWaitFor(done, 600000);
}

double lista(int* sorok)
{
    auto* form = new VidrolTorzsLek;
    auto* g = form->findChild<flexgrid::FlexGrid*>(QStringLiteral("Grd1"));
    QElapsedTimer t;
    t.start();
    form->show();
    waitFor([&] { return g->Rows() > 2 && g->Redraw(); });
    const double d = ms(t);
    *sorok = g->Rows() - 1;
    delete form;
    return d;
}

void benchList(const Server& s, ado::Connection& master, const QList<int>& sizes)
{
    std::printf("%-10s %8s %12s %12s %7s %12s\n", "engine", "assets", "list ms", "select ms", "ratio", "rows shown");
    for (int n : sizes) {
        const QString name = QStringLiteral("bench_lista_%1_%2").arg(n).arg(QCoreApplication::applicationPid());
        if (server::admin::databaseExists(master, name))
            server::admin::dropDatabase(master, name);
        server::admin::createDatabase(master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                      QUuid::createUuid().toString(QUuid::WithoutBraces));
        double listMs = 0, baseMs = 0;
        int sorok = 0;
        {
            auto cn = open(connectionString(s, name));
            populate(*cn, n);
            Vidroldll lib;
            lib.setConnection(cn.get());
            const server::opening::Balances sql = listaSelect(*cn);
            prepared(*cn, sql.sql, sql.params);   // warms the caches for both
            baseMs = prepared(*cn, sql.sql, sql.params);
            listMs = lista(&sorok);
            // The fastest of three of each, against the noise of a shared machine.
            for (int k = 0; k < 2; ++k) {
                baseMs = std::min(baseMs, prepared(*cn, sql.sql, sql.params));
                listMs = std::min(listMs, lista(&sorok));
            }
            lib.setConnection(nullptr);
            cn->close();
        }
        bench::dropDatabase(master, name);
        std::printf("%-10s %8d %12.1f %12.1f %7.2f %12d\n", engineName(s.engine), n, listMs, baseMs, listMs / baseMs, sorok);
        std::fflush(stdout);
        if (n == 100000)
            bench::goal(engineName(s.engine), QStringLiteral("list of %1 assets").arg(n), listMs / baseMs, 2);
    }
}

void benchCard(const Server& s, ado::Connection& master)
{
    // The best of as many rounds each: a load of a few milliseconds is easily
    // stretched by the machine's other work.
    constexpr int kAssets = 10000, kItems = 1000, kAsset = 4321, kRounds = 20;
    const QString name = QStringLiteral("bench_karton_%1").arg(QCoreApplication::applicationPid());
    if (server::admin::databaseExists(master, name))
        server::admin::dropDatabase(master, name);
    server::admin::createDatabase(master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                  QUuid::createUuid().toString(QUuid::WithoutBraces));
    double cardMs = 0, baseMs = 0;
    int sorok = 0;
    {
        auto cn = open(connectionString(s, name));
        populate(*cn, kAssets, kAsset, kItems);
        Vidroldll lib;
        lib.setConnection(cn.get());
        const QString sql = QStringLiteral("select id, datum, mn, bizsz, leltsz, nev, menny, brutto, ecs from t_forgalom "
                                           "where torzs_id=? and stno=1 order by id");
        prepared(*cn, sql, ado::positional({kAsset}));
        baseMs = prepared(*cn, sql, ado::positional({kAsset}));
        for (int k = 0; k < kRounds - 1; ++k)
            baseMs = std::min(baseMs, prepared(*cn, sql, ado::positional({kAsset})));
        auto* card = new Dalvkarton;
        card->findChild<QLabel*>(QStringLiteral("Lb_Id"))->setText(QString::number(kAsset));
        card->findChild<QLabel*>(QStringLiteral("Lb_Leltsz"))->setText(QStringLiteral("L-%1").arg(kAsset, 7, 10, QLatin1Char('0')));
        card->show();
        auto* g = card->findChild<flexgrid::FlexGrid*>(QStringLiteral("Grd1"));
        waitFor([&] { return g->Rows() > 2; });
        QElapsedTimer t;
        cardMs = 1e12;
        for (int k = 0; k < kRounds; ++k) {
            t.restart();
            card->betoltes();
            cardMs = std::min(cardMs, ms(t));
        }
        t.restart();
        cn->call(QStringLiteral("t_vidrol_karton"), ado::positional({kAsset, QString(), QStringLiteral("1"),
                                                                     QStringLiteral("n"), QStringLiteral("n")}));
        std::printf("(the call alone: %.1f ms)\n", ms(t));
        sorok = g->Rows() - 1;
        delete card;
        lib.setConnection(nullptr);
        cn->close();
    }
    bench::dropDatabase(master, name);
    std::printf("%-10s card of %d items among %d assets: load %.1f ms, select %.1f ms, ratio %.2f (%d rows shown)\n",
                engineName(s.engine), kItems, kAssets, cardMs, baseMs, cardMs / baseMs, sorok);
    std::fflush(stdout);
    bench::goal(engineName(s.engine), QStringLiteral("card of %1 items").arg(kItems), cardMs / baseMs, 2);
}

// Lines of equal shares for the asset of the first master row.
void sorokKitoltese(flexgrid::FlexGrid* g, int n)
{
    const QString arany = QString::number(100.0 / n, 'f', 2).replace(QLatin1Char('.'), ModVidroldll::state().TizedesJel);
    g->setRows(n + 2);
    for (int r = 1; r <= n; ++r) {
        g->setTextMatrix(r, 0, arany);
        g->setTextMatrix(r, 1, QStringLiteral("Felosztás %1").arg(r));
        g->setTextMatrix(r, 2, QStringLiteral("14") + ModVidroldll::state().TizedesJel + QStringLiteral("5"));
    }
    for (int c = 0; c < g->Cols(); ++c)
        g->setTextMatrix(n + 1, c, QString());
}

double beszuras(ado::Connection& cn, int n)
{
    QElapsedTimer t;
    t.start();
    ado::Transaction tx(cn);
    cn.execute(QStringLiteral("delete from t_feloszt where torzs_id=1"));
    ado::Statement ins(cn, QStringLiteral("insert into t_feloszt (torzs_id, arany, megnevezes, ecskulcs, ktg_fsz, ktg_nem, "
                                          "szervezet, munkaszam, kezelo_id, rogzitve) values (1, ?, ?, 14.5, '', '', '', '', 1, ?)"));
    const QString arany = QString::number(100.0 / n, 'f', 2);
    const QDateTime most = QDateTime::currentDateTime();
    for (int r = 1; r <= n; ++r)
        ins.exec(ado::positional({arany, QStringLiteral("Alap %1").arg(r), most}));
    tx.commit();
    return ms(t);
}

void benchStore(const Server& s, ado::Connection& master)
{
    const QString name = QStringLiteral("bench_feloszt_%1").arg(QCoreApplication::applicationPid());
    if (server::admin::databaseExists(master, name))
        server::admin::dropDatabase(master, name);
    server::admin::createDatabase(master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                  QUuid::createUuid().toString(QUuid::WithoutBraces));
    {
        auto cn = open(connectionString(s, name));
        populate(*cn, 10);
        Vidroldll lib;
        lib.setConnection(cn.get());
        lib.setKezeloid(1);
        auto* form = new Ktgoszt;
        form->show();
        auto* g2 = form->findChild<flexgrid::FlexGrid*>(QStringLiteral("Grd2"));
        auto* gomb = form->findChild<QPushButton*>(QStringLiteral("Command1"));
        waitFor([&] { return form->gx2() != nullptr; });
        // A store counts only when the asset then holds exactly the grid's lines.
        bool mind = true;
        const auto store = [&](int n) {
            sorokKitoltese(g2, n);
            QElapsedTimer t;
            t.start();
            gomb->click();
            const double d = ms(t);
            const ado::Recordset rs = cn->execute(QStringLiteral(
                "select count(*), sum(case when megnevezes like 'Felosztás %' then 1 else 0 end) from t_feloszt where torzs_id=1"));
            mind = mind && rs.value(0).toInt() == n && rs.value(1).toInt() == n;
            return d;
        };
        // Once each untimed: the first call of the procedure and statements.
        beszuras(*cn, 10);
        store(10);
        std::printf("%-10s %8s %6s %12s %12s %7s %14s\n", "engine", "lines", "round", "store ms", "insert ms", "ratio",
                    "store us/line");
        QHash<int, double> perLine;
        for (int n : {10, 100, 1000}) {
            QList<double> stores, bases, ratios;
            mind = true;
            for (int k = 0; k < bench::kRounds; ++k) {
                double storeMs = 0, baseMs = 0;
                if (k % 2 == 0) {
                    baseMs = beszuras(*cn, n);
                    storeMs = store(n);
                } else {
                    storeMs = store(n);
                    baseMs = beszuras(*cn, n);
                }
                stores << storeMs;
                bases << baseMs;
                ratios << storeMs / baseMs;
                std::printf("%-10s %8d %6d %12.1f %12.1f %7.2f %14.1f\n", engineName(s.engine), n, k + 1, storeMs, baseMs,
                            storeMs / baseMs, storeMs * 1000.0 / n);
                std::fflush(stdout);
            }
            std::printf("%-10s %8d %6s %12.1f %12.1f %7.2f %14.1f%s\n", engineName(s.engine), n, "median",
                        bench::median(stores), bench::median(bases), bench::median(ratios),
                        bench::median(stores) * 1000.0 / n, mind ? "" : "  (not stored!)");
            std::fflush(stdout);
            perLine.insert(n, bench::median(stores) / n);
            if (n == 1000)
                bench::goal(engineName(s.engine), QStringLiteral("storing %1 lines").arg(n), bench::median(ratios), 3);
        }
        // Linear: a line of 1 000 costs no more than a line of 100, within noise.
        bench::goal(engineName(s.engine), QStringLiteral("storing, a line of 1000 against a line of 100"),
                    perLine.value(1000) / perLine.value(100), 1.5);
        delete form;
        lib.setConnection(nullptr);
        cn->close();
    }
    bench::dropDatabase(master, name);
}

// ----------------------------------------------------- against the history

const int kHistoryYear = 2024;

// A list as its form starts it; the rows it gave.
struct HistoryList {
    const char* name;
    std::function<int(ado::Connection&)> open;
};

int readyQuery(ado::Connection& cn, const char* name)
{
    for (const components::KeszLekerdezes& k : components::keszLekerdezesek())
        if (k.megnevezes == QString::fromUtf8(name))
            return components::lekerdezes(cn, k).recordCount();
    throw ado::Error(QStringLiteral("Nincs ilyen kész lekérdezés: %1").arg(QString::fromUtf8(name)), QStringLiteral("bench"));
}

const QList<HistoryList>& historyLists()
{
    static const QList<HistoryList> lists{
        {"browse",
         [](ado::Connection& cn) {
             return cn.call(QStringLiteral("T_talloz_dalvoz"),
                            ado::positional({QStringLiteral("where t_vidrol.ervdatig is null and t_vidrol.megszun is null")}))
                 .value(0)
                 .recordCount();
         }},
        {"lista", [](ado::Connection& cn) { return cn.call(QStringLiteral("T_Vidrollek")).value(0).recordCount(); }},
        {"felosztando", [](ado::Connection& cn) { return cn.call(QStringLiteral("t_felosztando")).value(0).recordCount(); }},
        {"elo", [](ado::Connection& cn) { return readyQuery(cn, "Élő eszközök állománya"); }},
        {"fokonyv", [](ado::Connection& cn) { return readyQuery(cn, "Eszközök főkönyvi számlánként"); }},
        {"szervezet", [](ado::Connection& cn) { return readyQuery(cn, "Eszközök szervezetenként"); }},
    };
    return lists;
}

// The median of three rounds of every list on a company with `years` of
// history before a full open year, the lists taking turns round by round.
QList<double> historyTimes(const Server& s, ado::Connection& master, int n, int years)
{
    return bench::onCompany<QList<double>>(
        s, master, QStringLiteral("bench_listak_tortenet_%1").arg(years), [&](ado::Connection& cn) {
            QElapsedTimer built;
            built.start();
            bench::populateHistory(cn, n, kHistoryYear, years, 12);
            if (s.engine == ado::Engine::PostgreSQL)
                cn.execute(QStringLiteral("vacuum analyze t_forgalom"));
            const int items = cn.execute(QStringLiteral("select count(*) from t_forgalom")).value(0).toInt();
            std::printf("company %s: %d years of history, %d items, made in %.1f s\n", engineName(s.engine), years,
                        items, ms(built) / 1000);
            std::fflush(stdout);
            const QList<HistoryList>& lists = historyLists();
            // Once each untimed: the company was just made, its pages are
            // still being written out.
            for (const HistoryList& l : lists)
                l.open(cn);
            QList<QList<double>> times(lists.size());
            for (int k = 0; k < 3; ++k)
                for (qsizetype l = 0; l < lists.size(); ++l) {
                    QElapsedTimer t;
                    t.start();
                    const int rows = lists[l].open(cn);
                    times[l] << ms(t);
                    std::printf("round %d %s %s on %d years of history: %.0f ms, %d rows\n", k + 1, engineName(s.engine),
                                lists[l].name, years, times[l].last(), rows);
                    std::fflush(stdout);
                }
            QList<double> medians;
            for (const QList<double>& t : times)
                medians << bench::median(t);
            return medians;
        });
}

void benchHistory(const Server& s, ado::Connection& master, int n)
{
    const QList<double> ten = historyTimes(s, master, n, 10);
    const QList<double> one = historyTimes(s, master, n, 1);
    const char* engine = engineName(s.engine);
    const QList<HistoryList>& lists = historyLists();
    for (qsizetype l = 0; l < lists.size(); ++l) {
        std::printf("history %s %s: 10 years %.0f ms, 1 year %.0f ms, ratio %.2f\n", engine, lists[l].name, ten[l], one[l],
                    ten[l] / one[l]);
        std::fflush(stdout);
    }
    for (qsizetype l = 0; l < lists.size(); ++l)
        bench::goal(engine, QStringLiteral("%1 over 10 years of history against 1").arg(QLatin1String(lists[l].name)),
                    ten[l] / one[l], 1.5);
    if (s.engine == ado::Engine::PostgreSQL) {
        bench::goal(engine, QStringLiteral("browse over 10 years of history against 1"), ten[0] / one[0], 2);
        std::printf("%s: %s browse over 10 years of history %.0f ms %s 3000 ms\n", ten[0] <= 3000 ? "ok" : "MISS",
                    engine, ten[0], ten[0] <= 3000 ? "<=" : ">");
        std::fflush(stdout);
    }
}

void benchEngine(const Server& s, const QList<int>& sizes, bool historyOnly)
{
    auto master = open(s.masterString);
    server::admin::ensureTemplate(*master);
    if (historyOnly) {
        benchHistory(s, *master, *std::max_element(sizes.begin(), sizes.end()));
        return;
    }
    benchList(s, *master, sizes);
    benchCard(s, *master);
    benchStore(s, *master);
    benchHistory(s, *master, *std::max_element(sizes.begin(), sizes.end()));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool historyOnly = argc > 1 && qstrcmp(argv[1], "--history") == 0;
    const int skipped = historyOnly ? 1 : 0;
    const QList<int> sizes = bench::sizes(argc - skipped, argv + skipped, {1000, 10000, 100000});

    // Saved widths and places go to a folder of the run; a box would stop
    // the run, so every one is printed and answered at once.
    QTemporaryDir store;
    settings::setStoreFolder(store.path());
    ui::setResponder([](const ui::Message& m) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
        return ui::defaultAnswer(m);
    });
    return bench::onEveryServer([&](const Server& s) { benchEngine(s, sizes, historyOnly); });
}
