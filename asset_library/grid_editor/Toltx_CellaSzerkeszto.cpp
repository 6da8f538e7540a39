// The cell editor: the host's input field laid over a cell, its keys, the
// host's check of a value, storing it and moving on, the F5 lookup.

#include "Toltx.h"

#include "Tolt_api.h"
#include "platform/ado/Connection.h"
#include "platform/components/Karbantartas.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/reports/ValueFormat.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Members.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QDate>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// Yields null when the object is missing or is not the host's input field, so every caller checks
// the result before using it.
trusol::uctlTrusol* mezo(QObject* o)
{
    return qobject_cast<trusol::uctlTrusol*>(o);
}

} // namespace

// A typed value in the column's output pattern: numbers (either decimal
// character) and yyyy.mm.dd dates by the pattern, other texts as typed.
QString Toltx::kimenoForma(const QString& ertek, const QString& minta) const
{
    // With no pattern, or with a blank value, the text comes back unchanged, surrounding spaces
    // included.
    if (minta.isEmpty() || ertek.trimmed().isEmpty())
        return ertek;
    QString t = ertek.trimmed();
    // The comma becomes a dot before the number conversion, so "12,5" and "12.5" are both offered
    // to it as 12.5 and formatted by the pattern.
    t.replace(u',', u'.');
    double v = 0;
    if (SzamKonverzio(t, v))
        return reports::formatNumber(v, minta);
    // The date is read from the trimmed original text, not the comma-replaced one. Only a full
    // year.month.day text is a valid date; anything else is returned as typed.
    const QDate d = QDate::fromString(ertek.trimmed(), QStringLiteral("yyyy.MM.dd"));
    if (d.isValid())
        return reports::formatValue(d, minta);
    return ertek;
}

// UniqueConnection lets this run more than once without doubling the handlers. The combo's popup
// list is a separate widget whose events do not pass through the box, so it gets the event filter
// as well.
void Toltx::szerkesztoKapcsolas()
{
    if (auto* uc = mezo(Uc_Gm.data())) {
        connect(uc, &trusol::uctlTrusol::BillentyuLenyomva, this, &Toltx::UcGmBillentyuLenyomva,
                Qt::UniqueConnection);
        connect(uc, &trusol::uctlTrusol::GotFocus, this, &Toltx::UcGmFokuszKap, Qt::UniqueConnection);
        connect(uc, &trusol::uctlTrusol::LostFocus, this, &Toltx::UcGmFokuszVesztes, Qt::UniqueConnection);
    }
    if (QObject* cb = Cbc.data()) {
        cb->installEventFilter(this);
        if (auto* combo = qobject_cast<QComboBox*>(cb))
            combo->view()->installEventFilter(this);
    }
}

void Toltx::UcGmFokuszKap()
{
    if (Grdx)
        FejlecSzinezes(true);
}

void Toltx::UcGmFokuszVesztes()
{
    // The editors are hidden before the header colouring is reset. This is also how leaving the
    // field with the grid-focusing keys closes it.
    szerkesztokElrejtese();
    if (Grdx)
        FejlecSzinezes(false);
}

// Walks left from the column before the requested one. It returns the leftmost column whose
// descriptor entries 1 and 2 share a set bit and whose cell in the current row is blank, and moves
// the grid cursor there. Example: asked for 5, with columns 1 and 3 mandatory and empty, the
// result is 1. Without mandatory filling the column is returned as given.
qint16 Toltx::KotelezoUresOszlop(qint16 oszlop)
{
    if (!KotelezoSorkitoltes)
        return oszlop;
    qint16 eredmeny = oszlop;
    try {
        flexgrid::FlexGrid& g = grid();
        g.setRedraw(false);
        for (int c = oszlop - 1; c >= 0; --c) {
            // Columns past the descriptor table have no attributes and are never treated as
            // mandatory.
            if (c >= OszlopLeirok.size())
                continue;
            const qint64 kot = OszlopLeirok[c][2].toLongLong();
            const qint64 bek = OszlopLeirok[c][1].toLongLong();
            if ((kot & bek) != 0 && g.TextMatrix(g.Row(), c).trimmed().isEmpty()) {
                g.setCol(c);
                eredmeny = qint16(c);
            }
        }
        g.setRedraw(true);
    } catch (...) {
        // The column found so far stands.
    }
    return eredmeny;
}

// Compares every non-fixed row, the current one included, ignoring case and surrounding blanks. A
// match scrolls to and selects that row, sets the flag and returns false, so the value is not
// stored.
bool Toltx::EgyediEllenorzes(qint16 oszlop, const QString& ertek)
{
    VoltSorCsereEllenOrzeskod = false;
    flexgrid::FlexGrid& g = grid();
    const QString keresett = ertek.trimmed().toUpper();
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        if (g.TextMatrix(r, oszlop).trimmed().toUpper() == keresett) {
            g.setTopRow(r);
            g.setRow(r);
            VoltSorCsereEllenOrzeskod = true;
            return false;
        }
    }
    return true;
}

void Toltx::MezoMegjelenites(qint16& oszlop)
{
    szerkesztokElrejtese();
    if (auto* kereso = qobject_cast<QLineEdit*>(Lbker.data())) {
        kereso->setText(QString());
        kereso->hide();
    } else if (QWidget* w = qobject_cast<QWidget*>(Lbker.data())) {
        w->hide();
    }
    // On a read-only grid the editors and the lookup field are still hidden and cleared, but
    // nothing is opened.
    if (!Modosithato)
        return;
    // The column may move left to an empty mandatory one; the caller sees the change through the
    // reference.
    oszlop = KotelezoUresOszlop(oszlop);
    flexgrid::FlexGrid& g = grid();
    const int row = g.Row();
    // The unique column can be edited only on the last row. If that row is also the first data
    // row, it can be edited only while its cell is still empty.
    if (oszlop == Egyedioszlop) {
        if (row != g.Rows() - 1)
            return;
        if (row == g.FixedRows() && !g.TextMatrix(row, oszlop).trimmed().isEmpty())
            return;
    }
    // The grid is cut to whole rows of the first row's height; a hidden
    // first row gives no height to cut to.
    const int rh0 = g.RowHeight(0);
    if (rh0 > 0)
        g.setHeight(int(Gridmagassag / float(rh0)) * rh0);
    // Columns of type "c" are edited in the list instead of the input field.
    if (tipus(oszlop).toLower() == u"c") {
        listaMegjelenites(oszlop);
        return;
    }
    trusol::uctlTrusol* uc = mezo(Uc_Gm.data());
    if (!uc)
        return;
    uc->setTop(g.Top() + g.RowPos(row) + 35);
    uc->setLeft(g.Left() + g.ColPos(oszlop) + 25);
    uc->setHeight(rh0 - 30);
    uc->setWidth(g.ColWidth(oszlop) - 15);
    uc->setU_tipus(tipus(oszlop));
    uc->setU_bformat(QString());
    uc->setU_kformat(QString());
    uc->setU_hossz(qint16(OszlopLeirok.value(oszlop)[4].toInt()));
    uc->setU_bformat(attrText(oszlop, 8));
    uc->setU_kformat(attrText(oszlop, 9));

    bool mehet = true;
    // A listener can veto by clearing mehet. The field is then already positioned and configured
    // but stays hidden.
    emit MezoFogMegjelenni(tipus(oszlop), row, oszlop, mehet);
    if (!mehet)
        return;
    // A preset value in InputMezoErtek takes precedence over the cell text and is used only once.
    // Only the cell's own text is selected afterwards.
    const bool cellaSzovege = InputMezoErtek.isEmpty();
    if (!cellaSzovege) {
        uc->setText(InputMezoErtek);
    } else {
        QString t = g.TextMatrix(row, oszlop);
        // Only trailing blanks are dropped; leading ones stay in the field.
        while (t.endsWith(u' '))
            t.chop(1);
        uc->setText(t);
    }
    InputMezoErtek.clear();

    // If the field would run past the grid's right edge, allowing for the scrollbar width, or
    // starts left of the grid, the column is scrolled to the left edge and the field is placed
    // again.
    if (float(uc->Left()) + float(uc->Width()) + float(Tolt_api::GorditoSzelesseg()) > float(g.Left()) + float(g.Width())
        || g.Left() > uc->Left()) {
        g.setLeftCol(oszlop);
        uc->setLeft(g.Left() + g.ColPos(oszlop) + 25);
    }
    // If the field would run below the grid, the grid scrolls down by one row, never past the last
    // row, and the field follows.
    if (float(uc->Top()) + float(uc->Height()) + float(Tolt_api::GorditoMagassag()) > float(g.Top()) + float(g.Height())) {
        g.setTopRow(KisebbErtek(g.TopRow() + 1, g.Rows() - 1).toInt());
        uc->setTop(g.Top() + g.RowPos(row) + 35);
    }
    // The key handler reads this column when it checks, stores and looks up values.
    SzerkesztettOszlop = oszlop;
    uc->raise();
    if (row == g.Rows() - 1 && LehetUjsor)
        setEgymasAlattiKitoltes(false);
    uc->show();
    uc->setFocus(Qt::OtherFocusReason);
    // The cell's text selected: what is typed replaces it, within the
    // field's length.
    if (cellaSzovege)
        uc->selectAll();
}

// When a check function is named and declared on the host form, it decides. It gets the column,
// the value and the shift by reference, and if it returns a bool its possibly changed column and
// value are written back. Otherwise, including on failure or a non-bool result, the Ellenorzes
// signal decides, defaulting to accepted.
bool Toltx::ertekJo(qint16& oszlop, QString& ertek, qint16 shift)
{
    QWidget* host = HivoForm.data();
    if (!EllenorFuggveny.isEmpty() && host && ui::hasDeclaredMethod(host, EllenorFuggveny)) {
        try {
            QVariantList args{QVariant::fromValue(oszlop), QVariant(ertek), QVariant::fromValue(shift)};
            const QVariant r = ui::invokeMemberInOut(host, EllenorFuggveny, args);
            if (r.typeId() == QMetaType::Bool) {
                oszlop = qint16(args.value(0).toInt());
                ertek = args.value(1).toString();
                return r.toBool();
            }
        } catch (...) {
            // Any failure hands the decision to the event.
        }
    }
    bool joazAdat = true;
    emit Ellenorzes(oszlop, ertek, shift, joazAdat);
    return joazAdat;
}

void Toltx::ertekTarolas(qint16 oszlop, const QString& ertek)
{
    flexgrid::FlexGrid& g = grid();
    // The duplicate check runs only while the edited column is the unique one; a duplicate value
    // is then not stored.
    if (SzerkesztettOszlop == Egyedioszlop) {
        if (EgyediEllenorzes(oszlop, ertek))
            STextMatrix(g.Row(), oszlop, ertek);
    } else {
        STextMatrix(g.Row(), oszlop, ertek);
    }
}

// F5: the lookup dialog. The table's name part must name a table of the
// schema or a registered procedure; references only yield its arguments.
QString Toltx::karbantartasKivalasztas(int oszlop, bool& futott)
{
    // futott stays false when the dialog cannot be created or attributes 11 or 12 are blank. In
    // those cases the result is empty.
    futott = false;
    std::unique_ptr<components::Karbantartas> k;
    try {
        k = components::Karbantartas::create();
    } catch (...) {
        k.reset();
    }
    const QString tallozp = attrText(oszlop, 11).trimmed();
    const QString tallozf = attrText(oszlop, 12).trimmed();
    if (!k || tallozp.isEmpty() || tallozf.isEmpty())
        return QString();
    futott = true;
    // The first word must be an identifier of up to 63 characters. Otherwise the table name is
    // left empty, yet the dialog is still shown. The rest is macro-expanded, falling back to the
    // raw text.
    static const QRegularExpression nevMinta(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    const qsizetype sp = tallozp.indexOf(u' ');
    const QString nev = sp < 0 ? tallozp : tallozp.left(sp);
    QString tablanev;
    if (nevMinta.match(nev).hasMatch()) {
        tablanev = nev;
        if (sp >= 0) {
            try {
                tablanev += u' ' + MakroKifejtes(tallozp.mid(sp + 1));
            } catch (...) {
                tablanev += u' ' + tallozp.mid(sp + 1);
            }
        }
    }
    // Each setting is guarded on its own, so one failing property does not stop the dialog. A
    // failing result read yields an empty string.
    try { k->setNyelv(Nyelv); } catch (...) {}
    try { k->setCn(Connection.data()); } catch (...) {}
    try { k->setTablanev(tablanev); } catch (...) {}
    try { k->setVisszamezo(tallozf); } catch (...) {}
    try { k->setKezeloid(Kezeloid); } catch (...) {}
    try { k->Megmutat(true, true, true, true); } catch (...) {}
    try { return k->KivalID(); } catch (...) { return QString(); }
}

void Toltx::UcGmBillentyuLenyomva(qint16& KeyCode, qint16 Shift)
{
    trusol::uctlTrusol* uc = mezo(Uc_Gm.data());
    if (!uc || !Grdx)
        return;
    flexgrid::FlexGrid& g = grid();
    // These two codes are cleared and only return focus to the grid. They work even while the
    // event gate is closed.
    if (KeyCode == 38 || KeyCode == 40) {
        KeyCode = 0;
        g.setFocus(Qt::OtherFocusReason);
        return;
    }
    // While the gate is closed, the first key only reopens it and is otherwise ignored.
    if (!EsemenyFuthat) {
        EsemenyFuthat = true;
        return;
    }
    switch (KeyCode) {
    // On a rejected value the code is cleared and the editor stays open. The check may redirect
    // SzerkesztettOszlop, so the column is copied only afterwards and stays valid after hiding.
    // The value is stored in the column's output pattern, then the cursor moves to the next cell
    // with drawing held off.
    case 13: {
        QString ertek = uc->Text();
        qint16 shift = Shift;
        if (!ertekJo(SzerkesztettOszlop, ertek, shift)) {
            KeyCode = 0;
            return;
        }
        const qint16 oszlop = SzerkesztettOszlop;
        szerkesztokElrejtese();
        ertekTarolas(oszlop, kimenoForma(ertek, attrText(oszlop, 9)));
        g.setFocus(Qt::OtherFocusReason);
        g.setRedraw(false);
        KovetkezoCella(oszlop);
        g.setFocus(Qt::OtherFocusReason);
        g.setRedraw(true);
        KeyCode = 0;
        ui::sendKeys(QStringLiteral("{enter}"));
        return;
    }
    // Focusing the grid makes the field lose focus, and UcGmFokuszVesztes then hides it.
    case 27:
        g.setFocus(Qt::OtherFocusReason);
        return;
    // Copies the row above into the field (code 34), or the row below (code 33) unless that row is
    // the last one.
    case 34:
        if (g.Row() - 1 >= g.FixedRows())
            uc->setText(g.TextMatrix(g.Row() - 1, g.Col()));
        return;
    case 33:
        if (g.Row() + 1 < g.Rows() - 1)
            uc->setText(g.TextMatrix(g.Row() + 1, g.Col()));
        return;
    // An empty lookup result leaves the typed text in place.
    case 116: {
        bool futott = false;
        const QString kival = karbantartasKivalasztas(SzerkesztettOszlop, futott);
        if (!kival.isEmpty())
            uc->setText(kival);
        return;
    }
    default:
        return;
    }
}
