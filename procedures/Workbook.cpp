// Reading the first worksheet of a workbook: the older binary format
// through FreeXL, the zipped XML format through libzip and QXmlStreamReader.

#include "MealTicket.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>

#include <freexl.h>
#include <zip.h>

namespace mealticket {

namespace {

QString numberText(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

void put(QList<QStringList>& rows, int r, int c, const QString& v)
{
    while (rows.size() <= r)
        rows.append(QStringList());
    QStringList& row = rows[r];
    while (row.size() <= c)
        row.append(QString());
    row[c] = v;
}

QList<QStringList> readXls(const QString& path)
{
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        if (h)
            freexl_close(h);
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a fájl nem olvasható EXCEL munkafüzetként: %1").arg(path));
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{h};
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a munkafüzet jelszóval védett: %1").arg(path));
    unsigned int sheets = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0
        || freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a munkafüzetben nincs munkalap: %1").arg(path));
    unsigned int nRows = 0;
    unsigned short nCols = 0;
    if (freexl_worksheet_dimensions(h, &nRows, &nCols) != FREEXL_OK)
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("az első munkalap nem olvasható: %1").arg(path));
    QList<QStringList> rows;
    for (unsigned int r = 0; r < nRows; ++r) {
        rows.append(QStringList());
        for (unsigned short c = 0; c < nCols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                throw WorkbookError(WorkbookError::NotWorkbook,
                                    QStringLiteral("az első munkalap %1. sora nem olvasható: %2").arg(r + 1).arg(path));
            QString t;
            switch (v.type) {
            case FREEXL_CELL_INT: t = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: t = numberText(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: t = QString::fromUtf8(v.value.text_value); break;
            default: break;
            }
            put(rows, int(r), int(c), t);
        }
    }
    return rows;
}

// One member of the zip archive; an empty array with *found false when it
// is not there.
QByteArray zipEntry(zip_t* z, const char* name, bool* found)
{
    *found = false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name, ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return QByteArray();
    // A sheet of clients is small; a member claiming more is not one.
    if (st.size > 256u * 1024u * 1024u)
        return QByteArray();
    zip_file_t* f = zip_fopen(z, name, ZIP_FL_NOCASE);
    if (!f)
        return QByteArray();
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (n != zip_int64_t(st.size))
        return QByteArray();
    *found = true;
    return data;
}

// "B12" -> column 1 (row ignored); -1 when not a reference.
int columnOf(QStringView ref)
{
    int c = 0;
    int i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    return i == 0 ? -1 : c - 1;
}

QString elementText(QXmlStreamReader& x)
{
    // The text of every <t> inside the current element (rich text runs).
    QString s;
    const QString endName = x.name().toString();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"t")
            s += x.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (x.isStartElement() && (x.name() == u"rPh" || x.name() == u"phoneticPr"))
            x.skipCurrentElement();
        else if (x.isEndElement() && x.name() == endName)
            break;
    }
    return s;
}

QList<QStringList> readXlsx(const QString& path)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a fájl nem olvasható EXCEL munkafüzetként: %1").arg(path));
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{z};
    const auto bad = [&](const QString& why) {
        return WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("%1: %2").arg(why, path));
    };

    bool found = false;
    const QByteArray workbook = zipEntry(z, "xl/workbook.xml", &found);
    if (!found)
        throw bad(QStringLiteral("a fájl nem EXCEL munkafüzet (hiányzik a munkafüzet leírása)"));
    // The first sheet's relation, and where that relation points.
    QString firstRel;
    {
        QXmlStreamReader x(workbook);
        while (!x.atEnd() && firstRel.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"sheet")
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == u"id" && a.prefix() == u"r")
                        firstRel = a.value().toString();
        }
        if (firstRel.isEmpty())
            throw bad(QStringLiteral("a munkafüzetben nincs munkalap"));
    }
    QString sheetPath;
    {
        const QByteArray rels = zipEntry(z, "xl/_rels/workbook.xml.rels", &found);
        QXmlStreamReader x(rels);
        while (!x.atEnd() && sheetPath.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship"
                && x.attributes().value(QStringLiteral("Id")) == firstRel)
                sheetPath = x.attributes().value(QStringLiteral("Target")).toString();
        }
        if (sheetPath.isEmpty())
            throw bad(QStringLiteral("az első munkalap nem található a munkafüzetben"));
        sheetPath = sheetPath.startsWith(u'/') ? sheetPath.mid(1) : QStringLiteral("xl/") + sheetPath;
    }

    QStringList shared;
    {
        const QByteArray sst = zipEntry(z, "xl/sharedStrings.xml", &found);
        if (found) {
            QXmlStreamReader x(sst);
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"si")
                    shared << elementText(x);
            }
            if (x.hasError())
                throw bad(QStringLiteral("a munkafüzet szövegei sérültek"));
        }
    }

    const QByteArray sheet = zipEntry(z, sheetPath.toUtf8().constData(), &found);
    if (!found)
        throw bad(QStringLiteral("az első munkalap nem olvasható"));
    QList<QStringList> rows;
    QXmlStreamReader x(sheet);
    int row = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            bool ok = false;
            const int r = x.attributes().value(QStringLiteral("r")).toInt(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            put(rows, row, 0, rows.value(row).value(0));
        } else if (x.name() == u"c") {
            const QString type = x.attributes().value(QStringLiteral("t")).toString();
            int col = columnOf(x.attributes().value(QStringLiteral("r")));
            if (col < 0)
                col = int(rows.value(qMax(row, 0)).size());
            QString value;
            bool inlineText = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"v") {
                    value = x.readElementText();
                } else if (x.isStartElement() && x.name() == u"is") {
                    value = elementText(x);
                    inlineText = true;
                } else if (x.isStartElement()) {
                    x.skipCurrentElement();
                } else if (x.isEndElement() && x.name() == u"c") {
                    break;
                }
            }
            QString t;
            if (type == u"s") {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= shared.size())
                    throw bad(QStringLiteral("a munkalap egy cellája nem létező szövegre hivatkozik"));
                t = shared[i];
            } else if (inlineText || type == u"str" || type == u"inlineStr") {
                t = value;
            } else if (type == u"b") {
                t = value == u"1" ? QStringLiteral("IGAZ") : QStringLiteral("HAMIS");
            } else if (type == u"e") {
                t = value;
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                t = ok ? numberText(d) : value;
            }
            put(rows, qMax(row, 0), col, t);
        }
    }
    if (x.hasError())
        throw bad(QStringLiteral("az első munkalap sérült"));
    return rows;
}

} // namespace

QList<QStringList> readFirstSheet(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        throw WorkbookError(WorkbookError::NotFound, QStringLiteral("a fájlt: %1").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a fájl nem nyitható meg olvasásra: %1").arg(path));
    const QByteArray magic = f.read(8);
    f.close();
    // The binary format is an OLE2 compound file; the XML format a zip.
    if (magic.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return readXls(path);
    if (magic.startsWith(QByteArray("PK\x03\x04", 4)))
        return readXlsx(path);
    throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a fájl nem EXCEL munkafüzet: %1").arg(path));
}

} // namespace mealticket
