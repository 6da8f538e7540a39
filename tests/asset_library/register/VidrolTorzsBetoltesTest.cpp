// The register form with the server's procedures: an asset identified and
// loaded, a new number proposed, a movement posted and its voucher printed,
// the form opened from the asset list.

#include "../../procedures/RegisterFixture.h"

#include "asset_library/ModVidroldll.h"
#include "TallozoPotlo.h"
#include "asset_library/register/VidrolTorzs.h"
#include "platform/ado/Dates.h"
#include "asset_library/grid_editor/Toltx.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/reports/ListaNyomtato.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/server/Procedures.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using trusol::uctlTrusol;

namespace {

// Records the print calls: how many there were, and the report file, row count and parameters of
// the last one.
struct Nyomtatasok {
    int db = 0;
    QString fajl;
    int sorok = 0;
    reports::ParameterArray parok;
};

// A report printer whose Nyomtatas only records into the shared Nyomtatasok. Its setters ignore
// their values.
class NyomtatoPotlo : public reports::ListaNyomtato {
public:
    explicit NyomtatoPotlo(Nyomtatasok& n) : n_(n) {}
    void setNyelv(const QString&) override {}
    void setConnection(ado::Connection*) override {}
    void setKezeloid(qint16) override {}
    void setKimenet(int) override {}
    void setFejlecLablec(bool) override {}
    void Nyomtatas(ado::Recordset& rs, const QString& file, const reports::ParameterArray& pairs, const QStringList&,
                   int) override
    {
        ++n_.db;
        n_.fajl = file;
        n_.sorok = rs.recordCount();
        n_.parok = pairs;
    }

private:
    Nyomtatasok& n_;
};

class VidrolTorzsBetoltesTest : public testdb::DbTest {
protected:
    // Every test starts with the register set to 2026 and 31 May 2026, and operator 1 on the test
    // connection. It also installs a Hungarian user locale and a print factory that returns the
    // recording printer.
    void SetUp() override
    {
        DbTest::SetUp();
        reg = std::make_unique<regtest::Register>(cn());
        reg->setParams(2026, QDate(2026, 5, 31));
        ModVidroldll::state().AktKapcsolat = &cn();
        ModVidroldll::state().AktKezeloid = 1;
        // A Hungarian operator: decimal comma, blank grouping.
        ModVidroldll::setUserLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        ModVidroldll::computeLocaleCharacters();
        reports::setFactory([this] { return std::make_unique<NyomtatoPotlo>(nyomtatas); });
        // The checkout's report definitions.
        ModVidroldll::setKonyvtarUtvonal(testdb::sourceDir());
        // The form's date is 15 June 2026. Loads and date checks below are measured against it
        // unless a test changes it.
        form = new VidrolTorzs;
        form->Uc_Datum->setText(QStringLiteral("2026.06.15"));
    }
    // The form is deleted first, while the connection, factories and locale it was built with
    // still stand. QPointer makes the delete a no-op if the form is already gone. The rest is then
    // reset in reverse order of SetUp.
    void TearDown() override
    {
        delete form.data();
        reports::setFactory({});
        ModVidroldll::setKonyvtarUtvonal(QString());
        ModVidroldll::state() = ModVidroldll::State();
        ModVidroldll::resetUserLocale();
        reg.reset();
        DbTest::TearDown();
    }
    // Returns a bound field by object name, or null when no child has that name.
    uctlTrusol* mezo(const char* nev) { return form->findChild<uctlTrusol*>(QString::fromLatin1(nev)); }
    // Starts a movement and runs the code's check as leaving the field would. An ASSERT here ends
    // only this helper, so a caller carries on after a refusal unless it checks for fatal
    // failures.
    void mozgasnem(const QString& mn)
    {
        form->mozgasKezdes();
        form->Uc_Mn->setText(mn);
        bool cancel = false;
        form->mozgasnemEllenorzes(cancel);
        ASSERT_FALSE(cancel) << mn.toStdString();
    }
    // The inventory number typed, checked and left; true when accepted.
    bool leltsz(const QString& szoveg)
    {
        // The focus step runs first because it clears the previous asset's fields and tags. The
        // leaving step runs only after an accepted check.
        form->leltszFokusz();
        form->Uc_Leltsz->setText(szoveg);
        bool cancel = false;
        form->leltszEllenorzes(cancel);
        if (!cancel)
            form->leltszElhagyas();
        return !cancel;
    }
    // An activation keyed and posted as at the window: the form shown and
    // active, the focus starting in the movement code. The asset's id.
    void aktivalasAblakban(const QString& leltszam, QString& id)
    {
        // Drives the window with real key and mouse events. The form must be the active window for
        // the focus to start in the movement code, and Tab from the code must land on the voucher
        // number.
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        ASSERT_EQ(QApplication::focusWidget(), form->Uc_Mn);
        form->Uc_Datum->setText(QStringLiteral("2026.05.20"));
        // Code "00" is keyed, then the number. Tab out of the number must land on the name, which
        // shows the check accepted it.
        QTest::keyClicks(form->Uc_Mn, QStringLiteral("00"));
        QTest::keyClick(form->Uc_Mn, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form->Uc_Bizsz);
        QTest::mouseClick(form->Uc_Leltsz, Qt::LeftButton);
        QTest::keyClicks(form->Uc_Leltsz, leltszam);
        QTest::keyClick(form->Uc_Leltsz, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form->Uc_Nev) << uzenetek().join('\n').toStdString();
        form->Uc_Nev->setText(QStringLiteral("Kávéfőző"));
        mezo("Uc_Fsz")->setText(QStringLiteral("141"));
        mezo("Uc_EcsFsz")->setText(QStringLiteral("149"));
        mezo("Uc_KtgFsz")->setText(QStringLiteral("571"));
        mezo("Uc_Fsz_Esz")->setText(QStringLiteral("161"));
        mezo("Uc_Menny")->setText(QStringLiteral("1"));
        mezo("Uc_Brutto")->setText(QStringLiteral("90000"));
        mezo("Uc_Leirmod")->setText(QStringLiteral("1"));
        // Alt+R posts the movement, and exactly one confirmation box is expected. The new asset's
        // id is then read back from the number field's tag.
        QTest::keyClick(form->Uc_Nev, Qt::Key_R, Qt::AltModifier);
        ASSERT_EQ(uzenetek(), QStringList{QStringLiteral("Üzenet | A változás adatai letárolva!")})
            << uzenetek().join('\n').toStdString();
        id = form->Uc_Leltsz->Tag();
        boxes.clear();
    }
    QStringList uzenetek() const
    {
        QStringList out;
        for (const ui::Message& m : boxes.boxes())
            out << m.title + QStringLiteral(" | ") + m.text;
        return out;
    }

    // Member order matters here. tall is built before csere, whose factory refers to it, and tall
    // is destroyed after csere.
    std::unique_ptr<regtest::Register> reg;
    ui::ScriptedResponder boxes;
    registertest::Tallozasok tall;
    registertest::TallozoCsere csere{tall};
    // References into tall, so tests can read the browse calls and set the preset choice directly.
    QList<VidrolTorzs::Tallozas>& tallozasok = tall.hivasok;
    QString& valasztas = tall.valasztas;
    Nyomtatasok nyomtatas;
    // A guarded pointer, because several tests delete and recreate the form.
    QPointer<VidrolTorzs> form;
};

} // namespace

TEST_P(VidrolTorzsBetoltesTest, ExistingAssetIsLoadedIntoTheBoundFields)
{
    // The asset is created on 10 Jan 2026 with quantity 4 and a 14.5 % rate, and a "99" item is
    // booked to 31 March.
    const qint64 id = reg->addAsset("G-1", QDate(2026, 1, 10),
                                    {{"brutto", 1000000}, {"brutto_egyeb", 800000}, {"menny", 4}, {"ecskulcs", 14.5},
                                     {"raktar", "R1"}, {"meret", "kicsi"}, {"tipus", "EPULET"}});
    reg->addItem(id, "99", QDate(2026, 3, 31), {{"ecs", 30000}, {"ecsado", 20000}, {"ecsegyeb", 10000}});
    mozgasnem(QStringLiteral("50"));
    // Blanks around the number and lower case are accepted: " g-1 " loads G-1.
    ASSERT_TRUE(leltsz(QStringLiteral(" g-1 "))) << uzenetek().join('\n').toStdString();
    EXPECT_TRUE(boxes.boxes().isEmpty()) << uzenetek().join('\n').toStdString();
    EXPECT_EQ(form->Uc_Leltsz->Text(), QStringLiteral("G-1"));
    // The asset id goes into both the tag and the tooltip of the number field.
    EXPECT_EQ(form->Uc_Leltsz->Tag(), QString::number(id));
    EXPECT_EQ(form->Uc_Leltsz->toolTip(), QString::number(id));
    EXPECT_EQ(form->Uc_Nev->Text(), QStringLiteral("Eszköz G-1"));
    EXPECT_EQ(mezo("Uc_Meret")->Text(), QStringLiteral("kicsi"));
    EXPECT_EQ(mezo("Uc_Raktar")->Text(), QStringLiteral("R1"));
    EXPECT_EQ(mezo("Uc_Fsz")->Text(), QStringLiteral("131"));
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Brutto")->Text()), 1000000.0);
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Ecskulcs")->Text()), 14.5);
    // A decrease shows the depreciation as it stands after the item booked
    // first up to its day: 157 days of 2026 at 14.5 % is 62 369.86; the tax
    // and other tracks have no rate, so their year holds nothing.
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Ecs")->Text()), 62370.0);
    // Loaded amounts in the tags, plain numbers.
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Menny")->Tag()), 4.0);
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Brutto")->Tag()), 1000000.0);
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Brutto_egyeb")->Tag()), 800000.0);
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Ecsado")->Tag()), 0.0);
    EXPECT_FALSE(mezo("Uc_Brutto")->Tag().contains(QLatin1Char(' ')));
    // The leaving step: the tab control opens with the descriptive tab.
    EXPECT_TRUE(form->SSTab1->isEnabled());
    EXPECT_TRUE(form->SSTab1->isTabVisible(1));
    EXPECT_EQ(form->SSTab1->tabText(1), QStringLiteral("Leíró adatok (2)"));
    // Pages 2 and 3 stay hidden, the accessories page is enabled, and the tab widget's Tag
    // property is filled.
    EXPECT_FALSE(form->SSTab1->isTabVisible(2));
    EXPECT_FALSE(form->SSTab1->isTabVisible(3));
    EXPECT_TRUE(form->SSTab1->isTabEnabled(4));
    EXPECT_FALSE(form->SSTab1->property("Tag").toString().isEmpty());
    EXPECT_EQ(form->AktBtip(), QStringLiteral("5"));

    // The focus step clears the fields and the tags again.
    form->leltszFokusz();
    EXPECT_EQ(form->Uc_Leltsz->Tag(), QStringLiteral("0"));
    EXPECT_EQ(mezo("Uc_Brutto")->Tag(), QString());
    EXPECT_EQ(mezo("Uc_Brutto")->Text(), QStringLiteral("0"));
    EXPECT_FALSE(form->SSTab1->isEnabled());
    EXPECT_FALSE(form->SSTab1->isTabVisible(1));
}

TEST_P(VidrolTorzsBetoltesTest, UnknownNumberOpensTheAssetBrowse)
{
    const qint64 id = reg->addAsset("G-2", QDate(2026, 1, 10), {{"brutto", 5000}});
    // The browse is preset to return G-2's id. The unknown number "nincs" makes the check refuse
    // and open the browse exactly once.
    mozgasnem(QStringLiteral("70"));
    valasztas = QString::number(id);
    EXPECT_FALSE(leltsz(QStringLiteral("nincs")));
    ASSERT_EQ(tallozasok.size(), 1);
    const VidrolTorzs::Tallozas& t = tallozasok[0];
    EXPECT_EQ(t.felirat, QStringLiteral("Vidrol eszköz törzsadatok"));
    EXPECT_EQ(t.eljaras,
              QStringLiteral("T_talloz_dalvoz 'where t_vidrol.ervdatig is null and t_vidrol.megszun is null'"));
    EXPECT_EQ(t.kulcsmezo, QStringLiteral("Azonosító"));
    // The typed text is passed as the start value. value_or yields "-" only when no start value
    // was set, which would fail the comparison.
    EXPECT_EQ(t.kezdoErtek.value_or(QStringLiteral("-")), QStringLiteral("nincs"));
    EXPECT_FALSE(t.k1 || t.k2 || t.k3);
    // The chosen asset is loaded at once, even though the check reported cancel.
    EXPECT_EQ(form->Uc_Leltsz->Text(), QStringLiteral("G-2"));
    EXPECT_EQ(form->Uc_Leltsz->Tag(), QString::number(id));
    EXPECT_EQ(form->Uc_Nev->Text(), QStringLiteral("Eszköz G-2"));
    // Leaving again loads the chosen asset.
    bool cancel = false;
    // Running the check again on the now known number accepts it and keeps the loaded gross of
    // 5000.
    form->leltszEllenorzes(cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Brutto")->Text()), 5000.0);
}

TEST_P(VidrolTorzsBetoltesTest, DateLimitsAgainstTheLatestItem)
{
    const qint64 id = reg->addAsset("G-3", QDate(2026, 1, 10), {{"brutto", 5000}});
    // An item dated 1 July 2026, later than the form's date of 15 June.
    reg->addItem(id, "70", QDate(2026, 7, 1), {});
    mozgasnem(QStringLiteral("70"));
    EXPECT_FALSE(leltsz(QStringLiteral("G-3")));
    // The message gives the latest item date and the open year, while the loaded amounts stay on
    // the form.
    EXPECT_EQ(uzenetek(), QStringList{QStringLiteral("Hiba! | Hibás dátum(ok)! Max.dátum=2026.07.01  Akt.év=2026")});
    // The loaded data stays.
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Brutto")->Text()), 5000.0);
    boxes.clear();
    // With the date moved to the item's own day the same number is accepted, so a date equal to
    // the latest item passes.
    form->Uc_Datum->setText(QStringLiteral("2026.07.01"));
    EXPECT_TRUE(leltsz(QStringLiteral("G-3")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Past the open year.
    reg->setParams(2025, QDate());
    mozgasnem(QStringLiteral("70"));
    EXPECT_FALSE(leltsz(QStringLiteral("G-3")));
    EXPECT_EQ(uzenetek().value(0), QStringLiteral("Hiba! | Hibás dátum(ok)! Max.dátum=2026.07.01  Akt.év=2025"));
}

TEST_P(VidrolTorzsBetoltesTest, NewAssetNumberProposalAndNumbersInUse)
{
    reg->addAsset("KA-0007", QDate(2026, 1, 10), {{"brutto", 5000}});
    mozgasnem(QStringLiteral("00"));
    // An empty number, a blank-only one and a bare prefix are all refused. For " KA- " the form
    // proposes KA-0008, the number after the KA-0007 already in the journal.
    EXPECT_FALSE(leltsz(QString()));
    EXPECT_FALSE(leltsz(QStringLiteral("   ")));
    EXPECT_FALSE(leltsz(QStringLiteral(" KA- ")));
    EXPECT_EQ(form->Uc_Leltsz->Text(), QStringLiteral("KA-0008"));
    // A number in the journal: refused without a message.
    EXPECT_FALSE(leltsz(QStringLiteral("KA-0007")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The proposed number is accepted as a new asset: tag "0", gross 0, the descriptive page
    // hidden, but the tab widget enabled.
    ASSERT_TRUE(leltsz(QStringLiteral("KA-0008")));
    EXPECT_EQ(form->Uc_Leltsz->Tag(), QStringLiteral("0"));
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Brutto")->Text()), 0.0);
    EXPECT_FALSE(form->SSTab1->isTabVisible(1));
    EXPECT_TRUE(form->SSTab1->isEnabled());
    // The Up arrow skips the check once.
    qint16 fel = 38;
    // The key code is passed by reference, so it needs a variable. After the one skip, the next
    // check refuses KA-0007 again.
    emit form->Uc_Leltsz->BillentyuLenyomva(fel, 0);
    EXPECT_TRUE(leltsz(QStringLiteral("KA-0007")));
    EXPECT_FALSE(leltsz(QStringLiteral("KA-0007")));
}

TEST_P(VidrolTorzsBetoltesTest, ProductAndInventoryNumberMayNotBeTheSame)
{
    mozgasnem(QStringLiteral("00"));
    // The comparison ignores case, so product k-1 and number K-1 clash.
    form->Uc_Termek->setText(QStringLiteral("k-1"));
    EXPECT_FALSE(leltsz(QStringLiteral("K-1")));
    EXPECT_EQ(uzenetek(), QStringList{QStringLiteral("Hiba! | A termékszám és a leltári szám nem lehet ugyanaz!")});
}

TEST_P(VidrolTorzsBetoltesTest, ActivationPostedThenReloadedWithItsVoucher)
{
    mozgasnem(QStringLiteral("00"));
    form->Uc_Datum->setText(QStringLiteral("2026.05.20"));
    form->Uc_Bizsz->setText(QStringLiteral("SZ-1"));
    ASSERT_TRUE(leltsz(QStringLiteral("A-0001")));
    form->Uc_Nev->setText(QStringLiteral("Kávéfőző"));
    mezo("Uc_Fsz")->setText(QStringLiteral("141"));
    mezo("Uc_EcsFsz")->setText(QStringLiteral("149"));
    mezo("Uc_KtgFsz")->setText(QStringLiteral("571"));
    mezo("Uc_Fsz_Esz")->setText(QStringLiteral("161"));
    mezo("Uc_Menny")->setText(QStringLiteral("1"));
    // The gross is typed with blank group separators and the other gross plain, and the rate uses
    // a decimal comma. All three are stored as numbers: 1250000 and 14.5.
    mezo("Uc_Brutto")->setText(QStringLiteral("1 250 000"));
    mezo("Uc_Brutto_egyeb")->setText(QStringLiteral("1250000"));
    mezo("Uc_Ecskulcs")->setText(QStringLiteral("14,5"));
    mezo("Uc_Leirmod")->setText(QStringLiteral("1"));

    form->command1Click();
    ASSERT_EQ(uzenetek(), QStringList{QStringLiteral("Üzenet | A változás adatai letárolva!")})
        << uzenetek().join('\n').toStdString();
    const ado::Recordset tetel = cn().execute(
        QStringLiteral("select id, torzs_id, brutto, ecskulcs, bizsz, nev from t_forgalom where leltsz='A-0001'"));
    ASSERT_EQ(tetel.recordCount(), 1);
    const qint64 ujid = tetel.value(QStringLiteral("id")).toLongLong();
    EXPECT_EQ(regtest::forints(tetel.value(QStringLiteral("brutto"))), 1250000);
    EXPECT_DOUBLE_EQ(tetel.value(QStringLiteral("ecskulcs")).toDouble(), 14.5);
    EXPECT_EQ(tetel.value(QStringLiteral("bizsz")).toString(), QStringLiteral("SZ-1"));
    // The form keeps the id of the new journal item. The voucher button's tooltip names the
    // number, the name and that id.
    EXPECT_EQ(form->UjMozgasId(), ujid);
    EXPECT_TRUE(form->Command2->isEnabledTo(form->SSTab1));
    EXPECT_EQ(form->Command2->toolTip(), QStringLiteral("A-0001 Kávéfőző (%1)").arg(ujid));
    // Reloaded as the movement left it, on the existing-asset road.
    EXPECT_EQ(form->Uc_Leltsz->Tag(), tetel.value(QStringLiteral("torzs_id")).toString());
    EXPECT_EQ(form->AktBtip(), QStringLiteral("0"));
    EXPECT_EQ(form->MentettBtip(), QString());
    EXPECT_TRUE(form->SSTab1->isTabVisible(1));
    EXPECT_EQ(form->SSTab1->currentIndex(), 1);
    EXPECT_FALSE(form->Command1->isEnabledTo(form->SSTab1));

    boxes.clear();
    form->command2Click();
    // The voucher prints the activation report with the one row of this movement. Parameter 1
    // carries the company-name formula and parameter 2 is empty.
    EXPECT_EQ(nyomtatas.db, 1) << uzenetek().join('\n').toStdString();
    EXPECT_TRUE(nyomtatas.fajl.endsWith(QStringLiteral("listak/T_aktivalasi_jkonyv.rpt")));
    EXPECT_EQ(nyomtatas.sorok, 1);
    EXPECT_EQ(nyomtatas.parok[1][1], QStringLiteral("{@Vallalatnev}"));
    EXPECT_EQ(nyomtatas.parok[2][1], QString());
    // Twice prints twice.
    form->command2Click();
    // Each click prints again, and neither click adds an information box.
    EXPECT_EQ(nyomtatas.db, 2);
    for (const ui::Message& m : boxes.boxes())
        EXPECT_NE(m.title, QStringLiteral("Üzenet")) << m.text.toStdString();
}

// At an active window, where Qt passes the focus on when the page holding
// it is hidden: a tab change starts no movement, the header and the page
// agree, and the voucher stays reachable after the posting.
TEST_P(VidrolTorzsBetoltesTest, TabChangesAfterAPostingStartNoMovement)
{
    // The activation is posted through the window, and one accessory row is added for the new
    // asset.
    QString id;
    ASSERT_NO_FATAL_FAILURE(aktivalasAblakban(QStringLiteral("A-0001"), id));
    cn().execute(QStringLiteral("insert into t_vidrol_tartozek (torzs_id, sorszam, me, mennyiseg, ertek, megnevezes, "
                                "gyart_szam, megjegyzes) values (?, 1, 'db', 1, 100, 'Kanna', '', '')"),
                 ado::positional({id.toLongLong()}));
    boxes.clear();

    QTabWidget* t = form->SSTab1;
    QTabBar* sav = t->tabBar();
    // Checks what must hold after every switch. Only the current page is visible, the asset and
    // its account are still loaded, and the voucher button stays enabled. Tab 1 is still shown,
    // and the focus is not in the movement code, which would start a new movement.
    const auto allapot = [&](int ful, const char* lepes) {
        EXPECT_EQ(t->currentIndex(), ful) << lepes;
        for (int i = 0; i < t->count(); ++i)
            EXPECT_EQ(t->widget(i)->isVisible(), i == ful) << lepes << " page " << i;
        EXPECT_EQ(form->Uc_Leltsz->Text(), QStringLiteral("A-0001")) << lepes;
        EXPECT_EQ(form->Uc_Leltsz->Tag(), id) << lepes;
        EXPECT_EQ(mezo("Uc_Fsz")->Text(), QStringLiteral("141")) << lepes;
        EXPECT_TRUE(form->Command2->isEnabledTo(t)) << lepes;
        EXPECT_NE(QApplication::focusWidget(), form->Uc_Mn) << lepes;
        EXPECT_TRUE(t->isTabVisible(1)) << lepes;
    };
    // Clicks the centre of a tab's header on the tab bar.
    const auto kattint = [&](int ful) { QTest::mouseClick(sav, Qt::LeftButton, {}, sav->tabRect(ful).center()); };
    // Sends Alt plus a key to whatever holds the focus. In these steps Alt+1, Alt+2 and Alt+3
    // select tabs 0, 1 and 4.
    const auto alt = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k, Qt::AltModifier); };
    // Puts the focus on a widget and asserts it took it, so each step starts from a known focus.
    const auto fokusz = [&](QWidget* w) {
        w->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w);
    };

    // The posting selected the descriptive tab and left the focus on the
    // tab bar.
    allapot(1, "posted");
    EXPECT_TRUE(sav->hasFocus());
    ASSERT_NE(form->findChild<uctlTrusol*>(QStringLiteral("Ucc_mx_1")), nullptr);
    fokusz(form->findChild<uctlTrusol*>(QStringLiteral("Ucc_mx_1")));
    kattint(0);
    allapot(0, "click on tab 1 from a descriptive field");
    EXPECT_TRUE(sav->hasFocus());
    fokusz(mezo("Uc_Meret"));
    // From tab 0, Alt+3 reaches the accessories page, after which the grid editor exists.
    alt(Qt::Key_3);
    allapot(4, "Alt+3 from an asset field");
    ASSERT_NE(form->gx1(), nullptr);
    fokusz(form->Grd1);
    kattint(1);
    allapot(1, "click on tab 2 from the accessories grid");
    alt(Qt::Key_3);
    fokusz(form->Grd1);
    alt(Qt::Key_1);
    allapot(0, "Alt+1 from the accessories grid");
    fokusz(form->Command2);
    alt(Qt::Key_2);
    allapot(1, "Alt+2 from the voucher button");
    kattint(4);
    fokusz(form->Grd1);
    alt(Qt::Key_2);
    allapot(1, "Alt+2 from the accessories grid");
    alt(Qt::Key_1);
    fokusz(mezo("Uc_Meret"));
    // Ctrl+Tab from tab 0 selects tab 1.
    QTest::keyClick(mezo("Uc_Meret"), Qt::Key_Tab, Qt::ControlModifier);
    allapot(1, "Ctrl+Tab from an asset field");
    // Any other switch while a page holds the focus.
    alt(Qt::Key_3);
    fokusz(form->Grd1);
    // A switch made in code while the grid holds the focus must keep the same state.
    t->setCurrentIndex(0);
    allapot(0, "a switch by code from the accessories grid");
    EXPECT_TRUE(boxes.boxes().isEmpty()) << uzenetek().join('\n').toStdString();

    // A field whose check keeps the focus keeps the tab.
    alt(Qt::Key_1);
    fokusz(mezo("Uc_Leirmod"));
    // With "3" in Uc_Leirmod its check keeps the focus. Neither a click on tab 4 nor Alt+3 moves
    // away. Setting it back to "1" lets the later steps pass.
    mezo("Uc_Leirmod")->setText(QStringLiteral("3"));
    kattint(4);
    EXPECT_EQ(t->currentIndex(), 0);
    EXPECT_TRUE(t->widget(0)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), mezo("Uc_Leirmod"));
    alt(Qt::Key_3);
    EXPECT_EQ(t->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), mezo("Uc_Leirmod"));
    mezo("Uc_Leirmod")->setText(QStringLiteral("1"));
    boxes.clear();

    // The voucher of the posting is still there.
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    EXPECT_EQ(nyomtatas.db, 1) << uzenetek().join('\n').toStdString();
    form->hide();
}

// After a posting the descriptive tab is selected and the accessories are
// enabled. A click into the movement code starts the next movement there,
// once: hiding the selected tab selects no other one that would take the
// focus, and what is typed next goes into the field.
TEST_P(VidrolTorzsBetoltesTest, AClickIntoTheMovementCodeAfterAPostingKeepsTheFocusThere)
{
    int n = 0;
    // Runs twice: once starting from a descriptive field and once from the voucher number. The
    // second round builds a new form and posts A-0002, because n is 2 by then.
    for (const char* honnan : {"Ucc_mx_1", "Uc_Bizsz"}) {
        SCOPED_TRACE(honnan);
        if (n++ > 0) {
            delete form.data();
            form = new VidrolTorzs;
        }
        QString id;
        ASSERT_NO_FATAL_FAILURE(aktivalasAblakban(QStringLiteral("A-000%1").arg(n), id));
        ASSERT_EQ(form->SSTab1->currentIndex(), 1);
        ASSERT_TRUE(form->SSTab1->isTabEnabled(4));
        auto* elozo = form->findChild<uctlTrusol*>(QString::fromLatin1(honnan));
        ASSERT_NE(elozo, nullptr);
        elozo->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), elozo);

        int kezdesek = 0, ellenorzesek = 0;
        // Counts focus and check signals of the code field from here on. Both connections are
        // dropped at the end of the round.
        const auto k = QObject::connect(form->Uc_Mn, &uctlTrusol::GotFocus, [&] { ++kezdesek; });
        const auto e = QObject::connect(form->Uc_Mn, &uctlTrusol::Validate, [&](bool&) { ++ellenorzesek; });
        QTest::mouseClick(form->Uc_Mn, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), form->Uc_Mn);
        // The click gives one start and no check, since the field was entered, not left.
        EXPECT_EQ(kezdesek, 1);
        EXPECT_EQ(ellenorzesek, 0);
        // The movement started over an empty form; the accessories were
        // not read on the way.
        EXPECT_EQ(form->SSTab1->currentIndex(), 0);
        EXPECT_TRUE(form->SSTab1->widget(0)->isVisible());
        EXPECT_FALSE(form->SSTab1->isTabVisible(1));
        EXPECT_FALSE(form->SSTab1->isEnabled());
        EXPECT_EQ(form->Uc_Leltsz->Text(), QString());
        EXPECT_FALSE(form->Command2->isEnabledTo(form->SSTab1));
        EXPECT_EQ(form->gx1(), nullptr);

        // The next movement is keyed there.
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        // End and two Backspaces remove up to two characters already in the field, so after typing
        // it reads just "70".
        QTest::keyClick(f, Qt::Key_End);
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, QStringLiteral("70"));
        EXPECT_EQ(form->Uc_Mn->Text(), QStringLiteral("70"));
        // Tab leaves the code: its check runs once, no new start happens, and the label shows the
        // data-change movement.
        QTest::keyClick(f, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form->Uc_Bizsz);
        EXPECT_EQ(form->Lb_Mnem->text(), QStringLiteral("Adatmódosítás(7)"));
        EXPECT_EQ(kezdesek, 1);
        EXPECT_EQ(ellenorzesek, 1);
        QObject::disconnect(k);
        QObject::disconnect(e);
        EXPECT_TRUE(boxes.boxes().isEmpty()) << uzenetek().join('\n').toStdString();
        form->hide();
    }
}

// The accessories grid has no fixed column: the row number is a stored,
// editable number like the other columns.
TEST_P(VidrolTorzsBetoltesTest, TheAccessoriesRowNumberIsAnEditableColumn)
{
    // An accessory with row number 7 for an existing asset.
    const qint64 id = reg->addAsset("T-1", QDate(2026, 1, 10), {{"brutto", 5000}});
    cn().execute(QStringLiteral("insert into t_vidrol_tartozek (torzs_id, sorszam, me, mennyiseg, ertek, megnevezes, "
                                "gyart_szam, megjegyzes) values (?, 7, 'db', 1, 100, 'Kanna', '', '')"),
                 ado::positional({id}));
    form->show();
    mozgasnem(QStringLiteral("70"));
    ASSERT_TRUE(leltsz(QStringLiteral("T-1")));
    form->SSTab1->setCurrentIndex(4);
    ASSERT_NE(form->gx1(), nullptr);
    flexgrid::FlexGrid* g = form->Grd1;
    EXPECT_EQ(g->FixedCols(), 0);
    // The grid editor's first editable column is 0 as well.
    EXPECT_EQ(form->gx1()->ElsoEditoszlop, 0);
    EXPECT_EQ(g->TextMatrix(0, 0), QStringLiteral("Sorszám"));
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("7"));
    // Column 0 gets a real width rather than being collapsed.
    EXPECT_GE(g->ColWidth(0), 8 * 120 - 15);
    // A click reaches it as any other cell.
    const auto cella = [g](int c) { return g->visualRect(g->model()->index(1, c)); };
    EXPECT_GT(cella(0).width(), 0);
    // A click on column 4 and one on column 0 each move the cursor there. Escape after each closes
    // any editor the click opened.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cella(4).center());
    ASSERT_EQ(g->Col(), 4);
    QTest::keyClick(g, Qt::Key_Escape);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cella(0).center());
    EXPECT_EQ(g->Col(), 0);
    QTest::keyClick(g, Qt::Key_Escape);
    // Leaving and selecting the tab again reloads it and puts the cursor back at row 1, column 0.
    form->SSTab1->setCurrentIndex(0);
    form->SSTab1->setCurrentIndex(4);
    // The cursor starts on it, and Enter opens the cell editor there.
    EXPECT_EQ(g->Col(), 0);
    EXPECT_EQ(g->Row(), 1);
    QTest::keyClick(g, Qt::Key_Return);
    auto* szerkeszto = form->findChild<uctlTrusol*>(QStringLiteral("Ucc_Gm1"));
    ASSERT_NE(szerkeszto, nullptr);
    EXPECT_TRUE(szerkeszto->isVisible());
    EXPECT_EQ(szerkeszto->Text(), QStringLiteral("7"));
    form->hide();
}

// The accessories grid is cut to whole rows when a cell editor opens; its
// rows do not divide its designed height, so it gets shorter, and stays
// above "Rendben".
TEST_P(VidrolTorzsBetoltesTest, TheAccessoriesGridIsCutToWholeRowsWhileEdited)
{
    const qint64 id = reg->addAsset("T-1", QDate(2026, 1, 10), {{"brutto", 5000}});
    cn().execute(QStringLiteral("insert into t_vidrol_tartozek (torzs_id, sorszam, me, mennyiseg, ertek, megnevezes, "
                                "gyart_szam, megjegyzes) values (?, 1, 'db', 1, 100, 'Kanna', '', '')"),
                 ado::positional({id}));
    // Keyed as at the window.
    form->Uc_Datum->setText(QStringLiteral("2026.05.20"));
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Movement "70" and number T-1 are keyed as at the window. Alt+3 from the name then selects
    // the accessories.
    QTest::keyClicks(form->Uc_Mn, QStringLiteral("70"));
    QTest::keyClick(form->Uc_Mn, Qt::Key_Tab);
    QTest::mouseClick(form->Uc_Leltsz, Qt::LeftButton);
    QTest::keyClicks(form->Uc_Leltsz, QStringLiteral("T-1"));
    QTest::keyClick(form->Uc_Leltsz, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Uc_Nev) << uzenetek().join('\n').toStdString();
    QTest::keyClick(form->Uc_Nev, Qt::Key_3, Qt::AltModifier);
    ASSERT_EQ(form->SSTab1->currentIndex(), 4);
    ASSERT_NE(form->gx1(), nullptr);
    flexgrid::FlexGrid* g = form->Grd1;
    // The height is read in twips, and the designed value is 4560. The guard makes sure the row
    // height does not divide it, otherwise the cut could not be seen.
    EXPECT_EQ(g->Height(), 4560);
    ASSERT_NE(4560 % g->RowHeight(0), 0) << "rows of " << g->RowHeight(0) << " twips divide the height";
    const QRect elotte = g->geometry();
    auto* szerkeszto = form->findChild<uctlTrusol*>(QStringLiteral("Ucc_Gm1"));
    ASSERT_NE(szerkeszto, nullptr);
    // A click on row 1, column 0 opens the editor. "2" and Return set the cell to 2.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 0)).center());
    ASSERT_TRUE(szerkeszto->hasFocus());
    QTest::keyClicks(szerkeszto, QStringLiteral("2"));
    QTest::keyClick(szerkeszto, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("2"));
    const int sor = g->RowHeight(0);
    // The height is cut to whole rows; with rows of 255 twips, for example, 4560 / 255 = 17 rows,
    // giving 4335. Top, left and width stay the same, and only the bottom moves up, staying clear
    // of the OK button.
    EXPECT_EQ(g->Height(), 4560 / sor * sor);
    EXPECT_EQ(g->geometry().topLeft(), elotte.topLeft());
    EXPECT_EQ(g->geometry().width(), elotte.width());
    EXPECT_LT(g->geometry().bottom(), elotte.bottom());
    EXPECT_LT(g->geometry().bottom(), form->Tartrendben->geometry().top());
    form->hide();
}

TEST_P(VidrolTorzsBetoltesTest, DecreaseHasNoVoucher)
{
    // Four units worth 1 000 000 with Fsz_Esz empty. The decrease removes one unit worth 250 000,
    // leaving 750 000.
    reg->addAsset("D-1", QDate(2026, 1, 10), {{"brutto", 1000000}, {"menny", 4}, {"fsz_esz", ""}});
    mozgasnem(QStringLiteral("50"));
    ASSERT_TRUE(leltsz(QStringLiteral("D-1")));
    mezo("Uc_Menny")->setText(QStringLiteral("1"));
    mezo("Uc_Brutto")->setText(QStringLiteral("250000"));
    mezo("Uc_Brutto_egyeb")->setText(QStringLiteral("0"));
    mezo("Uc_Fsz_Esz")->setText(QStringLiteral("8693"));
    form->command1Click();
    ASSERT_EQ(uzenetek(), QStringList{QStringLiteral("Üzenet | A változás adatai letárolva!")});
    EXPECT_EQ(reg->balance(form->Uc_Leltsz->Tag().toLongLong()).brutto, 750000);
    boxes.clear();
    // A decrease has no voucher: nothing is printed, and an information box says so.
    form->command2Click();
    EXPECT_EQ(nyomtatas.db, 0);
    EXPECT_EQ(uzenetek(), QStringList{QStringLiteral("Üzenet | A mozgáshoz nem tartozik bizonylat!")});
}

// 365 000 Ft at 10 % on every track: 100 Ft a day of 2026 on each. A run
// to 31 May books 151 days.
namespace {
// The three accumulated depreciation tracks of an asset, compared as a whole with the defaulted
// ==.
struct Tizszazalek {
    qint64 ecs = 0, ecsado = 0, ecsegyeb = 0;
    bool operator==(const Tizszazalek&) const = default;
};
// gtest finds PrintTo by argument lookup and prints a failing value as "ecs / ecsado / ecsegyeb".
void PrintTo(const Tizszazalek& t, std::ostream* os)
{
    *os << t.ecs << " / " << t.ecsado << " / " << t.ecsegyeb;
}
} // namespace

// An extraordinary depreciation and its write-back keyed at the form: the
// load fills every amount field with 0 and keeps the balances in the Tags,
// the operator types one track, and the posting moves that track alone.
// The "90" books the 14 days up to 14 June first; the write-back's typed
// amount is capped at what the track holds.
TEST_P(VidrolTorzsBetoltesTest, AnExtraordinaryDepreciationMovesOnlyTheTrackTyped)
{
    // Year 2026 without a second date; both assets start on 1 January.
    reg->setParams(2026);
    const regtest::Values tiz{{"brutto", 365000}, {"brutto_egyeb", 365000}, {"ecskulcs", 10}, {"adokulcs", 10},
                     {"egyebkulcs", 10}, {"fsz_esz", ""}};
    const qint64 e1 = reg->addAsset("E-1", QDate(2026, 1, 1), tiz);
    const qint64 e2 = reg->addAsset("E-2", QDate(2026, 1, 1), tiz);
    // The run to 31 May books 151 days at 100 Ft, which is 15 100 on every track.
    cn().call(QStringLiteral("T_Ecsszam"), ado::positional({QStringLiteral("2026.05.31"), 0, 1, QStringLiteral("n")}));
    const auto sav = [&](qint64 id) {
        const regtest::Balance b = reg->balance(id);
        return Tizszazalek{b.ecs, b.ecsado, b.ecsegyeb};
    };
    ASSERT_EQ(sav(e1), (Tizszazalek{15100, 15100, 15100}));

    struct Case {
        const char* mn;
        qint64 id;
        const char* leltsz;
        Tizszazalek tag;      // the balances the load keeps in the Tags
        const char* mezo;     // the one track typed
        const char* gepelt;
        qint64 marad;         // what the field holds then
        Tizszazalek utana;    // the asset's accumulated depreciation after the posting
    };
    // E-1 with "90": the load books 1 to 14 June, 14 × 100 more, so the tags show 16 500, and 5000
    // typed on Uc_Ecs gives 21 500 on that track only. E-2 with "91": the tags show 15 100, the
    // typed 99 999 is capped to 15 100, and the tax track falls to 0.
    for (const Case& c : {Case{"90", e1, "E-1", {16500, 16500, 16500}, "Uc_Ecs", "5000", 5000, {21500, 16500, 16500}},
                          Case{"91", e2, "E-2", {15100, 15100, 15100}, "Uc_Ecsado", "99999", 15100, {15100, 0, 15100}}}) {
        SCOPED_TRACE(c.mn);
        boxes.clear();
        mozgasnem(QString::fromLatin1(c.mn));
        ASSERT_EQ(form->Uc_Datum->Text(), QStringLiteral("2026.06.15"));
        ASSERT_TRUE(leltsz(QString::fromLatin1(c.leltsz))) << uzenetek().join('\n').toStdString();
        // Every amount field loads as 0. The balances are only in the Tags, and the gross tag
        // holds 365 000.
        for (const char* m : {"Uc_Menny", "Uc_Brutto", "Uc_Brutto_egyeb", "Uc_Ecs", "Uc_Ecsado", "Uc_Ecsegyeb"})
            EXPECT_EQ(ModVidroldll::SzamErtek(mezo(m)->Text()), 0.0) << m;
        EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Brutto")->Tag()), 365000.0);
        const Tizszazalek tag{qint64(ModVidroldll::SzamErtek(mezo("Uc_Ecs")->Tag())),
                              qint64(ModVidroldll::SzamErtek(mezo("Uc_Ecsado")->Tag())),
                              qint64(ModVidroldll::SzamErtek(mezo("Uc_Ecsegyeb")->Tag()))};
        EXPECT_EQ(tag, c.tag);

        mezo(c.mezo)->setText(QString::fromLatin1(c.gepelt));
        EXPECT_EQ(ModVidroldll::SzamErtek(mezo(c.mezo)->Text()), double(c.marad));
        // Only the Uc_Ecs case fills Uc_Ecs_esz.
        if (QByteArray(c.mezo) == "Uc_Ecs")
            mezo("Uc_Ecs_esz")->setText(QStringLiteral("8693"));
        form->command1Click();
        ASSERT_EQ(uzenetek(), QStringList{QStringLiteral("Üzenet | A változás adatai letárolva!")});
        EXPECT_EQ(sav(c.id), c.utana);
        // The posting's own item holds the typed track alone.
        const ado::Recordset tetel = cn().execute(
            QStringLiteral("select ecs, ecsado, ecsegyeb from t_forgalom where torzs_id=? and mn=?"),
            ado::positional({c.id, QString::fromLatin1(c.mn)}));
        ASSERT_EQ(tetel.recordCount(), 1);
        // A "91" item is stored negative, so it holds −15 100 on the tax track. The "90" item
        // holds +5000 on the Uc_Ecs track, and every other track is 0.
        const qint64 elojel = QByteArray(c.mn) == "91" ? -1 : 1;
        EXPECT_EQ((Tizszazalek{regtest::forints(tetel.value(0)), regtest::forints(tetel.value(1)),
                               regtest::forints(tetel.value(2))}),
                  (Tizszazalek{QByteArray(c.mezo) == "Uc_Ecs" ? elojel * c.marad : 0,
                               QByteArray(c.mezo) == "Uc_Ecsado" ? elojel * c.marad : 0, 0}));
    }
}

// A decrease keyed at the form with the quantity alone: the form prorates
// the gross values and every track from what the load gave, the balance as
// it stands after the 15 days up to 15 June the posting books first.
TEST_P(VidrolTorzsBetoltesTest, ADecreaseKeyedByItsQuantityTakesItsShareOfEveryTrack)
{
    reg->setParams(2026);
    const qint64 id = reg->addAsset("D-4", QDate(2026, 1, 1),
                                    {{"brutto", 365000}, {"brutto_egyeb", 365000}, {"menny", 2}, {"ecskulcs", 10},
                                     {"adokulcs", 10}, {"egyebkulcs", 10}, {"fsz_esz", ""}});
    // The run to 31 May leaves 15 100 on each track. The load for 15 June adds 15 days, so the tax
    // field shows 16 600.
    cn().call(QStringLiteral("T_Ecsszam"), ado::positional({QStringLiteral("2026.05.31"), 0, 1, QStringLiteral("n")}));
    mozgasnem(QStringLiteral("50"));
    ASSERT_TRUE(leltsz(QStringLiteral("D-4")));
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Ecsado")->Text()), 16600.0);
    // Keying one of the two units fills half of each value: 182 500 gross and 8 300 per track. The
    // balance keeps the other half of each.
    mezo("Uc_Menny")->setText(QStringLiteral("1"));
    for (const char* m : {"Uc_Brutto", "Uc_Brutto_egyeb"})
        EXPECT_EQ(ModVidroldll::SzamErtek(mezo(m)->Text()), 182500.0) << m;
    for (const char* m : {"Uc_Ecs", "Uc_Ecsado", "Uc_Ecsegyeb"})
        EXPECT_EQ(ModVidroldll::SzamErtek(mezo(m)->Text()), 8300.0) << m;
    mezo("Uc_Fsz_Esz")->setText(QStringLiteral("8693"));
    mezo("Uc_Ecs_esz")->setText(QStringLiteral("8693"));
    form->command1Click();
    ASSERT_EQ(uzenetek(), QStringList{QStringLiteral("Üzenet | A változás adatai letárolva!")});
    const regtest::Balance b = reg->balance(id);
    EXPECT_EQ(b.menny, 1);
    EXPECT_EQ(b.brutto, 182500);
    EXPECT_EQ(b.brutto_egyeb, 182500);
    EXPECT_EQ((Tizszazalek{b.ecs, b.ecsado, b.ecsegyeb}), (Tizszazalek{8300, 8300, 8300}));
}

// A decrease loaded for one day and posted with another date: refused with
// what happened, nothing written; loaded again for the new day, posted.
TEST_P(VidrolTorzsBetoltesTest, ADateChangedSinceTheLoadIsToldAsSuch)
{
    const qint64 id = reg->addAsset("D-5", QDate(2026, 1, 10), {{"brutto", 1000000}, {"menny", 4}, {"fsz_esz", ""}});
    const auto csokkentes = [&] {
        mezo("Uc_Menny")->setText(QStringLiteral("1"));
        mezo("Uc_Fsz_Esz")->setText(QStringLiteral("8693"));
        boxes.clear();
        form->command1Click();
        return uzenetek();
    };
    mozgasnem(QStringLiteral("50"));
    ASSERT_TRUE(leltsz(QStringLiteral("D-5")));
    // The asset is loaded for 15 June, then the date is changed to 20 June before the posting. The
    // refusal names both dates, and the journal gets no row.
    form->Uc_Datum->setText(QStringLiteral("2026.06.20"));
    const int sorok = reg->journalRows();
    EXPECT_EQ(csokkentes(),
              QStringList{QStringLiteral("Hiba! | A mozgás dátuma a(z) D-5 leltári számú eszköz betöltése óta "
                                         "megváltozott (2026.06.15 helyett 2026.06.20), a betöltött összegek a "
                                         "korábbi dátumra szólnak; töltse be újra az eszközt!")});
    EXPECT_EQ(reg->journalRows(), sorok);

    // Loaded again on the new date, the same decrease posts: 1 000 000 − 250 000 = 750 000, with
    // the item dated 20 June.
    ASSERT_TRUE(leltsz(QStringLiteral("D-5")));
    EXPECT_EQ(csokkentes(), QStringList{QStringLiteral("Üzenet | A változás adatai letárolva!")});
    EXPECT_EQ(reg->balance(id).brutto, 750000);
    EXPECT_EQ(ado::dateOf(reg->item(form->UjMozgasId(), QStringLiteral("datum"))), QDate(2026, 6, 20));
}

TEST_P(VidrolTorzsBetoltesTest, RefusedPostingChangesNothing)
{
    mozgasnem(QStringLiteral("00"));
    // A new asset with only a name and a gross value. The server refuses the posting with one
    // error box that has some text. The journal row count, the new-movement id of 0 and the typed
    // name all stay.
    ASSERT_TRUE(leltsz(QStringLiteral("A-0002")));
    form->Uc_Nev->setText(QStringLiteral("Szék"));
    mezo("Uc_Brutto")->setText(QStringLiteral("1000"));
    const int sorok = reg->journalRows();
    form->command1Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_FALSE(boxes.boxes()[0].text.isEmpty());
    EXPECT_EQ(reg->journalRows(), sorok);
    EXPECT_EQ(form->UjMozgasId(), 0);
    EXPECT_FALSE(form->Command2->isEnabledTo(form->SSTab1));
    EXPECT_TRUE(form->Command1->isEnabledTo(form->SSTab1));
    EXPECT_EQ(form->Uc_Nev->Text(), QStringLiteral("Szék"));
}

// The server session ended under the open form (an administrator's
// pg_terminate_backend): the posting is told lost, once, in Hungarian, and
// writes nothing; the operator's next posting connects again by itself and
// goes through under the same operator.
TEST_P(VidrolTorzsBetoltesTest, ALostServerSessionIsToldOnceAndTheNextPostingGoesThrough)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "a server session is PostgreSQL's";
    const qint64 eszkoz = reg->addAsset("D-1", QDate(2026, 1, 10), {{"brutto", 1000000}, {"menny", 4}, {"fsz_esz", ""}});
    mozgasnem(QStringLiteral("50"));
    ASSERT_TRUE(leltsz(QStringLiteral("D-1")));
    mezo("Uc_Menny")->setText(QStringLiteral("1"));
    mezo("Uc_Brutto")->setText(QStringLiteral("250000"));
    mezo("Uc_Brutto_egyeb")->setText(QStringLiteral("0"));
    mezo("Uc_Fsz_Esz")->setText(QStringLiteral("8693"));
    ASSERT_TRUE(boxes.boxes().isEmpty()) << uzenetek().join('\n').toStdString();

    // A second connection to the same database, used to end the form's session and to count items
    // afterwards.
    auto admin = cn().connectionTo(db->name());
    admin->open();
    const auto tetelek = [&] {
        return admin->execute(QStringLiteral("select count(*) from t_forgalom where torzs_id=?"), ado::positional({eszkoz}))
            .value(0)
            .toInt();
    };
    const int elotte = tetelek();
    // The admin connection ends the form's own server process. The wait then polls
    // pg_stat_activity for up to 10 seconds until that process is gone.
    const qint64 pid = cn().execute(QStringLiteral("select pg_backend_pid()")).value(0).toLongLong();
    admin->execute(QStringLiteral("select pg_terminate_backend(cast(? as integer))"), ado::positional({pid}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return admin->execute(QStringLiteral("select count(*) from pg_stat_activity where pid=cast(? as integer)"),
                                  ado::positional({pid}))
                       .value(0)
                       .toInt()
                   == 0;
        },
        10000));

    // The first posting after the loss shows one Hungarian error box, with no raw server wording
    // and the details filled. No item is written, and the button stays enabled.
    form->command1Click();
    ASSERT_EQ(boxes.boxes().size(), 1) << uzenetek().join('\n').toStdString();
    const ui::Message& m = boxes.boxes().first();
    EXPECT_EQ(m.title, QStringLiteral("Hiba!"));
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval."))) << m.text.toStdString();
    EXPECT_FALSE(m.text.contains(QStringLiteral("FATAL")) || m.text.contains(QStringLiteral("server")))
        << m.text.toStdString();
    EXPECT_FALSE(m.detail.isEmpty());
    EXPECT_EQ(tetelek(), elotte);
    EXPECT_TRUE(form->Command1->isEnabledTo(form->SSTab1));

    boxes.clear();
    // The next click reconnects and posts. One more item is written, 750 000 is left, and the item
    // is stored under operator 1, as set in SetUp.
    form->command1Click();
    EXPECT_EQ(uzenetek(), QStringList{QStringLiteral("Üzenet | A változás adatai letárolva!")});
    EXPECT_EQ(tetelek(), elotte + 1);
    EXPECT_EQ(reg->balance(eszkoz).brutto, 750000);
    EXPECT_EQ(admin->execute(QStringLiteral("select kezelo_id from t_forgalom where torzs_id=? order by id desc limit 1"),
                             ado::positional({eszkoz}))
                  .value(0)
                  .toInt(),
              1);
}

// The calls of the register's procedures, passed on to the real ones: the
// state each load gave the form, the state each posting sent back.
class AllapotKem : public ado::ProcedureCatalog {
public:
    // Passes every call on to the wrapped catalog, comparing names case-insensitively. For
    // T_mozgaskonyv it first records the allapot parameter sent, or "<nincs>" when there is none.
    // After T_vidrolelovezet it records the allapot field of the first result's current row when
    // that result has rows.
    explicit AllapotKem(std::shared_ptr<ado::ProcedureCatalog> igazi) : igazi_(std::move(igazi)) {}
    bool has(const QString& name) const override { return igazi_->has(name); }
    QList<ado::Recordset> run(ado::Connection& cn, const QString& name, const ado::Params& args) override
    {
        if (name.compare(QStringLiteral("T_mozgaskonyv"), Qt::CaseInsensitive) == 0) {
            QString kuldott = QStringLiteral("<nincs>");
            for (const ado::Param& p : args)
                if (p.name.compare(QStringLiteral("allapot"), Qt::CaseInsensitive) == 0)
                    kuldott = p.value.toString();
            kuldottek << kuldott;
        }
        QList<ado::Recordset> eredmeny = igazi_->run(cn, name, args);
        if (name.compare(QStringLiteral("T_vidrolelovezet"), Qt::CaseInsensitive) == 0 && !eredmeny.isEmpty()
            && eredmeny[0].recordCount() > 0)
            betoltottek << eredmeny[0].value(QStringLiteral("allapot")).toString();
        return eredmeny;
    }
    QStringList betoltottek;
    QStringList kuldottek;

private:
    std::shared_ptr<ado::ProcedureCatalog> igazi_;
};

// The state of the asset's items the form loaded goes with its posting: a
// posting made meanwhile by another operator refuses it; loaded again, it
// is posted; a new asset's posting does not send the loaded one's.
TEST_P(VidrolTorzsBetoltesTest, TheLoadedStateGoesWithThePosting)
{
    // The recording catalog is set on the test connection, and server::catalog() is set back at
    // the end of the test.
    auto kem = std::make_shared<AllapotKem>(cn().procedureCatalog());
    cn().setProcedureCatalog(kem);
    const qint64 id = reg->addAsset("D-3", QDate(2026, 1, 10), {{"brutto", 1000000}, {"menny", 4}, {"fsz_esz", ""}});
    const auto csokkentes = [&] {
        mezo("Uc_Menny")->setText(QStringLiteral("1"));
        mezo("Uc_Brutto")->setText(QStringLiteral("250000"));
        mezo("Uc_Brutto_egyeb")->setText(QStringLiteral("0"));
        mezo("Uc_Fsz_Esz")->setText(QStringLiteral("8693"));
        boxes.clear();
        form->command1Click();
        return uzenetek();
    };
    mozgasnem(QStringLiteral("50"));
    ASSERT_TRUE(leltsz(QStringLiteral("D-3")));
    ASSERT_EQ(kem->betoltottek.size(), 1);
    const QString elso = kem->betoltottek.last();
    ASSERT_FALSE(elso.isEmpty());
    // Another operator's decrease since the load.
    reg->addItem(id, "50", QDate(2026, 6, 1), {{"menny", -1}, {"brutto", -250000}});
    const int sorok = reg->journalRows();
    // The posting sends the first load's state, which the decrease added behind the form no longer
    // matches. It is refused, and no journal row is added.
    EXPECT_EQ(csokkentes(), QStringList{QStringLiteral("Hiba! | A(z) D-3 leltári számú eszközt időközben egy másik "
                                                       "kezelő módosította; töltse be újra a mozgást!")});
    EXPECT_EQ(kem->kuldottek, QStringList{elso});
    EXPECT_EQ(reg->journalRows(), sorok);

    // Loaded again, the state differs from the first and goes with the posting. Two decreases of
    // 250 000 leave 500 000.
    mozgasnem(QStringLiteral("50"));
    ASSERT_TRUE(leltsz(QStringLiteral("D-3")));
    ASSERT_EQ(kem->betoltottek.size(), 2);
    const QString masodik = kem->betoltottek.last();
    EXPECT_NE(masodik, elso);
    EXPECT_EQ(csokkentes(), QStringList{QStringLiteral("Üzenet | A változás adatai letárolva!")});
    EXPECT_EQ(kem->kuldottek.last(), masodik);
    EXPECT_EQ(reg->balance(id).brutto, 500000);

    // A new asset after a load: not the loaded asset's state.
    mozgasnem(QStringLiteral("50"));
    ASSERT_TRUE(leltsz(QStringLiteral("D-3")));
    const QString harmadik = kem->betoltottek.last();
    // D-3 is loaded and a new "00" movement is started. The new asset's posting, the third call
    // recorded, must not carry D-3's state.
    mozgasnem(QStringLiteral("00"));
    ASSERT_TRUE(leltsz(QStringLiteral("A-0009")));
    form->Uc_Nev->setText(QStringLiteral("Szék"));
    mezo("Uc_Fsz")->setText(QStringLiteral("141"));
    mezo("Uc_EcsFsz")->setText(QStringLiteral("149"));
    mezo("Uc_KtgFsz")->setText(QStringLiteral("571"));
    mezo("Uc_Fsz_Esz")->setText(QStringLiteral("161"));
    mezo("Uc_Menny")->setText(QStringLiteral("1"));
    mezo("Uc_Brutto")->setText(QStringLiteral("1000"));
    mezo("Uc_Leirmod")->setText(QStringLiteral("1"));
    boxes.clear();
    form->command1Click();
    EXPECT_EQ(uzenetek(), QStringList{QStringLiteral("Üzenet | A változás adatai letárolva!")});
    ASSERT_EQ(kem->kuldottek.size(), 3);
    EXPECT_NE(kem->kuldottek.last(), harmadik);
    cn().setProcedureCatalog(server::catalog());
}

// A movement date that reads as no date (left by Up, without its check)
// is refused by the field's caption before the posting, which gets no call.
TEST_P(VidrolTorzsBetoltesTest, AnUnreadableDateIsRefusedByItsCaption)
{
    reg->addAsset("D-2", QDate(2026, 1, 10), {{"brutto", 1000000}, {"menny", 4}, {"fsz_esz", ""}});
    struct Case {
        const char* mn;
        const char* leltsz;
        const char* felirat;
    };
    // For a decrease the date's caption is "Dátum", for an activation "Aktiválás dátuma". Month
    // 13, day 45 reads as no date.
    for (const Case& k : {Case{"50", "D-2", "Dátum"}, Case{"00", "A-0003", "Aktiválás dátuma"}}) {
        SCOPED_TRACE(k.mn);
        boxes.clear();
        mozgasnem(QString::fromLatin1(k.mn));
        ASSERT_TRUE(leltsz(QString::fromLatin1(k.leltsz)));
        form->Uc_Nev->setText(QStringLiteral("Szék"));
        mezo("Uc_Menny")->setText(QStringLiteral("1"));
        mezo("Uc_Brutto")->setText(QStringLiteral("1000"));
        form->Uc_Datum->setText(QStringLiteral("2026.13.45"));
        const int sorok = reg->journalRows();
        boxes.clear();
        // The form refuses before posting and names the field by its caption. The journal gets no
        // row, and the typed date is left as it was.
        form->command1Click();
        EXPECT_EQ(uzenetek(), QStringList{QStringLiteral("Hibás dátum! | A(z) %1 értéke nem dátum: \"2026.13.45\"")
                                              .arg(QString::fromUtf8(k.felirat))});
        EXPECT_EQ(reg->journalRows(), sorok);
        EXPECT_EQ(form->Uc_Datum->Text(), QStringLiteral("2026.13.45"));
    }
}

TEST_P(VidrolTorzsBetoltesTest, OpenedFromTheAssetListLoadsThePresetAsset)
{
    const qint64 elo = reg->addAsset("L-1", QDate(2026, 1, 10), {{"brutto", 7000}});
    const qint64 kivezetett = reg->addAsset("L-2", QDate(2026, 1, 10), {{"brutto", 8000}});
    cn().execute(QStringLiteral("update t_vidrol set kivez_dat=? where id=?"),
                 ado::positional({regtest::iso(QDate(2026, 2, 1)), kivezetett}));
    // The form's date, 1 January, lies before the asset's 10 January start, yet opening from the
    // list applies no date limit.
    form->Uc_Datum->setText(QStringLiteral("2026.01.01"));
    // Code 70, number, id and 0 are passed as the list passes them. The asset loads for data
    // change (7), with the posting button disabled.
    form->Megmutat(QStringLiteral("70"), QStringLiteral("L-1"), QString::number(elo), 0);
    // No date limits from the list.
    EXPECT_TRUE(boxes.boxes().isEmpty()) << uzenetek().join('\n').toStdString();
    EXPECT_FALSE(form->CsakOlvashato());
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Brutto")->Text()), 7000.0);
    EXPECT_EQ(form->Lb_Mnem->text(), QStringLiteral("Adatmódosítás(7)"));
    EXPECT_TRUE(form->SSTab1->isTabVisible(1));
    EXPECT_FALSE(form->Command1->isEnabledTo(form->SSTab1));
    // The activation made the code typable again.
    EXPECT_TRUE(form->Uc_Mn->Szerkesztheto());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QApplication::setActiveWindow(form);
    QTest::qWait(20);
    // The focus is on the tab control: no movement started over the asset.
    EXPECT_NE(QApplication::focusWidget(), form->Uc_Mn);
    EXPECT_EQ(ModVidroldll::SzamErtek(mezo("Uc_Brutto")->Text()), 7000.0);
    form->hide();

    // A withdrawn asset opens read-only, with every bound field disabled within the tab widget.
    delete form.data();
    form = new VidrolTorzs;
    form->Megmutat(QStringLiteral("70"), QStringLiteral("L-2"), QString::number(kivezetett), 0);
    EXPECT_TRUE(form->CsakOlvashato());
    for (uctlTrusol* f : form->kotottMezok())
        EXPECT_FALSE(f->isEnabledTo(form->SSTab1)) << f->objectName().toStdString();
    form->hide();
}

VIDROL_ENGINES(VidrolTorzsBetoltesTest);
