#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QLabel;
class QScrollBar;
class QWidget;

namespace ado {
class Connection;
class Recordset;
}
namespace trusol {
class uctlTrusol;
}

// The descriptive data tab of the register form: one labelled field per
// value column of the asset's T_<tipus> table, built in Pic1 at run time,
// scrolled by VScroll1, saved by Leirrendben.
//
// The form needs, found by name: Pic1 (the box of the rows), VScroll1 (a
// QScrollBar), Leirrendben (a button), the hidden templates Labx_0 (QLabel)
// and Ucc_mx_0 (uctlTrusol) inside Pic1, and Uc_Leltsz (uctlTrusol, its Tag
// the asset id). Row k is Labx_k and Ucc_mx_k, copies of the templates.
//
// Field kinds by the column's ADO type: 129, 200 text of the column's size;
// 7, 133, 135 date (yyyy.mm.dd); anything else a number of 13 with "#,0". A new
// field starts empty ("0" for a number), which is what a NULL shows. Texts
// and dates are aligned from the left, numbers from the right.
//
// Saving deletes the asset's row of T_<tipus> and inserts the fields' values
// in one transaction; a failure is shown under "Hiba!" and the old row stays.
// The table is T_<Tipus> of the type T_vidrolelovezet_egyeb gives the
// asset, which must be listed in t_leirotipus and declared in the schema;
// its columns are read from the table itself.
namespace leiro {

struct Igenyek {
    // The loaded asset may not be changed: the fields are built not typable.
    std::function<bool()> csakOlvashato;
    // The shared connection; the library's own when not given.
    std::function<ado::Connection*()> kapcsolat;
};

class LeiroAdatok : public QObject {
    Q_OBJECT
public:
    LeiroAdatok(QWidget* form, Igenyek igenyek);
    ~LeiroAdatok() override;

    // Builds the rows from the first result of T_vidrolelovezet_egyeb (its
    // first row, when it has one). Earlier rows are removed first.
    void LeiroMezokFelepitese(const ado::Recordset& rs);
    // Unloads every row, from the last one down.
    void sorokTorlese();
    // The click of Leirrendben. True when saved or nothing was to be saved.
    bool mentes();

    int sorokSzama() const { return int(mezok_.size()); }
    trusol::uctlTrusol* mezo(int k) const;   // row k from 1
    QLabel* cimke(int k) const;
    qint16 ElozoGorditoErtek() const { return elozo_; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void gorgetes(int v);
    void fokuszba(trusol::uctlTrusol* m);
    int sorKoz() const;
    ado::Connection& cn() const;

    QWidget* form_;
    Igenyek igenyek_;
    QPointer<QWidget> pic_;
    QPointer<QScrollBar> gordito_;
    QPointer<QAbstractButton> gomb_;
    QPointer<QLabel> labSablon_;
    QPointer<trusol::uctlTrusol> mezoSablon_;
    QList<QPointer<QLabel>> cimkek_;
    QList<QPointer<trusol::uctlTrusol>> mezok_;
    qint16 elozo_ = 0;
    bool epit_ = false;
};

// Binds the tab to the form: one call; the object lives as the form's child.
// It connects Leirrendben's click, VScroll1 and the focus of Pic1 and of the
// rows itself. The form calls LeiroMezokFelepitese where the inventory
// number is left with an asset (before that, and when the movement code
// takes the focus, sorokTorlese); Alt+R on tab 1 clicks Leirrendben.
LeiroAdatok* bekot(QWidget* form, Igenyek igenyek = {});

} // namespace leiro
