#pragma once

#include "asset_library/LibForm.h"

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class Toltx;
namespace flexgrid { class FlexGrid; }
namespace trusol { class uctlTrusol; }

// Cost allocation ("Költségfelosztás"): the assets to allocate above, the
// allocation lines of the current one below; the percentages of an asset
// add up to 100 before its lines are stored.
class Ktgoszt : public LibForm {
    Q_OBJECT
public:
    explicit Ktgoszt(QWidget* parent = nullptr);
    ~Ktgoszt() override;

    // First activation: the master and the detail of its current row.
    void aktivalas();
    void foBetoltes();
    void reszletBetoltes();
    // "Rendben, adatok tárolása".
    void tarolas();

    Toltx* gx1() const { return Gx1.get(); }
    Toltx* gx2() const { return Gx2.get(); }

protected:
    void closeEvent(QCloseEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;

private:
    void sorKovetes();
    void ellenorzes(qint16 oszlop, const QString& cellaertek, qint16 Shiftallapot, bool& JoazAdat);
    bool kodEllenorzes(qint16 oszlop, const QString& kod);
    // The browse dialog; the picked key, "" when none.
    QString tallozas(const QString& felirat, const QString& eljaras, double rendezoOszlop, const QString& kulcsmezo,
                     const QString& kezdoErtek);
    void ideiglenesTarolasRendben(const QString& tablanev);
    void gombFelkover(bool felkover);
    QVariant foAzonosito() const;
    QString foCella(const QString& fejlec) const;

    flexgrid::FlexGrid* Grd1;
    flexgrid::FlexGrid* Grd2;
    QPushButton* Command1;
    trusol::uctlTrusol* Uc_Gm1;
    QLineEdit* TxtKer1;
    trusol::uctlTrusol* Uc_Gm2;
    QLineEdit* TxtKer2;
    QComboBox* Cb1;
    QComboBox* Cb2;
    std::unique_ptr<Toltx> Gx1;
    std::unique_ptr<Toltx> Gx2;
    bool elsoAktivalas_ = true;
    int mutatottSor_ = 0;
    // The storing procedure's failure, raised inside the controller's event.
    std::optional<QString> tarolasHiba_;
};
