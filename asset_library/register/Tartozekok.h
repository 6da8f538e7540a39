#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
class QLineEdit;
class QTabWidget;
class QWidget;
class Toltx;

namespace ado {
class Connection;
}
namespace flexgrid {
class FlexGrid;
}
namespace trusol {
class uctlTrusol;
}

// The accessories tab of the register form (tab 4) and the guard of the
// tab control: tab 1 and tab 4 are left again at once while no asset is
// loaded; selecting tab 4 reads the asset's accessories into Grd1 through
// a new grid controller gx1; Tartrendben stores every row.
//
// The form needs, found by name: SSTab1 (QTabWidget), Grd1 (FlexGrid),
// Ucc_Gm1 (uctlTrusol, the cell editor), TxtKer (QLineEdit, the search
// box), Tartrendben (a button), Uc_Leltsz (uctlTrusol, its Tag the asset id).
//
// Storing fills the controller's work table and calls
// T_Vidrol_tartozek_tarol(asset id, table) in one transaction: a failure
// of either leaves nothing stored and is shown under "Hiba!". A failing
// read of the rows is shown under "Hiba!" too.
namespace tartozek {

struct Igenyek {
    // The loaded asset may not be changed: the grid is read-only.
    std::function<bool()> csakOlvashato;
    // The shared connection; the library's own when not given.
    std::function<ado::Connection*()> kapcsolat;
};

class Tartozekok : public QObject {
    Q_OBJECT
public:
    Tartozekok(QWidget* form, Igenyek igenyek);
    ~Tartozekok() override;

    // The tab control's selection: the guard, and the reading of tab 4.
    void fulValasztas(int uj, int elozo);
    // Reads the rows into Grd1 with a new controller (tab 4 selected).
    void betoltes();
    // The click of Tartrendben. True when stored.
    bool tarolas();
    // Releases gx1 (the form's unload); its end saves the column widths.
    void elengedes();

    Toltx* gx1() const { return gx1_.get(); }

private:
    QString eszkozId() const;
    ado::Connection& cn() const;

    QWidget* form_;
    Igenyek igenyek_;
    QPointer<QTabWidget> tab_;
    QPointer<flexgrid::FlexGrid> grid_;
    QPointer<trusol::uctlTrusol> cellaSzerkeszto_;
    QPointer<QLineEdit> kereso_;
    QPointer<QAbstractButton> gomb_;
    std::unique_ptr<Toltx> gx1_;
    int elozo_ = 0;
    QString tarolasHiba_;
};

// Binds the tab to the form: one call; the object lives as the form's child.
// It follows SSTab1's selection and Tartrendben's click itself, so the
// form's own tab handling calls nothing of it; Alt+R on tab 4 clicks
// Tartrendben, and the form's unload calls elengedes().
Tartozekok* bekot(QWidget* form, Igenyek igenyek = {});

} // namespace tartozek
