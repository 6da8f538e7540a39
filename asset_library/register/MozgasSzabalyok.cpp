/*
 * Decides, without opening any window, what a movement kind or movement code allows on the
 * register form. The bound-field switches, the field openings and asset creation come from
 * server::movement's table of kinds. The stock header switch, the date caption and the activation
 * date check are decided here from the kind or code itself. The functions keep no state and can be
 * called in any order.
 */
#include "MozgasSzabalyok.h"

#include "asset_library/ModVidroldll.h"
#include "platform/server/MovementKinds.h"


namespace mozgasszabaly {

std::optional<QList<MezoKapcsolo>> mezoSzabalyok(const QString& btip)
{
    const server::movement::KindRule r = server::movement::rule(btip);
    if (!r.known)
        return std::nullopt;
    // "mind" goes first with the all-fields switch, so a caller applying the list in order sets
    // every field and then lets the enabled and disabled entries override single fields.
    QList<MezoKapcsolo> out{{QStringLiteral("mind"), r.allEnabled}};
    for (const QString& m : r.enabled)
        out.append({m, true});
    for (const QString& m : r.disabled)
        out.append({m, false});
    return out;
}

std::optional<bool> megnyitja(const QString& btip, const QString& oszlop)
{
    if (!server::movement::isKnown(btip))
        return std::nullopt;
    return server::movement::opens(btip, oszlop);
}

KeszletKapcsolo keszletSzabaly(const QString& btip)
{
    // Kind "1" turns off only the "raktar" word. Kinds "2" and "8" turn on all three stock fields,
    // and "5" only "menny". Any other kind, empty text included, turns all of them off.
    if (btip == QLatin1String("1"))
        return {QStringLiteral("raktar"), false};
    if (btip == QLatin1String("2") || btip == QLatin1String("8"))
        return {QStringLiteral("mind"), true};
    if (btip == QLatin1String("5"))
        return {QStringLiteral("menny"), true};
    return {QStringLiteral("mind"), false};
}

bool ujEszkoz(const QString& btip)
{
    return server::movement::createsAsset(btip);
}

bool aktivalasiDatumJo(const QString& mn, const QDate& datum, const QDate& utolsoEcsDatum)
{
    // Only code "00" is checked. With no valid last-run date, every date passes. A date equal to
    // the last run passes, and one a day later fails.
    if (mn != QLatin1String("00") || !utolsoEcsDatum.isValid())
        return true;
    return !(datum > utolsoEcsDatum);
}

QString aktivalasiDatumUzenet(const QDate& utolsoEcsDatum)
{
    return QStringLiteral("Az utolsó Écs. elszámolás dátuma:")
           + ModVidroldll::userLocale().toString(utolsoEcsDatum, QLocale::ShortFormat);
}

QString datumFelirat(const QString& mn)
{
    return mn == QLatin1String("00") ? QStringLiteral("Aktiválás dátuma:") : QStringLiteral("Dátum:");
}

QString nemDatumUzenet(const QString& felirat, const QString& szoveg)
{
    // Trims the caption and drops one trailing colon, so "Aktiválás dátuma:" is named as
    // "Aktiválás dátuma" in the message.
    QString cim = felirat.trimmed();
    if (cim.endsWith(u':'))
        cim.chop(1);
    return QStringLiteral("A(z) %1 értéke nem dátum: \"%2\"").arg(cim, szoveg);
}

} // namespace mozgasszabaly
