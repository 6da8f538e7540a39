#pragma once

#include "asset_library/LibForm.h"

#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QToolBar;
class Toltx;
namespace flexgrid { class FlexGrid; }
namespace trusol { class uctlTrusol; }

// The asset list ("Vidrol eszközök lekérdezései"): every asset in one
// read-only grid, terminated ones red, derecognised ones blue; opens the
// asset card and the register form on the current row.
class VidrolTorzsLek : public LibForm {
    Q_OBJECT
public:
    explicit VidrolTorzsLek(QWidget* parent = nullptr);
    ~VidrolTorzsLek() override;

    // The first activation fills the grid; later ones drop the current row
    // when its asset has no counted item left, and mark the rows again.
    void aktivalas();
    // Toolbar buttons 1 and 2.
    void karton();
    void adatok();

protected:
    bool formKeyDown(QWidget* target, QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    void betoltes();
    void kesobbiAktivalas();
    void sorokJelolese();
    QString cella(int sor, const QString& fejlec) const;

    QToolBar* Toolbar1;
    QAction* Toolbar1_1;
    QAction* Toolbar1_2;
    flexgrid::FlexGrid* Grd1;
    trusol::uctlTrusol* Uc_Gm1;
    QLineEdit* TxtKer1;
    QComboBox* Cb1;
    std::unique_ptr<Toltx> Gx1;
    bool elsoAktivalas_ = true;
    bool helyVisszaallitva_ = false;
};
