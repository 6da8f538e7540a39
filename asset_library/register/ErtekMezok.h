#pragma once

#include <QString>
#include <functional>

class QWidget;

// The amount fields of the register: signs, caps against the loaded
// amounts and proportional recalculation for a decreasing movement, the
// typability of the two contra accounts and the depreciation method.
//
// The rules only change field texts; each reads the texts afresh at every
// step. A text a rule writes raises that field's value change (as the input
// field does), so a rule may run inside another; every rule applied to its
// own result changes nothing, so a chain always ends.

enum class ErtekMezo {
    Menny,         // Uc_Menny
    Brutto,        // Uc_Brutto
    BruttoEgyeb,   // Uc_Brutto_egyeb
    Ecs,           // Uc_Ecs
    Ecsado,        // Uc_Ecsado
    Ecsegyeb,      // Uc_Ecsegyeb
    FszEsz,        // Uc_Fsz_Esz
    EcsEsz,        // Uc_Ecs_esz
    Leirmod,       // Uc_Leirmod
};

// What the rules read and write of the form.
class ErtekMezokUrlap {
public:
    virtual ~ErtekMezokUrlap() = default;
    virtual QString szoveg(ErtekMezo m) const = 0;
    // Raises the field's value change when the text differs.
    virtual void setSzoveg(ErtekMezo m, const QString& szoveg) = 0;
    // The loaded amount ("" when none is loaded).
    virtual QString tag(ErtekMezo m) const = 0;
    virtual void setSzerkesztheto(ErtekMezo m, bool szerkesztheto) = 0;
    // Lb_Leirmod.
    virtual void setLeirmodNev(const QString& nev) = 0;
    virtual QString aktBtip() const = 0;
    virtual qint16 aktBtoElojel() const = 0;
    virtual bool csakOlvashato() const = 0;
};

class ErtekMezok {
public:
    explicit ErtekMezok(ErtekMezokUrlap& urlap) : u_(urlap) {}

    // The field events.
    void ertekValtozott(ErtekMezo m);
    void elhagyva(ErtekMezo m);
    // False refuses (the focus stays in the field).
    bool ellenorzes(ErtekMezo m);

    // After a load (the loaded amounts in the Tags): the gross rule, then
    // the accounting-depreciation rule, so the contra accounts follow them.
    void betoltesUtan();

    // The rules themselves.
    void mennyisegSzabaly();
    void bruttoSzabaly();
    // Ecs, Ecsado or Ecsegyeb.
    void ecsSzabaly(ErtekMezo m);
    // The gross value copied into the other-track gross, without grouping.
    void bruttoMasolas();
    void leirmodNev();
    bool leirmodEllenorzes() const;

    // Kind 2 or 8, or a decreasing sign.
    bool csokkento() const;

    // A computed amount as the field takes it: plain decimal text of at
    // most 15 significant digits, the locale's decimal character, no
    // grouping, no exponent.
    static QString szamSzoveg(double v);

private:
    double ertek(ErtekMezo m) const;
    double betoltott(ErtekMezo m) const;
    void elojel(ErtekMezo m);
    void korlat(ErtekMezo m, bool alkalmazando);
    void aranyos(ErtekMezo cel, double szorzo, double oszto);

    ErtekMezokUrlap& u_;
};

// The form state the rules read, by callbacks of the form.
struct ErtekMezokAllapot {
    std::function<QString()> aktBtip;
    std::function<qint16()> aktBtoElojel;
    std::function<bool()> csakOlvashato;
};

// Attaches the rules to the form's fields Uc_Menny, Uc_Brutto,
// Uc_Brutto_egyeb, Uc_Ecs, Uc_Ecsado, Uc_Ecsegyeb, Uc_Fsz_Esz, Uc_Ecs_esz,
// Uc_Leirmod (input fields) and the label Lb_Leirmod, found by name: value
// changes, leaving Uc_Menny and Uc_Brutto, and the checks of Uc_Brutto and
// Uc_Leirmod. The rules belong to the form; a missing field is skipped.
ErtekMezok* ErtekMezokBekotese(QWidget* form, ErtekMezokAllapot allapot);
