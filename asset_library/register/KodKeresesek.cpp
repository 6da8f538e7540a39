/*
 * Holds the register's code fields with their lookup queries and browse settings, the browse
 * helper, and the check and key logic, and binds them to a form. kodMezok builds its list once as
 * a function-local static, so the KodMezo pointers captured by the binding stay valid. On
 * Validate, ellenorzes looks up the typed code. A hit shows the code's name as the tooltip and
 * passes; a miss opens the browse and refuses. The skip flag is shared by pointer: billentyu sets
 * it on Up, and the next required-account or master-code check consumes it.
 */
#include "KodKeresesek.h"

#include "asset_library/ModVidroldll.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/components/Components.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

constexpr qint16 kFel = 38;
constexpr qint16 kF5 = 116;

QString szamlaLekerdezes()
{
    // Only current rows (ervdatig null) with fokiv = 0 match; the first one by id gives the key
    // and the name.
    return QStringLiteral("select szam, megn from f_tukor where szam = ? and ervdatig is null and fokiv = 0 "
                          "order by id limit 1");
}

KodMezo szamla(const char* mezo, KodFajta fajta)
{
    // All account fields share the query, the browse settings and true flags; they differ only in
    // name and kind.
    return {QString::fromLatin1(mezo), fajta, szamlaLekerdezes(), QStringLiteral("Számlatükör"),
            QStringLiteral("F_talloz_szamlatukor "), QStringLiteral("f_talloz_szamlatukor"),
            QStringLiteral("Fökönyvi_szám"), true};
}

} // namespace

const QList<KodMezo>& kodMezok()
{
    // Built on first use and kept for the program's life, so pointers to its members stay valid.
    static const QList<KodMezo> mezok = {
        szamla("Uc_Fsz", KodFajta::KotelezoSzamla),
        szamla("Uc_EcsFsz", KodFajta::KotelezoSzamla),
        szamla("Uc_KtgFsz", KodFajta::KotelezoSzamla),
        szamla("Uc_Fsz_Esz", KodFajta::KotelezoSzamla),
        szamla("Uc_Ecs_esz", KodFajta::KotelezoSzamla),
        szamla("Uc_FcKt_elhat", KodFajta::OpcionalisSzamla),
        szamla("Uc_Fckt_arbev", KodFajta::OpcionalisSzamla),
        {QStringLiteral("Uc_Szervezet"), KodFajta::Torzskod,
         QStringLiteral("select szerv, megn from x_szerv where szerv = ? and ervdatig is null order by id limit 1"),
         QStringLiteral("Szervezet törzs"), QStringLiteral("X_talloz_szerv "), QStringLiteral("X_talloz_szerv"),
         QStringLiteral("Szervezet"), true},
        {QStringLiteral("Uc_Munkaszam"), KodFajta::Torzskod,
         QStringLiteral("select mszam, megn from x_msz where mszam = ? and ervdatig is null order by id limit 1"),
         QStringLiteral("Munkaszám törzs"), QStringLiteral("F_talloz_Munkaszam "),
         QStringLiteral("F_talloz_Munkaszam"), QStringLiteral("Munkaszám"), true},
        {QStringLiteral("Uc_Raktar"), KodFajta::Torzskod,
         QStringLiteral("select raktar, nev from a_raktar where raktar = ? and ervdatig is null order by id limit 1"),
         QStringLiteral("Raktárak"), QStringLiteral("T_talloz_Raktar "), QStringLiteral("T_talloz_Raktar"),
         QStringLiteral("Raktár"), false},
        {QStringLiteral("Uc_Dzm"), KodFajta::Torzskod,
         QStringLiteral("select szemszam, nev from X_Szemt where szemszam = ? and ervdatig is null order by id limit 1"),
         QStringLiteral("Dolgozók törzse"), QStringLiteral("X_talloz_Szemt "), QStringLiteral("X_talloz_Szemt"),
         QStringLiteral("Dolg_kód"), true},
    };
    return mezok;
}

const KodMezo* kodMezo(const QString& mezo)
{
    // Linear search; the first name that matches regardless of case wins.
    for (const KodMezo& m : kodMezok())
        if (m.mezo.compare(mezo, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

QString tallozoValasztas(const QString& felirat, const QString& hivas, const QString& beallitas,
                         const QString& kulcsmezo, const std::optional<QString>& kezdoErtek, bool k1, bool k2,
                         bool k3)
{
    try {
        ado::Connection& cn = ModVidroldll::kapcsolat();
        const double rendezo = KodKeresesek::rendezoOszlop(beallitas);
        auto t = components::factories().tallozo();
        // When no browse dialog can be made, the error is shown and "" is returned.
        if (!t) {
            ui::error(QStringLiteral("A tallózó nem nyitható meg."));
            return QString();
        }
        t->setConnection(&cn);
        t->setNyelv(QStringLiteral("HU"));
        t->setKezeloid(ModVidroldll::state().AktKezeloid);
        t->setFelirat(felirat);
        t->setTallozoEljaras(hivas);
        t->setRendezoOszlop(rendezo);
        t->setKulcsmezo(kulcsmezo);
        // The start text is set only when one is given; ellenorzes always gives the typed text.
        if (kezdoErtek)
            t->setKezdoErtek(*kezdoErtek);
        // Megjelenit takes these two values through non-const references, so they are locals.
        bool igaz = true;
        QString n = QStringLiteral("N");
        t->Megjelenit(k1, k2, k3, igaz, n);
        return t->Valasztott();
    } catch (const ado::Error& e) {
        ui::error(e.description());
        return QString();
    }
}

double KodKeresesek::rendezoOszlop(const QString& beallitas)
{
    // The key is compared in lower case on both sides; the first row by id gives the column.
    const QVariant v = ModVidroldll::ErtekLekerdezes(
        QStringLiteral("select sorrendmezoindex from f_vez_alttorzs where lower(sp_tallozando) = lower(?) "
                       "order by id limit 1"),
        0, ado::positional({beallitas}));
    // "nincs" (no row), NULL and a failed read all give 0.
    return ModVidroldll::SzamErtek(v.toString());
}

bool KodKeresesek::atugrasFogyasztasa()
{
    // Without a flag, or with a clear one, nothing is skipped. A set flag is cleared, so a single
    // Up skips exactly one check.
    if (!atugras_ || !*atugras_)
        return false;
    *atugras_ = false;
    return true;
}

bool KodKeresesek::ellenorzes(const KodMezo& m, trusol::uctlTrusol& mezo)
{
    // The tooltip is cleared first, so a skipped, refused or failed check leaves no stale name.
    mezo.setToolTip(QString());
    // Optional accounts neither set nor consume the flag, so it waits for the next required check.
    if (m.fajta != KodFajta::OpcionalisSzamla && atugrasFogyasztasa())
        return true;
    const QString szoveg = mezo.Text();
    if (m.fajta == KodFajta::OpcionalisSzamla && szoveg.trimmed().isEmpty())
        return true;
    // An empty master code passes unless F5 has put "1" in the Tag.
    if (m.fajta == KodFajta::Torzskod && szoveg.trimmed().isEmpty() && mezo.Tag().isEmpty())
        return true;

    try {
        ado::Connection& cn = ModVidroldll::kapcsolat();
        // The text as typed, untrimmed: a leading blank is another code.
        const ado::Recordset rs = cn.execute(m.lekerdezes, ado::positional({szoveg}));
        if (!rs.eof()) {
            // Column 1 of the lookup is the name shown as the tooltip.
            mezo.setToolTip(rs.value(1).toString());
            return true;
        }

        const QString valasztott =
            tallozoValasztas(m.felirat, m.hivas, m.beallitas, m.kulcsmezo, szoveg, m.jelzok, m.jelzok, m.jelzok);
        // The pick is written, but the check still refuses, so the focus stays and the pick is
        // looked up when the field is left again.
        if (!valasztott.isEmpty())
            mezo.setText(valasztott);
    } catch (const ado::Error& e) {
        ui::error(e.description());
    }
    // A pick is looked up on the next leave.
    return false;
}

void KodKeresesek::billentyu(const KodMezo& m, trusol::uctlTrusol& mezo, qint16 keyCode)
{
    switch (m.fajta) {
    case KodFajta::OpcionalisSzamla:
        return;
    case KodFajta::KotelezoSzamla:
        if (keyCode == kFel && atugras_) {
            *atugras_ = true;
        } else if (keyCode == kF5) {
            // F5 empties the field and checks at once. Its result is ignored, so F5 refuses
            // nothing itself.
            mezo.setText(QString());
            ellenorzes(m, mezo);
        }
        return;
    case KodFajta::Torzskod:
        // Any key on a master-code field clears the Tag, so F5's forcing lasts only until the next
        // key.
        mezo.setTag(QString());
        if (keyCode == kFel && atugras_) {
            *atugras_ = true;
        } else if (keyCode == kF5) {
            // The "1" Tag makes an empty field go past the empty-pass test into the lookup and
            // browse.
            mezo.setTag(QStringLiteral("1"));
            ellenorzes(m, mezo);
        }
        return;
    }
}

namespace {

class KodKeresesekKotes : public QObject {
public:
    KodKeresesekKotes(QWidget* form, bool* atugras) : QObject(form), keresesek_(atugras)
    {
        for (const KodMezo& m : kodMezok()) {
            // A missing field is skipped, so its checks and keys are never attached.
            auto* f = form->findChild<trusol::uctlTrusol*>(m.mezo);
            if (!f)
                continue;
            const KodMezo* mp = &m;
            QPointer<trusol::uctlTrusol> fp(f);
            // The captured pointer into the static list stays valid; the QPointer guards against
            // the field being destroyed first.
            connect(f, &trusol::uctlTrusol::Validate, this, [this, mp, fp](bool& cancel) {
                if (fp && !keresesek_.ellenorzes(*mp, *fp))
                    cancel = true;
            });
            // Optional accounts get no key handler, matching billentyu's early return for them.
            if (m.fajta != KodFajta::OpcionalisSzamla)
                connect(f, &trusol::uctlTrusol::BillentyuLenyomva, this, [this, mp, fp](qint16& keyCode, qint16) {
                    if (fp)
                        keresesek_.billentyu(*mp, *fp, keyCode);
                });
        }
    }

    KodKeresesek keresesek_;
};

} // namespace

KodKeresesek* KodKeresesekBekotese(QWidget* form, bool* EllenorzesAtugras)
{
    // The binding is a child of the form, so the returned checks live exactly as long as the form.
    return &(new KodKeresesekKotes(form, EllenorzesAtugras))->keresesek_;
}
