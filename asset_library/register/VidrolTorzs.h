#pragma once

#include "asset_library/LibForm.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace ado { class Recordset; }
class ErtekMezok;
namespace leiro { class LeiroAdatok; }
namespace tartozek { class Tartozekok; }
class QFrame;
class QLabel;
class QPushButton;
class QComboBox;
class QLineEdit;
class QScrollBar;
class QTabWidget;
class Toltx;
namespace flexgrid { class FlexGrid; }
namespace trusol { class uctlTrusol; }

// The register form: one movement of one fixed asset is recorded here.
// Controls are found by their objectName; member k of a control array is
// named "<Name>_<k>" (Lb_Termek_1, Ucc_mx_0).
//
// Bound fields: an input field named "Uc_" + a column of the journal,
// placed directly on a page of SSTab1; its column is the rest of its name,
// found without regard to case.
class VidrolTorzs : public LibForm {
    Q_OBJECT
    Q_PROPERTY(QString Mozgasnem READ Mozgasnem WRITE setMozgasnem)
public:
    explicit VidrolTorzs(QWidget* parent = nullptr);
    ~VidrolTorzs() override;

    // Opening from the asset list: the movement code, inventory number and
    // asset id are already written into Uc_Mn, Uc_Leltsz and its Tag.
    Q_INVOKABLE void Megmutat(qint16& smodal);
    // The same after presetting those three.
    Q_INVOKABLE void Megmutat(const QString& mn, const QString& leltsz, const QString& id, qint16 smodal = 1);

    QString Mozgasnem() const { return mozgasnem_; }
    void setMozgasnem(const QString& m) { mozgasnem_ = m; }

    // One bound field by name (letter case ignored), or "mind" for all of
    // them: enabled = flag and not CsakOlvashato.
    void MezokEngedelyezese(const QString& mezo, bool flag);
    // Clears the loaded-value tags and every bound field ("0" in numbers).
    void MezokTorlese();
    // Typing switch of the stock header fields: "menny", "raktar", "termek"
    // or "mind" (letter case ignored).
    void KeszletMezokAllitasa(const QString& melyik, bool flag);

    // The bound fields in tab order, and one by its column.
    QList<trusol::uctlTrusol*> kotottMezok() const;
    trusol::uctlTrusol* kotottMezo(const QString& oszlop) const;
    // Any control of the form by name, letter case ignored.
    QWidget* vezerlo(const QString& nev) const;
    // Whether w stands directly on the tab control.
    bool tabulatoron(const QWidget* w) const;

    // Form state.
    bool Meghivva() const { return meghivva_; }
    bool CsakOlvashato() const { return csakOlvashato_; }
    void setCsakOlvashato(bool b) { csakOlvashato_ = b; }
    QString AktBtip() const { return aktBtip_; }
    qint16 AktBtoElojel() const { return aktBtoElojel_; }
    QDate UtolsoEcsDatum() const { return utolsoEcsDatum_; }
    qint16 AktEv() const { return aktEv_; }
    QString MentettBtip() const { return mentettBtip_; }
    qint32 UjMozgasId() const { return ujMozgasId_; }
    bool EllenorzesAtugras() const { return ellenorzesAtugras_; }
    void setEllenorzesAtugras(bool b) { ellenorzesAtugras_ = b; }
    // Takes the skip flag: true when it was set (it is cleared).
    bool atugrasFelhasznalasa();

    // The activation steps (run from Megmutat and on coming back from
    // another form of the library).
    void aktivalas();

    // Tabs: index 0..4 of SSTab1.
    void fulMutatasa(int index, bool lathato);
    void fulEngedelyezese(int index, bool enabled);
    // Selects a tab. A page that holds the focus hands it to the tab bar
    // before it is hidden; when the field being left keeps the focus (its
    // check refused), the tab stays. False when the tab did not change.
    bool fulKivalasztas(int index);

    // Movement code (entering starts a movement, leaving looks it up).
    void mozgasKezdes();
    void mozgasnemEllenorzes(bool& cancel);
    void datumEllenorzes(bool& cancel);
    // Inventory number: focus, check, leaving step.
    void leltszFokusz();
    void leltszEllenorzes(bool& cancel);
    void leltszElhagyas();
    void raktarEllenorzes(bool& cancel);
    void termekFokusz();
    void termekEllenorzes(bool& cancel);
    // Copies the current row of a loading result into the bound fields and
    // the loaded-value tags.
    void MezokFeltoltese(const ado::Recordset& rs);
    // Posting (Command1) and the activation voucher (Command2).
    void command1Click();
    void command2Click();

    // A browse dialog (components::factories().tallozo) as the register
    // opens it; the chosen key, "" when nothing was chosen.
    struct Tallozas {
        QString felirat;
        QString eljaras;          // call text
        QString beallitasKulcs;   // sp_tallozando of the sort column's row
        QString kulcsmezo;
        std::optional<QString> kezdoErtek;
        bool k1 = true, k2 = true, k3 = true;
    };
    QString tallozas(const Tallozas& t);

    // The pieces the form hosts.
    ErtekMezok* ertekMezok() const { return ertekMezok_; }
    leiro::LeiroAdatok* leiroAdatok() const { return leiro_; }
    tartozek::Tartozekok* tartozekok() const { return tartozek_; }
    // Controller of the accessories grid; none until tab 4 is first shown.
    Toltx* gx1() const;

protected:
    bool formKeyDown(QWidget* target, QKeyEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void mouseDoubleClickEvent(QMouseEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void felepites();
    void betoltes();
    void bekotes();
    void visszateresFigyelese();
    // The tab changes: clicks, the wheel and Ctrl+Tab on the tab control
    // take the focus out of the page first; a page hidden with the focus
    // still in it gives it to the tab bar.
    void fulValtasFigyelese();
    // Moves the focus from the current page to the tab bar; false when the
    // field being left kept it.
    bool fokuszFulsavra();
    // Date limits against the asset's latest counted movement; false (with
    // the message shown) when broken.
    bool datumKorlatok(qint64 torzsId);
    // The value rules that follow a load, and the descriptive rows.
    void ertekSzabalyokBetoltesUtan();
    void leiroMezokTorlese();
    void LeiroMezokFelepitese(ado::Recordset& rs);

    QString mozgasnem_;
    bool meghivva_ = false;
    bool csakOlvashato_ = false;
    QString aktBtip_;
    qint16 aktBtoElojel_ = 0;
    QDate utolsoEcsDatum_;
    qint16 aktEv_ = 0;
    QString mentettBtip_;
    qint32 ujMozgasId_ = 0;
    // The state of the asset's counted items its amounts were loaded from
    // (T_vidrolelovezet allapot); the posting refuses them when it changed.
    QString betoltottAllapot_;
    bool ellenorzesAtugras_ = false;
    bool masikFormAktiv_ = false;
    // A page holding the focus is being hidden: the focus passing along
    // the chain starts nothing.
    bool fulValtas_ = false;
    ErtekMezok* ertekMezok_ = nullptr;
    leiro::LeiroAdatok* leiro_ = nullptr;
    tartozek::Tartozekok* tartozek_ = nullptr;

public:
    // Header.
    QLabel* Label1;
    trusol::uctlTrusol* Uc_Mn;
    QLabel* Lb_Mnem;
    QLabel* Label2;
    trusol::uctlTrusol* Uc_Bizsz;
    QLabel* Label3;
    trusol::uctlTrusol* Uc_Megj;
    QLabel* Label4;
    trusol::uctlTrusol* Uc_Datum;
    QLabel* Lb_Menny;
    trusol::uctlTrusol* Uc_Menny0;
    QLabel* Lb_Raktar;
    trusol::uctlTrusol* Uc_Raktar0;
    QLabel* Lb_Termek_0;
    QLabel* Lb_Termek_1;
    trusol::uctlTrusol* Uc_Termek;
    QFrame* Frame1;
    QLabel* Lb_Leltsz;
    trusol::uctlTrusol* Uc_Leltsz;
    QLabel* Label5;
    trusol::uctlTrusol* Uc_Nev;

    QTabWidget* SSTab1;
    // Tab 0.
    QPushButton* Command1;
    QPushButton* Command2;
    QLabel* Lb_Leirmod;
    QLabel* Lb_Termek_2;
    // Tab 1.
    QWidget* Pic1;
    QScrollBar* VScroll1;
    QLabel* Labx_0;
    trusol::uctlTrusol* Ucc_mx_0;
    QPushButton* Leirrendben;
    // Tab 4.
    flexgrid::FlexGrid* Grd1;
    trusol::uctlTrusol* Ucc_Gm1;
    QLineEdit* TxtKer;
    QComboBox* Cb1;
    QPushButton* Tartrendben;
};
