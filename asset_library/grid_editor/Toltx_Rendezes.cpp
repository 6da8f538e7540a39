// The sorted column's header: bold in that column, plain elsewhere.

#include "Toltx.h"

#include "platform/flexgrid/FlexGrid.h"

void Toltx::RendezettOszlopJeloles(int K)
{
    flexgrid::FlexGrid& g = grid();
    g.setRedraw(false);
    const int R = g.Row();
    const int C = g.Col();
    for (int r = 0; r < g.FixedRows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setCellFontBold(r, c, c == K);
    g.setCol(C);
    if (R < g.FixedRows() && g.FixedRows() < g.Rows())
        g.setRow(g.FixedRows());
    else
        g.setRow(R);
    g.setRedraw(true);
}
