// The register form's movement: the movement code, the date, the asset's
// identification and loading, the posting and the voucher.

#include "ErtekMezok.h"
#include "Feladas.h"
#include "KodKeresesek.h"
#include "LeiroAdatok.h"
#include "MozgasSzabalyok.h"
#include "VidrolTorzs.h"

#include "asset_library/ModVidroldll.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dates.h"
#include "platform/ado/Dialect.h"
#include "platform/ado/Error.h"
#include "platform/components/Components.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Shows the text with only an OK button and no icon, on top of szulo.
void uzenet(const QString& szoveg, const QString& cim, QWidget* szulo)
{
    ui::show(ui::Message{cim, szoveg, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::NoButton}, szulo);
}

// A value of a loading result as a field's text: numbers as plain decimal
// text with the locale's decimal character, no grouping.
QString mezoSzoveg(const QVariant& v, bool szam)
{
    if (!szam)
        return v.toString();
    QString t;
    switch (v.typeId()) {
    case QMetaType::Double:
    // Doubles keep up to 15 significant digits, so 1234.5 comes out as "1234.5"; very large or
    // very small values may come out in exponent form.
    case QMetaType::Float: t = QString::number(v.toDouble(), 'g', 15); break;
    default: {
        t = v.toString().trimmed();
        // A decimal text "12.500": trailing zeros of the fraction go.
        if (t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            // Trims "12.500" to "12.5" and "12.000" to "12." and then to "12". Exponent texts are
            // left alone, since chopping zeros there would change the exponent.
            while (t.endsWith(QLatin1Char('0')))
                t.chop(1);
            if (t.endsWith(QLatin1Char('.')))
                t.chop(1);
        }
        break;
    }
    }
    // Only numbers reach this line. Every '.' becomes the user locale's decimal character, e.g.
    // "12.5" becomes "12,5" where the comma is the decimal character.
    return t.replace(QLatin1Char('.'), ModVidroldll::userLocale().decimalPoint());
}

// Case is folded, so a field whose u_tipus is empty, "n" or "N" is treated as numeric; any other
// type keeps its text unchanged.
bool szamMezo(const trusol::uctlTrusol* f)
{
    const QString t = f->u_tipus().toLower();
    return t.isEmpty() || t == QLatin1String("n");
}

// The browse filter for live assets: rows whose ervdatig and megszun are both null. It is quoted
// with idezve wherever it is passed to T_talloz_dalvoz.
const QString kDalvozFeltetel = QStringLiteral("where t_vidrol.ervdatig is null and t_vidrol.megszun is null");

// A text inside a quoted literal: every quote doubled.
QString idezve(const QString& s)
{
    // For example O'Neil becomes 'O''Neil'. A caller that nests a quoted text inside another
    // quoted text calls this twice, so the inner quotes are doubled again.
    QString t = s;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

// Builds the browser dialog from the components factory and throws ado::Error when there is no
// factory or it yields nothing. The sort column comes from KodKeresesek::rendezoOszlop for
// beallitasKulcs, and a starting value is set only when kezdoErtek holds one. The chosen key is
// returned; callers treat an empty result as no choice.
QString VidrolTorzs::tallozas(const Tallozas& t)
{
    ado::Connection& cn = ModVidroldll::kapcsolat();
    const double rendezo = KodKeresesek::rendezoOszlop(t.beallitasKulcs);
    auto d = components::factories().tallozo ? components::factories().tallozo() : nullptr;
    if (!d)
        throw ado::Error(QStringLiteral("A tallózó nem nyitható meg."), objectName());
    d->setConnection(&cn);
    d->setNyelv(QStringLiteral("HU"));
    d->setKezeloid(ModVidroldll::state().AktKezeloid);
    d->setFelirat(t.felirat);
    d->setTallozoEljaras(t.eljaras);
    d->setRendezoOszlop(rendezo);
    d->setKulcsmezo(t.kulcsmezo);
    if (t.kezdoErtek)
        d->setKezdoErtek(*t.kezdoErtek);
    bool igaz = true;
    QString n = QStringLiteral("N");
    d->Megjelenit(t.k1, t.k2, t.k3, igaz, n);
    return d->Valasztott();
}

void VidrolTorzs::bekotes()
{
    using trusol::uctlTrusol;
    // Shared by the date, asset number, store and product fields. A key code of 38 sets
    // ellenorzesAtugras_; any other key, and the second argument, are ignored.
    auto felfele = [this](qint16& kod, qint16) {
        if (kod == 38)
            ellenorzesAtugras_ = true;
    };
    // A focus passed along the chain while a tab page is hidden starts
    // nothing.
    connect(Uc_Mn, &uctlTrusol::GotFocus, this, [this] {
        if (!fulValtas_)
            mozgasKezdes();
    });
    connect(Uc_Mn, &uctlTrusol::Validate, this, [this](bool& c) { mozgasnemEllenorzes(c); });
    connect(Uc_Datum, &uctlTrusol::BillentyuLenyomva, this, felfele);
    connect(Uc_Datum, &uctlTrusol::Validate, this, [this](bool& c) { datumEllenorzes(c); });
    connect(Uc_Leltsz, &uctlTrusol::GotFocus, this, [this] {
        if (!fulValtas_)
            leltszFokusz();
    });
    connect(Uc_Leltsz, &uctlTrusol::BillentyuLenyomva, this, felfele);
    connect(Uc_Leltsz, &uctlTrusol::Validate, this, [this](bool& c) { leltszEllenorzes(c); });
    connect(Uc_Leltsz, &uctlTrusol::LostFocus, this, [this] { leltszElhagyas(); });
    connect(Uc_Raktar0, &uctlTrusol::BillentyuLenyomva, this, felfele);
    connect(Uc_Raktar0, &uctlTrusol::Validate, this, [this](bool& c) { raktarEllenorzes(c); });
    // Unlike the movement code and asset number fields, this focus handler is not guarded by
    // fulValtas_.
    connect(Uc_Termek, &uctlTrusol::GotFocus, this, [this] { termekFokusz(); });
    connect(Uc_Termek, &uctlTrusol::BillentyuLenyomva, this, felfele);
    connect(Uc_Termek, &uctlTrusol::Validate, this, [this](bool& c) { termekEllenorzes(c); });
    connect(Command1, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { command2Click(); });
}

void VidrolTorzs::mozgasKezdes()
{
    // Starting a new movement resets the form to its first page. Tabs 1–3 are hidden, tab 4 is
    // disabled, and the tab widget stays disabled until an asset number is left.
    for (int i : {1, 2, 3})
        fulMutatasa(i, false);
    fulEngedelyezese(4, false);
    Command2->setEnabled(false);
    // Clearing the new movement id and the loaded state means that neither the voucher button nor
    // the allapot parameter of the next posting can carry over from an earlier movement.
    ujMozgasId_ = 0;
    betoltottAllapot_.clear();
    Command2->setToolTip(QString());
    SSTab1->setCurrentIndex(0);
    // Every field is enabled first, so the per-kind rules applied in mozgasnemEllenorzes start
    // from a known state.
    MezokEngedelyezese(QStringLiteral("mind"), true);
    SSTab1->setEnabled(false);
    Uc_Menny0->setText(QStringLiteral("0"));
    Uc_Raktar0->setText(QString());
    Uc_Termek->setText(QString());
    Uc_Termek->setTag(QString());
    Lb_Termek_1->clear();
    Lb_Mnem->clear();
    KeszletMezokAllitasa(QStringLiteral("mind"), false);
    leiroMezokTorlese();
    MezokTorlese();
    Uc_Leltsz->setText(QString());
    Uc_Nev->setText(QString());
}

void VidrolTorzs::mozgasnemEllenorzes(bool& cancel)
{
    const QString mn = Uc_Mn->Text();
    try {
        ado::Connection& cn = ModVidroldll::kapcsolat();
        ado::Recordset rs = cn.execute(
            server::movement::codeRowSelect(QStringLiteral("*"), server::movement::CodeRow::Current),
            ado::positional({mn}));
        // The date caption follows the typed code before the lookup result is known, so it changes
        // even for an unknown code.
        Label4->setText(mozgasszabaly::datumFelirat(mn));
        // For an unknown code the movement code browser opens and its choice replaces the text.
        // The check is cancelled whether or not something was chosen.
        if (rs.recordCount() < 1) {
            Tallozas t;
            t.felirat = QStringLiteral("Mozgásnemek karbantartása");
            t.eljaras = QStringLiteral("T_talloz_mozgnem ");
            t.beallitasKulcs = QStringLiteral("t_talloz_mozgnem");
            t.kulcsmezo = QStringLiteral("Mozg_nem");
            const QString valasztott = tallozas(t);
            if (!valasztott.isEmpty())
                Uc_Mn->setText(valasztott);
            cancel = true;
            return;
        }
        const QString btip = rs.value(QStringLiteral("btip")).toString();
        Lb_Mnem->setText(rs.value(QStringLiteral("mnev")).toString() + QStringLiteral("(") + btip + QStringLiteral(")"));
        // aktBtip_ is the movement kind that later drives the asset number check (new or existing
        // asset). aktBtoElojel_ keeps the row's sign.
        aktBtip_ = btip;
        aktBtoElojel_ = qint16(rs.value(QStringLiteral("bto_elojel")).toInt());
        const mozgasszabaly::KeszletKapcsolo k = mozgasszabaly::keszletSzabaly(btip);
        KeszletMezokAllitasa(k.melyik, k.be);
        // When mezoSzabalyok gives no rules for the kind, no fields change beyond the stock switch
        // applied just above.
        if (const auto szabalyok = mozgasszabaly::mezoSzabalyok(btip))
            for (const mozgasszabaly::MezoKapcsolo& m : *szabalyok)
                MezokEngedelyezese(m.mezo, m.be);
        SSTab1->setEnabled(false);
        fulEngedelyezese(4, false);
        SSTab1->setCurrentIndex(0);

        // Reads the last depreciation date (rendered as text by the dialect) and the open year
        // from the single parameters row.
        ado::Recordset par = cn.execute(QStringLiteral("select %1 as ecsdat, akt_ev from t_param")
                                            .arg(cn.dialect().dateText(QStringLiteral("ecsdat"))));
        // Without the parameters row or an open year, posting (Command1) is disabled and the check
        // still succeeds. The error names which of the two is missing.
        if (par.recordCount() < 1 || par.value(QStringLiteral("akt_ev")).isNull()) {
            Command1->setEnabled(false);
            ui::error(par.recordCount() < 1 ? QStringLiteral("Hiányzik a paraméterek sora (t_param)!")
                                            : QStringLiteral("Nincs megadva a nyitott év (t_param.akt_ev)!"),
                      QStringLiteral("Hiba!"), this);
            return;
        }
        // utolsoEcsDatum_ bounds the movement date in datumEllenorzes, and aktEv_ gives the
        // year-end limit in datumKorlatok.
        utolsoEcsDatum_ = ado::dateOf(par.value(QStringLiteral("ecsdat")));
        aktEv_ = qint16(par.value(QStringLiteral("akt_ev")).toInt());
        Command1->setEnabled(true);
    } catch (const std::exception&) {
        cancel = true;
        showFailure();
    }
}

void VidrolTorzs::datumEllenorzes(bool& cancel)
{
    // The date, asset number, store and product checks all return without checking when
    // atugrasFelhasznalasa reports true.
    if (atugrasFelhasznalasa())
        return;
    const QString szoveg = Uc_Datum->Text();
    const QDate datum = ado::parseDate(szoveg);
    if (!datum.isValid()) {
        // A text that does not parse as a date is refused with the date field's current caption in
        // the message.
        uzenet(mozgasszabaly::nemDatumUzenet(Label4->text(), szoveg), mozgasszabaly::aktivalasiDatumCim(), this);
        cancel = true;
        return;
    }
    // The date is then checked against the movement code's rule and the last depreciation date.
    if (!mozgasszabaly::aktivalasiDatumJo(Uc_Mn->Text(), datum, utolsoEcsDatum_)) {
        uzenet(mozgasszabaly::aktivalasiDatumUzenet(utolsoEcsDatum_), mozgasszabaly::aktivalasiDatumCim(), this);
        cancel = true;
    }
}

void VidrolTorzs::leltszFokusz()
{
    // A Tag of "0" means no asset has been identified yet; leltszElhagyas loads nothing for it.
    Uc_Leltsz->setTag(QStringLiteral("0"));
    Uc_Leltsz->setToolTip(QString());
    // Resets the tabs, the voucher state and the fields like mozgasKezdes does, but keeps the
    // movement code, date, store and product.
    for (int i : {1, 2, 3})
        fulMutatasa(i, false);
    fulEngedelyezese(4, false);
    SSTab1->setCurrentIndex(0);
    Command2->setEnabled(false);
    ujMozgasId_ = 0;
    betoltottAllapot_.clear();
    Command2->setToolTip(QString());
    SSTab1->setEnabled(false);
    MezokTorlese();
}

bool VidrolTorzs::datumKorlatok(qint64 torzsId)
{
    ado::Connection& cn = ModVidroldll::kapcsolat();
    // Finds the latest date among the asset's journal rows with stno=1.
    ado::Recordset rs = cn.execute(QStringLiteral("select %1 as maxdat from t_forgalom where stno=1 and torzs_id=?")
                                       .arg(cn.dialect().dateText(QStringLiteral("max(datum)"))),
                                   ado::positional({torzsId}));
    if (rs.recordCount() < 1)
        return false;
    // When meghivva_ is set, the date bounds are not checked at all.
    if (meghivva_)
        return true;
    const QVariant maxdat = rs.value(QStringLiteral("maxdat"));
    // An asset with no dated rows passes.
    if (maxdat.isNull() || maxdat.toString().isEmpty())
        return true;
    const QDate max = ado::dateOf(maxdat);
    const QDate datum = ado::parseDate(Uc_Datum->Text());
    // The check passes only when both dates are valid and the latest journal date is no later than
    // the typed date or than 31 December of aktEv_. For example, with a latest date of 2023-05-10
    // and aktEv_ 2023, a typed 2023-06-01 passes and a typed 2023-05-01 is refused.
    const bool jo = max.isValid() && datum.isValid() && !(max > datum) && !(max > QDate(aktEv_, 12, 31));
    if (!jo)
        uzenet(QStringLiteral("Hibás dátum(ok)! Max.dátum=") + maxdat.toString() + QStringLiteral("  Akt.év=")
                   + QString::number(aktEv_),
               QStringLiteral("Hiba!"), this);
    return jo;
}

void VidrolTorzs::MezokFeltoltese(const ado::Recordset& rs)
{
    if (rs.eof())
        return;
    // The loaded allapot is kept and sent with the posting in command1Click.
    betoltottAllapot_ = rs.value(QStringLiteral("allapot")).toString();
    // Column 0 is skipped. Other columns fill the field bound to the same name; a null value
    // leaves that field as it was.
    for (int i = 1; i < rs.fieldCount(); ++i) {
        const QString oszlop = rs.fields()[i].name;
        trusol::uctlTrusol* f = kotottMezo(oszlop);
        const QVariant v = rs.value(i);
        if (!f || v.isNull())
            continue;
        f->setText(mezoSzoveg(v, szamMezo(f)));
    }
    // The Tags take the balances the value rules cap and prorate against
    // (egyenleg_<column>); where the load gives none, the loaded amount.
    // A kind whose amounts are typed loads 0 into its fields, not into
    // the caps.
    const char* const betoltott[] = {"menny", "brutto", "ecs", "brutto_egyeb", "ecsado", "ecsegyeb"};
    for (const char* o : betoltott) {
        const QString oszlop = QString::fromLatin1(o);
        trusol::uctlTrusol* f = kotottMezo(oszlop);
        int idx = rs.indexOf(QStringLiteral("egyenleg_") + oszlop);
        if (idx < 0)
            idx = rs.indexOf(oszlop);
        if (!f || idx < 0 || rs.value(idx).isNull())
            continue;
        // The Tag is kept with a '.' decimal point whatever the locale, e.g. "12,5" is stored as
        // "12.5".
        QString t = mezoSzoveg(rs.value(idx), true);
        f->setTag(t.replace(ModVidroldll::userLocale().decimalPoint(), QStringLiteral(".")));
    }
}

void VidrolTorzs::leltszEllenorzes(bool& cancel)
{
    if (atugrasFelhasznalasa())
        return;
    // While mentettBtip_ is set (only during the reload after a posting in command1Click), the
    // check runs with kind "4". The else branch below puts the saved kind back.
    if (!mentettBtip_.isEmpty())
        aktBtip_ = QStringLiteral("4");
    const QString T = Uc_Leltsz->Text().trimmed();
    try {
        ado::Connection& cn = ModVidroldll::kapcsolat();
        // For a kind that creates a new asset, an empty number is refused without a message.
        if (mozgasszabaly::ujEszkoz(aktBtip_)) {
            if (T.isEmpty()) {
                cancel = true;
                return;
            }
            // A prefix ending in '-' with at least three characters, e.g. "KT-", asks
            // T_Leltszeloallito for the next number and shows it for confirmation by cancelling.
            // If the call fails, the text is checked as an ordinary number instead.
            if (T.endsWith(QLatin1Char('-')) && T.size() >= 3) {
                bool sikerult = false;
                QString uj;
                try {
                    QList<ado::Recordset> r = cn.call(QStringLiteral("T_Leltszeloallito"), ado::positional({T}));
                    sikerult = true;
                    if (!r.isEmpty() && r.first().recordCount() > 0)
                        uj = r.first().value(QStringLiteral("ujleltsz")).toString();
                } catch (const std::exception&) {
                    // Checked as an ordinary number below.
                }
                if (sikerult) {
                    if (!uj.isEmpty())
                        Uc_Leltsz->setText(uj);
                    cancel = true;
                    return;
                }
            }
            // A number that already appears in the journal is refused without a message.
            ado::Recordset van = cn.execute(QStringLiteral("select id from t_forgalom where leltsz=? limit 1"),
                                            ado::positional({T}));
            if (van.recordCount() > 0) {
                cancel = true;
                return;
            }
            // Loads the preset values for a new asset: the product id, "-1" in place of an asset
            // id, the movement code and the date.
            QList<ado::Recordset> r = cn.call(QStringLiteral("T_vidrolelovezet"),
                                              ado::positional({Uc_Termek->Tag(), QStringLiteral("-1"), Uc_Mn->Text(),
                                                               Uc_Datum->Text()}));
            if (!r.isEmpty() && r.first().recordCount() > 0) {
                Uc_Nev->setText(r.first().value(QStringLiteral("Nev")).toString());
                MezokFeltoltese(r.first());
            }
        } else {
            if (!mentettBtip_.isEmpty()) {
                aktBtip_ = mentettBtip_;
                mentettBtip_.clear();
            }
            // For an existing asset, the server resolves the typed number together with the
            // product and asset tags, the code and the date.
            QList<ado::Recordset> r = cn.call(QStringLiteral("T_vidrolelovezet"),
                                              ado::positional({Uc_Termek->Tag(), Uc_Leltsz->Tag(), Uc_Mn->Text(),
                                                               Uc_Datum->Text(), T}));
            if (!r.isEmpty() && r.first().recordCount() > 0) {
                const ado::Recordset& sor = r.first();
                // The number is replaced by the server's form of it.
                Uc_Leltsz->setText(sor.value(QStringLiteral("leltsz")).toString());
                Uc_Nev->setText(sor.value(QStringLiteral("Nev")).toString());
                MezokFeltoltese(sor);
                // The newest stno=1 journal row gives the asset id. leltszElhagyas reads it back
                // from the Tag, and datumKorlatok checks against it.
                ado::Recordset t = cn.execute(
                    QStringLiteral("select torzs_id from t_forgalom where leltsz=? and stno=1 order by id desc limit 1"),
                    ado::positional({Uc_Leltsz->Text().trimmed()}));
                if (t.recordCount() < 1) {
                    ui::error(QStringLiteral("Nincs ilyen leltári számra forgalom!"), QStringLiteral("Hiba!"), this);
                    cancel = true;
                    return;
                }
                const qint64 id = t.value(0).toLongLong();
                Uc_Leltsz->setTag(QString::number(id));
                Uc_Leltsz->setToolTip(QString::number(id));
                if (!datumKorlatok(id))
                    cancel = true;
            } else {
                // When nothing matched, the live asset browser opens, starting from the typed
                // text. A chosen key becomes the Tag, and the newest journal row for it supplies
                // the number and name. The check is cancelled either way, so the result can be
                // reviewed.
                Tallozas b;
                b.felirat = QStringLiteral("Vidrol eszköz törzsadatok");
                b.eljaras = QStringLiteral("T_talloz_dalvoz ") + idezve(kDalvozFeltetel);
                b.beallitasKulcs = QStringLiteral("t_talloz_dalvoz");
                b.kulcsmezo = QStringLiteral("Azonosító");
                b.kezdoErtek = Uc_Leltsz->Text();
                b.k1 = b.k2 = b.k3 = false;
                const QString kulcs = tallozas(b);
                if (!kulcs.isEmpty()) {
                    Uc_Leltsz->setTag(kulcs);
                    Uc_Leltsz->setToolTip(kulcs);
                    ado::Recordset u = cn.execute(
                        QStringLiteral("select leltsz, nev from t_forgalom where torzs_id=? order by id desc limit 1"),
                        ado::positional({kulcs.trimmed().toLongLong()}));
                    if (u.recordCount() > 0) {
                        Uc_Leltsz->setText(u.value(QStringLiteral("leltsz")).toString());
                        Uc_Nev->setText(u.value(QStringLiteral("nev")).toString());
                    }
                }
                cancel = true;
            }
        }
    } catch (const std::exception&) {
        cancel = true;
        showFailure();
        return;
    }
    // Applies only when no earlier step cancelled and the number is not empty. The asset number
    // may not equal the product number, ignoring case, so "ab1" and "AB1" clash.
    if (!cancel && !Uc_Leltsz->Text().trimmed().isEmpty()
        && Uc_Leltsz->Text().compare(Uc_Termek->Text(), Qt::CaseInsensitive) == 0) {
        ui::error(QStringLiteral("A termékszám és a leltári szám nem lehet ugyanaz!"), QStringLiteral("Hiba!"), this);
        cancel = true;
        return;
    }
    // Reached on every path that did not return early, including a date-bound refusal at
    // datumKorlatok.
    ertekSzabalyokBetoltesUtan();
}

void VidrolTorzs::leltszElhagyas()
{
    // The descriptive rows and the tab's stored type are cleared, and the tab widget is enabled,
    // even when no asset is identified.
    leiroMezokTorlese();
    SSTab1->setProperty("Tag", QString());
    SSTab1->setEnabled(true);
    const QString id = Uc_Leltsz->Tag();
    if (id == QLatin1String("0") || id.isEmpty())
        return;
    try {
        // T_vidrolelovezet_egyeb returns two result sets. The first builds the descriptive fields;
        // the first row of the second gives the type, stored as SSTab1's Tag property.
        QList<ado::Recordset> r = ModVidroldll::kapcsolat().call(QStringLiteral("T_vidrolelovezet_egyeb"),
                                                                 ado::positional({id}));
        fulMutatasa(1, true);
        SSTab1->setTabText(1, QStringLiteral("Leíró adatok (2)"));
        fulEngedelyezese(4, true);
        if (!r.isEmpty())
            LeiroMezokFelepitese(r[0]);
        // Tab 1 is already shown and tab 4 enabled when a missing second set raises the error that
        // showFailure reports.
        if (r.size() < 2 || r[1].recordCount() < 1)
            throw ado::Error(QStringLiteral("A leíró adatok típusa nem olvasható (T_vidrolelovezet_egyeb)."),
                             objectName());
        SSTab1->setProperty("Tag", r[1].value(QStringLiteral("Tipus")).toString());
    } catch (const std::exception&) {
        showFailure();
    }
}

void VidrolTorzs::raktarEllenorzes(bool& cancel)
{
    // The tooltip is cleared first so that a refused store does not keep the previous store's
    // name.
    Uc_Raktar0->setToolTip(QString());
    if (atugrasFelhasznalasa())
        return;
    try {
        // Only stores with no ervdatig count. A match puts the store's name in the tooltip and
        // accepts the field.
        ado::Recordset rs = ModVidroldll::kapcsolat().execute(
            QStringLiteral("select raktar, nev from a_raktar where raktar=? and ervdatig is null limit 1"),
            ado::positional({Uc_Raktar0->Text()}));
        if (rs.recordCount() > 0) {
            Uc_Raktar0->setToolTip(rs.value(QStringLiteral("nev")).toString());
            return;
        }
        // An unknown store opens the store browser from the typed text. The check is cancelled
        // even when a store is chosen.
        Tallozas b;
        b.felirat = QStringLiteral("Raktárak");
        b.eljaras = QStringLiteral("T_talloz_raktar ");
        b.beallitasKulcs = QStringLiteral("t_talloz_raktar");
        b.kulcsmezo = QStringLiteral("Raktár");
        b.kezdoErtek = Uc_Raktar0->Text();
        const QString kulcs = tallozas(b);
        if (!kulcs.isEmpty())
            Uc_Raktar0->setText(kulcs);
        cancel = true;
    } catch (const std::exception&) {
        cancel = true;
        showFailure();
    }
}

void VidrolTorzs::termekFokusz()
{
    Lb_Termek_1->clear();
    // The product Tag is reset to "0", so the search at validation starts without a previously
    // found id.
    Uc_Termek->setTag(QStringLiteral("0"));
}

void VidrolTorzs::termekEllenorzes(bool& cancel)
{
    if (atugrasFelhasznalasa())
        return;
    try {
        ado::Connection& cn = ModVidroldll::kapcsolat();
        QList<ado::Recordset> r = cn.call(QStringLiteral("T_Termekelokeres"),
                                          ado::positional({Uc_Termek->Text(), Uc_Raktar0->Text(),
                                                           Uc_Termek->Tag().trimmed().toLongLong()}));
        // Exactly one match is accepted. Its id becomes the Tag, the label shows name and size,
        // and the id is checked against the journal dates by datumKorlatok.
        if (!r.isEmpty() && r.first().recordCount() == 1) {
            const ado::Recordset& sor = r.first();
            const qint64 id = sor.value(QStringLiteral("id")).toLongLong();
            Uc_Termek->setTag(QString::number(id));
            Lb_Termek_1->setText(sor.value(QStringLiteral("Nev")).toString().trimmed() + QLatin1Char(' ')
                                 + sor.value(QStringLiteral("meret")).toString().trimmed());
            if (!datumKorlatok(id))
                cancel = true;
            return;
        }
        Tallozas b;
        b.felirat = QStringLiteral("Vidrol eszköz törzsadatok");
        // The filter is narrowed to the typed store and quoted twice. Store R1 therefore ends the
        // procedure text as f.raktar=''R1''' inside the outer literal.
        b.eljaras = QStringLiteral("T_talloz_dalvoz ")
                    + idezve(kDalvozFeltetel + QStringLiteral(" and f.raktar=") + idezve(Uc_Raktar0->Text()));
        b.beallitasKulcs = QStringLiteral("t_talloz_dalvoz");
        b.kulcsmezo = QStringLiteral("Azonosító");
        b.kezdoErtek = Uc_Termek->Text();
        b.k1 = b.k2 = b.k3 = false;
        const QString kulcs = tallozas(b);
        if (!kulcs.isEmpty()) {
            Uc_Termek->setTag(kulcs);
            // A chosen key puts the newest journal row's leltsz into the product field.
            ado::Recordset u = cn.execute(QStringLiteral("select leltsz from t_forgalom where torzs_id=? order by id desc limit 1"),
                                          ado::positional({kulcs.trimmed().toLongLong()}));
            if (u.recordCount() > 0)
                Uc_Termek->setText(u.value(0).toString());
        }
        cancel = true;
    } catch (const std::exception&) {
        cancel = true;
        showFailure();
    }
}

void VidrolTorzs::command1Click()
{
    // A date left by Up without its check is refused here, at its field.
    if (!Uc_Datum->Text().trimmed().isEmpty() && !ado::parseDate(Uc_Datum->Text()).isValid()) {
        uzenet(mozgasszabaly::nemDatumUzenet(Label4->text(), Uc_Datum->Text()), mozgasszabaly::aktivalasiDatumCim(),
               this);
        // Focus returns to the date field only when that field can take it.
        if (Uc_Datum->isVisible() && Uc_Datum->isEnabled())
            Uc_Datum->setFocus(Qt::OtherFocusReason);
        return;
    }
    ado::Connection* cn = nullptr;
    QList<ado::Recordset> eredmeny;
    try {
        cn = &ModVidroldll::kapcsolat();
        ui::BusyCursor busy;
        QStringList oszlopok;
        // Only the field list of this query is used, as the journal's column names for building
        // the posting parameters.
        const ado::Recordset ures = cn->execute(QStringLiteral("select * from t_forgalom where id=-1"));
        for (const ado::FieldInfo& f : ures.fields())
            oszlopok.append(f.name);
        const feladas::Fejlec fej{Uc_Mn->Text(),   Uc_Bizsz->Text(),  Uc_Termek->Tag(),  Uc_Termek->Text(),
                                  Uc_Leltsz->Tag(), Uc_Leltsz->Text(), Uc_Datum->Text(),  Uc_Megj->Text(),
                                  Uc_Menny0->Text(), Uc_Raktar0->Text(), Uc_Nev->Text()};
        // Each column is matched to the form field bound to it, which supplies its type and text;
        // columns with no field get std::nullopt.
        ado::Params p = feladas::parameterek(
            fej, oszlopok,
            [this](const QString& oszlop) -> std::optional<feladas::Mezo> {
                const trusol::uctlTrusol* f = kotottMezo(oszlop);
                if (!f)
                    return std::nullopt;
                return feladas::Mezo{f->u_tipus(), f->Text()};
            },
            ModVidroldll::state().AktKezeloid);
        // allapot is sent only when a load supplied one.
        if (!betoltottAllapot_.isEmpty())
            p.append(ado::Param{QStringLiteral("allapot"), betoltottAllapot_});
        eredmeny = cn->call(QStringLiteral("T_mozgaskonyv"), p);
    } catch (const std::exception&) {
        // Clears any override cursors before the failure is shown.
        ui::restoreAllOverrideCursors();
        showFailure();
        return;
    }
    // The first result set that has columns is taken; sets without columns are skipped.
    const ado::Recordset* rs = nullptr;
    for (const ado::Recordset& r : eredmeny)
        if (r.fieldCount() > 0) {
            rs = &r;
            break;
        }
    if (rs) {
        const int idx = rs->indexOf(QStringLiteral("ujid"));
        const bool van = idx >= 0 && rs->recordCount() > 0 && !rs->value(idx).isNull();
        // ujMozgasId_ is the id the voucher is printed for, or 0 when no ujid came back. The
        // tooltip reads e.g. "KT-0007 Laptop (1234)".
        ujMozgasId_ = van ? qint32(rs->value(idx).toLongLong()) : 0;
        if (van) {
            Command2->setEnabled(true);
            Command2->setToolTip(rs->value(QStringLiteral("leltsz")).toString().trimmed() + QLatin1Char(' ')
                                 + rs->value(QStringLiteral("Nev")).toString().trimmed() + QStringLiteral(" (")
                                 + QString::number(ujMozgasId_) + QStringLiteral(")"));
        }
    }
    uzenet(QStringLiteral("A változás adatai letárolva!"), QStringLiteral("Üzenet"), this);
    // The voucher button is enabled whether or not an ujid arrived.
    Command2->setEnabled(true);

    // Reloads the posted asset: the check runs with kind "4" and mentettBtip_ still set, then the
    // descriptive data is reloaded. The check's cancel result is not used.
    mentettBtip_ = aktBtip_;
    bool c = false;
    leltszEllenorzes(c);
    leltszElhagyas();
    mentettBtip_.clear();

    // Posting is disabled again only when tab 1 is visible and can be selected; otherwise it stays
    // enabled.
    if (!SSTab1->isTabVisible(1) || !fulKivalasztas(1))
        return;
    Command1->setEnabled(false);
}

void VidrolTorzs::command2Click()
{
    ModVidroldll::ListaForrasBeallitas();
    // The report parameters are an empty first entry and the company name.
    const QStringList parameterek = {QString(), QStringLiteral("@Vallalatnev=") + ModVidroldll::state().AktVallalatnev};
    ado::Recordset rs;
    try {
        QList<ado::Recordset> r = ModVidroldll::kapcsolat().call(QStringLiteral("T_aktivalasi_jkonyv"),
                                                                 ado::positional({ujMozgasId_}));
        if (!r.isEmpty())
            rs = r.first();
    } catch (const std::exception&) {
        showFailure();
        return;
    }
    // No row for ujMozgasId_ (0 included) means there is no voucher to print.
    if (rs.recordCount() <= 0) {
        uzenet(QStringLiteral("A mozgáshoz nem tartozik bizonylat!"), QStringLiteral("Üzenet"), this);
        return;
    }
    ModVidroldll::ListaNyomtatas(QStringLiteral("T_aktivalasi_jkonyv.rpt"), rs, false, parameterek);
}

void VidrolTorzs::leiroMezokTorlese()
{
    leiro_->sorokTorlese();
}

void VidrolTorzs::ertekSzabalyokBetoltesUtan()
{
    // The gross rule runs first, then the depreciation rule for the Ecs field.
    ertekMezok_->bruttoSzabaly();
    ertekMezok_->ecsSzabaly(ErtekMezo::Ecs);
}

void VidrolTorzs::LeiroMezokFelepitese(ado::Recordset& rs)
{
    leiro_->LeiroMezokFelepitese(rs);
}
