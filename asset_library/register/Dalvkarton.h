#pragma once

#include "asset_library/LibForm.h"
#include "platform/ado/Recordset.h"

#include <QVariantList>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Toltx;
namespace flexgrid { class FlexGrid; }
namespace trusol { class uctlTrusol; }

// The asset card ("Vidrol eszköz karton"): the items of one asset on one
// depreciation track, printed as a report; Ctrl+Del on the last row
// reverses the asset's latest item. The asset list writes the four value
// labels before showing it.
class Dalvkarton : public LibForm {
    Q_OBJECT
public:
    explicit Dalvkarton(QWidget* parent = nullptr);
    ~Dalvkarton() override;

    // Reads the items with the current labels, options and boxes.
    void betoltes();
    void nyomtatas();
    Toltx* gx() const { return Gx1.get(); }

protected:
    bool formKeyDown(QWidget* target, QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;

private:
    void sorFogTorlodni(const QString& milyensor, qint32 sorszam, bool& Mehet);
    // The five arguments of t_vidrol_karton.
    QVariantList argumentumok() const;

    QLabel* Lb_Id;
    QLabel* Lb_Nev;
    QLabel* Lb_Leltsz;
    QLabel* Lb_Meret;
    QRadioButton* Option1[3];
    QCheckBox* Ch1[2];
    QPushButton* Command1;
    flexgrid::FlexGrid* Grd1;
    trusol::uctlTrusol* Uc_Gm1;
    QLineEdit* TxtKer1;
    QComboBox* Cb1;
    std::unique_ptr<Toltx> Gx1;
    ado::Recordset eredmeny_;
    bool helyVisszaallitva_ = false;
};
