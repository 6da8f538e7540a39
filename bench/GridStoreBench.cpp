// Storing benchmark: rows of the accessories grid (7 columns) stored by
// GridAdatokTarolasa with no handler doing anything, beside a prepared
// insert of the same rows into a table of the same shape in one
// transaction. Prints both times and their ratio. SQLite always;
// PostgreSQL when VIDROL_TEST_PG_HOST (and _PORT, _USER, _PASSWORD) name a
// server.
//
//   vidrol_bench_gridstore [sizes...]

#include "asset_library/grid_editor/Toltx.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Statement.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/server/Admin.h"
#include "platform/server/Procedures.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <memory>

#include "BenchServer.h"

namespace {

using bench::connectionString;
using bench::open;
using bench::Server;

// A column of the stored grid: its header, the type code handed to OszlopLeiras, and its length.
struct Oszlop {
    const char* fejlec;
    const char* tipus;
    qint16 hossz;
};
// The order here matches cella's switch and the baseline's insert columns, index for index.
const Oszlop kOszlopok[] = {{"Sorszám", "n", 7},    {"M.e", "s", 5},         {"Mennyiség", "n", 7},
                            {"Érték", "n", 9},      {"Megnevezés", "s", 50}, {"Gyárt_szám", "s", 25},
                            {"Megjegyzés", "s", 25}};

// The text of row r, column c; row 1234 gives column 3 = "335 234" (1 + 1234 % 900, then 234
// padded to three digits).
QString cella(int r, int c)
{
    switch (c) {
    case 0: return QString::number(r);
    case 1: return QStringLiteral("db");
    case 2: return QString::number(1 + r % 9);
    case 3: return QStringLiteral("%1 %2").arg(1 + r % 900).arg(r % 1000, 3, 10, QLatin1Char('0'));
    case 4: return QStringLiteral("Tartozék megnevezése %1").arg(r);
    case 5: return QStringLiteral("GY-%1").arg(r);
    default: return QStringLiteral("Megjegyzés %1").arg(r % 17);
    }
}

// The table is created before the timer starts, with the identity column its dialect supplies, so
// only the inserts are measured.
double baseline(ado::Connection& cn, int n)
{
    cn.execute(QStringLiteral("create table g_tarol (idmezo___ %1, SORSZAM decimal(8,0), M_E varchar(5), "
                              "MENNYISEG decimal(8,0), ERTEK decimal(10,0), MEGNEVEZES varchar(50), "
                              "GYART_SZAM varchar(25), MEGJEGYZES varchar(25))")
                   .arg(cn.dialect().identityColumn()));
    QElapsedTimer t;
    t.start();
    // All n inserts share one transaction and one prepared statement.
    ado::Transaction tx(cn);
    ado::Statement ins(cn, QStringLiteral("insert into g_tarol (SORSZAM,M_E,MENNYISEG,ERTEK,MEGNEVEZES,GYART_SZAM,"
                                          "MEGJEGYZES) values (%1)")
                               .arg(ado::placeholders(7)));
    for (int r = 1; r <= n; ++r) {
        QVariantList v;
        for (int c = 0; c < 7; ++c)
            v << (c == 3 ? cella(r, c).remove(u' ') : cella(r, c));
        ins.exec(ado::positional(v));
    }
    tx.commit();
    return double(t.nsecsElapsed()) / 1e6;
}

double store(ado::Connection& cn, int n)
{
    QWidget form;
    auto* grid = new flexgrid::FlexGrid(&form);
    // Row 0 is left for the header; the data go into rows 1 to n.
    grid->setRows(n + 1);
    grid->setCols(7);
    grid->setFixedCols(0);
    Toltx gx;
    gx.LehetUjsor = false;
    // The controller writes through the same connection, into the same database the baseline used.
    gx.Connection = &cn;
    gx.setA_GridRef(grid);
    for (int c = 0; c < 7; ++c)
        gx.OszlopLeiras(qint16(c), -1, 0, QString::fromLatin1(kOszlopok[c].tipus), kOszlopok[c].hossz, 0, QString(),
                        QString::fromUtf8(kOszlopok[c].fejlec));
    // The grid is filled before the timer starts, so only GridAdatokTarolasa is measured.
    for (int r = 1; r <= n; ++r)
        for (int c = 0; c < 7; ++c)
            grid->setTextMatrix(r, c, cella(r, c));
    QElapsedTimer t;
    t.start();
    const QString hiba = gx.GridAdatokTarolasa();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // A returned error text is printed, but its time is still returned and shown.
    if (!hiba.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(hiba));
    return ms;
}

void benchEngine(const Server& s, const QList<int>& sizes)
{
    auto master = open(s.masterString);
    server::admin::ensureTemplate(*master);
    std::printf("%-10s %8s %12s %12s %7s\n", "engine", "rows", "store ms", "baseline ms", "ratio");
    for (int n : sizes) {
        // The size and the process id make the name; a database of that name left over from an
        // earlier run is dropped first.
        const QString name = QStringLiteral("bench_store_%1_%2").arg(n).arg(QCoreApplication::applicationPid());
        if (server::admin::databaseExists(*master, name))
            server::admin::dropDatabase(*master, name);
        server::admin::createDatabase(*master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                      QUuid::createUuid().toString(QUuid::WithoutBraces));
        double storeMs = 0, baseMs = 0;
        {
            auto cn = open(connectionString(s, name));
            // The baseline always runs first and the store second, on the same database.
            baseMs = baseline(*cn, n);
            storeMs = store(*cn, n);
            cn->close();
        }
        server::admin::dropDatabase(*master, name);
        // The ratio is store time over baseline time.
        std::printf("%-10s %8d %12.1f %12.1f %7.2f\n", s.engine == ado::Engine::SQLite ? "SQLite" : "PostgreSQL", n,
                    storeMs, baseMs, storeMs / baseMs);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // 10 000 rows is the size given when no size is named on the command line.
    const QList<int> sizes = bench::sizes(argc, argv, {10000});

    // Saved column widths go to a folder of the run, not the user's settings.
    QTemporaryDir store;
    // The temporary folder is removed when store goes out of scope as main returns.
    settings::setStoreFolder(store.path());
    return bench::onEveryServer([&](const Server& s) { benchEngine(s, sizes); });
}
