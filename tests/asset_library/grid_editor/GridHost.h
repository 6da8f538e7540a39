#pragma once

#include "asset_library/grid_editor/Toltx.h"
#include "platform/flexgrid/FlexGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include "platform/trusol/uctlTrusol.h"
#include <QWidget>
#include <memory>

// Reaches the controller's private moves.
struct ToltxProba {
    static void KovetkezoCella(Toltx& t, qint16 a) { t.KovetkezoCella(a); }
    static void FejlecSzinezes(Toltx& t, bool be) { t.FejlecSzinezes(be); }
    static qint32 ElozoSor(const Toltx& t) { return t.ElozoSor; }
    static qint16 ElozoOszlop(const Toltx& t) { return t.ElozoOszlop; }
    static void setElozoOszlop(Toltx& t, qint16 c) { t.ElozoOszlop = c; }
    static void setFejlecKattintas(Toltx& t, bool b) { t.FejlecKattintas = b; }
    static qint16 RendezettOszlop(const Toltx& t) { return t.RendezettOszlop; }
};

// A host form "Ktgoszt" with a grid "Grd2", an input field and a combo box.
class GridHost : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Nev READ nev WRITE setNev)
public:
    GridHost()
    {
        setObjectName(QStringLiteral("Ktgoszt"));
        grid = new flexgrid::FlexGrid(this);
        grid->setObjectName(QStringLiteral("Grd2"));
        grid->setGeometry(0, 0, 600, 300);
        mezo = new trusol::uctlTrusol(this);
        mezo->setObjectName(QStringLiteral("Uc_Gm"));
        combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("Cmb"));
        kereso = new QLineEdit(this);
        kereso->setObjectName(QStringLiteral("Lbker"));
        resize(640, 360);
    }
    QString nev() const { return nev_; }
    void setNev(const QString& n) { nev_ = n; }
    Q_INVOKABLE QString Udvozol(int n, int m) { return QStringLiteral("%1-%2").arg(n).arg(m); }

    // rows x cols, fixed rows and columns, cells "r,c".
    void fill(int rows, int cols, int fixedRows = 1, int fixedCols = 0)
    {
        grid->unbind();
        grid->setRows(rows);
        grid->setCols(cols);
        grid->setFixedRows(fixedRows);
        grid->setFixedCols(fixedCols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid->setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    }

    flexgrid::FlexGrid* grid;
    trusol::uctlTrusol* mezo;
    QComboBox* combo;
    QLineEdit* kereso;

private:
    QString nev_;
};
