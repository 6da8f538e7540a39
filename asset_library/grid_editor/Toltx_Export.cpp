// Spreadsheet export of the whole grid (right button with Ctrl alone).

#include "SpreadsheetMl.h"
#include "Toltx.h"

#include "platform/flexgrid/FlexGrid.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QWidget>
#include <optional>

namespace {

// The name is fixed, so each export overwrites the previous file in the export folder.
const QString kFajl = QStringLiteral("excelexp.xls");

// A cell of a number column: its text cleaned (the locale's grouping and
// ordinary blanks out, as an operator groups by typing "1 234,50"; "." for
// the decimal character) when it then reads as a plain decimal number,
// appended to out.
bool szamCella(const QString& text, const QString& tizedes, const QString& ezres, QByteArray& out)
{
    // Example with "," as the decimal character: "1 234,50" becomes "1234,50", then "1234.50",
    // which is appended.
    QString t = text;
    if (!ezres.isEmpty())
        t.remove(ezres);
    t.remove(u' ');
    if (tizedes != u".")
        t.replace(tizedes, QStringLiteral("."));
    const QChar* p = t.constData();
    qsizetype eleje = 0;
    qsizetype vege = t.size();
    // Other whitespace left after the removals is trimmed from both ends; a text that is blank by
    // then is not a number.
    while (eleje < vege && p[eleje].isSpace())
        ++eleje;
    while (vege > eleje && p[vege - 1].isSpace())
        --vege;
    if (eleje == vege)
        return false;
    bool jegy = false;
    bool pont = false;
    // Digits, at most one dot and a sign only in first place are allowed, so "-.5" passes, while
    // "1e5" or "1.2.3" go out as text.
    for (qsizetype i = eleje; i < vege; ++i) {
        const char16_t u = p[i].unicode();
        if (u >= u'0' && u <= u'9')
            jegy = true;
        else if (u == u'.' && !pont)
            pont = true;
        else if (!((u == u'-' || u == u'+') && i == eleje))
            return false;
    }
    if (!jegy)
        return false;
    // Only ASCII characters remain at this point, so the narrowing cast keeps every character.
    for (qsizetype i = eleje; i < vege; ++i)
        out += char(p[i].unicode());
    return true;
}

} // namespace

// The export gesture is checked first; any other click falls through to the normal marking.
void Toltx::GrdxEgerLenyomas(qint16 Button, qint16 Shift, float, float)
{
    if (EgerLenyomasExport(Button, Shift))
        return;
    egerLenyomasJeloles(Button);
}

void Toltx::ExportToXML()
{
    // Passes the gesture's own button and shift values, so the export runs through the same check
    // as a click.
    EgerLenyomasExport(2, 2);
}

bool Toltx::EgerLenyomasExport(qint16 Button, qint16 Shift)
{
    if (Button != 2 || Shift != 2)
        return false;
    flexgrid::FlexGrid& g = grid();
    QWidget* form = HivoForm;
    const QString felirat = form ? form->windowTitle() : QString();
    // The window title shows progress and is restored once the file is written or has failed.
    if (form)
        form->setWindowTitle(QStringLiteral("Excel export, kis türelmet..."));
    // Held in an optional so the busy cursor can be dropped before any message box appears.
    std::optional<ui::BusyCursor> busy(std::in_place);
    g.setRedraw(false);

    QString hiba;
    QString utvonal;
    const QString mappa = spreadsheetml::exportMappa(&hiba);
    if (!mappa.isEmpty()) {
        utvonal = QDir(mappa).filePath(kFajl);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // export leaves any earlier file intact.
        QSaveFile f(utvonal);
        const int C = g.Cols();
        const int R = g.Rows();
        if (f.open(QIODevice::WriteOnly)) {
            QByteArray blokk = spreadsheetml::fejlec();
            blokk += "<Table ss:ExpandedColumnCount=\"" + QByteArray::number(C) + "\" ss:ExpandedRowCount=\""
                     + QByteArray::number(R) + "\" x:FullColumns=\"1\" x:FullRows=\"1\">\r\n";
            for (int c = 0; c < C; ++c)
                blokk += "  <Column ss:Index=\"" + QByteArray::number(c + 1) + "\" ss:AutoFitWidth=\"0\" ss:Width=\""
                         + spreadsheetml::pont(g.ColWidth(c)) + "\"/>\r\n";
            f.write(blokk);
            // Row 0 always becomes the styled header row of strings, whatever the grid's fixed row
            // count.
            blokk = "<Row ss:StyleID=\"s23\">\r\n";
            for (int c = 0; c < C; ++c)
                blokk += "  <Cell><Data ss:Type=\"String\">"
                         + spreadsheetml::szoveg(R > 0 ? g.TextMatrix(0, c).trimmed() : QString())
                         + "</Data></Cell>\r\n";
            blokk += "</Row>\r\n";
            f.write(blokk);
            QCoreApplication::processEvents();
            QList<bool> szamOszlop(C);
            for (int c = 0; c < C; ++c)
                szamOszlop[c] = c >= OszlopLeirok.size() || tipus(c).toLower() == u"n";
            const QString tizedes = TizedesKar.isEmpty() ? QStringLiteral(".") : TizedesKar;
            blokk.reserve(4096);
            for (int r = 1; r < R; ++r) {
                blokk.truncate(0);
                blokk += "<Row>";
                for (int c = 0; c < C; ++c) {
                    const QString t = g.TextMatrix(r, c);
                    blokk += c == 0 ? "  " : "\r\n  ";
                    if (szamOszlop[c]) {
                        // The Number tag is written first. If the text does not read as a number,
                        // the block is cut back to this position and the cell is written as a
                        // String.
                        const qsizetype hely = blokk.size();
                        blokk += "<Cell><Data ss:Type=\"Number\">";
                        if (szamCella(t, tizedes, EzresKar, blokk)) {
                            blokk += "</Data></Cell>";
                            continue;
                        }
                        blokk.truncate(hely);
                    }
                    blokk += "<Cell><Data ss:Type=\"String\">";
                    spreadsheetml::szovegHozza(t, blokk);
                    blokk += "</Data></Cell>";
                }
                blokk += "\r\n</Row>\r\n";
                f.write(blokk);
            }
            f.write(spreadsheetml::lablec());
            if (!f.commit())
                hiba = QStringLiteral("Az exportfájl nem írható: %1 (%2)").arg(utvonal, f.errorString());
        } else {
            hiba = QStringLiteral("Az exportfájl nem hozható létre: %1 (%2)").arg(utvonal, f.errorString());
        }
    }

    g.setRedraw(true);
    if (form)
        form->setWindowTitle(felirat);
    busy.reset();
    // Returning true even on error marks the click as handled, so no marking follows.
    if (!hiba.isEmpty()) {
        ui::error(hiba, QStringLiteral("Hiba!"), form);
        return true;
    }
    // The file is there either way; without a program to open it the
    // operator is told where it is rather than left with nothing.
    if (!spreadsheetml::megnyitas(settings::get(QStringLiteral("Vidroldllproj"), QStringLiteral("Startup"),
                                                QStringLiteral("Excel_utvonal")),
                                  utvonal))
        ui::info(QStringLiteral("Az exportált táblázatot nem sikerült megnyitni: nincs beállított táblázatkezelő program, "
                                "és az asztali környezet sem tudja megnyitni.\n\nA fájl itt található: %1")
                     .arg(QDir::toNativeSeparators(utvonal)),
                 QStringLiteral("Üzenet"), form);
    return true;
}
