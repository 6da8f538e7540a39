/*
 * Shows one asset's ledger rows, reloading them from t_vidrol_karton whenever a radio button or
 * check box is clicked. Each load replaces the Toltx controller over the read-only grid and
 * describes every result column as text, date or number. The controller's row deletion is routed
 * to sorFogTorlodni, which allows only the last row and reverses it through T_Tetel_STorno after
 * confirmation. Printing hands the last loaded result to a report, and the window position is
 * restored on first show and saved on close.
 */
#include "Dalvkarton.h"

#include "SzamArgumentum.h"

#include "asset_library/ModVidroldll.h"
#include "asset_library/grid_editor/Toltx.h"
#include "platform/ado/Connection.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

VIDROL_REGISTER_FORM(Dalvkarton);

namespace {

constexpr int kGombSzeles = 1215;
constexpr int kGombMagas = 375;
constexpr int kGombJobbra = 45;
// The grid starts below the check boxes, which sit at 1300 twips.
constexpr int kGridFelul = 1740;

} // namespace

Dalvkarton::Dalvkarton(QWidget* parent) : LibForm(parent)
{
    setObjectName(QStringLiteral("Dalvkarton"));
    setWindowTitle(QStringLiteral("Vidrol eszköz karton"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto cimke = [this](const QString& nev, const QString& szoveg, int left, int top, int width) {
        auto* l = new QLabel(szoveg, this);
        l->setObjectName(nev);
        ui::setGeometryTwips(l, left, top, width, 285);
        return l;
    };
    auto ertek = [this](const QString& nev, int left, int top, int width) {
        // Bold, grey value labels hold placeholder text until they are filled.
        auto* l = new QLabel(QStringLiteral("Label2"), this);
        l->setObjectName(nev);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(224, 224, 224));
        l->setPalette(p);
        ui::setGeometryTwips(l, left, top, width, 285);
        return l;
    };
    cimke(QStringLiteral("Label1"), QStringLiteral("Azonosító:"), 120, 120, 1300);
    Lb_Id = ertek(QStringLiteral("Lb_Id"), 1440, 120, 1200);
    cimke(QStringLiteral("Label3"), QStringLiteral("Lelt.szám:"), 2900, 120, 1100);
    Lb_Leltsz = ertek(QStringLiteral("Lb_Leltsz"), 4020, 120, 2000);
    cimke(QStringLiteral("Label4"), QStringLiteral("Megnevezés:"), 120, 480, 1300);
    Lb_Nev = ertek(QStringLiteral("Lb_Nev"), 1440, 480, 4400);
    cimke(QStringLiteral("Label5"), QStringLiteral("Méret:"), 6000, 480, 750);
    Lb_Meret = ertek(QStringLiteral("Lb_Meret"), 6780, 480, 2900);

    const QString opciok[3] = {QStringLiteral("Normál értékcsökkenés"), QStringLiteral("Értékcsökkenés adóhoz"),
                               QStringLiteral("Értékcsökkenés egyéb")};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(opciok[i], this);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        ui::setGeometryTwips(Option1[i], 120 + i * 2700, 900, 2600, 285);
        // Connected to clicked, so the setChecked below triggers no load.
        connect(Option1[i], &QRadioButton::clicked, this, [this] { betoltes(); });
    }
    Option1[0]->setChecked(true);
    const QString dobozok[2] = {QStringLiteral("Összevont"), QStringLiteral("Aktuális év")};
    for (int i = 0; i < 2; ++i) {
        Ch1[i] = new QCheckBox(dobozok[i], this);
        Ch1[i]->setObjectName(QStringLiteral("Ch1_%1").arg(i));
        ui::setGeometryTwips(Ch1[i], 120 + i * 1800, 1300, 1700, 285);
        connect(Ch1[i], &QCheckBox::clicked, this, [this] { betoltes(); });
    }
    Command1 = new QPushButton(QStringLiteral("Nyomtat"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, [this] { nyomtatas(); });

    Grd1 = new flexgrid::FlexGrid(this);
    Grd1->setObjectName(QStringLiteral("Grd1"));
    Grd1->setFixedRows(1);
    // With no fixed column, Toltx treats the grid as having no breakdown.
    Grd1->setFixedCols(0);
    // These hidden widgets exist only to be handed to the controller.
    Uc_Gm1 = new trusol::uctlTrusol(this);
    Uc_Gm1->setObjectName(QStringLiteral("Uc_Gm1"));
    Uc_Gm1->hide();
    TxtKer1 = new QLineEdit(this);
    TxtKer1->setObjectName(QStringLiteral("TxtKer1"));
    TxtKer1->hide();
    Cb1 = new QComboBox(this);
    Cb1->setObjectName(QStringLiteral("Cb1"));
    Cb1->hide();

    resize(ui::twipsToPixelsX(9825), ui::twipsToPixelsY(6045));
    enableKeyPreview();
    refreshOnActivation([this] { betoltes(); });
}

Dalvkarton::~Dalvkarton()
{
    // Releases the controller while the grid it points to still exists.
    Gx1.reset();
}

void Dalvkarton::showEvent(QShowEvent* ev)
{
    LibForm::showEvent(ev);
    // The saved position is restored only on the first show.
    if (!helyVisszaallitva_) {
        helyVisszaallitva_ = true;
        ModVidroldll::FormHelyVisszaallitas(this);
    }
}

void Dalvkarton::closeEvent(QCloseEvent* ev)
{
    ModVidroldll::FormHelyMentes(this);
    LibForm::closeEvent(ev);
}

void Dalvkarton::resizeEvent(QResizeEvent* ev)
{
    LibForm::resizeEvent(ev);
    const int felul = ui::twipsToPixelsY(kGridFelul);
    // qMax keeps the height from going negative in a window shorter than the grid's top.
    Grd1->setGeometry(0, felul, width(), qMax(0, height() - felul));
    const int gw = ui::twipsToPixelsX(kGombSzeles);
    Command1->setGeometry(width() - gw - ui::twipsToPixelsX(kGombJobbra), ui::twipsToPixelsY(1240), gw,
                          ui::twipsToPixelsY(kGombMagas));
}

bool Dalvkarton::formKeyDown(QWidget*, QKeyEvent* ev)
{
    // Only a bare Esc closes the form, and returning true consumes the key.
    if (ev->key() == Qt::Key_Escape && ev->modifiers() == Qt::NoModifier) {
        unload();
        return true;
    }
    return false;
}

QVariantList Dalvkarton::argumentumok() const
{
    const QString nyilvantartas = Option1[0]->isChecked()   ? QStringLiteral("1")
                                  : Option1[1]->isChecked() ? QStringLiteral("2")
                                                            : QStringLiteral("3");
    // The order is id, inventory number, choice "1" to "3", then the two check boxes as "i" or
    // "n".
    return {register_views::szamArgumentum(Lb_Id->text()), Lb_Leltsz->text(), nyilvantartas,
            Ch1[0]->isChecked() ? QStringLiteral("i") : QStringLiteral("n"),
            Ch1[1]->isChecked() ? QStringLiteral("i") : QStringLiteral("n")};
}

void Dalvkarton::betoltes()
{
    try {
        ui::BusyCursor busy;
        // Cleared first so that a failed load leaves nothing stale for printing.
        eredmeny_ = ado::Recordset();
        const QVariantList args = argumentumok();
        Grd1->unbind();
        ado::Connection& cn = ModVidroldll::kapcsolat();
        QList<ado::Recordset> sets = cn.call(QStringLiteral("t_vidrol_karton"), ado::positional(args));
        // Leading field-less result sets are dropped, and the first set with fields becomes the
        // result.
        while (!sets.isEmpty() && sets.first().fieldCount() == 0)
            sets.removeFirst();
        if (!sets.isEmpty())
            eredmeny_ = sets.first();

        Grd1->setCols(eredmeny_.fieldCount());
        Grd1->setRows(2);
        // The previous controller saves its widths before the new one reads them.
        Gx1.reset();
        Gx1 = std::make_unique<Toltx>();
        // Connected anew for each controller, since the previous one is gone.
        connect(Gx1.get(), &Toltx::SorFogTorlodni, this,
                [this](const QString& milyensor, qint32 sorszam, bool& mehet) { sorFogTorlodni(milyensor, sorszam, mehet); });
        if (eredmeny_.recordCount() > 0)
            Grd1->bind(eredmeny_);
        else
            ModVidroldll::UresGridSor(Grd1);

        Gx1->HivoForm = this;
        Gx1->Connection = &cn;
        Gx1->setA_GridRef(Grd1);
        Gx1->HivoProgramNev = QStringLiteral("Vidroldllproj");
        Gx1->setA_UcMezoRef(Uc_Gm1);
        Gx1->Lbker = TxtKer1;
        // Read-only with no new row or insert, but deletion is allowed, and it is decided in
        // sorFogTorlodni.
        Gx1->Modosithato = false;
        Gx1->LehetUjsor = false;
        Gx1->LehetTorolniSort = true;
        Gx1->LehetInsert = false;
        Gx1->KellSzinezniaTiltottOszt = false;
        Gx1->RendezettsegValtozhat = false;

        for (int j = 0; j < eredmeny_.fieldCount(); ++j) {
            const ado::FieldInfo& f = eredmeny_.fields().at(j);
            switch (f.type) {
            case ado::adVarChar:
            case ado::adChar:
                // The defined size is clamped to the qint16 range.
                Gx1->OszlopLeiras(qint16(j), 0, 0, QStringLiteral("s"), qint16(qBound(0, f.definedSize, 32767)), 0,
                                  QString(), f.name);
                break;
            // Dates: 133 is the date columns' type here.
            case ado::adDBTimeStamp:
            case ado::adDBDate:
            case 7:
                Gx1->OszlopLeiras(qint16(j), 0, 0, QStringLiteral("d"), 10, 0, QString(), f.name);
                break;
            default:
                // Every other type becomes a number 13 digits long with no decimals, shown with
                // the "#,0" format.
                Gx1->OszlopLeiras(qint16(j), 0, 0, QStringLiteral("n"), 13, 0, QString(), f.name,
                                  QStringLiteral("#,0"), QStringLiteral("#,0"));
                break;
            }
        }
        Gx1->EditKezd(true, false);
    } catch (const std::exception&) {
        showFailure();
    }
}

void Dalvkarton::sorFogTorlodni(const QString&, qint32 sorszam, bool& Mehet)
{
    // Only the last row qualifies: with 6 rows, only row 5.
    if (Grd1->Rows() != sorszam + 1) {
        Mehet = false;
        return;
    }
    // A missing idd column yields empty text, so the deletion is refused.
    const qint16 c = Gx1->OszKereso(QStringLiteral("idd"));
    const QString idd = c < 0 ? QString() : Grd1->TextMatrix(sorszam, c).trimmed();
    // A row that is no item (an opening or summed row) has nothing to reverse.
    if (idd.isEmpty() || ModVidroldll::SqlSzam(idd) == QLatin1String("0")) {
        Mehet = false;
        return;
    }
    if (!ui::ask(QStringLiteral("Biztos, hogy stornírozni akarja az utolsó állomány változást?"),
                 QStringLiteral("Megerősítés"), this)) {
        Mehet = false;
        return;
    }
    try {
        ui::BusyCursor busy;
        ModVidroldll::kapcsolat().call(
            QStringLiteral("T_Tetel_STorno"),
            ado::positional({register_views::szamArgumentum(idd), ModVidroldll::state().AktKezeloid}));
        // Toltx removes the row only when the reversal call succeeded.
        Mehet = true;
    } catch (const std::exception&) {
        Mehet = false;
        showFailure();
    }
}

void Dalvkarton::nyomtatas()
{
    const QStringList parameterek{QString(), QStringLiteral("Vallalatnev=") + ModVidroldll::state().AktVallalatnev};
    // Prints the last loaded result, not a fresh query.
    ModVidroldll::ListaNyomtatas(QStringLiteral("T_Vidrol_karton.rpt"), eredmeny_, false, parameterek);
}
