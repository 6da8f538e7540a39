/*
 * Drives the grid editor Toltx against a real FlexGrid held by GridHost. The tests cover
 * attaching, column descriptions, row marking, cursor movement and its colours, edit start and
 * stored column widths. Most tests use ToltxFixture, which builds the host, a fresh Toltx and a
 * ScriptedResponder that records message boxes instead of showing them. attach() must run before
 * columns are described, because the descriptions are sized from the attached grid. KurzorFixture
 * adds a started editing session with a set pattern of locked and editable columns, and ToltxProba
 * reads and sets internal cursor state; tests that change the default locale reset it to C through
 * LocaleGuard.
 */
#include "GridHost.h"

#include "asset_library/grid_editor/Tolt_api.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Members.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QLocale>
#include <QStyle>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using flexgrid::rgb;

namespace {

// Expected highlight colours as the colour tests assert them: cyan for the current row's cells,
// azure for the current cell, teal for drill-down columns and white for a row the highlight has
// left.
constexpr quint32 kCyan = rgb(170, 255, 255);
constexpr quint32 kAzure = rgb(0, 187, 255);
constexpr quint32 kTeal = rgb(0, 204, 204);
constexpr quint32 kWhite = rgb(255, 255, 255);

// Sets the default QLocale for one scope; the destructor always resets it to QLocale::c() rather
// than to the previous default, so guards must not be nested.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

// t is declared after host, so it is destroyed first and its destructor still finds the grid,
// which the width-saving tests rely on.
struct ToltxFixture : ::testing::Test {
    GridHost host;
    std::unique_ptr<Toltx> t = std::make_unique<Toltx>();
    ui::ScriptedResponder boxes;
    flexgrid::FlexGrid& g() { return *host.grid; }

    // Wires t to the host form, its grid and its input field; setA_GridRef also rebuilds the
    // column descriptions to the grid's column count.
    void attach()
    {
        t->HivoForm = &host;
        t->setA_GridRef(host.grid);
        t->setA_UcMezoRef(host.mezo);
    }
    // Columns 0..n-1 described as text columns, editable where marked.
    void describe(const QList<bool>& editable)
    {
        for (int c = 0; c < editable.size(); ++c)
            t->OszlopLeiras(qint16(c), editable[c] ? -1 : 0, 0, QStringLiteral("s"), 10, 0, QString(),
                            QStringLiteral("F%1").arg(c));
    }
};

// ---- creation, attaching, release ----

TEST(ToltxLocale, CharactersFromTheLocale)
{
    struct Case {
        QLocale locale;
        QString decimal;
        QString group;
    };
    // A German locale with OmitGroupSeparator must yield an empty group character, so ezresKar
    // follows the number options and not only the language.
    QLocale noGroup(QLocale::German, QLocale::Germany);
    noGroup.setNumberOptions(QLocale::OmitGroupSeparator);
    const QList<Case> cases = {
        {QLocale(QLocale::Hungarian, QLocale::Hungary), ",", QLocale(QLocale::Hungarian).groupSeparator()},
        {QLocale(QLocale::English, QLocale::UnitedStates), ".", ","},
        {QLocale(QLocale::German, QLocale::Germany), ",", "."},
        {noGroup, ",", ""},
    };
    for (const Case& c : cases) {
        LocaleGuard lg(c.locale);
        Toltx a, b;
        EXPECT_EQ(a.tizedesKar(), c.decimal) << c.locale.name().toStdString();
        EXPECT_EQ(a.ezresKar(), c.group) << c.locale.name().toStdString();
        EXPECT_EQ(b.ezresKar(), a.ezresKar());
    }
}

TEST_F(ToltxFixture, AttachingHidesUndescribedColumnsAndStopsRepainting)
{
    // Column 0 is fixed with width 700; attaching leaves it and its undefined description alone,
    // while every other column gets -1 in entry 0 and width 0 until it is described.
    host.fill(4, 5, 1, 1);
    g().setColWidth(0, 700);
    attach();
    EXPECT_FALSE(g().Redraw());
    EXPECT_EQ(g().ColWidth(0), 700);
    EXPECT_FALSE(t->oszlopLeirok()[0][0].isValid());
    for (int c = 1; c < 5; ++c) {
        EXPECT_EQ(t->oszlopLeirok()[c][0].toInt(), -1);
        EXPECT_EQ(g().ColWidth(c), 0);
    }
    EXPECT_EQ(t->maxoszleiro, 0);
    EXPECT_EQ(t->Gridmagassag, float(g().Height()));

    describe({false, true, true, false, true});
    EXPECT_EQ(t->maxoszleiro, 5);
    // Reattaching to a three-column grid rebuilds the descriptions at that size and resets
    // maxoszleiro.
    flexgrid::FlexGrid other;
    other.setCols(3);
    t->setA_GridRef(&other);
    EXPECT_EQ(t->oszlopLeirok().size(), 3);
    EXPECT_EQ(t->maxoszleiro, 0);
    // A null passed to setA_GridRef is ignored and keeps the old grid, while setA_Grid(nullptr)
    // throws and still clears it.
    t->setA_GridRef(nullptr);
    EXPECT_EQ(t->A_Grid(), &other);
    EXPECT_THROW(t->setA_Grid(nullptr), std::exception);
    EXPECT_EQ(t->A_Grid(), nullptr);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ToltxFixture, AnObjectOfAnotherKindGetsTheCriticalBox)
{
    // Any QObject that is not a FlexGrid gives exactly one Critical box with this text and leaves
    // no grid attached.
    attach();
    QObject notAGrid;
    t->setA_GridRef(&notAGrid);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "Típuseltérés\n13");
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(t->A_Grid(), nullptr);
}

TEST_F(ToltxFixture, AttachingTheInputFieldHidesBothEditors)
{
    host.show();
    host.mezo->show();
    host.combo->show();
    // The combo box is shown again after it is attached, so the check below proves that
    // setA_UcMezo hides it too.
    t->setA_ComboMezo(host.combo);
    host.combo->show();
    t->setA_UcMezo(host.mezo);
    EXPECT_FALSE(host.mezo->isVisible());
    EXPECT_FALSE(host.combo->isVisible());
    Toltx lone;
    host.mezo->show();
    // Without a combo box attached, setA_UcMezo still hides the input field.
    lone.setA_UcMezo(host.mezo);   // no combo box attached
    EXPECT_FALSE(host.mezo->isVisible());
}

TEST_F(ToltxFixture, EgymasAlattiKitoltesAsksTheHost)
{
    t->setEgymasAlattiKitoltes(true);
    EXPECT_TRUE(t->EgymasAlattiKitoltes());
    // The handler gets the new value, the old value and a reference flag, and clearing the flag
    // vetoes the change. The reference works only because the connection is direct, since both
    // objects live on this thread.
    QObject::connect(t.get(), &Toltx::EgymasAlattValtozas, [](bool mire, bool mirol, bool& mehet) {
        EXPECT_FALSE(mire);
        EXPECT_TRUE(mirol);
        mehet = false;
    });
    t->setEgymasAlattiKitoltes(false);
    EXPECT_TRUE(t->EgymasAlattiKitoltes());
}

TEST(ToltxHelpers, ComparisonsLeadingNumbersAndScrollBars)
{
    // Mixed int and double arguments give a double even when the values are equal; strings compare
    // as text.
    EXPECT_EQ(Toltx::NagyobbErtek(150, 150.0).typeId(), QMetaType::Double);
    EXPECT_EQ(Toltx::NagyobbErtek(2500, 150).toInt(), 2500);
    EXPECT_EQ(Toltx::KisebbErtek(3, 80).toInt(), 3);
    EXPECT_EQ(Toltx::NagyobbErtek(QStringLiteral("b"), QStringLiteral("a")).toString(), "b");
    // KezdoSzam reads only the leading number. Leading blanks are skipped and an exponent counts,
    // so -3.5e1x gives -35; the blank in "1 2" ends the number, and text with no leading number,
    // or empty text, gives 0.
    const QList<QPair<QString, double>> numbers = {
        {"2.5", 2.5}, {"  12abc", 12}, {"abc", 0}, {"-3.5e1x", -35}, {"", 0}, {"1 2", 1}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(Toltx::KezdoSzam(text), value) << text.toStdString();
    // Each scroll bar size is the style's scroll bar extent in pixels, converted to twips and
    // rounded to the nearest integer.
    const int ext = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(Tolt_api::GorditoSzelesseg(), long(std::nearbyint(ui::twipsPerPixelX() * ext)));
    EXPECT_EQ(Tolt_api::GorditoMagassag(), long(std::nearbyint(ui::twipsPerPixelY() * ext)));
}

TEST(ToltxRelease, WithoutAGridNothingHappens)
{
    // Destroying a Toltx that never had a grid must raise no message box, for instance from the
    // width saving done on release.
    ui::ScriptedResponder boxes;
    { Toltx t; }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// ---- column descriptions ----

TEST_F(ToltxFixture, DescribingSetsWidthAlignmentAndHeader)
{
    // Three rows, two of them fixed header rows, so the two parts of Fej;Alsó land in rows 0 and
    // 1.
    host.fill(3, 10, 2, 0);
    attach();
    struct Case {
        int col;
        QString tipus;
        int hossz, tizedes;
        int width, align;
    };
    // The expected widths fit 120 twips per character of length plus 120, with lengths above 30
    // counted as 30: 9 gives 1200, 20 gives 2520 and 50 gives 3720. Types n and N get alignment 7
    // and the others 1.
    const QList<Case> cases = {
        {4, "s", 50, 30, 3720, 1}, {3, "n", 9, 0, 1200, 7}, {5, "S", 50, 30, 3720, 1},
        {6, "N", 9, 2, 1200, 7},   {7, "d", 8, 5, 1080, 1}, {2, "s", 20, 0, 2520, 1},
    };
    for (const Case& c : cases) {
        t->OszlopLeiras(qint16(c.col), -1, 0, c.tipus, qint16(c.hossz), qint16(c.tizedes), QString(),
                        QStringLiteral("Fej;Alsó"));
        EXPECT_EQ(g().ColWidth(c.col), c.width) << c.col;
        EXPECT_EQ(g().ColAlignment(c.col), c.align) << c.col;
        EXPECT_EQ(g().ColAlignmentFixed(c.col), c.align) << c.col;
    }
    EXPECT_EQ(g().TextMatrix(0, 4), "Fej");
    EXPECT_EQ(g().TextMatrix(1, 4), "Alsó");
    // Entry 7 keeps the raw header text, with the separator included.
    EXPECT_EQ(t->oszlopLeirok()[4][7].toString(), "Fej;Alsó");
    // maxoszleiro is one past the highest described column, which is 7 here.
    EXPECT_EQ(t->maxoszleiro, 8);
    // ElsoEditoszlop stays at 4, the first column described as editable, even though 2 and 3 were
    // described as editable later.
    EXPECT_EQ(t->ElsoEditoszlop, 4);
    // Re-describing column 0 as locked clears ElsoEditoszlop to -1, and an empty header empties
    // the header cell.
    t->OszlopLeiras(0, 0, 0, "s", 5, 0, QString(), QString());
    EXPECT_EQ(t->ElsoEditoszlop, -1);
    EXPECT_EQ(g().TextMatrix(0, 0), "");
    t->OszlopLeiras(8, 0, 0, "n", 10, 0, QString(), QStringLiteral("Azonosító"));
    EXPECT_EQ(t->maxoszleiro, 9);
    EXPECT_EQ(t->ElsoEditoszlop, -1);
    // Column 10 is past the last of the ten columns, so describing it throws.
    EXPECT_THROW(t->OszlopLeiras(10, 0, 0, "s", 1, 0), std::exception);
}

TEST_F(ToltxFixture, HeaderPartsAcrossFixedRows)
{
    // With one fixed row only the first header part is written and row 1 keeps its data text; with
    // three, row 1 gets the second part and row 2 is blanked.
    for (int fixedRows : {1, 3}) {
        host.fill(4, 3, fixedRows, 0);
        attach();
        t->OszlopLeiras(1, 0, 0, "s", 5, 0, QString(), QStringLiteral("Bruttó;érték"));
        EXPECT_EQ(g().TextMatrix(0, 1), "Bruttó");
        if (fixedRows == 3) {
            EXPECT_EQ(g().TextMatrix(1, 1), "érték");
            EXPECT_EQ(g().TextMatrix(2, 1), "");
        } else {
            EXPECT_EQ(g().TextMatrix(1, 1), "1,1");
        }
    }
}

TEST_F(ToltxFixture, ChangingADescriptionByItsHeader)
{
    host.fill(3, 4);
    attach();
    describe({true, false, false, false});
    t->OszlopLeiras(2, 0, 0, "s", 10, 0, "", "Arány", "  #0.0 ");
    // Passing -1 for both flags sets entries 1 and 2 to -1; type n with length 6 gives width 840
    // and alignment 7.
    t->OszlopLeiroModositas("Arány", -1, -1, "n", 6, 2, "", "Arány", " #0.00 ", "#0.00");
    const auto& l = t->oszlopLeirok()[2];
    EXPECT_EQ(l[1].toInt(), -1);
    EXPECT_EQ(l[2].toInt(), -1);
    EXPECT_EQ(g().ColWidth(2), 840);
    EXPECT_EQ(g().ColAlignment(2), 7);
    EXPECT_EQ(l[8].toString(), "#0.00");
    // An empty type and -1 decimals leave the earlier type n and 2 decimals in place.
    t->OszlopLeiroModositas("Arány", -1, 0, "", 0, -1);
    EXPECT_EQ(t->oszlopLeirok()[2][5].toInt(), 2);
    EXPECT_EQ(t->oszlopLeirok()[2][3].toString(), "n");
    // The first editable column and an unknown header are left alone.
    t->OszlopLeiroModositas("F0", 0, 0, "n", 3);
    EXPECT_EQ(t->oszlopLeirok()[0][1].toInt(), -1);
    t->OszlopLeiroModositas("nincs ilyen", 0, 0, "n", 3);
    // OszKereso matches headers case-sensitively and returns -1 when none matches.
    EXPECT_EQ(t->OszKereso("F1"), 1);
    EXPECT_EQ(t->OszKereso("f1"), -1);
    EXPECT_EQ(t->OszKereso("Arány"), 2);
}

TEST_F(ToltxFixture, CompletingTheDescriptionsLikeTheLastOne)
{
    host.fill(3, 6);
    attach();
    // With no description yet, completing shows one HIBA! box and describes nothing.
    t->OszlopLeirasKiegeszito();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "HIBA!");
    EXPECT_EQ(t->maxoszleiro, 0);
    for (int c = 0; c < 6; ++c)
        g().setTextMatrix(0, c, QStringLiteral("H%1").arg(c));
    // Columns 3 to 5 are then completed from column 2, the last one described: they take its type
    // and entry 9, keep their own header text and get its width of 960 for length 7.
    t->OszlopLeiras(0, 0, 0, "s", 3, 0, "", "H0");
    t->OszlopLeiras(1, 0, 0, "s", 3, 0, "", "H1");
    t->OszlopLeiras(2, -1, 0, "n", 7, 2, "", "H2", "#0.00", "#0.00");
    t->OszlopLeirasKiegeszito();
    for (int c = 3; c < 6; ++c) {
        EXPECT_EQ(t->oszlopLeirok()[c][3].toString(), "n");
        EXPECT_EQ(t->oszlopLeirok()[c][9].toString(), "#0.00");
        EXPECT_EQ(g().TextMatrix(0, c), QStringLiteral("H%1").arg(c));
        EXPECT_EQ(g().ColWidth(c), 960);
    }
    EXPECT_EQ(t->maxoszleiro, 5);
}

// ---- row marking ----

TEST_F(ToltxFixture, MarkingRows)
{
    host.fill(10, 3, 1, 1);
    attach();
    // The cursor is placed here so the test can check that marking does not move it.
    g().setRow(5);
    g().setCol(2);
    // The bounds are given in reverse and still mark rows 3 to 7; marking makes column 0 bold and
    // gives the row's cells the mark colour.
    t->Sorok_Kijelolese(7, 3, true, 255);
    for (int r = 1; r < 10; ++r)
        EXPECT_EQ(t->KijeloltSor_e(r, true, true, 255), r >= 3 && r <= 7) << r;
    EXPECT_EQ(g().Row(), 5);
    EXPECT_EQ(g().Col(), 2);
    EXPECT_TRUE(g().cellFontBold(4, 0));
    EXPECT_EQ(g().cellForeColor(4, 2), 255u);

    struct Step {
        quint32 colour;
        bool storno;
        bool markedRed, markedBlue;
    };
    const QList<Step> steps = {
        {255, true, false, false},          // red twice toggles back
        {255, true, true, false},
        {255u * 65536, true, false, true},  // red then blue: blue
        {255u * 65536, false, false, true}, // no toggle: unchanged
    };
    for (const Step& s : steps) {
        // Each step marks row 5 with the given storno flag and checks both colours against the
        // state left by the previous steps.
        t->Sorok_Kijelolese(5, 5, true, qint32(s.colour), s.storno);
        EXPECT_EQ(t->KijeloltSor_e(5, false, true, 255), s.markedRed);
        EXPECT_EQ(t->KijeloltSor_e(5, false, true, 255 * 65536), s.markedBlue);
    }
    // The header rows are never marked; past the last row it stops there.
    t->Sorok_Kijelolese(0, 20, true, 0);
    EXPECT_FALSE(g().cellFontBold(0, 1));
    EXPECT_TRUE(t->KijeloltSor_e(9));
    EXPECT_FALSE(t->KijeloltSor_e(20));
    // Clamping to the last row still leaves the cursor where it was.
    EXPECT_EQ(g().Row(), 5);
    t->SorkijelolesMegszuntetese();
    for (int r = 1; r < 10; ++r)
        EXPECT_FALSE(g().cellFontBold(r, 1));
    // Judged by column 0 alone.
    g().setCellFontBold(2, 0, true);
    g().setCellForeColor(2, 0, 0);
    EXPECT_TRUE(t->KijeloltSor_e(2));
    // Marking also leaves repainting switched back on.
    EXPECT_TRUE(g().Redraw());
}

// ---- cursor and colours ----

struct KurzorFixture : ToltxFixture {
    void SetUp() override
    {
        // Five rows and eight columns with one fixed row and one fixed column; EditKezd(false,
        // false) starts editing and greys the locked columns.
        host.fill(5, 8, 1, 1);
        host.show();
        attach();
        // Column 1 is the first editable; 3 and 4 locked; 6 locked; 7 last editable.
        describe({false, true, true, false, false, true, false, true});
        t->EditKezd(false, false);
    }
    void userMoveTo(int c)
    {
        // Records the column the move starts from, as a user move would, then runs the row/column
        // change handler that corrects the cursor.
        ToltxProba::setElozoOszlop(*t, qint16(g().Col()));
        g().setCol(c);
        t->Grdx_RowColChange();
    }
};

TEST_F(KurzorFixture, LockedColumnsArePassed)
{
    // Column 1 is the first editable column and 7 the last, matching the described pattern.
    EXPECT_EQ(t->ElsoEditoszlop, 1);
    EXPECT_EQ(t->UtsoEngOsz, 7);
    g().setCol(2);
    ToltxProba::setElozoOszlop(*t, 2);
    // Moving right onto locked column 3 passes 3 and 4 and stops on 5; moving left from 5 onto 4
    // passes back to 2.
    userMoveTo(3);
    EXPECT_EQ(g().Col(), 5);
    userMoveTo(4);
    EXPECT_EQ(g().Col(), 2);
    g().setCol(1);
    ToltxProba::setElozoOszlop(*t, 1);
    // Moving left onto a locked column next to the first editable ends on it.
    t->OszlopLeiras(2, 0, 0, "s", 10, 0, "", "F2");
    g().setCol(3);
    ToltxProba::setElozoOszlop(*t, 5);
    t->Grdx_RowColChange();
    EXPECT_EQ(g().Col(), 1);
    // Every data cell of a locked column is grey; the highlight leaves them.
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(g().cellBackColor(r, 3), flexgrid::kLight3D);
}

TEST_F(KurzorFixture, ASkipWhoseBoundIsLockedStaysWhereTheMoveBegan)
{
    // With the right bound itself locked there is no editable target past 6, so the cursor returns
    // to the column the move started from.
    t->UtsoEngOsz = 6;   // locked itself
    g().setCol(5);
    ToltxProba::setElozoOszlop(*t, 5);
    userMoveTo(6);
    EXPECT_EQ(g().Col(), 5);
}

TEST_F(KurzorFixture, HighlightColours)
{
    g().setRow(2);
    g().setCol(2);
    // On row 2, column 2, the row's editable cells turn cyan and the cell azure, locked cells stay
    // grey and the fixed column keeps the fixed colour.
    t->Sorszinezes();
    EXPECT_EQ(g().cellBackColor(2, 1), kCyan);
    EXPECT_EQ(g().cellBackColor(2, 2), kAzure);
    EXPECT_EQ(g().cellBackColor(2, 3), flexgrid::kLight3D);
    EXPECT_EQ(g().cellBackColor(2, 0), g().BackColorFixed());
    // The search form calls it by name without an argument.
    g().setRow(3);
    // Called by name, the previous row 2 is painted white and row 3 is highlighted.
    ui::invokeMember(t.get(), QStringLiteral("SORSZINEZES"));
    EXPECT_EQ(g().cellBackColor(2, 1), kWhite);
    EXPECT_EQ(g().cellBackColor(3, 2), kAzure);
    // csakfeher clears and paints nothing.
    g().setRow(4);
    // ElozoSor still becomes 4 although nothing is painted.
    t->Sorszinezes(true);
    EXPECT_EQ(g().cellBackColor(3, 2), kWhite);
    EXPECT_EQ(g().cellBackColor(4, 2), g().BackColor());
    EXPECT_EQ(ToltxProba::ElozoSor(*t), 4);
    // On a fixed column the highlight moves the cursor to the first other column.
    g().setCol(0);
    t->Sorszinezes();
    EXPECT_EQ(g().Col(), 1);
    EXPECT_EQ(g().cellBackColor(4, 1), kAzure);
}

TEST_F(KurzorFixture, DrillDownColumnsAreTeal)
{
    // The cases fit a lookup of the header followed by ';' in KibontString: "Érték;" and "ték;"
    // occur in it, "Ért;" does not.
    t->KibontString = QStringLiteral("Érték;Bruttó;");
    struct Case {
        QString header;
        quint32 colour;
    };
    for (const Case& c : QList<Case>{{"Érték", kTeal}, {"ték", kTeal}, {"Ért", kAzure}}) {
        g().setTextMatrix(0, 5, c.header);
        g().setRow(2);
        g().setCol(5);
        t->Sorszinezes();
        EXPECT_EQ(g().cellBackColor(2, 5), c.colour) << c.header.toStdString();
    }
    t->KibontString.clear();
    // With KibontString empty, a description whose fourteenth argument is " proc " also makes the
    // column teal.
    t->OszlopLeiras(5, -1, 0, "s", 10, 0, "", "X", "", "", "", "", "", " proc ");
    t->Sorszinezes();
    EXPECT_EQ(g().cellBackColor(2, 5), kTeal);
}

TEST_F(KurzorFixture, WithoutGreyingHiddenColumnsAreStillSkipped)
{
    // With greying off, the locked column 4 is a valid landing place and only the zero-width
    // column 3 is passed; the locked column 6 takes the row colour instead of grey.
    t->KellSzinezniaTiltottOszt = false;
    g().setColWidth(3, 0);
    g().setCol(2);
    ToltxProba::setElozoOszlop(*t, 2);
    userMoveTo(3);
    EXPECT_EQ(g().Col(), 4);
    EXPECT_EQ(g().cellBackColor(g().Row(), 6), kCyan);
}

TEST_F(KurzorFixture, MovingOnAfterAnAcceptedValue)
{
    // raised counts UjsorBevive signals, and answer is written into the handler's reference flag.
    int raised = 0;
    bool answer = false;
    QObject::connect(t.get(), &Toltx::UjsorBevive, [&](bool& nem) {
        ++raised;
        nem = answer;
    });
    g().setRow(4);
    g().setCol(7);
    // From the last editable column on the last row the signal is raised once. With the flag false
    // a row is appended and the cursor goes to that row's first editable column, where the locked
    // cells are already grey.
    ToltxProba::KovetkezoCella(*t, 7);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(g().Rows(), 6);
    EXPECT_EQ(g().Row(), 5);
    EXPECT_EQ(g().Col(), 1);
    EXPECT_EQ(g().cellBackColor(5, 3), flexgrid::kLight3D);
    // With the flag true a row is still appended, but the cursor stays on row 5 and returns to
    // column 1.
    answer = true;
    g().setCol(7);
    ToltxProba::KovetkezoCella(*t, 7);
    EXPECT_EQ(g().Rows(), 7);
    EXPECT_EQ(g().Row(), 5);
    EXPECT_EQ(g().Col(), 1);
    // With LehetUjsor false no row is added; the cursor stays on row 6 and wraps to column 1.
    t->LehetUjsor = false;
    g().setRow(6);
    g().setCol(7);
    ToltxProba::KovetkezoCella(*t, 7);
    EXPECT_EQ(g().Rows(), 7);
    EXPECT_EQ(g().Row(), 6);
    EXPECT_EQ(g().Col(), 1);
    // Within the row: the next candidate; a narrow column only when allowed.
    g().setColWidth(2, 15);
    g().setCol(1);
    ToltxProba::KovetkezoCella(*t, 1);
    EXPECT_EQ(g().Col(), 2);
    // With LehetBevmezotAtugrani set, the 15-twip column 2 is passed along with locked columns 3
    // and 4, landing on 5.
    t->LehetBevmezotAtugrani = true;
    g().setCol(1);
    ToltxProba::KovetkezoCella(*t, 1);
    EXPECT_EQ(g().Col(), 5);
}

TEST_F(KurzorFixture, FillingDownwards)
{
    // With EgymasAlattiKitoltes on, the next cell is the one below in the same column.
    t->setEgymasAlattiKitoltes(true);
    g().setRow(1);
    g().setCol(2);
    ToltxProba::KovetkezoCella(*t, 2);
    EXPECT_EQ(g().Row(), 2);
    EXPECT_EQ(g().Col(), 2);
    g().setRow(3);
    ToltxProba::KovetkezoCella(*t, 2);
    EXPECT_EQ(g().Row(), 3);   // never onto the last row
    // Without LehetUjsor no move down is made, even from row 1.
    t->LehetUjsor = false;
    g().setRow(1);
    ToltxProba::KovetkezoCella(*t, 2);
    EXPECT_EQ(g().Row(), 1);
}

TEST_F(KurzorFixture, HeaderColoursAndFixSorSzin)
{
    // FejlecSzinezes(true) paints the header cells button-shadow with white text; false brings
    // back the fixed back colour and a zero text colour.
    ToltxProba::FejlecSzinezes(*t, true);
    EXPECT_EQ(g().cellBackColor(0, 0), flexgrid::kButtonShadow);
    EXPECT_EQ(g().ForeColorFixed(), kWhite);
    t->setFixSorSzin(qint32(rgb(1, 2, 3)));
    EXPECT_EQ(t->FixSorSzin(), qint32(rgb(1, 2, 3)));
    ToltxProba::FejlecSzinezes(*t, false);
    EXPECT_EQ(g().cellBackColor(0, 5), g().BackColorFixed());
    EXPECT_EQ(g().ForeColorFixed(), 0u);
    // A Toltx with no grid reports FixSorSzin as 0.
    Toltx none;
    EXPECT_EQ(none.FixSorSzin(), 0);
}

TEST_F(KurzorFixture, UserArrowsPassTheLockedColumnsAndMarksSurvive)
{
    // Row 2 is marked red without toggling, then the highlight is placed on row 1, column 2.
    t->Sorok_Kijelolese(2, 2, true, 255, false);
    g().setFocus();
    g().setRow(1);
    g().setCol(2);
    t->Sorszinezes();
    // EsemenyFuthat is set so that Toltx reacts to the real arrow key presses sent to the grid.
    t->EsemenyFuthat = true;
    QTest::keyClick(host.grid, Qt::Key_Right);
    EXPECT_EQ(g().Col(), 5);
    QTest::keyClick(host.grid, Qt::Key_Down);
    EXPECT_EQ(g().Row(), 2);
    // On the marked row the highlight background and the mark's text colour exist together.
    EXPECT_EQ(g().cellBackColor(2, 5), kAzure);
    EXPECT_EQ(g().cellForeColor(2, 5), 255u);
    EXPECT_EQ(t->KijeloltSor_e(2, true, true, 255), true);
    // Leaving the row paints it white but keeps the mark colour.
    QTest::keyClick(host.grid, Qt::Key_Down);
    EXPECT_EQ(g().cellForeColor(2, 5), 255u);
    EXPECT_EQ(g().cellBackColor(2, 5), kWhite);
}

// ---- edit start ----

TEST_F(ToltxFixture, EditStartWithEveryColumnEditable)
{
    host.fill(4, 7);
    attach();
    describe({true, true, true, true, true, true, true});
    // With every column editable there is no grey anywhere, the cursor is at the first data cell
    // and repainting is back on.
    t->EditKezd();
    EXPECT_EQ(t->UtsoEngOsz, 6);
    EXPECT_EQ(t->ElsoEditoszlop, 0);
    EXPECT_EQ(g().Row(), 1);
    EXPECT_EQ(g().Col(), 0);
    EXPECT_TRUE(g().Redraw());
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_NE(g().cellBackColor(r, c), flexgrid::kLight3D);
}

TEST_F(ToltxFixture, EditStartGreysLockedColumnsOnlyWhenAsked)
{
    for (bool greying : {true, false}) {
        host.fill(4, 4);
        // A fresh Toltx for each round, so greying from the first round cannot carry over into the
        // second.
        t = std::make_unique<Toltx>();
        attach();
        t->KellSzinezniaTiltottOszt = greying;
        describe({true, true, false, true});
        t->EditKezd(false, false);
        for (int r = 2; r < 4; ++r)
            EXPECT_EQ(g().cellBackColor(r, 2) == flexgrid::kLight3D, greying) << r;
    }
}

TEST_F(ToltxFixture, EditStartOnAHeaderOnlyGrid)
{
    host.fill(1, 3);
    attach();
    describe({true, true, false});
    // With only a header row, UtsoEngOsz stays 0 and repainting is still restored.
    t->EditKezd();
    EXPECT_EQ(t->UtsoEngOsz, 0);
    EXPECT_EQ(g().styledCellCount(), 1);   // the sorted column's bold header
    EXPECT_TRUE(g().Redraw());
}

TEST_F(ToltxFixture, RowNumbersAndGroups)
{
    host.fill(5, 3, 1, 1);
    attach();
    t->VanSorszamozas = true;
    describe({false, true, true});
    // VanSorszamozas writes 1-based data row numbers into column 0.
    t->EditKezd();
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(g().TextMatrix(r, 0), QString::number(r));
    host.fill(5, 3, 1, 1);
    // Rows 2 and 3 get an empty column 0; with Vanalabontas those rows are hidden at height 0, and
    // the rows that keep text show [+].
    g().setTextMatrix(2, 0, "");
    g().setTextMatrix(3, 0, "");
    t = std::make_unique<Toltx>();
    attach();
    t->VanSorszamozas = true;
    t->Vanalabontas = true;
    describe({false, true, true});
    t->EditKezd();
    const QStringList marks = {"[+]", "", "", "[+]"};
    for (int r = 1; r < 5; ++r) {
        EXPECT_EQ(g().TextMatrix(r, 0), marks[r - 1]);
        EXPECT_EQ(g().RowHeight(r) == 0, marks[r - 1].isEmpty());
    }
}

TEST_F(ToltxFixture, ReformattingNumbers)
{
    LocaleGuard lg(QLocale(QLocale::French, QLocale::France));   // blank groups, comma decimals
    host.fill(4, 3);
    t = std::make_unique<Toltx>();
    attach();
    g().setTextMatrix(1, 1, "1234.4");
    g().setTextMatrix(2, 1, "");
    g().setTextMatrix(1, 2, "1234.4");
    // Column 0 uses the defaults for the trailing arguments.
    t->OszlopLeiras(0, -1, 0, "s", 5, 0);
    t->OszlopLeiras(1, 0, 0, "n", 9, 0, "", "Érték", "#,0", "#,0");
    t->OszlopLeiras(2, 0, 0, "N", 9, 0, "", "Nagy", "#,0", "#,0");
    // EditKezd(true, ...) reformats the n column through its format in the current locale, so
    // 1234.4 gives 1, the group separator, then 234. Empty cells stay empty, and the N column is
    // left as it is.
    t->EditKezd(true, false);
    EXPECT_EQ(g().TextMatrix(1, 1), QStringLiteral("1") + QLocale().groupSeparator() + "234");
    EXPECT_EQ(g().TextMatrix(2, 1), "");
    EXPECT_EQ(g().TextMatrix(1, 2), "1234.4");
}

// A run of equal cells, a number after a text and a text after a number:
// each cell gets its own value's form.
TEST_F(ToltxFixture, ReformattingRepeatedValues)
{
    LocaleGuard lg(QLocale(QLocale::French, QLocale::France));
    const QString g3 = QLocale().groupSeparator();
    // Pairs of equal inputs, and type changes between neighbouring rows, check that no formatted
    // result is reused from the row before.
    const QStringList be = {"1234.4", "1234.4", "", "", "abc", "abc", "-7", "-7", "1234.4", "0"};
    const QStringList ki = {"1" + g3 + "234", "1" + g3 + "234", "", "", "abc", "abc", "-7", "-7", "1" + g3 + "234", "0"};
    host.fill(int(be.size()) + 1, 2);
    t = std::make_unique<Toltx>();
    attach();
    for (int r = 0; r < be.size(); ++r)
        g().setTextMatrix(r + 1, 1, be[r]);
    t->OszlopLeiras(0, -1, 0, "s", 5, 0);
    t->OszlopLeiras(1, 0, 0, "n", 9, 0, "", "Érték", "#,0", "#,0");
    t->EditKezd(true, false);
    for (int r = 0; r < be.size(); ++r)
        EXPECT_EQ(g().TextMatrix(r + 1, 1), ki[r]) << r;
}

TEST_F(ToltxFixture, SavedWidthsComeBackForTheSameFormGridAndTag)
{
    QTemporaryDir dir;
    // Widths are stored in a temporary folder, under the program name and section Gridek, with a
    // key of the form Ktgoszt.Grd2.<tag>.<column>.
    settings::setStoreFolder(dir.path());
    auto start = [&](const QString& tag) {
        // Resetting first makes the previous Toltx save its widths before the grid is refilled.
        t.reset();
        host.fill(3, 4);
        g().setTag(tag);
        t = std::make_unique<Toltx>();
        t->HivoProgramNev = QStringLiteral("Vidroldllproj");
        attach();
        describe({true, true, true, true});
        t->EditKezd();
    };
    start(QString());
    // The default width for length 10 is 1320.
    EXPECT_EQ(g().ColWidth(2), 1320);
    g().setColWidth(2, 2500);
    // A zero width is stored as 150 when the Toltx is released.
    g().setColWidth(3, 0);
    t.reset();
    EXPECT_EQ(settings::get("Vidroldllproj", "Gridek", "Ktgoszt.Grd2..2"), "2500");
    EXPECT_EQ(settings::get("Vidroldllproj", "Gridek", "Ktgoszt.Grd2..3"), "150");
    start(QString());
    EXPECT_EQ(g().ColWidth(2), 2500);
    EXPECT_EQ(g().ColWidth(3), 150);
    // Another tag reads other keys, so the default width comes back.
    start(QStringLiteral("masik"));
    EXPECT_EQ(g().ColWidth(2), 1320);
    t.reset();
    // A stored width that is not a number gives width 0.
    settings::save("Vidroldllproj", "Gridek", "Ktgoszt.Grd2.masik.1", "szöveg");
    start(QStringLiteral("masik"));
    EXPECT_EQ(g().ColWidth(1), 0);
    // Once the grid is gone nothing is saved.
    auto* lone = new flexgrid::FlexGrid(&host);
    lone->setObjectName("Grd9");
    t = std::make_unique<Toltx>();
    t->HivoProgramNev = QStringLiteral("Vidroldllproj");
    t->HivoForm = &host;
    t->setA_GridRef(lone);
    delete lone;
    t.reset();
    EXPECT_EQ(settings::get("Vidroldllproj", "Gridek", "Ktgoszt.Grd9..0", "-"), "-");
}

// Reloading with the widths the store holds leaves the store alone; a
// changed width is written. A hand-written comment shows whether the file
// was rewritten (the store drops comments when it writes).
TEST_F(ToltxFixture, WidthsAreWrittenOnlyWhenTheyChanged)
{
    QTemporaryDir dir;
    settings::setStoreFolder(dir.path());
    auto start = [&] {
        t.reset();
        host.fill(3, 4);
        t = std::make_unique<Toltx>();
        t->HivoProgramNev = QStringLiteral("Vidroldllproj");
        attach();
        describe({true, true, true, true});
        t->EditKezd();
    };
    const QString file = settings::storeFile(QStringLiteral("Vidroldllproj"));
    const auto readStore = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    start();
    t.reset();
    ASSERT_EQ(settings::get("Vidroldllproj", "Gridek", "Ktgoszt.Grd2..2"), "1320");
    {
        // The appended comment line marks the file: it survives a release with unchanged widths
        // and is gone after the release that writes 2500.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("; kezzel\n");
    }
    start();
    t.reset();
    EXPECT_TRUE(readStore().contains(QStringLiteral("; kezzel")));
    start();
    g().setColWidth(2, 2500);
    t.reset();
    EXPECT_EQ(settings::get("Vidroldllproj", "Gridek", "Ktgoszt.Grd2..2"), "2500");
    EXPECT_FALSE(readStore().contains(QStringLiteral("; kezzel")));
}

TEST_F(ToltxFixture, EditStartTwiceOpensTheGate)
{
    host.fill(3, 3);
    attach();
    describe({true, true, true});
    // EditKezd(true, true) opens the EsemenyFuthat gate and hides the input field. A second call
    // keeps the gate open, and sorting stays on column 0, whose header is the only bold one.
    t->EditKezd(true, true);
    EXPECT_TRUE(t->EsemenyFuthat);
    EXPECT_FALSE(host.mezo->isVisible());
    t->EditKezd(true, true);
    EXPECT_TRUE(t->EsemenyFuthat);
    EXPECT_EQ(ToltxProba::RendezettOszlop(*t), 0);
    EXPECT_TRUE(g().cellFontBold(0, 0));
    EXPECT_FALSE(g().cellFontBold(0, 1));
}

} // namespace
