/*
 * Lists the library's assets in a read-only grid filled from the T_Vidrollek call and lets the
 * user open one asset's card or register form. The first activation loads the grid and sets up the
 * Gx1 controller; every later activation re-checks the current row. That check drops the row when
 * its asset no longer has a movement with stno = 1, and then the rows are coloured again. Cells
 * are found by header text through Gx1, so cella returns nothing until the first load has handed
 * the grid to the controller. The toolbar and Alt+K / Alt+A run the same two actions, and each is
 * followed by a re-check.
 */
#include "VidrolTorzsLek.h"

#include "asset_library/ModVidroldll.h"
#include "asset_library/grid_editor/Toltx.h"
#include "platform/ado/Connection.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

VIDROL_REGISTER_FORM(VidrolTorzsLek);

namespace {

// Describes one grid column: the header text, the type letter ("s", "d", "n"), the length and the
// decimals, all passed on to OszlopLeiras.
struct Oszlop {
    const char* fejlec;
    const char* tipus;
    qint16 hossz;
    qint16 tizedes;
};

// The nine columns of T_Vidrollek, by position.
const Oszlop kOszlopok[] = {
    {"Lelt.szám", "s", 15, 0},    {"Megnevezés", "s", 50, 30}, {"Méret", "s", 50, 25},
    {"Fők.szám", "s", 8, 0},      {"Aktiválva", "d", 10, 0},   {"Beszerezve", "d", 10, 0},
    {"Kivezetve", "d", 10, 0},    {"Megszüntetve", "d", 10, 0}, {"Azonosító", "n", 10, 0},
};

// Must match the header given to the last column in kOszlopok, because cells are looked up by
// header text.
const QString kAzonosito = QStringLiteral("Azonosító");
// Rows with a Megszüntetve date are marked with kPiros; rows with only a Kivezetve date are marked
// with kKek.
constexpr quint32 kPiros = flexgrid::rgb(255, 0, 0);
constexpr quint32 kKek = flexgrid::rgb(0, 0, 255);

// Throws when the form has no label of that name, so karton's catch reports it and the card is not
// shown. Labels set before the failing one keep their new text.
void feliratBeallitas(QWidget* form, const char* nev, const QString& szoveg)
{
    auto* l = form->findChild<QLabel*>(QString::fromLatin1(nev));
    if (!l)
        throw std::runtime_error(QStringLiteral("A kartonon nincs %1 mező.").arg(QString::fromLatin1(nev)).toStdString());
    l->setText(szoveg);
}

} // namespace

VidrolTorzsLek::VidrolTorzsLek(QWidget* parent) : LibForm(parent)
{
    setObjectName(QStringLiteral("VidrolTorzsLek"));
    setWindowTitle(QStringLiteral("Vidrol eszközök lekérdezései"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar1_1 = Toolbar1->addAction(QStringLiteral("&Karton"));
    Toolbar1_1->setObjectName(QStringLiteral("Toolbar1_1"));
    Toolbar1_2 = Toolbar1->addAction(QStringLiteral("&Adatok"));
    Toolbar1_2->setObjectName(QStringLiteral("Toolbar1_2"));
    connect(Toolbar1_1, &QAction::triggered, this, [this] { karton(); });
    connect(Toolbar1_2, &QAction::triggered, this, [this] { adatok(); });

    // One fixed header row and no fixed columns; the row loops and cella treat rows from
    // FixedRows() on as data.
    Grd1 = new flexgrid::FlexGrid(this);
    Grd1->setObjectName(QStringLiteral("Grd1"));
    Grd1->setFixedRows(1);
    Grd1->setFixedCols(0);
    // These hidden helpers are handed to the controller on the first load (Uc_Gm1 as its field,
    // TxtKer1 as Lbker).
    Uc_Gm1 = new trusol::uctlTrusol(this);
    Uc_Gm1->setObjectName(QStringLiteral("Uc_Gm1"));
    Uc_Gm1->hide();
    TxtKer1 = new QLineEdit(this);
    TxtKer1->setObjectName(QStringLiteral("TxtKer1"));
    TxtKer1->hide();
    Cb1 = new QComboBox(this);
    Cb1->setObjectName(QStringLiteral("Cb1"));
    Cb1->hide();

    // The grid fills the form below the toolbar.
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(Toolbar1);
    lay->addWidget(Grd1, 1);
    // The size is given in twips and converted to pixels for each axis.
    resize(ui::twipsToPixelsX(11040), ui::twipsToPixelsY(5595));

    // The controller exists from here on but is configured only in betoltes.
    Gx1 = std::make_unique<Toltx>();
    enableKeyPreview();
    refreshOnActivation([this] { aktivalas(); });
}

VidrolTorzsLek::~VidrolTorzsLek()
{
    // The controller saves the column widths while the grid is still there.
    Gx1.reset();
}

void VidrolTorzsLek::showEvent(QShowEvent* ev)
{
    LibForm::showEvent(ev);
    // showEvent runs on every show, so the saved position is restored only on the first one.
    if (!helyVisszaallitva_) {
        helyVisszaallitva_ = true;
        ModVidroldll::FormHelyVisszaallitas(this);
    }
}

void VidrolTorzsLek::closeEvent(QCloseEvent* ev)
{
    // The position is saved before the base class handles the close.
    ModVidroldll::FormHelyMentes(this);
    LibForm::closeEvent(ev);
}

// Esc with no modifiers closes the form; Alt+K and Alt+A do what the toolbar buttons do. Returning
// true consumes the key; any other key goes on.
bool VidrolTorzsLek::formKeyDown(QWidget*, QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape && ev->modifiers() == Qt::NoModifier) {
        unload();
        return true;
    }
    if (ev->modifiers() == Qt::AltModifier) {
        if (ev->key() == Qt::Key_K) {
            karton();
            return true;
        }
        if (ev->key() == Qt::Key_A) {
            adatok();
            return true;
        }
    }
    return false;
}

void VidrolTorzsLek::aktivalas()
{
    // elsoAktivalas_ is cleared only when betoltes gets through, so a failed load is tried again
    // on the next activation.
    if (elsoAktivalas_)
        betoltes();
    else
        kesobbiAktivalas();
}

void VidrolTorzsLek::betoltes()
{
    try {
        ui::BusyCursor busy;
        ado::Connection& cn = ModVidroldll::kapcsolat();
        QList<ado::Recordset> sets = cn.call(QStringLiteral("T_Vidrollek"));
        // An empty result list is replaced by an empty recordset, so the grid then gets zero
        // columns and the blank-row path below.
        if (sets.isEmpty())
            sets.append(ado::Recordset());
        const ado::Recordset& rs = sets.first();

        // The grid is unbound before resizing. Two rows means the header plus one; when there are
        // no records, UresGridSor fills that one.
        Grd1->unbind();
        Grd1->setRows(2);
        Grd1->setCols(rs.fieldCount());
        if (rs.recordCount() > 0)
            Grd1->bind(rs);
        else
            ModVidroldll::UresGridSor(Grd1);

        Gx1->HivoForm = this;
        Gx1->Connection = &cn;
        Gx1->setA_GridRef(Grd1);
        Gx1->setA_UcMezoRef(Uc_Gm1);
        Gx1->Lbker = TxtKer1;
        // The list is browse-only: no editing, no new rows and no deleting rows.
        Gx1->Modosithato = false;
        Gx1->HivoProgramNev = QStringLiteral("Vidroldllproj");
        Gx1->KellSzinezniaTiltottOszt = false;
        Gx1->LehetUjsor = false;
        Gx1->LehetTorolniSort = false;

        // Only as many columns as both sides have are described: 11 fields describe 9, and 7
        // fields describe 7.
        const int n = qMin<int>(rs.fieldCount(), int(std::size(kOszlopok)));
        for (int i = 0; i < n; ++i) {
            const Oszlop& o = kOszlopok[i];
            Gx1->OszlopLeiras(qint16(i), 0, 0, QString::fromLatin1(o.tipus), o.hossz, o.tizedes, QString(),
                              QString::fromUtf8(o.fejlec));
        }
        Gx1->EditKezd(true, false);
        elsoAktivalas_ = false;
        sorokJelolese();
    } catch (const std::exception&) {
        showFailure();
    }
}

void VidrolTorzsLek::kesobbiAktivalas()
{
    try {
        // When the current row has no id (an empty grid or a blank row), the query is skipped and
        // only the colouring runs.
        const int sor = Grd1->Row();
        const QString id = cella(sor, kAzonosito).trimmed();
        if (!id.isEmpty()) {
            // Asks whether the asset still has any t_forgalom row with stno = 1; the id text goes
            // through SqlSzam before being bound as a number.
            ado::Recordset van = ModVidroldll::kapcsolat().execute(
                QStringLiteral("select id from t_forgalom where stno = 1 and torzs_id = ? limit 1"),
                ado::positional({ModVidroldll::SqlSzam(id).toLongLong()}));
            if (van.recordCount() < 1) {
                // The asset lost its last counted item (reversed on the card).
                try {
                    // The cells are blanked before the row is removed, so if RemoveItem throws,
                    // the row is left empty rather than showing the dropped asset.
                    for (int c = 0; c < Grd1->Cols(); ++c)
                        Grd1->setTextMatrix(sor, c, QString());
                    Grd1->RemoveItem(sor);
                } catch (...) {
                    // The only data row stays, blanked.
                }
                try {
                    // Both steps swallow their own errors, so a failed removal still ends in
                    // sorokJelolese.
                    Gx1->Sorszinezes(false);
                } catch (...) {
                }
            }
        }
    } catch (const std::exception&) {
        showFailure();
        return;
    }
    // Runs whether or not a row was removed; it is skipped only when the check itself failed.
    sorokJelolese();
}

void VidrolTorzsLek::sorokJelolese()
{
    try {
        // OszKereso returns a negative index for a missing header, and that test is then skipped.
        // Megszüntetve is tested first, so a row with both dates is marked red.
        const qint16 megsz = Gx1->OszKereso(QStringLiteral("Megszüntetve"));
        const qint16 kivez = Gx1->OszKereso(QStringLiteral("Kivezetve"));
        for (int r = Grd1->FixedRows(); r < Grd1->Rows(); ++r) {
            if (megsz >= 0 && !Grd1->TextMatrix(r, megsz).trimmed().isEmpty())
                Gx1->Sorok_Kijelolese(r, r, true, qint32(kPiros), false);
            else if (kivez >= 0 && !Grd1->TextMatrix(r, kivez).trimmed().isEmpty())
                Gx1->Sorok_Kijelolese(r, r, true, qint32(kKek), false);
        }
    } catch (...) {
        // Marking is only a help to the eye.
    }
}

QString VidrolTorzsLek::cella(int sor, const QString& fejlec) const
{
    // Returns an empty string for an unknown header, a fixed row, a row out of range, or before
    // the controller has a grid.
    const qint16 c = Gx1->A_Grid() ? Gx1->OszKereso(fejlec) : qint16(-1);
    if (c < 0 || sor < Grd1->FixedRows() || sor >= Grd1->Rows())
        return QString();
    return Grd1->TextMatrix(sor, c);
}

// Does nothing when the current row has no id. Otherwise it fills the card's labels by name, shows
// the card, and re-checks the row because the card can reverse the asset's movement.
void VidrolTorzsLek::karton()
{
    const int sor = Grd1->Row();
    const QString id = cella(sor, kAzonosito);
    if (id.trimmed().isEmpty())
        return;
    try {
        // A null form becomes an exception here, so the failure goes through the same report as a
        // missing label.
        LibForm* kartonForm = vidrol::findOrLoadForm(QStringLiteral("Dalvkarton"));
        if (!kartonForm)
            throw std::runtime_error("A könyvtárban nincs \"Dalvkarton\" nevű form.");
        feliratBeallitas(kartonForm, "Lb_Id", id);
        feliratBeallitas(kartonForm, "Lb_Leltsz", cella(sor, QStringLiteral("Lelt.szám")));
        feliratBeallitas(kartonForm, "Lb_Nev", cella(sor, QStringLiteral("Megnevezés")));
        feliratBeallitas(kartonForm, "Lb_Meret", cella(sor, QStringLiteral("Méret")));
        kartonForm->show(1);
    } catch (const std::exception&) {
        showFailure();
        return;
    }
    kesobbiAktivalas();
}

// Takes the smallest mn with btip '7' from the current code-rows table. When there is none, it
// returns silently without a re-check.
void VidrolTorzsLek::adatok()
{
    const int sor = Grd1->Row();
    const QString id = cella(sor, kAzonosito);
    if (id.trimmed().isEmpty())
        return;
    try {
        ado::Recordset mozgas = ModVidroldll::kapcsolat().execute(
            QStringLiteral("select mn from %1 k where btip='7' order by mn limit 1")
                .arg(server::movement::codeRowsTable(server::movement::CodeRow::Current)));
        if (mozgas.recordCount() < 1)
            return;
        const QString mn = mozgas.value(QStringLiteral("Mn")).toString();
        LibForm* nyilvantarto = vidrol::findOrLoadForm(QStringLiteral("VidrolTorzs"));
        if (!nyilvantarto)
            throw std::runtime_error("A könyvtárban nincs \"VidrolTorzs\" nevű form.");
        // invokeMethod picks the four-argument Megmutat overload by name and argument types, and
        // returns false when none matches. The id is passed trimmed; the inventory number is
        // passed as the cell holds it.
        const bool ok = QMetaObject::invokeMethod(nyilvantarto, "Megmutat", Q_ARG(QString, mn),
                                                  Q_ARG(QString, cella(sor, QStringLiteral("Lelt.szám"))),
                                                  Q_ARG(QString, id.trimmed()), Q_ARG(qint16, qint16(1)));
        if (!ok)
            throw std::runtime_error("A nyilvántartás formja nem nyitható meg az eszközre.");
    } catch (const std::exception&) {
        showFailure();
        return;
    }
    // The register may have posted or reversed movements, so the current row is checked again.
    kesobbiAktivalas();
}
