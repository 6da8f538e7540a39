#pragma once

#include <QList>
#include <QString>
#include <optional>

class QWidget;
namespace trusol { class uctlTrusol; }

// The code fields of the register: a code is looked up in its master table
// when its field is left; a current code shows its name as the tooltip, a
// code that is not found opens the browse dialog, whose pick is written
// into the field and checked again on the next leave.

enum class KodFajta {
    KotelezoSzamla,     // Up skips the check, F5 empties and browses
    OpcionalisSzamla,   // empty passes; no keys
    Torzskod,           // empty passes unless F5 forced it; Up skips; F5 forces
};

struct KodMezo {
    QString mezo;         // the field's name
    KodFajta fajta;
    QString lekerdezes;   // key and name of the current code, the code bound
    QString felirat;      // the browse dialog's caption
    QString hivas;        // its call text
    QString beallitas;    // sp_tallozando of its sort column in f_vez_alttorzs
    QString kulcsmezo;    // the column the browse returns
    bool jelzok;          // the first three arguments of Megjelenit
};

// One browse as the register opens it: a new dialog made through
// components::factories(), given the library's connection, "HU", the
// operator id, the caption, the call text, the sort column of the settings
// key, the return column and (unless none is given) the start text, in that
// order; then shown with the three flags, True and "N". The pick, or ""
// (a failure is shown under "Hiba!").
QString tallozoValasztas(const QString& felirat, const QString& hivas, const QString& beallitas,
                         const QString& kulcsmezo, const std::optional<QString>& kezdoErtek, bool k1, bool k2,
                         bool k3);

// The eleven code fields of the register.
const QList<KodMezo>& kodMezok();
// A member by field name, letter case ignored; nullptr when none.
const KodMezo* kodMezo(const QString& mezo);

class KodKeresesek {
public:
    // atugras: the form's one skip flag (set by the Up arrow in any field
    // that has a check, consumed by the next check that tests it).
    explicit KodKeresesek(bool* atugras) : atugras_(atugras) {}

    // The check on leaving the field (and on F5): false refuses, so the
    // focus stays. Uses the library's connection and operator id; a failing
    // lookup is shown under "Hiba!" and refuses.
    bool ellenorzes(const KodMezo& m, trusol::uctlTrusol& mezo);
    // The field's key-down handler (virtual-key codes: 38 Up, 116 F5).
    void billentyu(const KodMezo& m, trusol::uctlTrusol& mezo, qint16 keyCode);

    // sorrendmezoindex of the browse's settings row (first by id, key
    // compared without regard to case); 0 when there is none or it is NULL.
    static double rendezoOszlop(const QString& beallitas);

private:
    bool atugrasFogyasztasa();

    bool* atugras_;
};

// Attaches the checks and keys to the form's code fields (input fields
// found by their names: Uc_Fsz, Uc_EcsFsz, Uc_KtgFsz, Uc_Fsz_Esz,
// Uc_Ecs_esz, Uc_FcKt_elhat, Uc_Fckt_arbev, Uc_Szervezet, Uc_Munkaszam,
// Uc_Raktar, Uc_Dzm; a missing one is skipped). EllenorzesAtugras is the
// form's skip flag and lives as long as the form. The checks belong to
// the form.
KodKeresesek* KodKeresesekBekotese(QWidget* form, bool* EllenorzesAtugras);
