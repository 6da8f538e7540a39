/*
 * Exercises the FlexGrid widget and its compact text store through Qt's test harness. The fixture
 * fills a shown 6×5 grid with "r,c" texts, then connects a recorder that writes each raised signal
 * into events. Each test drives keys, clicks or property setters and compares the recorded
 * sequence or the grid's read-back values. Other tests check colours, twip sizes, fixed rows under
 * scrolling, row removal, and binding to a recordset under a Hungarian locale. One test checks
 * that RowTexts keeps every cell through edits, resizing, insertion, removal and reordering.
 */
#include "platform/flexgrid/FlexGrid.h"
#include "platform/flexgrid/RowTexts.h"

#include "platform/ado/Recordset.h"
#include "platform/money/Money.h"
#include "platform/ui/Widgets.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

using flexgrid::FlexGrid;

namespace {

// A shown grid of rows x cols with one fixed row and column, texts "r,c".
struct GridFixture : ::testing::Test {
    FlexGrid grid;
    // Holds one line per signal, in the order raised, such as "KeyDown 40 0" for key code then
    // shift state; tests clear it before the step they check.
    QStringList events;

    void SetUp() override
    {
        grid.setRows(6);
        grid.setCols(5);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 5; ++c)
                grid.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
        grid.QWidget::resize(500, 200);
        grid.show();
        // Activation, focus and a 10 ms event-loop pass let the shown grid take the key clicks
        // that the tests send to it.
        grid.activateWindow();
        grid.setFocus();
        QTest::qWait(10);
        // The key code arrives by reference, so a later handler may rewrite it; one test sets it
        // to zero so the grid does not act on the key.
        QObject::connect(&grid, &FlexGrid::KeyDown, [this](qint16& k, qint16 s) {
            events << QStringLiteral("KeyDown %1 %2").arg(k).arg(s);
        });
        QObject::connect(&grid, &FlexGrid::KeyPress,
                         [this](qint16& k) { events << QStringLiteral("KeyPress %1").arg(k); });
        // The two float coordinates are ignored; only the button and the shift state are logged.
        QObject::connect(&grid, &FlexGrid::MouseDown, [this](qint16 b, qint16 s, float, float) {
            events << QStringLiteral("MouseDown %1 %2").arg(b).arg(s);
        });
        // RowColChange has no arguments, so the new position is read from Row and Col when it
        // fires.
        QObject::connect(&grid, &FlexGrid::RowColChange, [this] {
            events << QStringLiteral("RowColChange %1 %2").arg(grid.Row()).arg(grid.Col());
        });
        QObject::connect(&grid, &FlexGrid::Click, [this] { events << QStringLiteral("Click"); });
        QObject::connect(&grid, &FlexGrid::DblClick, [this] { events << QStringLiteral("DblClick"); });
        QObject::connect(&grid, &FlexGrid::Scroll, [this] {
            events << QStringLiteral("Scroll %1 %2").arg(grid.TopRow()).arg(grid.LeftCol());
        });
    }

    // Centre of a cell in the widget that draws it.
    void clickCell(int r, int c, Qt::KeyboardModifiers mods = Qt::NoModifier, bool twice = false)
    {
        // Every visible child QTableView that lays out the cell is tried, and the loop does not
        // stop, so the last match wins; the grid's own viewport is used only when no child view
        // shows the cell.
        QWidget* w = nullptr;
        QPoint p;
        for (QTableView* v : grid.findChildren<QTableView*>()) {
            if (v->isHidden() || v->width() == 0 || v->height() == 0)
                continue;
            const QRect rect = v->visualRect(v->model()->index(r, c));
            // An invalid rect means this view does not lay out that index.
            if (!rect.isValid() || v->isRowHidden(r) || v->isColumnHidden(c))
                continue;
            w = v->viewport();
            p = rect.center();
        }
        if (!w) {
            w = grid.viewport();
            p = grid.visualRect(grid.model()->index(r, c)).center();
        }
        if (twice)
            QTest::mouseDClick(w, Qt::LeftButton, mods, p);
        else
            QTest::mouseClick(w, Qt::LeftButton, mods, p);
    }
};

// Codes are Windows virtual-key values: Return 13, Down 40, numpad * 106. The shift state is 2 for
// Ctrl and 4 for Alt, as the Delete and keypad cases show. Arrows give KeyDown and a move but no
// KeyPress.
TEST_F(GridFixture, KeysGiveTheirWindowsCodesKeyDownBeforeTheMoveAndKeyPress)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QStringList expected;
    };
    const QList<Case> cases = {
        {Qt::Key_Return, Qt::NoModifier, {"KeyDown 13 0", "KeyPress 13"}},
        {Qt::Key_Backspace, Qt::NoModifier, {"KeyDown 8 0", "KeyPress 8"}},
        {Qt::Key_Asterisk, Qt::KeypadModifier | Qt::AltModifier, {"KeyDown 106 4"}},
        {Qt::Key_Plus, Qt::KeypadModifier | Qt::AltModifier, {"KeyDown 107 4"}},
        {Qt::Key_F3, Qt::NoModifier, {"KeyDown 114 0"}},
        {Qt::Key_Delete, Qt::ControlModifier, {"KeyDown 46 2"}},
        {Qt::Key_Down, Qt::NoModifier, {"KeyDown 40 0", "RowColChange 2 1"}},
        {Qt::Key_Right, Qt::NoModifier, {"KeyDown 39 0", "RowColChange 2 2"}},
    };
    // The cases share one grid starting at (1,1): Down moves to (2,1), then Right to (2,2), so
    // their order matters.
    for (const Case& k : cases) {
        events.clear();
        QTest::keyClick(&grid, k.key, k.mods);
        // The modifier keys come first with their own codes.
        for (const char* m : {"KeyDown 16 ", "KeyDown 17 ", "KeyDown 18 "})
            events.removeIf([m](const QString& e) { return e.startsWith(QLatin1String(m)); });
        EXPECT_EQ(events, k.expected) << int(k.key);
    }
    events.clear();
    // KeyDown carries the key code of A, 65, while KeyPress carries the typed character, 97 for
    // lower-case a.
    QTest::keyClick(&grid, Qt::Key_A);
    EXPECT_EQ(events, (QStringList{"KeyDown 65 0", "KeyPress 97"}));
}

TEST_F(GridFixture, AKeyDownAnsweredWithZeroIsNotHandledByTheGrid)
{
    // This is connected after the fixture's recorder, so "KeyDown 40 0" is still logged before the
    // code is zeroed, and Row stays at 1.
    QObject::connect(&grid, &FlexGrid::KeyDown, [](qint16& k, qint16) { k = 0; });
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_FALSE(events.contains("RowColChange 2 1"));
}

TEST_F(GridFixture, MovesInCodeAreSilentUserMovesAreNot)
{
    // Setting Row and Col from code raises nothing.
    grid.setRow(3);
    grid.setCol(2);
    EXPECT_TRUE(events.isEmpty());
    // From (3,2), Up gives (2,2), Home gives column 1 (the first non-fixed column), and Ctrl+End
    // gives the last cell (5,4).
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Home);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(events.filter("RowColChange"), (QStringList{"RowColChange 2 2", "RowColChange 2 1", "RowColChange 5 4"}));
    // At the edge nothing moves and nothing is raised.
    events.clear();
    // Column 4 is the last one, so Right has nowhere to go.
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_TRUE(events.filter("RowColChange").isEmpty());
}

TEST_F(GridFixture, ShiftArrowsExtendTheSelectionAndKeepTheCurrentCell)
{
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    // The selection's far corner moves to (2,2) while the current cell stays at (1,1).
    EXPECT_EQ(grid.RowSel(), 2);
    EXPECT_EQ(grid.ColSel(), 2);
    EXPECT_TRUE(events.filter("RowColChange").isEmpty());
}

TEST_F(GridFixture, LettersAndTabDoNotMoveTheCurrentCell)
{
    // Row 4, column 1 begins with b, yet typing B still leaves the current cell at (1,1).
    grid.setTextMatrix(4, 1, QStringLiteral("b"));
    QTest::keyClick(&grid, Qt::Key_B);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
}

TEST_F(GridFixture, MouseOnACellThenOnAHeaderRow)
{
    clickCell(3, 2);
    // The order is MouseDown with button 1 and no shift, then the move, then Click.
    EXPECT_EQ(events, (QStringList{"MouseDown 1 0", "RowColChange 3 2", "Click"}));
    events.clear();
    clickCell(0, 4);
    // A click on the fixed row 0 keeps Row at 3 but moves Col to 4, while the selection corner and
    // MouseRow report row 0.
    EXPECT_EQ(events, (QStringList{"MouseDown 1 0", "RowColChange 3 4", "Click"}));
    EXPECT_EQ(grid.RowSel(), 0);
    EXPECT_EQ(grid.ColSel(), 4);
    EXPECT_EQ(grid.MouseRow(), 0);
    EXPECT_EQ(grid.MouseCol(), 4);
    events.clear();
    clickCell(2, 2, Qt::NoModifier, true);
    EXPECT_TRUE(events.contains("DblClick"));
}

TEST_F(GridFixture, ColoursReadBackAsWrittenAndDefaultCellsStoreNothing)
{
    EXPECT_EQ(grid.styledCellCount(), 0);
    EXPECT_EQ(grid.BackColorFixed(), 0x8000000Fu);
    // A fixed cell with no colour of its own reports BackColorFixed.
    EXPECT_EQ(grid.cellBackColor(0, 2), grid.BackColorFixed());
    // Black, white, two rgb mixes and two named colours must each read back unchanged through both
    // setters.
    const QList<quint32> values = {0u, 0x00FFFFFFu, flexgrid::rgb(170, 255, 255), flexgrid::rgb(0, 187, 255),
                                   flexgrid::kLight3D, flexgrid::kButtonShadow};
    for (quint32 v : values) {
        grid.setCellBackColor(2, 3, v);
        grid.setCellForeColor(2, 3, v);
        EXPECT_EQ(grid.cellBackColor(2, 3), v);
        EXPECT_EQ(grid.cellForeColor(2, 3), v);
    }
    grid.setRow(2);
    grid.setCol(3);
    // Without arguments, CellBackColor reads the current cell (2,3), which holds the last value
    // written.
    EXPECT_EQ(grid.CellBackColor(), flexgrid::kButtonShadow);
    grid.setCellFontBold(true);
    EXPECT_TRUE(grid.cellFontBold(2, 3));
    EXPECT_EQ(grid.styledCellCount(), 1);
    // Restoring the grid's default back colour, fore colour and weight must drop the stored style,
    // bringing the count back to zero.
    grid.setCellBackColor(2, 3, grid.BackColor());
    grid.setCellForeColor(2, 3, grid.ForeColor());
    grid.setCellFontBold(2, 3, false);
    EXPECT_EQ(grid.styledCellCount(), 0);
    EXPECT_EQ(flexgrid::toColor(flexgrid::rgb(1, 2, 3), grid.palette()), QColor(1, 2, 3));
    // An rgb value maps straight to a QColor, while a named colour such as kLight3D is taken from
    // the palette, here its Midlight role.
    EXPECT_EQ(flexgrid::toColor(flexgrid::kLight3D, grid.palette()), grid.palette().color(QPalette::Midlight));
}

TEST_F(GridFixture, SizesAreTwipsAndZeroHides)
{
    grid.setColWidth(2, 2500);
    EXPECT_EQ(grid.ColWidth(2), 2500);
    // Widths are kept in twips and shown as pixels through ui::twipsToPixelsX.
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), ui::twipsToPixelsX(2500));
    // A size of zero hides the column or row, and a non-zero height shows it again.
    grid.setColWidth(3, 0);
    EXPECT_EQ(grid.ColWidth(3), 0);
    EXPECT_TRUE(grid.isColumnHidden(3));
    grid.setRowHeight(4, 0);
    EXPECT_EQ(grid.RowHeight(4), 0);
    EXPECT_TRUE(grid.isRowHidden(4));
    grid.setRowHeight(4, 600);
    EXPECT_EQ(grid.RowHeight(4), 600);
    EXPECT_FALSE(grid.isRowHidden(4));
    // Down skips a hidden row.
    grid.setRowHeight(2, 0);
    // From row 1, Down passes the hidden row 2 and lands on row 3.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);
    grid.setLeft(1500);
    grid.setHeight(3000);
    EXPECT_EQ(grid.Left(), 1500);
    EXPECT_EQ(grid.Height(), 3000);
}

TEST_F(GridFixture, FixedRowsAndColumnsStayWhileTheRestScrolls)
{
    grid.setRows(60);
    grid.setFixedRows(2);
    grid.setTextMatrix(1, 3, QStringLiteral("második fejléc"));
    grid.setTopRow(30);
    EXPECT_EQ(grid.TopRow(), 30);
    // Scroll fires with the new TopRow 30 and LeftCol 1.
    EXPECT_TRUE(events.contains("Scroll 30 1"));
    // The two fixed rows stay visible while rows 2 to 29 are scrolled away.
    EXPECT_TRUE(grid.RowIsVisible(0));
    EXPECT_TRUE(grid.RowIsVisible(1));
    EXPECT_FALSE(grid.RowIsVisible(5));
    // Row 30 sits directly below the fixed rows, at the sum of their heights.
    EXPECT_EQ(grid.RowPos(30), grid.RowHeight(0) + grid.RowHeight(1));
    // The fixed cells are drawn by views that do not scroll vertically.
    int fixedViews = 0;
    // The loop counts child views that show rows 0 and 1 from the top of their viewport; at least
    // two must exist.
    for (QTableView* v : grid.findChildren<QTableView*>())
        if (v->rowViewportPosition(1) >= 0 && v->height() > 0 && v->rowViewportPosition(0) == 0)
            ++fixedViews;
    EXPECT_GE(fixedViews, 2);
    grid.setRedraw(false);
    // setRedraw maps straight onto the widget's updatesEnabled.
    EXPECT_FALSE(grid.updatesEnabled());
    grid.setRedraw(true);
    EXPECT_TRUE(grid.updatesEnabled());
}

TEST_F(GridFixture, RemoveItemRefusesTheOnlyDataRow)
{
    grid.setCellBackColor(4, 2, 255);
    // Rows below the removed one move up with their styles, so old row 4's colour 255 is then
    // found at (3,2).
    grid.RemoveItem(2);
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.TextMatrix(2, 0), "3,0");
    EXPECT_EQ(grid.cellBackColor(3, 2), 255u);
    grid.setRows(2);
    // With one fixed and one data row left, removing the data row throws GridError, as does
    // reading row 2, which is now out of range.
    EXPECT_THROW(grid.RemoveItem(1), flexgrid::GridError);
    EXPECT_THROW(grid.TextMatrix(2, 0), flexgrid::GridError);
    EXPECT_FALSE(grid.MergeCol(1));
}

TEST(FlexGridBind, CellTextsFollowTheValues)
{
    // The Hungarian default locale gives the comma decimals and year.month.day dates expected
    // below; it is reset to C at the end.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    QList<ado::FieldInfo> fields;
    for (const char* n : {"szoveg", "egesz", "szam", "datum", "ido", "osszeg"}) {
        ado::FieldInfo f;
        f.name = QString::fromLatin1(n);
        fields << f;
    }
    // Money::fromFiller takes hundredths: 123450 shows as 1234,5, -5 as -0,05 and -1200 as -12.
    QList<QVariantList> rows = {
        {QStringLiteral("Ház"), 42, 1234.5, QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)),
         QVariant::fromValue(money::Money::fromFiller(123450))},
        {QVariant(), -7, 0.1, QVariant(), QVariant(), QVariant::fromValue(money::Money::fromFiller(-5))},
        {QStringLiteral(""), 0, 12.0, QDate(1999, 12, 31), QVariant(), QVariant::fromValue(money::Money::fromFiller(-1200))},
    };
    // Null values and empty strings both give empty text; doubles drop trailing zeros, so 12.0
    // shows as 12.
    const QStringList expected[] = {
        {"Ház", "42", "1234,5", "2024.03.05", "2024.03.05 08:09:10", "1234,5"},
        {"", "-7", "0,1", "", "", "-0,05"},
        {"", "0", "12", "1999.12.31", "", "-12"},
    };
    // Bound from a result kept whole; taking its rows alone; taking rows a
    // copy of the result still shares, which keeps them.
    enum Way { Keep, Take, TakeShared };
    for (Way way : {Keep, Take, TakeShared}) {
        SCOPED_TRACE(int(way));
        FlexGrid grid;
        ado::Recordset rs(fields, rows);
        const ado::Recordset copy = rs;
        if (way == Keep)
            grid.bind(rs);
        else if (way == Take) {
            ado::Recordset own(fields, QList<QVariantList>(rows.begin(), rows.end()));   // a list of its own
            grid.bindTaking(own);
            // Taking empties the source's records but keeps its six fields.
            EXPECT_EQ(own.recordCount(), 0);
            EXPECT_EQ(own.fieldCount(), 6);
        } else {
            grid.bindTaking(rs);
            EXPECT_EQ(rs.recordCount(), 0);
            // The copy made before bindTaking still holds all three rows unchanged.
            ASSERT_EQ(copy.recordCount(), int(rows.size()));
            for (int r = 0; r < copy.recordCount(); ++r)
                EXPECT_EQ(copy.row(r), rows[r]) << r;
        }
        EXPECT_EQ(grid.Cols(), 6);
        // One header row of field names plus three data rows.
        EXPECT_EQ(grid.Rows(), 4);
        EXPECT_EQ(grid.TextMatrix(0, 2), "szam");
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(grid.TextMatrix(r + 1, c), expected[r][c]) << r << "," << c;
        EXPECT_EQ(grid.styledCellCount(), 0);
        grid.unbind();
        // After unbinding, two rows remain: the header and one empty data row.
        EXPECT_EQ(grid.Rows(), 2);
        EXPECT_EQ(grid.TextMatrix(1, 0), "");
    }
    // valueText follows the default locale, so 1234.50 becomes 1234,5.
    EXPECT_EQ(flexgrid::valueText(QStringLiteral("1234.50").toDouble()), "1234,5");
    QLocale::setDefault(QLocale::c());
}

// The compact rows: one-byte and two-byte rows, a row past 65 535
// characters, a cell changed to a wider and back to a narrower text, and
// the texts kept through resizing, insertion, removal and reordering.
TEST(RowTexts, CellsReadBackAsWrittenThroughEveryChange)
{
    const QString hosszu(70000, u'x');
    const QString cases[][3] = {
        {"alma", "", "Ház"},                      // Latin-1: one byte a character
        {"Kő", "€ 12", "x"},                      // two bytes a character
        {"", "", ""},                             // no block at all
        {hosszu, "ő", "vége"},                    // four-byte offsets
    };
    flexgrid::RowTexts t(4, 3);
    for (int r = 0; r < 4; ++r)
        t.setRow(r, cases[r]);
    // One buffer read into across every cell, long texts and short ones.
    QString buf;
    // order[r] names the cases row expected in row r, and -1 means an empty row; columns at or
    // past cols must be empty.
    const auto same = [&](const std::vector<int>& order, int cols) {
        for (int r = 0; r < t.rows(); ++r)
            for (int c = 0; c < t.cols(); ++c) {
                const QString want = order[size_t(r)] < 0 || c >= cols ? QString() : cases[order[size_t(r)]][c];
                EXPECT_EQ(t.text(r, c), want) << r << "," << c;
                EXPECT_EQ(t.length(r, c), want.size()) << r << "," << c;
                t.read(r, c, buf);
                EXPECT_EQ(buf, want) << r << "," << c;
            }
    };
    same({0, 1, 2, 3}, 3);

    // A wide character into a narrow row and out again; its neighbours stay.
    t.setText(0, 1, QStringLiteral("ű"));
    EXPECT_EQ(t.text(0, 0), "alma");
    EXPECT_EQ(t.text(0, 1), "ű");
    EXPECT_EQ(t.text(0, 2), "Ház");
    t.setText(0, 1, QString());
    t.setText(2, 0, QString());
    same({0, 1, 2, 3}, 3);
    // Longer and shorter texts in place, in a narrow and in a wide row.
    for (int r : {0, 1}) {
        const QString regi = t.text(r, 0);
        // Row 0 is one-byte and row 1 two-byte; each cell is lengthened in place and then
        // restored.
        t.setText(r, 0, regi + QStringLiteral(" és még"));
        EXPECT_EQ(t.text(r, 0), regi + QStringLiteral(" és még"));
        EXPECT_EQ(t.text(r, 2), cases[r][2]);
        t.setText(r, 0, regi);
    }
    same({0, 1, 2, 3}, 3);

    // Two empty rows go in before row 1, so the old rows 1 to 3 become rows 3 to 5.
    t.insertRows(1, 2);
    same({0, -1, -1, 1, 2, 3}, 3);
    t.removeRows(1, 2);
    same({0, 1, 2, 3}, 3);
    t.permute({3, 2, 1, 0});
    same({3, 2, 1, 0}, 3);
    // A second reversal restores the original order, on which the resizes below rely.
    t.permute({3, 2, 1, 0});
    // resize(5, 2) adds an empty row 4 and drops column 2. resize(3, 4) then drops rows 3 and 4,
    // and its new columns 2 and 3 come back empty, so only two columns still match.
    t.resize(5, 2);
    same({0, 1, 2, 3, -1}, 2);
    t.resize(3, 4);
    same({0, 1, 2}, 2);
    flexgrid::RowTexts moved = std::move(t);
    EXPECT_EQ(moved.text(1, 0), "Kő");
}

// The grid keeps its cells in compact rows: a sort moves whole rows and
// a column insertion keeps every text.
TEST_F(GridFixture, TextsSurviveSortAndNewColumns)
{
    grid.setTextMatrix(1, 1, QStringLiteral("ő"));
    grid.setTextMatrix(2, 1, QStringLiteral("a"));
    grid.setTextMatrix(3, 1, QStringLiteral("b"));
    grid.setTextMatrix(4, 1, QStringLiteral("ü"));
    grid.setTextMatrix(5, 1, QStringLiteral("c"));
    grid.setRow(0);
    grid.setCol(1);
    grid.setColSel(1);
    // With column 1 selected, Sort(7) orders the data rows by it, placing ő and ü after c.
    grid.Sort(7);
    const char* const rend[] = {"a", "b", "c", "ő", "ü"};
    // regi gives each sorted row's former row number, which still shows in its column 2 text
    // because whole rows move.
    const int regi[] = {2, 3, 5, 1, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(grid.TextMatrix(i + 1, 1), QString::fromUtf8(rend[i]));
        EXPECT_EQ(grid.TextMatrix(i + 1, 2), QStringLiteral("%1,2").arg(regi[i]));
    }
    grid.setCols(7);
    // Row 5 came from old row 4 and keeps its text in the added columns' range, while the new
    // column 6 is empty.
    EXPECT_EQ(grid.TextMatrix(5, 4), "4,4");
    EXPECT_EQ(grid.TextMatrix(5, 6), "");
}

} // namespace
