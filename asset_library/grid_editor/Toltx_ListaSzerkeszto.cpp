// The list editor: the host's combo box laid over a "c" cell, its list
// from SQL or from "A;B;C;", the item choice, its keys and its lookup.

#include "Toltx.h"

#include "Tolt_api.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Members.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

namespace {

// Gives null for anything that is not a QComboBox; callers then use member calls by name or do
// nothing.
QComboBox* combo(QObject* o)
{
    return qobject_cast<QComboBox*>(o);
}

// Converts positions from twips to pixels; the widget keeps its height, and a negative width
// becomes 0.
void twipsHely(QWidget* w, int left, int top, int width)
{
    w->setGeometry(ui::twipsToPixelsX(left), ui::twipsToPixelsY(top), qMax(0, ui::twipsToPixelsX(width)), w->height());
}

} // namespace

// Fills the list from "A;B;C;", where each item ends with ';'. Scanning stops at an empty item or
// when no ';' is left, so "A;B;C" gives only A and B, and ";A;" gives nothing. Other objects are
// driven through their Clear and AddItem members.
void Toltx::PvesszoKibont(const QString& stx, QObject* Cbx)
{
    QComboBox* cb = combo(Cbx);
    if (cb)
        cb->clear();
    else
        ui::invokeMember(Cbx, QStringLiteral("Clear"));
    QString maradek = stx;
    for (;;) {
        const qsizetype p = maradek.indexOf(u';');
        if (p <= 0)
            return;
        if (cb)
            cb->addItem(maradek.left(p));
        else
            ui::invokeMember(Cbx, QStringLiteral("AddItem"), {maradek.left(p)});
        maradek.remove(0, p + 1);
    }
}

// Selects the first item whose start matches the text case-insensitively, after trailing spaces
// are dropped; for example "ba  " matches "Barack". An empty text, or one made only of spaces,
// selects the first item; when nothing matches the selection is left as it was.
void Toltx::ComboElemValasztas(QObject* lista, const QString& szoveg)
{
    QComboBox* cb = combo(lista);
    if (!cb)
        return;
    QString t = szoveg;
    while (t.endsWith(u' '))
        t.chop(1);
    for (int i = 0; i < cb->count(); ++i) {
        if (szoveg.isEmpty() || cb->itemText(i).left(t.size()).compare(t, Qt::CaseInsensitive) == 0) {
            cb->setCurrentIndex(i);
            return;
        }
    }
}

void Toltx::ComboLenyiloSzelesseg(QObject* lista, qint32 szelesseg)
{
    if (QComboBox* cb = combo(lista))
        cb->view()->setMinimumWidth(szelesseg);
}

// The popup opens only on a visible box that has a current item; any other call closes it.
void Toltx::ComboLenyitas(QObject* lista, bool nyit)
{
    QComboBox* cb = combo(lista);
    if (!cb)
        return;
    if (nyit && cb->isVisible() && cb->currentIndex() >= 0)
        cb->showPopup();
    else
        cb->hidePopup();
}

// The statement form: references become bound values; a failure shows
// the template with its placeholders.
void Toltx::listaToltesSqlbol(const QString& forras)
{
    QComboBox* cb = combo(Cbc.data());
    Utasitas u;
    try {
        u = MakroKifejtesUtasitas(forras);
        const QList<ado::Recordset> eredmeny = UtasitasFuttatas(u);
        if (eredmeny.isEmpty())
            return;
        const ado::Recordset& rs = eredmeny.first();
        // Only the first column of the first result set is used, and null values are left out.
        for (int r = 0; r < rs.recordCount() && rs.fieldCount() > 0; ++r)
            if (!rs.isNull(r, 0))
                cb->addItem(rs.at(r, 0).toString());
    } catch (const ado::Error& e) {
        // u is declared outside the try, so the message can show the statement when expansion got
        // that far.
        ui::Message m;
        m.title = QStringLiteral("Hiba!");
        m.text = e.description() + u'\n' + (u.sql.isEmpty() ? forras : u.sql);
        m.buttons = QMessageBox::Ok;
        ui::show(m);
    }
}

// Opens the list editor over the cell of column oszlop in the current row. The box is placed over
// the cell and filled from column attribute 6 when a connection exists, and MezoFogMegjelenni can
// veto it. It is then scrolled into view, given the host's background colour, set to the cell's
// value and opened with the focus.
void Toltx::listaMegjelenites(int oszlop)
{
    QComboBox* cb = combo(Cbc.data());
    if (!cb)
        return;
    flexgrid::FlexGrid& g = grid();
    const int row = g.Row();
    const auto hely = [&] {
        twipsHely(cb, g.Left() + g.ColPos(oszlop) + 25, g.Top() + g.RowPos(row) + 35, g.ColWidth(oszlop) + 195);
    };
    hely();
    const QString forras = attrText(oszlop, 6);
    if (!forras.isEmpty() && Connection) {
        cb->clear();
        // A source with at most one ';' after trimming runs as a statement, so "select nev from
        // t;" is SQL while "A;B;" is a list.
        if (forras.trimmed().count(u';') <= 1)
            listaToltesSqlbol(forras);
        else
            PvesszoKibont(forras, cb);
    }
    bool mehet = true;
    emit MezoFogMegjelenni(QStringLiteral("c"), row, qint16(oszlop), mehet);
    if (!mehet)
        return;
    const auto leftTw = [&] { return int(ui::pixelsToTwipsX(cb->x())); };
    const auto widthTw = [&] { return int(ui::pixelsToTwipsX(cb->width())); };
    // When the box plus a scroll bar's width would pass the grid's right edge, or the box starts
    // left of the grid, the column is scrolled to the left edge and the box is placed again.
    if (float(leftTw()) + float(widthTw()) + float(Tolt_api::GorditoSzelesseg()) > float(g.Left()) + float(g.Width())
        || g.Left() > leftTw()) {
        g.setLeftCol(oszlop);
        hely();
    }
    // A box reaching below the grid scrolls the grid down by one row.
    if (float(ui::pixelsToTwipsY(cb->y() + cb->height())) + float(Tolt_api::GorditoMagassag())
        > float(g.Top()) + float(g.Height())) {
        g.setTopRow(g.TopRow() + 1);
        hely();
    }
    SzerkesztettOszlop = qint16(oszlop);
    if (auto* uc = qobject_cast<trusol::uctlTrusol*>(Uc_Gm.data())) {
        QPalette p = cb->palette();
        p.setColor(QPalette::Base, flexgrid::toColor(uc->HatterSzin(), QApplication::palette()));
        cb->setPalette(p);
    }
    cb->raise();
    QString cella = g.TextMatrix(row, oszlop);
    while (cella.endsWith(u' '))
        cella.chop(1);
    // A value already in InputMezoErtek is chosen instead of the cell text, and it is cleared
    // after this one use.
    ComboElemValasztas(cb, !InputMezoErtek.isEmpty() ? InputMezoErtek : cella);
    // On the last row with LehetUjsor, EgymasAlattiKitoltes is switched off, so accepting the
    // value moves on along the row.
    if (row == g.Rows() - 1 && LehetUjsor)
        setEgymasAlattiKitoltes(false);
    cb->show();
    // Descriptor fields 4 and 5 size the box: its width is (hossz+1)*120+45 twips, so 10 gives
    // 1365. When field 5 is larger, its value times 120, converted to pixels, sets the popup's
    // least width.
    const int hossz = OszlopLeirok.value(oszlop)[4].toInt();
    const int tizedes = OszlopLeirok.value(oszlop)[5].toInt();
    if (hossz != 0) {
        cb->resize(ui::twipsToPixelsX((hossz + 1) * 120 + 45), cb->height());
        if (tizedes > hossz)
            ComboLenyiloSzelesseg(cb, qint32(tizedes * 120 / ui::twipsPerPixelX()));
    }
    ComboLenyitas(cb, true);
    // Pending events run before the focus is set. When the box could not take the focus and no
    // window is active, the popup is closed and the grid gets the focus.
    QApplication::processEvents();
    InputMezoErtek.clear();
    cb->setFocus(Qt::OtherFocusReason);
    if (!cb->hasFocus() && QApplication::activeWindow() == nullptr) {
        ComboLenyitas(cb, false);
        g.setFocus(Qt::OtherFocusReason);
    }
}

// KeyCode is set to 0 when the key is used up, and the event filter then eats the event. One call
// is skipped while EsemenyFuthat is false, and the flag is set back to true.
void Toltx::CbcBillentyuLenyomva(qint16& KeyCode, qint16 Shift)
{
    QComboBox* cb = combo(Cbc.data());
    if (!cb || !Grdx)
        return;
    if (!EsemenyFuthat) {
        EsemenyFuthat = true;
        return;
    }
    flexgrid::FlexGrid& g = grid();
    // On Enter the value is cut to the length in attribute 8 and checked by ertekJo, which can
    // refuse it and keep the editor open. It is then stored in the form given by attribute 9, the
    // cursor moves on, and an Enter key is sent.
    if (KeyCode == 13) {
        if (cb->count() == 0)
            return;
        QString ertek = cb->currentText();
        const int n = int(KezdoSzam(attrText(SzerkesztettOszlop, 8)));
        if (n != 0)
            ertek = ertek.left(n);
        qint16 shift = Shift;
        if (!ertekJo(SzerkesztettOszlop, ertek, shift)) {
            KeyCode = 0;
            return;
        }
        const qint16 oszlop = SzerkesztettOszlop;
        cb->hidePopup();
        szerkesztokElrejtese();
        ertekTarolas(oszlop, kimenoForma(ertek, attrText(oszlop, 9)));
        g.setFocus(Qt::OtherFocusReason);
        KovetkezoCella(oszlop);
        g.setFocus(Qt::OtherFocusReason);
        g.setRedraw(true);
        KeyCode = 0;
        ui::sendKeys(QStringLiteral("{enter}"));
    } else if (KeyCode == 27) {
        KeyCode = 0;
        cb->hidePopup();
        g.setFocus(Qt::OtherFocusReason);
    } else if (KeyCode == 116) {
        KeyCode = 0;
        ComboLenyitas(cb, false);
        cb->hide();
        g.setFocus(Qt::OtherFocusReason);
        bool futott = false;
        const QString kival = karbantartasKivalasztas(SzerkesztettOszlop, futott);
        if (!futott)
            return;
        qint16 c = qint16(g.Col());
        MezoMegjelenites(c);
        if (!kival.isEmpty())
            ComboElemValasztas(cb, kival);
    }
}

// The list editor's keys, on the box and on its open popup alike; losing
// the focus to anything but its own popup closes it.
bool Toltx::eventFilter(QObject* obj, QEvent* ev)
{
    QComboBox* cb = combo(Cbc.data());
    if (cb && (obj == cb || obj == cb->view())) {
        if (ev->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            qint16 code = flexgrid::virtualKey(ke);
            // Enter in the open popup takes the highlighted item.
            if (obj == cb->view() && code == 13 && cb->view()->currentIndex().isValid())
                cb->setCurrentIndex(cb->view()->currentIndex().row());
            // A code of 0 from virtualKey is an unmapped key, which is passed on untouched.
            if (code != 0) {
                CbcBillentyuLenyomva(code, flexgrid::shiftState(ke->modifiers()));
                if (code == 0)
                    return true;
            }
        } else if (obj == cb && ev->type() == QEvent::FocusIn) {
            if (Grdx)
                FejlecSzinezes(true);
        } else if (obj == cb && ev->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(ev)->reason();
            // Focus moving to the box's own popup or away from the window keeps the editor; any
            // other loss hides the editors and resets the header colours.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                szerkesztokElrejtese();
                if (Grdx)
                    FejlecSzinezes(false);
            }
        }
    }
    return QObject::eventFilter(obj, ev);
}
