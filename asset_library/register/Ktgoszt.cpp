/*
 * Runs a cost allocation form with a master grid of assets to allocate, filled from t_felosztando
 * without arguments, and a detail grid of the allocation lines for the master's current row,
 * filled from the same procedure with that row's Id. Each grid is driven by its own Toltx
 * controller, which is rebuilt on every load. Gx2's signals feed cell validation, the
 * stored-work-table callback and the bold "unsaved" marking of the store button. Nothing loads
 * until the first activation, which loads the master and then its detail. Master row changes
 * reload the detail, and storing needs the percentages to add up to 100.
 */
#include "Ktgoszt.h"

#include "SzamArgumentum.h"

#include "asset_library/ModVidroldll.h"
#include "asset_library/grid_editor/Toltx.h"
#include "platform/ado/Connection.h"
#include "platform/components/Components.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/money/Money.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

VIDROL_REGISTER_FORM(Ktgoszt);

namespace {

// Height in twips of the store button along the bottom edge.
constexpr int kGombMagas = 495;

// One detail column as passed to OszlopLeiroModositas: its header, type letter, length, decimals
// and a format used as both format arguments.
struct Sor {
    const char* fejlec;
    const char* tipus;
    qint16 hossz;
    qint16 tizedes;
    const char* forma;
};

// The seven editable columns of the lines, in order.
const Sor kSorOszlopok[] = {
    {"Arány", "n", 6, 2, "#0.00"},     {"Megnevezés", "s", 50, 35, ""}, {"Écs", "n", 5, 1, "#0.0"},
    {"Ktg_Fsz", "s", 8, 0, ""},        {"Ktg_Nem", "s", 8, 0, ""},      {"Szervezet", "s", 5, 0, ""},
    {"Munkaszám", "s", 11, 0, ""},
};

// A code column's lookup and its browse dialog.
struct Kod {
    const char* lekerdezes;
    const char* felirat;
    const char* eljaras;
    const char* rendezoKulcs;
    const char* kulcsmezo;
};

// The account check used for columns 3 and 4; a code matches only with an open validity (ervdatig
// null) and fokiv = 0.
const Kod kSzamla = {"select szam from f_tukor where szam = ? and ervdatig is null and fokiv = 0 limit 1",
                     "Számlatükör", "F_talloz_szamlatukor ", "f_talloz_szamlatukor", "Fökönyvi_szám"};
const Kod kSzervezet = {"select szerv from x_szerv where szerv = ? and ervdatig is null limit 1",
                        "Szervezet törzs", "X_talloz_szerv ", "x_talloz_szerv", "Szervezet"};
const Kod kMunkaszam = {"select mszam from x_msz where mszam = ? and ervdatig is null limit 1",
                        "Munkaszám törzs", "F_talloz_Munkaszam ", "F_talloz_Munkaszam", "Munkaszám"};

// The state's decimal separator, or the user locale's decimal point when the state's separator is
// empty.
QString tizedesJel()
{
    const QString t = ModVidroldll::state().TizedesJel;
    return t.isEmpty() ? QString(ModVidroldll::userLocale().decimalPoint()) : t;
}

// An amount of the master row as it stands in its cell.
money::Money osszeg(const QString& cella)
{
    // An exact money parse of the trimmed text is tried first, and only a failure falls back to
    // SzamErtek's reading.
    if (auto m = money::Money::tryParse(cella.trimmed()))
        return *m;
    return money::Money::fromVariant(ModVidroldll::SzamErtek(cella));
}

// amount × percentage / 100 as "#0.00": half-way values away from zero.
QString aranyResz(const QString& cella, double szazalek)
{
    // The percentage is scaled to an integer with four decimals and divided back by 1000000. For
    // example, 1000.00 at 12.5% gives llround(125000), and 1000.00 × 125000 / 1000000 = 125.00.
    const money::Money m = osszeg(cella).times(std::llround(szazalek * 10000.0), 1000000);
    // Money prints with '.', which is swapped for the form's separator so the cell reads like the
    // others.
    return m.toString().replace(QLatin1Char('.'), tizedesJel());
}

} // namespace

// Only the two grids and the button are shown; the editors, search boxes and combos start hidden,
// and no data is read until the first activation.
Ktgoszt::Ktgoszt(QWidget* parent) : LibForm(parent)
{
    setObjectName(QStringLiteral("Ktgoszt"));
    setWindowTitle(QStringLiteral("Költségfelosztás"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    // Each grid has one fixed header row and no fixed columns, which foCella relies on when it
    // rejects rows below FixedRows.
    auto grid = [this](const QString& nev) {
        auto* g = new flexgrid::FlexGrid(this);
        g->setObjectName(nev);
        g->setFixedRows(1);
        g->setFixedCols(0);
        return g;
    };
    auto mezo = [this](const QString& nev) {
        auto* m = new trusol::uctlTrusol(this);
        m->setObjectName(nev);
        m->hide();
        return m;
    };
    auto kereso = [this](const QString& nev) {
        auto* k = new QLineEdit(this);
        k->setObjectName(nev);
        k->hide();
        return k;
    };
    auto combo = [this](const QString& nev) {
        auto* c = new QComboBox(this);
        c->setObjectName(nev);
        c->hide();
        return c;
    };
    Grd1 = grid(QStringLiteral("Grd1"));
    Grd2 = grid(QStringLiteral("Grd2"));
    Uc_Gm1 = mezo(QStringLiteral("Uc_Gm1"));
    Uc_Gm2 = mezo(QStringLiteral("Uc_Gm2"));
    TxtKer1 = kereso(QStringLiteral("TxtKer1"));
    TxtKer2 = kereso(QStringLiteral("TxtKer2"));
    Cb1 = combo(QStringLiteral("Cb1"));
    Cb2 = combo(QStringLiteral("Cb2"));
    Command1 = new QPushButton(QStringLiteral("Rendben, adatok tárolása"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    // Clicking the button stores the detail lines.
    connect(Command1, &QPushButton::clicked, this, [this] { tarolas(); });
    // A change of cell in the master reloads the detail through sorKovetes, which ignores moves
    // within the same row.
    connect(Grd1, &flexgrid::FlexGrid::RowColChange, this, [this] { sorKovetes(); });

    resize(ui::twipsToPixelsX(12495), ui::twipsToPixelsY(7200));
    // aktivalas runs on every activation but acts only the first time.
    refreshOnActivation([this] { aktivalas(); });
}

Ktgoszt::~Ktgoszt()
{
    // The detail controller is released first, then the master's, both before the base class
    // destroys the child grids.
    Gx2.reset();
    Gx1.reset();
}

void Ktgoszt::closeEvent(QCloseEvent* ev)
{
    // The window position is saved before the base class handles the close.
    ModVidroldll::FormHelyMentes(this);
    LibForm::closeEvent(ev);
}

// The button fills the bottom 495 twips, the master gets two thirds of the height above it, and
// the detail gets the rest, with 15-twip gaps. At 7200 twips high, the button top is 6690, the
// master is 4460 high, the detail starts at 4475 and is 2200 high. qMax keeps the detail from a
// negative height in a very small window.
void Ktgoszt::resizeEvent(QResizeEvent* ev)
{
    LibForm::resizeEvent(ev);
    const double w = ui::pixelsToTwipsX(width());
    const double h = ui::pixelsToTwipsY(height());
    const double gombTeteje = h - kGombMagas - 15;
    ui::setGeometryTwips(Command1, 0, gombTeteje, w - 15, kGombMagas);
    const double foMagas = gombTeteje * 2 / 3;
    ui::setGeometryTwips(Grd1, 0, 0, w - 15, foMagas);
    const double reszTeteje = foMagas + 15;
    ui::setGeometryTwips(Grd2, 0, reszTeteje, w - 15, qMax(0.0, gombTeteje - reszTeteje - 15));
    // The controllers keep their grid's height in Gridmagassag, so it follows every resize. Gx1
    // and Gx2 are null before the first load.
    if (Gx1)
        Gx1->Gridmagassag = float(ui::pixelsToTwipsY(Grd1->height()));
    if (Gx2)
        Gx2->Gridmagassag = float(ui::pixelsToTwipsY(Grd2->height()));
}

void Ktgoszt::aktivalas()
{
    // Later activations keep the loaded data and the current position.
    if (!elsoAktivalas_)
        return;
    ModVidroldll::FormHelyVisszaallitas(this);
    foBetoltes();
    elsoAktivalas_ = false;
}

// On a failed master load the failure is shown and the detail is not loaded.
void Ktgoszt::foBetoltes()
{
    try {
        ui::BusyCursor busy;
        Gx1.reset();
        Gx1 = std::make_unique<Toltx>();
        connect(Gx1.get(), &Toltx::KeresesMiattiRowChange, this, [this] {
            // Setting mutatottSor_ to 0, which is the header row, makes sorKovetes reload even
            // when the search lands on the row already shown.
            mutatottSor_ = 0;
            sorKovetes();
        });
        connect(Gx1.get(), &Toltx::TextMatrixValtozott, this,
                [this](qint32 sor, qint32, const QString& regi, const QVariant&, bool&) {
                    // A change reported at row -1 with the old value "sort" is taken as a re-sort,
                    // which can move the current asset, so the detail is reloaded.
                    if (sor == -1 && regi == QLatin1String("sort")) {
                        mutatottSor_ = 0;
                        sorKovetes();
                    }
                });
        QList<ado::Recordset> sets = ModVidroldll::kapcsolat().call(QStringLiteral("t_felosztando"));
        QString nev = objectName();
        ModVidroldll::GridFeltoltes(nev, Grd1, sets, *Gx1, Uc_Gm1, TxtKer1, QString());
        Gx1->Gridmagassag = float(ui::pixelsToTwipsY(Grd1->height()));
    } catch (const std::exception&) {
        showFailure();
        return;
    }
    // mutatottSor_ stays 0 after this direct load, so the next row-change event reloads the detail
    // once more, even on the same row.
    mutatottSor_ = 0;
    reszletBetoltes();
}

// Returns an empty string when no master is loaded, the header is missing, or the current row is
// the header row or beyond the last row.
QString Ktgoszt::foCella(const QString& fejlec) const
{
    if (!Gx1 || !Gx1->A_Grid())
        return QString();
    const qint16 c = Gx1->OszKereso(fejlec);
    const int r = Grd1->Row();
    if (c < 0 || r < Grd1->FixedRows() || r >= Grd1->Rows())
        return QString();
    return Grd1->TextMatrix(r, c);
}

QVariant Ktgoszt::foAzonosito() const
{
    // The master row's Id as an argument for T_feloszt_felir.
    return register_views::szamArgumentum(foCella(QStringLiteral("Id")));
}

void Ktgoszt::reszletBetoltes()
{
    try {
        ui::BusyCursor busy;
        Gx2.reset();
        Gx2 = std::make_unique<Toltx>();
        // Every edit of a detail cell is checked by ellenorzes, and any text change turns the
        // button bold to mark unsaved edits.
        connect(Gx2.get(), &Toltx::Ellenorzes, this,
                [this](qint16 oszlop, const QString& ertek, qint16 shift, bool& jo) { ellenorzes(oszlop, ertek, shift, jo); });
        connect(Gx2.get(), &Toltx::IdeiglenesTarolasRendben, this,
                [this](const QString& tablanev, const QString&, QString&, QString&, const QString&) {
                    ideiglenesTarolasRendben(tablanev);
                });
        connect(Gx2.get(), &Toltx::TextMatrixValtozott, this,
                [this](qint32, qint32, const QString&, const QVariant&, bool&) { gombFelkover(true); });

        const QString id = ModVidroldll::SqlSzam(foCella(QStringLiteral("Id")));
        // When SqlSzam gives "0", the procedure gets -1 instead of the Id.
        const QVariant arg = id == QLatin1String("0") ? QVariant(-1) : register_views::szamArgumentum(id);
        QList<ado::Recordset> sets =
            ModVidroldll::kapcsolat().call(QStringLiteral("t_felosztando"), ado::positional({arg}));
        QString nev = objectName();
        ModVidroldll::GridFeltoltes(nev, Grd2, sets, *Gx2, Uc_Gm2, TxtKer2, QString());
        // The spare row for a new line.
        if (!Grd2->TextMatrix(1, 0).isEmpty())
            Grd2->AddItem(QString(), Grd2->Rows());

        // The first editable column is -1 while the column descriptors are rewritten and 0
        // afterwards. UtsoEngOsz = 6 is the last of the seven kSorOszlopok columns, indices 0 to
        // 6.
        Gx2->ElsoEditoszlop = -1;
        Gx2->Modosithato = true;
        Gx2->LehetTorolniSort = true;
        Gx2->LehetUjsor = true;
        for (const Sor& s : kSorOszlopok) {
            const QString forma = QString::fromLatin1(s.forma);
            Gx2->OszlopLeiroModositas(QString::fromUtf8(s.fejlec), -1, -1, QString::fromLatin1(s.tipus), s.hossz,
                                      s.tizedes, QString(), QString(), forma, forma);
        }
        Gx2->ElsoEditoszlop = 0;
        Gx2->UtsoEngOsz = 6;
        Gx2->Gridmagassag = float(ui::pixelsToTwipsY(Grd2->height()));
        // A freshly loaded detail has no unsaved edits.
        gombFelkover(false);
    } catch (const std::exception&) {
        showFailure();
    }
}

void Ktgoszt::sorKovetes()
{
    try {
        // A reload happens only when the master row differs from the one whose lines are shown.
        if (Grd1->Row() == mutatottSor_)
            return;
        reszletBetoltes();
        // The shown row is recorded only after a load; if the load throws, the next event tries
        // again.
        mutatottSor_ = Grd1->Row();
        // Focus goes back to the master grid after the detail is rebuilt.
        Grd1->setFocus();
    } catch (...) {
        // Following the master row never stops the operator.
    }
}

// A bold caption marks edits not yet stored.
void Ktgoszt::gombFelkover(bool felkover)
{
    QFont f = Command1->font();
    f.setBold(felkover);
    Command1->setFont(f);
}

// Column-specific checks for Gx2. JoazAdat is only ever set to false for the percentage columns,
// and for code columns it takes the lookup's result.
void Ktgoszt::ellenorzes(qint16 oszlop, const QString& cellaertek, qint16, bool& JoazAdat)
{
    switch (oszlop) {
    case 0: {
        const double v = ModVidroldll::SzamErtek(cellaertek);
        // The percentage must be between 0 and 100, inclusive at both ends.
        if (v < 0 || v > 100) {
            JoazAdat = false;
            return;
        }
        try {
            const int sor = Grd2->Row();
            // A new line starts as a copy of the asset's own values.
            for (int c = 1; c <= Grd2->Cols() - 4; ++c) {
                if (!Grd2->TextMatrix(sor, c).trimmed().isEmpty())
                    continue;
                const qint16 fc = Gx1->OszKereso(Grd2->TextMatrix(0, c));
                if (fc >= 0)
                    Grd2->setTextMatrix(sor, c, Grd1->TextMatrix(Grd1->Row(), fc));
            }
            const qint16 brutto = Gx2->OszKereso(QStringLiteral("Bruttó"));
            const qint16 halmEcs = Gx2->OszKereso(QStringLiteral("Halm_Écs"));
            // The line's gross amount and accumulated depreciation are the master's amounts times
            // the percentage. For example, 2000.00 at 25 gives 500.00.
            if (brutto >= 0)
                Grd2->setTextMatrix(sor, brutto, aranyResz(foCella(QStringLiteral("Bruttó")), v));
            if (halmEcs >= 0)
                Grd2->setTextMatrix(sor, halmEcs, aranyResz(foCella(QStringLiteral("Halm_Écs")), v));
        } catch (...) {
            // The percentage stands even when the line cannot be filled.
        }
        return;
    }
    case 2: {
        const double v = ModVidroldll::SzamErtek(cellaertek);
        if (v < 0 || v > 100)
            JoazAdat = false;
        return;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        // An empty code is accepted without a lookup.
        if (!cellaertek.trimmed().isEmpty())
            JoazAdat = kodEllenorzes(oszlop, cellaertek);
        return;
    default:
        return;
    }
}

bool Ktgoszt::kodEllenorzes(qint16 oszlop, const QString& kod)
{
    // Only columns 3 to 6 reach this point: 3 and 4 use the account check, 5 the organization
    // check and 6 the work-number check.
    const Kod& k = oszlop <= 4 ? kSzamla : oszlop == 5 ? kSzervezet : kMunkaszam;
    try {
        ado::Recordset van =
            ModVidroldll::kapcsolat().execute(QString::fromLatin1(k.lekerdezes), ado::positional({kod}));
        // A code that exists with an open validity is accepted.
        if (van.recordCount() > 0)
            return true;
        const QVariant rendezo = ModVidroldll::ErtekLekerdezes(
            QStringLiteral("select sorrendmezoindex from f_vez_alttorzs where lower(sp_tallozando) = lower(?) "
                           "order by id limit 1"),
            0, ado::positional({QString::fromUtf8(k.rendezoKulcs)}));
        // The browse dialog's sort column comes from f_vez_alttorzs, and "nincs" means column 0.
        const double rendezoOszlop = rendezo.toString() == QLatin1String("nincs") ? 0 : rendezo.toDouble();
        const QString valasztott = tallozas(QString::fromUtf8(k.felirat), QString::fromUtf8(k.eljaras),
                                            rendezoOszlop, QString::fromUtf8(k.kulcsmezo), kod);
        // A key picked in the browse dialog goes into the detail's editor field Uc_Gm2. The typed
        // value is still rejected by the false result.
        if (!valasztott.isEmpty())
            Uc_Gm2->setText(valasztott);
    } catch (const std::exception&) {
        showFailure();
    }
    return false;
}

QString Ktgoszt::tallozas(const QString& felirat, const QString& eljaras, double rendezoOszlop, const QString& kulcsmezo,
                          const QString& kezdoErtek)
{
    // The browse component is built afresh for each call and released on return. It gets the
    // library connection, Hungarian language, the current operator and the typed code as its start
    // value.
    std::unique_ptr<components::Tallozo> t = components::factories().tallozo();
    t->setConnection(&ModVidroldll::kapcsolat());
    t->setNyelv(QStringLiteral("HU"));
    t->setKezeloid(ModVidroldll::state().AktKezeloid);
    t->setFelirat(felirat);
    t->setTallozoEljaras(eljaras);
    t->setRendezoOszlop(rendezoOszlop);
    t->setKulcsmezo(kulcsmezo);
    t->setKezdoErtek(kezdoErtek);
    bool d = true;
    QString e = QStringLiteral("N");
    t->Megjelenit(true, true, true, d, e);
    return t->Valasztott();
}

// Storing needs a detail controller and at least one row below the header.
void Ktgoszt::tarolas()
{
    if (!Gx2 || Grd2->Rows() < 2)
        return;
    double osszeg = 0;
    // The sum includes the spare row at the bottom.
    for (int r = Grd2->FixedRows(); r < Grd2->Rows(); ++r)
        osszeg += ModVidroldll::SzamErtek(Grd2->TextMatrix(r, 0));
    // The row left out as the spare row must be an empty one.
    if (!Grd2->TextMatrix(Grd2->Rows() - 1, 0).trimmed().isEmpty())
        Grd2->AddItem(QString(), Grd2->Rows());
    // The sum is compared after rounding to hundredths. 33.33 + 33.33 + 33.34 gives 10000 and
    // passes, and 99.995 rounds to 10000 and also passes.
    if (std::llround(osszeg * 100) != 10000) {
        ui::info(QStringLiteral("Az összes százaléknak 100-nak kell lennie, az adatok csak akkor tárolhatók!\r\n"
                                "Jelenleg ez az érték ")
                     + QString::number(osszeg, 'g', 15).replace(QLatin1Char('.'), tizedesJel()),
                 QStringLiteral("Üzenet"), this);
        return;
    }
    QString hiba;
    try {
        ui::BusyCursor busy;
        // The work table and the storing call succeed together or leave
        // nothing, and no other session sees the table meanwhile.
        ado::Transaction tr(ModVidroldll::kapcsolat());
        // Cleared first so that only a failure of this run is counted. GridAdatokTarolasa raises
        // IdeiglenesTarolasRendben, which may set it.
        tarolasHiba_.reset();
        hiba = Gx2->GridAdatokTarolasa(QString());
        // The controller's own error message comes before the procedure's failure.
        if (hiba.isEmpty() && tarolasHiba_)
            hiba = *tarolasHiba_;
        // The commit happens only when neither the controller nor the procedure reported an error.
        if (hiba.isEmpty())
            tr.commit();
    } catch (const std::exception&) {
        hiba = ui::currentErrorDescription();
    }
    if (!hiba.isEmpty()) {
        ui::error(hiba, QStringLiteral("Hiba!"), this);
        return;
    }
    // Successfully stored, so the edits are no longer pending.
    gombFelkover(false);
}

// Runs inside the controller's storing event with the name of the work table. T_feloszt_felir gets
// the table name, the master Id and the current operator.
void Ktgoszt::ideiglenesTarolasRendben(const QString& tablanev)
{
    try {
        ModVidroldll::kapcsolat().call(
            QStringLiteral("T_feloszt_felir"),
            ado::positional({tablanev, foAzonosito(), ModVidroldll::state().AktKezeloid}));
    } catch (const std::exception&) {
        // The failure is kept rather than thrown out of the controller's event. tarolas then shows
        // it and does not commit.
        tarolasHiba_ = ui::currentErrorDescription();
    }
}
