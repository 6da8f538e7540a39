#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The rules of a movement kind (t_mozgas.btip) on the register form, without
// a window: which bound fields the kind opens (from the server's table of
// movement kinds, which the posting applies too), which stock header fields
// may be typed, and the activation date rule.
namespace mozgasszabaly {

// One bound field's switch after a code is accepted.
struct MezoKapcsolo {
    QString mezo;   // "Uc_" + column
    bool be = false;
};

// The fields' switches for a kind, in this order: first "mind" with the
// switch of all bound fields, then the fields that differ. nullopt for a
// kind that leaves the fields as the movement start left them.
std::optional<QList<MezoKapcsolo>> mezoSzabalyok(const QString& btip);

// Whether the kind opens a bound field (column, letter case ignored);
// nullopt for a kind outside the table.
std::optional<bool> megnyitja(const QString& btip, const QString& oszlop);

// The stock header switch of a kind: the word of KeszletMezokAllitasa and
// its flag.
struct KeszletKapcsolo {
    QString melyik;
    bool be = false;
    bool operator==(const KeszletKapcsolo&) const = default;
};
KeszletKapcsolo keszletSzabaly(const QString& btip);

// Kinds that create a new asset.
bool ujEszkoz(const QString& btip);

// The activation date rule: a "00" movement may not be dated after the
// last depreciation run. No run yet (invalid ecsdat) passes.
bool aktivalasiDatumJo(const QString& mn, const QDate& datum, const QDate& utolsoEcsDatum);
QString aktivalasiDatumUzenet(const QDate& utolsoEcsDatum);
inline QString aktivalasiDatumCim()
{
    return QStringLiteral("Hibás dátum!");
}

// The date caption of the header.
QString datumFelirat(const QString& mn);
// The refusal of a date field whose text reads as no date, naming the
// field by its caption ("Dátum:" or "Aktiválás dátuma:").
QString nemDatumUzenet(const QString& felirat, const QString& szoveg);

} // namespace mozgasszabaly
