// Cursor discipline and colours: the cell-change and scroll handling,
// moving on after an accepted value, appending a row, the current-row
// highlight and the header colours.

#include "Toltx.h"

#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/Members.h"
#include "platform/ui/Widgets.h"

#include <QSet>
#include <QWidget>

namespace {

// White is what a row goes back to when the current-row highlight leaves it; kSorSzin paints the
// current row, kCellaSzin the current cell, and kKibontSzin a current cell whose column has
// attribute 13 set or is listed in KibontString.
constexpr quint32 kFeher = flexgrid::rgb(255, 255, 255);
constexpr quint32 kFekete = flexgrid::rgb(0, 0, 0);
constexpr quint32 kSorSzin = flexgrid::rgb(170, 255, 255);
constexpr quint32 kCellaSzin = flexgrid::rgb(0, 187, 255);
constexpr quint32 kKibontSzin = flexgrid::rgb(0, 204, 204);

// Painting runs with redraw off and puts the current cell back.
class Festes {
public:
    // The current cell is read before redraw is turned off, and the destructor writes it back
    // before turning redraw on again, so painting done in between leaves the cursor where it was
    // and the grid is redrawn once.
    explicit Festes(flexgrid::FlexGrid& g) : g_(g), row_(g.Row()), col_(g.Col()) { g.setRedraw(false); }
    ~Festes()
    {
        try {
            g_.setRow(row_);
            g_.setCol(col_);
        } catch (...) {
            // The row may be gone; the grid keeps its own current cell then.
        }
        g_.setRedraw(true);
    }

private:
    flexgrid::FlexGrid& g_;
    int row_;
    int col_;
};

} // namespace

// Fixed columns never take the row colour; with KellSzinezniaTiltottOszt set only editable columns
// do, otherwise every non-fixed column does.
bool Toltx::szinezheto(int c) const
{
    return c >= grid().FixedCols() && (szerkesztheto(c) || !KellSzinezniaTiltottOszt);
}

// A zero-width column is always skipped; a non-editable one is skipped only while
// KellSzinezniaTiltottOszt is on and the move did not come from a header click.
bool Toltx::atugrando(int c) const
{
    return (KellSzinezniaTiltottOszt && !FejlecKattintas && !szerkesztheto(c)) || grid().ColWidth(c) == 0;
}

// Exceptions from the cell-change handling stop here, so the grid's event never sees them.
void Toltx::GrdxRowColChangeEsemeny()
{
    try {
        Grdx_RowColChange();
    } catch (...) {
        // A failing repaint is not reported to the operator.
    }
}

// Runs on every cursor move: it passes skipped columns, scrolls the cursor column into view,
// repaints the row highlight, and records the new position unless one event was to be ignored.
void Toltx::Grdx_RowColChange()
{
    flexgrid::FlexGrid& g = grid();
    int c = g.Col();
    if (atugrando(c)) {
        // A run of skipped columns is passed one at a time; a column tried
        // twice means the bound itself is to be skipped: the cursor goes
        // back to where the move began.
        QSet<int> tried;
        while (atugrando(c)) {
            tried.insert(c);
            int target;
            // The direction comes from the column the cursor last stood on: left of it steps left,
            // bounded by ElsoEditoszlop, otherwise right, bounded by UtsoEngOsz. With ElozoOszlop
            // 3, UtsoEngOsz 6 and column 6 skipped, the target is 6 again, which was already
            // tried, so the cursor returns to column 3.
            if (c < ElozoOszlop)
                target = c - 1 > ElsoEditoszlop ? c - 1 : ElsoEditoszlop;
            else
                target = c + 1 < UtsoEngOsz ? c + 1 : UtsoEngOsz;
            if (target < 0 || target >= g.Cols() || tried.contains(target)) {
                if (ElozoOszlop >= 0 && ElozoOszlop < g.Cols())
                    g.setCol(ElozoOszlop);
                break;
            }
            g.setCol(target);
            c = target;
        }
        // Whatever column the loop ended on becomes the reference for the next move's direction.
        c = g.Col();
        ElozoOszlop = qint16(c);
        if (c >= g.FixedCols()) {
            const int pos = g.ColPos(c);
            // The column is brought to the left edge when its right edge comes within 300 units of
            // the grid's width, or when it lies scrolled off to the left.
            if (g.Left() + pos + g.ColWidth(c) > g.Width() - 300 || pos < 0)
                g.setLeftCol(c);
        }
    }
    Sorszinezes(false);
    // A header click relaxes the skip rule for one move only.
    FejlecKattintas = false;
    // With EsemenyFuthat false this handler skips saving the position exactly once; the flag is
    // set back to true here.
    if (EsemenyFuthat) {
        MentettSor = g.Row();
        MentettOszlop = qint16(g.Col());
        // Moving the cursor empties and hides the search box.
        if (Lbker) {
            try {
                ui::writeProperty(Lbker, QStringLiteral("text"), QString());
            } catch (...) {
                // A search box without a text keeps what it shows.
            }
            Lbker->setVisible(false);
        }
    } else {
        EsemenyFuthat = true;
    }
}

// Clears the highlight from the row it painted last and paints the current row, with its own
// colour for the current cell; csakfeher only clears. In a merged column only the grid's own
// highlight is switched on.
void Toltx::Sorszinezes(bool csakfeher)
{
    flexgrid::FlexGrid& g = grid();
    if (g.MergeCol(g.Col())) {
        g.setHighLight(1);
        return;
    }
    g.setRedraw(false);
    const int R = g.Row();
    const int C = g.Col();
    const int selCol = g.ColSel();
    // The row painted last may have been removed since, so it is cleared only while it is still a
    // data row.
    if (ElozoSor >= g.FixedRows() && ElozoSor < g.Rows())
        for (int c = g.FixedCols(); c < g.Cols(); ++c)
            if (szinezheto(c))
                g.setCellBackColor(ElozoSor, c, kFeher);
    // When the cursor is on a fixed column, the cell colour goes on the first non-fixed column and
    // the cursor is moved there too.
    int G = C;
    if (!csakfeher) {
        if (G < g.FixedCols())
            G = g.FixedCols();
        if (R >= g.FixedRows() && G < g.Cols()) {
            for (int c = g.FixedCols(); c < g.Cols(); ++c)
                if (szinezheto(c))
                    g.setCellBackColor(R, c, kSorSzin);
            if (szinezheto(G)) {
                // For example, header "Tipus" with KibontString "Tipus;Nev;" matches "Tipus;", so
                // the cell gets kKibontSzin.
                const bool kibont = !attrText(G, 13).trimmed().isEmpty()
                                    || KibontString.contains(g.TextMatrix(0, G) + u';');
                g.setCellBackColor(R, G, kibont ? kKibontSzin : kCellaSzin);
            }
        }
    }
    // A column past the last one falls back to where the cursor was.
    if (G >= g.Cols())
        G = C;
    // The selection's end column is written back after the cursor is set, keeping what the caller
    // had.
    g.setRow(R);
    g.setCol(G);
    // These tell the next call which row to clear and which side the next move comes from.
    ElozoSor = R;
    ElozoOszlop = qint16(G);
    g.setColSel(selCol);
    g.setRedraw(true);
}

// Called with true when the list editor takes the focus and with false when it loses it: white
// header text on the button-shadow colour, or black text on FixHatterSzin.
void Toltx::FejlecSzinezes(bool be)
{
    flexgrid::FlexGrid& g = grid();
    Festes f(g);
    g.setForeColorFixed(be ? kFeher : kFekete);
    for (int r = 0; r < g.FixedRows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setCellBackColor(r, c, be ? flexgrid::kButtonShadow : quint32(FixHatterSzin));
}

// Paints every header cell with ss but does not store it; without a grid nothing happens.
void Toltx::setFixSorSzin(qint32 ss)
{
    flexgrid::FlexGrid* g = A_Grid();
    if (!g)
        return;
    Festes f(*g);
    for (int r = 0; r < g->FixedRows(); ++r)
        for (int c = 0; c < g->Cols(); ++c)
            g->setCellBackColor(r, c, quint32(ss));
}

// Reads the colour back from cell (0,0); gives 0 when there is no grid or it has no cells.
qint32 Toltx::FixSorSzin() const
{
    flexgrid::FlexGrid* g = A_Grid();
    if (!g || g->Rows() < 1 || g->Cols() < 1)
        return 0;
    return qint32(g->cellBackColor(0, 0));
}

// Moves to the first editable column at or after from, where a negative from counts as 0. Columns
// narrower than 30 are passed over only when LehetBevmezotAtugrani is set. Returns false and
// leaves the column unchanged when none fits.
bool Toltx::keresJelolt(int from)
{
    flexgrid::FlexGrid& g = grid();
    for (int c = qMax(0, from); c < g.Cols(); ++c) {
        if (szerkesztheto(c) && (g.ColWidth(c) >= 30 || !LehetBevmezotAtugrani)) {
            g.setCol(c);
            return true;
        }
    }
    return false;
}

// Moves the cursor on after a value was accepted in column A; -1 starts the row from its first
// editable column. UtsoEngOsz ends a row: with EgymasAlattiKitoltes() off the cursor goes to the
// next row, appended if needed; with it on the cursor moves down within the same column.
void Toltx::KovetkezoCella(qint16 A)
{
    flexgrid::FlexGrid& g = grid();
    const bool alatt = EgymasAlattiKitoltes();
    bool found = false;
    bool lement = false;
    if (A == UtsoEngOsz) {
        bool nemMehet = false;
        if (g.Row() == g.Rows() - 1) {
            // A row is appended only with EgymasAlattiKitoltes() off and LehetUjsor set; a
            // UjsorBevive handler can set nemMehet to keep the cursor on the current row.
            if (!alatt && LehetUjsor) {
                UjSorHozzaadas();
                emit UjsorBevive(nemMehet);
                if (!nemMehet)
                    g.setRow(g.Rows() - 1);
            }
        } else {
            g.setRow(g.Row() + 1);
            lement = true;
            // With Vanalabontas the new row gets the height of row 0, and the row left behind is
            // marked "[-]" in column 0.
            if (g.FixedCols() > 0 && Vanalabontas) {
                g.setRowHeight(g.Row(), g.RowHeight(0));
                g.setTextMatrix(g.Row() - 1, 0, QStringLiteral("[-]"));
            }
        }
        if (!alatt) {
            if (KezdoBalOszlop >= g.FixedCols() && KezdoBalOszlop < g.Cols())
                g.setLeftCol(KezdoBalOszlop);
            if (nemMehet) {
                g.setFocus();
                if (ElsoEditoszlop >= 0)
                    g.setCol(ElsoEditoszlop);
            } else {
                // Called with -1, it searches the current row from ElsoEditoszlop.
                KovetkezoCella(-1);
            }
            Sorszinezes(false);
            return;
        }
        Sorszinezes(false);
    }
    const int last = g.Rows() - 1;
    if (A == -1 && !lement) {
        try {
            found = keresJelolt(ElsoEditoszlop);
        } catch (...) {
            // The search ignores failing columns.
        }
    } else if (g.Row() == last || !alatt) {
        if (!alatt) {
            found = keresJelolt(A + 1);
        } else if (lement) {
            g.setRow(g.Row() - 1);
            Sorszinezes(false);
        }
    } else {
        // With EgymasAlattiKitoltes() on, the cursor goes one row down in the same column, but
        // only while a row lies beyond the next one and LehetUjsor is set.
        if (g.Row() + 1 < last && LehetUjsor && !lement) {
            g.setRow(g.Row() + 1);
            Sorszinezes(false);
        }
        found = true;
    }
    // When no column is left with EgymasAlattiKitoltes() off, the cursor returns to the first
    // editable column, and a row is appended if the cursor is on the last row.
    if (!found && !alatt) {
        if (ElsoEditoszlop >= 0 && ElsoEditoszlop < g.Cols())
            g.setCol(ElsoEditoszlop);
        if (g.Row() == g.Rows() - 1 && LehetUjsor) {
            UjSorHozzaadas();
            g.setRow(g.Rows() - 1);
        }
    }
}

// Appends an empty row, paints its non-editable cells kLight3D when those are coloured, and
// renumbers the rows. The cursor stays where it was, so callers move to the new row themselves.
void Toltx::UjSorHozzaadas()
{
    flexgrid::FlexGrid& g = grid();
    Festes f(g);
    g.setRows(g.Rows() + 1);
    const int r = g.Rows() - 1;
    if (KellSzinezniaTiltottOszt)
        for (int c = g.FixedCols(); c < g.Cols(); ++c)
            if (!szerkesztheto(c))
                g.setCellBackColor(r, c, flexgrid::kLight3D);
    SorszamokKiirasa();
}

// Turns redraw back on when RekordSetStringUtolagosTolteshez is set and UtolagosCellakitoltes()
// returns empty. Then it uses up one suppressed event, or else hides the editors and keeps the
// A_UcMezo control level with the current row.
void Toltx::GrdxScroll()
{
    try {
        flexgrid::FlexGrid& g = grid();
        if (!RekordSetStringUtolagosTolteshez.isEmpty() && UtolagosCellakitoltes().isEmpty())
            g.setRedraw(true);
        if (!EsemenyFuthat) {
            EsemenyFuthat = true;
            return;
        }
        szerkesztokElrejtese();
        if (QWidget* uc = A_UcMezo())
            uc->move(uc->x(), ui::twipsToPixelsY(g.Top() + g.RowPos(g.Row()) + 35));
    } catch (...) {
        // Hiding and moving the editors ignores failures.
    }
}
