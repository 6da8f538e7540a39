/*
 * Builds and runs the register form for asset movements. The constructor lays out every control in
 * twips, then hands the value fields, code searches, descriptive tab and accessories tab to their
 * own binders. Megmutat opens the form over a given asset. aktivalas decides from t_vidrol whether
 * that asset may be changed, and it runs again whenever the window is reactivated after another
 * library form. An event filter routes every tab change through fokuszFulsavra, which first moves
 * the focus off the current page, so a field check that keeps the focus also keeps the tab. The
 * flags meghivva_, csakOlvashato_ and masikFormAktiv_ tie these paths together.
 */
#include "VidrolTorzs.h"

#include "platform/ui/FixedBorder.h"

#include "ErtekMezok.h"
#include "KodKeresesek.h"
#include "LeiroAdatok.h"
#include "Tartozekok.h"

#include "asset_library/ModVidroldll.h"
#include "asset_library/grid_editor/Toltx.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dates.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

VIDROL_REGISTER_FORM(VidrolTorzs);

namespace {

// Height of the tab strip: controls on the tab control are placed from the
// control's top edge, the pages start below the strip.
constexpr int kFulSav = 330;
// Default field height in twips, used by hely and fulHely.
constexpr int kMezoMagassag = 285;

// The design's face, then faces that stand in where it is missing, the
// narrower ones last (the design's face is a narrow bitmap face).
QFont betu(const char* csalad, double meret, bool felkover)
{
    QFont f;
    // The requested face comes first, and the fallbacks follow from widest to narrowest.
    f.setFamilies({QString::fromLatin1(csalad), QStringLiteral("Arial"), QStringLiteral("Helvetica"),
                   QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Arial Narrow")});
    f.setPointSizeF(meret);
    f.setBold(felkover);
    return f;
}

// For captions: the first of those faces in which every caption fits the
// design width (in pixels), else the narrowest. Each face is measured as
// the font system resolves it alone: the first name always resolves to
// some face, so a list would never reach the later ones.
QFont betu(const char* csalad, double meret, bool felkover, const QStringList& feliratok, int szelesseg)
{
    const QFont lista = betu(csalad, meret, felkover);
    QFont legkeskenyebb;
    int legkisebb = -1;
    // Returns the first face in which the widest caption fits. Example with a 72 px width and
    // needs of 80, 75 and 70: the third face is returned. If every face is too wide, the narrowest
    // one seen is used.
    for (const QString& csal : lista.families()) {
        QFont f = lista;
        f.setFamilies({csal});
        const QFontMetrics fm(f);
        int kell = 0;
        for (const QString& t : feliratok)
            kell = qMax(kell, fm.horizontalAdvance(t));
        if (kell <= szelesseg)
            return f;
        if (legkisebb < 0 || kell < legkisebb) {
            legkisebb = kell;
            legkeskenyebb = f;
        }
    }
    // The unmeasured list is returned only when it has no face at all.
    return legkisebb < 0 ? lista : legkeskenyebb;
}

// A caption's label takes its face once it has its design width.
void illeszt(QLabel* l, const char* csalad, double meret, const QStringList& feliratok = {})
{
    // contentsRect already has the width set by hely, which is why fitting runs at the end of
    // felepites, after placement.
    l->setFont(betu(csalad, meret, l->font().bold(), feliratok.isEmpty() ? QStringList{l->text()} : feliratok,
                    l->contentsRect().width()));
}

void hely(QWidget* w, int left, int top, int width, int height = kMezoMagassag)
{
    ui::setGeometryTwips(w, left, top, width, height);
}

// A page of the tab control: places are given from the control's top.
void fulHely(QWidget* w, int left, int top, int width, int height = kMezoMagassag)
{
    // The strip height is subtracted, so design coordinates measured from the tab control's top
    // land correctly on a page.
    ui::setGeometryTwips(w, left, top - kFulSav, width, height);
}

} // namespace

VidrolTorzs::VidrolTorzs(QWidget* parent) : LibForm(parent)
{
    setObjectName(QStringLiteral("VidrolTorzs"));
    setWindowTitle(QStringLiteral("Vidrol eszközök állományváltozásai"));
    ui::setFixedBorder(this);
    ui::setWithoutMinimise(this);
    felepites();
    bekotes();
    ertekMezok_ = ErtekMezokBekotese(this, {[this] { return aktBtip_; }, [this] { return aktBtoElojel_; },
                                            [this] { return csakOlvashato_; }});
    KodKeresesekBekotese(this, &ellenorzesAtugras_);
    leiro_ = leiro::bekot(this, {[this] { return csakOlvashato_; }, {}});
    tartozek_ = tartozek::bekot(this, {[this] { return csakOlvashato_; }, {}});
    enableKeyPreview();
    visszateresFigyelese();
    fulValtasFigyelese();
    betoltes();
}

VidrolTorzs::~VidrolTorzs() = default;

void VidrolTorzs::felepites()
{
    // The form's own place and size, in twips like every placement below.
    ui::setGeometryTwips(this, 2790, 2430, 14145, 7245);

    // Captions take their face at the end, in their design widths.
    QList<QLabel*> feliratosak;
    // Captions are right-aligned and collected, so their font can be fitted once all widths are
    // known.
    auto cimke = [&feliratosak](QWidget* szulo, const char* nev, const QString& szoveg, bool felkover = false) {
        auto* l = new QLabel(szoveg, szulo);
        l->setObjectName(QString::fromLatin1(nev));
        l->setFont(betu("MS Sans Serif", 8.25, felkover));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        feliratosak.append(l);
        return l;
    };
    auto infoCimke = [](QWidget* szulo, const char* nev) {
        auto* l = new QLabel(szulo);
        l->setObjectName(QString::fromLatin1(nev));
        l->setFont(betu("Courier New", 9.75, false));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        l->setPalette(p);
        return l;
    };
    // Every field uses a decimal comma. Number fields ("n") and untyped fields get alignment code
    // 1; the others keep the field's default.
    auto mezo = [](QWidget* szulo, const char* nev, const char* tipus, int hossz, const char* bformat = "",
                   const char* kformat = "", const char* szoveg = "") {
        auto* f = new trusol::uctlTrusol(szulo);
        f->setObjectName(QString::fromLatin1(nev));
        f->setTiz(QStringLiteral(","));
        f->setU_tipus(QString::fromLatin1(tipus));
        f->setU_hossz(qint16(hossz));
        f->setU_bformat(QString::fromLatin1(bformat));
        f->setU_kformat(QString::fromLatin1(kformat));
        if (QString::fromLatin1(tipus) == QLatin1String("n") || QString::fromLatin1(tipus).isEmpty())
            f->setAlignmentCode(1);
        f->setText(QString::fromUtf8(szoveg));
        return f;
    };
    auto gomb = [](QWidget* szulo, const char* nev, const QString& szoveg) {
        auto* b = new QPushButton(szoveg, szulo);
        b->setObjectName(QString::fromLatin1(nev));
        b->setFont(betu("MS Sans Serif", 9.75, true));
        // Buttons are never default, so Enter in a field cannot click one.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };

    // Header, in tab order.
    Label1 = cimke(this, "Label1", QStringLiteral("Mozgásnem:"));
    hely(Label1, 45, 45, 900);
    Uc_Mn = mezo(this, "Uc_Mn", "s", 2);
    hely(Uc_Mn, 990, 45, 375);
    Lb_Mnem = infoCimke(this, "Lb_Mnem");
    hely(Lb_Mnem, 1410, 45, 2880);
    Label2 = cimke(this, "Label2", QStringLiteral("Biz.szám:"));
    hely(Label2, 4320, 45, 810);
    Uc_Bizsz = mezo(this, "Uc_Bizsz", "s", 50);
    hely(Uc_Bizsz, 5175, 45, 6120);
    Label3 = cimke(this, "Label3", QStringLiteral("Megjegyzés:"));
    hely(Label3, 45, 405, 900);
    Uc_Megj = mezo(this, "Uc_Megj", "s", 50);
    hely(Uc_Megj, 990, 405, 6120);
    Label4 = cimke(this, "Label4", QStringLiteral("Dátum:"));
    hely(Label4, 7920, 405, 1980);
    Uc_Datum = mezo(this, "Uc_Datum", "d", 0);
    hely(Uc_Datum, 9945, 405, 1320);
    Lb_Menny = cimke(this, "Lb_Menny", QStringLiteral("Mennyiség:"));
    hely(Lb_Menny, 8640, 855, 900);
    Uc_Menny0 = mezo(this, "Uc_Menny0", "n", 7, "#0", "#0", "0");
    hely(Uc_Menny0, 9585, 855, 960);
    // The header quantity and its caption start hidden.
    Lb_Menny->hide();
    Uc_Menny0->hide();
    Lb_Raktar = cimke(this, "Lb_Raktar", QStringLiteral("Raktár:"));
    hely(Lb_Raktar, 45, 855, 900);
    Uc_Raktar0 = mezo(this, "Uc_Raktar0", "s", 4);
    hely(Uc_Raktar0, 990, 855, 600);
    Lb_Termek_0 = cimke(this, "Lb_Termek_0", QStringLiteral("Termékszám:"));
    hely(Lb_Termek_0, 1710, 855, 1395);
    Uc_Termek = mezo(this, "Uc_Termek", "s", 15);
    hely(Uc_Termek, 3150, 855, 1920);
    Lb_Termek_1 = infoCimke(this, "Lb_Termek_1");
    hely(Lb_Termek_1, 5115, 855, 4380);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);
    hely(Frame1, 90, 1170, 14010, 600);
    Lb_Leltsz = cimke(Frame1, "Lb_Leltsz", QStringLiteral("Leltári szám:"), true);
    hely(Lb_Leltsz, 45, 180, 1035);
    Uc_Leltsz = mezo(Frame1, "Uc_Leltsz", "s", 15);
    hely(Uc_Leltsz, 1125, 180, 1920);
    Label5 = cimke(Frame1, "Label5", QStringLiteral("Megnevezés:"), true);
    hely(Label5, 3150, 180, 1395);
    Uc_Nev = mezo(Frame1, "Uc_Nev", "s", 50);
    hely(Uc_Nev, 4590, 180, 6120);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setFont(betu("MS Sans Serif", 8.25, false));
    SSTab1->tabBar()->setExpanding(true);
    SSTab1->tabBar()->setUsesScrollButtons(false);
    hely(SSTab1, 90, 1755, 14010, 5460);
    const QString feliratok[] = {QStringLiteral("Vidrol eszközök (1)"), QStringLiteral("Épület adatai"),
                                 QStringLiteral("Gép adatai"), QStringLiteral("Immaterális javak adatai"),
                                 QStringLiteral("Tartozékok adatai (3)")};
    // Pages 0 to 4 are created without a parent; addTab reparents them. Indices 1 and 4 are the
    // pages Tartozekok guards.
    QWidget* lap[5];
    for (int i = 0; i < 5; ++i) {
        lap[i] = new QWidget;
        lap[i]->setObjectName(QStringLiteral("SSTab1Lap%1").arg(i));
        SSTab1->addTab(lap[i], feliratok[i]);
    }

    // Tab 0: the bound fields in tab order, each with its label.
    QWidget* t0 = lap[0];
    struct Kotott {
        const char* nev;
        const char* tipus;
        int hossz;
        const char* bformat;
        const char* kformat;
        const char* szoveg;
        int left, top, width;
    };
    // The rows are created in this order, which gives the fields' default tab order. Every name
    // starts with "Uc_", so kotottMezok and kotottMezo treat these fields as the bound ones.
    const Kotott kotottak[] = {
        {"Uc_Meret", "s", 50, "", "", "", 900, 540, 6120},
        {"Uc_Jegyzszam", "s", 15, "", "", "", 2250, 990, 1920},
        {"Uc_Fsz", "s", 8, "", "", "", 2250, 1395, 1080},
        {"Uc_EcsFsz", "s", 8, "", "", "", 2250, 1755, 1080},
        {"Uc_KtgFsz", "s", 8, "", "", "", 2250, 2115, 1080},
        {"Uc_FcKt_elhat", "s", 8, "", "", "", 2250, 2475, 1080},
        {"Uc_Szervezet", "s", 5, "", "", "", 2250, 2880, 720},
        {"Uc_Munkaszam", "s", 11, "", "", "", 2250, 3285, 1440},
        {"Uc_Raktar", "s", 4, "", "", "", 2250, 3645, 600},
        {"Uc_Dzm", "s", 11, "", "", "", 2250, 4050, 1440},
        {"Uc_Egyeb", "s", 50, "", "", "", 2250, 4455, 2340},
        {"Uc_Menny", "n", 7, "#,0", "#,0", "0", 7560, 990, 1200},
        {"Uc_Brutto", "", 0, "#,0", "#,0", "0", 5625, 1755, 1680},
        {"Uc_Fsz_Esz", "s", 8, "", "", "", 7560, 1755, 1080},
        {"Uc_Brutto_egyeb", "", 0, "#,0", "#,0", "0", 9135, 1755, 1680},
        {"Uc_Fejltart", "", 0, "#,0", "#,0", "0", 5625, 2205, 1680},
        {"Uc_Maradvany", "", 0, "#,0", "#,0", "0", 5625, 2565, 1680},
        {"Uc_Leirmod", "s", 1, "", "", "", 5625, 2925, 240},
        {"Uc_Fck_Tamogatas", "", 0, "#,0", "#,0", "0", 5625, 3285, 1680},
        {"Uc_Fckt_arbev", "s", 8, "", "", "", 8325, 3285, 1080},
        {"Uc_tamogatasi_arany", "n", 5, "#0.0", "#0.0", "0,0", 10080, 3285, 720},
        {"Uc_Ecskulcs", "n", 5, "#0.0", "#0.0", "0,0", 6570, 4095, 720},
        {"Uc_Adokulcs", "n", 5, "#0.0", "#0.0", "0,0", 8325, 4095, 720},
        {"Uc_Egyebkulcs", "n", 5, "#0.0", "#0.0", "0,0", 10080, 4050, 720},
        {"Uc_Ecs", "", 0, "#,0", "#,0", "0", 5625, 4545, 1680},
        {"Uc_Ecsado", "", 0, "#,0", "#,0", "0", 7380, 4545, 1680},
        {"Uc_Ecsegyeb", "", 0, "#,0", "#,0", "0", 9135, 4545, 1680},
        {"Uc_Ecs_esz", "s", 8, "", "", "", 6210, 4950, 1080},
    };
    for (const Kotott& k : kotottak) {
        trusol::uctlTrusol* f = mezo(t0, k.nev, k.tipus, k.hossz, k.bformat, k.kformat, k.szoveg);
        fulHely(f, k.left, k.top, k.width);
    }

    // Labels of tab 0: left of their field, or above it as a column head.
    struct Felirat {
        const char* nev;
        const char* szoveg;
        int left, top, width;
        bool felkover;
        bool jobbra;
    };
    // Labels with jobbra false are centred column heads above their fields; the others stand
    // right-aligned to the left of their field.
    const Felirat feliratok0[] = {
        {"Label6", "Méret:", 90, 540, 765, false, true},
        {"Label7", "Jegyzékszám:", 90, 990, 2115, false, true},
        {"Label8", "Főkönyvi szám:", 90, 1395, 2115, true, true},
        {"Label10", "Écs. fők.szám:", 90, 1755, 2115, true, true},
        {"Label11", "Költségszámla:", 90, 2115, 2115, true, true},
        {"Label23", "Átvezet számla:", 90, 2475, 2115, true, true},
        {"Label12", "Szervezet:", 90, 2880, 2115, false, true},
        {"Label13", "Munkaszám:", 90, 3285, 2115, false, true},
        {"Label14", "Raktár:", 90, 3645, 2115, false, true},
        {"Label15", "Dolgozó:", 90, 4050, 2115, false, true},
        {"Lb_Termek_2", "Egyéb:", 90, 4455, 2115, false, true},
        {"Label16", "Mennyiség:", 6300, 990, 1215, false, true},
        {"Label17", "Bruttó érték", 5625, 1485, 1680, false, false},
        {"Label9", "Ellenszámla", 7560, 1485, 1080, false, false},
        {"Label28", "Egyéb bruttó", 9135, 1485, 1680, false, false},
        {"Label18", "Ebből fejlesztési tartalék:", 3420, 2205, 2160, false, true},
        {"Label19", "Ebből maradvány:", 3420, 2565, 2160, false, true},
        {"Label20", "Leírási mód:", 3420, 2925, 2160, false, true},
        {"Label29", "Fck támogatás:", 3420, 3285, 2160, false, true},
        {"Label30", "Fck bev.szla:", 7335, 3285, 945, false, true},
        {"Label31", "Tám. %:", 9405, 3285, 630, false, true},
        {"Label25", "Számvitelhez", 5625, 3690, 1680, false, false},
        {"Label26", "Adóhoz", 7380, 3690, 1680, false, false},
        {"Label27", "Egyéb", 9135, 3690, 1680, false, false},
        {"Label21", "Écs.kulcs:", 4815, 4095, 1710, false, true},
        {"Label24", "Halm.Écs:", 4815, 4545, 765, false, true},
        {"Label22", "Ellenszámla:", 4815, 4950, 1350, false, true},
    };
    for (const Felirat& f : feliratok0) {
        QLabel* l = cimke(t0, f.nev, QString::fromUtf8(f.szoveg), f.felkover);
        if (!f.jobbra)
            l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        fulHely(l, f.left, f.top, f.width, 240);
    }
    // This label was created by the loop, so it is looked up again to fill the member.
    Lb_Termek_2 = t0->findChild<QLabel*>(QStringLiteral("Lb_Termek_2"));
    Lb_Leirmod = infoCimke(t0, "Lb_Leirmod");
    fulHely(Lb_Leirmod, 5910, 2925, 3330);

    const struct {
        int left, top, width, height;
    } keretek[] = {{5445, 1440, 5595, 690}, {4770, 3645, 6225, 330}, {4770, 3960, 6225, 1410}};
    for (const auto& k : keretek) {
        auto* r = new QFrame(t0);
        r->setFrameShape(QFrame::Box);
        r->setLineWidth(2);
        // The boxes let mouse events through and are lowered, so they draw behind the fields and
        // never take a click.
        r->setAttribute(Qt::WA_TransparentForMouseEvents);
        fulHely(r, k.left, k.top, k.width, k.height);
        r->lower();
    }

    Command1 = gomb(t0, "Command1", QStringLiteral("Rendben"));
    fulHely(Command1, 90, 4905, 2445, 465);
    Command2 = gomb(t0, "Command2", QStringLiteral("Bizonylat"));
    fulHely(Command2, 2655, 4905, 1905, 465);
    Command2->setEnabled(false);

    // Tab 1: the descriptive rows are built in Pic1 from its templates.
    QWidget* t1 = lap[1];
    Pic1 = new QFrame(t1);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    static_cast<QFrame*>(Pic1)->setFrameShape(QFrame::StyledPanel);
    Pic1->setFocusPolicy(Qt::TabFocus);
    fulHely(Pic1, 90, 405, 13515, 4515);
    VScroll1 = new QScrollBar(Qt::Vertical, t1);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    // The range stays 0 to 0 until rows are built in Pic1.
    VScroll1->setPageStep(10);
    VScroll1->setMinimum(0);
    VScroll1->setMaximum(0);
    fulHely(VScroll1, 13635, 405, 285, 4560);
    // Labx_0 and Ucc_mx_0 are named as member 0 of the control arrays "Labx" and "Ucc_mx". They
    // are the hidden templates that vezerlotomb::betolt copies, a label and an input field being
    // the two types it can copy.
    Labx_0 = new QLabel(Pic1);
    Labx_0->setObjectName(QStringLiteral("Labx_0"));
    Labx_0->setFont(betu("MS Sans Serif", 9.75, false));
    Labx_0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hely(Labx_0, 45, 45, 2085, 240);
    Labx_0->hide();
    Ucc_mx_0 = mezo(Pic1, "Ucc_mx_0", "", 0, "", "", "0,00");
    Ucc_mx_0->setU_automeret(true);
    hely(Ucc_mx_0, 2160, 0, 1560);
    Ucc_mx_0->hide();
    Leirrendben = gomb(t1, "Leirrendben", QStringLiteral("Rendben"));
    fulHely(Leirrendben, 90, 4995, 13515, 375);

    // Tab 4: the accessories grid.
    QWidget* t4 = lap[4];
    Grd1 = new flexgrid::FlexGrid(t4);
    Grd1->setObjectName(QStringLiteral("Grd1"));
    // No fixed column: "Sorszám" is a stored number, edited like the rest.
    Grd1->setFixedCols(0);
    fulHely(Grd1, 90, 360, 13830, 4560);
    // Hidden cell editor, found by name by Tartozekok and given to its grid controller. TxtKer is
    // the hidden search box handed over the same way.
    Ucc_Gm1 = mezo(t4, "Ucc_Gm1", "", 0, "", "", "0,00");
    Ucc_Gm1->hide();
    TxtKer = new QLineEdit(t4);
    TxtKer->setObjectName(QStringLiteral("TxtKer"));
    TxtKer->setFrame(false);
    TxtKer->setFont(betu("Courier New", 9.75, false));
    TxtKer->hide();
    Cb1 = new QComboBox(t4);
    Cb1->setObjectName(QStringLiteral("Cb1"));
    Cb1->hide();
    Tartrendben = gomb(t4, "Tartrendben", QStringLiteral("Rendben"));
    fulHely(Tartrendben, 90, 4995, 13785, 375);

    // Runs last, after every caption has its geometry; Label4 is fitted against both of its date
    // captions.
    for (QLabel* l : feliratosak)
        illeszt(l, "MS Sans Serif", 8.25,
                // The date's caption of an activation is the longer one.
                l == Label4 ? QStringList{Label4->text(), QStringLiteral("Aktiválás dátuma:")} : QStringList{});

}

void VidrolTorzs::betoltes()
{
    // Tabs 1 to 3 start hidden and the whole tab control disabled; aktivalas enables it only for a
    // form opened over an asset.
    for (int i : {1, 2, 3})
        fulMutatasa(i, false);
    SSTab1->setEnabled(false);
    mentettBtip_.clear();
    ModVidroldll::FormHelyVisszaallitas(this);
    // Today's date in the field's "yyyy.MM.dd" text form.
    Uc_Datum->setText(ado::today().toString(QStringLiteral("yyyy.MM.dd")));
}

Toltx* VidrolTorzs::gx1() const
{
    return tartozek_->gx1();
}

void VidrolTorzs::fulMutatasa(int index, bool lathato)
{
    // Hiding the selected tab, the tab bar would select the next one, the
    // accessories too, whose selection loads them and gives the grid the
    // focus. The first tab, always shown, is selected instead.
    if (!lathato && index != 0 && index == SSTab1->currentIndex())
        SSTab1->setCurrentIndex(0);
    SSTab1->setTabVisible(index, lathato);
}

void VidrolTorzs::fulEngedelyezese(int index, bool enabled)
{
    SSTab1->setTabEnabled(index, enabled);
}

bool VidrolTorzs::fokuszFulsavra()
{
    // The window's own focus widget: also while another window is active.
    QWidget* lap = SSTab1->currentWidget();
    // With the focus outside the current page there is nothing to leave, so the answer is true.
    // Otherwise the tab control takes the focus, and a field whose check keeps it leaves the focus
    // on the page, which is reported as false.
    if (!lap || !lap->isAncestorOf(focusWidget()))
        return true;
    SSTab1->setFocus(Qt::OtherFocusReason);
    return !lap->isAncestorOf(focusWidget());
}

bool VidrolTorzs::fulKivalasztas(int index)
{
    // Re-selecting the current tab succeeds without moving the focus.
    if (index == SSTab1->currentIndex())
        return true;
    if (!fokuszFulsavra())
        return false;
    SSTab1->setCurrentIndex(index);
    // Checked afterwards, since a hidden or disabled tab may not be selected.
    return SSTab1->currentIndex() == index;
}

void VidrolTorzs::fulValtasFigyelese()
{
    // The bar is watched for mouse and wheel, the control for keys and each page for Hide.
    SSTab1->tabBar()->installEventFilter(this);
    SSTab1->installEventFilter(this);
    for (int i = 0; i < SSTab1->count(); ++i)
        SSTab1->widget(i)->installEventFilter(this);
    // Emitted once the new page is shown.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { fulValtas_ = false; });
}

bool VidrolTorzs::eventFilter(QObject* obj, QEvent* ev)
{
    QTabBar* sav = SSTab1->tabBar();
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (obj == sav) {
            auto* me = static_cast<QMouseEvent*>(ev);
            const int i = sav->tabAt(me->position().toPoint());
            // A field check that keeps the focus keeps the tab too.
            if (me->button() == Qt::LeftButton && i >= 0 && i != sav->currentIndex() && sav->isTabEnabled(i)
                && !fokuszFulsavra())
                return true;
        }
        break;
    case QEvent::Wheel:
        if (obj == sav && !fokuszFulsavra())
            return true;
        break;
    case QEvent::KeyPress:
        // Ctrl+Tab and Ctrl+PgUp/PgDn of the tab control, from a page.
        if (obj == SSTab1) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            const int k = ke->key();
            // Ctrl with Tab, Backtab, PgUp or PgDn is swallowed only when the focus cannot leave
            // the page; otherwise the tab control handles it as usual.
            if ((ke->modifiers() & Qt::ControlModifier)
                && (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_PageUp || k == Qt::Key_PageDown)
                && !fokuszFulsavra()) {
                ke->accept();
                return true;
            }
        }
        break;
    case QEvent::Hide: {
        // Sent before the page's controls are hidden and before Qt passes
        // the focus on along the chain, which would wrap round to Uc_Mn.
        auto* lap = qobject_cast<QWidget*>(obj);
        const int i = lap ? SSTab1->indexOf(lap) : -1;
        // Acts only when the page being hidden is no longer the current one and still holds the
        // focus. The focus is then put on the tab control first, and fulValtas_ marks the change
        // in progress.
        if (i >= 0 && lap->isHidden() && i != SSTab1->currentIndex() && lap->isAncestorOf(focusWidget())) {
            fulValtas_ = true;
            SSTab1->setFocus(Qt::OtherFocusReason);
        }
        break;
    }
    default:
        break;
    }
    // Every event, swallowed or not by the cases above, otherwise goes on to LibForm.
    return LibForm::eventFilter(obj, ev);
}

bool VidrolTorzs::tabulatoron(const QWidget* w) const
{
    if (!w)
        return false;
    // Only direct children of a page count, so the templates inside Pic1 and the header fields do
    // not.
    const QWidget* p = w->parentWidget();
    for (int i = 0; i < SSTab1->count(); ++i)
        if (SSTab1->widget(i) == p)
            return true;
    return false;
}

QWidget* VidrolTorzs::vezerlo(const QString& nev) const
{
    const auto mind = findChildren<QWidget*>();
    // The name is compared case-insensitively, and the first match in findChildren's recursive
    // order wins.
    for (QWidget* w : mind)
        if (w->objectName().compare(nev, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QList<trusol::uctlTrusol*> VidrolTorzs::kotottMezok() const
{
    QList<trusol::uctlTrusol*> out;
    for (int i = 0; i < SSTab1->count(); ++i) {
        // Takes direct children of each page whose name starts with "UC_" in any case: "Uc_Brutto"
        // counts, "Ucc_Gm1" does not.
        const auto mezok = SSTab1->widget(i)->findChildren<trusol::uctlTrusol*>(Qt::FindDirectChildrenOnly);
        for (trusol::uctlTrusol* f : mezok)
            if (f->objectName().startsWith(QLatin1String("UC_"), Qt::CaseInsensitive))
                out.append(f);
    }
    return out;
}

trusol::uctlTrusol* VidrolTorzs::kotottMezo(const QString& oszlop) const
{
    // "Brutto" gives "Uc_Brutto", compared case-insensitively.
    const QString nev = QStringLiteral("Uc_") + oszlop;
    for (trusol::uctlTrusol* f : kotottMezok())
        if (f->objectName().compare(nev, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

void VidrolTorzs::MezokEngedelyezese(const QString& mezo, bool flag)
{
    // A read-only asset overrides the flag, so nothing can be switched on then.
    const bool be = flag && !csakOlvashato_;
    if (mezo == QLatin1String("mind")) {
        for (trusol::uctlTrusol* f : kotottMezok())
            f->setEnabled(be);
        return;
    }
    QWidget* w = vezerlo(mezo);
    // Names that are not a "UC_" field directly on a page, header fields included, are ignored
    // silently.
    if (!w || !tabulatoron(w) || !w->objectName().startsWith(QLatin1String("UC_"), Qt::CaseInsensitive))
        return;
    w->setEnabled(be);
}

void VidrolTorzs::MezokTorlese()
{
    // The Tags of the six value fields are cleared first. Then every bound field's text is reset:
    // number and untyped fields to "0", the others to empty.
    for (trusol::uctlTrusol* f : {kotottMezo(QStringLiteral("Menny")), kotottMezo(QStringLiteral("Brutto")),
                                  kotottMezo(QStringLiteral("Ecs")), kotottMezo(QStringLiteral("Ecsado")),
                                  kotottMezo(QStringLiteral("Ecsegyeb")), kotottMezo(QStringLiteral("Brutto_egyeb"))})
        if (f)
            f->setTag(QString());
    for (trusol::uctlTrusol* f : kotottMezok()) {
        const QString t = f->u_tipus().toLower();
        f->setText((t == QLatin1String("n") || t.isEmpty()) ? QStringLiteral("0") : QString());
    }
}

void VidrolTorzs::KeszletMezokAllitasa(const QString& melyik, bool flag)
{
    // Only the words "menny", "raktar", "termek" and "mind" have an effect, in any letter case.
    // They match the words keszletSzabaly gives.
    const QString m = melyik.toLower();
    if (m == QLatin1String("menny") || m == QLatin1String("mind"))
        Uc_Menny0->setSzerkesztheto(flag);
    if (m == QLatin1String("raktar") || m == QLatin1String("mind"))
        Uc_Raktar0->setSzerkesztheto(flag);
    if (m == QLatin1String("termek") || m == QLatin1String("mind"))
        Uc_Termek->setSzerkesztheto(flag);
}

bool VidrolTorzs::atugrasFelhasznalasa()
{
    // A one-shot flag: it is read and cleared at once. KodKeresesekBekotese holds its address, so
    // the code searches can set it.
    const bool volt = ellenorzesAtugras_;
    ellenorzesAtugras_ = false;
    return volt;
}

void VidrolTorzs::Megmutat(qint16& smodal)
{
    // meghivva_ marks a form opened over a given asset. The movement code stays locked until
    // aktivalas unlocks it.
    meghivva_ = true;
    Uc_Mn->setSzerkesztheto(false);
    bool cancel = false;
    mozgasnemEllenorzes(cancel);
    aktivalas();
    // The window opens with the focus on the tab control, so no movement
    // is started over the loaded asset.
    SSTab1->setFocus();
    // Guarded because a modal show can delete the form before returning, so Command1 is touched
    // only if the form still exists.
    QPointer<VidrolTorzs> self(this);
    show(QVariant(int(smodal)));
    // A modal show unloads the form when it closes.
    if (self)
        Command1->setEnabled(false);
}

void VidrolTorzs::Megmutat(const QString& mn, const QString& leltsz, const QString& id, qint16 smodal)
{
    Uc_Mn->setText(mn);
    Uc_Leltsz->setText(leltsz);
    // The id lives in the Tag of Uc_Leltsz, where aktivalas and Tartozekok read it.
    Uc_Leltsz->setTag(id);
    Megmutat(smodal);
}

void VidrolTorzs::aktivalas()
{
    // Reset on every activation and recomputed below. A form not opened over an asset stops here
    // and stays editable.
    csakOlvashato_ = false;
    if (!meghivva_)
        return;
    Uc_Mn->setSzerkesztheto(true);
    SSTab1->setEnabled(true);
    if (isVisible()) {
        SSTab1->setFocus();
        // The "{Right}" keys are sent only when the focus really reached the tab control.
        if (SSTab1->hasFocus() || SSTab1->isAncestorOf(QApplication::focusWidget()))
            ModVidroldll::BillentyuKuldes(QStringLiteral("{Right}"));
    }
    try {
        ado::Recordset rs = ModVidroldll::kapcsolat().execute(
            QStringLiteral("select megszun,kivez_dat from t_vidrol where id=?"),
            ado::positional({Uc_Leltsz->Tag().trimmed().toLongLong()}));
        // Read-only when no row has that id, or when megszun or kivez_dat is set. An empty or
        // non-numeric Tag reads as id 0.
        if (rs.recordCount() < 1 || !rs.value(0).isNull() || !rs.value(1).isNull())
            csakOlvashato_ = true;
    } catch (const std::exception&) {
        csakOlvashato_ = true;
        showFailure();
    }
    // Whatever the movement code enabled before, nothing may be changed.
    if (csakOlvashato_)
        MezokEngedelyezese(QStringLiteral("mind"), false);
    // Each activation disables the three Rendben buttons.
    Command1->setEnabled(false);
    Leirrendben->setEnabled(false);
    Tartrendben->setEnabled(false);
    // Lets pending events run before the inventory number is checked and left.
    QApplication::processEvents();
    bool cancel = false;
    leltszEllenorzes(cancel);
    leltszElhagyas();
}

bool VidrolTorzs::formKeyDown(QWidget*, QKeyEvent* ev)
{
    QWidget* aktiv = QApplication::focusWidget();
    const int key = ev->key();
    const Qt::KeyboardModifiers mod = ev->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape && mod == Qt::NoModifier) {
        // Escape closes the form from Uc_Mn, or from Uc_Bizsz when the form was opened over an
        // asset. From anywhere else it moves to Uc_Bizsz, so a second Escape closes a form opened
        // over an asset. The key is always consumed.
        if (aktiv == Uc_Mn || (meghivva_ && aktiv == Uc_Bizsz))
            unload();
        else
            Uc_Bizsz->setFocus();
        return true;
    }
    // Only Alt alone counts; the keypad flag is ignored, but Alt with Shift or Ctrl is passed on.
    if (mod != Qt::AltModifier)
        return false;
    switch (key) {
    case Qt::Key_R: {
        QPushButton* b = nullptr;
        // Alt+R picks the current page's Rendben button: Command1, Leirrendben or Tartrendben for
        // tabs 0, 1 and 4, none for tabs 2 and 3. The key is consumed even when nothing is
        // clicked.
        switch (SSTab1->currentIndex()) {
        case 0: b = Command1; break;
        case 1: b = Leirrendben; break;
        case 4: b = Tartrendben; break;
        default: break;
        }
        if (b && b->isEnabled() && b->isVisible()) {
            b->setFocus();
            // A field check that keeps the focus stops the action too.
            if (b->hasFocus())
                b->click();
        }
        return true;
    }
    case Qt::Key_1:
        fulKivalasztas(0);
        return true;
    case Qt::Key_2:
        // The digits select tab 0, tab 1 and tab 4; the last two only while visible. Selection
        // goes through fulKivalasztas, so a field check can refuse it.
        if (SSTab1->isTabVisible(1))
            fulKivalasztas(1);
        return true;
    case Qt::Key_3:
        if (SSTab1->isTabVisible(4))
            fulKivalasztas(4);
        return true;
    default:
        return false;
    }
}

void VidrolTorzs::resizeEvent(QResizeEvent* ev)
{
    LibForm::resizeEvent(ev);
    // Keeps the tab control 60 twips narrower than the form and 30 twips short of its bottom. A
    // size that would not be positive is skipped.
    const int w = width() - ui::twipsToPixelsX(60);
    const int h = height() - SSTab1->y() - ui::twipsToPixelsY(30);
    if (w > 0 && h > 0)
        SSTab1->resize(w, h);
}

void VidrolTorzs::showEvent(QShowEvent* ev)
{
    LibForm::showEvent(ev);
    // Opened from the main window the focus starts in the movement code,
    // which starts a movement (a window's first focus raises no GotFocus).
    if (!meghivva_ && !ev->spontaneous()) {
        Uc_Mn->setFocus(Qt::ActiveWindowFocusReason);
        mozgasKezdes();
    }
}

void VidrolTorzs::closeEvent(QCloseEvent* ev)
{
    // The grid controller is released before the window position is saved.
    tartozek_->elengedes();
    ModVidroldll::FormHelyMentes(this);
    ev->accept();
    LibForm::closeEvent(ev);
}

void VidrolTorzs::mouseDoubleClickEvent(QMouseEvent* ev)
{
    LibForm::mouseDoubleClickEvent(ev);
    ModVidroldll::ListaForrasBeallitas();
}

// Activation on coming back from another form of the library: the boxes
// and the browse dialog of this form are not library forms.
void VidrolTorzs::visszateresFigyelese()
{
    class Figyelo : public QObject {
    public:
        // An application-wide filter that is the form's child, so it goes away with the form.
        explicit Figyelo(VidrolTorzs* f) : QObject(f), form_(f) { qApp->installEventFilter(this); }

    protected:
        bool eventFilter(QObject* obj, QEvent* ev) override
        {
            if (ev->type() != QEvent::WindowActivate || !obj->isWidgetType())
                return false;
            auto* w = static_cast<QWidget*>(obj);
            if (!w->isWindow())
                return false;
            if (w == form_) {
                // Runs only after another library form was active; message boxes and dialogs that
                // are not LibForms do not set the flag. The call is queued, so aktivalas runs
                // after the activation completes, and the QPointer skips it if the form is gone.
                if (form_->masikFormAktiv_) {
                    form_->masikFormAktiv_ = false;
                    QMetaObject::invokeMethod(form_, [f = QPointer<VidrolTorzs>(form_)] {
                        if (f)
                            f->aktivalas();
                    }, Qt::QueuedConnection);
                }
            } else if (qobject_cast<LibForm*>(w)) {
                form_->masikFormAktiv_ = true;
            }
            return false;
        }

    private:
        VidrolTorzs* form_;
    };
    new Figyelo(this);
}
