/*
 * Runs the pdftotext and pdfinfo tools as child processes and turns their output into plain text,
 * positioned words and a page count for the report tests.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace pdftext {

namespace {

QString run(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // Waits up to 60 seconds. A timeout or a non-zero exit gives an empty string, and callers then
    // find no text or no words.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QString text(const QString& pdf)
{
    // "-" sends the text to standard output. No-break blanks become plain ones so that tests can
    // search with ordinary spaces.
    return run({QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
        .replace(QChar(0x00A0), QLatin1Char(' '));
}

QList<Word> words(const QString& pdf)
{
    const QString xml = run({QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                             QStringLiteral("-")});
    QList<Word> out;
    QXmlStreamReader r(xml);
    // Word pages count from 1, raised at each page element.
    int page = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"page") {
            ++page;
        } else if (r.name() == u"word") {
            const auto a = r.attributes();
            Word w;
            w.page = page;
            const double x0 = a.value(QLatin1String("xMin")).toDouble(), y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble(), y1 = a.value(QLatin1String("yMax")).toDouble();
            w.box = QRectF(QPointF(x0, y0), QPointF(x1, y1));
            w.text = r.readElementText().replace(QChar(0x00A0), QLatin1Char(' '));
            out.append(w);
        }
    }
    return out;
}

int pages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Returns 0 when pdfinfo did not run or printed no page line.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace pdftext
