// Read-only grid fill benchmark: a table of 10 columns (texts, integers,
// numeric(18,2), dates) with 1 000, 10 000 and 100 000 rows. Per size the
// baseline fetches the rows with execute alone; the fill is the same
// execute plus GridFeltoltes into a shown grid (offscreen) until it
// returns. Prints both times, their ratio, the fill's time per row, the
// cells that hold a look of their own, the resident memory once the rows
// are fetched (before the grid is filled from them) and the process's peak
// so far: the grid's own share is about their difference.
// SQLite always; PostgreSQL when VIDROL_TEST_PG_HOST (and _PORT, _USER,
// _PASSWORD) name a server.
//
//   vidrol_bench_gridfill [sizes...]

#include "asset_library/ModVidroldll.h"
#include "asset_library/grid_editor/Toltx.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Statement.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/server/Admin.h"
#include "platform/server/Procedures.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <memory>

#include "BenchServer.h"

namespace {

using bench::connectionString;
using bench::open;
using bench::Server;

// Peak resident memory of the process, MB.
double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Resident memory now, MB.
double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const QString kSelect = QStringLiteral(
    "select leltsz, megnev, hely, csoport, db, ev, ertek, ecs, aktdat, lejar from g_bench order by id");

void populate(ado::Connection& cn, int n)
{
    cn.execute(QStringLiteral(
        "create table g_bench (id int primary key, leltsz varchar(12), megnev varchar(40), hely varchar(20), "
        "csoport varchar(8), db int, ev int, ertek numeric(18,2), ecs numeric(18,2), aktdat date, lejar date)"));
    ado::Transaction tx(cn);
    ado::Statement ins(cn, QStringLiteral("insert into g_bench values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDate start(2015, 1, 1);
    for (int i = 0; i < n; ++i) {
        ins.exec(ado::positional({i + 1, QStringLiteral("L-%1").arg(i + 1, 7, 10, QLatin1Char('0')),
                                  QStringLiteral("Eszköz megnevezése %1").arg(i + 1),
                                  QStringLiteral("Raktár %1").arg(i % 13), QStringLiteral("C%1").arg(i % 7),
                                  1 + i % 5, 2015 + i % 9, QStringLiteral("%1.%2").arg(10000 + i).arg(i % 100, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("%1.50").arg(100 + i % 1000), start.addDays(i % 3000),
                                  start.addDays(3650 + i % 3000)}));
    }
    tx.commit();
}

double baseline(ado::Connection& cn)
{
    QElapsedTimer t;
    t.start();
    const ado::Recordset rs = cn.execute(kSelect);
    Q_UNUSED(rs);
    return double(t.nsecsElapsed()) / 1e6;
}

double fill(ado::Connection& cn, int* styled, double* fetchedMb)
{
    QWidget form;
    form.setObjectName(QStringLiteral("GridFillBench"));
    auto* grid = new flexgrid::FlexGrid(&form);
    grid->setObjectName(QStringLiteral("Grd1"));
    grid->setFixedCols(0);
    grid->setGeometry(0, 0, 900, 500);
    auto* mezo = new QLineEdit(&form);
    auto* kereso = new QLineEdit(&form);
    form.resize(920, 520);
    form.show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    QList<ado::Recordset> rs{cn.execute(kSelect)};
    const qint64 fetchNs = t.nsecsElapsed();
    *fetchedMb = residentMb();
    t.start();
    Toltx gx;
    QString nev;
    ModVidroldll::GridFeltoltes(nev, grid, rs, gx, mezo, kereso, QStringLiteral("#,0.00"));
    const double ms = double(fetchNs + t.nsecsElapsed()) / 1e6;
    *styled = grid->styledCellCount();
    return ms;
}

void benchEngine(const Server& s, const QList<int>& sizes)
{
    auto master = open(s.masterString);
    server::admin::ensureTemplate(*master);
    std::printf("%-10s %8s %12s %12s %7s %12s %8s %10s %9s\n", "engine", "rows", "fill ms", "baseline ms", "ratio",
                "fill us/row", "styled", "fetched MB", "peak MB");
    for (int n : sizes) {
        const QString name = QStringLiteral("bench_grid_%1_%2").arg(n).arg(QCoreApplication::applicationPid());
        if (server::admin::databaseExists(*master, name))
            server::admin::dropDatabase(*master, name);
        server::admin::createDatabase(*master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                      QUuid::createUuid().toString(QUuid::WithoutBraces));
        double fillMs = 0, baseMs = 0;
        int styled = 0;
        double fetchedMb = 0;
        {
            auto cn = open(connectionString(s, name));
            populate(*cn, n);
            ModVidroldll::state().AktKapcsolat = cn.get();
            baseline(*cn);   // warms the caches for both
            baseMs = baseline(*cn);
            fillMs = fill(*cn, &styled, &fetchedMb);
            ModVidroldll::state().AktKapcsolat = nullptr;
            cn->close();
        }
        server::admin::dropDatabase(*master, name);
        std::printf("%-10s %8d %12.1f %12.1f %7.2f %12.2f %8d %10.0f %9.0f\n",
                    s.engine == ado::Engine::SQLite ? "SQLite" : "PostgreSQL", n, fillMs, baseMs, fillMs / baseMs,
                    fillMs * 1000.0 / n, styled, fetchedMb, peakMb());
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<int> sizes = bench::sizes(argc, argv, {1000, 10000, 100000});

    // Saved column widths go to a folder of the run, not the user's settings.
    QTemporaryDir store;
    settings::setStoreFolder(store.path());
    return bench::onEveryServer([&](const Server& s) { benchEngine(s, sizes); });
}
