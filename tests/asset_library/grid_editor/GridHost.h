/*
 * Test scaffolding for driving the Toltx grid controller. ToltxProba forwards to Toltx's private
 * members so tests can call them directly. GridHost builds a form "Ktgoszt" holding a FlexGrid
 * "Grd2", a uctlTrusol "Uc_Gm", a combo "Cmb" and a line edit "Lbker". CheckingHost adds invokable
 * check functions that the controller can find by name. Tests fill the grid, point a Toltx at the
 * host's widgets, then act through the probe or real key events.
 */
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
    // c is a reference because MezoMegjelenites may move the request to another column; the
    // mandatory-column test reads the changed value back.
    static void Megjelenites(Toltx& t, qint16& c) { t.MezoMegjelenites(c); }
    static bool ErtekJo(Toltx& t, qint16& c, QString& v, qint16 s) { return t.ertekJo(c, v, s); }
    // The sort column is passed as both arguments of OszlopRendezes.
    static void Rendezes(Toltx& t, qint16 k) { t.OszlopRendezes(k, k); }
    static void GyorsKereses(Toltx& t, QObject* box, qint16 p, const QString& c) { t.GyorsKereses(box, p, c); }
    static void Billentyu(Toltx& t, qint16 k, qint16 s) { t.GrdxBillentyuLe(k, s); }
    static void ComboElem(Toltx& t, QObject* cb, const QString& s) { t.ComboElemValasztas(cb, s); }
    static void setRendezettOszlop(Toltx& t, qint16 c) { t.RendezettOszlop = c; }
    static bool Egyedi(Toltx& t, qint16 c, const QString& v) { return t.EgyediEllenorzes(c, v); }
    // The shift state is always 0 here; callers pass the key code by reference, 13 in the
    // list-editor test.
    static void CbcEnter(Toltx& t, qint16& k) { t.CbcBillentyuLenyomva(k, 0); }
};

// A host form "Ktgoszt" with a grid "Grd2", an input field and a combo box.
class GridHost : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Nev READ nev WRITE setNev)
public:
    GridHost()
    {
        // MakroTest reaches these objects by path, such as hivoform.grd2, hivoform.ucgm and
        // hivoform.lbker, with the letter case ignored.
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
    // Nev is a declared Q_PROPERTY, so the path hivoform.nev resolves to it; a dynamic property
    // set with setProperty is expected to be refused.
    QString nev() const { return nev_; }
    void setNev(const QString& n) { nev_ = n; }
    // This is invokable and takes arguments; MakroTest expects a path calling it,
    // hivoform.udvozol(3,4), to be refused with an error box.
    Q_INVOKABLE QString Udvozol(int n, int m) { return QStringLiteral("%1-%2").arg(n).arg(m); }

    // rows x cols, fixed rows and columns, cells "r,c".
    void fill(int rows, int cols, int fixedRows = 1, int fixedCols = 0)
    {
        grid->unbind();
        grid->setRows(rows);
        grid->setCols(cols);
        grid->setFixedRows(fixedRows);
        grid->setFixedCols(fixedCols);
        // Every cell, fixed ones included, gets "r,c"; for example row 2 column 3 holds "2,3". The
        // tests use these texts as each cell's untouched value.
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

// A host with a check function: accepts what ok says, and may rewrite
// the value.
class CheckingHost : public GridHost {
    Q_OBJECT
public:
    // Logs each call as "column:value:shift". It overwrites the value with ujErtek only when that
    // is non-empty, then answers ok. Since the parameters are references, a rewrite reaches the
    // controller, which stores the rewritten text.
    Q_INVOKABLE bool Ellenor(qint16& oszlop, QString& ertek, qint16& shift)
    {
        hivasok << QStringLiteral("%1:%2:%3").arg(oszlop).arg(ertek).arg(shift);
        if (!ujErtek.isEmpty())
            ertek = ujErtek;
        return ok;
    }
    // Returns int rather than bool; TheCheckPaths expects the controller then to fall back to its
    // Ellenorzes signal, as it does for a missing function.
    Q_INVOKABLE int NemLogikai(qint16&, QString&, qint16&) { return 1; }
    bool ok = true;
    QString ujErtek;
    QStringList hivasok;
};
