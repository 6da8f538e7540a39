/*
 * Builds an Excel 2003 XML spreadsheet as bytes in code page 1250, prepares a per-user export
 * folder and opens the written file. A file is the header from fejlec, then a Table start tag and
 * rows the caller writes, then the footer from lablec, which starts with the closing Table tag;
 * cell text goes through szoveg or szovegHozza and column widths through pont. exportMappa
 * supplies the folder, and megnyitas opens the result either through a program path, the desktop's
 * default handler or a function installed by setMegnyito.
 */
#include "SpreadsheetMl.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringConverter>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

namespace spreadsheetml {

namespace {

// A function-local static, built on first use; a default-constructed std::function is empty, so
// megnyitas uses the real opening until setMegnyito installs something.
Megnyito& megnyito()
{
    static Megnyito m;
    return m;
}

// The Char production of XML 1.0: tab, line feed, carriage return and the listed ranges; other
// controls, surrogates and the two noncharacters above 0xFFFD fall outside.
bool xmlKarakter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

// Ends right after the Worksheet start tag, so the caller must write the Table start tag before
// any row.
QByteArray fejlec()
{
    static const QByteArray h = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
        " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
        " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\r\n"
        " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
        " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\r\n"
        " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\r\n"
        "  <Author>Vidrol</Author>\r\n"
        "  <LastAuthor>Vidrol</LastAuthor>\r\n"
        "  <Created>2006-10-04T12:12:18Z</Created>\r\n"
        "  <Company>Dorn-Vek</Company>\r\n"
        "  <Version>10.6811</Version>\r\n"
        " </DocumentProperties>\r\n"
        " <OfficeDocumentSettings xmlns=\"urn:schemas-microsoft-com:office:office\">\r\n"
        "  <DownloadComponents/>\r\n"
        "  <LocationOfComponents HRef=\"file:///\\\\\"/>\r\n"
        " </OfficeDocumentSettings>\r\n"
        " <ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n"
        "  <WindowHeight>10365</WindowHeight>\r\n"
        "  <WindowWidth>17100</WindowWidth>\r\n"
        "  <WindowTopX>120</WindowTopX>\r\n"
        "  <WindowTopY>75</WindowTopY>\r\n"
        "  <ProtectStructure>False</ProtectStructure>\r\n"
        "  <ProtectWindows>False</ProtectWindows>\r\n"
        " </ExcelWorkbook>\r\n"
        " <Styles>\r\n"
        "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\r\n"
        "   <Alignment ss:Vertical=\"Bottom\"/>\r\n"
        "   <Borders/>\r\n"
        "   <Font x:CharSet=\"238\"/>\r\n"
        "   <Interior/>\r\n"
        "   <NumberFormat ss:Format=\"#,##0.000\"/>\r\n"
        "   <Protection/>\r\n"
        "  </Style>\r\n"
        "  <Style ss:ID=\"s21\">\r\n"
        "   <Font x:CharSet=\"238\" x:Family=\"Swiss\" ss:Bold=\"1\"/>\r\n"
        "  </Style>\r\n"
        "  <Style ss:ID=\"s23\">\r\n"
        "   <Font x:CharSet=\"238\" x:Family=\"Swiss\" ss:Bold=\"1\"/>\r\n"
        "   <Interior ss:Color=\"#FF9900\" ss:Pattern=\"Solid\"/>\r\n"
        "  </Style>\r\n"
        " </Styles>\r\n"
        " <Worksheet ss:Name=\"excelexp\">\r\n"
        "\r\n");
    return h;
}

// Starts with the closing Table tag, so it must follow the last row directly.
QByteArray lablec()
{
    static const QByteArray f = QByteArrayLiteral(
        "</Table>\r\n"
        "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n"
        "   <PageSetup>\r\n"
        "    <PageMargins x:Bottom=\"0.984251969\" x:Left=\"0.78740157499999996\"\r\n"
        "     x:Right=\"0.78740157499999996\" x:Top=\"0.984251969\"/>\r\n"
        "   </PageSetup>\r\n"
        "   <Selected/>\r\n"
        "   <ProtectObjects>False</ProtectObjects>\r\n"
        "   <ProtectScenarios>False</ProtectScenarios>\r\n"
        "  </WorksheetOptions>\r\n"
        " </Worksheet>\r\n"
        "</Workbook>\r\n"
        "\r\n");
    return f;
}

QByteArray szoveg(const QString& text)
{
    QByteArray out;
    szovegHozza(text, out);
    return out;
}

// Escapes only "&" and "<", because the text is element content; ">" and quotes pass through
// unchanged.
void szovegHozza(const QString& text, QByteArray& out)
{
    // Code page 1250 byte of every UTF-16 unit, 0 where it has none.
    static const QByteArray tabla = [] {
        // Built once on the first call and indexed by UTF-16 unit: 64K bytes, with 0 meaning
        // "write a character reference".
        QByteArray t(0x10000, '\0');
        QStringEncoder enc("windows-1250");
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QByteArray b = enc.encode(QString::fromUcs4(&c, 1));
            // A unit whose encoding is not exactly one byte, or is one of the two excluded bytes,
            // keeps 0.
            if (b.size() == 1 && b.at(0) != 0x1A && b.at(0) != '?')
                t[qsizetype(c)] = b.at(0);
        }
        return t;
    }();
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        // Fast path for printable ASCII, 0x20 to 0x7F, which code page 1250 writes as the same
        // byte.
        if (u >= 0x20 && u < 0x80) {
            if (u == u'&')
                out += "&amp;";
            else if (u == u'<')
                out += "&lt;";
            else
                out += char(u);
            continue;
        }
        char32_t c = u;
        // A valid pair becomes one code point; a lone surrogate becomes U+FFFD, which the table
        // has no byte for, so it is written as "&#xFFFD;".
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode()))
            c = QChar::surrogateToUcs4(u, p[++i].unicode());
        else if (QChar::isSurrogate(u))
            c = 0xFFFD;
        if (!xmlKarakter(c))
            continue;
        // After the fast path and the XML filter, only tab, line feed and carriage return reach
        // this branch.
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        // Code points above 0xFFFF never have a byte, so an emoji U+1F600 comes out as
        // "&#x1F600;", with uppercase hex.
        const char b = c < 0x10000 ? tabla.at(qsizetype(c)) : '\0';
        if (b != '\0') {
            out += b;
        } else {
            out += "&#x";
            out += QByteArray::number(uint(c), 16).toUpper();
            out += ';';
        }
    }
}

QByteArray pont(int twips)
{
    // Twips divide by 20 into points: 960 gives "48" with no fraction, and 1230 gives "61.5"
    // through the 15-digit general format.
    if (twips % 20 == 0)
        return QByteArray::number(twips / 20);
    return QByteArray::number(twips / 20.0, 'g', 15);
}

QString exportMappa(QString* hiba)
{
    // The runtime directory is used only when it is set and exists; otherwise the generic cache
    // location is the base.
    QString alap = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (alap.isEmpty() || !QFileInfo(alap).isDir())
        alap = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString mappa = QDir(alap).filePath(QStringLiteral("vidrol-export"));
    auto rossz = [&](const QString& ok) {
        if (hiba)
            *hiba = ok;
        return QString();
    };
    QDir().mkpath(alap);
    const QByteArray helyi = QFile::encodeName(mappa);
    // An existing entry is accepted here and checked below; any other mkdir failure ends with an
    // empty result.
    if (::mkdir(helyi.constData(), 0700) != 0 && errno != EEXIST)
        return rossz(QStringLiteral("Az exportmappa nem hozható létre: %1").arg(mappa));
    struct stat st {};
    // lstat does not follow symbolic links, so a link at this path fails the directory test; the
    // folder must also belong to the calling user.
    if (::lstat(helyi.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return rossz(QStringLiteral("Az exportmappa nem a felhasználó saját mappája: %1").arg(mappa));
    // Group or other permission bits are removed; a folder that already has mode 0700 is left
    // untouched.
    if ((st.st_mode & 0077) != 0 && ::chmod(helyi.constData(), 0700) != 0)
        return rossz(QStringLiteral("Az exportmappa jogai nem állíthatók be: %1").arg(mappa));
    return mappa;
}

bool megnyitas(const QString& program, const QString& file)
{
    // The installed function, when there is one, replaces both real ways of opening.
    if (megnyito())
        return megnyito()(program, file);
    const QFileInfo fi(program);
    // A non-empty program that is not an existing executable file falls back to the desktop
    // default without reporting it.
    if (!program.isEmpty() && fi.isFile() && fi.isExecutable())
        return QProcess::startDetached(program, {file});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void setMegnyito(Megnyito m)
{
    megnyito() = std::move(m);
}

} // namespace spreadsheetml
