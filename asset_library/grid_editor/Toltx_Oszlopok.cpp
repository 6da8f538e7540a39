// Column descriptions: describing a column, changing one found by its
// header, completing the rest like the last one, finding a header.

#include "Toltx.h"

#include "platform/ado/Error.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Messages.h"

namespace {

qint64 number(const QVariant& v)
{
    return v.isValid() ? v.toLongLong() : 0;
}

} // namespace

// Width is (Tizedes + 1) * 120 for an "s" column with a non-zero Tizedes, otherwise (Hossz + 1) *
// 120; e.g. "s" with Hossz 10 and Tizedes 20 gives 2520, "n" with Hossz 8 gives 1080. Only "n"
// columns are right-aligned, in both data and fixed cells; the type is compared lower-cased, and a
// missing length counts as 0.
void Toltx::szelessegIgazitas(int c)
{
    flexgrid::FlexGrid& g = grid();
    const Leiro& l = OszlopLeirok[c];
    const QString t = l[3].toString().toLower();
    const qint64 h = number(l[4]);
    const qint64 d = number(l[5]);
    g.setColWidth(c, int((t == u"s" && d != 0 ? d + 1 : h + 1) * 120));
    const int a = t == u"n" ? flexgrid::flexAlignRightCenter : flexgrid::flexAlignLeftCenter;
    g.setColAlignment(c, a);
    g.setColAlignmentFixed(c, a);
}

void Toltx::OszlopLeiras(qint16 sorszam, qint32 Bekerendo_e, qint32 Kotelezo_e, const QString& Tipus, qint16 Hossz,
                         qint16 Tizedes, const QString& Akcio1, const QString& Fejlec, const QString& Beformat,
                         const QString& Kiformat, const QString& Akcio2, const QString& tallozp,
                         const QString& tallozf, const QString& kibontproc)
{
    // An out-of-range index throws ado::Error with code 9 before any slot or grid cell changes.
    if (sorszam < 0 || sorszam >= OszlopLeirok.size())
        throw ado::Error(QStringLiteral("Az index a tartományon kívül esik."), QStringLiteral("Toltx"), 9);
    Leiro& l = OszlopLeirok[sorszam];
    // The descriptor has fourteen slots, 0 to 13, in parameter order; the other methods read them
    // by these indices.
    l[0] = sorszam;
    l[1] = Bekerendo_e;
    l[2] = Kotelezo_e;
    l[3] = Tipus;
    l[4] = Hossz;
    l[5] = Tizedes;
    l[6] = Akcio1;
    l[7] = Fejlec;
    l[8] = Beformat;
    l[9] = Kiformat;
    l[10] = Akcio2;
    l[11] = tallozp;
    l[12] = tallozf;
    l[13] = kibontproc;
    szelessegIgazitas(sorszam);
    // maxoszleiro only grows here and marks how many leading columns are described, which
    // OszlopLeirasKiegeszito continues from.
    if (maxoszleiro < sorszam + 1)
        maxoszleiro = qint16(sorszam + 1);
    // Describing column 0 starts a new run, so the first editable column is found again from
    // scratch.
    if (sorszam == 0)
        ElsoEditoszlop = -1;
    // The first column with a non-zero Bekerendo_e becomes ElsoEditoszlop; later editable columns
    // leave it unchanged.
    if (ElsoEditoszlop < 0 && Bekerendo_e != 0)
        ElsoEditoszlop = sorszam;
    FejlecKiirasa(sorszam, Fejlec);
}

void Toltx::OszlopLeiroModositas(const QString& Oszlopfej, qint32 Bekerendo_e, qint32 Kotelezo_e,
                                 const QString& Tipus, qint16 Hossz, qint16 Tizedes, const QString& Akcio1,
                                 const QString& Fejlec, const QString& Beformat, const QString& Kiformat,
                                 const QString& Akcio2, const QString& tallozp, const QString& tallozf,
                                 const QString& kibontproc)
{
    // The header must equal row 0 exactly. A missing header or the first editable column leaves
    // every descriptor unchanged.
    const int col = OszKereso(Oszlopfej);
    if (col < 0 || col == ElsoEditoszlop)
        return;
    Leiro& l = OszlopLeirok[col];
    l[0] = qint16(col);
    // The two flags are always overwritten. The other fields keep their value when given an empty
    // string, a Hossz of 0 or less, or a Tizedes below 0.
    l[1] = Bekerendo_e;
    l[2] = Kotelezo_e;
    if (!Tipus.isEmpty())
        l[3] = Tipus;
    if (Hossz > 0)
        l[4] = Hossz;
    if (Tizedes >= 0)
        l[5] = Tizedes;
    if (!Akcio1.isEmpty())
        l[6] = Akcio1;
    if (!Fejlec.isEmpty())
        l[7] = Fejlec;
    if (!Beformat.isEmpty())
        l[8] = Beformat.trimmed();
    if (!Kiformat.isEmpty())
        l[9] = Kiformat.trimmed();
    if (!Akcio2.isEmpty())
        l[10] = Akcio2;
    if (!tallozp.isEmpty())
        l[11] = tallozp.trimmed();
    if (!tallozf.isEmpty())
        l[12] = tallozf.trimmed();
    if (!kibontproc.isEmpty())
        l[13] = kibontproc;
    szelessegIgazitas(col);
}

void Toltx::OszlopLeirasKiegeszito()
{
    try {
        flexgrid::FlexGrid& g = grid();
        // Each pass reads slot maxoszleiro - 1, which OszlopLeiras has just moved forward, so
        // every added column copies the one before it. The header comes from the grid's own row 0.
        // E.g. with 3 described columns and 5 grid columns, column 3 copies 2 and column 4 copies
        // 3.
        if (maxoszleiro < g.Cols()) {
            for (int j = maxoszleiro; j < g.Cols(); ++j) {
                const int from = maxoszleiro - 1;
                // With no described column, from is -1 and the throw lands in the catch below.
                if (from < 0 || from >= OszlopLeirok.size())
                    throw ado::Error(QStringLiteral("Az index a tartományon kívül esik."), QStringLiteral("Toltx"), 9);
                const Leiro l = OszlopLeirok[from];
                OszlopLeiras(qint16(j), qint32(number(l[1])), qint32(number(l[2])), l[3].toString(),
                             qint16(number(l[4])), qint16(number(l[5])), l[6].toString(), g.TextMatrix(0, j),
                             l[8].toString(), l[9].toString(), l[10].toString(), l[11].toString(),
                             l[12].toString(), l[13].toString());
            }
        }
        // It ends as the last column index, one below the count OszlopLeiras left.
        maxoszleiro = qint16(g.Cols() - 1);
    } catch (...) {
        // Any failure is shown in a message box and not rethrown.
        ui::Message m;
        m.title = QStringLiteral("HIBA!");
        m.text = ui::currentErrorDescription();
        m.buttons = QMessageBox::Ok;
        ui::show(m);
    }
}

qint16 Toltx::OszKereso(const QString& ttx) const
{
    flexgrid::FlexGrid& g = grid();
    // Without a row 0 no header exists to match. With duplicate headers the leftmost wins.
    if (g.Rows() < 1)
        return -1;
    for (int i = 0; i < g.Cols(); ++i)
        if (g.TextMatrix(0, i) == ttx)
            return qint16(i);
    return -1;
}

void Toltx::FejlecKiirasa(int column, const QString& Fejlec)
{
    flexgrid::FlexGrid& g = grid();
    // Fixed row r gets the (r + 1)-th ';'-separated part; e.g. "Net;price" over 3 fixed rows fills
    // rows 0 and 1 and blanks row 2.
    for (int r = 0; r < g.FixedRows(); ++r)
        g.setTextMatrix(r, column, PvesszoResz(r + 1, Fejlec));
}

QString Toltx::PvesszoResz(int n, const QString& text)
{
    const QStringList parts = text.split(u';');
    // n is 1-based; 0, negative or beyond the part count gives an empty string.
    return n >= 1 && n <= parts.size() ? parts[n - 1] : QString();
}
