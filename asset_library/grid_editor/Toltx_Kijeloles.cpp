// Row marking: bold and a text colour on every cell of a row, judged by
// the row's cell in column 0.

#include "Toltx.h"

#include "platform/flexgrid/FlexGrid.h"

namespace {

// Remembers the current cell and puts it back; redraw off meanwhile when asked.
class Visszaallito {
public:
    Visszaallito(flexgrid::FlexGrid& g, bool redraw) : g_(g), row_(g.Row()), col_(g.Col()), redraw_(redraw)
    {
        if (redraw_)
            g_.setRedraw(false);
    }
    ~Visszaallito()
    {
        g_.setRow(row_);
        g_.setCol(col_);
        if (redraw_)
            g_.setRedraw(true);
    }

private:
    flexgrid::FlexGrid& g_;
    int row_;
    int col_;
    bool redraw_;
};

void normal(flexgrid::FlexGrid& g, int r)
{
    for (int c = 0; c < g.Cols(); ++c) {
        g.setCellFontBold(r, c, g.FontBold());
        g.setCellForeColor(r, c, g.ForeColor());
    }
}

} // namespace

void Toltx::Sorok_Kijelolese(qint32 Sortol, qint32 Sorig, bool BoldBetu, qint32 BetuSzin, bool KijelolesStornoval)
{
    flexgrid::FlexGrid& g = grid();
    Visszaallito v(g, true);
    const qint32 a = qMax<qint32>(Sortol, g.FixedRows());
    const qint32 b = qMax<qint32>(Sorig, g.FixedRows());
    try {
        for (qint32 r = qMin(a, b); r <= qMax(a, b); ++r) {
            const bool jelolt =
                g.cellFontBold(r, 0) == BoldBetu && g.cellForeColor(r, 0) == quint32(BetuSzin);
            if (KijelolesStornoval && jelolt) {
                normal(g, r);
                continue;
            }
            for (int c = 0; c < g.Cols(); ++c) {
                g.setCellFontBold(r, c, BoldBetu);
                g.setCellForeColor(r, c, quint32(BetuSzin));
            }
        }
    } catch (...) {
        // A row past the last one ends the marking there.
    }
}

void Toltx::SorkijelolesMegszuntetese(qint32 Sortol, qint32 Sorig)
{
    flexgrid::FlexGrid& g = grid();
    Visszaallito v(g, true);
    qint32 a = Sortol == -1 ? g.FixedRows() : qMax<qint32>(Sortol, g.FixedRows());
    qint32 b = Sorig == -1 ? g.Rows() - 1 : qMax<qint32>(Sorig, g.FixedRows());
    try {
        for (qint32 r = qMin(a, b); r <= qMax(a, b); ++r)
            normal(g, r);
    } catch (...) {
        // A row past the last one ends the clearing there.
    }
}

bool Toltx::KijeloltSor_e(qint32 Sor, bool GridRedrawValtassal, const QVariant& BoldBetu, qint32 BetuSzin)
{
    flexgrid::FlexGrid& g = grid();
    Visszaallito v(g, GridRedrawValtassal);
    try {
        return g.cellForeColor(Sor, 0) == quint32(BetuSzin) && g.cellFontBold(Sor, 0) == BoldBetu.toBool();
    } catch (...) {
        return false;
    }
}
