/*
 * Implements the amount-field rules against an abstract form and binds them to a real form. Each
 * field event goes through ertekValtozott, elhagyva or ellenorzes to a rule. The rule reads the
 * typed texts and the loaded amounts (the Tags) through u_ and writes its results back with
 * setSzoveg. ErtekMezokKotes implements that form interface and also owns the ErtekMezok it feeds.
 * It finds the input fields by name, keeps them as QPointers, connects their signals and reads the
 * form state through the ErtekMezokAllapot callbacks.
 */
#include "ErtekMezok.h"

#include "asset_library/ModVidroldll.h"
#include "platform/trusol/uctlTrusol.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cmath>

bool ErtekMezok::csokkento() const
{
    // The kind is wrapped in commas so that a longer kind does not match a listed one: "12" gives
    // ",12,", which is not found.
    return QStringLiteral(",2,8,").contains(u',' + u_.aktBtip() + u',') || u_.aktBtoElojel() == -1;
}

QString ErtekMezok::szamSzoveg(double v)
{
    // Zero, infinity and NaN give "0"; zero must stop here because log10(0) below is minus
    // infinity.
    if (v == 0 || !std::isfinite(v))
        return QStringLiteral("0");
    // Rounded to 15 significant digits first, then written without exponent.
    const double r = QString::number(v, 'g', 15).toDouble();
    const int nagysag = int(std::floor(std::log10(std::fabs(r))));
    // The decimal count keeps 15 significant digits: 1234.5 has magnitude 3, so it gets 11
    // decimals, "1234.50000000000". For 1e20 the magnitude is 20, and max() keeps the decimal
    // count at 0.
    QString s = QString::number(r, 'f', std::max(0, 14 - nagysag));
    // Trailing zeros are stripped only after a decimal point, so "1200" keeps its zeros;
    // "1234.50000000000" becomes "1234.5".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    const QString tizedes = ModVidroldll::state().TizedesJel;
    // An empty decimal setting falls back to a comma, so 1234.5 is written "1234,5".
    s.replace(u'.', tizedes.isEmpty() ? QStringLiteral(",") : tizedes);
    return s;
}

double ErtekMezok::ertek(ErtekMezo m) const
{
    return ModVidroldll::SzamErtek(u_.szoveg(m));
}

double ErtekMezok::betoltott(ErtekMezo m) const
{
    return ModVidroldll::SzamErtek(u_.tag(m));
}

void ErtekMezok::elojel(ErtekMezo m)
{
    const double v = ertek(m);
    // A negative amount is replaced by its absolute value; applied again, the rule finds nothing
    // negative and writes nothing.
    if (v < 0)
        u_.setSzoveg(m, szamSzoveg(-v));
}

// Above the loaded amount the field takes the loaded text, silently.
void ErtekMezok::korlat(ErtekMezo m, bool alkalmazando)
{
    // The cap needs a non-empty Tag and writes that Tag text as it is. With loaded "100" and typed
    // 150, the field becomes "100".
    if (alkalmazando && !u_.tag(m).isEmpty() && betoltott(m) < ertek(m))
        u_.setSzoveg(m, u_.tag(m));
}

// Multiplied first, divided second, as the amounts are proportioned.
void ErtekMezok::aranyos(ErtekMezo cel, double szorzo, double oszto)
{
    // Example: loaded gross 1000, new quantity 3 of loaded 4 gives 1000 * 3 / 4 = 750.
    u_.setSzoveg(cel, szamSzoveg(betoltott(cel) * szorzo / oszto));
}

void ErtekMezok::mennyisegSzabaly()
{
    elojel(ErtekMezo::Menny);
    korlat(ErtekMezo::Menny, csokkento());
    // A zero quantity, or a movement that is not decreasing, leaves the gross as it is.
    if (ertek(ErtekMezo::Menny) != 0 && csokkento()) {
        const double betoltottMenny = betoltott(ErtekMezo::Menny);
        // Nothing loaded, or nothing left: the gross value stays.
        if (betoltottMenny != 0)
            aranyos(ErtekMezo::Brutto, ertek(ErtekMezo::Menny), betoltottMenny);
    }
}

void ErtekMezok::bruttoSzabaly()
{
    elojel(ErtekMezo::Brutto);
    korlat(ErtekMezo::Brutto, csokkento());
    if (betoltott(ErtekMezo::Brutto) != 0 && csokkento()) {
        // Each dependent amount is scaled by new gross over loaded gross. With loaded gross 1000,
        // loaded Ecs 400 and new gross 250, Ecs becomes 400 * 250 / 1000 = 100.
        for (ErtekMezo m : {ErtekMezo::Ecs, ErtekMezo::Ecsado, ErtekMezo::Ecsegyeb, ErtekMezo::BruttoEgyeb})
            aranyos(m, ertek(ErtekMezo::Brutto), betoltott(ErtekMezo::Brutto));
    }
    // The contra account can be typed in only with a non-zero gross on a form that is not
    // read-only.
    u_.setSzerkesztheto(ErtekMezo::FszEsz, ertek(ErtekMezo::Brutto) != 0 && !u_.csakOlvashato());
}

void ErtekMezok::ecsSzabaly(ErtekMezo m)
{
    elojel(m);
    // The accounting-depreciation amounts are capped only for a decreasing sign, not for kinds 2
    // and 8.
    korlat(m, u_.aktBtoElojel() == -1);
    if (m == ErtekMezo::Ecs)
        u_.setSzerkesztheto(ErtekMezo::EcsEsz, ertek(ErtekMezo::Ecs) != 0 && !u_.csakOlvashato());
}

void ErtekMezok::betoltesUtan()
{
    bruttoSzabaly();
    ecsSzabaly(ErtekMezo::Ecs);
}

void ErtekMezok::bruttoMasolas()
{
    QString s = u_.szoveg(ErtekMezo::Brutto);
    const QString ezres = ModVidroldll::state().EzresJel;
    // Only the grouping character is removed; the decimal character stays as typed.
    if (!ezres.isEmpty())
        s.remove(ezres);
    u_.setSzoveg(ErtekMezo::BruttoEgyeb, s);
}

void ErtekMezok::leirmodNev()
{
    u_.setLeirmodNev(QString());
    const QString s = u_.szoveg(ErtekMezo::Leirmod);
    // Any text other than blank or "1" is named "Év szerinti", even one that leirmodEllenorzes
    // refuses.
    u_.setLeirmodNev(s.trimmed().isEmpty() || s == u"1" ? QStringLiteral("Százalékos") : QStringLiteral("Év szerinti"));
}

bool ErtekMezok::leirmodEllenorzes() const
{
    const QString s = u_.szoveg(ErtekMezo::Leirmod);
    // Surrounding blanks are ignored only for an empty text; " 1" is refused.
    return s.trimmed().isEmpty() || s == u"1" || s == u"2";
}

void ErtekMezok::ertekValtozott(ErtekMezo m)
{
    switch (m) {
    case ErtekMezo::Menny:
        mennyisegSzabaly();
        break;
    case ErtekMezo::Brutto:
        bruttoSzabaly();
        break;
    case ErtekMezo::Ecs:
    case ErtekMezo::Ecsado:
    case ErtekMezo::Ecsegyeb:
        ecsSzabaly(m);
        break;
    case ErtekMezo::Leirmod:
        leirmodNev();
        break;
    default:
        break;
    }
}

void ErtekMezok::elhagyva(ErtekMezo m)
{
    if (m == ErtekMezo::Menny)
        mennyisegSzabaly();
    else if (m == ErtekMezo::Brutto)
        bruttoSzabaly();
}

bool ErtekMezok::ellenorzes(ErtekMezo m)
{
    if (m == ErtekMezo::Brutto) {
        // The gross check never refuses; it only copies the gross first.
        bruttoMasolas();
        return true;
    }
    if (m == ErtekMezo::Leirmod)
        return leirmodEllenorzes();
    return true;
}

namespace {

// The rules over the register form's own fields.
class ErtekMezokKotes : public QObject, public ErtekMezokUrlap {
public:
    ErtekMezokKotes(QWidget* form, ErtekMezokAllapot allapot)
        : QObject(form), allapot_(std::move(allapot)), szabalyok_(*this)
    {
        const struct {
            ErtekMezo m;
            const char* nev;
        } mezok[] = {
            {ErtekMezo::Menny, "Uc_Menny"},         {ErtekMezo::Brutto, "Uc_Brutto"},
            {ErtekMezo::BruttoEgyeb, "Uc_Brutto_egyeb"}, {ErtekMezo::Ecs, "Uc_Ecs"},
            {ErtekMezo::Ecsado, "Uc_Ecsado"},       {ErtekMezo::Ecsegyeb, "Uc_Ecsegyeb"},
            {ErtekMezo::FszEsz, "Uc_Fsz_Esz"},      {ErtekMezo::EcsEsz, "Uc_Ecs_esz"},
            {ErtekMezo::Leirmod, "Uc_Leirmod"},
        };
        for (const auto& e : mezok) {
            auto* f = form->findChild<trusol::uctlTrusol*>(QString::fromLatin1(e.nev));
            // A missing field is left out of mezok_, so reading it gives "" and writing it does
            // nothing.
            if (!f)
                continue;
            mezok_.insert(e.m, f);
            const ErtekMezo m = e.m;
            connect(f, &trusol::uctlTrusol::ErtekValtozott, this, [this, m] { szabalyok_.ertekValtozott(m); });
            if (m == ErtekMezo::Menny || m == ErtekMezo::Brutto)
                connect(f, &trusol::uctlTrusol::LostFocus, this, [this, m] { szabalyok_.elhagyva(m); });
            if (m == ErtekMezo::Brutto || m == ErtekMezo::Leirmod)
                connect(f, &trusol::uctlTrusol::Validate, this, [this, m](bool& cancel) {
                    // Cancel is only ever set, never cleared, so another handler's refusal stands.
                    if (!szabalyok_.ellenorzes(m))
                        cancel = true;
                });
        }
        leirmodNev_ = form->findChild<QWidget*>(QStringLiteral("Lb_Leirmod"));
    }

    ErtekMezok& szabalyok() { return szabalyok_; }

    QString szoveg(ErtekMezo m) const override
    {
        trusol::uctlTrusol* f = mezok_.value(m);
        // The QPointer is null once the field is destroyed, which also gives "".
        return f ? f->Text() : QString();
    }
    void setSzoveg(ErtekMezo m, const QString& s) override
    {
        if (trusol::uctlTrusol* f = mezok_.value(m))
            f->setText(s);
    }
    QString tag(ErtekMezo m) const override
    {
        trusol::uctlTrusol* f = mezok_.value(m);
        return f ? f->Tag() : QString();
    }
    void setSzerkesztheto(ErtekMezo m, bool b) override
    {
        if (trusol::uctlTrusol* f = mezok_.value(m))
            f->setSzerkesztheto(b);
    }
    void setLeirmodNev(const QString& nev) override
    {
        if (leirmodNev_)
            leirmodNev_->setProperty("text", nev);
    }
    // A missing callback gives an empty kind, sign 0 and not read-only.
    QString aktBtip() const override { return allapot_.aktBtip ? allapot_.aktBtip() : QString(); }
    qint16 aktBtoElojel() const override { return allapot_.aktBtoElojel ? allapot_.aktBtoElojel() : 0; }
    bool csakOlvashato() const override { return allapot_.csakOlvashato && allapot_.csakOlvashato(); }

private:
    ErtekMezokAllapot allapot_;
    ErtekMezok szabalyok_;
    QMap<ErtekMezo, QPointer<trusol::uctlTrusol>> mezok_;
    QPointer<QWidget> leirmodNev_;
};

} // namespace

ErtekMezok* ErtekMezokBekotese(QWidget* form, ErtekMezokAllapot allapot)
{
    // The binding is a child of the form and is deleted with it; the returned pointer is valid
    // until then.
    return &(new ErtekMezokKotes(form, std::move(allapot)))->szabalyok();
}
