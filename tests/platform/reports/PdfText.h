#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// Reading PDFs back in tests, with poppler's pdftotext.
namespace pdftext {

// The text of a PDF (pdftotext -layout); non-breaking blanks as blanks.
QString text(const QString& pdf);

struct Word {
    QString text;
    QRectF box;   // points
    int page = 0;
};
// Every word with its box (pdftotext -bbox).
QList<Word> words(const QString& pdf);

// Number of pages.
int pages(const QString& pdf);

} // namespace pdftext
