// The register form as a frame: its controls by name, the bound fields,
// the tabs, the two form-wide field procedures, the template copies, the
// keys, and the form opened by name as the main window opens it.

#include "asset_library/ModVidroldll.h"
#include "asset_library/Vidroldll.h"
#include "asset_library/grid_editor/Toltx.h"
#include "asset_library/register/VezerloTomb.h"
#include "platform/ado/Dates.h"
#include "asset_library/register/VidrolTorzs.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using trusol::uctlTrusol;

namespace {

class VidrolTorzsFormTest : public ::testing::Test {
protected:
    // Each test gets a fresh form here and loses it in TearDown; because form is a QPointer, a
    // test that deletes and rebuilds the form leaves it pointing at the new one, and a form that
    // is already gone leaves it null.
    void SetUp() override { form = new VidrolTorzs; }
    void TearDown() override { delete form.data(); }

    // Searches the whole child tree by object name, so a field inside Frame1, on a tab page or in
    // Pic1 is found as well; a missing name or a widget of another type gives null, which is why
    // the tests assert non-null before use.
    uctlTrusol* mezo(const char* nev) { return form->findChild<uctlTrusol*>(QString::fromLatin1(nev)); }
    // Reads the caption of a QLabel or QPushButton; any other widget, or none, yields "<no NAME>",
    // so a wrong name fails as a visible mismatch rather than a crash.
    QString felirat(const char* nev)
    {
        QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(nev));
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* b = qobject_cast<QPushButton*>(w))
            return b->text();
        return QStringLiteral("<no %1>").arg(QString::fromLatin1(nev));
    }
    // Place in twips, within the widget's parent.
    QRect twips(QWidget* w)
    {
        // Each of x, y, width and height is converted and rounded on its own, so an exact
        // comparison with the design twips holds only if the pixel value converts back to that
        // same twip count.
        return QRect(qRound(ui::pixelsToTwipsX(w->x())), qRound(ui::pixelsToTwipsY(w->y())),
                     qRound(ui::pixelsToTwipsX(w->width())), qRound(ui::pixelsToTwipsY(w->height())));
    }

    ui::ScriptedResponder boxes;
    QPointer<VidrolTorzs> form;
};

// Expected names of the bound fields, in the order kotottMezok() returns them, which is also the
// expected tab order; the tests index it from 0 to 27, so it must stay in step with the count of
// 28 asserted below.
const char* const kKotottak[] = {"Uc_Meret",         "Uc_Jegyzszam",  "Uc_Fsz",         "Uc_EcsFsz",
                                 "Uc_KtgFsz",        "Uc_FcKt_elhat", "Uc_Szervezet",   "Uc_Munkaszam",
                                 "Uc_Raktar",        "Uc_Dzm",        "Uc_Egyeb",       "Uc_Menny",
                                 "Uc_Brutto",        "Uc_Fsz_Esz",    "Uc_Brutto_egyeb", "Uc_Fejltart",
                                 "Uc_Maradvany",     "Uc_Leirmod",    "Uc_Fck_Tamogatas", "Uc_Fckt_arbev",
                                 "Uc_tamogatasi_arany", "Uc_Ecskulcs", "Uc_Adokulcs",    "Uc_Egyebkulcs",
                                 "Uc_Ecs",           "Uc_Ecsado",     "Uc_Ecsegyeb",    "Uc_Ecs_esz"};

} // namespace

// isEnabledTo(SSTab1) checks only the chain below the tab control, so the last line shows that
// Command2 is disabled in its own right and not merely because SSTab1 is disabled.
TEST_F(VidrolTorzsFormTest, WindowCaptionAndLoadState)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vidrol eszközök állományváltozásai"));
    EXPECT_EQ(form->objectName(), QStringLiteral("VidrolTorzs"));
    EXPECT_FALSE(form->SSTab1->isEnabled());
    EXPECT_EQ(form->MentettBtip(), QString());
    EXPECT_FALSE(form->Meghivva());
    EXPECT_FALSE(form->CsakOlvashato());
    EXPECT_EQ(form->UjMozgasId(), 0);
    EXPECT_FALSE(form->Command2->isEnabledTo(form->SSTab1));
}

TEST_F(VidrolTorzsFormTest, TodayIsTheDatesStartText)
{
    // The date's start text is taken when the form is built, so the form from SetUp is dropped and
    // a new one is made after today is pinned; 2026-03-07 must show as "2026.03.07".
    delete form.data();
    ado::PinnedToday nap(QDate(2026, 3, 7));
    form = new VidrolTorzs;
    EXPECT_EQ(mezo("Uc_Datum")->Text(), QStringLiteral("2026.03.07"));
}

TEST_F(VidrolTorzsFormTest, HeaderFieldsLabelsAndPlaces)
{
    // Each row gives the type code, length, one format checked against both u_bformat and
    // u_kformat, start text, design left, top and width in twips, and the parent's object name.
    const struct {
        const char* nev;
        const char* tipus;
        int hossz;
        const char* formatum;
        const char* szoveg;
        int left, top, width;
        const char* szulo;
    } esetek[] = {
        {"Uc_Mn", "s", 2, "", "", 990, 45, 375, "VidrolTorzs"},
        {"Uc_Bizsz", "s", 50, "", "", 5175, 45, 6120, "VidrolTorzs"},
        {"Uc_Megj", "s", 50, "", "", 990, 405, 6120, "VidrolTorzs"},
        {"Uc_Menny0", "n", 7, "#0", "0", 9585, 855, 960, "VidrolTorzs"},
        {"Uc_Raktar0", "s", 4, "", "", 990, 855, 600, "VidrolTorzs"},
        {"Uc_Termek", "s", 15, "", "", 3150, 855, 1920, "VidrolTorzs"},
        {"Uc_Leltsz", "s", 15, "", "", 1125, 180, 1920, "Frame1"},
        {"Uc_Nev", "s", 50, "", "", 4590, 180, 6120, "Frame1"},
    };
    for (const auto& e : esetek) {
        uctlTrusol* f = mezo(e.nev);
        ASSERT_NE(f, nullptr) << e.nev;
        EXPECT_EQ(f->u_tipus(), QString::fromLatin1(e.tipus)) << e.nev;
        EXPECT_EQ(f->u_hossz(), e.hossz) << e.nev;
        EXPECT_EQ(f->u_bformat(), QString::fromLatin1(e.formatum)) << e.nev;
        EXPECT_EQ(f->u_kformat(), QString::fromLatin1(e.formatum)) << e.nev;
        EXPECT_EQ(f->Text(), QString::fromLatin1(e.szoveg)) << e.nev;
        EXPECT_EQ(f->parentWidget()->objectName(), QString::fromLatin1(e.szulo)) << e.nev;
        // Every header field is 285 twips high, so the height is fixed here and not kept in the
        // table.
        EXPECT_EQ(twips(f), QRect(e.left, e.top, e.width, 285)) << e.nev;
        EXPECT_EQ(f->tiz(), QStringLiteral(",")) << e.nev;
        EXPECT_EQ(f->font().family(), QStringLiteral("Courier New")) << e.nev;
        EXPECT_TRUE(f->font().bold()) << e.nev;
    }
    // Uc_Datum is left out of the table because its start text depends on today; only its type is
    // checked.
    EXPECT_EQ(mezo("Uc_Datum")->u_tipus(), QStringLiteral("d"));
    // Uc_Menny0 and its caption are hidden at load, yet Uc_Menny0 was still expected above with
    // its full settings.
    EXPECT_TRUE(mezo("Uc_Menny0")->isHidden());
    EXPECT_TRUE(form->Lb_Menny->isHidden());

    const struct {
        const char* nev;
        const char* szoveg;
    } cimkek[] = {{"Label1", "Mozgásnem:"},  {"Label2", "Biz.szám:"},      {"Label3", "Megjegyzés:"},
                  {"Label4", "Dátum:"},      {"Lb_Menny", "Mennyiség:"},   {"Lb_Raktar", "Raktár:"},
                  {"Lb_Termek_0", "Termékszám:"}, {"Lb_Leltsz", "Leltári szám:"}, {"Label5", "Megnevezés:"},
                  {"Lb_Mnem", ""},           {"Lb_Termek_1", ""}};
    // Captions are UTF-8 literals with accents; an empty expected text means the label starts
    // blank, and a missing label would compare as "<no ...>".
    for (const auto& c : cimkek)
        EXPECT_EQ(felirat(c.nev), QString::fromUtf8(c.szoveg)) << c.nev;
    // Uc_Leltsz and Uc_Nev have Frame1 as their parent, so their places in the table above are
    // measured from this frame.
    EXPECT_EQ(twips(form->Frame1), QRect(90, 1170, 14010, 600));
    EXPECT_TRUE(form->Lb_Leltsz->font().bold());
    EXPECT_TRUE(form->findChild<QLabel*>("Label5")->font().bold());
}

TEST_F(VidrolTorzsFormTest, TheBoundFieldsAreTheTwentyEightOfTheFirstTabInTabOrder)
{
    const QList<uctlTrusol*> kotott = form->kotottMezok();
    // Asserted rather than expected, so the indexing loops below cannot run past the list.
    ASSERT_EQ(kotott.size(), 28);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(kotott[i]->objectName(), QString::fromLatin1(kKotottak[i]));
    // Found without regard to case; fields elsewhere are not bound.
    EXPECT_EQ(form->kotottMezo(QStringLiteral("brutto")), mezo("Uc_Brutto"));
    // The name is matched in any case: "TAMOGATASI_ARANY" reaches Uc_tamogatasi_arany.
    EXPECT_EQ(form->kotottMezo(QStringLiteral("TAMOGATASI_ARANY")), mezo("Uc_tamogatasi_arany"));
    // Uc_Leltsz and Uc_Mn exist as header fields but are not bound, so looking them up gives null.
    EXPECT_EQ(form->kotottMezo(QStringLiteral("Leltsz")), nullptr);
    EXPECT_EQ(form->kotottMezo(QStringLiteral("Mn")), nullptr);
    // Prefixed with "Uc", the name "c_Gm1" would spell Ucc_Gm1, which sits on the fifth tab; it
    // must still give null.
    EXPECT_EQ(form->kotottMezo(QStringLiteral("c_Gm1")), nullptr);
    EXPECT_FALSE(kotott.contains(mezo("Ucc_Gm1")));

    // Tab order follows the table: each field's successor in the chain.
    for (int i = 0; i + 1 < 28; ++i) {
        // Labels and buttons sit between the fields in the focus chain, so the walk skips every
        // non-uctlTrusol widget; if the chain runs out, w is null and the check fails.
        QWidget* w = kotott[i]->nextInFocusChain();
        while (w && !qobject_cast<uctlTrusol*>(w))
            w = w->nextInFocusChain();
        EXPECT_EQ(w, kotott[i + 1]) << kKotottak[i];
    }
}

TEST_F(VidrolTorzsFormTest, BoundFieldSettings)
{
    // Same layout as the header table, plus the caption's name and text; top is kept for reading
    // but only left and width are compared.
    const struct {
        const char* nev;
        const char* tipus;
        int hossz;
        const char* formatum;
        const char* szoveg;
        int left, top, width;
        const char* cimke;
        const char* cimkeSzoveg;
    } esetek[] = {
        {"Uc_Meret", "s", 50, "", "", 900, 540, 6120, "Label6", "Méret:"},
        {"Uc_Jegyzszam", "s", 15, "", "", 2250, 990, 1920, "Label7", "Jegyzékszám:"},
        {"Uc_Fsz", "s", 8, "", "", 2250, 1395, 1080, "Label8", "Főkönyvi szám:"},
        {"Uc_EcsFsz", "s", 8, "", "", 2250, 1755, 1080, "Label10", "Écs. fők.szám:"},
        {"Uc_KtgFsz", "s", 8, "", "", 2250, 2115, 1080, "Label11", "Költségszámla:"},
        {"Uc_FcKt_elhat", "s", 8, "", "", 2250, 2475, 1080, "Label23", "Átvezet számla:"},
        {"Uc_Szervezet", "s", 5, "", "", 2250, 2880, 720, "Label12", "Szervezet:"},
        {"Uc_Munkaszam", "s", 11, "", "", 2250, 3285, 1440, "Label13", "Munkaszám:"},
        {"Uc_Raktar", "s", 4, "", "", 2250, 3645, 600, "Label14", "Raktár:"},
        {"Uc_Dzm", "s", 11, "", "", 2250, 4050, 1440, "Label15", "Dolgozó:"},
        {"Uc_Egyeb", "s", 50, "", "", 2250, 4455, 2340, "Lb_Termek_2", "Egyéb:"},
        {"Uc_Menny", "n", 7, "#,0", "0", 7560, 990, 1200, "Label16", "Mennyiség:"},
        {"Uc_Brutto", "", 0, "#,0", "0", 5625, 1755, 1680, "Label17", "Bruttó érték"},
        {"Uc_Fsz_Esz", "s", 8, "", "", 7560, 1755, 1080, "Label9", "Ellenszámla"},
        {"Uc_Brutto_egyeb", "", 0, "#,0", "0", 9135, 1755, 1680, "Label28", "Egyéb bruttó"},
        {"Uc_Fejltart", "", 0, "#,0", "0", 5625, 2205, 1680, "Label18", "Ebből fejlesztési tartalék:"},
        {"Uc_Maradvany", "", 0, "#,0", "0", 5625, 2565, 1680, "Label19", "Ebből maradvány:"},
        {"Uc_Leirmod", "s", 1, "", "", 5625, 2925, 240, "Label20", "Leírási mód:"},
        {"Uc_Fck_Tamogatas", "", 0, "#,0", "0", 5625, 3285, 1680, "Label29", "Fck támogatás:"},
        {"Uc_Fckt_arbev", "s", 8, "", "", 8325, 3285, 1080, "Label30", "Fck bev.szla:"},
        {"Uc_tamogatasi_arany", "n", 5, "#0.0", "0,0", 10080, 3285, 720, "Label31", "Tám. %:"},
        {"Uc_Ecskulcs", "n", 5, "#0.0", "0,0", 6570, 4095, 720, "Label21", "Écs.kulcs:"},
        {"Uc_Adokulcs", "n", 5, "#0.0", "0,0", 8325, 4095, 720, "Label26", "Adóhoz"},
        {"Uc_Egyebkulcs", "n", 5, "#0.0", "0,0", 10080, 4050, 720, "Label27", "Egyéb"},
        {"Uc_Ecs", "", 0, "#,0", "0", 5625, 4545, 1680, "Label24", "Halm.Écs:"},
        {"Uc_Ecsado", "", 0, "#,0", "0", 7380, 4545, 1680, "Label26", "Adóhoz"},
        {"Uc_Ecsegyeb", "", 0, "#,0", "0", 9135, 4545, 1680, "Label27", "Egyéb"},
        {"Uc_Ecs_esz", "s", 8, "", "", 6210, 4950, 1080, "Label22", "Ellenszámla:"},
    };
    // Every bound field must be a direct child of the first page of SSTab1.
    QWidget* lap0 = form->SSTab1->widget(0);
    for (const auto& e : esetek) {
        uctlTrusol* f = mezo(e.nev);
        ASSERT_NE(f, nullptr) << e.nev;
        EXPECT_EQ(f->parentWidget(), lap0) << e.nev;
        EXPECT_EQ(f->u_tipus(), QString::fromLatin1(e.tipus)) << e.nev;
        EXPECT_EQ(f->u_hossz(), e.hossz) << e.nev;
        EXPECT_EQ(f->u_bformat(), QString::fromLatin1(e.formatum)) << e.nev;
        EXPECT_EQ(f->u_kformat(), QString::fromLatin1(e.formatum)) << e.nev;
        EXPECT_EQ(f->Text(), QString::fromLatin1(e.szoveg)) << e.nev;
        EXPECT_EQ(f->tiz(), QStringLiteral(",")) << e.nev;
        // Places are given from the tab control's top edge.
        const QRect r = twips(f);
        EXPECT_EQ(r.left(), e.left) << e.nev;
        EXPECT_EQ(r.width(), e.width) << e.nev;
        // Label26 and Label27 are listed against two fields each, and only their text is checked.
        EXPECT_EQ(felirat(e.cimke), QString::fromUtf8(e.cimkeSzoveg)) << e.cimke;
    }
    // Rows stand in their order from top to bottom.
    EXPECT_LT(mezo("Uc_Meret")->y(), mezo("Uc_Jegyzszam")->y());
    EXPECT_LT(mezo("Uc_Ecskulcs")->y(), mezo("Uc_Ecs")->y());
    // These four captions are bold; Label1 is checked as not bold in the next test.
    for (const char* b : {"Label8", "Label10", "Label11", "Label23"})
        EXPECT_TRUE(form->findChild<QLabel*>(b)->font().bold()) << b;
    EXPECT_EQ(felirat("Command1"), QStringLiteral("Rendben"));
    EXPECT_EQ(felirat("Command2"), QStringLiteral("Bizonylat"));
    EXPECT_EQ(form->Command1->parentWidget(), lap0);
    EXPECT_EQ(form->Lb_Leirmod->parentWidget(), lap0);
}

// Right-aligned captions cut on the left: each must fit its design width
// in the face it shows, the form's left edge too.
TEST_F(VidrolTorzsFormTest, EveryCaptionShowsWholeInItsDesignWidth)
{
    // Counting the checked captions makes the test fail if fewer than 35 are found, instead of
    // passing with nothing to check.
    int db = 0;
    for (QLabel* l : form->findChildren<QLabel*>()) {
        // A label with no text has nothing to cut off, and the template label Labx_0 is skipped.
        if (l->text().isEmpty() || l == form->Labx_0)
            continue;
        ++db;
        // Metrics come from the label's own font, the face it actually shows, and are compared
        // with contentsRect, which leaves out frame and margins.
        const QFontMetrics fm(l->font());
        EXPECT_LE(fm.horizontalAdvance(l->text()), l->contentsRect().width())
            << l->objectName().toStdString() << " " << l->text().toStdString() << " in "
            << QFontInfo(l->font()).family().toStdString();
    }
    EXPECT_GE(db, 35);
    // A longer caption set at run time must fit as well, so Label4's design width leaves room
    // beyond "Dátum:".
    form->Label4->setText(QStringLiteral("Aktiválás dátuma:"));
    EXPECT_LE(QFontMetrics(form->Label4->font()).horizontalAdvance(form->Label4->text()),
              form->Label4->contentsRect().width());
    // The bold captions stay bold.
    EXPECT_TRUE(form->Lb_Leltsz->font().bold());
    EXPECT_FALSE(form->Label1->font().bold());
}

TEST_F(VidrolTorzsFormTest, TabsAndTheirControls)
{
    QTabWidget* t = form->SSTab1;
    // Asserted so that indexes 0 to 4 below are valid.
    ASSERT_EQ(t->count(), 5);
    const char* const cimek[] = {"Vidrol eszközök (1)", "Épület adatai", "Gép adatai", "Immaterális javak adatai",
                                 "Tartozékok adatai (3)"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t->tabText(i), QString::fromUtf8(cimek[i]));
    // Only the first and last tabs are visible; pages 1 to 3 exist and page 1's controls are still
    // checked.
    EXPECT_TRUE(t->isTabVisible(0));
    EXPECT_FALSE(t->isTabVisible(1));
    EXPECT_FALSE(t->isTabVisible(2));
    EXPECT_FALSE(t->isTabVisible(3));
    EXPECT_TRUE(t->isTabVisible(4));
    EXPECT_EQ(twips(t).topLeft(), QPoint(90, 1755));

    QWidget* lap1 = t->widget(1);
    EXPECT_EQ(form->Pic1->parentWidget(), lap1);
    EXPECT_EQ(form->VScroll1->parentWidget(), lap1);
    EXPECT_EQ(form->VScroll1->pageStep(), 10);
    EXPECT_EQ(form->Leirrendben->parentWidget(), lap1);
    EXPECT_EQ(form->Leirrendben->text(), QStringLiteral("Rendben"));
    // Ucc_mx_0 is the hidden template that the copies in TemplateCopiesOfADescriptiveField are
    // made from; its start text uses a comma as the decimal sign.
    uctlTrusol* minta = mezo("Ucc_mx_0");
    ASSERT_NE(minta, nullptr);
    EXPECT_EQ(minta->parentWidget(), form->Pic1);
    EXPECT_TRUE(minta->isHidden());
    EXPECT_EQ(minta->Text(), QStringLiteral("0,00"));
    EXPECT_TRUE(minta->u_automeret());
    EXPECT_EQ(twips(form->Labx_0), QRect(45, 45, 2085, 240));
    EXPECT_TRUE(form->Labx_0->isHidden());
    EXPECT_TRUE(form->Labx_0->alignment() & Qt::AlignRight);

    QWidget* lap4 = t->widget(4);
    EXPECT_EQ(form->Grd1->parentWidget(), lap4);
    EXPECT_EQ(mezo("Ucc_Gm1")->parentWidget(), lap4);
    EXPECT_EQ(mezo("Ucc_Gm1")->Text(), QStringLiteral("0,00"));
    EXPECT_TRUE(form->TxtKer->isHidden());
    EXPECT_TRUE(form->Cb1->isHidden());
    EXPECT_EQ(form->Tartrendben->parentWidget(), lap4);
    EXPECT_EQ(form->Tartrendben->text(), QStringLiteral("Rendben"));
    EXPECT_EQ(form->gx1(), nullptr);
}

TEST_F(VidrolTorzsFormTest, EnablingFieldsByNameOrAll)
{
    // The tab control itself is disabled at load.
    form->SSTab1->setEnabled(true);
    // isEnabled() also counts ancestors, so the tab control was enabled first for the check on the
    // next lines; the loops use isEnabledTo(SSTab1), which stops below it.
    form->MezokEngedelyezese(QStringLiteral("mind"), false);
    for (uctlTrusol* f : form->kotottMezok())
        EXPECT_FALSE(f->isEnabledTo(form->SSTab1)) << f->objectName().toStdString();
    // A single field name is matched in any case: "uc_brutto" enables Uc_Brutto.
    form->MezokEngedelyezese(QStringLiteral("uc_brutto"), true);
    EXPECT_TRUE(mezo("Uc_Brutto")->isEnabled());
    // Not on the tab control, or not "UC_": nothing.
    form->MezokEngedelyezese(QStringLiteral("Uc_Leltsz"), false);
    form->MezokEngedelyezese(QStringLiteral("Uc_Mn"), false);
    form->MezokEngedelyezese(QStringLiteral("Ucc_Gm1"), false);
    form->MezokEngedelyezese(QStringLiteral("Label17"), false);
    EXPECT_TRUE(mezo("Uc_Leltsz")->isEnabled());
    EXPECT_TRUE(mezo("Uc_Mn")->isEnabled());
    EXPECT_TRUE(mezo("Ucc_Gm1")->isEnabled());
    EXPECT_TRUE(form->findChild<QLabel*>("Label17")->isEnabled());
    // "mind" is compared exactly.
    form->MezokEngedelyezese(QStringLiteral("MIND"), true);
    // Uc_Ecs stays as the earlier "mind" false call left it.
    EXPECT_FALSE(mezo("Uc_Ecs")->isEnabled());
    // Read-only: nothing is enabled.
    form->setCsakOlvashato(true);
    form->MezokEngedelyezese(QStringLiteral("mind"), true);
    form->MezokEngedelyezese(QStringLiteral("Uc_Ecs"), true);
    for (uctlTrusol* f : form->kotottMezok())
        EXPECT_FALSE(f->isEnabledTo(form->SSTab1)) << f->objectName().toStdString();
    // Once read-only is cleared, the same "mind" call enables all 28 bound fields.
    form->setCsakOlvashato(false);
    form->MezokEngedelyezese(QStringLiteral("mind"), true);
    for (uctlTrusol* f : form->kotottMezok())
        EXPECT_TRUE(f->isEnabledTo(form->SSTab1)) << f->objectName().toStdString();
}

TEST_F(VidrolTorzsFormTest, ClearingEmptiesTextsZeroesNumbersAndDropsLoadedTags)
{
    for (uctlTrusol* f : form->kotottMezok()) {
        // Every bound field gets text and tag "7"; Uc_Leltsz is not bound and gets its own tag.
        f->setText(QStringLiteral("7"));
        f->setTag(QStringLiteral("7"));
    }
    mezo("Uc_Leltsz")->setTag(QStringLiteral("12"));
    form->MezokTorlese();
    for (uctlTrusol* f : form->kotottMezok()) {
        // Type "s" fields clear to empty and all others to "0", including those whose type is
        // empty: Uc_Meret becomes "", while Uc_Brutto (type "") and Uc_Menny ("n") become "0".
        const bool szam = f->u_tipus() != QLatin1String("s");
        EXPECT_EQ(f->Text(), szam ? QStringLiteral("0") : QString()) << f->objectName().toStdString();
    }
    // Exactly these six bound fields lose their tag; the rest keep "7".
    for (const char* n : {"Uc_Menny", "Uc_Brutto", "Uc_Ecs", "Uc_Ecsado", "Uc_Ecsegyeb", "Uc_Brutto_egyeb"})
        EXPECT_EQ(mezo(n)->Tag(), QString()) << n;
    // Other tags stay.
    EXPECT_EQ(mezo("Uc_Fejltart")->Tag(), QStringLiteral("7"));
    EXPECT_EQ(mezo("Uc_Leltsz")->Tag(), QStringLiteral("12"));
}

TEST_F(VidrolTorzsFormTest, StockHeaderSwitch)
{
    const struct {
        const char* melyik;
        bool menny, raktar, termek;
    } esetek[] = {{"menny", true, false, false},  {"RAKTAR", false, true, false}, {"Termek", false, false, true},
                  {"mind", true, true, true},     {"mas", false, false, false}};
    for (const auto& e : esetek) {
        // Each case first turns all three off with "mind", so only the named field ends up
        // editable; "RAKTAR" and "Termek" show the name is matched in any case, and "mas" matches
        // none.
        form->KeszletMezokAllitasa(QStringLiteral("mind"), false);
        form->KeszletMezokAllitasa(QString::fromLatin1(e.melyik), true);
        EXPECT_EQ(mezo("Uc_Menny0")->Szerkesztheto(), e.menny) << e.melyik;
        EXPECT_EQ(mezo("Uc_Raktar0")->Szerkesztheto(), e.raktar) << e.melyik;
        EXPECT_EQ(mezo("Uc_Termek")->Szerkesztheto(), e.termek) << e.melyik;
    }
}

TEST_F(VidrolTorzsFormTest, TemplateCopiesOfADescriptiveField)
{
    uctlTrusol* minta = mezo("Ucc_mx_0");
    // The template is changed before copying, so the copies must carry its current settings rather
    // than the design ones.
    minta->setU_tipus(QStringLiteral("n"));
    minta->setU_hossz(13);
    minta->setU_kformat(QStringLiteral("#,0"));
    // Before any loading, only the template at index 0 is counted.
    EXPECT_EQ(vezerlotomb::darab(form, QStringLiteral("Ucc_mx")), 1);
    auto* f1 = qobject_cast<uctlTrusol*>(vezerlotomb::betolt(form, QStringLiteral("Ucc_mx"), 1));
    // Caption copies are loaded separately from field copies; Labx_1 goes with Ucc_mx_1 only by
    // its index.
    auto* l1 = qobject_cast<QLabel*>(vezerlotomb::betolt(form, QStringLiteral("Labx"), 1));
    auto* f2 = qobject_cast<uctlTrusol*>(vezerlotomb::betolt(form, QStringLiteral("Ucc_mx"), 2));
    ASSERT_TRUE(f1 && l1 && f2);
    EXPECT_EQ(f1->objectName(), QStringLiteral("Ucc_mx_1"));
    EXPECT_EQ(l1->objectName(), QStringLiteral("Labx_1"));
    EXPECT_EQ(f1->parentWidget(), form->Pic1);
    EXPECT_EQ(f1->u_tipus(), QStringLiteral("n"));
    EXPECT_EQ(f1->u_hossz(), 13);
    EXPECT_EQ(f1->u_kformat(), QStringLiteral("#,0"));
    // The copy keeps the template's "0,00" text even though its display format is now "#,0".
    EXPECT_EQ(f1->Text(), QStringLiteral("0,00"));
    EXPECT_EQ(f1->font(), minta->font());
    EXPECT_EQ(f1->x(), minta->x());
    // Copies start hidden, as the template is.
    EXPECT_TRUE(f1->isHidden());
    EXPECT_EQ(l1->geometry(), form->Labx_0->geometry());
    EXPECT_EQ(l1->alignment(), form->Labx_0->alignment());
    EXPECT_EQ(vezerlotomb::tag(form, QStringLiteral("Ucc_mx"), 2), f2);
    // After indexes 1 and 2 are loaded beside the template, the count is 3.
    EXPECT_EQ(vezerlotomb::darab(form, QStringLiteral("Ucc_mx")), 3);
    // A member already loaded, or the template itself, is refused.
    EXPECT_THROW(vezerlotomb::betolt(form, QStringLiteral("Ucc_mx"), 2), std::runtime_error);
    EXPECT_THROW(vezerlotomb::betolt(form, QStringLiteral("Ucc_mx"), 0), std::runtime_error);
    EXPECT_THROW(vezerlotomb::betolt(form, QStringLiteral("Nincs"), 1), std::runtime_error);

    // Unloads from the highest index down (2, then 1), removing each field copy together with its
    // caption copy.
    for (int k = vezerlotomb::darab(form, QStringLiteral("Ucc_mx")) - 1; k >= 1; --k) {
        vezerlotomb::kiurit(form, QStringLiteral("Ucc_mx"), k);
        vezerlotomb::kiurit(form, QStringLiteral("Labx"), k);
    }
    // Unloading index 0, the template, leaves it in place: the count stays 1 and Ucc_mx_0 is still
    // the same object.
    vezerlotomb::kiurit(form, QStringLiteral("Ucc_mx"), 0);
    EXPECT_EQ(vezerlotomb::darab(form, QStringLiteral("Ucc_mx")), 1);
    EXPECT_EQ(vezerlotomb::darab(form, QStringLiteral("Labx")), 1);
    EXPECT_EQ(mezo("Ucc_mx_0"), minta);
    // Loaded again after unloading.
    EXPECT_NO_THROW(vezerlotomb::betolt(form, QStringLiteral("Ucc_mx"), 1));
}

TEST_F(VidrolTorzsFormTest, MovementPropertyIsAStoredText)
{
    // QObject::setProperty returns true only for a declared Q_PROPERTY, so this shows Mozgasnem is
    // declared and not a dynamic property.
    EXPECT_TRUE(form->setProperty("Mozgasnem", QStringLiteral("50")));
    EXPECT_EQ(form->property("Mozgasnem").toString(), QStringLiteral("50"));
}

TEST_F(VidrolTorzsFormTest, ResizeKeepsTheTabControlInsideTheForm)
{
    // Shown first so the form's resize handling has run before the sizes are compared.
    form->show();
    EXPECT_EQ(form->SSTab1->width(), form->width() - ui::twipsToPixelsX(60));
    EXPECT_EQ(form->SSTab1->height(), form->height() - form->SSTab1->y() - ui::twipsToPixelsY(30));
    // After a resize to 12000 by 6000 twips and event processing, the same margins must hold, so
    // the tab control is resized along with the form.
    form->resize(ui::twipsToPixelsX(12000), ui::twipsToPixelsY(6000));
    QApplication::processEvents();
    EXPECT_EQ(form->SSTab1->width(), form->width() - ui::twipsToPixelsX(60));
    EXPECT_EQ(form->SSTab1->height(), form->height() - form->SSTab1->y() - ui::twipsToPixelsY(30));
}

// As the main window opens it: Show("Vidroltorzs", "", "show", 1) finds the
// registered form in any case and shows it modally.
TEST(VidrolTorzsOpening, MainWindowsCallShowsTheFormModally)
{
    // Collects message boxes; at the end none may have been shown.
    ui::ScriptedResponder boxes;
    Vidroldll lib;
    QString cim;
    bool modalis = false;
    // Show does not return while the form is modal, so every 20 ms the timer reads the active
    // modal widget from inside that loop and closes it, which lets Show return.
    QTimer zaro;
    QObject::connect(&zaro, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            cim = m->windowTitle();
            modalis = m->isModal() && m->objectName() == QLatin1String("VidrolTorzs");
            m->close();
        }
    });
    zaro.start(20);
    QVariant mit = QStringLiteral("show");
    // "Vidroltorzs" differs in case from the object name "VidrolTorzs", and hasForm is later asked
    // in capitals, so both lookups ignore case.
    EXPECT_TRUE(lib.Show(QStringLiteral("Vidroltorzs"), QString(), &mit, 1));
    // Stopped so that it cannot fire during later tests.
    zaro.stop();
    EXPECT_EQ(cim, QStringLiteral("Vidrol eszközök állományváltozásai"));
    EXPECT_TRUE(modalis);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(vidrol::hasForm(QStringLiteral("VIDROLTORZS")));
}
