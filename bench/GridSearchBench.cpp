// "Következö keresése" benchmark: a shown grid (offscreen) of N rows and
// 10 columns as the asset list shows them; the search form looks, from
// the first data row, for the inventory number of row N - 10 (the only
// match) with "Elején", and again with "Tartalmazza". Prints the time of
// each search and its time per row passed: a linear search keeps the time
// per row the same for every N.
//
//   vidrol_bench_gridsearch [sizes...]

#include "asset_library/grid_editor/Toltx.h"
#include "asset_library/grid_editor/frmkereso.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/trusol/uctlTrusol.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cstdio>

#include "BenchServer.h"

namespace {

void fill(flexgrid::FlexGrid& g, int n)
{
    // One row more than n because row 0 is the fixed header row and the data sit in rows 1 to n.
    g.setRows(n + 1);
    g.setCols(10);
    g.setFixedRows(1);
    g.setFixedCols(0);
    static const char* const fejlec[] = {"Leltári szám", "Megnevezés", "Hely", "Csoport", "Db",
                                         "Év", "Bruttó érték", "Écs", "Aktiválás", "Lejárat"};
    for (int c = 0; c < 10; ++c)
        g.setTextMatrix(0, c, QString::fromUtf8(fejlec[c]));
    for (int i = 1; i <= n; ++i) {
        // Column 0 holds "L-" and i padded to seven digits, so every row's inventory number is
        // unique: row 42 gets "L-0000042".
        g.setTextMatrix(i, 0, QStringLiteral("L-%1").arg(i, 7, 10, QLatin1Char('0')));
        g.setTextMatrix(i, 1, QStringLiteral("Eszköz megnevezése %1").arg(i));
        g.setTextMatrix(i, 2, QStringLiteral("Raktár %1").arg(i % 13));
        g.setTextMatrix(i, 3, QStringLiteral("C%1").arg(i % 7));
        g.setTextMatrix(i, 4, QString::number(1 + i % 5));
        g.setTextMatrix(i, 5, QString::number(2015 + i % 9));
        // Row i gets (10 + i % 90) and (i % 1000) padded to three digits: row 1234 gives "74
        // 234,00".
        g.setTextMatrix(i, 6, QStringLiteral("%1 %2,00").arg(10 + i % 90).arg(i % 1000, 3, 10, QLatin1Char('0')));
        g.setTextMatrix(i, 7, QStringLiteral("%1,50").arg(100 + i % 1000));
        // The day runs 1 to 28, padded to two digits: row 30 gives "2015.01.03".
        g.setTextMatrix(i, 8, QStringLiteral("2015.01.%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        g.setTextMatrix(i, 9, QStringLiteral("2025.01.%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any widget is made, so the grid, the controller and the search form all work in
    // this default locale.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const QList<int> sizes = bench::sizes(argc, argv, {10000, 100000});
    std::printf("%8s %8s %-12s %12s %12s\n", "rows", "found at", "how", "search ms", "us/row");
    for (int n : sizes) {
        QWidget host;
        host.setObjectName(QStringLiteral("GridSearchBench"));
        auto* grid = new flexgrid::FlexGrid(&host);
        grid->setObjectName(QStringLiteral("Grd1"));
        grid->setGeometry(0, 0, 900, 500);
        auto* mezo = new trusol::uctlTrusol(&host);
        host.resize(920, 520);
        fill(*grid, n);
        Toltx t;
        // Every column is described as type "s", width 40, with the header text already in row 0
        // as its caption.
        t.LehetUjsor = false;
        t.setA_GridRef(grid);
        t.setA_UcMezoRef(mezo);
        for (int c = 0; c < 10; ++c)
            t.OszlopLeiras(qint16(c), -1, 0, QStringLiteral("s"), 40, 0, QString(), grid->TextMatrix(0, c));
        host.show();
        app.processEvents();
        // For n = 10000 the target is row 9990; qMax keeps it on a data row when n is 10 or less.
        const int cel = qMax(1, n - 10);
        frmkereso* f = frmkereso::megmutat(grid, &t);
        app.processEvents();
        // The first entry of the field list is chosen once and kept for both searches.
        f->cmbmezo->setCurrentIndex(0);
        for (int hogy : {0, 1}) {
            // Each search starts from row 1, so both pass the same rows before they reach the
            // target.
            grid->setRow(1);
            f->cmbhogy->setCurrentIndex(hogy);
            // Way 0 searches for the whole cell text; way 1 drops the leading "L-", so row 9990's
            // "0009990" has to be found inside the cell.
            f->txtkeres->setText(hogy == 0 ? grid->TextMatrix(cel, 0) : grid->TextMatrix(cel, 0).mid(2));
            QElapsedTimer tm;
            tm.start();
            // The timer covers the click and the events it queues, so work the form leaves to the
            // event loop is counted too.
            f->cmbkeres->click();
            app.processEvents();
            const double ms = double(tm.nsecsElapsed()) / 1e6;
            // A wrong row ends the run with exit code 1, before a time is printed for it.
            if (grid->Row() != cel) {
                std::fprintf(stderr, "row %d found, %d expected\n", grid->Row(), cel);
                return 1;
            }
            // The rows passed are cel - 1 because the search starts on row 1: 9989 rows for n =
            // 10000.
            std::printf("%8d %8d %-12s %12.1f %12.3f\n", n, cel, hogy == 0 ? "Elején" : "Tartalmazza", ms,
                        ms * 1000.0 / (cel - 1));
            std::fflush(stdout);
        }
        // Closing the search form ends its use before this size's host and grid are destroyed at
        // the end of the loop body.
        frmkereso::bezar();
        app.processEvents();
    }
    return 0;
}
