/*
 * GUI tests of Toltx's cell editing, keys, sorting, search, row groups, lookups and SQL list
 * sources. Most run on a shown CheckingHost with a fresh Toltx attached to its widgets.
 * Szerkesztes builds the grid under a Hungarian locale and opens the editor through the probe's
 * MezoMegjelenites. Message boxes go to a ScriptedResponder that records them and can be given
 * answers. The lookup dialog and drill-down routine are replaced through their factories, which
 * the tests clear again. Rendezes adds column helpers, and ListaForras runs on both database
 * engines.
 */
#include "GridHost.h"

#include "EditMenu.h"

#include "asset_library/grid_editor/frmkereso.h"
#include "platform/ado/Connection.h"
#include "platform/components/Karbantartas.h"
#include "platform/rutinok/Rutinok.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"
#include "TestDb.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <functional>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Declared first in Szerkesztes, so the locale is set before the host and controller are built and
// restored only after they are destroyed.
struct HuLocale {
    HuLocale() { QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary)); }
    ~HuLocale() { QLocale::setDefault(QLocale::c()); }
};

// A 1 + 3 row grid with columns F0..F(n-1), every one editable text.
struct Szerkesztes : ::testing::Test {
    // Members are constructed in declaration order, which keeps the locale ahead of the host.
    HuLocale hu;
    CheckingHost host;
    // Held by unique_ptr so the search test can release the controller mid-test and check that the
    // search form closes.
    std::unique_ptr<Toltx> t = std::make_unique<Toltx>();
    ui::ScriptedResponder boxes;
    flexgrid::FlexGrid& g() { return *host.grid; }
    trusol::uctlTrusol& uc() { return *host.mezo; }

    // Attaches every widget, gives each column an editable text descriptor of length 10 captioned
    // F0, F1 and so on, then shows, activates and focuses. Key events in later tests need the
    // active window; the ASSERT aborts the test if activation times out.
    void build(int cols = 4, int rows = 4)
    {
        host.fill(rows, cols, 1, 0);
        t->HivoForm = &host;
        t->setA_GridRef(host.grid);
        t->setA_UcMezoRef(host.mezo);
        t->setA_ComboMezoRef(host.combo);
        t->Lbker = host.kereso;
        for (int c = 0; c < cols; ++c)
            t->OszlopLeiras(qint16(c), -1, 0, QStringLiteral("s"), 10, 0, QString(), QStringLiteral("F%1").arg(c));
        // Set after the columns are described and before the window is shown.
        t->EsemenyFuthat = true;
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        g().setFocus();
        QApplication::processEvents();
    }
    // The editor counts as open on a cell when it is visible, the grid is on that row, and its x
    // equals the cell's left plus 25 twips converted to pixels.
    bool nyitva(int row, int col)
    {
        return uc().isVisible() && g().Row() == row && ui::twipsToPixelsX(g().Left() + g().ColPos(col) + 25) == uc().x();
    }
    // Moves the grid's current cell, then opens the editor with the probe's MezoMegjelenites call
    // instead of a key or click.
    void nyit(int row, int col)
    {
        g().setRow(row);
        g().setCol(col);
        qint16 c = qint16(col);
        ToltxProba::Megjelenites(*t, c);
    }
};

TEST_F(Szerkesztes, OpeningRefusalsAndPlacement)
{
    build(6);
    // With Modosithato off nothing opens, and the search field is also hidden and cleared.
    t->Modosithato = false;
    host.kereso->setText(QStringLiteral("x"));
    host.kereso->show();
    nyit(1, 2);
    EXPECT_FALSE(uc().isVisible());
    EXPECT_FALSE(host.kereso->isVisible());
    EXPECT_TRUE(host.kereso->text().isEmpty());
    t->Modosithato = true;

    // Placement over the cell, the description handed over.
    t->OszlopLeiras(2, -1, 0, QStringLiteral("n"), 7, 2, QString(), QStringLiteral("F2"), QString(),
                    QStringLiteral("#,0.00"));
    // Column 2 is now numeric, length 7, two decimals, format "#,0.00", and the editor must
    // receive exactly these.
    nyit(2, 2);
    ASSERT_TRUE(uc().isVisible());
    EXPECT_TRUE(uc().hasFocus());
    // The editor sits 35 twips below and 25 right of the cell's corner and is 15 narrower than the
    // column, each within 15 twips.
    EXPECT_NEAR(uc().Top(), g().Top() + g().RowPos(2) + 35, 15);
    EXPECT_NEAR(uc().Left(), g().Left() + g().ColPos(2) + 25, 15);
    EXPECT_NEAR(uc().Width(), g().ColWidth(2) - 15, 15);
    EXPECT_EQ(uc().u_tipus(), "n");
    EXPECT_EQ(uc().u_hossz(), 7);
    EXPECT_EQ(uc().u_kformat(), "#,0.00");
    EXPECT_EQ(uc().Text(), "2,2");

    // A refusing host keeps the preset for the next opening.
    bool tilt = true;
    // MezoFogMegjelenni reports the type and may veto. A veto keeps InputMezoErtek for the next
    // opening, which then uses it and clears it.
    QStringList tipusok;
    QObject::connect(t.get(), &Toltx::MezoFogMegjelenni, [&](const QString& tp, qint32, qint16, bool& mehet) {
        tipusok << tp;
        mehet = !tilt;
    });
    t->InputMezoErtek = QStringLiteral("elore");
    nyit(1, 1);
    EXPECT_FALSE(uc().isVisible());
    EXPECT_EQ(t->InputMezoErtek, "elore");
    tilt = false;
    nyit(1, 1);
    EXPECT_EQ(uc().Text(), "elore");
    EXPECT_TRUE(t->InputMezoErtek.isEmpty());
    EXPECT_EQ(tipusok, (QStringList{"s", "s"}));

    // The height is cut to whole rows, unless row 0 is hidden.
    t->Gridmagassag = 2000;
    // With Gridmagassag 2000 and a 300-twip row 0, the grid height is cut to 1800, six whole
    // 300-twip rows. When row 0 is hidden (height 0), the set height of 1500 is kept.
    g().setRowHeight(0, 300);
    nyit(1, 1);
    EXPECT_EQ(g().Height(), 1800);
    g().setRowHeight(0, 0);
    g().setHeight(1500);
    nyit(1, 1);
    EXPECT_EQ(g().Height(), 1500);
}

// Over a filled cell the editor opens with the text selected, so typing
// replaces it; the length cap holds as before. A preset is not selected.
TEST_F(Szerkesztes, TypingOverAFilledCellReplacesItsText)
{
    // The editor opens over a filled cell with its whole text selected.
    build(3);
    t->OszlopLeiras(1, -1, 0, QStringLiteral("n"), 6, 2, QString(), QStringLiteral("Arány"), QStringLiteral("#0.00"),
                    QStringLiteral("#0.00"));
    g().setTextMatrix(1, 1, QStringLiteral("87,50"));
    nyit(1, 1);
    ASSERT_TRUE(uc().hasFocus());
    EXPECT_EQ(uc().selectedText(), "87,50");
    QTest::keyClicks(&uc(), QStringLiteral("25"));
    EXPECT_EQ(uc().Text(), "25");
    // Length 6 caps the text: "25" plus "12345" keeps "251234".
    QTest::keyClicks(&uc(), QStringLiteral("12345"));
    EXPECT_EQ(uc().Text(), "251234");

    g().setTextMatrix(2, 1, QString());
    nyit(2, 1);
    QTest::keyClicks(&uc(), QStringLiteral("7"));
    EXPECT_EQ(uc().Text(), "7");

    // A preset opens unselected, so typing appends "2" to "1".
    t->InputMezoErtek = QStringLiteral("1");
    nyit(1, 1);
    EXPECT_FALSE(uc().hasSelectedText());
    QTest::keyClicks(&uc(), QStringLiteral("2"));
    EXPECT_EQ(uc().Text(), "12");
}

// A paste into the cell editor is typed over the cell's text, within the
// column's type, length and pattern: a number whole or not at all (the
// bell rings for one the column refuses), a text cut at the length. A drop
// is a paste too. Enter stores the value in the column's form.
TEST_F(Szerkesztes, APasteIsTypedIntoTheCell)
{
    // Counts bells by replacing the beeper for the test's scope, and restores it on exit.
    struct Csengo {
        int n = 0;
        Csengo() { ui::setBeeper([this] { ++n; }); }
        ~Csengo() { ui::setBeeper({}); }
    } csengo;
    build(3);
    t->OszlopLeiras(1, -1, 0, QStringLiteral("n"), 6, 2, QString(), QStringLiteral("Arány"), QStringLiteral("#0.00"),
                    QStringLiteral("#0.00"));
    t->OszlopLeiras(2, -1, 0, QStringLiteral("s"), 8, 0, QString(), QStringLiteral("Megnevezés"));
    g().setTextMatrix(1, 1, QStringLiteral("87,50"));
    nyit(1, 1);
    ASSERT_TRUE(uc().hasFocus());
    // "12,345 %" is refused whole, so the old text stays and the bell rings once.
    QApplication::clipboard()->setText(QStringLiteral("12,345 %\n"));
    QTest::keyClick(&uc(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(uc().Text(), "87,50");
    EXPECT_EQ(csengo.n, 1);
    // The grouping blank and trailing newline drop out, giving "1012,5", which Enter stores as
    // "1012,50" through "#0.00".
    QApplication::clipboard()->setText(QStringLiteral("1 012,5\n"));
    QTest::keyClick(&uc(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(uc().Text(), "1012,5");
    QTest::keyClick(&uc(), Qt::Key_Return);
    EXPECT_EQ(g().TextMatrix(1, 1), "1012,50");

    // Enter moves to column 2 and reopens the editor there later, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nyitva(1, 2); }, 5000));
    // Shift+Insert pastes too; the line break becomes a blank and length 8 cuts the rest, leaving
    // "Irodai s".
    QApplication::clipboard()->setText(QStringLiteral("Irodai\r\nszék, fekete"));
    QTest::keyClick(&uc(), Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(&uc(), Qt::Key_Return);
    EXPECT_EQ(g().TextMatrix(1, 2), "Irodai s");
    ASSERT_TRUE(QTest::qWaitFor([&] { return uc().isVisible(); }, 5000));

    // Dropped from another program into the open editor.
    nyit(2, 2);
    ASSERT_TRUE(nyitva(2, 2));
    uc().setText(QString());
    EXPECT_TRUE(testui::dropText(&uc(), QPoint(4, uc().height() / 2), QStringLiteral("Irodai\r\nszék, fekete")).taken);
    EXPECT_EQ(uc().Text(), "Irodai s");
    QTest::keyClick(&uc(), Qt::Key_Return);
    EXPECT_EQ(g().TextMatrix(2, 2), "Irodai s");
    ASSERT_TRUE(QTest::qWaitFor([&] { return uc().isVisible(); }, 5000));
    nyit(2, 1);
    ASSERT_TRUE(nyitva(2, 1));
    uc().setText(QStringLiteral("87,50"));
    // "12a 345,5x" is not a number, so the text stays and the bell count reaches 2.
    testui::dropText(&uc(), QPoint(4, uc().height() / 2), QStringLiteral("12a 345,5x"));
    EXPECT_EQ(uc().Text(), "87,50");
    EXPECT_EQ(csengo.n, 2);
    // "2 000" loses its blank and is stored as "2000,00" by the column's format.
    testui::dropText(&uc(), QPoint(4, uc().height() / 2), QStringLiteral("2 000"));
    EXPECT_EQ(uc().Text(), "2000");
    QTest::keyClick(&uc(), Qt::Key_Return);
    EXPECT_EQ(g().TextMatrix(2, 1), "2000,00");
}

TEST_F(Szerkesztes, MandatoryFromTheLeftAndTheUniqueColumn)
{
    build(6);
    // Columns 1 and 3 get -1 as the third argument; column 1 holds a single blank, column 3
    // nothing.
    t->OszlopLeiras(1, -1, -1, QStringLiteral("s"), 10, 0);
    t->OszlopLeiras(3, -1, -1, QStringLiteral("s"), 10, 0);
    g().setTextMatrix(1, 1, QStringLiteral(" "));
    g().setTextMatrix(1, 3, QString());
    t->KotelezoSorkitoltes = true;
    qint16 c = 5;
    g().setRow(1);
    // With KotelezoSorkitoltes on, a request for column 5 is redirected to column 1. That is the
    // leftmost of the -1 columns still unfilled, a lone blank counting as unfilled. It arrives
    // both through the reference and the grid's Col; with the flag off, column 5 stands.
    ToltxProba::Megjelenites(*t, c);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(g().Col(), 1);
    t->KotelezoSorkitoltes = false;
    c = 5;
    ToltxProba::Megjelenites(*t, c);
    EXPECT_EQ(c, 5);

    // With Egyedioszlop 2 the editor stays shut on row 1 but opens on row 3.
    t->Egyedioszlop = 2;
    nyit(1, 2);
    EXPECT_FALSE(uc().isVisible());
    nyit(3, 2);
    EXPECT_TRUE(uc().isVisible());
    // A duplicate, letter case and blanks aside, moves to its row.
    EXPECT_FALSE(ToltxProba::Egyedi(*t, 2, QStringLiteral(" 2,2 ")));
    EXPECT_EQ(g().Row(), 2);
    // VoltSorCsereEllenOrzeskod records that the check moved to another row, and a unique value
    // clears it again.
    EXPECT_TRUE(t->VoltSorCsereEllenOrzeskod);
    EXPECT_TRUE(ToltxProba::Egyedi(*t, 2, QStringLiteral("új")));
    EXPECT_FALSE(t->VoltSorCsereEllenOrzeskod);
}

TEST_F(Szerkesztes, TheCheckPaths)
{
    build();
    struct Case {
        QString fuggveny;
        bool fuggvenyValasz;
        bool vanKezelo;
        bool kezeloValasz;
        bool varas;
        bool kezeloHivva;
    };
    // Per case: the host function EllenorFuggveny names, its answer, whether an Ellenorzes handler
    // is connected, its answer, the expected result, and whether it ran. A bool host function
    // decides alone. A missing or int-returning one falls to the handler, and no function and no
    // handler gives true.
    const Case cases[] = {
        {"Ellenor", true, true, false, true, false},
        {"Ellenor", false, true, true, false, false},
        {"Nincsilyen", true, true, false, false, true},
        {"NemLogikai", true, true, true, true, true},
        {"", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        t->EllenorFuggveny = c.fuggveny;
        host.ok = c.fuggvenyValasz;
        bool hivva = false;
        // Stays a default, invalid connection when no handler is made; disconnecting it then does
        // nothing.
        QMetaObject::Connection k;
        if (c.vanKezelo)
            k = QObject::connect(t.get(), &Toltx::Ellenorzes, [&](qint16, const QString&, qint16, bool& jo) {
                hivva = true;
                jo = c.kezeloValasz;
            });
        qint16 oszlop = 1;
        QString ertek = QStringLiteral("x");
        EXPECT_EQ(ToltxProba::ErtekJo(*t, oszlop, ertek, 1), c.varas) << c.fuggveny.toStdString();
        EXPECT_EQ(hivva, c.kezeloHivva) << c.fuggveny.toStdString();
        QObject::disconnect(k);
    }
    // The host's first call received column 1, value "x" and shift 1, in that order.
    EXPECT_EQ(host.hivasok.first(), "1:x:1");
}

TEST_F(Szerkesztes, EnterStoresTheFormattedValueAndOpensTheNextCell)
{
    build(4, 3);
    t->OszlopLeiras(1, -1, 0, QStringLiteral("n"), 10, 0, QString(), QStringLiteral("Érték"), QString(),
                    QStringLiteral("#,0"));
    QList<QString> ertekek;
    QObject::connect(t.get(), &Toltx::TextMatrixValtozott,
                     [&](qint32, qint32, const QString&, const QVariant& uj, bool&) { ertekek << uj.toString(); });
    nyit(2, 1);
    uc().setText(QString());
    QTest::keyClicks(&uc(), QStringLiteral("1234"));
    QTest::keyClick(&uc(), Qt::Key_Return);
    // "1234" is stored through "#,0" with the locale's grouping character, and the cursor moves on
    // to column 2.
    EXPECT_EQ(g().TextMatrix(2, 1), QStringLiteral("1") + QLocale().groupSeparator() + QStringLiteral("234"));
    EXPECT_EQ(g().Col(), 2);
    // The next cell's editor opens after a short delay.
    QTest::qWait(50);
    EXPECT_TRUE(nyitva(2, 2));

    // Rejected: the editor stays with its text; the function's rewritten
    // value is the one stored.
    t->EllenorFuggveny = QStringLiteral("Ellenor");
    host.ok = false;
    uc().setText(QStringLiteral("rossz"));
    QTest::keyClick(&uc(), Qt::Key_Return);
    EXPECT_TRUE(uc().isVisible());
    EXPECT_EQ(g().TextMatrix(2, 2), "2,2");
    host.ok = true;
    // Accepted now, and ujErtek replaces the typed "rossz" in what is stored.
    host.ujErtek = QStringLiteral("javított");
    QTest::keyClick(&uc(), Qt::Key_Return);
    EXPECT_EQ(g().TextMatrix(2, 2), "javított");

    // Esc and Up close without storing.
    QTest::qWait(50);
    // Both keys close the editor; row 1 column 1 keeps its fill value "1,1".
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Up}) {
        nyit(1, 1);
        uc().setText(QStringLiteral("9"));
        QTest::keyClick(&uc(), k);
        EXPECT_FALSE(uc().isVisible());
        EXPECT_EQ(g().TextMatrix(1, 1), "1,1");
    }
}

TEST_F(Szerkesztes, PageKeysCopyTheNeighbours)
{
    build(3, 4);
    nyit(1, 1);
    // Page Down copies from the row above; on row 1 there is none, so the text stays.
    QTest::keyClick(&uc(), Qt::Key_PageDown);
    EXPECT_EQ(uc().Text(), "1,1");   // no row above the first data row
    QTest::keyClick(&uc(), Qt::Key_PageUp);
    EXPECT_EQ(uc().Text(), "2,1");   // Page Up takes the row below
    nyit(2, 1);
    QTest::keyClick(&uc(), Qt::Key_PageDown);
    EXPECT_EQ(uc().Text(), "1,1");
    QTest::keyClick(&uc(), Qt::Key_PageUp);
    EXPECT_EQ(uc().Text(), "1,1");   // the row below is the last row
}

TEST(PvesszoKibont, ItemsUpToTheFirstEmptyOne)
{
    struct Case {
        QString forras;
        QStringList elemek;
    };
    // Each ';' ends an item. A trailing piece without one is dropped, an empty item ends the list,
    // and blanks inside items are kept.
    const Case cases[] = {
        {"A;B;C;", {"A", "B", "C"}}, {"A;B;C", {"A", "B"}}, {"1;11;", {"1", "11"}},
        {"B;AB;", {"B", "AB"}},      {"A;;B;", {"A"}},      {" a ;a;", {" a ", "a"}},
    };
    Toltx t;
    QComboBox cb;
    cb.addItem(QStringLiteral("régi"));
    for (const Case& c : cases) {
        // The box is refilled each time, so "régi" and earlier cases' items are gone.
        t.PvesszoKibont(c.forras, &cb);
        QStringList got;
        for (int i = 0; i < cb.count(); ++i)
            got << cb.itemText(i);
        EXPECT_EQ(got, c.elemek) << c.forras.toStdString();
    }
    t.PvesszoKibont(QStringLiteral("Alma;ABC;abd;"), &cb);
    // ComboElemValasztas picks the first item the text starts, letter case and trailing blanks
    // aside. "ab " selects "ABC", "ABD" selects "abd", an empty text leaves index 0, and "x"
    // matches nothing and keeps index 2.
    const std::pair<QString, int> valasztas[] = {{"", 0}, {"ab ", 1}, {"ABD", 2}, {"x", 2}};
    for (const auto& [szoveg, index] : valasztas) {
        ToltxProba::ComboElem(t, &cb, szoveg);
        EXPECT_EQ(cb.currentIndex(), index) << szoveg.toStdString();
    }
}

TEST_F(Szerkesztes, ListEditorStoresTheLeadingCharacters)
{
    build(3, 3);
    ado::Connection cn;
    t->Connection = &cn;   // a ";" list is refilled only with a connection
    // Type "C" with a ';' list. The "2" in the format position makes the cell keep only the item's
    // first two characters, as the Enter below shows.
    t->OszlopLeiras(1, -1, 0, QStringLiteral("C"), 0, 0, QStringLiteral("01 - Anyag;02 - Gép;"),
                    QStringLiteral("F1"), QStringLiteral("2"));
    QStringList tipusok;
    QObject::connect(t.get(), &Toltx::MezoFogMegjelenni,
                     [&](const QString& tp, qint32, qint16, bool&) { tipusok << tp; });
    // The cell's "02" selects the item starting with it, index 1, and the combo opens instead of
    // the text editor.
    g().setTextMatrix(1, 1, QStringLiteral("02"));
    nyit(1, 1);
    ASSERT_TRUE(host.combo->isVisible());
    EXPECT_FALSE(uc().isVisible());
    EXPECT_EQ(host.combo->count(), 2);
    EXPECT_EQ(host.combo->currentIndex(), 1);
    // The signal reports type "c" in lowercase, although the column was described as "C".
    EXPECT_EQ(tipusok, QStringList{"c"});
    host.combo->hidePopup();
    host.combo->setCurrentIndex(0);
    // Passed by reference to the probe as the combo key; the chosen item is stored cut to "01" and
    // the combo is hidden.
    qint16 enter = 13;
    ToltxProba::CbcEnter(*t, enter);
    EXPECT_EQ(g().TextMatrix(1, 1), "01");
    EXPECT_FALSE(host.combo->isVisible());
}

// ---- keys ----

TEST_F(Szerkesztes, KeyTable)
{
    // Column 1 has two decimals, column 2 none; row 3's column 1 is not a number.
    build(3, 4);
    t->OszlopLeiras(1, -1, 0, QStringLiteral("n"), 10, 2, QString(), QStringLiteral("Érték"));
    t->OszlopLeiras(2, -1, 0, QStringLiteral("n"), 10, 0, QString(), QStringLiteral("Db"));
    for (int r = 1; r < 4; ++r) {
        g().setTextMatrix(r, 1, QStringLiteral("1 000,5"));
        g().setTextMatrix(r, 2, QString::number(r));
    }
    g().setTextMatrix(3, 1, QStringLiteral("nem szám"));
    QStringList naplo;
    QObject::connect(t.get(), &Toltx::SorFogTorlodni, [&](const QString& m, qint32 s, bool& mehet) {
        naplo << QStringLiteral("torol %1 %2").arg(m).arg(s);
        mehet = false;
    });
    QObject::connect(t.get(), &Toltx::KiakarjaBontani, [&](const QString& o, const QString& v, bool& cancel) {
        naplo << QStringLiteral("bont %1 %2").arg(o, v);
        cancel = true;
    });
    QStringList uzenetek;
    boxes.onBox = [&](const ui::Message& m) { uzenetek << m.title + QStringLiteral(": ") + m.text; };
    struct Case {
        qint16 key;
        qint16 shift;
        int row;
        int col;
        int colSel;
        QString varas;
    };
    // Only whether any output appears, handler log or box, is compared per case. Key 46 with shift
    // 2 asks about row 2 and nothing with shifts 0 or 3. Key 107 with shift 4 totals column 1
    // while row 3's text is skipped: 1000.5 + 1000.5 gives 2 001,00. Key 106 totals products over
    // a two-column selection: 1000.5·1 + 1000.5·2 = 3 001,50, and gives nothing from column 0. Key
    // 13 with shift 4 offers caption and text to KiakarjaBontani.
    const Case cases[] = {
        {46, 2, 2, 1, 1, "torol al 2"},
        {46, 0, 2, 1, 1, ""},
        {46, 3, 2, 1, 1, ""},
        {107, 4, 1, 1, 1, "Összesen: Érték összesen= 2 001,00"},
        {107, 0, 1, 1, 1, ""},
        {106, 4, 1, 1, 2, "Összesen: Érték * Db összesen= 3 001,50"},
        {106, 4, 1, 0, 2, ""},
        {13, 4, 1, 1, 1, "bont Érték 1 000,5"},
    };
    for (const Case& c : cases) {
        naplo.clear();
        uzenetek.clear();
        g().setRow(c.row);
        g().setRowSel(c.row);
        g().setCol(c.col);
        g().setColSel(c.colSel);
        ToltxProba::Billentyu(*t, c.key, c.shift);
        const QString got = (naplo + uzenetek).join(u'|');
        EXPECT_EQ(got.isEmpty(), c.varas.isEmpty()) << c.key << " " << c.shift << " " << got.toStdString();
    }
    // The totals' texts, with the locale's grouping character.
    g().setRow(1);
    // A one-cell selection on column 1, so key 107 with shift 4 totals that single column.
    g().setRowSel(1);
    g().setCol(1);
    g().setColSel(1);
    uzenetek.clear();
    ToltxProba::Billentyu(*t, 107, 4);
    ASSERT_EQ(uzenetek.size(), 1);
    // Builds the expectation with the locale's grouping character, so it matches whatever QLocale
    // supplies.
    EXPECT_EQ(uzenetek[0], QStringLiteral("Összesen: Érték összesen= 2") + QLocale().groupSeparator() + "001,00");
}

TEST_F(Szerkesztes, AFailingInsertIsReportedAndTheProgramGoesOn)
{
    build(3, 3);
    t->LehetInsert = false;
    t->ElsoEditoszlop = 50;   // no such column
    QStringList uzenetek;
    boxes.onBox = [&](const ui::Message& m) { uzenetek << m.title; };
    // With LehetInsert off, the bad ElsoEditoszlop is reported in one "Hiba!" box and a later
    // press still works.
    ToltxProba::Billentyu(*t, 45, 0);
    EXPECT_EQ(uzenetek, QStringList{"Hiba!"});
    t->ElsoEditoszlop = 1;
    ToltxProba::Billentyu(*t, 45, 0);
    // With a valid column, insertion lands on the last row, 2, with the editor open in column 1.
    EXPECT_EQ(g().Row(), 2);   // the last row
    EXPECT_TRUE(nyitva(2, 1));
}

// ---- sorting ----

struct Rendezes : Szerkesztes {
    // Reads a column over the data rows below the fixed rows.
    QStringList oszlop(int c)
    {
        QStringList l;
        for (int r = g().FixedRows(); r < g().Rows(); ++r)
            l << g().TextMatrix(r, c);
        return l;
    }
    // Resizes the grid to one fixed row plus the names, with names in column 0 and values in
    // column 1; both lists must be the same length.
    void tolt(const QStringList& nevek, const QStringList& ertekek)
    {
        g().setRows(1 + nevek.size());
        for (int i = 0; i < nevek.size(); ++i) {
            g().setTextMatrix(i + 1, 0, nevek[i]);
            g().setTextMatrix(i + 1, 1, ertekek[i]);
        }
    }
};

TEST_F(Rendezes, DirectionsGroupingAndTheMarkOfARow)
{
    build(2, 2);
    t->LehetUjsor = false;
    t->OszlopLeiras(1, -1, 0, QStringLiteral("n"), 10, 2, QString(), QStringLiteral("Érték"), QString(),
                    QStringLiteral("#,0.00"));
    const QString s = QLocale().groupSeparator();
    // Column 1 is numeric with "#,0.00"; "nincs" is not a number.
    tolt({"álom", "Alma", "busz", "ág"}, {"1" + s + "234,50", "99,00", "nincs", "-5,00"});
    g().setCellForeColor(2, 0, flexgrid::rgb(255, 0, 0));   // "Alma" is marked
    bool sort = false;
    bool homokora = false;
    // The sort is announced as TextMatrixValtozott with row and column -1 and old text "sort"; the
    // handler also notes whether the wait cursor is up at that moment.
    QObject::connect(t.get(), &Toltx::TextMatrixValtozott,
                     [&](qint32 r, qint32 c, const QString& regi, const QVariant&, bool&) {
                         sort = r == -1 && c == -1 && regi == "sort";
                         homokora = QApplication::overrideCursor()
                                    && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                     });
    ToltxProba::Rendezes(*t, 0);
    // Ascending, accents and case weigh less than letters: "ág" before "Alma" before "álom".
    EXPECT_EQ(oszlop(0), (QStringList{"ág", "Alma", "álom", "busz"}));
    EXPECT_TRUE(sort);
    EXPECT_TRUE(homokora);   // the busy pointer while the rows are sorted
    // The wait cursor is gone once sorting returns.
    EXPECT_FALSE(QApplication::overrideCursor());
    // "Alma", marked red, is on row 2 and keeps the colour; the header cell is bold and the cursor
    // is back on row 1.
    EXPECT_EQ(g().cellForeColor(2, 0), flexgrid::rgb(255, 0, 0));
    EXPECT_TRUE(g().cellFontBold(0, 0));
    EXPECT_EQ(g().Row(), 1);
    // A second sort of the same column reverses it, and a third returns to ascending.
    ToltxProba::Rendezes(*t, 0);
    EXPECT_EQ(oszlop(0), (QStringList{"busz", "álom", "Alma", "ág"}));
    ToltxProba::Rendezes(*t, 0);
    EXPECT_EQ(oszlop(0), (QStringList{"ág", "Alma", "álom", "busz"}));

    ToltxProba::Rendezes(*t, 1);
    // Numbers sort by value, and the non-number stays last in both directions.
    EXPECT_EQ(oszlop(1), (QStringList{"-5,00", "99,00", "1" + s + "234,50", "nincs"}));
    ToltxProba::Rendezes(*t, 1);
    EXPECT_EQ(oszlop(1), (QStringList{"1" + s + "234,50", "99,00", "-5,00", "nincs"}));
    EXPECT_EQ(g().TextMatrix(2, 0), "Alma");
    EXPECT_EQ(g().cellForeColor(2, 0), flexgrid::rgb(255, 0, 0));
}

TEST_F(Rendezes, TheSpareRowOnlyGoesWhenBlank)
{
    build(2, 2);
    t->LehetUjsor = true;
    // Row 4 holds only a blank, the spare new row.
    tolt({"b", "c", "a", " "}, {"1", "2", "3", ""});
    ToltxProba::Rendezes(*t, 0);
    // The blank spare row stays last and no new one is added.
    EXPECT_EQ(oszlop(0), (QStringList{"a", "b", "c", ""}));
    // Once the spare row holds "0" it is sorted as data, descending on this second click, and a
    // fresh empty row is appended.
    g().setTextMatrix(4, 0, QStringLiteral("0"));   // typed into the spare row
    ToltxProba::Rendezes(*t, 0);
    EXPECT_EQ(oszlop(0), (QStringList{"c", "b", "a", "0", ""}));
    // With VanSorszamozas the third sort leaves the order as it was.
    t->VanSorszamozas = true;
    ToltxProba::Rendezes(*t, 0);
    EXPECT_EQ(oszlop(0), (QStringList{"c", "b", "a", "0", ""}));
}

// ---- search ----

TEST_F(Rendezes, TypeAheadNarrowsTheMatch)
{
    build(2, 2);
    tolt({"Alma", "Kő  vár", "kova", "Kovács"}, {"", "", "", ""});
    // Marks column 0 as the sorted one through the probe.
    ToltxProba::setRendezettOszlop(*t, 0);
    int valtas = 0;
    QObject::connect(t.get(), &Toltx::KeresesMiattiRowChange, [&] { ++valtas; });
    // Each letter extends the field's text and moves to the first row starting with it, case
    // aside. "k" gives row 2, "ko" row 3 because "Kő" no longer fits, and "kov" stays on row 3.
    // "x" matches nothing and is not kept. KeresesMiattiRowChange fires three times.
    const std::pair<QString, int> lepesek[] = {{"k", 2}, {"o", 3}, {"v", 3}, {"x", 3}};
    for (const auto& [betu, sor] : lepesek)
        ToltxProba::GyorsKereses(*t, host.kereso, 0, betu);
    EXPECT_EQ(g().Row(), 3);
    EXPECT_EQ(host.kereso->text(), "kov");
    EXPECT_EQ(host.kereso->property("Tag").toString(), "0");
    EXPECT_EQ(valtas, 3);
    EXPECT_TRUE(host.kereso->isVisible());
    // "kő" matches "Kő  vár" once the blanks are gone.
    host.kereso->setText(QString());
    // A leading blank is not kept in the field.
    ToltxProba::GyorsKereses(*t, host.kereso, 0, QStringLiteral(" "));
    EXPECT_TRUE(host.kereso->text().isEmpty());
    ToltxProba::GyorsKereses(*t, host.kereso, 0, QStringLiteral("k"));
    ToltxProba::GyorsKereses(*t, host.kereso, 0, QStringLiteral("ő"));
    ToltxProba::GyorsKereses(*t, host.kereso, 0, QStringLiteral("v"));
    EXPECT_EQ(g().Row(), 2);
}

TEST_F(Rendezes, TheSearchFormsThreeWaysAndItsQuestion)
{
    build(2, 2);
    tolt({"alma", "körte", "BARACK", "szilva"}, {"", "", "", ""});
    QStringList kerdesek;
    boxes.onBox = [&](const ui::Message& m) { kerdesek << m.title + QStringLiteral("|") + m.text; };
    g().setRow(1);
    frmkereso* f = frmkereso::megmutat(host.grid, t.get());
    ASSERT_TRUE(f);
    // The field list offers the grid's two columns by caption.
    EXPECT_EQ(f->cmbmezo->count(), 2);
    EXPECT_EQ(f->cmbmezo->itemText(0), "F0");
    struct Case {
        int hogy;
        QString mit;
        int sor;
    };
    // Starting after the current row, modes 0, 1 and 2 find "körte" by "kö", "BARACK" by "ARA" and
    // "szilva" by "VA", letter case aside.
    const Case cases[] = {{0, "kö", 2}, {1, "ARA", 3}, {2, "VA", 4}};
    for (const Case& c : cases) {
        f->cmbhogy->setCurrentIndex(c.hogy);
        f->txtkeres->setText(c.mit);
        f->cmbkeres->click();
        EXPECT_EQ(g().Row(), c.sor) << c.mit.toStdString();
    }
    EXPECT_TRUE(kerdesek.isEmpty());
    // From the last row: asked first; Yes goes round to the first match.
    f->cmbhogy->setCurrentIndex(0);
    // From row 4, the last, the form asks before wrapping; Yes finds "alma" on row 1.
    f->txtkeres->setText(QStringLiteral("al"));
    boxes.answer(QMessageBox::Yes);
    f->cmbkeres->click();
    EXPECT_EQ(g().Row(), 1);
    ASSERT_EQ(kerdesek.size(), 1);
    EXPECT_EQ(kerdesek[0], "A keresés elérte a lista végét!!|Az elejéről folytatódjon a keresés?");
    // Nothing matches: asked at the end, No stops on the last row.
    kerdesek.clear();
    // With no match the question comes at the end, and No leaves the cursor on row 4.
    f->txtkeres->setText(QStringLiteral("nincs"));
    boxes.answer(QMessageBox::No);
    f->cmbkeres->click();
    EXPECT_EQ(g().Row(), 4);
    EXPECT_EQ(kerdesek.size(), 1);
    // F3 from another grid lists that grid's columns.
    flexgrid::FlexGrid masik;
    // megmutat reuses the open form and refills its field list from this grid, skipping its one
    // fixed column.
    masik.setCols(3);
    masik.setFixedCols(1);
    for (int c = 0; c < 3; ++c)
        masik.setTextMatrix(0, c, QStringLiteral("X%1").arg(c));
    EXPECT_EQ(frmkereso::megmutat(&masik, t.get()), f);
    EXPECT_EQ(f->cmbmezo->count(), 2);
    EXPECT_EQ(f->cmbmezo->itemText(0), "X1");
    // The controller's release closes the form.
    QPointer<frmkereso> p = f;
    // Releasing the controller must close the form; the deferred deletes are flushed before
    // checking.
    t.reset();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!p || !p->isVisible());
}

// The search reads the cells and moves the cursor once: to the row found,
// or to the last row where it asks whether to go on; a key waiting when
// it ends is not replayed.
TEST_F(Rendezes, TheSearchMovesTheCursorOnce)
{
    build(2, 2);
    tolt({"alma", "körte", "BARACK", "szilva", "dió", "meggy"}, {"", "", "", "", "", ""});
    int lepes = 0;
    // Counts every move of the grid's current cell.
    QObject::connect(g().selectionModel(), &QItemSelectionModel::currentChanged, [&] { ++lepes; });
    frmkereso* f = frmkereso::megmutat(host.grid, t.get());
    ASSERT_TRUE(f);
    struct Case {
        int innen;
        QString mit;
        QList<QMessageBox::StandardButton> valaszok;
        int sor;
        int kerdes;
        int mozgas;   // moves of the current cell
    };
    const Case cases[] = {
        {1, "me", {}, 6, 0, 1},                                      // found on the last row
        {1, "nincs", {QMessageBox::No}, 6, 1, 1},                    // nothing: stops on the last row
        {3, "al", {QMessageBox::Yes}, 1, 1, 2},                      // asked on the last row, found on top
        {6, "nincs", {QMessageBox::No, QMessageBox::No}, 6, 2, 0},   // asked first, then at the end
    };
    for (const Case& c : cases) {
        int kerdesek = 0;
        boxes.onBox = [&](const ui::Message&) { ++kerdesek; };
        for (QMessageBox::StandardButton v : c.valaszok)
            boxes.answer(v);
        g().setRow(c.innen);
        f->txtkeres->setText(c.mit);
        lepes = 0;
        f->cmbkeres->click();
        EXPECT_EQ(g().Row(), c.sor) << c.mit.toStdString();
        EXPECT_EQ(kerdesek, c.kerdes) << c.mit.toStdString();
        EXPECT_EQ(lepes, c.mozgas) << c.mit.toStdString();
        EXPECT_FALSE(QApplication::overrideCursor());
    }
    // A key that waits when the search ends goes nowhere.
    f->txtkeres->setText(QStringLiteral("al"));
    g().setRow(2);
    // Queues a keypress for the text field before searching; after the search and the event loop
    // run, the field still reads "al".
    QCoreApplication::postEvent(f->txtkeres, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    boxes.answer(QMessageBox::Yes);
    f->cmbkeres->click();
    QApplication::processEvents();
    EXPECT_EQ(f->txtkeres->Text(), "al");
    EXPECT_EQ(g().Row(), 1);
}

// F3 beside a modal host: the one search form becomes a window of the
// host's window, with no widget parent, so the host's modality lets keys
// and clicks through the window system reach it; Esc unloads it.
TEST_F(Rendezes, TheSearchFormWorksBesideAModalHost)
{
    // Modality is set before build shows the host.
    host.setWindowModality(Qt::ApplicationModal);
    build(2, 2);
    tolt({"alma", "körte", "BARACK", "szilva"}, {"", "", "", ""});
    QStringList kerdesek;
    boxes.onBox = [&](const ui::Message& m) { kerdesek << m.text; };
    g().setRow(1);
    ToltxProba::Billentyu(*t, 114, 0);
    QPointer<frmkereso> f = frmkereso::peldany();
    ASSERT_TRUE(f);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.data()));
    EXPECT_EQ(f->parentWidget(), nullptr);
    ASSERT_TRUE(f->windowHandle());
    EXPECT_EQ(f->windowHandle()->transientParent(), host.windowHandle());

    f->txtkeres->setFocus();
    // Keys go to the form's window handle, through the window system, while the host is modal.
    for (char c : {'b', 'a'})
        QTest::keyClick(f->windowHandle(), c);
    EXPECT_EQ(f->txtkeres->Text(), "ba");
    QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, f->cmbkeres->geometry().center());
    // "ba" finds "BARACK" on row 3.
    EXPECT_EQ(g().Row(), 3);
    // From the row after it nothing matches: asked at the end, No stays.
    boxes.answer(QMessageBox::No);
    // Only the end-of-list question is asked, and No leaves row 4.
    QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, f->cmbkeres->geometry().center());
    EXPECT_EQ(g().Row(), 4);
    EXPECT_EQ(kerdesek, QStringList{"Az elejéről folytatódjon a keresés?"});

    // A second modal host over the first: the open form moves to its window.
    GridHost masik;
    // A second modal host shown over the first.
    masik.setWindowModality(Qt::ApplicationModal);
    masik.fill(2, 2);
    masik.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&masik));
    // The same form comes back, now transient to the second host's window, and still takes keys.
    EXPECT_EQ(frmkereso::megmutat(masik.grid, t.get()), f.data());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowHandle()->transientParent(), masik.windowHandle());
    f->txtkeres->setFocus();
    QTest::keyClick(f->windowHandle(), 'x');
    EXPECT_EQ(f->txtkeres->Text(), "bax");

    // Esc unloads the form; flushing deferred deletes lets the QPointer clear.
    QTest::keyClick(f->windowHandle(), Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!f || !f->isVisible());
    // F3 again: a new form, again a window of the host's.
    ToltxProba::Billentyu(*t, 114, 0);
    // F3 again makes a new form, transient to the first host's window.
    ASSERT_TRUE(frmkereso::peldany());
    EXPECT_EQ(frmkereso::peldany()->windowHandle()->transientParent(), host.windowHandle());
}

// ---- rows ----

TEST_F(Szerkesztes, DeletionAndInsertionSequences)
{
    build(3, 1);
    g().setFixedCols(1);
    // The fixed column 0 holds the group marks; the unmarked rows 2 and 3 follow row 1's "[-]", so
    // deleting row 1 also asks about them as "al" rows.
    const QStringList sorok{"[-]", "", "", "[+]", ""};
    g().setRows(1 + sorok.size());
    for (int i = 0; i < sorok.size(); ++i) {
        g().setTextMatrix(i + 1, 0, sorok[i]);
        g().setTextMatrix(i + 1, 1, QStringLiteral("s%1").arg(i + 1));
    }
    t->Vanalabontas = true;
    QStringList naplo;
    QObject::connect(t.get(), &Toltx::SorFogTorlodni, [&](const QString& m, qint32 s, bool& mehet) {
        naplo << QStringLiteral("%1 %2 %3").arg(m).arg(s).arg(g().TextMatrix(s, 1));
        // Refuses only the sub-row holding "s2".
        mehet = !(m == "al" && g().TextMatrix(s, 1) == "s2");
    });
    QObject::connect(t.get(), &Toltx::TextMatrixValtozott,
                     [&](qint32 r, qint32, const QString& regi, const QVariant&, bool&) {
                         if (r == -1)
                             naplo << regi;
                     });
    g().setRow(1);
    // Key 46 with shift 2 on row 1 asks about the row and each sub-row once, then reports the
    // removal as "RemoveItem".
    ToltxProba::Billentyu(*t, 46, 2);
    // The refused sub-row stays, the next one is still asked about once.
    EXPECT_EQ(naplo, (QStringList{"fo 1 s1", "al 2 s2", "al 3 s3", "RemoveItem"}));
    QStringList maradt;
    for (int r = 1; r < g().Rows(); ++r)
        maradt << g().TextMatrix(r, 0) + g().TextMatrix(r, 1);
    EXPECT_EQ(maradt, (QStringList{"s2", "[+]s4", "s5"}));

    // A sub-row alone only with LehetTorolniAlsort.
    naplo.clear();
    // Row 1 is now the lone sub-row "s2", and nothing is asked.
    g().setRow(1);
    ToltxProba::Billentyu(*t, 46, 2);
    EXPECT_TRUE(naplo.isEmpty());

    // Insertion below the first data row marks it open and shows the rows below.
    g().setRowHeight(3, 0);
    // Row 3 ("s5") is hidden before inserting at row 1.
    qint32 sor = 1;
    qint16 sht = 0;
    t->SorBeszuras(sor, sht);
    maradt.clear();
    for (int r = 1; r < g().Rows(); ++r)
        maradt << g().TextMatrix(r, 0) + g().TextMatrix(r, 1);
    EXPECT_EQ(maradt, (QStringList{"[-]s2", "", "[+]s4", "s5"}));
    EXPECT_EQ(g().Row(), 2);
    EXPECT_EQ(g().RowHeight(4), g().RowHeight(0));

    // The toggle.
    g().setRow(3);
    // Key 32 on row 3 opens its group; a second press closes it and hides row 4 again.
    ToltxProba::Billentyu(*t, 32, 0);
    EXPECT_EQ(g().TextMatrix(3, 0), "[-]");
    ToltxProba::Billentyu(*t, 32, 0);
    EXPECT_EQ(g().TextMatrix(3, 0), "[+]");
    EXPECT_EQ(g().RowHeight(4), 0);
}

// ---- lookup and drill-down ----

struct FakeKarbantartas : components::Karbantartas {
    // Each setter call is logged in order, so the test sees the sequence the controller uses.
    // KivalID returns kival as the chosen value, and megmutatva runs from inside Megmutat.
    QStringList* naplo;
    explicit FakeKarbantartas(QStringList* n) : naplo(n) {}
    void setNyelv(const QString& v) override { *naplo << "Nyelv " + v; }
    void setCn(ado::Connection* cn) override { *naplo << QStringLiteral("Cn %1").arg(cn != nullptr); }
    void setTablanev(const QString& v) override { *naplo << "tablanev " + v; }
    void setVisszamezo(const QString& v) override { *naplo << "Visszamezo " + v; }
    void setKezeloid(qint32 v) override { *naplo << QStringLiteral("Kezeloid %1").arg(v); }
    void Megmutat(bool, bool, bool, bool) override
    {
        *naplo << "Megmutat";
        if (megmutatva)
            megmutatva();
    }
    QString KivalID() const override { return kival; }
    QString kival = QStringLiteral("K-7");
    std::function<void()> megmutatva;
};

// Marks the form it receives with a "bontva" property, hands back vissza as the connection, and
// sets kezeloid to 99.
struct FakeRutinok : gelvora::Rutinok {
    QObject* vissza;
    explicit FakeRutinok(QObject* v) : vissza(v) {}
    void KibontFormGrid2(QObject*& form, QObject*, QObject*& kapcsolat, qint32& kezeloid) override
    {
        form->setProperty("bontva", true);
        kapcsolat = vissza;
        kezeloid = 99;
    }
};

TEST_F(Szerkesztes, F5HandsTheColumnsLookupToTheDialogInOrder)
{
    build(3, 3);
    QStringList naplo;
    components::Karbantartas::setFactory([&] { return std::make_unique<FakeKarbantartas>(&naplo); });
    t->Kezeloid = 5;
    struct Case {
        QString tallozp;
        QString tablanev;
    };
    // A plain table name is passed as is. "&2::" expands from row 1 column 2 to "1,2". A lookup
    // containing ';' gives an empty table name.
    const Case cases[] = {
        {"t_cikk", "tablanev t_cikk"},
        {"p_cikkek &2::", "tablanev p_cikkek 1,2"},
        {"t_cikk;drop table x", "tablanev "},
    };
    for (const Case& c : cases) {
        naplo.clear();
        t->OszlopLeiras(1, -1, 0, QStringLiteral("s"), 10, 0, QString(), QStringLiteral("F1"), QString(), QString(),
                        QString(), c.tallozp, QStringLiteral("kod"));
        nyit(1, 1);
        QTest::keyClick(&uc(), Qt::Key_F5);
        // Language HU, no connection ("Cn 0"), then the settings and Megmutat last; the chosen
        // "K-7" lands in the still-open editor.
        EXPECT_EQ(naplo, (QStringList{"Nyelv HU", "Cn 0", c.tablanev, "Visszamezo kod", "Kezeloid 5", "Megmutat"}))
            << c.tallozp.toStdString();
        EXPECT_EQ(uc().Text(), "K-7");
        EXPECT_TRUE(uc().isVisible());
    }
    // Without a lookup column F5 changes nothing.
    naplo.clear();
    t->OszlopLeiras(1, -1, 0, QStringLiteral("s"), 10, 0);
    nyit(1, 1);
    QTest::keyClick(&uc(), Qt::Key_F5);
    EXPECT_TRUE(naplo.isEmpty());
    EXPECT_EQ(uc().Text(), "1,1");
    // Clears the fake factory for later tests.
    components::Karbantartas::setFactory({});
}

TEST_F(Szerkesztes, DrillDownKeepsOnlyAConnection)
{
    build(3, 3);
    ado::Connection regi, uj;
    QObject nemKapcsolat;
    t->HivoFormNev = QStringLiteral("Ktgoszt");
    // Per case, the object the routine returns and the connection expected after: a Connection
    // replaces the old one, while another object or null keeps it.
    const std::pair<QObject*, ado::Connection*> cases[] = {{&uj, &uj}, {&nemKapcsolat, &regi}, {nullptr, &regi}};
    for (const auto& [vissza, varas] : cases) {
        t->Connection = &regi;
        host.setProperty("bontva", false);
        QObject* v = vissza;
        gelvora::setFactory([v] { return std::make_unique<FakeRutinok>(v); });
        // Key 13 with shift 4 hands the host named by HivoFormNev to KibontFormGrid2.
        ToltxProba::Billentyu(*t, 13, 4);
        EXPECT_TRUE(host.property("bontva").toBool());
        EXPECT_EQ(t->Connection.data(), varas);
        EXPECT_EQ(t->Kezeloid, 99);
    }
    t->HivoFormNev = QStringLiteral("ktgoszt");   // the name is matched exactly
    host.setProperty("bontva", false);
    ToltxProba::Billentyu(*t, 13, 4);
    EXPECT_FALSE(host.property("bontva").toBool());
    gelvora::setFactory({});
}

// ---- the list editor's keys, the double click, the row height ----

TEST_F(Szerkesztes, TheOpenListTakesEnterEscAndF5First)
{
    // A connection is needed for the ';' list to be refilled.
    build(3, 3);
    ado::Connection cn;
    t->Connection = &cn;
    QStringList naplo;
    bool rejtveKeresett = false;
    components::Karbantartas::setFactory([&] {
        auto k = std::make_unique<FakeKarbantartas>(&naplo);
        k->kival = QStringLiteral("03");
        // Records whether, while the dialog showed, the list was hidden and the grid focused.
        k->megmutatva = [&] { rejtveKeresett = !host.combo->isVisible() && g().hasFocus(); };
        return k;
    });
    t->OszlopLeiras(1, -1, 0, QStringLiteral("c"), 0, 0, QStringLiteral("01 - Anyag;02 - Gép;03 - Épület;"),
                    QStringLiteral("F1"), QString(), QString(), QString(), QStringLiteral("t_kod"),
                    QStringLiteral("kod"));
    QAbstractItemView* nezet = host.combo->view();
    // Clears the cell so nothing is preselected, opens the editor, and reports whether both the
    // combo and its popup are shown.
    const auto nyitottLista = [&] {
        g().setTextMatrix(1, 1, QString());
        nyit(1, 1);
        QApplication::processEvents();
        return host.combo->isVisible() && nezet->isVisible();
    };

    // F5 in the open list: closed for the lookup, reopened on the chosen item.
    ASSERT_TRUE(nyitottLista());
    QTest::keyClick(nezet, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_TRUE(naplo.contains("Megmutat"));
    EXPECT_TRUE(rejtveKeresett);
    EXPECT_TRUE(host.combo->isVisible());
    // The chosen "03" reopens the list on "03 - Épület" without storing it in the cell.
    EXPECT_EQ(host.combo->currentText(), "03 - Épület");
    EXPECT_TRUE(g().TextMatrix(1, 1).isEmpty());

    // Esc in the open list: back to the grid, nothing stored.
    host.combo->hidePopup();
    ASSERT_TRUE(nyitottLista());
    QTest::keyClick(nezet, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(g().hasFocus());
    EXPECT_FALSE(host.combo->isVisible());
    EXPECT_TRUE(g().TextMatrix(1, 1).isEmpty());

    // Enter in the open list stores the highlighted item and moves on.
    ASSERT_TRUE(nyitottLista());
    nezet->setCurrentIndex(host.combo->model()->index(1, 0));
    QTest::keyClick(nezet, Qt::Key_Return);
    QApplication::processEvents();
    // The whole item text is stored, with no leading-characters count given, and the cursor moves
    // to column 2.
    EXPECT_EQ(g().TextMatrix(1, 1), "02 - Gép");
    EXPECT_EQ(g().Col(), 2);

    // Without a lookup column F5 only closes the list.
    naplo.clear();
    t->OszlopLeiras(1, -1, 0, QStringLiteral("c"), 0, 0, QStringLiteral("01 - Anyag;02 - Gép;"));
    g().setCol(1);
    ASSERT_TRUE(nyitottLista());
    QTest::keyClick(nezet, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_TRUE(naplo.isEmpty());
    EXPECT_FALSE(host.combo->isVisible());
    EXPECT_TRUE(g().hasFocus());
    components::Karbantartas::setFactory({});
}

TEST_F(Szerkesztes, DoubleClickOnTheFixedColumnTogglesTheGroup)
{
    build(3, 1);
    g().setFixedCols(1);
    g().setRows(4);
    for (int r = 1; r < 4; ++r)
        g().setTextMatrix(r, 0, r == 1 ? QStringLiteral("[+]") : QString());
    g().setRowHeight(2, 0);
    g().setRowHeight(3, 0);
    const auto dupla = [&](int row, int col) {
        // A point 60 twips inside the cell, converted to pixels, finds the grid's child widget;
        // the events go to that child in its own coordinates.
        const QPoint p(ui::twipsToPixelsX(g().ColPos(col) + 60), ui::twipsToPixelsY(g().RowPos(row) + 60));
        QWidget* w = g().childAt(p);
        ASSERT_NE(w, nullptr);
        const QPoint helyi = w->mapFrom(&g(), p);
        QTest::mouseMove(w, helyi);
        QTest::mouseDClick(w, Qt::LeftButton, {}, helyi);
        QApplication::processEvents();
    };
    struct Case {
        bool alabontas;
        int col;
        QString jel;
    };
    // Without Vanalabontas, or on a non-fixed column, nothing toggles. Otherwise each double click
    // flips the mark and row 2's visibility.
    const Case cases[] = {
        {false, 0, "[+]"},
        {true, 1, "[+]"},
        {true, 0, "[-]"},
        {true, 0, "[+]"},
    };
    for (const Case& c : cases) {
        t->Vanalabontas = c.alabontas;
        g().setRow(1);
        dupla(1, c.col);
        EXPECT_EQ(g().TextMatrix(1, 0), c.jel) << c.alabontas << " " << c.col;
        EXPECT_EQ(g().RowHeight(2) > 0, c.jel == "[-]");
    }
}

TEST_F(Szerkesztes, AltUpAndDownChangeTheRowHeight)
{
    build(3, 3);
    struct Case {
        qint16 key;
        qint16 shift;
        int fejlec;
        bool tordel;
        int valtozas;
    };
    // Key 38 with shift 4 lowers RowHeightMin by 5 only when row 0 is at least 300 twips, and key
    // 40 raises it by 5 only up to 555. Both need word wrap, and shift 5 does nothing.
    const Case cases[] = {
        {38, 4, 299, true, 0},  {38, 4, 300, true, -5}, {40, 4, 556, true, 0},
        {40, 4, 555, true, 5},  {38, 4, 300, false, 0}, {40, 5, 555, true, 0},
    };
    for (const Case& c : cases) {
        g().setWordWrap(c.tordel);
        g().setRowHeightMin(200);
        g().setRowHeight(0, c.fejlec);
        ToltxProba::Billentyu(*t, c.key, c.shift);
        EXPECT_EQ(g().RowHeightMin(), 200 + c.valtozas) << c.key << " " << c.fejlec << " " << c.tordel;
    }
}

// ---- an SQL list source on both engines ----

class ListaForras : public testdb::DbTest {};

TEST_P(ListaForras, BoundValuesAndTheFailureBox)
{
    cn().execute(QStringLiteral("create table g_kod (kod varchar(10), csoport int)"));
    cn().execute(QStringLiteral("insert into g_kod values ('A1', 1), ('A2', 1), ('B1', 2), (null, 1)"));
    GridHost host;
    host.fill(2, 3, 1, 0);
    Toltx t;
    ui::ScriptedResponder boxes;
    QStringList hibak;
    // Keeps each box's title and its last line, which holds the failing statement.
    boxes.onBox = [&](const ui::Message& m) { hibak << m.title + QStringLiteral("|") + m.text.section(u'\n', -1); };
    t.setA_GridRef(host.grid);
    t.setA_ComboMezoRef(host.combo);
    t.Connection = &cn();
    t.EsemenyFuthat = true;
    // The list query binds row 1 column 2. With "1" there it lists group 1's codes in order, and
    // the row with a null kod is not listed.
    t.OszlopLeiras(1, -1, 0, QStringLiteral("c"), 0, 0,
                   QStringLiteral("select kod from g_kod where csoport = &2:: order by kod"));
    t.OszlopLeiras(2, -1, 0, QStringLiteral("s"), 10, 0);
    host.show();
    host.grid->setRow(1);
    qint16 c = 1;
    host.grid->setTextMatrix(1, 2, QStringLiteral("1"));
    ToltxProba::Megjelenites(t, c);
    QStringList elemek;
    for (int i = 0; i < host.combo->count(); ++i)
        elemek << host.combo->itemText(i);
    EXPECT_EQ(elemek, (QStringList{"A1", "A2"}));
    EXPECT_TRUE(hibak.isEmpty());

    // A failing query empties the list and shows one "Hiba!" box whose statement keeps the ?
    // placeholder.
    t.OszlopLeiras(1, -1, 0, QStringLiteral("c"), 0, 0, QStringLiteral("select kod from nincs_ilyen where x = &2::"));
    ToltxProba::Megjelenites(t, c);
    EXPECT_EQ(host.combo->count(), 0);
    ASSERT_EQ(hibak.size(), 1);
    EXPECT_TRUE(hibak[0].startsWith(QStringLiteral("Hiba!|")));
    EXPECT_TRUE(hibak[0].contains(u'?')) << hibak[0].toStdString();
}

// Instantiates ListaForras once per database engine.
VIDROL_ENGINES(ListaForras);

} // namespace
