// Edit start, row numbers and the column widths saved per user.

#include "Toltx.h"

#include "platform/flexgrid/FlexGrid.h"
#include "platform/reports/ValueFormat.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Widgets.h"

#include <QHash>
#include <QLocale>
#include <QWidget>
#include <cmath>

namespace {

const QString kSzakasz = QStringLiteral("Gridek");

// From here on a failing step is skipped and the next one runs.
template <typename F>
void lepes(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

void Toltx::EditKezd(bool FormazniKell, bool EgybolEdit)
{
    flexgrid::FlexGrid& g = grid();
    ui::BusyCursor busy;
    g.setRedraw(false);
    UtsoEngOsz = qint16(g.FixedCols());
    if (Lbker && VanSorszamozas)
        RendezettOszlop = 1;
    // Locked cells are greyed column by column: the cursor is not moved,
    // so no cell-change handling runs.
    if (g.Rows() > g.FixedRows()) {
        for (int c = g.FixedCols(); c < g.Cols(); ++c) {
            if (szerkesztheto(c))
                UtsoEngOsz = qint16(c);
            else if (KellSzinezniaTiltottOszt)
                for (int r = g.FixedRows(); r < g.Rows(); ++r)
                    g.setCellBackColor(r, c, flexgrid::kLight3D);
        }
        if (g.FixedCols() >= 1 && Vanalabontas) {
            for (int r = g.FixedRows(); r < g.Rows(); ++r) {
                if (!g.TextMatrix(r, 0).isEmpty())
                    g.setTextMatrix(r, 0, QStringLiteral("[+]"));
                else
                    g.setRowHeight(r, 0);
            }
        }
    }
    SorszamokKiirasa();

    lepes([&] { g.setFocus(); });
    lepes([&] {
        if (MentettSor == -1 && MentettOszlop == -1) {
            g.setRow(g.FixedRows());
            MentettSor = g.FixedRows();
            KovetkezoCella(-1);
            return;
        }
        try {
            g.setRow(MentettSor);
        } catch (...) {
            g.setRow(g.FixedRows());
            KovetkezoCella(-1);
            return;
        }
        g.setCol(MentettOszlop);
    });
    lepes([&] { KezdoBalOszlop = qint16(g.LeftCol()); });
    lepes([&] {
        for (int c = 0; c < g.Cols(); ++c) {
            if (g.ColWidth(c) == 0)
                continue;
            const Leiro l = OszlopLeirok[c];
            OszlopLeiras(qint16(c), qint32(l[1].toLongLong()), qint32(l[2].toLongLong()), l[3].toString(),
                         qint16(l[4].toInt()), qint16(l[5].toInt()), l[6].toString(), l[7].toString(),
                         l[8].toString(), l[9].toString(), l[10].toString(), l[11].toString(), l[12].toString(),
                         l[13].toString());
        }
    });
    if (FormazniKell) {
        lepes([&] {
            const QLocale locale;
            const QString group = reports::groupCharacter(locale);
            const QString decimal = locale.decimalPoint();
            // The cursor's colouring above turned the drawing back on: the
            // cells are rewritten with one repaint at the end, not one each.
            const bool rajzol = g.Redraw();
            g.setRedraw(false);
            for (int c = g.FixedCols(); c < g.Cols(); ++c) {
                const QString forma = attrText(c, 9);
                if (tipus(c) != u"n" || forma.isEmpty())
                    continue;
                // A column often repeats a value row after row (quantities,
                // equal instalments): the last cell's result serves the next.
                QString t, elozo, elozoKesz;
                bool elozoSzam = false, vanElozo = false;
                for (int r = g.FixedRows(); r < g.Rows(); ++r) {
                    g.readTextMatrix(r, c, t);
                    if (!vanElozo || t != elozo) {
                        elozo = t;
                        double d = 0;
                        elozoSzam = SzamKonverzio(t, d, locale);
                        if (elozoSzam)
                            elozoKesz = reports::formatNumber(d, forma, group, decimal);
                        vanElozo = true;
                    }
                    // A cell already in its form ("0", "100") is left as it is.
                    if (elozoSzam && elozoKesz != elozo)
                        g.setTextMatrix(r, c, elozoKesz);
                }
            }
            g.setRedraw(rajzol);
        });
    }
    if (!RekordSetStringUtolagosTolteshez.isEmpty())
        lepes([&] { UtolagosCellakitoltes(); });
    lepes([&] {
        if (EgybolEdit) {
            KattintottOszlop = -1;
            GrdxKattintas();
            EsemenyFuthat = true;
        } else {
            Sorszinezes(false);
        }
    });
    lepes([&] { OszlopSzelessegVisszaallitas(); });
    lepes([&] { g.setRedraw(true); });
    if (ElsoEditoszlop < 0)
        ElsoEditoszlop = 0;
    lepes([&] {
        g.setRow(g.FixedRows());
        g.setCol(ElsoEditoszlop);
        ElozoOszlop = ElsoEditoszlop;
    });
    lepes([&] { g.setVisible(true); });
}

void Toltx::SorszamokKiirasa()
{
    flexgrid::FlexGrid& g = grid();
    if (g.FixedCols() > 0 && VanSorszamozas && !Vanalabontas)
        for (int r = g.FixedRows(); r < g.Rows(); ++r)
            g.setTextMatrix(r, 0, QString::number(r - g.FixedRows() + 1));
    RendezettOszlopJeloles(RendezettOszlop);
}

// Host form, grid, tag and column: "Ktgoszt.Grd2..3".
QString Toltx::szelessegKulcs(int c) const
{
    return HivoForm->objectName() + u'.' + Grdx->objectName() + u'.' + grid().Tag() + u'.' + QString::number(c);
}

namespace {

// The stored column widths of the program's grids, by key case-folded
// (the store matches keys without regard to letter case, the first of a
// name winning): one read of the store for a whole grid.
QHash<QString, QString> taroltSzelessegek(const QString& program)
{
    QHash<QString, QString> h;
    for (const auto& [kulcs, ertek] : settings::all(program, kSzakasz)) {
        const QString k = kulcs.toCaseFolded();
        if (!h.contains(k))
            h.insert(k, ertek);
    }
    return h;
}

} // namespace

void Toltx::OszlopSzelessegMentes()
{
    if (!HivoForm || !Grdx)
        return;
    flexgrid::FlexGrid& g = grid();
    // One write of the store for the whole grid.
    QList<QPair<QString, QString>> szelessegek;
    const QHash<QString, QString> tarolt = taroltSzelessegek(HivoProgramNev);
    bool valtozott = false;
    for (int c = 0; c < g.Cols(); ++c) {
        szelessegek.append({szelessegKulcs(c), QString::number(NagyobbErtek(g.ColWidth(c), 150).toInt())});
        // The store is written only when a width differs from what it holds.
        if (!valtozott && tarolt.value(szelessegek.last().first.toCaseFolded()) != szelessegek.last().second)
            valtozott = true;
    }
    if (valtozott)
        settings::saveAll(HivoProgramNev, kSzakasz, szelessegek);
}

void Toltx::OszlopSzelessegVisszaallitas()
{
    if (!HivoForm || !Grdx || HivoProgramNev.isEmpty())
        return;
    flexgrid::FlexGrid& g = grid();
    const QHash<QString, QString> tarolt = taroltSzelessegek(HivoProgramNev);
    for (int c = 0; c < g.Cols(); ++c) {
        const QString v = tarolt.value(szelessegKulcs(c).toCaseFolded(), QStringLiteral("-1"));
        const double n = std::nearbyint(KezdoSzam(v));
        if (n >= 0)
            g.setColWidth(c, int(n));
    }
}
