// The code fields of the register on a small form with the register's
// field names: lookups in the master tables, the browse dialog (scripted)
// with each field's values, the skip flag, F5 and the force mark.

#include "TestDb.h"
#include "asset_library/ModVidroldll.h"
#include "asset_library/register/KodKeresesek.h"
#include "platform/components/Components.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QMap>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// What the browse dialog was given, in the order it was given.
struct Tallozas {
    // The setter names, in the order the code under test called them.
    QStringList sorrend;
    ado::Connection* cn = nullptr;
    QString nyelv;
    qint32 kezeloid = 0;
    QString felirat, eljaras, kulcsmezo, kezdo;
    QVariant rendezo;
    // The flags passed to Megjelenit, recorded as given; e is the string argument passed by
    // reference.
    bool a = false, b = false, c = false, d = false;
    QString e;
};

// A browse dialog that only records. Each setter logs its name and value, and Valasztott files the
// record and returns the scripted answer.
class ScriptTallozo : public components::Tallozo {
public:
    ScriptTallozo(QList<Tallozas>& naplo, QString valasz) : naplo_(naplo), valasz_(std::move(valasz)) {}
    void setConnection(ado::Connection* cn) override { t_.sorrend << "Connection"; t_.cn = cn; }
    void setNyelv(const QString& s) override { t_.sorrend << "Nyelv"; t_.nyelv = s; }
    void setKezeloid(qint32 id) override { t_.sorrend << "Kezeloid"; t_.kezeloid = id; }
    void setFelirat(const QString& s) override { t_.sorrend << "Felirat"; t_.felirat = s; }
    void setTallozoEljaras(const QString& s) override { t_.sorrend << "TallozoEljaras"; t_.eljaras = s; }
    void setRendezoOszlop(const QVariant& v) override { t_.sorrend << "RendezoOszlop"; t_.rendezo = v; }
    void setKulcsmezo(const QString& s) override { t_.sorrend << "Kulcsmezo"; t_.kulcsmezo = s; }
    void setKezdoErtek(const QString& s) override { t_.sorrend << "KezdoErtek"; t_.kezdo = s; }
    // Opens nothing and leaves d and e as they came in, so the test sees exactly what the caller
    // passed.
    void Megjelenit(bool a, bool b, bool c, bool& d, QString& e) override
    {
        t_.sorrend << "Megjelenit";
        t_.a = a;
        t_.b = b;
        t_.c = c;
        t_.d = d;
        t_.e = e;
    }
    // The record reaches the log only when Valasztott is read, so a browse whose choice is never
    // read leaves no entry. The method is const, which is why t_ is mutable.
    QString Valasztott() const override
    {
        t_.sorrend << "Valasztott";
        naplo_ << t_;
        return valasz_;
    }

private:
    QList<Tallozas>& naplo_;
    QString valasz_;
    mutable Tallozas t_;
};

class KodKeresesekTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        // The browse is expected to receive this connection and operator id (see the checks on cn
        // and 40000).
        ModVidroldll::state().AktKapcsolat = &cn();
        ModVidroldll::state().AktKezeloid = 40000;
        // Each browse takes the next scripted answer. Once the list is empty it answers with an
        // empty string, which the tests treat as a cancel: the field's text stays.
        components::factories().tallozo = [this] {
            const QString v = valaszok.isEmpty() ? QString() : valaszok.takeFirst();
            return std::make_unique<ScriptTallozo>(naplo, v);
        };
        // T1111 is valid, T2222 has an end date in the past, T3333 has fokiv 1, and T4444 exists
        // twice with different names.
        szamla("T1111", "Tárgyi eszközök", 0, false);
        szamla("T2222", "Megszűnt számla", 0, true);
        szamla("T3333", "Gyűjtőszámla", 1, false);
        szamla("T4444", "Első", 0, false);
        szamla("T4444", "Második", 0, false);
        // T5555 has no name, so a found code can still leave the tooltip empty.
        cn().execute(QStringLiteral("insert into f_tukor (szam, megn, fokiv) values ('T5555', null, 0)"));
        torzs("x_szerv", "szerv", "megn", "SZ1", "Központ");
        torzs("x_msz", "mszam", "megn", "M-01", "Beruházás");
        torzs("a_raktar", "raktar", "nev", "R1", "Főraktár");
        torzs("X_Szemt", "szemszam", "nev", "D001", "Kiss Anna");
        // SZ9 ended in 2020, so the organisation lookup refuses it.
        cn().execute(QStringLiteral("insert into x_szerv (szerv, megn, ervdatig) values ('SZ9', 'Régi', ?)"),
                     ado::positional({QDate(2020, 1, 1)}));

        // One field per entry in kodMezok, named after it, so the binder can find each one on the
        // form.
        for (const KodMezo& m : kodMezok()) {
            auto* f = new trusol::uctlTrusol(&form);
            f->setObjectName(m.mezo);
            f->setU_tipus(QStringLiteral("s"));
            mezok.insert(m.mezo, f);
        }
        // The binder keeps the address of atugras. The tests set and read this flag directly to
        // see what the keys and checks do to it.
        ASSERT_NE(KodKeresesekBekotese(&form, &atugras), nullptr);
    }
    void TearDown() override
    {
        // Restores the factories so the real browse dialog is used again outside this fixture.
        components::resetFactories();
        ModVidroldll::state().AktKapcsolat = nullptr;
        ModVidroldll::state().AktKezeloid = 0;
        testdb::DbTest::TearDown();
    }

    void szamla(const char* szam, const char* megn, int fokiv, bool lejart)
    {
        // A current account gets a typed null date rather than an invalid QVariant.
        cn().execute(QStringLiteral("insert into f_tukor (szam, megn, fokiv, ervdatig) values (?, ?, ?, ?)"),
                     ado::positional({QString::fromUtf8(szam), QString::fromUtf8(megn), fokiv,
                                      lejart ? QVariant(QDate(2021, 12, 31)) : QVariant(QMetaType(QMetaType::QDate))}));
    }
    void torzs(const char* tabla, const char* kulcs, const char* nevOszlop, const char* kod, const char* nev)
    {
        cn().execute(QStringLiteral("insert into %1 (%2, %3) values (?, ?)")
                         .arg(QString::fromLatin1(tabla), QString::fromLatin1(kulcs), QString::fromLatin1(nevOszlop)),
                     ado::positional({QString::fromUtf8(kod), QString::fromUtf8(nev)}));
    }

    // An unknown name gives a null pointer, which the callers dereference.
    trusol::uctlTrusol* mezo(const char* nev) { return mezok.value(QString::fromLatin1(nev)); }
    // Leaves the field: its check; true when it let the focus go.
    bool elhagy(const char* nev) { return mezo(nev)->ellenoriz(); }
    bool elhagy(const char* nev, const char* szoveg)
    {
        mezo(nev)->setText(QString::fromUtf8(szoveg));
        return elhagy(nev);
    }

    QWidget form;
    QMap<QString, trusol::uctlTrusol*> mezok;
    bool atugras = false;
    QList<Tallozas> naplo;
    QStringList valaszok;
    // Collects message boxes instead of showing them. Most tests expect none; a failing lookup
    // expects one.
    ui::ScriptedResponder boxes;
};

// For each field, a found code passes with no browse and its name goes into the tooltip. An
// unknown code is refused after exactly one browse, whose record is checked in full.
TEST_P(KodKeresesekTest, EachFieldLooksUpItsTableAndBrowsesWithItsValues)
{
    const struct {
        const char* mezo;
        const char* kod;
        const char* nev;
        const char* felirat;
        const char* eljaras;
        const char* kulcsmezo;
        bool jelzok;
    } esetek[] = {
        {"Uc_Fsz", "T1111", "Tárgyi eszközök", "Számlatükör", "F_talloz_szamlatukor ", "Fökönyvi_szám", true},
        {"Uc_EcsFsz", "T1111", "Tárgyi eszközök", "Számlatükör", "F_talloz_szamlatukor ", "Fökönyvi_szám", true},
        {"Uc_KtgFsz", "T1111", "Tárgyi eszközök", "Számlatükör", "F_talloz_szamlatukor ", "Fökönyvi_szám", true},
        {"Uc_Fsz_Esz", "T1111", "Tárgyi eszközök", "Számlatükör", "F_talloz_szamlatukor ", "Fökönyvi_szám", true},
        {"Uc_Ecs_esz", "T1111", "Tárgyi eszközök", "Számlatükör", "F_talloz_szamlatukor ", "Fökönyvi_szám", true},
        {"Uc_FcKt_elhat", "T1111", "Tárgyi eszközök", "Számlatükör", "F_talloz_szamlatukor ", "Fökönyvi_szám", true},
        {"Uc_Fckt_arbev", "T1111", "Tárgyi eszközök", "Számlatükör", "F_talloz_szamlatukor ", "Fökönyvi_szám", true},
        {"Uc_Szervezet", "SZ1", "Központ", "Szervezet törzs", "X_talloz_szerv ", "Szervezet", true},
        {"Uc_Munkaszam", "M-01", "Beruházás", "Munkaszám törzs", "F_talloz_Munkaszam ", "Munkaszám", true},
        {"Uc_Raktar", "R1", "Főraktár", "Raktárak", "T_talloz_Raktar ", "Raktár", false},
        {"Uc_Dzm", "D001", "Kiss Anna", "Dolgozók törzse", "X_talloz_Szemt ", "Dolg_kód", true},
    };
    // The order the setters were called in, ending with the choice being read.
    const QStringList sorrend = {"Connection", "Nyelv",     "Kezeloid",   "Felirat",    "TallozoEljaras",
                                 "RendezoOszlop", "Kulcsmezo", "KezdoErtek", "Megjelenit", "Valasztott"};
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.mezo);
        naplo.clear();
        EXPECT_TRUE(elhagy(e.mezo, e.kod));
        EXPECT_EQ(mezo(e.mezo)->toolTip(), QString::fromUtf8(e.nev));
        EXPECT_TRUE(naplo.isEmpty());

        EXPECT_FALSE(elhagy(e.mezo, "NINCS"));
        EXPECT_EQ(mezo(e.mezo)->toolTip(), QString());
        ASSERT_EQ(naplo.size(), 1);
        const Tallozas& t = naplo[0];
        EXPECT_EQ(t.sorrend, sorrend);
        EXPECT_EQ(t.cn, &cn());
        EXPECT_EQ(t.nyelv, QStringLiteral("HU"));
        EXPECT_EQ(t.kezeloid, 40000);
        EXPECT_EQ(t.felirat, QString::fromUtf8(e.felirat));
        EXPECT_EQ(t.eljaras, QString::fromUtf8(e.eljaras));
        // With the settings rows as seeded, the sort column is 0.
        EXPECT_EQ(t.rendezo.toDouble(), 0.0);
        EXPECT_EQ(t.kulcsmezo, QString::fromUtf8(e.kulcsmezo));
        EXPECT_EQ(t.kezdo, QStringLiteral("NINCS"));
        // All three flags are false only for Uc_Raktar.
        EXPECT_EQ(t.a, e.jelzok);
        EXPECT_EQ(t.b, e.jelzok);
        EXPECT_EQ(t.c, e.jelzok);
        // d reaches the browse as true and e as "N".
        EXPECT_TRUE(t.d);
        EXPECT_EQ(t.e, QStringLiteral("N"));
        EXPECT_EQ(mezo(e.mezo)->Text(), QStringLiteral("NINCS"));   // cancelled: the text stays
    }
    // No message box appears, even when a code is not found.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(KodKeresesekTest, CodesThatAreNotFound)
{
    const struct {
        const char* mezo;
        const char* szoveg;
        bool elfogadva;
        const char* tooltip;
    } esetek[] = {
        {"Uc_Fsz", "", false, ""},                   // a mandatory account is looked up even empty
        {"Uc_FcKt_elhat", "", true, ""},
        {"Uc_Fckt_arbev", "  ", true, ""},
        {"Uc_Szervezet", "", true, ""},
        {"Uc_Dzm", " ", true, ""},
        {"Uc_KtgFsz", "T2222", false, ""},           // no longer current
        {"Uc_KtgFsz", "T3333", false, ""},           // not postable
        {"Uc_KtgFsz", " T1111", false, ""},          // the blank is part of the code
        {"Uc_KtgFsz", "t1111", false, ""},
        {"Uc_KtgFsz", "T4444", true, "Első"},        // the first of two rows
        {"Uc_KtgFsz", "T5555", true, ""},            // no name
        {"Uc_Szervezet", "SZ9", false, ""},          // no longer current
        {"Uc_FcKt_elhat", "T3333", false, ""},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(std::string(e.mezo) + " '" + e.szoveg + "'");
        naplo.clear();
        mezo(e.mezo)->setToolTip(QStringLiteral("régi"));
        EXPECT_EQ(elhagy(e.mezo, e.szoveg), e.elfogadva);
        EXPECT_EQ(mezo(e.mezo)->toolTip(), QString::fromUtf8(e.tooltip));
        // A refusal browses exactly once, and an acceptance never browses.
        ASSERT_EQ(naplo.size(), e.elfogadva ? 0 : 1);
        if (!e.elfogadva)
            EXPECT_EQ(naplo[0].kezdo, QString::fromUtf8(e.szoveg));
    }
}

TEST_P(KodKeresesekTest, APickIsWrittenAndCheckedOnTheNextLeave)
{
    // The answers are used in order: the first browse writes T3333 and the second writes T1111.
    valaszok = {QStringLiteral("T3333"), QStringLiteral("T1111")};
    // The pick is written into the field even though T3333 cannot be posted; only the next leave
    // checks it.
    EXPECT_FALSE(elhagy("Uc_Fsz", "XX"));
    EXPECT_EQ(mezo("Uc_Fsz")->Text(), QStringLiteral("T3333"));
    // The browse listed it, the lookup refuses it: the dialog again.
    EXPECT_FALSE(elhagy("Uc_Fsz"));
    EXPECT_EQ(mezo("Uc_Fsz")->Text(), QStringLiteral("T1111"));
    EXPECT_TRUE(elhagy("Uc_Fsz"));
    EXPECT_EQ(mezo("Uc_Fsz")->toolTip(), QStringLiteral("Tárgyi eszközök"));
    ASSERT_EQ(naplo.size(), 2);
    // The second browse starts from the earlier pick.
    EXPECT_EQ(naplo[1].kezdo, QStringLiteral("T3333"));
}

TEST_P(KodKeresesekTest, UpArrowLetsTheNextCheckPassOnce)
{
    // Up arrow sets the skip flag. The next check passes without a lookup, clears the flag and
    // leaves the tooltip empty.
    mezo("Uc_Fsz")->setText(QStringLiteral("XX"));
    QTest::keyClick(mezo("Uc_Fsz"), Qt::Key_Up);
    EXPECT_TRUE(atugras);
    EXPECT_TRUE(elhagy("Uc_Fsz"));
    EXPECT_FALSE(atugras);
    EXPECT_EQ(mezo("Uc_Fsz")->toolTip(), QString());
    EXPECT_TRUE(naplo.isEmpty());
    // With the flag consumed, the same text is looked up and browsed again.
    EXPECT_FALSE(elhagy("Uc_Fsz"));
    EXPECT_EQ(naplo.size(), 1);

    // The optional account check does not test the flag and leaves it set.
    atugras = true;
    EXPECT_FALSE(elhagy("Uc_FcKt_elhat", "XX"));
    EXPECT_TRUE(atugras);
    // Any other checked field consumes it, Shift+Up sets it as well.
    EXPECT_TRUE(elhagy("Uc_Raktar", "XX"));
    EXPECT_FALSE(atugras);
    // Shift+Up sets the flag just as Up does.
    QTest::keyClick(mezo("Uc_Munkaszam"), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(atugras);
}

TEST_P(KodKeresesekTest, F5InAMandatoryAccountEmptiesItAndBrowses)
{
    // F5 on a mandatory account empties the field and browses from an empty start text, even when
    // the field held a valid code.
    mezo("Uc_EcsFsz")->setText(QStringLiteral("T1111"));
    QTest::keyClick(mezo("Uc_EcsFsz"), Qt::Key_F5);
    EXPECT_EQ(mezo("Uc_EcsFsz")->Text(), QString());
    ASSERT_EQ(naplo.size(), 1);
    EXPECT_EQ(naplo[0].kezdo, QString());
    // Cancelled: empty, and leaving it browses again.
    EXPECT_FALSE(elhagy("Uc_EcsFsz"));
    EXPECT_EQ(naplo.size(), 2);

    // With the skip flag set, F5 only consumes it (the field is emptied all the same).
    naplo.clear();
    mezo("Uc_KtgFsz")->setText(QStringLiteral("T1111"));
    atugras = true;
    QTest::keyClick(mezo("Uc_KtgFsz"), Qt::Key_F5);
    EXPECT_FALSE(atugras);
    EXPECT_EQ(mezo("Uc_KtgFsz")->Text(), QString());
    EXPECT_TRUE(naplo.isEmpty());
    valaszok = {QStringLiteral("T1111")};
    // The flag was consumed by the previous F5, so this Ctrl+F5 browses and writes the scripted
    // pick.
    QTest::keyClick(mezo("Uc_KtgFsz"), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(naplo.size(), 1);
    EXPECT_EQ(mezo("Uc_KtgFsz")->Text(), QStringLiteral("T1111"));
    EXPECT_TRUE(elhagy("Uc_KtgFsz"));

    // The optional accounts have no F5.
    naplo.clear();
    // On an optional account, F5 changes nothing and does not browse.
    mezo("Uc_FcKt_elhat")->setText(QStringLiteral("T1111"));
    QTest::keyClick(mezo("Uc_FcKt_elhat"), Qt::Key_F5);
    EXPECT_EQ(mezo("Uc_FcKt_elhat")->Text(), QStringLiteral("T1111"));
    EXPECT_TRUE(naplo.isEmpty());
}

TEST_P(KodKeresesekTest, F5InAMasterCodeFieldForcesTheLookup)
{
    // A current code is only named again.
    mezo("Uc_Munkaszam")->setText(QStringLiteral("M-01"));
    // A code that is found only refreshes the tooltip, with no browse.
    QTest::keyClick(mezo("Uc_Munkaszam"), Qt::Key_F5);
    EXPECT_TRUE(naplo.isEmpty());
    EXPECT_EQ(mezo("Uc_Munkaszam")->toolTip(), QStringLiteral("Beruházás"));
    EXPECT_EQ(mezo("Uc_Munkaszam")->Text(), QStringLiteral("M-01"));

    // An empty field browses; the mark stays until a key is pressed.
    QTest::keyClick(mezo("Uc_Dzm"), Qt::Key_F5);
    ASSERT_EQ(naplo.size(), 1);
    EXPECT_EQ(naplo[0].felirat, QStringLiteral("Dolgozók törzse"));
    EXPECT_EQ(mezo("Uc_Dzm")->Tag(), QStringLiteral("1"));
    // While the tag holds "1", leaving the still-empty field is refused and browses again,
    // although an empty Uc_Dzm normally passes.
    EXPECT_FALSE(elhagy("Uc_Dzm"));
    EXPECT_EQ(naplo.size(), 2);
    // Any key press clears the tag, after which the empty field passes without a browse.
    QTest::keyClick(mezo("Uc_Dzm"), Qt::Key_Left);
    EXPECT_EQ(mezo("Uc_Dzm")->Tag(), QString());
    EXPECT_TRUE(elhagy("Uc_Dzm"));
    EXPECT_EQ(naplo.size(), 2);
}

TEST_P(KodKeresesekTest, SortColumnFromTheSettingsRow)
{
    // Keys differing only in case are one; the first row by id counts.
    cn().execute(QStringLiteral("update f_vez_alttorzs set sorrendmezoindex = 2 where sp_tallozando = 't_talloz_raktar'"));
    cn().execute(QStringLiteral("update f_vez_alttorzs set sorrendmezoindex = 1 where sp_tallozando = 'T_talloz_Raktar'"));
    cn().execute(QStringLiteral("update f_vez_alttorzs set sorrendmezoindex = 3 where sp_tallozando = 'X_talloz_Szemt'"));
    // With no settings row, the sort column is 0.
    cn().execute(QStringLiteral("delete from f_vez_alttorzs where lower(sp_tallozando) = 'f_talloz_szamlatukor'"));
    EXPECT_EQ(KodKeresesek::rendezoOszlop(QStringLiteral("T_talloz_Raktar")), 2.0);
    EXPECT_EQ(KodKeresesek::rendezoOszlop(QStringLiteral("f_talloz_szamlatukor")), 0.0);

    EXPECT_FALSE(elhagy("Uc_Dzm", "XX"));
    EXPECT_FALSE(elhagy("Uc_Fsz", "XX"));
    ASSERT_EQ(naplo.size(), 2);
    // The browses get these values in the order the two leaves ran: 3 for Uc_Dzm, 0 for Uc_Fsz.
    EXPECT_EQ(naplo[0].rendezo.toDouble(), 3.0);
    EXPECT_EQ(naplo[1].rendezo.toDouble(), 0.0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The register's other browses go through the same sequence; one without
// a start text sets none.
TEST_P(KodKeresesekTest, ABrowseWithoutStartText)
{
    valaszok = {QStringLiteral("50")};
    // With nullopt as the start text, KezdoErtek is never called. The three bools arrive as the
    // first three flags of Megjelenit.
    EXPECT_EQ(tallozoValasztas(QStringLiteral("Mozgásnemek"), QStringLiteral("T_talloz_mozgnem "),
                               QStringLiteral("t_talloz_mozgnem"), QStringLiteral("Mozg_nem"), std::nullopt, false, true,
                               false),
              QStringLiteral("50"));
    ASSERT_EQ(naplo.size(), 1);
    EXPECT_FALSE(naplo[0].sorrend.contains(QStringLiteral("KezdoErtek")));
    EXPECT_EQ(naplo[0].sorrend.size(), 9);
    EXPECT_EQ(naplo[0].felirat, QStringLiteral("Mozgásnemek"));
    EXPECT_FALSE(naplo[0].a);
    EXPECT_TRUE(naplo[0].b);
    EXPECT_FALSE(naplo[0].c);
}

TEST_P(KodKeresesekTest, AFailingLookupIsShownAndRefuses)
{
    // Dropping the table makes the lookup itself fail, not just find nothing.
    cn().execute(QStringLiteral("drop table x_msz"));
    EXPECT_FALSE(elhagy("Uc_Munkaszam", "M-01"));
    // The failure shows one "Hiba!" box and refuses the field without opening a browse.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_TRUE(naplo.isEmpty());
}

// As the operator meets it: the field left with Tab, the real browse over
// the database's account list, the pick written back with the focus kept,
// then the next Tab passes.
TEST_P(KodKeresesekTest, LeavingAFieldOpensTheRealBrowseAndKeepsTheFocus)
{
    // Uses the real browse dialog rather than the scripted one.
    components::resetFactories();
    auto* l = new QVBoxLayout(&form);
    for (const KodMezo& m : kodMezok())
        l->addWidget(mezok.value(m.mezo));
    // Needs an active window so that focus and Tab move between the fields.
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    mezo("Uc_Fsz")->setFocus();
    QApplication::processEvents();

    QString cim, kezdoSor;
    // The dialog runs its own modal loop and blocks the test, so this timer polls from inside that
    // loop until a dialog named Tallozo is active.
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [&, t] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QLatin1String("Tallozo"))
            return;
        t->stop();
        t->deleteLater();
        cim = d->windowTitle();
        auto* tabla = d->findChild<QTableView*>(QStringLiteral("Grid"));
        // The current row's first column shows where the start text "T11" placed the cursor.
        kezdoSor = tabla->currentIndex().siblingAtColumn(0).data().toString();
        // Return picks the current row and closes the dialog.
        QTest::keyClick(tabla, Qt::Key_Return);
    });
    t->start();

    QTest::keyClicks(mezo("Uc_Fsz"), QStringLiteral("T11"));
    // Tab starts the check. "T11" is not found, so the browse opens.
    QTest::keyClick(mezo("Uc_Fsz"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(cim, QStringLiteral("Számlatükör"));
    EXPECT_EQ(kezdoSor, QStringLiteral("T1111"));
    EXPECT_EQ(mezo("Uc_Fsz")->Text(), QStringLiteral("T1111"));
    // The offscreen platform leaves the window inactive once the dialog is
    // gone; a window manager gives it back.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(mezo("Uc_Fsz")->hasFocus())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");

    // The second Tab checks T1111, which is found, and moves focus to Uc_EcsFsz, the next field in
    // the layout.
    QTest::keyClick(mezo("Uc_Fsz"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(mezo("Uc_Fsz")->toolTip(), QStringLiteral("Tárgyi eszközök"));
    EXPECT_TRUE(mezo("Uc_EcsFsz")->hasFocus());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Instantiates the TEST_P cases above with the parameters this macro supplies.
VIDROL_ENGINES(KodKeresesekTest);

} // namespace
