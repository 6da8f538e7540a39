// Header-click sort benchmark: 10 000 and 100 000 rows sorted by a text
// column and by a numeric column shown as "#,0.00", through the
// controller's header sort on a shown grid (offscreen). The baseline does
// the same work on plain lists in the same run: the texts sorted with
// std::stable_sort and the same collator; the numbers' texts read, sorted
// and formatted back with the same pattern. Prints both times and their
// ratio.
//
//   vidrol_bench_gridsort [sizes...]

#include "asset_library/grid_editor/Toltx.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/reports/ValueFormat.h"
#include "platform/trusol/uctlTrusol.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

// The controller's header sort, reached as the tests reach it.
struct ToltxProba {
    // The chosen column is passed as both arguments of OszlopRendezes.
    static void rendez(Toltx& t, qint16 k) { t.OszlopRendezes(k, k); }
};

namespace {

// Two lists of equal length: index i holds the name and the amount of grid row i + 1.
struct Adat {
    QStringList nevek;
    QStringList osszegek;
};

Adat adat(int n)
{
    // The fixed seed gives the same data on every run for the same n.
    QRandomGenerator rnd(42);
    // Four syllables out of twelve allow 20 736 names, so at 100 000 rows many names repeat and
    // equal keys have to keep their order.
    static const QStringList szotag{"al", "bé", "cs", "dő", "ér", "fü", "gy", "há", "ly", "zs", "Ál", "Ös"};
    Adat a;
    for (int i = 0; i < n; ++i) {
        QString s;
        for (int k = 0; k < 4; ++k)
            s += szotag[rnd.bounded(int(szotag.size()))];
        a.nevek << s;
        // bounded(100000000) yields 0 to 99 999 999; divided by 100 this gives 0.00 to 999 999.99,
        // written with the grid's own pattern.
        a.osszegek << reports::formatNumber(double(rnd.bounded(100000000)) / 100.0, QStringLiteral("#,0.00"));
    }
    return a;
}

// Each string is turned into a collator sort key once, then an index array is stable-sorted by
// key; the strings are never moved and the order found is dropped, only the time is returned.
double alapSzoveg(const QStringList& nevek)
{
    QElapsedTimer t;
    t.start();
    QCollator coll(QLocale(QLocale::Hungarian, QLocale::Hungary));
    std::vector<QString> v(nevek.begin(), nevek.end());
    std::vector<QCollatorSortKey> keys;
    keys.reserve(v.size());
    for (const QString& s : v)
        keys.push_back(coll.sortKey(s));
    std::vector<int> idx(v.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = int(i);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    return double(t.nsecsElapsed()) / 1e6;
}

// Each amount's text is read back by removing the default locale's group separator and turning the
// decimal comma into a point, so "12" + separator + "345,67" becomes 12345.67; the sorted numbers
// are then formatted again.
double alapSzam(const QStringList& osszegek)
{
    QElapsedTimer t;
    t.start();
    // A default-constructed QLocale follows the Hungarian default that main sets before any
    // baseline runs.
    const QLocale hu;
    const QString g = hu.groupSeparator();
    std::vector<double> v;
    v.reserve(size_t(osszegek.size()));
    for (QString s : osszegek) {
        s.remove(g);
        s.replace(u',', u'.');
        v.push_back(s.toDouble());
    }
    std::stable_sort(v.begin(), v.end());
    QStringList vissza;
    vissza.reserve(qsizetype(v.size()));
    for (double d : v)
        vissza << reports::formatNumber(d, QStringLiteral("#,0.00"));
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Set unconditionally, so a display platform named in the environment is overridden.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    QList<int> meretek;
    // Each argument is one size; text that is not a number reads as 0.
    for (int i = 1; i < argc; ++i)
        meretek << QString::fromLocal8Bit(argv[i]).toInt();
    if (meretek.isEmpty())
        meretek = {10000, 100000};
    std::printf("%8s %-6s %12s %12s %7s\n", "rows", "column", "grid ms", "baseline ms", "ratio");
    for (int n : meretek) {
        const Adat a = adat(n);
        QWidget host;
        auto* grid = new flexgrid::FlexGrid(&host);
        grid->setGeometry(0, 0, 800, 500);
        auto* mezo = new trusol::uctlTrusol(&host);
        host.resize(820, 520);
        host.show();
        grid->setRows(n + 1);
        grid->setCols(3);
        grid->setFixedRows(1);
        // Column 0 stays the fixed column and row 0 the header, so the data sit in columns 1 and
        // 2, rows 1 to n.
        grid->setFixedCols(1);
        for (int r = 1; r <= n; ++r) {
            grid->setTextMatrix(r, 1, a.nevek[r - 1]);
            grid->setTextMatrix(r, 2, a.osszegek[r - 1]);
        }
        Toltx t;
        t.LehetUjsor = false;
        t.setA_GridRef(grid);
        t.setA_UcMezoRef(mezo);
        t.OszlopLeiras(1, -1, 0, QStringLiteral("s"), 20, 0, QString(), QStringLiteral("Megnevezés"));
        // The numeric column gets two decimals and the same "#,0.00" pattern the amounts were
        // written in.
        t.OszlopLeiras(2, -1, 0, QStringLiteral("n"), 12, 2, QString(), QStringLiteral("Érték"), QString(),
                       QStringLiteral("#,0.00"));
        grid->setRedraw(true);
        app.processEvents();
        // The number sort runs on the grid the text sort has already reordered.
        for (int k : {1, 2}) {
            QElapsedTimer tm;
            tm.start();
            ToltxProba::rendez(t, qint16(k));
            app.processEvents();
            const double gms = double(tm.nsecsElapsed()) / 1e6;
            // The baseline runs after the grid timer has stopped, so its time is not part of the
            // grid's.
            const double bms = k == 1 ? alapSzoveg(a.nevek) : alapSzam(a.osszegek);
            std::printf("%8d %-6s %12.1f %12.1f %7.2f\n", n, k == 1 ? "text" : "number", gms, bms, gms / bms);
        }
    }
    return 0;
}
