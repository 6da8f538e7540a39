/*
 * Builds and runs the main window: a background area with two centred labels, a status bar and the
 * menu bar, with every menu action recorded so menupont can find it by name and Index. After
 * login, betoltes fills in the operator's code, the title, the background picture and the labels
 * from the shared connection. Menu handlers run through parancs, which turns any exception into an
 * error box; most of them open components or tools that are given the shared connection, operator
 * id and language. Each activation of the window runs a clean-up call on the database and resets
 * the cursors.
 */
#include "frmfolap.h"

#include "EszkozKonyvtar.h"
#include "Forditas.h"
#include "MentesTorles.h"
#include "ProcessState.h"
#include "Sugo.h"
#include "tools/ToolForms.h"

#include "platform/ado/Connection.h"
#include "platform/components/Components.h"
#include "platform/components/Tallozo.h"
#include "platform/rutinok/Rutinok.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Members.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>

#include <limits>

namespace Vidrol {

namespace {

QString programNeve() { return QStringLiteral("Vidrol eszköz program"); }

// The program's icon: a small stack of boxes, drawn rather than shipped.
QIcon programIkon()
{
    // dx = s·cos 30° and dy = s·sin 30° give the slanted edges; the top, left and right faces all
    // meet at c and are filled from light to dark.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(16, 17);
    const double s = 12, dx = s * 0.866, dy = s * 0.5;
    const QPolygonF top{{c.x(), c.y() - s}, {c.x() + dx, c.y() - dy}, c, {c.x() - dx, c.y() - dy}};
    const QPolygonF left{{c.x() - dx, c.y() - dy}, c, {c.x(), c.y() + s}, {c.x() - dx, c.y() + dy}};
    const QPolygonF right{c, {c.x() + dx, c.y() - dy}, {c.x() + dx, c.y() + dy}, {c.x(), c.y() + s}};
    p.setPen(QPen(QColor(52, 78, 116), 1.2));
    p.setBrush(QColor(236, 242, 249));
    p.drawPolygon(top);
    p.setBrush(QColor(160, 184, 214));
    p.drawPolygon(left);
    p.setBrush(QColor(98, 130, 172));
    p.drawPolygon(right);
    return QIcon(pm);
}

// The operator id as the components take it; a text that is not a whole
// number of that width is refused with a clear message.
template <typename Int>
Int kezeloAzonosito(const QString& szoveg)
{
    // The text is trimmed and read as a 64-bit number, then checked against the target type:
    // "70000" passes for qint32 but is refused for qint16, whose maximum is 32767; the thrown
    // ado::Error reaches the operator through parancs.
    bool ok = false;
    const qlonglong v = szoveg.trimmed().toLongLong(&ok);
    if (!ok || v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max())
        throw ado::Error(QStringLiteral("A kezelő azonosítója (%1) nem használható ehhez a funkcióhoz.").arg(szoveg),
                         QStringLiteral("frmfolap"));
    return Int(v);
}

} // namespace

// The window's inner area: the background colour and the picture drawn
// unscaled from the top left corner.
class frmfolap::Hatter : public QWidget {
public:
    explicit Hatter(frmfolap* owner) : QWidget(owner), owner_(owner) { setObjectName(QStringLiteral("Hatter")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The window colour is painted first, so a missing picture leaves plain colour, and a
        // smaller picture leaves colour to its right and below.
        p.fillRect(rect(), palette().color(QPalette::Window));
        if (!owner_->hatterKep_.isNull())
            p.drawPixmap(0, 0, owner_->hatterKep_);
    }
    // The labels are children of this area, so their places follow its size.
    void resizeEvent(QResizeEvent*) override { owner_->cimkekIgazitasa(); }

private:
    frmfolap* owner_;
};

frmfolap::frmfolap(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmfolap"));
    setWindowTitle(programNeve());
    setWindowIcon(programIkon());
    setAttribute(Qt::WA_DeleteOnClose);

    // Background: the system's menu colour; foreground white.
    QPalette pal = palette();
    // The background comes from the application's menu palette; the menu bar and status bar get
    // the plain application palette back below, so they take neither this colour nor the white
    // text.
    pal.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    hatter_ = new Hatter(this);
    hatter_->setAutoFillBackground(false);
    setCentralWidget(hatter_);

    QFont betu(QStringLiteral("MS Sans Serif"));
    betu.setStyleHint(QFont::SansSerif);
    betu.setPointSizeF(17.25);
    betu.setBold(true);
    // The labels' text colour is the application's, read before the loop, not the window's white.
    const QColor szovegSzin = QApplication::palette().color(QPalette::WindowText);
    for (QLabel** l : {&Label1, &Label2}) {
        *l = new QLabel(hatter_);
        (*l)->setObjectName(l == &Label1 ? QStringLiteral("Label1") : QStringLiteral("Label2"));
        (*l)->setFont(betu);
        (*l)->setAlignment(Qt::AlignCenter);
        (*l)->setFrameStyle(QFrame::Box | QFrame::Plain);
        (*l)->setLineWidth(1);
        (*l)->setAutoFillBackground(false);
        (*l)->setAttribute(Qt::WA_TranslucentBackground);
        QPalette lp = (*l)->palette();
        lp.setColor(QPalette::WindowText, szovegSzin);
        (*l)->setPalette(lp);
    }

    Sb1 = new QStatusBar(this);
    Sb1->setObjectName(QStringLiteral("Sb1"));
    // Heights and sizes in this window are given in twips and converted by the ui helpers.
    Sb1->setMinimumHeight(ui::twipsToPixelsY(330));
    Sb1->setAutoFillBackground(true);
    Sb1->setPalette(QApplication::palette());
    setStatusBar(Sb1);

    menukEpitese();

    // The design size; the window opens maximised.
    resize(ui::twipsToPixelsX(11400), ui::twipsToPixelsY(7950));

    auto* figyelo = new ui::ActivationWatcher(this);
    connect(figyelo, &ui::ActivationWatcher::activated, this, &frmfolap::aktivalas);
}

frmfolap::~frmfolap() = default;

QAction* frmfolap::pont(QMenu* menu, const char* nev, const QString& felirat, int index, std::function<void()> parancsFv)
{
    // A null menu puts the action straight onto the menu bar, as for Súgó and Lekérdezések.
    QAction* a = menu ? menu->addAction(felirat) : menuBar()->addAction(felirat);
    a->setObjectName(QString::fromLatin1(nev));
    // Index 0 means no Index property; several actions share one name and are told apart only by
    // it.
    if (index > 0)
        a->setProperty("Index", index);
    // An empty function leaves the action without a handler; otherwise the handler runs through
    // parancs.
    if (parancsFv)
        connect(a, &QAction::triggered, this, [this, f = std::move(parancsFv)] { parancs(f); });
    menupontok_.append(a);
    return a;
}

void frmfolap::menukEpitese()
{
    QMenuBar* mb = menuBar();
    mb->setObjectName(QStringLiteral("menubar"));
    mb->setAutoFillBackground(true);
    mb->setPalette(QApplication::palette());

    auto almenu = [&](const char* nev, const QString& felirat) {
        QMenu* m = mb->addMenu(felirat);
        m->setObjectName(QString::fromLatin1(nev));
        // The submenu's own action gets the same name, so menupont finds it too.
        m->menuAction()->setObjectName(QString::fromLatin1(nev));
        menupontok_.append(m->menuAction());
        return m;
    };
    auto elvalaszto = [&](QMenu* m, const char* nev) {
        QAction* a = m->addSeparator();
        a->setObjectName(QString::fromLatin1(nev));
        menupontok_.append(a);
    };

    QMenu* torzs = almenu("mnutorzs", QStringLiteral("&Törzsadatok karbantartása"));
    // All eight share the name mnutorzs1; each passes its Index to mnutorzs1_Click.
    pont(torzs, "mnutorzs1", QStringLiteral("Általános törzsek"), 1, [this] { mnutorzs1_Click(1); });
    pont(torzs, "mnutorzs1", QStringLiteral("Vidrol eszközök"), 2, [this] { mnutorzs1_Click(2); });
    pont(torzs, "mnutorzs1", QStringLiteral("Vidrol eszköz lekérdezések"), 3, [this] { mnutorzs1_Click(3); });
    pont(torzs, "mnutorzs1", QStringLiteral("ÉCS elszámolás"), 4, [this] { mnutorzs1_Click(4); });
    pont(torzs, "mnutorzs1", QStringLiteral("Utolsó Écs elszámolás Storno"), 5, [this] { mnutorzs1_Click(5); });
    pont(torzs, "mnutorzs1", QStringLiteral("Év zárása"), 6, [this] { mnutorzs1_Click(6); });
    pont(torzs, "mnutorzs1", QStringLiteral("Konverzió"), 7, [this] { mnutorzs1_Click(7); });
    pont(torzs, "mnutorzs1", QStringLiteral("Költségfelosztás"), 8, [this] { mnutorzs1_Click(8); });

    QMenu* szerviz = almenu("mnuszerviz", QStringLiteral("Szer&víz"));
    pont(szerviz, "mnument", QStringLiteral("&Mentés/visszatöltés"), 0, [this] { mentesVisszatoltes(this); });
    elvalaszto(szerviz, "mnusep0");
    pont(szerviz, "mnubeall", QStringLiteral("&Kezelöi jogosultságok beállítása"), 1, [this] { mnubeall_Click(); });
    pont(szerviz, "mnunyomt", QStringLiteral("&NyomtatóBeállítás"), 3, [this] { eszkoz(QStringLiteral("frmprinter"), true); });
    elvalaszto(szerviz, "mnusep2");
    // No handler: the item is shown but does nothing.
    pont(szerviz, "mnufokfelad", QStringLiteral("&Főkönyvi feladás"), 0, {});
    elvalaszto(szerviz, "sep7");
    pont(szerviz, "mnukonv", QStringLiteral("&Adatkonverzió régebbi programból"), 0,
         [this] { eszkoz(QStringLiteral("frmkonv"), false); });
    pont(szerviz, "mnukonvex", QStringLiteral("Ügyféltörzs konverzió E&xcelből"), 0,
         [this] { eszkoz(QStringLiteral("frmExcelImport"), true); });
    elvalaszto(szerviz, "mnusep3");
    pont(szerviz, "mnudorkuldGUI", QStringLiteral("&Mentés küldése Interneten át"), 0,
         [this] { components::factories().dorKuldGUI(this); });
    pont(szerviz, "mnuIP", QStringLiteral("&A számítógép IP címe"), 0, [this] { mnuIP_Click(); });
    pont(szerviz, "mnukvszunet", QStringLiteral("K&ávészünet"), 0, [this] { eszkozRutin(QStringLiteral("OpenCdDoor")); });
    pont(szerviz, "mnumanip", QStringLiteral("&Adatmanipuláció"), 0, [this] { mnumanip_Click(); });
    pont(szerviz, "mnutorol", QStringLiteral("&Minden adat törlése"), 0, [this] { mindenAdatTorlese(this); });

    pont(nullptr, "mnusugo", QStringLiteral("&Súgó"), 0, [this] { sugo(this); });
    pont(nullptr, "mnulekerd", QStringLiteral("Lekérdezések"), 0, [this] { torzsKarbantarto(QStringLiteral("ALTLEK")); });

    QMenu* egyeb = almenu("mnuexit", QStringLiteral("&Egyéb"));
    pont(egyeb, "mnuexit1", QStringLiteral("Új adatbázis létrehozása"), 1, [this] { eszkoz(QStringLiteral("UjadatB"), true); });
    pont(egyeb, "mnuexit1", QStringLiteral("Kilépés"), 2, [this] { close(); });
}

QAction* frmfolap::menupont(const QString& nev, int index) const
{
    for (QAction* a : menupontok_) {
        // Names are compared without case; index 0 takes the first action of that name, and
        // nullptr comes back when nothing matches.
        if (a->objectName().compare(nev, Qt::CaseInsensitive) != 0)
            continue;
        if (index == 0 || a->property("Index").toInt() == index)
            return a;
    }
    return nullptr;
}

void frmfolap::betoltes()
{
    Allapot& s = allapot();
    // Precondition: AktKapcsolat points to a usable connection.
    ado::Connection& cn = *s.AktKapcsolat;

    components::Tallozo::folyamatPeldany().setJelzobetu(QStringLiteral("T"));

    bool szam = false;
    // The id goes to the query as a number when the whole text parses as one, otherwise as the
    // text itself; when no row comes back, AktKezeloKod keeps its previous value.
    const qlonglong id = s.AktKezeloid.toLongLong(&szam);
    ado::Recordset rs = cn.execute(QStringLiteral("select kod from x_kezelok where id = ?"),
                                   ado::positional({szam ? QVariant(id) : QVariant(s.AktKezeloid)}));
    if (!rs.eof()) {
        rs.moveFirst();
        s.AktKezeloKod = rs.value(0).toString();
    }
    // The mnubeall action exists from menukEpitese, which the constructor runs, so this lookup
    // finds it.
    menupont(QStringLiteral("mnubeall"))->setEnabled(components::jogKezeloKod(s.AktKezeloKod));

    gepnevfelirat(this);
    FeliratReszek r;
    // The title is rebuilt from the current one, after gepnevfelirat has been applied, with the
    // server, database and operator name added.
    r.elsoResz = windowTitle();
    r.kiszolgalo = cn.providerProperty(QStringLiteral("Data Source")).toString();
    r.adatbazis = cn.providerProperty(QStringLiteral("Initial Catalog")).toString();
    r.kezeloNev = s.AktKezeloNev;
    setWindowTitle(foablakFelirat(r));

    // From here a failing step is skipped.
    try {
        const QScreen* kepernyo = screen() ? screen() : QGuiApplication::primaryScreen();
        // The file name joins the screen's width and height: a 1920 by 1080 screen looks for
        // Bitmaps/19201080.jpg under the program folder, and a missing or unreadable file clears
        // the picture.
        const QString fajl = kepernyo ? hatterKepFajl(kepernyo->size()) : QString();
        QPixmap kep;
        if (!fajl.isEmpty() && QFile::exists(fajl) && kep.load(fajl))
            hatterKep_ = kep;
        else
            hatterKep_ = QPixmap();
        hatter_->update();
    } catch (...) {
    }
    try {
        Label1->setText(cn.providerProperty(QStringLiteral("Initial Catalog")).toString());
        // Both labels show the database name.
        Label2->setText(Label1->text());
    } catch (...) {
    }
}

void frmfolap::megjelenites()
{
    // Without a window manager "maximised" is only a hint: take the screen.
    if (const QScreen* k = QGuiApplication::primaryScreen())
        setGeometry(k->availableGeometry());
    showMaximized();
    raise();
    activateWindow();
}

QString frmfolap::hatterKepFajl(const QSize& kepernyo)
{
    return QDir(programMappa()).filePath(
        QStringLiteral("Bitmaps/%1%2.jpg").arg(kepernyo.width()).arg(kepernyo.height()));
}

void frmfolap::aktivalas()
{
    try {
        // The procedure runs only on an open connection, and any exception it throws is swallowed,
        // so activation always goes on to reset the cursors and emit aktivalva.
        if (ado::Connection* cn = allapot().AktKapcsolat; cn && cn->isOpen())
            cn->call(QStringLiteral("e_regitempektorlese"));
    } catch (...) {
    }
    unsetCursor();
    ui::restoreAllOverrideCursors();
    emit aktivalva();
}

void frmfolap::resizeEvent(QResizeEvent* ev)
{
    QMainWindow::resizeEvent(ev);
    cimkekIgazitasa();
}

void frmfolap::cimkekIgazitasa()
{
    // Returns while the labels or the area are not yet made.
    if (!Label1 || !hatter_)
        return;
    const int szel = hatter_->width() - ui::twipsToPixelsX(15);
    const int mag = ui::twipsToPixelsY(465);
    // Label1 sits near the top and Label2 near the bottom, both as wide as the area less a small
    // margin; qMax keeps the width and top at 0 or more when the area is smaller than a label.
    Label1->setGeometry(0, ui::twipsToPixelsY(45), qMax(0, szel), mag);
    // The inner area already stops above the status bar.
    Label2->setGeometry(0, qMax(0, hatter_->height() - mag - ui::twipsToPixelsY(30)), qMax(0, szel), mag);
}

void frmfolap::parancs(const std::function<void()>& f)
{
    QString hiba;
    try {
        f();
        return;
    } catch (...) {
        // Any exception becomes the description that ui::currentErrorDescription gives; cursors
        // left busy by the command are restored before the box is shown.
        hiba = ui::currentErrorDescription();
    }
    ui::restoreAllOverrideCursors();
    ui::Message m;
    m.title = QStringLiteral("Hiba történt");
    m.text = hiba;
    m.icon = QMessageBox::Critical;
    ui::show(m, this);
}

void frmfolap::mnutorzs1_Click(int index)
{
    // Indexed by the menu Index: slots 0 and 1 are never read, since 1 opens the maintenance in
    // ALTTORZS mode and anything outside 1..8 does nothing.
    static const char* const formok[] = {nullptr,     nullptr,   "Vidroltorzs", "VidrolTorzsLek", "Ecsszamitas",
                                         "UtEcsStorno", "EvZaras", "Konverzio",   "Ktgoszt"};
    if (index == 1) {
        torzsKarbantarto(QStringLiteral("ALTTORZS"));
        return;
    }
    if (index >= 2 && index <= 8)
        konyvtarForm(QString::fromLatin1(formok[index]));
}

void frmfolap::konyvtarForm(const QString& formNev)
{
    const Allapot& s = allapot();
    // The library takes the operator id as a 32-bit value; a fresh library is made on each call
    // and lives only for that call.
    const qint32 kezelo = kezeloAzonosito<qint32>(s.AktKezeloid);
    std::unique_ptr<EszkozKonyvtar> konyvtar = ujEszkozKonyvtar();
    konyvtar->setConnection(s.AktKapcsolat);
    konyvtar->setKezeloid(kezelo);
    konyvtar->setNyelv(s.AktNyelv);
    QVariant tag = QStringLiteral("show");
    // A false Show result is taken as "no form of that name" and reported with the name.
    if (!konyvtar->Show(formNev, QString(), &tag, 1))
        ui::show(ui::Message{QStringLiteral("Hiba!"), QStringLiteral("Nincs ilyen nevü Form! (") + formNev + QStringLiteral(")"),
                             QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::NoButton},
                 this);
}

void frmfolap::torzsKarbantarto(const QString& mod)
{
    const Allapot& s = allapot();
    // This component takes the id as 16 bits, so ids above 32767 are refused here even though
    // konyvtarForm accepts them.
    const qint16 kezelo = kezeloAzonosito<qint16>(s.AktKezeloid);
    // Created once and reused; the mode, connection, operator and language are set again on every
    // call.
    if (!torzs_)
        torzs_ = components::factories().torzsKarbantarto();
    torzs_->setMod(mod);
    torzs_->setConnection(s.AktKapcsolat);
    torzs_->setKezeloid(kezelo);
    torzs_->setNyelv(s.AktNyelv);
    torzs_->Megjelenit();
}

void frmfolap::mnubeall_Click()
{
    const Allapot& s = allapot();
    // A new component is made on every click and replaces the one held before.
    jogosultsag_ = components::factories().kezeloJogosultsag();
    jogosultsag_->setConnection(s.AktKapcsolat);
    jogosultsag_->setNyelv(s.AktNyelv);
    jogosultsag_->Megjelenit();
}

void frmfolap::mnumanip_Click()
{
    // The component lives only until this method returns.
    std::unique_ptr<components::Adatmanipulacio> manip = components::factories().adatmanipulacio();
    manip->setConnection(allapot().AktKapcsolat);
    manip->Megjelenit();
}

void frmfolap::mnuIP_Click()
{
    // Created on first use and kept for later clicks.
    if (!rutinok_)
        rutinok_ = gelvora::create();
    ui::Message m;
    m.title = QStringLiteral("A számítógép IP címe");
    m.text = rutinok_->IPCim();
    m.icon = QMessageBox::Information;
    ui::show(m, this);
}

void frmfolap::eszkoz(const QString& nev, bool modalis)
{
    // Names without a tool get the standard not-available text.
    if (!tools::hasTool(nev)) {
        ui::info(tools::notAvailableText(nev), QStringLiteral("Üzenet"), this);
        return;
    }
    if (!modalis) {
        // One conversion window at a time; it keeps the program running
        // after the main window has closed, so it has no parent.
        if (!frmkonv_) {
            // WA_DeleteOnClose frees the window when the operator closes it.
            frmkonv_ = tools::createTool(nev, nullptr);
            frmkonv_->setAttribute(Qt::WA_DeleteOnClose);
        }
        frmkonv_->show();
        frmkonv_->raise();
        frmkonv_->activateWindow();
        return;
    }
    // Modal tools get this window as their parent.
    tools::showModal(tools::createTool(nev, this));
}

void frmfolap::eszkozRutin(const QString& nev)
{
    // A routine that cannot run gets the same not-available message as a missing tool.
    if (!tools::runRoutine(nev))
        ui::info(tools::notAvailableText(nev), QStringLiteral("Üzenet"), this);
}

} // namespace Vidrol
