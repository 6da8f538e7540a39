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

Megnyito& megnyito()
{
    static Megnyito m;
    return m;
}

bool xmlKarakter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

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
    out.reserve(text.size() + 8);
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80 || c.unicode() < 0x20 || c == u'&' || c == u'<') {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLatin1();
    static QStringEncoder enc("windows-1250");
    const QList<uint> pontok = text.toUcs4();
    for (uint u : pontok) {
        const char32_t c = u;
        if (!xmlKarakter(c))
            continue;
        if (c == u'&') {
            out += "&amp;";
        } else if (c == u'<') {
            out += "&lt;";
        } else if (c < 0x80) {
            out += char(c);
        } else {
            const QString egy = QString::fromUcs4(&c, 1);
            const QByteArray b = enc.encode(egy);
            if (b.size() == 1 && b.at(0) != 0x1A && b.at(0) != '?')
                out += b;
            else
                out += "&#x" + QByteArray::number(uint(c), 16).toUpper() + ';';
        }
    }
    return out;
}

QByteArray pont(int twips)
{
    if (twips % 20 == 0)
        return QByteArray::number(twips / 20);
    return QByteArray::number(twips / 20.0, 'g', 15);
}

QString exportMappa(QString* hiba)
{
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
    if (::mkdir(helyi.constData(), 0700) != 0 && errno != EEXIST)
        return rossz(QStringLiteral("Az exportmappa nem hozható létre: %1").arg(mappa));
    struct stat st {};
    if (::lstat(helyi.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return rossz(QStringLiteral("Az exportmappa nem a felhasználó saját mappája: %1").arg(mappa));
    if ((st.st_mode & 0077) != 0 && ::chmod(helyi.constData(), 0700) != 0)
        return rossz(QStringLiteral("Az exportmappa jogai nem állíthatók be: %1").arg(mappa));
    return mappa;
}

void megnyitas(const QString& program, const QString& file)
{
    if (megnyito()) {
        megnyito()(program, file);
        return;
    }
    const QFileInfo fi(program);
    if (!program.isEmpty() && fi.isFile() && fi.isExecutable())
        QProcess::startDetached(program, {file});
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void setMegnyito(Megnyito m)
{
    megnyito() = std::move(m);
}

} // namespace spreadsheetml
