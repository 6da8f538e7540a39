// The amount rules of the register: signs, caps, proportions, the copy to
// the other-track gross, the contra accounts and the depreciation method,
// over fields held in memory whose code-written texts raise the value
// change as the input field does.

#include "asset_library/ModVidroldll.h"
#include "asset_library/register/ErtekMezok.h"
#include "platform/trusol/uctlTrusol.h"

#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QTest>
#include <QWidget>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

using M = ErtekMezo;

// The six amount fields, in the same order as every Hat row; the loops below pair kOsszegek[i]
// with elotte[i], tagok[i] and utana[i], so reordering either one attaches texts to the wrong
// field.
constexpr std::array<M, 6> kOsszegek = {M::Menny, M::Brutto, M::BruttoEgyeb, M::Ecs, M::Ecsado, M::Ecsegyeb};

// A form kept in maps. A field that was never set reads back as an empty QString or false, because
// QMap::value returns a default. The getters for kind, sign and read-only return whatever plain
// field the test has set.
class MemoriaUrlap : public ErtekMezokUrlap {
public:
    QString szoveg(M m) const override { return szovegek.value(m); }
    void setSzoveg(M m, const QString& s) override
    {
        // Writing a field's current text back returns before notifying. A rule that rewrites a
        // field with the same value therefore starts no further ertekValtozott.
        if (szovegek.value(m) == s)
            return;
        szovegek[m] = s;
        // While the test seeds the texts, szabalyok is still null, so seeding runs no rule.
        if (szabalyok)
            szabalyok->ertekValtozott(m);
    }
    // The tag carries the amount as loaded. The cases with kUres tags expect neither caps nor
    // proportioning.
    QString tag(M m) const override { return tagok.value(m); }
    // Only the last flag written per field is kept. The test checks FszEsz and EcsEsz and also
    // asserts that the flag was written at all.
    void setSzerkesztheto(M m, bool b) override { szerkesztheto[m] = b; }
    void setLeirmodNev(const QString& nev) override { leirmodNev = nev; }
    QString aktBtip() const override { return btip; }
    qint16 aktBtoElojel() const override { return elojel; }
    bool csakOlvashato() const override { return csakOlv; }

    QMap<M, QString> szovegek;
    QMap<M, QString> tagok;
    QMap<M, bool> szerkesztheto;
    QString leirmodNev;
    QString btip;
    // With 0, the sign stays neutral unless a case sets one.
    qint16 elojel = 0;
    bool csakOlv = false;
    ErtekMezok* szabalyok = nullptr;
};

class ErtekMezokTest : public ::testing::Test {
protected:
    // The Hungarian locale makes the decimal separator a comma. Expected texts such as
    // "333,333333333333" and "1,5" depend on it.
    void SetUp() override
    {
        ModVidroldll::setUserLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        // Must follow setUserLocale so that the derived characters, including EzresJel used by t,
        // match the new locale.
        ModVidroldll::computeLocaleCharacters();
    }
    void TearDown() override
    {
        // Restores the default locale so that later tests do not inherit the Hungarian separators.
        ModVidroldll::resetUserLocale();
        ModVidroldll::computeLocaleCharacters();
    }
};

// One operator action: a text typed into a field (its value change runs),
// a field left (check, then focus loss), or the runs after a load.
struct Lepes {
    // Ir writes text through the form, Elhagy runs the leave sequence, and Betoltes runs the
    // post-load step; mezo and szoveg matter only where the kind uses them.
    enum Tipus { Ir, Elhagy, Betoltes } tipus;
    M mezo = M::Menny;
    const char* szoveg = "";
};
Lepes ir(M m, const char* s) { return {Lepes::Ir, m, s}; }
Lepes elhagy(M m) { return {Lepes::Elhagy, m, ""}; }
Lepes betoltes() { return {Lepes::Betoltes, M::Menny, ""}; }

// "#" stands for the locale's thousands separator.
QString t(const char* s)
{
    // EzresJel is read on each call, so t gives the right separator only after SetUp has computed
    // the locale characters.
    return QString::fromUtf8(s).replace(u'#', ModVidroldll::state().EzresJel);
}

void vegrehajt(ErtekMezok& r, MemoriaUrlap& u, const Lepes& l)
{
    switch (l.tipus) {
    case Lepes::Ir:
        // Because szabalyok is set by now, this write reaches ertekValtozott through
        // MemoriaUrlap::setSzoveg.
        u.setSzoveg(l.mezo, t(l.szoveg));
        break;
    case Lepes::Elhagy:
        // elhagyva runs only when the check accepts the field, just as focus leaves a field only
        // after a passing check.
        if (r.ellenorzes(l.mezo))
            r.elhagyva(l.mezo);
        break;
    case Lepes::Betoltes:
        r.betoltesUtan();
        break;
    }
}

using Hat = std::array<const char*, 6>;   // menny, brutto, brutto_egyeb, ecs, ecsado, ecsegyeb
// Proportions trace from these values. For example, quantity 3 of 10 gives 1000·3/10 = 300 gross,
// 400·3/10 = 120, 300·3/10 = 90 and 200·3/10 = 60.
constexpr Hat kBetoltott = {"10", "1000", "1000", "400", "300", "200"};
// Empty tags mean nothing was loaded, so no cap or proportion applies.
constexpr Hat kUres = {"", "", "", "", "", ""};
constexpr Hat kNullak = {"0", "0", "0", "0", "0", "0"};

TEST_F(ErtekMezokTest, CasesAndTheirRepetition)
{
    const struct {
        const char* nev;
        const char* btip;
        qint16 elojel;
        bool csakOlv;
        // The loaded values (tags), in Hat order.
        Hat tagok;
        // The field texts before the first step; texts after are in utana.
        Hat elotte;
        std::vector<Lepes> lepesek;
        Hat utana;
        int fszEsz;   // -1: not set by the case
        // Uses the same convention as fszEsz: -1 skips the check, and 0 or 1 is the expected
        // editable flag of the contra account.
        int ecsEsz;
    } esetek[] = {
        {"quantity 3 prorates everything", "5", -1, false, kBetoltott, kBetoltott, {ir(M::Menny, "3")},
         {"3", "300", "300", "120", "90", "60"}, 1, 1},
        {"quantity 12 is capped and restores the loaded amounts", "5", -1, false, kBetoltott, kBetoltott,
         {ir(M::Menny, "3"), ir(M::Menny, "12")}, kBetoltott, 1, 1},
        {"gross 1500 is capped", "5", -1, false, kBetoltott, kBetoltott, {ir(M::Brutto, "1500")}, kBetoltott, 1, -1},
        {"quantity 0 leaves the gross as it is", "5", -1, false, kBetoltott, kBetoltott,
         {ir(M::Menny, "3"), ir(M::Menny, "0"), elhagy(M::Menny)}, {"0", "300", "300", "120", "90", "60"}, 1, 1},
        {"one third keeps fifteen digits", "5", -1, false, {"3", "1000", "", "", "", ""},
         {"3", "1000", "0", "0", "0", "0"}, {ir(M::Menny, "1")}, {"1", "333,333333333333", "0", "0", "0", "0"}, 1,
         -1},
        {"nothing left to decrease: quantity 0, gross unchanged", "5", -1, false, {"0", "1000", "", "", "", ""},
         {"0", "1000", "0", "0", "0", "0"}, {ir(M::Menny, "4"), elhagy(M::Menny)},
         {"0", "1000", "0", "0", "0", "0"}, -1, -1},
        {"loaded gross 0: gross 0, nothing prorated", "5", -1, false, {"10", "0", "0", "0", "0", "0"},
         {"10", "0", "7", "7", "7", "7"}, {ir(M::Brutto, "500")}, {"10", "0", "7", "7", "7", "7"}, 0, -1},
        {"nothing loaded: no cap, no proportion", "5", -1, false, kUres, kNullak,
         {ir(M::Menny, "12"), ir(M::Brutto, "5000"), ir(M::Ecs, "99")}, {"12", "5000", "0", "99", "0", "0"}, 1, 1},
        {"gross 0 empties the depreciations and locks the contra account", "5", -1, false, kBetoltott, kBetoltott,
         {ir(M::Brutto, "0")}, {"10", "0", "0", "0", "0", "0"}, 0, 0},
        {"kind 8 without sign: quantity and gross capped, depreciation not", "8", 0, false, kBetoltott,
         kBetoltott, {ir(M::Menny, "12"), ir(M::Brutto, "1500"), ir(M::Ecs, "500")},
         {"10", "1000", "1000", "500", "300", "200"}, 1, 1},
        {"kind 2 is decreasing too", "2", 1, false, kBetoltott, kBetoltott, {ir(M::Menny, "5")},
         {"5", "500", "500", "200", "150", "100"}, 1, 1},
        {"sign -1: every cap", "5", -1, false, kBetoltott, kBetoltott,
         {ir(M::Ecs, "500"), ir(M::Ecsado, "301"), ir(M::Ecsegyeb, "1000")}, kBetoltott, -1, 1},
        {"increasing: gross above the loaded stays, leaving copies it", "0", 1, false, kBetoltott, kBetoltott,
         {ir(M::Brutto, "5000"), elhagy(M::Brutto)}, {"10", "5000", "5000", "400", "300", "200"}, 1, -1},
        {"empty kind is not decreasing", "", 0, false, kBetoltott, kBetoltott, {ir(M::Menny, "12")},
         {"12", "1000", "1000", "400", "300", "200"}, -1, -1},
        {"grouping left out of the copy", "0", 1, false, kUres, kNullak,
         {ir(M::Brutto, "5#000"), elhagy(M::Brutto)}, {"0", "5#000", "5000", "0", "0", "0"}, 1, -1},
        {"other-track gross typed by hand lasts until the gross is left", "0", 1, false, kBetoltott, kBetoltott,
         {ir(M::BruttoEgyeb, "777"), elhagy(M::Brutto)}, kBetoltott, 1, -1},
        {"decreasing: leaving the gross writes the proportional other track", "5", -1, false, kBetoltott,
         {"10", "500", "777", "400", "300", "200"}, {elhagy(M::Brutto)}, {"10", "500", "500", "200", "150", "100"},
         1, 1},
        {"negatives turned, the other-track gross kept", "0", 1, false, kUres, kNullak,
         {ir(M::Menny, "-150"), ir(M::Brutto, "-150"), ir(M::BruttoEgyeb, "-150"), ir(M::Ecs, "-150"),
          ir(M::Ecsado, "-1,5"), ir(M::Ecsegyeb, "-150")},
         {"150", "150", "-150", "150", "1,5", "150"}, 1, 1},
        {"read-only asset: contra accounts never typable", "0", 1, true, kBetoltott, kBetoltott,
         {ir(M::Brutto, "500"), ir(M::Ecs, "100")}, {"10", "500", "1000", "100", "300", "200"}, 0, 0},
        {"after a load the contra accounts follow the amounts", "5", -1, false, {"1", "0", "0", "0", "0", "0"},
         {"1", "0", "0", "0", "0", "0"}, {betoltes()}, {"1", "0", "0", "0", "0", "0"}, 0, 0},
    };

    // Each case gets a fresh form and rules object, so no state carries over between cases.
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.nev);
        MemoriaUrlap u;
        // The rules object is built on the empty form. Its settings are filled in afterwards, and
        // the rules only start listening at szabalyok.
        ErtekMezok r(u);
        u.btip = QString::fromUtf8(e.btip);
        u.elojel = e.elojel;
        u.csakOlv = e.csakOlv;
        for (size_t i = 0; i < kOsszegek.size(); ++i) {
            u.szovegek[kOsszegek[i]] = QString::fromUtf8(e.elotte[i]);
            u.tagok[kOsszegek[i]] = QString::fromUtf8(e.tagok[i]);
        }
        u.szabalyok = &r;
        for (const Lepes& l : e.lepesek)
            vegrehajt(r, u, l);
        // Expected texts also go through t, so a "#" in them matches the locale's separator.
        for (size_t i = 0; i < kOsszegek.size(); ++i)
            EXPECT_EQ(u.szovegek[kOsszegek[i]], t(e.utana[i])) << "field " << i;
        // The contains assertion tells "set to false" apart from "never set", since QMap::value
        // would give false for both.
        if (e.fszEsz >= 0) {
            ASSERT_TRUE(u.szerkesztheto.contains(M::FszEsz));
            EXPECT_EQ(u.szerkesztheto[M::FszEsz], e.fszEsz == 1);
        }
        if (e.ecsEsz >= 0) {
            ASSERT_TRUE(u.szerkesztheto.contains(M::EcsEsz));
            EXPECT_EQ(u.szerkesztheto[M::EcsEsz], e.ecsEsz == 1);
        }

        // The last action once more changes nothing.
        const auto eredmeny = u.szovegek;
        // Every case must have at least one step; back() on an empty vector would be undefined
        // behaviour.
        const Lepes& utolso = e.lepesek.back();
        // A repeated write of the same text would return early in setSzoveg and test nothing, so
        // for a typing step the value change is run directly.
        if (utolso.tipus == Lepes::Ir)
            r.ertekValtozott(utolso.mezo);
        else
            vegrehajt(r, u, utolso);
        EXPECT_EQ(u.szovegek, eredmeny);
    }
}

// Checked cases: "", " " and "1" name Százalékos and pass. "2" names Év szerinti and passes. "3"
// and "x" still show Év szerinti but are refused.
TEST_F(ErtekMezokTest, DepreciationMethodNameAndCheck)
{
    const struct {
        const char* szoveg;
        const char* nev;
        bool elfogadva;
    } esetek[] = {
        {"", "Százalékos", true},  {" ", "Százalékos", true},   {"1", "Százalékos", true},
        {"2", "Év szerinti", true}, {"3", "Év szerinti", false}, {"x", "Év szerinti", false},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.szoveg);
        MemoriaUrlap u;
        ErtekMezok r(u);
        u.szabalyok = &r;
        // For "" the text equals the map's empty default, so setSzoveg skips the notification; the
        // explicit call on the next line makes the rule run in every case.
        u.setSzoveg(M::Leirmod, QString::fromUtf8(e.szoveg));
        r.ertekValtozott(M::Leirmod);
        EXPECT_EQ(u.leirmodNev, QString::fromUtf8(e.nev));
        EXPECT_EQ(r.ellenorzes(M::Leirmod), e.elfogadva);
    }
}

// Computed amounts become plain text: decimal comma, at most fifteen significant digits, no
// exponent, no grouping, and negative zero as "0". For example, 0.1 + 0.2 rounds to "0,3", and
// 1000/3 keeps 333 plus twelve decimals.
TEST_F(ErtekMezokTest, ComputedAmountsAsPlainDecimalText)
{
    EXPECT_EQ(ErtekMezok::szamSzoveg(1000.0 / 3), QStringLiteral("333,333333333333"));
    EXPECT_EQ(ErtekMezok::szamSzoveg(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(ErtekMezok::szamSzoveg(120), QStringLiteral("120"));
    EXPECT_EQ(ErtekMezok::szamSzoveg(-0.0), QStringLiteral("0"));
    EXPECT_EQ(ErtekMezok::szamSzoveg(1e-5), QStringLiteral("0,00001"));
    EXPECT_EQ(ErtekMezok::szamSzoveg(123456789012.5), QStringLiteral("123456789012,5"));
}

// The binder on a small form with the register's field names: typing runs
// the chain through the fields themselves.
TEST_F(ErtekMezokTest, BinderRunsTheRulesOnTheFormsFields)
{
    QWidget form;
    QMap<QString, trusol::uctlTrusol*> f;
    // The binder finds the fields by these object names. The form owns every field, so they are
    // deleted with it.
    for (const char* n : {"Uc_Menny", "Uc_Brutto", "Uc_Brutto_egyeb", "Uc_Ecs", "Uc_Ecsado", "Uc_Ecsegyeb",
                          "Uc_Fsz_Esz", "Uc_Ecs_esz", "Uc_Leirmod"}) {
        auto* m = new trusol::uctlTrusol(&form);
        m->setObjectName(QString::fromLatin1(n));
        f.insert(m->objectName(), m);
    }
    // Only the two contra accounts and the method field get type "s"; the amount fields keep the
    // default.
    f[QStringLiteral("Uc_Fsz_Esz")]->setU_tipus(QStringLiteral("s"));
    f[QStringLiteral("Uc_Ecs_esz")]->setU_tipus(QStringLiteral("s"));
    f[QStringLiteral("Uc_Leirmod")]->setU_tipus(QStringLiteral("s"));
    // The binder writes the method name into this label.
    auto* lb = new QLabel(&form);
    lb->setObjectName(QStringLiteral("Lb_Leirmod"));

    QString btip = QStringLiteral("5");
    qint16 elojel = -1;
    // The getters capture btip and elojel by reference, so changing the locals later changes the
    // kind and sign the rules see.
    ErtekMezok* r = ErtekMezokBekotese(&form, {[&] { return btip; }, [&] { return elojel; }, [] { return false; }});
    ASSERT_NE(r, nullptr);

    const char* nevek[] = {"Uc_Menny", "Uc_Brutto", "Uc_Brutto_egyeb", "Uc_Ecs", "Uc_Ecsado", "Uc_Ecsegyeb"};
    for (size_t i = 0; i < 6; ++i) {
        // Text and tag both take the loaded value, as a load would leave them.
        f[QString::fromLatin1(nevek[i])]->setText(QString::fromLatin1(kBetoltott[i]));
        f[QString::fromLatin1(nevek[i])]->setTag(QString::fromLatin1(kBetoltott[i]));
    }
    r->betoltesUtan();
    EXPECT_TRUE(f[QStringLiteral("Uc_Fsz_Esz")]->Szerkesztheto());
    EXPECT_TRUE(f[QStringLiteral("Uc_Ecs_esz")]->Szerkesztheto());

    auto* menny = f[QStringLiteral("Uc_Menny")];
    // The field is cleared first so the typed "3" replaces the loaded "10" rather than being
    // appended to it.
    menny->setText(QString());
    // Kind 5 with sign -1 prorates every amount to 3/10 and writes the same 300 into the
    // other-track gross.
    QTest::keyClicks(menny, QStringLiteral("3"));
    EXPECT_EQ(menny->Text(), QStringLiteral("3"));
    EXPECT_EQ(f[QStringLiteral("Uc_Brutto")]->Text(), QStringLiteral("300"));
    EXPECT_EQ(f[QStringLiteral("Uc_Ecs")]->Text(), QStringLiteral("120"));
    EXPECT_EQ(f[QStringLiteral("Uc_Ecsado")]->Text(), QStringLiteral("90"));
    EXPECT_EQ(f[QStringLiteral("Uc_Ecsegyeb")]->Text(), QStringLiteral("60"));
    EXPECT_EQ(f[QStringLiteral("Uc_Brutto_egyeb")]->Text(), QStringLiteral("300"));

    // A gross of 0 locks both contra accounts.
    f[QStringLiteral("Uc_Brutto")]->setText(QStringLiteral("0"));
    EXPECT_FALSE(f[QStringLiteral("Uc_Fsz_Esz")]->Szerkesztheto());
    EXPECT_FALSE(f[QStringLiteral("Uc_Ecs_esz")]->Szerkesztheto());

    auto* leirmod = f[QStringLiteral("Uc_Leirmod")];
    // The label follows even a refused method text, while the field's check fails.
    leirmod->setText(QStringLiteral("3"));
    EXPECT_EQ(lb->text(), QStringLiteral("Év szerinti"));
    EXPECT_FALSE(leirmod->ellenoriz());
    leirmod->setText(QStringLiteral("1"));
    EXPECT_EQ(lb->text(), QStringLiteral("Százalékos"));
    EXPECT_TRUE(leirmod->ellenoriz());

    // The gross check copies into the other track.
    btip = QStringLiteral("0");
    // Kind 0 with sign 1 makes the check copy the gross into the other track rather than prorate
    // it.
    elojel = 1;
    f[QStringLiteral("Uc_Brutto")]->setText(QStringLiteral("4321"));
    EXPECT_TRUE(f[QStringLiteral("Uc_Brutto")]->ellenoriz());
    EXPECT_EQ(f[QStringLiteral("Uc_Brutto_egyeb")]->Text(), QStringLiteral("4321"));
}

} // namespace
