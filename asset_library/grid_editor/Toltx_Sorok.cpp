// Row deletion with the host's consent, row insertion and the groups of
// a grid with a breakdown (column 0: "[+]" closed, "[-]" open, "[ ]" none).

#include "Toltx.h"

#include "platform/flexgrid/FlexGrid.h"

namespace {

// Written through STextMatrix into every editable cell of the row before the row itself is
// removed.
const QString kTorles = QStringLiteral("VbFiElD_DeLeTe");

// A main row of a breakdown is any row whose column-0 text starts with '['. A sub-row is anything
// else, including empty text.
bool foSor(const flexgrid::FlexGrid& g, int r)
{
    return g.TextMatrix(r, 0).startsWith(u'[');
}

// Only steps taken after the host's consent run through this, so once the host agrees, the
// removals and repaints that follow still happen.
template <typename F>
void lepes(F&& f)
{
    try {
        f();
    } catch (...) {
        // Each step of the deletion ignores its own failure.
    }
}

} // namespace

// A refused sub-row stays; the walk goes on with the rows after it, each
// asked about once. The main row is removed in every case.
void Toltx::SorTorles()
{
    flexgrid::FlexGrid& g = grid();
    const int r = g.Row();
    const bool csoportos = Vanalabontas && g.FixedCols() > 0;
    const bool fo = csoportos && foSor(g, r);
    // Without a breakdown any row may go. With one, a main row may go, but a sub-row only when
    // LehetTorolniAlsort is set and its column 0 is empty.
    const bool szabad = !Vanalabontas || fo
                        || (csoportos && LehetTorolniAlsort && g.TextMatrix(r, 0).isEmpty());
    if (!szabad)
        return;
    bool mehet = true;
    // mehet starts true, so with no slot connected the deletion goes ahead.
    emit SorFogTorlodni(fo ? QStringLiteral("fo") : QStringLiteral("al"), r, mehet);
    if (!mehet)
        return;
    for (int c = g.FixedCols(); c < g.Cols(); ++c)
        lepes([&] { STextMatrix(r, c, kTorles); });
    // The last row has no sub-rows after it, so it is removed at once, without renumbering.
    if (r == g.Rows() - 1) {
        lepes([&] { g.RemoveItem(r); });
        emit TextMatrixValtozott(-1, -1, QStringLiteral("RemoveItem"), QStringLiteral("RemoveItem"), mehet);
        lepes([&] { Sorszinezes(false); });
        g.setRedraw(true);
        return;
    }
    g.setRedraw(false);
    // Sub-rows all lie after r, so removing them leaves the main row's index unchanged.
    int fosor = r;
    if (fo) {
        int k = r + 1;
        // An accepted removal pulls the next row into k, so k only advances on a refusal. The walk
        // stops at the next main row or at the end.
        while (k < g.Rows() && !foSor(g, k)) {
            bool al = true;
            emit SorFogTorlodni(QStringLiteral("al"), k, al);
            if (al)
                lepes([&] { g.RemoveItem(k); });
            else
                ++k;
        }
    }
    lepes([&] { g.RemoveItem(fosor); });
    // When one data row remains in a grouped grid, its column 0 is marked "[-]".
    if (g.Rows() - g.FixedRows() == 1 && csoportos)
        g.setTextMatrix(g.Row(), 0, QStringLiteral("[-]"));
    lepes([&] { SorszamokKiirasa(); });
    lepes([&] { Sorszinezes(false); });
    emit TextMatrixValtozott(-1, -1, QStringLiteral("RemoveItem"), QStringLiteral("RemoveItem"), mehet);
    g.setRedraw(true);
}

void Toltx::SorBeszuras(qint32& Sor, qint16& sht)
{
    flexgrid::FlexGrid& g = grid();
    UjSorHozzaadas();
    g.setRedraw(false);
    const int utolso = g.Rows() - 1;
    if (sht == 2) {
        Sor = g.Rows() - 2;
    } else {
        for (int r = utolso; r >= Sor + 2; --r)
            for (int c = 0; c < g.Cols(); ++c)
                g.setTextMatrix(r, c, g.TextMatrix(r - 1, c));
    }
    for (int c = 0; c < g.Cols(); ++c)
        g.setTextMatrix(Sor + 1, c, QString());
    if ((Sor == g.FixedRows() || sht == 2) && g.FixedCols() > 0 && Vanalabontas)
        g.setTextMatrix(Sor, 0, QStringLiteral("[-]"));
    for (int r = Sor + 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 0).isEmpty())
            g.setRowHeight(r, g.RowHeight(0));
    g.setRow(Sor + 1);
    MentettSor = Sor + 1;
    g.setRedraw(true);
}

void Toltx::AlabontasNyitZar()
{
    flexgrid::FlexGrid& g = grid();
    const int r = g.Row();
    const QString jel = g.TextMatrix(r, 0);
    if (!jel.startsWith(u'['))
        return;
    const bool nyit = jel == u"[+]";
    g.setRedraw(false);
    g.setTextMatrix(r, 0, nyit ? QStringLiteral("[-]") : QStringLiteral("[+]"));
    bool volt = false;
    for (int k = r + 1; k < g.Rows() && !foSor(g, k); ++k) {
        g.setRowHeight(k, nyit ? g.RowHeight(0) : 0);
        volt = true;
    }
    if (!volt)
        g.setTextMatrix(r, 0, QStringLiteral("[ ]"));
    g.setRedraw(true);
}
