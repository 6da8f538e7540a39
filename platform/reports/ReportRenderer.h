#pragma once

#include "ReportDefinition.h"

#include "platform/ado/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class QPagedPaintDevice;
class QPrinter;

namespace reports {

// Lays a definition out over the rows and parameters and paints it, page
// by page, onto a printer (a real one, a PDF file or the print preview).
//
// References resolve in this order: a report parameter (name without its
// braces, letter case and a leading "@" ignored), a built-in name (Oldal,
// Oldalak, Datum, Ido, Cim), a field of the current row. "{a-b}" is a
// number made of fields; "{+a}" (or "{+a-b}") its running sum in the detail
// band and its total elsewhere; "{a?}" prints nothing when the rows have no
// field a. A format holding "=" maps values to texts ("1=Igen;=Nem").
class ReportRenderer {
public:
    ReportRenderer(ReportDefinition def, const ado::Recordset& rs, const QHash<QString, QString>& params,
                   bool headerFooter = true);

    const ReportDefinition& definition() const { return def_; }

    // Throws Error naming any reference that is neither a parameter, a
    // built-in name nor a field of the rows (fields are checked only when
    // the rows have any columns).
    void validate() const;

    // Page size, orientation and full-page mode of the definition.
    void setUpPrinter(QPrinter& printer) const;

    // Paints every page; returns the number of pages.
    int paint(QPrinter* printer) const;

    // Parameter names as the renderer keys them.
    static QString parameterKey(const QString& name);

private:
    QString resolve(const Reference& r, int row, bool running) const;
    QVariant fieldValue(const QString& name, int row) const;
    bool hasField(const QString& name) const;
    // Exact (Money) while the values are amounts or whole numbers.
    QVariant numberAt(const QString& expr, int row) const;
    QVariant sumOf(const QString& expr, int uptoRow) const;

    ReportDefinition def_;
    QList<QString> fieldNames_;
    ado::Recordset rows_;   // shares the cells of the caller's result
    QHash<QString, QString> params_;
    bool headerFooter_;
};

} // namespace reports
