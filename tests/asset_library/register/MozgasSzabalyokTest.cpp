// The rules of a movement kind without a window: fields by kind, the stock
// header switch, the activation date rule.

#include "asset_library/ModVidroldll.h"
#include "asset_library/register/MozgasSzabalyok.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace mozgasszabaly;

namespace {

// The 28 columns a movement kind can switch; a rule names a column after a three-character prefix,
// and names are compared in lower case.
const QStringList kOszlopok = {"Meret",       "Jegyzszam",     "Fsz",       "EcsFsz",       "KtgFsz",
                               "FcKt_elhat",  "Szervezet",     "Munkaszam", "Raktar",       "Dzm",
                               "Egyeb",       "Menny",         "Brutto",    "Fsz_Esz",      "Brutto_egyeb",
                               "Fejltart",    "Maradvany",     "Leirmod",   "Fck_Tamogatas", "Fckt_arbev",
                               "tamogatasi_arany", "Ecskulcs", "Adokulcs", "Egyebkulcs", "Ecs",
                               "Ecsado",      "Ecsegyeb",      "Ecs_esz"};

// The columns a kind leaves enabled, the switches applied in their order
// over a form whose fields start as start.
QSet<QString> nyitott(const QString& btip, bool start = true)
{
    // Every column starts as start, keyed in lower case.
    QHash<QString, bool> be;
    for (const QString& o : kOszlopok)
        be[o.toLower()] = start;
    const auto sz = mezoSzabalyok(btip);
    if (sz)
        for (const MezoKapcsolo& k : *sz) {
            // "mind" switches every column at once, and a later switch for one column overrides
            // it, so the order of the rules matters.
            if (k.mezo == QLatin1String("mind")) {
                for (auto it = be.begin(); it != be.end(); ++it)
                    it.value() = k.be;
            } else {
                // A rule naming a column outside the list fails the test instead of adding a key.
                EXPECT_TRUE(be.contains(k.mezo.mid(3).toLower())) << k.mezo.toStdString();
                be[k.mezo.mid(3).toLower()] = k.be;
            }
        }
    QSet<QString> out;
    for (auto it = be.cbegin(); it != be.cend(); ++it)
        if (it.value())
            out.insert(it.key());
    return out;
}

// Lower-case set of the given names, for comparing with nyitott.
QSet<QString> kisbetus(const QStringList& l)
{
    QSet<QString> s;
    for (const QString& o : l)
        s.insert(o.toLower());
    return s;
}

} // namespace

TEST(MozgasSzabalyok, FieldsEachKindOpens)
{
    const QSet<QString> mind = kisbetus(kOszlopok);
    const QSet<QString> csokkento = kisbetus({"Menny", "Brutto", "Brutto_egyeb", "Fck_Tamogatas", "Ecs", "Ecsado",
                                              "Ecsegyeb", "Fsz_Esz", "Ecs_esz"});
    // The ten columns kind 7 closes; the other 18 of the 28 stay open.
    const QSet<QString> het = kisbetus({"Menny", "Brutto", "Brutto_egyeb", "Fck_Tamogatas", "Fejltart", "Ecs", "Ecsado",
                                        "Ecsegyeb", "Fsz_Esz", "Ecs_esz"});
    const struct {
        const char* btip;
        QSet<QString> nyitva;
    } esetek[] = {
        {"0", mind},
        {"1", mind},
        {"2", mind},
        {"3", mind},
        {"4", kisbetus({"Menny", "Brutto", "Brutto_egyeb", "Fck_Tamogatas", "tamogatasi_arany", "Fckt_arbev", "Fejltart",
                        "Fsz_Esz"})},
        {"5", csokkento},
        {"8", csokkento},
        {"6", kisbetus({"Fsz_Esz", "Ecs_esz"})},
        {"7", mind - het},
        {"9", kisbetus({"Ecs", "Ecsado", "Ecsegyeb", "Ecs_esz"})},
    };
    for (const auto& e : esetek) {
        const QString k = QString::fromLatin1(e.btip);
        EXPECT_EQ(nyitott(k), e.nyitva) << e.btip;
        // Whatever the fields were before, the kind decides.
        EXPECT_EQ(nyitott(k, false), e.nyitva) << e.btip;
        for (const QString& o : kOszlopok) {
            ASSERT_TRUE(megnyitja(k, o).has_value());
            EXPECT_EQ(*megnyitja(k, o), e.nyitva.contains(o.toLower())) << e.btip << " " << o.toStdString();
            // The column name is matched without regard to case.
            EXPECT_EQ(*megnyitja(k, o.toUpper()), e.nyitva.contains(o.toLower())) << e.btip;
        }
    }
    // Kind 7 leaves the rates, the residual value and the ratio open.
    for (const char* o : {"maradvany", "ecskulcs", "adokulcs", "egyebkulcs", "tamogatasi_arany"})
        EXPECT_TRUE(nyitott(QStringLiteral("7")).contains(QString::fromLatin1(o))) << o;
    // Any other text: the fields stay as the start left them.
    for (const char* k : {"", "x", "10", " 4"}) {
        // Unknown kinds, a leading space or a two-digit number among them, have no rules and no
        // answer for any column.
        EXPECT_FALSE(mezoSzabalyok(QString::fromLatin1(k)).has_value()) << k;
        EXPECT_FALSE(megnyitja(QString::fromLatin1(k), QStringLiteral("Brutto")).has_value()) << k;
        EXPECT_EQ(nyitott(QString::fromLatin1(k)), mind) << k;
    }
}

TEST(MozgasSzabalyok, StockHeaderSwitchByKind)
{
    // Only kind 1 names a single field, raktar, switched off; kinds 2 and 8 switch everything on,
    // kind 5 menny; every other kind, unknown text included, switches everything off.
    const struct {
        const char* btip;
        KeszletKapcsolo k;
    } esetek[] = {
        {"1", {"raktar", false}}, {"2", {"mind", true}},  {"8", {"mind", true}},  {"5", {"menny", true}},
        {"0", {"mind", false}},   {"3", {"mind", false}}, {"4", {"mind", false}}, {"6", {"mind", false}},
        {"7", {"mind", false}},   {"9", {"mind", false}}, {"", {"mind", false}},  {"x", {"mind", false}},
    };
    for (const auto& e : esetek)
        EXPECT_EQ(keszletSzabaly(QString::fromLatin1(e.btip)), e.k) << e.btip;
}

TEST(MozgasSzabalyok, NewAssetKinds)
{
    // Only kinds 0 to 3 make a new asset; the match is exact, so "00" does not.
    for (const char* k : {"0", "1", "2", "3"})
        EXPECT_TRUE(ujEszkoz(QString::fromLatin1(k))) << k;
    for (const char* k : {"4", "5", "6", "7", "8", "9", "", "00"})
        EXPECT_FALSE(ujEszkoz(QString::fromLatin1(k))) << k;
}

TEST(MozgasSzabalyok, ActivationDateRule)
{
    // The date of the last depreciation run, which only the "00" code is checked against.
    const QDate futas(2026, 3, 31);
    const struct {
        const char* mn;
        QDate datum;
        QDate ecsdat;
        bool jo;
    } esetek[] = {
        {"00", futas, futas, true},
        {"00", futas.addDays(-40), futas, true},
        {"00", futas.addDays(1), futas, false},
        {"00", QDate(2027, 1, 1), futas, false},
        // No run yet: any date.
        {"00", QDate(2030, 1, 1), QDate(), true},
        // Other codes, "0" and " 00" among them.
        {"50", futas.addDays(1), futas, true},
        {"0", futas.addDays(1), futas, true},
        {" 00", futas.addDays(1), futas, true},
    };
    // Only the exact code "00" is checked: its date may equal or precede the last run but not
    // follow it, and with a null run date any date passes.
    for (const auto& e : esetek)
        EXPECT_EQ(aktivalasiDatumJo(QString::fromLatin1(e.mn), e.datum, e.ecsdat), e.jo)
            << e.mn << " " << e.datum.toString(Qt::ISODate).toStdString();
    // The message shows the run date formatted by the user locale, set to Hungarian here and reset
    // afterwards.
    ModVidroldll::setUserLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    EXPECT_TRUE(aktivalasiDatumUzenet(futas).startsWith(QStringLiteral("Az utolsó Écs. elszámolás dátuma:2026")));
    ModVidroldll::resetUserLocale();
    EXPECT_EQ(aktivalasiDatumCim(), QStringLiteral("Hibás dátum!"));
    // Only "00" gets the activation date label; every other code gets the plain date label.
    EXPECT_EQ(datumFelirat(QStringLiteral("00")), QStringLiteral("Aktiválás dátuma:"));
    EXPECT_EQ(datumFelirat(QStringLiteral("0")), QStringLiteral("Dátum:"));
    EXPECT_EQ(datumFelirat(QStringLiteral("50")), QStringLiteral("Dátum:"));
}
