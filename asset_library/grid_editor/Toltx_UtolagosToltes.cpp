// The lazy fill of the visible rows and the column sums.

#include "Toltx.h"

#include "platform/ado/Connection.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/reports/ValueFormat.h"

#include <QLocale>
#include <cmath>

// Returns empty text on success, or a message. It calls one procedure with the key column values
// of the rows on screen and writes the records back into those rows in order.
QString Toltx::UtolagosCellakitoltes()
{
    if (RekordSetStringUtolagosTolteshez.isEmpty() || OszlopokUtolagosTolteshez.isEmpty())
        return QStringLiteral("Nincs beállítva utólagos töltés!");
    const int kulcsOszlop = OszKereso(OszlopParamokUtolagosTolteshez);
    if (kulcsOszlop < 0)
        return QStringLiteral("Nincs oszlopparam!");
    flexgrid::FlexGrid& g = grid();
    // On screen: a row of height 0 counts by its place, between its neighbours.
    auto kepernyon = [&g](int r) {
        if (g.RowHeight(r) != 0)
            return g.RowIsVisible(r);
        const int y = g.rowViewportPosition(r);
        return y >= 0 && y < g.viewport()->height();
    };

    QString kulcsok;
    // Keys come from every non-hidden row from TopRow on, each followed by a comma, as in
    // "12,15,". The first row off screen ends the walk after its key is taken.
    for (int r = g.TopRow(); r < g.Rows(); ++r) {
        if (g.RowHeight(r) != 0)
            kulcsok += g.TextMatrix(r, kulcsOszlop).trimmed() + u',';
        if (!kepernyon(r))
            break;
    }

    QList<ado::Recordset> eredmenyek;
    try {
        if (!Connection)
            throw ado::Error(QStringLiteral("Nincs adatbázis-kapcsolat."), QStringLiteral("Toltx"));
        QString hivas = RekordSetStringUtolagosTolteshez.trimmed();
        const QString fix = RekordSetParamokUtolagosTolteshez.trimmed();
        if (!fix.isEmpty())
            hivas += u' ' + fix;
        Utasitas u = MakroKifejtesUtasitas(hivas);
        if (u.eljaras.isEmpty())
            throw ado::Error(QStringLiteral("Az utólagos töltés csak bejegyzett tárolt eljárást hívhat, "
                                            "szöveg, szám vagy NULL paraméterekkel: %1")
                                 .arg(hivas),
                             QStringLiteral("Toltx"));
        // The key list is always the last parameter.
        u.params.append({QString(), kulcsok});
        eredmenyek = Connection->call(u.eljaras, u.params);
    } catch (const ado::Error& e) {
        return e.description();
    }
    int melyik = 0;
    // Field-less result sets are skipped, and at most 102 are examined.
    while (melyik < eredmenyek.size() && melyik <= 101 && eredmenyek[melyik].fieldCount() == 0)
        ++melyik;
    if (melyik >= eredmenyek.size() || melyik > 101)
        return QStringLiteral("Nincs visszajövő recordset!");
    const ado::Recordset& rs = eredmenyek[melyik];

    // Commas and semicolons both separate targets. A number is a column index, and a name is
    // looked up, with -1 skipped when writing.
    OszlopokUtolagosTolteshez = OszlopokUtolagosTolteshez.trimmed().replace(u',', u';');
    const QStringList celok = OszlopokUtolagosTolteshez.split(u';');
    QList<int> celOszlop;
    for (const QString& cel : celok) {
        bool szam = false;
        const double d = cel.toDouble(&szam);
        celOszlop << (szam ? int(std::nearbyint(d)) : int(OszKereso(cel)));
    }

    // Writing starts at the first non-hidden row, the same row that supplied the first key.
    int r = g.TopRow();
    while (r < g.Rows() && g.RowHeight(r) == 0)
        ++r;
    if (r >= g.Rows())
        return QString();
    const QLocale locale;
    const QString csoport = reports::groupCharacter(locale);
    const QString tizedes = locale.decimalPoint();
    for (int i = 0; i < rs.recordCount(); ++i) {
        const QVariantList sor = rs.row(i);
        for (int k = 0; k < celOszlop.size(); ++k) {
            if (k >= sor.size())
                return QStringLiteral("Az eredménysornak kevesebb mezője van (%1), mint ahány céloszlop (%2).")
                    .arg(sor.size())
                    .arg(celOszlop.size());
            const QVariant& v = sor[k];
            if (v.isNull())
                return QStringLiteral("A(z) %1. mező értéke üres (NULL), nem írható a rácsba.").arg(k + 1);
            const int c = celOszlop[k];
            if (c >= 0 && c < g.Cols())
                g.setTextMatrix(r, c, v.toString());
        }
        for (int c = g.FixedCols(); c < g.Cols(); ++c) {
            // Every numeric column of the row that has a format in attribute 9 is re-formatted,
            // not only the target columns.
            const QString forma = attrText(c, 9);
            if (tipus(c) != u"n" || forma.isEmpty())
                continue;
            QString t = g.TextMatrix(r, c);
            double d = 0;
            if (SzamKonverzio(t, d, locale))
                g.setTextMatrix(r, c, reports::formatNumber(d, forma, csoport, tizedes));
        }
        ++r;
        // Hidden rows on screen are skipped. The fill stops at the end of the grid or off screen,
        // and any extra records are dropped.
        while (r < g.Rows() && g.RowHeight(r) == 0 && kepernyon(r))
            ++r;
        if (r >= g.Rows() || !kepernyon(r) || g.RowHeight(r) == 0)
            break;
    }
    return QString();
}

QString Toltx::OszlopOsszeadas(qint16 oszlop, const QString& Formatum)
{
    // A column without a description throws instead of returning a message.
    if (oszlop < 0 || oszlop >= OszlopLeirok.size())
        throw ado::Error(QStringLiteral("A(z) %1. oszlopnak nincs leírása.").arg(oszlop), QStringLiteral("Toltx"));
    const flexgrid::FlexGrid& g = grid();
    if (tipus(oszlop).toLower() == u"n") {
        double osszeg = 0;
        for (int r = g.FixedRows(); r < g.Rows(); ++r) {
            QString t = g.TextMatrix(r, oszlop);
            t.remove(u' ');
            t.remove(QChar(0x00A0));
            // The thousands mark is kept when it equals the decimal mark. With "," as the decimal
            // mark, "1 234,5" reads as 1234.5, and cells that do not parse add nothing.
            if (!EzresKar.isEmpty() && EzresKar != TizedesKar)
                t.remove(EzresKar);
            t.replace(TizedesKar, QStringLiteral("."));
            bool ok = false;
            const double d = t.toDouble(&ok);
            if (ok)
                osszeg += d;
        }
        const QLocale locale;
        return reports::formatNumber(osszeg, Formatum, reports::groupCharacter(locale), locale.decimalPoint());
    }
    QString s;
    // A non-numeric column gives every cell followed by ';', as in "a;b;".
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        s += g.TextMatrix(r, oszlop) + u';';
    return s;
}
