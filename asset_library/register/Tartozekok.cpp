// The accessories tab: the tab guard, the rows read into a new grid
// controller on every selection, and storing through a work table.

#include "Tartozekok.h"

#include "asset_library/ModVidroldll.h"
#include "asset_library/grid_editor/Toltx.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTabWidget>

namespace tartozek {

namespace {

// SSTab1 page indices guarded by fulValasztas: the descriptive tab and the accessories tab.
constexpr int kLeiroFul = 1;
constexpr int kTartozekFul = 4;

} // namespace

Tartozekok::Tartozekok(QWidget* form, Igenyek igenyek)
    : QObject(form), form_(form), igenyek_(std::move(igenyek))
{
    // Each widget is looked up by object name anywhere below the form. A missing one leaves a null
    // QPointer, and the feature using it is skipped: no guard without SSTab1, no reading without
    // Grd1, no click handling without Tartrendben.
    tab_ = form->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    grid_ = form->findChild<flexgrid::FlexGrid*>(QStringLiteral("Grd1"));
    cellaSzerkeszto_ = form->findChild<trusol::uctlTrusol*>(QStringLiteral("Ucc_Gm1"));
    kereso_ = form->findChild<QLineEdit*>(QStringLiteral("TxtKer"));
    gomb_ = form->findChild<QAbstractButton*>(QStringLiteral("Tartrendben"));
    if (tab_) {
        // Seeded with the current page, so the first currentChanged can tell which page the
        // selection came from.
        elozo_ = tab_->currentIndex();
        connect(tab_, &QTabWidget::currentChanged, this, [this](int uj) {
            const int elozo = elozo_;
            // elozo_ is updated before the call, so a currentChanged raised by the guard's own
            // setCurrentIndex records the page it really leaves.
            elozo_ = uj;
            fulValasztas(uj, elozo);
        });
    }
    if (gomb_)
        connect(gomb_, &QAbstractButton::clicked, this, [this] { tarolas(); });
}

Tartozekok::~Tartozekok() = default;

ado::Connection& Tartozekok::cn() const
{
    // The callback may be missing or return null; either way the library's own connection is used.
    ado::Connection* c = igenyek_.kapcsolat ? igenyek_.kapcsolat() : nullptr;
    return c ? *c : ModVidroldll::kapcsolat();
}

QString Tartozekok::eszkozId() const
{
    auto* leltsz = form_->findChild<trusol::uctlTrusol*>(QStringLiteral("Uc_Leltsz"));
    // The asset id is the trimmed Tag of Uc_Leltsz, not its text. A missing field gives an empty
    // id, which the guard treats as no asset.
    return leltsz ? leltsz->Tag().trimmed() : QString();
}

void Tartozekok::fulValasztas(int uj, int elozo)
{
    if (uj != kLeiroFul && uj != kTartozekFul)
        return;
    const QString id = eszkozId();
    // An empty id or "0" means no asset is loaded. The selection is sent back to the previous page
    // when that is a different, existing index, and nothing is read.
    if (id.isEmpty() || id == u"0") {
        if (tab_ && elozo != uj && elozo >= 0 && elozo < tab_->count())
            tab_->setCurrentIndex(elozo);
        return;
    }
    if (uj == kTartozekFul)
        betoltes();
}

void Tartozekok::betoltes()
{
    if (!grid_)
        return;
    // Reading comes first. On an error the message is shown and the previous grid and controller
    // stay as they were.
    ado::Recordset sorok;
    try {
        ui::BusyCursor k;
        const QList<ado::Recordset> rs =
            cn().call(QStringLiteral("T_vidrolelovezet_tartozek"), ado::positional({eszkozId()}));
        if (!rs.isEmpty())
            sorok = rs.first();
    } catch (const ado::Error& e) {
        ui::error(e.description(), QStringLiteral("Hiba!"), form_);
        return;
    }
    // The old controller is released before the grid is rebound, so it never works on the new
    // rows.
    gx1_.reset();
    // An empty result gives an unbound grid with one blank row under the header and at least one
    // column. Otherwise the bound rows get one extra row for new input: 3 records give the bound
    // row count plus one.
    if (sorok.recordCount() == 0) {
        grid_->unbind();
        grid_->setCols(qMax(1, sorok.fieldCount()));
        grid_->setRows(2);
        for (int c = 0; c < grid_->Cols(); ++c)
            grid_->setTextMatrix(1, c, QString());
    } else {
        grid_->bind(sorok);
        grid_->setRows(grid_->Rows() + 1);
    }
    if (sorok.fieldCount() > 0)
        grid_->setCols(sorok.fieldCount());

    // Read-only only when the callback exists and returns true; without a callback the grid is
    // editable.
    const bool olvas = igenyek_.csakOlvashato && igenyek_.csakOlvashato();
    gx1_ = std::make_unique<Toltx>();
    Toltx& gx = *gx1_;
    gx.Connection = &cn();
    gx.HivoForm = form_;
    gx.setA_GridRef(grid_);
    gx.setA_UcMezoRef(cellaSzerkeszto_);
    gx.Lbker = kereso_;
    gx.LehetInsert = false;
    gx.Modosithato = !olvas;
    gx.LehetUjsor = !olvas;
    gx.HivoProgramNev = QStringLiteral("Vidroldllproj");
    gx.KotelezoSorkitoltes = false;
    if (olvas) {
        gx.Modosithato = false;
        gx.LehetInsert = false;
        gx.LehetUjsor = false;
    }
    const QString n = QStringLiteral("n");
    const QString s = QStringLiteral("s");
    const QString szam = QStringLiteral("#,0");
    // Describes columns 0 to 6 with a type letter ("n" or "s"), sizes and a caption. Only the
    // value column also gets the "#,0" format pair.
    gx.OszlopLeiras(0, -1, 0, n, 7, 0, QString(), QStringLiteral("Sorszám"));
    gx.OszlopLeiras(1, -1, 0, s, 5, 0, QString(), QStringLiteral("M.e"));
    gx.OszlopLeiras(2, -1, 0, n, 7, 0, QString(), QStringLiteral("Mennyiség"));
    gx.OszlopLeiras(3, -1, 0, n, 9, 0, QString(), QStringLiteral("Érték"), szam, szam);
    gx.OszlopLeiras(4, -1, 0, s, 50, 30, QString(), QStringLiteral("Megnevezés"));
    gx.OszlopLeiras(5, -1, 0, s, 25, 0, QString(), QStringLiteral("Gyárt_szám"));
    gx.OszlopLeiras(6, -1, 0, s, 25, 0, QString(), QStringLiteral("Megjegyzés"));
    gx.EditKezd(true, false);

    // The controller raises this after filling its work table, naming the table. An error cannot
    // travel back through the signal, so its text is kept in tarolasHiba_ for tarolas to read.
    connect(&gx, &Toltx::IdeiglenesTarolasRendben, this,
            [this](const QString& tablanev, const QString&, QString&, QString&, const QString&) {
                try {
                    cn().call(QStringLiteral("T_Vidrol_tartozek_tarol"), ado::positional({eszkozId(), tablanev}));
                } catch (const ado::Error& e) {
                    tarolasHiba_ = e.description();
                }
            });
}

bool Tartozekok::tarolas()
{
    // Nothing can be stored before tab 4 has been read once.
    if (!gx1_)
        return false;
    // Cleared so that an earlier failure does not block this store.
    tarolasHiba_.clear();
    QString hiba;
    {
        // The busy cursor lives in its own block, so it is gone before the error box appears.
        ui::BusyCursor k;
        try {
            // One transaction covers the work table fill and the procedure call made from the
            // signal. It is committed only when neither gave an error text; otherwise it ends
            // uncommitted.
            ado::Transaction tr(cn());
            hiba = gx1_->GridAdatokTarolasa(QString());
            if (hiba.isEmpty())
                hiba = tarolasHiba_;
            if (hiba.isEmpty())
                tr.commit();
        } catch (const ado::Error& e) {
            hiba = e.description();
        }
    }
    if (!hiba.isEmpty()) {
        ui::error(hiba, QStringLiteral("Hiba!"), form_);
        return false;
    }
    return true;
}

void Tartozekok::elengedes()
{
    gx1_.reset();
}

Tartozekok* bekot(QWidget* form, Igenyek igenyek)
{
    // The object's QObject parent is the form, so the form owns and deletes it.
    return new Tartozekok(form, std::move(igenyek));
}

} // namespace tartozek
