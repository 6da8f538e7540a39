#include "MozgasSzabalyok.h"

#include "asset_library/ModVidroldll.h"

#include <QHash>

namespace mozgasszabaly {

namespace {

struct Szabaly {
    bool alap;              // the switch of every bound field
    QStringList kivetelek;  // columns switched the other way
};

// Which bound fields each kind opens.
const QHash<QString, Szabaly>& tabla()
{
    static const QHash<QString, Szabaly> t = [] {
        QHash<QString, Szabaly> h;
        for (const char* k : {"0", "1", "2", "3"})
            h.insert(QString::fromLatin1(k), {true, {}});
        h.insert(QStringLiteral("4"), {false,
                                       {QStringLiteral("Menny"), QStringLiteral("Brutto"), QStringLiteral("Brutto_egyeb"),
                                        QStringLiteral("Fck_Tamogatas"), QStringLiteral("tamogatasi_arany"),
                                        QStringLiteral("Fckt_arbev"), QStringLiteral("Fejltart"), QStringLiteral("Fsz_Esz")}});
        const QStringList csokkento = {QStringLiteral("Menny"),        QStringLiteral("Brutto"), QStringLiteral("Brutto_egyeb"),
                                       QStringLiteral("Fck_Tamogatas"), QStringLiteral("Ecs"),    QStringLiteral("Ecsado"),
                                       QStringLiteral("Ecsegyeb"),      QStringLiteral("Fsz_Esz"), QStringLiteral("Ecs_esz")};
        h.insert(QStringLiteral("5"), {false, csokkento});
        h.insert(QStringLiteral("8"), {false, csokkento});
        h.insert(QStringLiteral("6"), {false, {QStringLiteral("Fsz_Esz"), QStringLiteral("Ecs_esz")}});
        h.insert(QStringLiteral("7"), {true,
                                       {QStringLiteral("Menny"), QStringLiteral("Brutto"), QStringLiteral("Brutto_egyeb"),
                                        QStringLiteral("Fck_Tamogatas"), QStringLiteral("Fejltart"), QStringLiteral("Ecs"),
                                        QStringLiteral("Ecsado"), QStringLiteral("Ecsegyeb"), QStringLiteral("Fsz_Esz"),
                                        QStringLiteral("Ecs_esz")}});
        h.insert(QStringLiteral("9"), {false,
                                       {QStringLiteral("Ecs"), QStringLiteral("Ecsado"), QStringLiteral("Ecsegyeb"),
                                        QStringLiteral("Ecs_esz")}});
        return h;
    }();
    return t;
}

} // namespace

std::optional<QList<MezoKapcsolo>> mezoSzabalyok(const QString& btip)
{
    const auto it = tabla().constFind(btip);
    if (it == tabla().constEnd())
        return std::nullopt;
    QList<MezoKapcsolo> out{{QStringLiteral("mind"), it->alap}};
    for (const QString& o : it->kivetelek)
        out.append({QStringLiteral("Uc_") + o, !it->alap});
    return out;
}

std::optional<bool> megnyitja(const QString& btip, const QString& oszlop)
{
    const auto it = tabla().constFind(btip);
    if (it == tabla().constEnd())
        return std::nullopt;
    const bool kivetel = it->kivetelek.contains(oszlop, Qt::CaseInsensitive);
    return kivetel ? !it->alap : it->alap;
}

KeszletKapcsolo keszletSzabaly(const QString& btip)
{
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
    return btip == QLatin1String("0") || btip == QLatin1String("1") || btip == QLatin1String("2")
           || btip == QLatin1String("3");
}

bool aktivalasiDatumJo(const QString& mn, const QDate& datum, const QDate& utolsoEcsDatum)
{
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

} // namespace mozgasszabaly
