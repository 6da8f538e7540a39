// Spreadsheet export benchmark: grids of 10 columns with 10 000, 50 000
// and 100 000 rows exported by ExportToXML (nothing opened afterwards),
// beside writing the same bytes with one buffered QFile write per row.
// Prints both times, their ratio and the export's time per row.
//
//   vidrol_bench_gridexport [sizes...]

#include "asset_library/grid_editor/SpreadsheetMl.h"
#include "asset_library/grid_editor/Toltx.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Writes the bytes to path in about rows equal chunks, one QFile write each, and returns the
// milliseconds taken, open and close included; returns -1 if the file cannot be opened.
double plainWrite(const QByteArray& bytes, const QString& path, int rows)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    // The chunk size is rounded up by one so the chunks cover every byte; for example, 1 000 bytes
    // over 300 rows gives a step of 4, so 250 writes. std::max keeps a rows value of zero from
    // dividing by zero.
    const qsizetype step = bytes.size() / std::max(rows, 1) + 1;
    for (qsizetype i = 0; i < bytes.size(); i += step)
        f.write(bytes.constData() + i, std::min(step, bytes.size() - i));
    f.close();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is set only when the caller chose no platform, so the widgets can be created
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 50000, 100000};

    QTemporaryDir store, runtime;
    // The settings store and XDG_RUNTIME_DIR point into temporary folders, so the export is
    // written under runtime's path, where it is read back below.
    settings::setStoreFolder(store.path());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    spreadsheetml::setMegnyito([](const QString&, const QString&) { return true; });

    std::printf("%8s %12s %12s %7s %12s\n", "rows", "export ms", "plain ms", "ratio", "export us/row");
    for (int n : sizes) {
        QWidget form;
        auto* grid = new flexgrid::FlexGrid(&form);
        // Row 0 is left out of the fill loop, so n + 1 rows hold n data rows.
        grid->setRows(n + 1);
        grid->setCols(10);
        grid->setFixedCols(0);
        Toltx gx;
        gx.HivoForm = &form;
        gx.setA_GridRef(grid);
        // Columns 1, 4 and 7 are described as "n" and filled with "r,c" text; the others are
        // described as "s" and filled with text.
        for (int c = 0; c < 10; ++c)
            gx.OszlopLeiras(qint16(c), -1, 0, c % 3 == 1 ? QStringLiteral("n") : QStringLiteral("s"), 20, 2,
                            QString(), QStringLiteral("Oszlop %1").arg(c));
        for (int r = 1; r <= n; ++r)
            for (int c = 0; c < 10; ++c)
                grid->setTextMatrix(r, c, c % 3 == 1 ? QStringLiteral("%1,%2").arg(r).arg(c)
                                                     : QStringLiteral("Érték %1 – %2").arg(r).arg(c));
        QElapsedTimer t;
        t.start();
        // Only the export itself is timed; reading the file back and the plain write come after.
        gx.ExportToXML();
        const double exportMs = double(t.nsecsElapsed()) / 1e6;
        const QString file = QDir(runtime.path()).filePath(QStringLiteral("vidrol-export/excelexp.xls"));
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        f.close();
        // The plain write gets the exported bytes split into n chunks, so the ratio compares the
        // export with writing output of the same size.
        const double plainMs = plainWrite(bytes, runtime.filePath(QStringLiteral("plain.xls")), n);
        std::printf("%8d %12.1f %12.1f %7.2f %12.2f\n", n, exportMs, plainMs, exportMs / plainMs,
                    exportMs * 1000.0 / n);
    }
    return 0;
}
