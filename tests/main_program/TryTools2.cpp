// Tries the database selection form and "K&ávészünet" as a new operator
// would, offscreen, and saves what the screen shows:
//   try_tools2 <folder for the pictures>

#include "main_program/ProcessState.h"
#include "main_program/frmfolap.h"
#include "main_program/tools/ToolForms.h"
#include "main_program/tools/frmabvalaszt.h"
#include "platform/ado/Connection.h"
#include "platform/server/Admin.h"
#include "platform/server/Procedures.h"
#include "platform/settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// Runs pending events first so the widget is laid out and painted before it is grabbed. It then
// saves the picture in mappa and prints its path so the caller can find it.
void kep(QWidget* w, const QString& mappa, const QString& nev)
{
    QApplication::processEvents();
    w->grab().save(QDir(mappa).filePath(nev));
    std::printf("%s\n", qPrintable(QDir(mappa).filePath(nev)));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to the system temporary folder.
    const QString mappa = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(mappa);
    // adat holds the SQLite database files and beallitas the settings store. QTemporaryDir removes
    // both folders when main returns.
    QTemporaryDir adat;
    QTemporaryDir beallitas;
    settings::setStoreFolder(beallitas.path());
    // The program folder is set to ../bin beside the executable.
    Vidrol::setProgramMappa(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));

    ado::Connection master;
    master.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=master").arg(adat.path()));
    master.open();
    // The template is ensured before createDatabase runs. The two databases give the selection
    // form a list to show.
    server::admin::ensureTemplate(master);
    server::admin::createDatabase(master, QStringLiteral("Konyveles2026"), QStringLiteral("Minta Kft."),
                                  QStringLiteral("Rendszergazda"), QStringLiteral("titok"));
    server::admin::createDatabase(master, QStringLiteral("Oktato"), QStringLiteral("Oktató Bt."),
                                  QStringLiteral("Rendszergazda"), QStringLiteral("titok"));
    // Stores the startup database name for the selection form, in lowercase.
    settings::save(tools::frmabvalaszt::beallitasProgram(), QStringLiteral("Startup"), QStringLiteral("Adatbazisnev"),
                   QStringLiteral("oktato"));

    Vidrol::Allapot& s = Vidrol::allapot();
    // The state owns the connection through kapcsolat, while AktKapcsolat only points into it.
    s.kapcsolat = std::make_unique<ado::Connection>();
    s.AktKapcsolat = s.kapcsolat.get();
    s.AktConstring = QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=Konyveles2026").arg(adat.path());
    s.AktNyelv = QStringLiteral("HU");
    s.AktKapcsolat->setConnectionString(s.AktConstring);
    s.AktKapcsolat->open();
    server::install(s.AktKapcsolat);

    auto* w = new tools::frmabvalaszt;
    w->show();
    kep(w, mappa, QStringLiteral("frmabvalaszt_1_lista.png"));
    QTest::mouseClick(w->cmdreszl, Qt::LeftButton);
    w->txtabname->setFocus();
    QTest::keyClicks(w->txtabname, QStringLiteral("Ujceg"));
    w->chkalap->setChecked(true);
    kep(w, mappa, QStringLiteral("frmabvalaszt_2_uj.png"));
    QTest::mouseClick(w->cmdstart, Qt::LeftButton);
    kep(w, mappa, QStringLiteral("frmabvalaszt_3_kesz.png"));
    // The space in "Ceg 2" is what the picture name marks as a bad name.
    QTest::keyClicks(w->txtabname, QStringLiteral("Ceg 2"));
    kep(w, mappa, QStringLiteral("frmabvalaszt_4_rossznev.png"));
    delete w;

    // "K&ávészünet" from the service menu of the main window, on a
    // computer without a CD drive.
    s.AktKezeloid = s.AktKapcsolat->execute(QStringLiteral("select id from x_kezelok where kod = '99'")).value(0).toString();
    // The operator fields are filled before frmfolap is built and loaded.
    s.AktKezeloNev = QStringLiteral("Rendszergazda");
    s.AktKezeloKod = QStringLiteral("99");
    auto* fo = new Vidrol::frmfolap;
    fo->betoltes();
    fo->resize(1024, 700);
    fo->show();
    QMenu* szerviz = fo->findChild<QMenu*>(QStringLiteral("mnuszerviz"));
    // If no menu has that object name, the menu picture is skipped.
    if (szerviz) {
        szerviz->popup(fo->mapToGlobal(QPoint(200, 30)));
        QApplication::processEvents();
        kep(szerviz, mappa, QStringLiteral("szerviz_menu.png"));
        szerviz->hide();
    }
    // Started before trigger, because trigger does not return while a modal box is open. The timer
    // fires inside the box's own event loop, saves the box and closes it so trigger can return.
    // The captured references stay valid because main is still waiting in trigger.
    QTimer::singleShot(300, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            kep(box, mappa, QStringLiteral("kaveszunet.png"));
            box->close();
        }
    });
    fo->menupont(QStringLiteral("mnukvszunet"))->trigger();
    delete fo;
    // Returns without app.exec; the run ends once the pictures are saved.
    return 0;
}
