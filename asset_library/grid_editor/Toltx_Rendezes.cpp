// The sorted column's header: bold in that column, plain elsewhere.

#include "Toltx.h"

#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QLineEdit>

void Toltx::RendezettOszlopJeloles(int K)
{
    flexgrid::FlexGrid& g = grid();
    g.setRedraw(false);
    const int R = g.Row();
    const int C = g.Col();
    // Each fixed row is bolded only in column K, so at most one column looks sorted.
    for (int r = 0; r < g.FixedRows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setCellFontBold(r, c, c == K);
    g.setCol(C);
    // A cursor left on a header row moves to the first data row when one exists.
    if (R < g.FixedRows() && g.FixedRows() < g.Rows())
        g.setRow(g.FixedRows());
    else
        g.setRow(R);
    g.setRedraw(true);
}

// Header click: ascending on the first click, descending on the next one
// on the same (bold) column. A blank spare row is taken out first and a
// new one appended afterwards; a filled last row is sorted with the rest.
void Toltx::OszlopRendezes(qint16 K, qint16 S)
{
    if (!RendezettsegValtozhat)
        return;
    flexgrid::FlexGrid& g = grid();
    g.setRedraw(false);
    const int C = g.Col();
    // With one or no data row, or numbering on, nothing is sorted and redraw is restored.
    if (g.Rows() - g.FixedRows() <= 1 || VanSorszamozas) {
        g.setRedraw(true);
        return;
    }
    ui::BusyCursor busy;
    // Each step swallows its failure so later steps, above all restoring redraw, still run.
    const auto lepes = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    lepes([&] { Sorszinezes(true); });
    static const QStringList kRendezheto{QStringLiteral("d"), QStringLiteral("dm"), QStringLiteral("s"),
                                         QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("n")};
    const QString t = tipus(K);
    if (kRendezheto.contains(t)) {
        if (LehetUjsor) {
            lepes([&] {
                const int utolso = g.Rows() - 1;
                bool ures = true;
                for (int c = g.FixedCols(); c < g.Cols() && ures; ++c)
                    ures = g.TextMatrix(utolso, c).trimmed().isEmpty();
                // The spare last row goes only when every non-fixed cell is blank and it is not
                // the only data row.
                if (ures && utolso > g.FixedRows()) {
                    g.RemoveItem(utolso);
                }
            });
        }
        lepes([&] {
            g.setRow(0);
            g.setRowSel(0);
            // The selection spans row 0 and columns min(K,S)..max(K,S), the range Sort works on.
            g.setCol(qMin(K, S));
            g.setColSel(qMax(K, S));
        });
        // A bold header means this column is already the sorted one.
        const bool felkover = g.cellFontBold(0, qMin(K, S));
        // A non-zero mouse pointer forces mode 5 and leaves RendezesMod unchanged.
        if (g.MousePointer() != 0) {
            lepes([&] { g.Sort(5); });
        } else if (t == u"n") {
            // Separators are stripped from, and the format re-applied to, column C, the column
            // current on entry, using its slot 9 format when that contains a comma.
            const QString kiformat = attrText(C, 9);
            const bool csoportos = kiformat.contains(u',');
            lepes([&] {
                if (csoportos && !EzresKar.isEmpty()) {
                    QString x;
                    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
                        g.readTextMatrix(r, C, x);
                        if (x.contains(EzresKar))
                            g.setTextMatrix(r, C, x.remove(EzresKar));
                    }
                }
            });
            // The mode alternates on a bold column: the first sort gives 3, the next click 4, the
            // next 3 again; a plain column always starts at 3. Non-numeric columns do the same
            // with 7 and 8.
            const bool novekvo = !felkover || RendezesMod == 4;
            lepes([&] { g.Sort(novekvo ? 3 : 4); });
            RendezesMod = novekvo ? 3 : 4;
            lepes([&] {
                if (csoportos) {
                    QString x;
                    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
                        g.readTextMatrix(r, C, x);
                        if (!QStringView(x).trimmed().isEmpty())
                            g.setTextMatrix(r, C, kimenoForma(x, kiformat));
                    }
                }
            });
        } else {
            const bool novekvo = !felkover || RendezesMod == 8;
            lepes([&] { g.Sort(novekvo ? 7 : 8); });
            RendezesMod = novekvo ? 7 : 8;
        }
        RendezettOszlop = K;
        lepes([&] {
            if (LehetUjsor)
                UjSorHozzaadas();
        });
        lepes([&] { RendezettOszlopJeloles(K); });
        lepes([&] {
            g.setCol(C);
            g.setColSel(C);
            g.setRedraw(true);
            g.setRow(g.FixedRows());
            g.setRowSel(g.FixedRows());
        });
        bool akcio2 = true;
        // The -1, -1 position and "sort" values tell listeners a sort happened rather than a cell
        // edit.
        emit TextMatrixValtozott(-1, -1, QStringLiteral("sort"), QStringLiteral("sort"), akcio2);
    }
    lepes([&] { Sorszinezes(); });
    g.setRedraw(true);
    // Resetting the pointer keeps the next sort from being forced into mode 5.
    g.setMousePointer(0);
}

void Toltx::GyorsKereses(QObject* doboz, qint16 P, const QString& T)
{
    auto* box = qobject_cast<QLineEdit*>(doboz);
    if (!box)
        return;
    // A space typed into an empty box starts no search.
    if (box->text().trimmed().isEmpty() && T == u" ")
        return;
    flexgrid::FlexGrid& g = grid();
    const int R = g.Row();
    const QString Q = box->text().trimmed();
    // Matching is a prefix test, case-insensitive and space-free; e.g. box "ab" plus "c" matches a
    // cell "AB Cd".
    QString keresett = (box->text() + T).toLower();
    keresett.remove(u' ');
    int talalt = -1;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        QString cella = g.TextMatrix(r, P).toLower();
        cella.remove(u' ');
        if (cella.startsWith(keresett)) {
            talalt = r;
            break;
        }
    }
    if (talalt < 0) {
        // On no match the box text stays as it was, so the typed character is dropped, and Tag
        // becomes "0".
        box->setProperty("Tag", QStringLiteral("0"));
        g.setRow(R);
        return;
    }
    g.setRow(talalt);
    g.setTopRow(talalt);
    emit KeresesMiattiRowChange();
    box->setText(Q);
    // Events are suppressed while the row change runs, then re-enabled even if it throws.
    EsemenyFuthat = false;
    try {
        Grdx_RowColChange();
    } catch (...) {
    }
    EsemenyFuthat = true;
    const QString szoveg = Q + T;
    box->setText(szoveg);
    box->setProperty("Tag", QString::number(talalt));
    box->setFrame(false);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    box->setEnabled(false);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, flexgrid::toColor(flexgrid::kInfoBackground, QApplication::palette()));
    box->setPalette(p);
    // Width is 120 per character plus 60, minus 15; e.g. 3 characters give 405. The box sits over
    // column P at the found row.
    int szel = 120 * int(szoveg.trimmed().size()) + 60;
    if (szel > 15)
        szel -= 15;
    box->setGeometry(ui::twipsToPixelsX(g.Left() + g.ColPos(P) + 25), ui::twipsToPixelsY(g.Top() + g.RowPos(talalt) + 25),
                     ui::twipsToPixelsX(szel), ui::twipsToPixelsY(g.RowHeight(0) - 30));
    box->raise();
    box->show();
}
