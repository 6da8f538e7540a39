// The grid's commands: keys, typed characters, clicks, double clicks,
// focus changes and the mouse press.

#include "Toltx.h"

#include "frmkereso.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/reports/ValueFormat.h"
#include "platform/rutinok/Rutinok.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Only these characters (and code 8) start or extend the quick search in GrdxKarakter.
const QString kKeresoBetuk = QStringLiteral(
    "aábcdeéfghiíjklmnoóöőpqrstuúüűvwxyzAÁBCDEÉFGHIÍJKLMNOÓÖŐPQRSTUÚÜŰVWXYZ0123456789-+/* '[](){}@#$%^&_?<>~ ");

} // namespace

void Toltx::egerLenyomasJeloles(qint16 Button)
{
    flexgrid::FlexGrid& g = grid();
    // A header click needs button value 1 with the pointer over a fixed row; it then scrolls the
    // first data row to the top when data rows exist.
    FejlecKattintas = Button == 1 && g.MouseRow() < g.FixedRows();
    if (FejlecKattintas && g.FixedRows() < g.Rows())
        g.setTopRow(g.FixedRows());
    // A false EsemenyFuthat swallows this one event: no column is recorded and the flag is
    // re-armed, the same pattern each handler below follows.
    if (EsemenyFuthat) {
        KattintottOszlop = qint16(g.MouseCol());
    } else {
        KattintottOszlop = -1;
        EsemenyFuthat = true;
    }
}

void Toltx::GrdxKattintas()
{
    flexgrid::FlexGrid& g = grid();
    // Open editors are hidden and the selection shrinks to the current row before anything else.
    szerkesztokElrejtese();
    g.setRowSel(g.Row());
    if (KattintottOszlop != -1) {
        // A pressed header sorts over the Col..ColSel range when sorting is allowed.
        // FejlecKattintas is set again after the row/column change so it is true when this
        // returns.
        if (g.MouseRow() < g.FixedRows() && RendezettsegValtozhat) {
            FejlecKattintas = true;
            OszlopRendezes(qint16(g.Col()), qint16(g.ColSel()));
            Grdx_RowColChange();
            FejlecKattintas = true;
            return;
        }
        if (!EsemenyFuthat) {
            EsemenyFuthat = true;
            return;
        }
        // The editor opens for the column recorded at mouse press, and the record is then cleared
        // so a keyboard-driven call uses g.Col() instead.
        if (szerkesztheto(KattintottOszlop)) {
            qint16 c = KattintottOszlop;
            MezoMegjelenites(c);
            QApplication::processEvents();
        }
        KattintottOszlop = -1;
        return;
    }
    if (!EsemenyFuthat) {
        EsemenyFuthat = true;
        return;
    }
    if (szerkesztheto(g.Col())) {
        qint16 c = qint16(g.Col());
        MezoMegjelenites(c);
        QApplication::processEvents();
    }
}

void Toltx::GrdxDuplaKattintas()
{
    if (!EsemenyFuthat) {
        EsemenyFuthat = true;
        return;
    }
    flexgrid::FlexGrid& g = grid();
    // The breakdown toggles only when the double click lands in a fixed column.
    if (Vanalabontas && g.FixedCols() > 0 && g.MouseCol() < g.FixedCols())
        AlabontasNyitZar();
}

void Toltx::GrdxBillentyuLe(qint16& KeyCode, qint16 Shift)
{
    if (!EsemenyFuthat) {
        EsemenyFuthat = true;
        return;
    }
    KattintottOszlop = -1;
    flexgrid::FlexGrid& g = grid();
    const qint16 k = KeyCode;
    // Every command but Insert skips its failures; the key is never consumed.
    const auto csendben = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    // Code 46 with Shift 2 deletes a row only when the cursor is on a data row.
    if (k == 46 && Shift == 2 && LehetTorolniSort && g.Row() >= g.FixedRows()) {
        csendben([&] { SorTorles(); });
    } else if (k == 45) {
        // A failing insertion is reported and the program goes on.
        try {
            // Only ado, grid and std exceptions are reported here; other types leave this handler.
            InsertParancs(Shift);
        } catch (const ado::Error& e) {
            ui::error(e.description());
        } catch (const flexgrid::GridError& e) {
            ui::error(e.description());
        } catch (const std::exception& e) {
            ui::error(QString::fromLocal8Bit(e.what()));
        }
    } else if (k == 32 && Vanalabontas && g.FixedCols() > 0) {
        csendben([&] { AlabontasNyitZar(); });
    } else if (k == 38 && Shift == 4 && g.WordWrap()) {
        csendben([&] {
            // Shrinking needs row 0 still at least 285 after subtracting 15 and a non-negative
            // minimum; e.g. height 300 shrinks, 290 does not. Growing stops once row 0 + 15 would
            // pass 570.
            if (g.RowHeight(0) - 15 >= 285 && g.RowHeightMin() - 5 >= 0)
                g.setRowHeightMin(g.RowHeightMin() - 5);
        });
    } else if (k == 40 && Shift == 4 && g.WordWrap()) {
        csendben([&] {
            if (g.RowHeight(0) + 15 <= 570)
                g.setRowHeightMin(g.RowHeightMin() + 5);
        });
    } else if (k == 114) {
        csendben([&] { frmkereso::megmutat(&g, this); });
    } else if (k == 106 && Shift == 4 && qAbs(g.Col() - g.ColSel()) == 1) {
        csendben([&] { Osszesites(true); });
    } else if (k == 107 && Shift == 4) {
        csendben([&] { Osszesites(false); });
    } else if (k == 13 && Shift == 4) {
        csendben([&] { Lebontas(); });
    }
}

void Toltx::InsertParancs(qint16 Shift)
{
    // Without an editable column there is nowhere to insert or jump to.
    if (ElsoEditoszlop == -1)
        return;
    flexgrid::FlexGrid& g = grid();
    if (g.FixedCols() > 0 && LehetTorolniSort && LehetInsert && LehetUjsor) {
        setEgymasAlattiKitoltes(false);
        qint32 sor = g.Row();
        // The Shift state reaches SorBeszuras only when breakdown is enabled.
        qint16 sht = Vanalabontas ? Shift : qint16(0);
        SorBeszuras(sor, sht);
        SorszamokKiirasa();
    } else if (LehetUjsor) {
        // Without insertion rights, a new row can still be reached by jumping to the last row at
        // the first editable column.
        g.setRow(g.Rows() - 1);
        g.setCol(ElsoEditoszlop);
        g.setTopRow(g.Rows() - 1);
        QApplication::processEvents();
    }
    Sorszinezes(false);
    KattintottOszlop = -1;
    // Clearing KattintottOszlop first makes GrdxKattintas open the editor at the current cell.
    GrdxKattintas();
}

void Toltx::Osszesites(bool szorzat)
{
    flexgrid::FlexGrid& g = grid();
    const int c = g.Col();
    const int cs = g.ColSel();
    const auto szam = [&](int oszlop) { return tipus(oszlop).compare(u"n", Qt::CaseInsensitive) == 0; };
    if (!szam(c) || (szorzat && !szam(cs)))
        return;
    // All data rows are summed unless a multi-row selection exists; then only its rows are.
    int r1 = g.FixedRows(), r2 = g.Rows() - 1;
    if (g.RowSel() != g.Row()) {
        r1 = qMin(g.Row(), g.RowSel());
        r2 = qMax(g.Row(), g.RowSel());
    }
    const auto ertek = [&](int r, int oszlop) {
        // Thousands separators and spaces are removed and the decimal character becomes '.', e.g.
        // "1.234,5" with '.' and ',' becomes 1234.5. Unparseable text counts as 0.
        QString t = g.TextMatrix(r, oszlop);
        if (!EzresKar.isEmpty())
            t.remove(EzresKar);
        t.remove(u' ');
        t.replace(TizedesKar, QStringLiteral("."));
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok ? v : 0.0;
    };
    double osszeg = 0;
    for (int r = r1; r <= r2; ++r)
        osszeg += szorzat ? ertek(r, c) * ertek(r, cs) : ertek(r, c);
    const int tizedes = OszlopLeirok.value(c)[5].toInt();
    // Decimals come from slot 5; e.g. 2 gives "#,0.00", 0 gives "#,0".
    const QString minta = tizedes > 0 ? QStringLiteral("#,0.") + QString(tizedes, u'0') : QStringLiteral("#,0");
    const QString szoveg = szorzat ? g.TextMatrix(0, c) + QStringLiteral(" * ") + g.TextMatrix(0, cs)
                                   : g.TextMatrix(0, c);
    ui::Message m;
    m.title = QStringLiteral("Összesen");
    m.text = szoveg + QStringLiteral(" összesen= ") + reports::formatNumber(osszeg, minta);
    m.buttons = QMessageBox::Ok;
    ui::show(m);
}

void Toltx::Lebontas()
{
    flexgrid::FlexGrid& g = grid();
    bool cancel = false;
    // Receivers may set cancel to stop the breakdown.
    emit KiakarjaBontani(g.TextMatrix(0, g.Col()), g.Text(), cancel);
    if (cancel)
        return;
    std::unique_ptr<gelvora::RutinokInterface> r;
    try {
        // A failure to create the routines object leaves r null, and the method then returns.
        r = gelvora::create();
    } catch (...) {
        r.reset();
    }
    QObject* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // An empty HivoFormNev never matches, so no form is found.
        if (!HivoFormNev.isEmpty() && w->objectName() == HivoFormNev) {
            form = w;
            break;
        }
    }
    if (!form || !r)
        return;
    QObject* kapcsolat = Connection.data();
    r->KibontFormGrid2(form, &g, kapcsolat, Kezeloid);
    // Only a connection replaces the controller's own.
    if (auto* cn = qobject_cast<ado::Connection*>(kapcsolat))
        Connection = cn;
}

void Toltx::GrdxKarakter(qint16& KeyAscii)
{
    if (!EsemenyFuthat) {
        EsemenyFuthat = true;
        return;
    }
    // Code 13 acts like a click on the current cell.
    if (KeyAscii == 13) {
        KattintottOszlop = -1;
        GrdxKattintas();
        return;
    }
    auto* kereso = qobject_cast<QLineEdit*>(Lbker.data());
    const bool visszatorles = KeyAscii == 8;
    if (!kereso || (!visszatorles && !kKeresoBetuk.contains(QChar(char16_t(KeyAscii)))))
        return;
    if (!visszatorles) {
        GyorsKereses(kereso, RendezettOszlop, QString(QChar(char16_t(KeyAscii))));
        return;
    }
    // Code 8 removes the last search character and searches again; an empty box is hidden.
    if (!kereso->text().isEmpty()) {
        kereso->setText(kereso->text().chopped(1));
        GyorsKereses(kereso, RendezettOszlop, QString());
    }
    if (kereso->text().isEmpty())
        kereso->hide();
}

void Toltx::GrdxFokuszKap()
{
    FejlecSzinezes(true);
    Sorszinezes(false);
    try {
        flexgrid::FlexGrid& g = grid();
        const int r = g.Row();
        const int c = g.Col();
        szerkesztokElrejtese();
        ComboLenyitas(Cbc.data(), false);
        g.setRedraw(false);
        // Without numbering, the search column is re-derived as the first bold header cell among
        // columns 0..FixedCols, which RendezettOszlopJeloles bolds.
        if (!VanSorszamozas) {
            g.setRow(0);
            for (int k = 0; k <= g.FixedCols() && k < g.Cols(); ++k) {
                if (g.cellFontBold(0, k)) {
                    RendezettOszlop = qint16(k);
                    break;
                }
            }
        }
        g.setRow(r);
        g.setCol(c);
        g.setRedraw(true);
    } catch (...) {
        // Re-deriving the search column ignores failures.
    }
}

void Toltx::GrdxFokuszVesztes()
{
    // The header loses its focus colouring even when the event is otherwise swallowed.
    FejlecSzinezes(false);
    if (!EsemenyFuthat) {
        EsemenyFuthat = true;
        return;
    }
    KattintottOszlop = -1;
    flexgrid::FlexGrid& g = grid();
    // Row and column are remembered for later use.
    MentettSor = g.Row();
    MentettOszlop = qint16(g.Col());
}
