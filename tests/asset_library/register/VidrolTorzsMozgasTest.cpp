// The register form over a fresh database: starting a movement, the
// movement-code lookup and its browse fall-back, the date rule.

#include "TestDb.h"

#include "asset_library/ModVidroldll.h"
#include "TallozoPotlo.h"
#include "asset_library/register/VidrolTorzs.h"
#include "platform/ado/Dates.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using trusol::uctlTrusol;

namespace {

// Tests for the VidrolTorzs register form over a fresh database. Each test builds a new form after
// pointing the shared ModVidroldll state at the test connection and operator 1. The helpers drive
// a field check the way leaving the field does: they set the text, call the check with a cancel
// flag and report whether it passed. The ScriptedResponder records every message box, and the
// Tallozasok recorder logs each browse the form opens and supplies `valasztas` as the pick.
// TearDown deletes the form and resets the shared state, so no test sees another's flags.
class VidrolTorzsMozgasTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because cn() must exist before the library state is given its
        // address.
        DbTest::SetUp();
        ModVidroldll::state().AktKapcsolat = &cn();
        ModVidroldll::state().AktKezeloid = 1;
        // Held in a QPointer, so a form that deletes itself (the Esc test) leaves `form` null
        // rather than dangling.
        form = new VidrolTorzs;
    }
    void TearDown() override
    {
        // If the form has already deleted itself, this deletes null, which does nothing.
        delete form.data();
        // Assigning a default State clears the connection, the operator and any flag a test set,
        // because the state outlives each form.
        ModVidroldll::state() = ModVidroldll::State();
        DbTest::TearDown();
    }
    // Looks the field up by object name, for fields the form has no member for; it returns null if
    // no child has that name.
    uctlTrusol* mezo(const char* nev) { return form->findChild<uctlTrusol*>(QString::fromLatin1(nev)); }
    // True when the movement-code check left `cancel` unset, meaning the code was accepted and the
    // focus may leave the field.
    bool mozgasnem(const QString& mn)
    {
        form->Uc_Mn->setText(mn);
        bool cancel = false;
        form->mozgasnemEllenorzes(cancel);
        return !cancel;
    }
    // Same pattern for the date field: true means the date passed the check.
    bool datum(const QString& d)
    {
        form->Uc_Datum->setText(d);
        bool cancel = false;
        form->datumEllenorzes(cancel);
        return !cancel;
    }

    // Shown as from the main window, with movement "50" typed.
    void megnyitas()
    {
        // The form must be shown and active before key clicks reach it; the assert confirms the
        // focus starts in the movement code.
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        ASSERT_EQ(QApplication::focusWidget(), form->Uc_Mn);
        form->Uc_Mn->setText(QStringLiteral("50"));
    }

    // Records each message box instead of showing it, so no test blocks on a dialog.
    ui::ScriptedResponder boxes;
    registertest::Tallozasok tall;
    // Members are built in declaration order, so `tall` must stay above `csere` and the two
    // references that bind to its members.
    registertest::TallozoCsere csere{tall};
    QList<VidrolTorzs::Tallozas>& tallozasok = tall.hivasok;
    QString& valasztas = tall.valasztas;
    QPointer<VidrolTorzs> form;
};

} // namespace

// Dirties every part the reset touches (tabs, buttons, field texts and tags, labels, stock
// fields), then checks each of them after mozgasKezdes.
TEST_P(VidrolTorzsMozgasTest, StartingAMovementResetsTheForm)
{
    form->fulMutatasa(1, true);
    form->SSTab1->setEnabled(true);
    form->Command2->setEnabled(true);
    form->Command2->setToolTip(QStringLiteral("x"));
    form->MezokEngedelyezese(QStringLiteral("mind"), false);
    mezo("Uc_Brutto")->setText(QStringLiteral("5"));
    mezo("Uc_Brutto")->setTag(QStringLiteral("5"));
    form->Uc_Leltsz->setText(QStringLiteral("L-1"));
    form->Uc_Leltsz->setTag(QStringLiteral("12"));
    form->Uc_Nev->setText(QStringLiteral("Asztal"));
    form->Uc_Termek->setText(QStringLiteral("T"));
    form->Uc_Termek->setTag(QStringLiteral("3"));
    form->Uc_Raktar0->setText(QStringLiteral("R1"));
    form->Uc_Menny0->setText(QStringLiteral("4"));
    form->Lb_Mnem->setText(QStringLiteral("x"));
    form->Lb_Termek_1->setText(QStringLiteral("x"));
    form->KeszletMezokAllitasa(QStringLiteral("mind"), true);

    form->mozgasKezdes();
    EXPECT_FALSE(form->SSTab1->isTabVisible(1));
    EXPECT_FALSE(form->SSTab1->isTabEnabled(4));
    EXPECT_EQ(form->SSTab1->currentIndex(), 0);
    EXPECT_FALSE(form->SSTab1->isEnabled());
    EXPECT_FALSE(form->Command2->isEnabledTo(form->SSTab1));
    EXPECT_EQ(form->Command2->toolTip(), QString());
    EXPECT_EQ(form->UjMozgasId(), 0);
    for (uctlTrusol* f : form->kotottMezok())
        EXPECT_TRUE(f->isEnabledTo(form->SSTab1)) << f->objectName().toStdString();
    // The numeric fields reset to "0", not to an empty text.
    EXPECT_EQ(mezo("Uc_Brutto")->Text(), QStringLiteral("0"));
    EXPECT_EQ(mezo("Uc_Brutto")->Tag(), QString());
    EXPECT_EQ(form->Uc_Leltsz->Text(), QString());
    // The asset id stays until the inventory number takes the focus.
    EXPECT_EQ(form->Uc_Leltsz->Tag(), QStringLiteral("12"));
    EXPECT_EQ(form->Uc_Nev->Text(), QString());
    EXPECT_EQ(form->Uc_Termek->Text(), QString());
    EXPECT_EQ(form->Uc_Termek->Tag(), QString());
    EXPECT_EQ(form->Uc_Raktar0->Text(), QString());
    EXPECT_EQ(form->Uc_Menny0->Text(), QStringLiteral("0"));
    EXPECT_EQ(form->Lb_Mnem->text(), QString());
    EXPECT_EQ(form->Lb_Termek_1->text(), QString());
    EXPECT_FALSE(form->Uc_Menny0->Szerkesztheto());
    EXPECT_FALSE(form->Uc_Raktar0->Szerkesztheto());
    EXPECT_FALSE(form->Uc_Termek->Szerkesztheto());
}

// With t_param set to year 2026 and a last run on 2026-05-31, code "50" is accepted and loads its
// caption, its type "5", sign -1 and the period values.
TEST_P(VidrolTorzsMozgasTest, AcceptedCodeSetsKindRulesAndPeriod)
{
    cn().execute(QStringLiteral("update t_param set akt_ev=2026, ecsdat=?"), ado::positional({QDate(2026, 5, 31)}));
    form->mozgasKezdes();
    ASSERT_TRUE(mozgasnem(QStringLiteral("50")));
    EXPECT_EQ(form->Lb_Mnem->text(), QStringLiteral("Részleges selejtezés(5)"));
    EXPECT_EQ(form->AktBtip(), QStringLiteral("5"));
    EXPECT_EQ(form->AktBtoElojel(), -1);
    EXPECT_EQ(form->UtolsoEcsDatum(), QDate(2026, 5, 31));
    EXPECT_EQ(form->AktEv(), 2026);
    EXPECT_TRUE(form->Command1->isEnabledTo(form->SSTab1));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("Dátum:"));
    EXPECT_TRUE(mezo("Uc_Ecs")->isEnabledTo(form->SSTab1));
    EXPECT_FALSE(mezo("Uc_Fsz")->isEnabledTo(form->SSTab1));
    EXPECT_FALSE(mezo("Uc_Fejltart")->isEnabledTo(form->SSTab1));
    EXPECT_TRUE(form->Uc_Menny0->Szerkesztheto());
    EXPECT_FALSE(form->Uc_Termek->Szerkesztheto());
    // A known code opens no browse.
    EXPECT_TRUE(tallozasok.isEmpty());

    // Under "80" the form makes Uc_Termek and Uc_Raktar0 editable, which it did not do under "50".
    ASSERT_TRUE(mozgasnem(QStringLiteral("80")));
    EXPECT_EQ(form->AktBtip(), QStringLiteral("8"));
    EXPECT_TRUE(form->Uc_Termek->Szerkesztheto());
    EXPECT_TRUE(form->Uc_Raktar0->Szerkesztheto());

    // Under "00" the date caption changes, every bound field is enabled and Uc_Menny0 stops being
    // editable.
    ASSERT_TRUE(mozgasnem(QStringLiteral("00")));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("Aktiválás dátuma:"));
    EXPECT_FALSE(form->Uc_Menny0->Szerkesztheto());
    for (uctlTrusol* f : form->kotottMezok())
        EXPECT_TRUE(f->isEnabledTo(form->SSTab1)) << f->objectName().toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Once setCsakOlvashato(true) is set, an accepted code "70" leaves every bound field disabled.
TEST_P(VidrolTorzsMozgasTest, ReadOnlyAssetEnablesNoField)
{
    form->setCsakOlvashato(true);
    form->mozgasKezdes();
    ASSERT_TRUE(mozgasnem(QStringLiteral("70")));
    for (uctlTrusol* f : form->kotottMezok())
        EXPECT_FALSE(f->isEnabledTo(form->SSTab1)) << f->objectName().toStdString();
}

// Three rejected inputs: a code that does not exist ("0"), an empty code, and "51" after its
// ervdatig is moved into the past.
TEST_P(VidrolTorzsMozgasTest, UnknownOrExpiredCodeOpensTheBrowseAndKeepsTheFocus)
{
    cn().execute(QStringLiteral("update t_mozgas set ervdatig=? where mn='51'"), ado::positional({QDate(2020, 1, 1)}));
    // The browse's sort index comes from f_vez_alttorzs, so setting it to 2 should reach the
    // recorder as its first sort value, 2.0.
    cn().execute(QStringLiteral("update f_vez_alttorzs set sorrendmezoindex=2 where sp_tallozando='t_talloz_mozgnem'"));
    for (const char* kod : {"0", "", "51"}) {
        tallozasok.clear();
        tall.rendezok.clear();
        valasztas = QStringLiteral("50");
        // Command1 is disabled beforehand, so the later check shows that the rejection did not
        // enable it.
        form->Command1->setEnabled(false);
        // A rejection sets `cancel`, which keeps the focus in the code field.
        EXPECT_FALSE(mozgasnem(QString::fromLatin1(kod))) << kod;
        ASSERT_EQ(tallozasok.size(), 1) << kod;
        const VidrolTorzs::Tallozas& t = tallozasok[0];
        EXPECT_EQ(t.felirat, QStringLiteral("Mozgásnemek karbantartása"));
        EXPECT_EQ(t.eljaras, QStringLiteral("T_talloz_mozgnem "));
        EXPECT_EQ(t.kulcsmezo, QStringLiteral("Mozg_nem"));
        EXPECT_FALSE(t.kezdoErtek.has_value());
        EXPECT_TRUE(t.k1 && t.k2 && t.k3);
        EXPECT_EQ(tall.rendezok.value(0).toDouble(), 2.0);
        // The pick is shown, not yet accepted.
        EXPECT_EQ(form->Uc_Mn->Text(), QStringLiteral("50"));
        EXPECT_EQ(form->Lb_Mnem->text(), QString());
        EXPECT_FALSE(form->Command1->isEnabledTo(form->SSTab1));
    }
    // "00" sets the activation caption even when it is not found.
    cn().execute(QStringLiteral("delete from t_mozgas where mn='00'"));
    // With no pick, the browse returns nothing and Uc_Mn keeps the typed "00".
    valasztas.clear();
    EXPECT_FALSE(mozgasnem(QStringLiteral("00")));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("Aktiválás dátuma:"));
    EXPECT_EQ(form->Uc_Mn->Text(), QStringLiteral("00"));
}

// A null akt_ev raises one "Hiba!" box naming the column. The check still returns true, so the
// focus may leave, but Command1 stays disabled.
TEST_P(VidrolTorzsMozgasTest, MissingParameterRowOrOpenYearIsReported)
{
    cn().execute(QStringLiteral("update t_param set akt_ev=null"));
    EXPECT_TRUE(mozgasnem(QStringLiteral("50")));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("akt_ev")));
    EXPECT_FALSE(form->Command1->isEnabledTo(form->SSTab1));

    boxes.clear();
    // With no t_param row at all, the single box names the table instead.
    cn().execute(QStringLiteral("delete from t_param"));
    EXPECT_TRUE(mozgasnem(QStringLiteral("50")));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("t_param")));
    EXPECT_FALSE(form->Command1->isEnabledTo(form->SSTab1));
}

// Under "00" the date may not be later than the last run in t_param.ecsdat (2026-05-31). So 05-31
// and 01-02 pass, and 06-01 fails with one OK-only "Hibás dátum!" box.
TEST_P(VidrolTorzsMozgasTest, ActivationDateAgainstTheLastRun)
{
    cn().execute(QStringLiteral("update t_param set akt_ev=2026, ecsdat=?"), ado::positional({QDate(2026, 5, 31)}));
    ASSERT_TRUE(mozgasnem(QStringLiteral("00")));
    EXPECT_TRUE(datum(QStringLiteral("2026.05.31")));
    EXPECT_TRUE(datum(QStringLiteral("2026.01.02")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(datum(QStringLiteral("2026.06.01")));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hibás dátum!"));
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("Az utolsó Écs. elszámolás dátuma:")));
    EXPECT_EQ(boxes.boxes()[0].buttons, QMessageBox::Ok);

    // The Up arrow lets the next leave pass once.
    boxes.clear();
    qint16 fel = 38;
    // The signal is emitted directly, so only the form's key handler runs and the field's text is
    // not changed.
    emit form->Uc_Datum->BillentyuLenyomva(fel, 0);
    EXPECT_TRUE(datum(QStringLiteral("2026.06.01")));
    // The pass applies only once: the same date is rejected again with one new box.
    EXPECT_FALSE(datum(QStringLiteral("2026.06.01")));
    EXPECT_EQ(boxes.boxes().size(), 1);

    // Another code, any date.
    boxes.clear();
    // Under code "50" the date rule does not apply.
    ASSERT_TRUE(mozgasnem(QStringLiteral("50")));
    EXPECT_TRUE(datum(QStringLiteral("2026.06.01")));
    // No run yet: any date.
    cn().execute(QStringLiteral("update t_param set ecsdat=null"));
    ASSERT_TRUE(mozgasnem(QStringLiteral("00")));
    EXPECT_TRUE(datum(QStringLiteral("2026.12.31")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Not a date at all.
    EXPECT_FALSE(datum(QStringLiteral("2026.13.45")));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hibás dátum!"));
}

// The asset rows cover one live row, one with kivez_dat, one with megszun, an id with no row and
// an empty id. Only the live row may open for editing.
TEST_P(VidrolTorzsMozgasTest, ActivationReadOnlyRuleFromTheAssetState)
{
    cn().execute(QStringLiteral("insert into t_vidrol (id, leltsz, nev) values (1, 'L-1', 'Élő')"));
    cn().execute(QStringLiteral("insert into t_vidrol (id, leltsz, nev, kivez_dat) values (2, 'L-2', 'Kivezetett', ?)"),
                 ado::positional({QDate(2026, 1, 10)}));
    cn().execute(QStringLiteral("insert into t_vidrol (id, leltsz, nev, megszun) values (3, 'L-3', 'Megszűnt', ?)"),
                 ado::positional({QDate(2026, 1, 10)}));
    const struct {
        const char* id;
        bool csakOlvashato;
    } esetek[] = {{"1", false}, {"2", true}, {"3", true}, {"99", true}, {"", true}};
    // Without Megmutat the activation only clears the flag.
    form->setCsakOlvashato(true);
    form->aktivalas();
    EXPECT_FALSE(form->CsakOlvashato());
    for (const auto& e : esetek) {
        // Each case gets a new form, so Meghivva and CsakOlvashato start from their initial
        // values.
        delete form.data();
        form = new VidrolTorzs;
        form->Command1->setEnabled(true);
        boxes.clear();
        // The asset list's path, shown without waiting.
        form->Megmutat(QStringLiteral("70"), QStringLiteral("L"), QString::fromLatin1(e.id), 0);
        EXPECT_TRUE(form->Meghivva());
        EXPECT_EQ(form->CsakOlvashato(), e.csakOlvashato) << e.id;
        EXPECT_FALSE(form->Command1->isEnabledTo(form->SSTab1));
        EXPECT_FALSE(form->Leirrendben->isEnabledTo(form->SSTab1));
        EXPECT_FALSE(form->Tartrendben->isEnabledTo(form->SSTab1));
        EXPECT_TRUE(form->SSTab1->isEnabled());
        // Hidden before the next case deletes it, so the form does not stay visible between cases.
        form->hide();
    }
}

// Alt+digit selects a tab only if that tab is shown. Alt+3 goes to index 4, but only with an asset
// id in Uc_Leltsz's tag. Alt+2 goes to index 1, but only after fulMutatasa(1, true). Alt+1 goes to
// index 0.
TEST_P(VidrolTorzsMozgasTest, TabKeysSelectOnlyShownTabs)
{
    form->SSTab1->setEnabled(true);
    megnyitas();
    form->Uc_Bizsz->setFocus();
    // No asset loaded: the accessories tab is left again at once.
    QTest::keyClick(form->Uc_Bizsz, Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(form->SSTab1->currentIndex(), 0);
    form->Uc_Leltsz->setTag(QStringLiteral("1"));
    QTest::keyClick(form->Uc_Bizsz, Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(form->SSTab1->currentIndex(), 4);
    // Opening the accessories tab creates its grid.
    EXPECT_NE(form->gx1(), nullptr);
    // The keys go to whichever widget has the focus, because switching tabs can move the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(form->SSTab1->currentIndex(), 4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(form->SSTab1->currentIndex(), 0);
    form->fulMutatasa(1, true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(form->SSTab1->currentIndex(), 1);
}

// Esc behaves differently by field. In Uc_Megj it moves the focus to Uc_Bizsz. In Uc_Bizsz, on a
// form opened from the main window, it stays put. In Uc_Mn it closes the form.
TEST_P(VidrolTorzsMozgasTest, EscClosesFromTheMovementCodeAndMovesToTheDocumentNumberElsewhere)
{
    megnyitas();
    form->Uc_Megj->setFocus();
    QTest::keyClick(form->Uc_Megj, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), form->Uc_Bizsz);
    // Opened from the main window: Esc in the document number stays there.
    QTest::keyClick(form->Uc_Bizsz, Qt::Key_Escape);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->Uc_Bizsz);
    form->Uc_Mn->setFocus();
    QTest::keyClick(form->Uc_Mn, Qt::Key_Escape);
    // Runs any pending deleteLater, so a form that deleted itself shows as null through the
    // QPointer. The check accepts either a null form or a hidden one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!form || !form->isVisible());
}

// TEST_P tests run only once instantiated; this macro instantiates the suite.
VIDROL_ENGINES(VidrolTorzsMozgasTest);
