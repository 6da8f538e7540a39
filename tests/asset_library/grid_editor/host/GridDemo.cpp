// A small window to try the grid editor by hand: a fresh SQLite database
// from the template, a read-only grid filled by GridFeltoltes and a
// described grid with a locked grey column and a row marked red, the
// accessories grid with "Tárolás", which stores its rows through a work
// table and shows what was stored in a read-only grid (Ctrl+right click
// exports either grid).
//
//   grid_demo [--screenshot FILE] [--export-demo]
//
// --export-demo types three accessories, stores them and exports the stored
// rows, printing the file's path instead of opening it.

#include "asset_library/ModVidroldll.h"
#include "asset_library/grid_editor/SpreadsheetMl.h"
#include "asset_library/grid_editor/Toltx.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/server/Admin.h"
#include "platform/server/Procedures.h"
#include "platform/server/WorkTable.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

// Creates demo_eszkoz and fills it with five rows. Each row binds its five values by position, in
// the column order of the create statement. Dates and amounts are given as text, and the
// connection decides how to store them. Grd1 reads these rows back ordered by leltsz.
void fillDemoTable(ado::Connection& cn)
{
    cn.execute(QStringLiteral("create table demo_eszkoz (leltsz varchar(10), megnev varchar(30), "
                              "aktdat date, brutto numeric(18,2), db int)"));
    const QList<QVariantList> rows = {
        {"A-0001", "Irodai szék", "2023-02-14", "48500.00", 6},
        {"A-0002", "Tárgyalóasztal", "2023-03-01", "215000.00", 1},
        {"A-0003", "Laptop", "2024-01-10", "389990.50", 3},
        {"A-0004", "Lézernyomtató", "2024-05-22", "129000.00", 2},
        {"A-0005", "Szerverszekrény", "2022-11-30", "1250000.00", 1},
    };
    for (const QVariantList& r : rows)
        cn.execute(QStringLiteral("insert into demo_eszkoz values (?, ?, ?, ?, ?)"), ado::positional(r));
}

// Sends a press and then a release straight to the widget with sendEvent, so the widget has
// handled both before key returns. Only digit keys carry text: the codes Qt::Key_0 to Qt::Key_9
// equal the characters '0' to '9', so Qt::Key_1 gives "1", while Return or Right carry none.
void key(QWidget* w, int k)
{
    const QString text = k >= Qt::Key_0 && k <= Qt::Key_9 ? QString(QChar(k)) : QString();
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Set before any widget exists, so every later default-locale formatting in the grids uses
    // Hungarian conventions.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    QString screenshot;
    bool exportDemo = false;
    // "--screenshot" takes the next argument as its file and is ignored when it is the last
    // argument. The index is not advanced past the file name, so that name is also tested as an
    // option; it matches neither option and is skipped.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"--screenshot" && i + 1 < argc)
            screenshot = QString::fromLocal8Bit(argv[i + 1]);
        else if (a == u"--export-demo")
            exportDemo = true;
    }

    // Holds both the settings store and the SQLite files. It is declared before the connections,
    // so it is destroyed after them and the folder is removed only once they are gone.
    QTemporaryDir folder;
    settings::setStoreFolder(folder.filePath(QStringLiteral("settings")));
    std::unique_ptr<ado::Connection> cn;
    ado::Connection master;
    try {
        // The master catalogue lives in the temporary folder. createDatabase makes "griddemo" with
        // a fresh UUID on each run. connectionTo returns a separate connection, owned by cn, which
        // is opened and installed on its own before the demo table goes in.
        master.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=master").arg(folder.path()));
        master.open();
        server::install(&master);
        server::admin::createDatabase(master, QStringLiteral("griddemo"), QStringLiteral("Bemutató Kft."),
                                      QStringLiteral("Rendszergazda"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        cn = master.connectionTo(QStringLiteral("griddemo"));
        cn->open();
        server::install(cn.get());
        fillDemoTable(*cn);
    } catch (const ado::Error& e) {
        // Any database error during setup ends the demo with its description on stderr and exit
        // code 1, before any window is built.
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    // Shared library state points at the raw connection while the window runs. It is cleared after
    // exec returns, before cn is destroyed.
    ModVidroldll::state().AktKapcsolat = cn.get();

    QWidget window;
    window.setObjectName(QStringLiteral("GridDemo"));
    window.setWindowTitle(QStringLiteral("Rácsszerkesztő – bemutató"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Csak olvasható lista (GridFeltoltes):")));
    auto* grd1 = new flexgrid::FlexGrid(&window);
    grd1->setObjectName(QStringLiteral("Grd1"));
    grd1->setFixedCols(0);
    layout->addWidget(grd1);
    layout->addWidget(new QLabel(QStringLiteral("Szerkeszthető rács, zárolt Megnevezés oszloppal, piros sorral:")));
    auto* grd2 = new flexgrid::FlexGrid(&window);
    grd2->setObjectName(QStringLiteral("Grd2"));
    layout->addWidget(grd2);
    layout->addWidget(new QLabel(QStringLiteral("Tartozékok (Enter cellánként, fejléc-kattintás, F3, Ctrl+Delete):")));
    auto* grd3 = new flexgrid::FlexGrid(&window);
    grd3->setObjectName(QStringLiteral("Grd3"));
    layout->addWidget(grd3);
    auto* tarolas = new QPushButton(QStringLiteral("Tárolás"), &window);
    tarolas->setObjectName(QStringLiteral("Tartrendben"));
    layout->addWidget(tarolas);
    layout->addWidget(new QLabel(QStringLiteral("A munkatáblába tárolt sorok (csak olvasható):")));
    auto* grd4 = new flexgrid::FlexGrid(&window);
    grd4->setObjectName(QStringLiteral("Grd4"));
    grd4->setFixedCols(0);
    layout->addWidget(grd4);
    // mezo serves Grd1, Grd2 and Grd4, and ucc serves only the accessories grid. kereso stays
    // hidden; it is handed to GridFeltoltes and to the accessories editor as Lbker.
    auto* mezo = new trusol::uctlTrusol(&window);
    mezo->setObjectName(QStringLiteral("Uc_Gm"));
    auto* ucc = new trusol::uctlTrusol(&window);
    ucc->setObjectName(QStringLiteral("Ucc_Gm1"));
    auto* kereso = new QLineEdit(&window);
    kereso->setObjectName(QStringLiteral("TxtKer"));
    kereso->hide();
    window.resize(ui::twipsToPixelsX(10500), ui::twipsToPixelsY(12000));
    window.show();

    // The four editors live in main's scope, so the handlers below that capture them by reference
    // stay valid through app.exec.
    Toltx lista;
    Toltx szerkeszto;
    Toltx tartozek;
    Toltx tarolt;
    try {
        QList<ado::Recordset> rs{cn->execute(
            QStringLiteral("select leltsz, megnev, aktdat, brutto, db from demo_eszkoz order by leltsz"))};
        QString nev = window.objectName();
        ModVidroldll::GridFeltoltes(nev, grd1, rs, lista, mezo, kereso, QStringLiteral("#,0.00"));

        const QStringList nevek = {"Irodai szék", "Tárgyalóasztal", "Laptop", "Lézernyomtató", "Szerverszekrény"};
        // Row 0 is the header, so five names need six rows. Each data row fills columns 1 to 3,
        // leaving column 0 to the row numbers (VanSorszamozas, column "Sor") and column 4 empty.
        // For r = 0 the arg call pads 1 to four digits: "A-0001".
        grd2->setRows(nevek.size() + 1);
        grd2->setCols(5);
        for (int r = 0; r < nevek.size(); ++r) {
            grd2->setTextMatrix(r + 1, 1, QStringLiteral("A-%1").arg(r + 1, 4, 10, QLatin1Char('0')));
            grd2->setTextMatrix(r + 1, 2, nevek[r]);
            grd2->setTextMatrix(r + 1, 3, QString::number(100000 * (r + 1)));
        }
        szerkeszto.Connection = cn.get();
        szerkeszto.HivoForm = &window;
        szerkeszto.setA_GridRef(grd2);
        szerkeszto.setA_UcMezoRef(mezo);
        szerkeszto.HivoProgramNev = QStringLiteral("Vidroldllproj");
        szerkeszto.VanSorszamozas = true;
        // Columns 0 and 2 pass 0 as the second argument where the others pass -1. Column 2 is the
        // one the label calls locked and the Right key below steps over.
        szerkeszto.OszlopLeiras(0, 0, 0, QStringLiteral("n"), 3, 0, QString(), QStringLiteral("Sor"));
        szerkeszto.OszlopLeiras(1, -1, 0, QStringLiteral("s"), 10, 0, QString(), QStringLiteral("Lelt.szám"));
        szerkeszto.OszlopLeiras(2, 0, 0, QStringLiteral("s"), 30, 20, QString(), QStringLiteral("Megnevezés"));
        szerkeszto.OszlopLeiras(3, -1, 0, QStringLiteral("n"), 12, 0, QString(), QStringLiteral("Érték"),
                                QStringLiteral("#,0"), QStringLiteral("#,0"));
        szerkeszto.OszlopLeiras(4, -1, 0, QStringLiteral("s"), 20, 0, QString(), QStringLiteral("Megjegyzés"));
        szerkeszto.EditKezd(true, false);
        szerkeszto.EsemenyFuthat = true;
        szerkeszto.Sorok_Kijelolese(3, 3, true, 255, false);

        // The accessories grid: seven columns and the spare row.
        grd3->setRows(2);
        // Seven columns for the seven descriptions 0 to 6; the two rows are the header and one
        // empty row.
        grd3->setCols(7);
        grd3->setFixedCols(0);
        tartozek.Connection = cn.get();
        tartozek.HivoForm = &window;
        tartozek.setA_GridRef(grd3);
        tartozek.setA_UcMezoRef(ucc);
        tartozek.Lbker = kereso;
        tartozek.LehetInsert = false;
        tartozek.HivoProgramNev = QStringLiteral("Vidroldllproj");
        tartozek.HivoFormNev = window.objectName();
        tartozek.OszlopLeiras(0, -1, 0, QStringLiteral("n"), 7, 0, QString(), QStringLiteral("Sorszám"));
        tartozek.OszlopLeiras(1, -1, 0, QStringLiteral("s"), 5, 0, QString(), QStringLiteral("M.e"));
        tartozek.OszlopLeiras(2, -1, 0, QStringLiteral("n"), 7, 0, QString(), QStringLiteral("Mennyiség"));
        tartozek.OszlopLeiras(3, -1, 0, QStringLiteral("n"), 9, 0, QString(), QStringLiteral("Érték"),
                              QStringLiteral("#,0"), QStringLiteral("#,0"));
        tartozek.OszlopLeiras(4, -1, 0, QStringLiteral("s"), 50, 30, QString(), QStringLiteral("Megnevezés"));
        tartozek.OszlopLeiras(5, -1, 0, QStringLiteral("s"), 25, 0, QString(), QStringLiteral("Gyárt_szám"));
        tartozek.OszlopLeiras(6, -1, 0, QStringLiteral("s"), 25, 0, QString(), QStringLiteral("Megjegyzés"));
        tartozek.EditKezd(true, false);
        tartozek.EsemenyFuthat = true;
        // The answer goes back through the bool reference the signal passes, so the emitting Toltx
        // sees the operator's choice once this slot returns.
        QObject::connect(&tartozek, &Toltx::SorFogTorlodni, [](const QString&, qint32 sor, bool& mehet) {
            mehet = ui::ask(QStringLiteral("Törli a(z) %1. sort?").arg(sor));
        });
        // Storing: the rows come back from the work table into the read-only grid.
        QObject::connect(&tartozek, &Toltx::IdeiglenesTarolasRendben,
                         [&](const QString& tablanev, const QString&, QString&, QString&, const QString&) {
                             // The rows are read into a recordset before the work table is dropped
                             // and the transaction committed. Only then is Grd4 filled, through
                             // the separate editor tarolt, which the export demo later exports.
                             ado::Transaction tr(*cn);
                             server::WorkTable wt(*cn, tablanev);
                             QList<ado::Recordset> rs{wt.rows()};
                             wt.drop();
                             tr.commit();
                             QString nev = window.objectName();
                             ModVidroldll::GridFeltoltes(nev, grd4, rs, tarolt, mezo, kereso);
                         });
        QObject::connect(tarolas, &QPushButton::clicked, [&] {
            // An empty result means the rows were stored; any other text is the error to show.
            const QString hiba = tartozek.GridAdatokTarolasa(QString());
            if (!hiba.isEmpty())
                ui::error(hiba);
        });
    } catch (const ado::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }

    if (exportDemo) {
        // Rows typed in the accessories grid, stored, then the stored rows exported.
        const QList<QStringList> sorok = {
            {"1", "db", "2", "1 234", "Töltő – 65 W, „gyári”", "SN-Ő-001", "Štefan hozta"},
            {"2", "db", "1", "18 900", "Dokkoló állomás", "DK-2024/17", "garancia: 2027.03.31"},
            {"3", "készl", "4", "2 500", "Kábel (USB-C, 2 m)", "", "€-ban számlázva"},
        };
        // Three typed rows plus the header and the spare row; each row list has exactly seven
        // entries, one per column 0 to 6.
        grd3->setRows(sorok.size() + 2);
        for (int r = 0; r < sorok.size(); ++r)
            for (int c = 0; c < 7; ++c)
                grd3->setTextMatrix(r + 1, c, sorok[r][c]);
        // click emits clicked at once, so storing runs here, before the event loop starts.
        tarolas->click();
        // The export names its file instead of opening it, and the demo ends.
        spreadsheetml::setMegnyito([&](const QString&, const QString& file) {
            // Called with the exported file's path: the path is printed, the loop exits with 0,
            // and true goes back to the exporter.
            std::printf("exported %s\n", qPrintable(file));
            app.exit(0);
            return true;
        });
        // Deferred by 300 ms so that the export, and the exit it triggers, run inside app.exec;
        // QCoreApplication::exit called before the loop is running has no effect.
        QTimer::singleShot(300, &window, [&] { tarolt.ExportToXML(); });
    }

    // Right passes the locked column; Down moves the highlight over the red row.
    grd2->setFocus();
    key(grd2, Qt::Key_Right);
    key(grd2, Qt::Key_Down);
    key(grd2, Qt::Key_Down);

    if (!screenshot.isEmpty()) {
        // The editor open on the accessories grid's "Érték" cell.
        grd3->setFocus();
        // Column 3 is "Érték". After 100 ms, Return opens the editor on it. 100 ms later the
        // digits 1, 2, 3 and 4 go to ucc, the accessories grid's editor. At 500 ms from the start
        // the window is grabbed.
        grd3->setCol(3);
        QTimer::singleShot(100, &window, [&] {
            key(grd3, Qt::Key_Return);
            QTimer::singleShot(100, &window, [&] {
                for (int k : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4})
                    key(ucc, k);
            });
        });
        QTimer::singleShot(500, &window, [&] {
            // The exit code tells whether the image was saved, 0 or 1, with a line on stdout
            // either way.
            const bool ok = window.grab().save(screenshot);
            std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(screenshot));
            app.exit(ok ? 0 : 1);
        });
    }
    // rc is the code passed to app.exit by the export or screenshot path, or what exec returns
    // after the window is closed.
    const int rc = app.exec();
    ModVidroldll::state().AktKapcsolat = nullptr;
    return rc;
}
