#include "Feladas.h"

#include "asset_library/ModVidroldll.h"

namespace feladas {

QStringList feladasiOszlopok(const QStringList& forgalomOszlopai)
{
    return forgalomOszlopai.mid(10);
}

QVariant szamErtek(const QString& szoveg)
{
    const QString t = ModVidroldll::SqlSzam(szoveg);
    bool ok = false;
    const qlonglong egesz = t.toLongLong(&ok);
    if (ok)
        return egesz;
    // Any other number goes as its exact decimal text (a double would round
    // 12345678901234567890 to 12345678901234567000); a text that is no
    // number goes as it is: the server refuses it by name.
    return QVariant(t);
}

ado::Params parameterek(const Fejlec& f, const QStringList& forgalomOszlopai,
                        const std::function<std::optional<Mezo>(const QString& oszlop)>& mezo, qint32 kezeloId)
{
    ado::Params p = {
        {QStringLiteral("mn"), f.mn},
        {QStringLiteral("bizsz"), f.bizsz},
        {QStringLiteral("termekid"), f.termekid},
        {QStringLiteral("termek"), f.termek},
        {QStringLiteral("leltszid"), f.leltszid},
        {QStringLiteral("leltsz"), f.leltsz},
        {QStringLiteral("datum"), f.datum},
        {QStringLiteral("megjegyzes"), f.megjegyzes},
    };
    // The hidden quantity goes as its text holds it, as a number.
    bool ok = false;
    const qlonglong menny0 = f.menny0.trimmed().toLongLong(&ok);
    p.append({QStringLiteral("menny0"), ok ? QVariant(menny0) : QVariant(f.menny0)});
    p.append({QStringLiteral("raktar0"), f.raktar0});
    p.append({QStringLiteral("nev"), f.nev});
    for (const QString& oszlop : feladasiOszlopok(forgalomOszlopai)) {
        const std::optional<Mezo> m = mezo(oszlop);
        if (!m)
            continue;
        const QString t = m->tipus.toLower();
        if (t == QLatin1String("s") || t == QLatin1String("d"))
            p.append({oszlop, m->szoveg});
        else
            p.append({oszlop, szamErtek(m->szoveg)});
    }
    p.append({QStringLiteral("kezelo_id"), kezeloId});
    return p;
}

} // namespace feladas
