/*
 * Turns a report definition file and a recordset into output. Nyomtatas loads the definition,
 * converts the caller's parameter array into a name-to-value map, and fills the company-name
 * parameter from the connection when it is blank. It then builds a ReportRenderer and validates it
 * before sending the report to a PDF file, the default printer or a preview dialog. A forced
 * output set through forceOutput wins over the numeric kimenet_ option. Each completed path stores
 * its page count in lastPages_. The static renderPdf serves both the PdfFajl output and the
 * preview's save action.
 */
#include "ReportPrinter.h"
#include "ReportDefinition.h"
#include "ReportRenderer.h"

#include "platform/ado/Connection.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace reports {

ReportPrinter::ReportPrinter() = default;
ReportPrinter::~ReportPrinter() = default;

// An empty pdfFile keeps whatever path setPdfFajl stored earlier, so only the output kind changes.
void ReportPrinter::forceOutput(Kimenet kimenet, const QString& pdfFile)
{
    forced_ = kimenet;
    if (!pdfFile.isEmpty())
        pdfFajl_ = pdfFile;
}

namespace {

// Returns an empty string when there is no connection, when it is closed, when the query returns
// no rows, or when anything throws. Otherwise it returns the first column of the first row,
// trimmed.
QString companyName(ado::Connection* cn)
{
    if (!cn || !cn->isOpen())
        return QString();
    try {
        ado::Recordset rs = cn->execute(QStringLiteral("select vallnev from x_vallalat"));
        if (rs.recordCount() > 0)
            return rs.value(0).toString().trimmed();
    } catch (...) {
        // No company table: the report goes without the name.
    }
    return QString();
}

} // namespace

// The extra and number arguments are ignored. A path that is not an existing regular file throws
// Error before any parsing.
void ReportPrinter::Nyomtatas(ado::Recordset& rs, const QString& file, const ParameterArray& pairs,
                              const QStringList& extra, int number)
{
    Q_UNUSED(extra)
    Q_UNUSED(number)
    if (!QFileInfo(file).isFile())
        throw Error(QStringLiteral("A lista fájl nem található: %1").arg(QDir::toNativeSeparators(file)));

    ReportDefinition def = ReportDefinition::load(file);

    QHash<QString, QString> params;
    // Row 1 of pairs holds the names and row 2 the values, and column 0 of each is skipped. Names
    // go through parameterKey, so "{@Name}" and "name" land on the same key, and a later duplicate
    // overwrites an earlier one. A name without a matching value gets an empty string. With fewer
    // than three rows, no parameters are read.
    if (pairs.size() >= 3) {
        for (qsizetype j = 1; j < pairs[1].size(); ++j) {
            const QString name = ReportRenderer::parameterKey(pairs[1][j]);
            if (!name.isEmpty())
                params.insert(name, j < pairs[2].size() ? pairs[2][j] : QString());
        }
    }
    // The company name of the database when the caller had none.
    const QString vallalat = QStringLiteral("vallalatnev");
    // parameterKey lowercases, so this lowercase key matches what the loop inserted. Only a
    // missing or whitespace-only value triggers the database query.
    if (params.value(vallalat).trimmed().isEmpty())
        params.insert(vallalat, companyName(cn_));

    ReportRenderer renderer(std::move(def), rs, params, fejlecLablec_);
    // Validation runs before the output is chosen, so a bad reference throws before any file,
    // printer or dialog is touched.
    renderer.validate();

    // Any value other than PdfFajl or Nyomtato, including one outside the enum, falls through to
    // the preview.
    const Kimenet kimenet = forced_ ? *forced_ : Kimenet(kimenet_);
    switch (kimenet) {
    case PdfFajl:
        if (pdfFajl_.isEmpty())
            throw Error(QStringLiteral("Nincs megadva, melyik PDF fájlba készüljön a lista."));
        lastPages_ = renderPdf(renderer, pdfFajl_);
        break;
    case Nyomtato: {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw Error(QStringLiteral("Nincs alapértelmezett nyomtató beállítva."));
        // The busy cursor lasts until the end of the case block, which covers the whole paint.
        ui::BusyCursor busy;
        QPrinter printer(info, QPrinter::HighResolution);
        renderer.setUpPrinter(printer);
        lastPages_ = renderer.paint(&printer);
        break;
    }
    default:
        preview(renderer, file);
        break;
    }
}

// Paints into a high-resolution PDF printer. Afterwards, a missing or zero-length file is reported
// as an Error, since the paint itself gives no sign of a write that failed.
int ReportPrinter::renderPdf(const ReportRenderer& renderer, const QString& path)
{
    ui::BusyCursor busy;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    renderer.setUpPrinter(printer);
    const int pages = renderer.paint(&printer);
    if (QFileInfo(path).size() <= 0)
        throw Error(QStringLiteral("A PDF fájl nem írható: %1").arg(QDir::toNativeSeparators(path)));
    return pages;
}

// The dialog may emit paintRequested several times, for example on zoom or page setup, so pages
// keeps the count of the last paint. Errors are caught inside the slot so they do not unwind
// through the dialog's event handling; they are stored and rethrown after exec() returns.
void ReportPrinter::preview(const ReportRenderer& renderer, const QString& file)
{
    QPrinter printer(QPrinter::HighResolution);
    renderer.setUpPrinter(printer);
    QPrintPreviewDialog dlg(&printer, QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("ListaElonezet"));
    const QString title = renderer.definition().title.isEmpty() ? QFileInfo(file).completeBaseName()
                                                                : renderer.definition().title;
    dlg.setWindowTitle(title);

    QString failure;
    int pages = 0;
    // The lambdas capture locals by reference, which holds only because dlg.exec() blocks until
    // the dialog closes.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter* p) {
        try {
            pages = renderer.paint(p);
        } catch (const Error& e) {
            failure = e.description();
        }
    });

    // Saving a PDF straight from the preview, besides the print dialog's
    // "print to file".
    if (auto* bar = dlg.findChild<QToolBar*>()) {
        // The action goes onto the first toolbar found in the dialog; without a toolbar, no save
        // action is offered.
        bar->addSeparator();
        QAction* save = bar->addAction(QStringLiteral("Mentés PDF-be…"));
        save->setObjectName(QStringLiteral("MentesPdf"));
        QObject::connect(save, &QAction::triggered, &dlg, [&] {
            // The suggested name is the definition file's base name with ".pdf" appended, placed
            // in the home directory.
            const QString suggested = QDir::home().filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
            const QString path = QFileDialog::getSaveFileName(&dlg, QStringLiteral("Mentés PDF-be"), suggested,
                                                              QStringLiteral("PDF fájl (*.pdf)"));
            if (path.isEmpty())
                return;
            try {
                renderPdf(renderer, path);
            } catch (const Error& e) {
                // A failed save is shown in a message box, and the preview stays open.
                ui::error(e.description(), QStringLiteral("Hiba!"), &dlg);
            }
        });
    }

    dlg.exec();
    // The page count is stored even when a paint failed, before the failure is rethrown.
    lastPages_ = pages;
    if (!failure.isEmpty())
        throw Error(failure);
}

} // namespace reports
