#pragma once

#include "ListaNyomtato.h"

#include <QString>
#include <optional>

class QPrinter;

namespace reports {

class ReportRenderer;

// The report engine: reads a definition of the "listak" folder and prints
// it over the rows to the print preview, the default printer or a PDF file.
class ReportPrinter : public ListaNyomtato {
public:
    ReportPrinter();
    ~ReportPrinter() override;

    void setNyelv(const QString& nyelv) override { nyelv_ = nyelv; }
    void setConnection(ado::Connection* cn) override { cn_ = cn; }
    void setKezeloid(qint16 kezeloid) override { kezeloid_ = kezeloid; }
    void setKimenet(int kimenet) override { kimenet_ = kimenet; }
    void setFejlecLablec(bool igen) override { fejlecLablec_ = igen; }
    void Nyomtatas(ado::Recordset& rs, const QString& file, const ParameterArray& pairs,
                   const QStringList& extra, int number) override;

    // The file of the PdfFajl output.
    void setPdfFajl(const QString& path) { pdfFajl_ = path; }
    // Output fixed by whoever made the engine (tests render to a PDF file);
    // the numeric option is then not followed.
    void forceOutput(Kimenet kimenet, const QString& pdfFile = QString());

    // Pages of the last report.
    int lastPageCount() const { return lastPages_; }

    // Renders a report to a PDF file (no dialog).
    static int renderPdf(const ReportRenderer& renderer, const QString& path);

private:
    void preview(const ReportRenderer& renderer, const QString& file);

    QString nyelv_;
    ado::Connection* cn_ = nullptr;
    qint16 kezeloid_ = 0;
    int kimenet_ = Elonezet;
    bool fejlecLablec_ = true;
    QString pdfFajl_;
    std::optional<Kimenet> forced_;
    int lastPages_ = 0;
};

} // namespace reports
