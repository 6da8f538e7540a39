// Creation, attaching the controls, release, the locale characters and
// the small helpers every member uses.

#include "Toltx.h"

#include "frmkereso.h"

#include "platform/ado/Error.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/reports/ValueFormat.h"
#include "platform/ui/Messages.h"

#include <QLocale>
#include <QWidget>
#include <charconv>
#include <cmath>

namespace {

// The source name carried by every ado::Error thrown in this file.
const QString kSource = QStringLiteral("Toltx");

// Thrown by grid() when no grid is attached, and by setA_Grid when it is given no object.
[[noreturn]] void nincsObjektum()
{
    throw ado::Error(QStringLiteral("Az objektumváltozó nincs beállítva."), kSource, 91);
}

// Bool counts as a number, so true compares as 1 against numbers; strings and invalid values
// compare as text.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Numbers compare numerically, anything else as text.
int compare(const QVariant& a, const QVariant& b)
{
    // Only when both are numbers is the comparison numeric; mixed pairs compare as text, so 10
    // against "9" compares "10" with "9" and counts as smaller.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString());
}

} // namespace

// The characters are read from a sample: if the locale writes "1,111.1", removing the 1s leaves
// ",.", so TizedesKar is "." and EzresKar is ",". An empty result gives "." and no thousands
// character.
Toltx::Toltx(QObject* parent) : QObject(parent)
{
    // The locale's characters from 1111.1 written with "#0,0.0".
    QString s = reports::formatNumber(1111.1, QStringLiteral("#0,0.0"), QLocale());
    s.remove(u'1');
    TizedesKar = s.isEmpty() ? QStringLiteral(".") : s.right(1);
    EzresKar = s;
    EzresKar.remove(TizedesKar);
}

// Widths are saved only while a grid is attached; after that, every grid connection is dropped and
// every attached object is cleared.
Toltx::~Toltx()
{
    try {
        if (Grdx)
            OszlopSzelessegMentes();
    } catch (...) {
        // Release ignores every failure: widths are then not saved.
    }
    frmkereso::bezar();
    for (const auto& c : gridConnections_)
        disconnect(c);
    Grdx = nullptr;
    Lbker = nullptr;
    Cbc = nullptr;
    Uc_Gm = nullptr;
}

// Throws both when nothing is attached and when the attached object is no FlexGrid.
flexgrid::FlexGrid& Toltx::grid() const
{
    auto* g = qobject_cast<flexgrid::FlexGrid*>(Grdx.data());
    if (!g)
        nincsObjektum();
    return *g;
}

flexgrid::FlexGrid* Toltx::A_Grid() const
{
    return qobject_cast<flexgrid::FlexGrid*>(Grdx.data());
}

QWidget* Toltx::A_UcMezo() const
{
    return qobject_cast<QWidget*>(Uc_Gm.data());
}

QWidget* Toltx::A_ComboMezo() const
{
    return qobject_cast<QWidget*>(Cbc.data());
}

// A handler vetoes the change by clearing mehet; the value is read right after emit returns.
void Toltx::setEgymasAlattiKitoltes(bool LogikaiErtek)
{
    bool mehet = true;
    emit EgymasAlattValtozas(LogikaiErtek, egymasAlattiKitoltes_, mehet);
    if (mehet)
        egymasAlattiKitoltes_ = LogikaiErtek;
}

// Attaching in Qt either works at once or never (the object is of another
// kind), so no retries are made; the refusal gets the box all the same.
bool Toltx::attach(QObject* gx, const char* kind, QPointer<QObject>& slot)
{
    // The slot is cleared first, so a refused object leaves nothing attached rather than the
    // previous object. A null object is accepted and simply detaches.
    slot = nullptr;
    if (!gx)
        return true;
    // The grid must be a FlexGrid; for any other kind a QWidget is enough.
    const bool ok = qstrcmp(kind, "grid") == 0 ? qobject_cast<flexgrid::FlexGrid*>(gx) != nullptr
                                                : qobject_cast<QWidget*>(gx) != nullptr;
    if (!ok) {
        ui::Message m;
        m.text = QStringLiteral("Típuseltérés\n13");
        m.icon = QMessageBox::Critical;
        m.buttons = QMessageBox::Ok;
        ui::show(m);
        return false;
    }
    slot = gx;
    return true;
}

void Toltx::A_GridNyers(QObject* gx)
{
    // The old grid's connections go first, so a grid that was replaced or refused sends no more
    // events to this controller.
    for (const auto& c : gridConnections_)
        disconnect(c);
    gridConnections_.clear();
    if (!attach(gx, "grid", Grdx) || !Grdx)
        return;
    flexgrid::FlexGrid* g = A_Grid();
    gridConnections_ << connect(g, &flexgrid::FlexGrid::RowColChange, this, &Toltx::GrdxRowColChangeEsemeny);
    gridConnections_ << connect(g, &flexgrid::FlexGrid::Scroll, this, &Toltx::GrdxScroll);
    gridConnections_ << connect(g, &flexgrid::FlexGrid::Click, this, &Toltx::GrdxKattintas);
    gridConnections_ << connect(g, &flexgrid::FlexGrid::MouseDown, this, &Toltx::GrdxEgerLenyomas);
    gridConnections_ << connect(g, &flexgrid::FlexGrid::DblClick, this, &Toltx::GrdxDuplaKattintas);
    gridConnections_ << connect(g, &flexgrid::FlexGrid::KeyDown, this, &Toltx::GrdxBillentyuLe);
    gridConnections_ << connect(g, &flexgrid::FlexGrid::KeyPress, this, &Toltx::GrdxKarakter);
    gridConnections_ << connect(g, &flexgrid::FlexGrid::GotFocus, this, &Toltx::GrdxFokuszKap);
    gridConnections_ << connect(g, &flexgrid::FlexGrid::LostFocus, this, &Toltx::GrdxFokuszVesztes);
    // The grid receives the locale characters found in the constructor.
    g->setNumberCharacters(TizedesKar, EzresKar);
}

void Toltx::setA_Grid(QObject* gx)
{
    // Detaches even when gx is null, and only then throws.
    A_GridNyers(gx);
    if (!gx)
        nincsObjektum();
    if (!Grdx)
        return;
    flexgrid::FlexGrid& g = grid();
    // Redraw is switched off and the columns are reset, with every non-fixed column hidden until
    // it is described.
    g.setRedraw(false);
    oszlopTablaUjra();
    FixHatterSzin = qint32(g.BackColorFixed());
    Gridmagassag = float(g.Height());
    maxoszleiro = 0;
}

void Toltx::setA_GridRef(QObject* gx)
{
    // A null object keeps the grid that is already attached.
    if (!gx)
        return;
    setA_Grid(gx);
}

void Toltx::Init()
{
    // Throws through grid() when no grid is attached.
    oszlopTablaUjra();
    FixHatterSzin = qint32(grid().BackColorFixed());
}

void Toltx::oszlopTablaUjra()
{
    flexgrid::FlexGrid& g = grid();
    // Throws error 9 when the grid has no columns at all.
    if (g.Cols() < 1)
        throw ado::Error(QStringLiteral("Az index a tartományon kívül esik."), kSource, 9);
    // One descriptor per grid column, fixed columns included. With Cols 5 and FixedCols 1, columns
    // 1 to 4 get attribute 0 set to -1 and width 0, while the fixed column's attributes stay
    // invalid.
    OszlopLeirok = QList<Leiro>(g.Cols());
    for (int c = g.FixedCols(); c < g.Cols(); ++c) {
        OszlopLeirok[c][0] = qint16(-1);
        g.setColWidth(c, 0);
    }
}

void Toltx::setA_UcMezo(QObject* gx)
{
    // On a refusal the slot is empty and nothing is rewired; a null object still rewires and hides
    // the editors.
    if (!attach(gx, "editor", Uc_Gm))
        return;
    szerkesztoKapcsolas();
    szerkesztokElrejtese();
}

void Toltx::setA_ComboMezo(QObject* gx)
{
    if (!attach(gx, "editor", Cbc))
        return;
    szerkesztoKapcsolas();
    szerkesztokElrejtese();
}

void Toltx::szerkesztokElrejtese()
{
    if (QWidget* w = A_UcMezo())
        w->setVisible(false);
    if (QWidget* w = A_ComboMezo())
        w->setVisible(false);
}

// Attribute 1 marks a column as editable when it is non-zero; a column out of range or an unset
// value is not editable, and text that is not a number reads as 0.
bool Toltx::szerkesztheto(int c) const
{
    if (c < 0 || c >= OszlopLeirok.size())
        return false;
    const QVariant& v = OszlopLeirok[c][1];
    return v.isValid() && v.toLongLong() != 0;
}

// A column out of range gives empty text; a must be below kAttrCount.
QString Toltx::attrText(int c, int a) const
{
    if (c < 0 || c >= OszlopLeirok.size())
        return QString();
    return OszlopLeirok[c][a].toString();
}

QString Toltx::tipus(int c) const
{
    return attrText(c, 3);
}

QVariant Toltx::NagyobbErtek(const QVariant& a, const QVariant& b)
{
    // On a tie the second value is returned, in both this function and KisebbErtek.
    return compare(a, b) > 0 ? a : b;
}

QVariant Toltx::KisebbErtek(const QVariant& a, const QVariant& b)
{
    return compare(a, b) < 0 ? a : b;
}

// Reads an optional sign, digits with "." as the only decimal point, then an exponent: "
// -12.5e3kg" gives -12500, "1e" gives 1, ".5x" gives 0.5, and "abc" or "-" gives 0.
double Toltx::KezdoSzam(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool digits = false;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    qsizetype end = i;
    // The exponent is taken only when a digit follows the letter and the optional sign.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && text[j].isDigit()) {
            while (j < text.size() && text[j].isDigit())
                ++j;
            end = j;
        }
    }
    return text.mid(start, end - start).toDouble();
}

// Also serves the lazy fill and edit start's reformatting.
bool Toltx::SzamKonverzio(QString& text, double& number) const
{
    // The locale passed here is not used by the overload it calls.
    return SzamKonverzio(text, number, QLocale());
}

bool Toltx::SzamKonverzio(QString& text, double& number, const QLocale& locale) const
{
    Q_UNUSED(locale);
    // The caller's text is changed: with "," as the decimal character, "1.234" becomes "1,234" and
    // reads as 1.234, not 1234.
    if (TizedesKar != u"." && text.contains(u'.'))
        text.replace(QStringLiteral("."), TizedesKar);
    // The locale's number: its grouping dropped, its decimal character as
    // a point; read without locale look-ups or copies, as a grid reads
    // every cell of a column this way.
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return false;
    // More than 127 characters, or any non-ASCII character left after the separators are removed,
    // gives false.
    char buf[128];
    qsizetype n = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Thousands characters are dropped wherever they stand: with " " and ",", "1 234,5"
        // becomes "1234.5".
        if (!EzresKar.isEmpty() && t.mid(i).startsWith(EzresKar)) {
            i += EzresKar.size() - 1;
            continue;
        }
        if (t.mid(i).startsWith(TizedesKar)) {
            i += TizedesKar.size() - 1;
            buf[n++] = '.';
        } else {
            const char16_t c = t[i].unicode();
            if (c > 127 || n >= qsizetype(sizeof buf) - 1)
                return false;
            buf[n++] = char(c);
        }
    }
    const char* begin = buf;
    // from_chars does not accept a leading "+", so it is skipped.
    if (n > 0 && buf[0] == '+')
        ++begin;
    const auto r = std::from_chars(begin, buf + n, number);
    // The whole text must be consumed, so "12abc" gives false.
    return r.ec == std::errc() && r.ptr == buf + n;
}
