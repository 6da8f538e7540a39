#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;
class Toltx;
namespace flexgrid { class FlexGrid; }
namespace trusol { class uctlTrusol; }

// The search form "Keresés": one tool window for every grid, always on
// top; finds the next row whose cell in the chosen column begins with,
// contains or ends with a text.
class frmkereso : public QWidget {
    Q_OBJECT
public:
    // Targets the one form at the grid and its controller and shows it;
    // a grid other than the last one fills the column list again.
    static frmkereso* megmutat(flexgrid::FlexGrid* grid, Toltx* controller);
    // The open form, or nullptr.
    static frmkereso* peldany();
    // Unloads the form (every controller's release).
    static void bezar();

    QPointer<flexgrid::FlexGrid> grid;
    QPointer<Toltx> HivoForm;

    QComboBox* cmbmezo;
    trusol::uctlTrusol* txtkeres;
    QComboBox* cmbhogy;
    QPushButton* cmbkeres;

    void keres();

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    frmkereso();
    void mezokToltese();
    void gazdaAblak(QWidget* gazda);
    QPointer<flexgrid::FlexGrid> toltottGrid_;
};
