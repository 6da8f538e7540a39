// The read-only grid filler: a query result shown in a grid through a grid
// controller in one call.

#include "ModVidroldll.h"

#include "grid_editor/Toltx.h"
#include "platform/ado/Connection.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/Widgets.h"

#include <QWidget>

namespace ModVidroldll {

namespace {

constexpr int kMaxEredmeny = 100;

struct Leiras {
    QString tipus;
    int hossz = 0;
    int tizedes = 0;
    QString forma;
};

// The precision a field reports: numeric(p, s) its own, whole numbers and
// doubles as ADO gives them.
int pontossag(const ado::FieldInfo& f)
{
    if (f.precision > 0)
        return f.precision;
    switch (f.type) {
    case ado::adSmallInt: return 5;
    case ado::adInteger: return 10;
    case ado::adDouble: return 15;
    default: return f.precision;
    }
}

Leiras mezoLeiras(const ado::FieldInfo& f, const QString& Formatum)
{
    switch (f.type) {
    case 200: case 129: case 7: case 133: case 134: case 135:
        return {QStringLiteral("s"), f.definedSize, qMin(f.definedSize, 80), QString()};
    case ado::adLongVarChar:
        // Long text has no length to keep to: a number column would be
        // refused when stored.
        return {QStringLiteral("s"), 0, qMin(f.definedSize, 80), QString()};
    case ado::adInteger:
        return {QStringLiteral("n"), Formatum.isEmpty() ? 13 : pontossag(f), 3, QString()};
    default:
        return {QStringLiteral("n"), Formatum.isEmpty() ? 13 : pontossag(f), 3, Formatum};
    }
}

} // namespace

void GridFeltoltes(QString& FormNev, flexgrid::FlexGrid* grid, QList<ado::Recordset>& rs, Toltx& gx, QWidget* mezo,
                   QWidget* keresomezo, const QString& Formatum)
{
    Q_UNUSED(FormNev);
    ui::BusyCursor busy;
    for (int n = 0;; ++n) {
        if (rs.isEmpty())
            throw ado::Error(QStringLiteral("A művelet nem végezhető el, ha az objektum zárva van."),
                             QStringLiteral("ADODB.Recordset"), 3704);
        if (rs.first().fieldCount() > 0)
            break;
        if (n + 1 >= kMaxEredmeny)
            return;
        rs.removeFirst();
    }
    // The grid keeps the rows' texts; the result keeps its fields only.
    ado::Recordset& set = rs.first();
    if (set.recordCount() < 1) {
        grid->unbind();
        grid->setCols(set.fieldCount());
        UresGridSor(grid);
    } else {
        grid->bindTaking(set);
    }

    gx.Connection = state().AktKapcsolat;
    gx.setA_GridRef(grid);
    gx.setA_UcMezoRef(mezo);
    gx.Lbker = keresomezo;
    gx.HivoForm = grid->window();
    gx.HivoProgramNev = QStringLiteral("Vidroldllproj");
    gx.KellSzinezniaTiltottOszt = false;
    gx.LehetTorolniSort = false;
    gx.Modosithato = false;
    gx.LehetInsert = false;
    gx.LehetUjsor = false;

    for (int j = 0; j < set.fieldCount(); ++j) {
        const ado::FieldInfo& f = set.fields().at(j);
        const Leiras l = mezoLeiras(f, Formatum);
        gx.OszlopLeiras(qint16(j), 0, 0, l.tipus, qint16(qBound(-32768, l.hossz, 32767)),
                        qint16(qBound(-32768, l.tizedes, 32767)), QString(), f.name, l.forma, l.forma);
    }
    gx.EditKezd(true, true);
    gx.Sorszinezes(false);
}

void UresGridSor(flexgrid::FlexGrid* grid)
{
    grid->setRows(2);
    for (int c = 0; c < grid->Cols(); ++c) {
        try {
            grid->setTextMatrix(1, c, QString());
        } catch (...) {
            // Blanking ignores failures.
        }
    }
}

} // namespace ModVidroldll
