// Reading the first worksheet of a workbook: the older binary format
// through FreeXL, the zipped XML format through libzip and QXmlStreamReader.
// FreeXL reads no formula results: the cells of the binary format that hold
// a formula are found here by walking the compound file's records, so that
// the caller never takes them for empty cells.

#include "MealTicket.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <vector>

#include <freexl.h>
#include <zip.h>

namespace mealticket {

namespace {

// Whole values below 1e15 in magnitude print without a decimal point, so 42.0 gives "42". All
// other values print with 15 significant digits, so 0.1 gives "0.1" and 1e20 gives "1e+20".
QString numberText(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// What a number format shows of a date serial.
enum class DateKind { None, Date, DateTime, Time };

// Ids 14 to 17 show a date, 18 to 21 and 45 to 47 a time, and 22 both. Any other id, such as 0,
// shows no date. These are used only for ids that have no formatCode of their own in the styles
// part.
DateKind builtInFormatKind(int id)
{
    if (id >= 14 && id <= 17)
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

// A format code shows a date when it holds d, m or y outside quoted text,
// escaped characters and brackets ([Red], [$-40E]); a time when it holds h
// or s (an elapsed [h], [mm] or [ss] too), m then meaning minutes.
DateKind formatKind(const QString& code)
{
    bool y = false, m = false, d = false, h = false, s = false, elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        // Quoted literal text is skipped whole, and an unclosed quote ends the scan.
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            // A bracketed section made only of one repeated letter h, m or s, such as [hh] or
            // [mm], marks elapsed time. Any other bracketed section, such as [Red] or [$-40E], is
            // passed over.
            const qsizetype end = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            const QChar e = inside.isEmpty() ? QChar() : inside[0];
            if ((e == u'h' || e == u'm' || e == u's') && inside.count(e) == inside.size())
                elapsed = true;
            i = end < 0 ? code.size() : end;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            i += 4;
        } else if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            i += 2;
        } else {
            y = y || c == u'y';
            m = m || c == u'm';
            d = d || c == u'd';
            h = h || c == u'h';
            s = s || c == u's';
        }
    }
    const bool time = h || s || elapsed;
    // m counts as a month only when there is no hour, second or elapsed part. So "mm:ss" gives
    // Time, "d/m/yy" gives Date and "yyyy-mm-dd hh:mm" gives DateTime.
    const bool date = y || d || (m && !time);
    return date && time ? DateKind::DateTime : date ? DateKind::Date : time ? DateKind::Time : DateKind::None;
}

// A date serial as FreeXL writes it for the binary format: "2024-03-15",
// "2024-03-15 10:30:00" or "10:30:00", seconds rounded. The 1900 system
// counts the 29th of February 1900 that never was, as the spreadsheet does.
QString dateText(double serial, DateKind kind, bool date1904)
{
    // Non-finite serials and those beyond 3e6 days either way fall back to plain number text, so
    // they never reach QDate.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6)
        return numberText(serial);
    const qint64 days = qint64(std::floor(serial));
    // The fraction of the day becomes whole seconds, so 0.4375 × 86400 = 37800 prints as
    // "10:30:00".
    const qint64 secs = std::lround((serial - double(days)) * 86400.0);
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                             .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(secs % 60, 2, 10, QLatin1Char('0'));
    if (kind == DateKind::Time)
        return time;
    // Days below 1 are raised to 1, so in the 1900 system serial 0 or a negative serial prints as
    // 1900-01-01.
    const qint64 n = qMax<qint64>(days, 1);
    QString date;
    // In the 1904 system the serial is simply added to 1904-01-01. In the 1900 system, serials
    // below 60 count from 1899-12-31, so 1 gives 1900-01-01. Serials from 61 on count from
    // 1899-12-30 to absorb the extra day, so 61 gives 1900-03-01 and 45366 gives 2024-03-15.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(n).toString(Qt::ISODate);
    else if (n == 60)
        date = QStringLiteral("1900-02-29");
    else
        date = QDate(1899, 12, n < 60 ? 31 : 30).addDays(n).toString(Qt::ISODate);
    return kind == DateKind::DateTime ? date + u' ' + time : date;
}

// Grows the row list, and then the target row, with empty strings as needed, so cells may arrive
// sparse and in any order. For example, put at (2, 3) on an empty list makes three rows, the third
// with four cells.
void put(QList<QStringList>& rows, int r, int c, const QString& v)
{
    while (rows.size() <= r)
        rows.append(QStringList());
    QStringList& row = rows[r];
    while (row.size() <= c)
        row.append(QString());
    row[c] = v;
}

// Reads two bytes little-endian with no bounds check, so the caller must make sure at + 1 lies
// inside b.
quint16 u16(const QByteArray& b, qint64 at)
{
    return quint16(uchar(b[at])) | quint16(uchar(b[at + 1])) << 8;
}

// Reads four bytes as two little-endian halves, low half first; at + 3 must lie inside b.
quint32 u32(const QByteArray& b, qint64 at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

// The workbook stream ("Workbook", or "Book" of the older version) of a
// compound file; empty with *ok false when the file's structure does not
// hold together.
QByteArray workbookStream(const QByteArray& f, bool* ok)
{
    *ok = false;
    constexpr quint32 kEndOfChain = 0xFFFFFFFE;
    constexpr quint32 kNoEntry = 0xFFFFFFFF;
    // Below 512 bytes there is no room for the header that the offsets below read.
    if (f.size() < 512)
        return QByteArray();
    // The 16-bit value at 0x1E is used as the sector-size shift: 9 gives 512-byte sectors and 12
    // gives 4096. The value at 0x20 must be 6, which matches the 64-byte mini sectors read further
    // down.
    const int shift = u16(f, 0x1E);
    if ((shift != 9 && shift != 12) || u16(f, 0x20) != 6)
        return QByteArray();
    const qint64 sectorSize = qint64(1) << shift;
    // Sectors are numbered from the one after the header, and a partial last sector counts. So a
    // 2048-byte file with 512-byte sectors holds sectors 0 to 2.
    const qint64 sectorCount = (f.size() + sectorSize - 1) / sectorSize - 1;
    // Sector n starts at (n + 1) × sectorSize. A truncated last sector is padded with zeros, so
    // every appended sector has the full size.
    const auto appendSector = [&](quint32 n, QByteArray& out) {
        if (qint64(n) >= sectorCount)
            return false;
        const qint64 at = (qint64(n) + 1) * sectorSize;
        out += f.mid(at, sectorSize);
        if (at + sectorSize > f.size())
            out += QByteArray(int(at + sectorSize - f.size()), '\0');
        return true;
    };

    // The sectors of the allocation table: 109 in the header, the rest in
    // a chain of sectors whose last entry names the next one.
    std::vector<quint32> fatSectors;
    const quint32 fatCount = u32(f, 0x2C);
    // A count larger than the number of sectors in the file is rejected before anything is read.
    if (qint64(fatCount) > sectorCount)
        return QByteArray();
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(f, 0x4C + 4 * i));
    quint32 difat = u32(f, 0x44);
    // The guard bounds the walk by the sector count, so a chain of extra sectors that loops fails
    // instead of spinning.
    for (qint64 guard = 0; fatSectors.size() < fatCount; ++guard) {
        QByteArray s;
        if (guard > sectorCount || difat == kEndOfChain || !appendSector(difat, s))
            return QByteArray();
        // Each extra sector holds sectorSize / 4 − 1 entries, which is 127 for 512 bytes. Its last
        // slot names the next extra sector.
        const int perSector = int(sectorSize / 4) - 1;
        for (int i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(s, 4 * i));
        difat = u32(s, 4 * perSector);
    }
    QByteArray fatBytes;
    for (quint32 s : fatSectors)
        if (!appendSector(s, fatBytes))
            return QByteArray();

    // A chain of sectors (or of 64-byte sectors of the mini stream) read
    // whole; false on a chain that leaves the table or runs in a circle.
    const auto readChain = [&](quint32 start, const QByteArray& table, const auto& append, QByteArray& out) {
        const qint64 entries = table.size() / 4;
        // A valid chain visits each table entry at most once, so taking more steps than there are
        // entries proves a cycle.
        for (qint64 steps = 0; start != kEndOfChain; ++steps) {
            if (steps > entries || qint64(start) >= entries || !append(start, out))
                return false;
            start = u32(table, 4 * qint64(start));
        }
        return true;
    };
    // Wraps appendSector so that readChain takes full sectors and mini sectors through the same
    // call shape.
    const auto sector = [&](quint32 n, QByteArray& out) { return appendSector(n, out); };

    QByteArray dir;
    // The directory chain starts at the sector named at 0x30. Each entry is 128 bytes, and entry 0
    // must be of type 5, the root.
    if (!readChain(u32(f, 0x30), fatBytes, sector, dir) || dir.size() < 128)
        return QByteArray();
    const qint64 entryCount = dir.size() / 128;
    const auto entryName = [&](qint64 e) {
        // The length at 0x40 counts bytes including a terminating null, so 18 for "Workbook" gives
        // 16 bytes, or 8 UTF-16 units. The bound keeps the name inside its 64-byte field.
        const int bytes = qBound(0, int(u16(dir, e * 128 + 0x40)) - 2, 62);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + e * 128), bytes / 2);
    };
    if (uchar(dir[0x42]) != 5)
        return QByteArray();

    // The root storage's children: a tree through the left and right links.
    qint64 found = -1;
    int foundRank = 0;
    // The walk starts at the link stored at 0x4C of the root and follows each entry's links at
    // 0x44 and 0x48. An entry that repeats or lies out of range aborts the walk, so a cyclic tree
    // cannot loop.
    QList<quint32> pending{u32(dir, 0x4C)};
    QSet<quint32> seen;
    while (!pending.isEmpty()) {
        const quint32 e = pending.takeLast();
        if (e == kNoEntry)
            continue;
        if (qint64(e) >= entryCount || seen.contains(e))
            return QByteArray();
        seen.insert(e);
        const qint64 at = qint64(e) * 128;
        pending << u32(dir, at + 0x44) << u32(dir, at + 0x48);
        // Only entries of type 2, the streams, are candidates. The links of other entries have
        // already been queued, so the walk still passes through them.
        if (uchar(dir[at + 0x42]) != 2)
            continue;
        const QString name = entryName(e);
        // "Workbook" outranks "Book", so when a file holds both, "Workbook" is chosen whatever the
        // tree order.
        const int rank = name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ? 2
                         : name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0   ? 1
                                                                                           : 0;
        if (rank > foundRank) {
            found = e;
            foundRank = rank;
        }
    }
    if (found < 0)
        return QByteArray();

    const qint64 at = found * 128;
    const quint32 start = u32(dir, at + 0x74);
    const qint64 size = u32(dir, at + 0x78);
    QByteArray data;
    // Streams smaller than the cutoff stored at 0x38 are read from the mini stream. First the
    // root's chain (which starts at 0x74 of entry 0) is read, then the mini table from 0x3C. The
    // stream's own chain is then followed in 64-byte steps.
    if (size < qint64(u32(f, 0x38))) {
        // A small stream lies in the mini stream, which is the root's.
        QByteArray mini;
        QByteArray miniFat;
        if (!readChain(u32(dir, 0x74), fatBytes, sector, mini) || !readChain(u32(f, 0x3C), fatBytes, sector, miniFat))
            return QByteArray();
        const auto miniSector = [&](quint32 n, QByteArray& out) {
            if ((qint64(n) + 1) * 64 > mini.size())
                return false;
            out += mini.mid(qint64(n) * 64, 64);
            return true;
        };
        if (!readChain(start, miniFat, miniSector, data))
            return QByteArray();
    } else if (!readChain(start, fatBytes, sector, data)) {
        return QByteArray();
    }
    // Chains are read in whole sectors, so the data is cut to the size in the directory entry. A
    // chain shorter than that size fails.
    if (data.size() < size)
        return QByteArray();
    data.truncate(size);
    *ok = true;
    return data;
}

// The cells of the first worksheet that hold a formula, as (row, column);
// false when the records do not hold together.
bool formulaCells(const QByteArray& wb, QSet<QPair<int, int>>* cells)
{
    constexpr quint16 kEof = 0x000A;
    constexpr quint16 kBoundSheet = 0x0085;
    const auto isBof = [](quint16 id) { return id == 0x0809 || id == 0x0409 || id == 0x0209 || id == 0x0009; };
    const auto isFormula = [](quint16 id) { return id == 0x0006 || id == 0x0206 || id == 0x0406; };

    // The global records up to their end: where the first sheet starts.
    qint64 pos = 0;
    // The first record must be a BOF. The first bound-sheet record with at least four bytes of
    // data gives, in those bytes, the stream offset of the first sheet's BOF.
    qint64 sheetAt = -1;
    for (;;) {
        if (pos + 4 > wb.size())
            return false;
        const quint16 id = u16(wb, pos);
        const qint64 len = u16(wb, pos + 2);
        // Each record is a 16-bit id and a 16-bit length followed by that many bytes. A length
        // that runs past the stream fails the whole walk.
        if (pos + 4 + len > wb.size() || (pos == 0 && !isBof(id)))
            return false;
        if (id == kBoundSheet && sheetAt < 0 && len >= 4)
            sheetAt = u32(wb, pos + 4);
        pos += 4 + len;
        if (id == kEof)
            break;
    }
    if (sheetAt < 0 || sheetAt + 4 > wb.size() || !isBof(u16(wb, sheetAt)))
        return false;

    // The sheet's records; a chart inside it is a nested BOF ... EOF.
    int depth = 0;
    // depth counts the BOFs still open. Only records at depth 1, outside any nested chart, are
    // taken. The EOF that brings depth back to 0 ends the sheet.
    for (pos = sheetAt;;) {
        if (pos + 4 > wb.size())
            return false;
        const quint16 id = u16(wb, pos);
        const qint64 len = u16(wb, pos + 2);
        if (pos + 4 + len > wb.size())
            return false;
        if (isBof(id))
            ++depth;
        else if (id == kEof && --depth == 0)
            return true;
        else if (depth == 1 && isFormula(id) && len >= 4)
            cells->insert({int(u16(wb, pos + 4)), int(u16(wb, pos + 6))});
        pos += 4 + len;
    }
}

Worksheet readXls(const QString& path)
{
    const void* h = nullptr;
    // A handle left behind by a failed open is closed here, before the throw, because the Closer
    // below does not exist yet.
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        if (h)
            freexl_close(h);
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a fájl nem olvasható EXCEL munkafüzetként: %1").arg(path));
    }
    // From here on, the Closer releases the handle on every exit, including each throw below.
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{h};
    unsigned int info = 0;
    // Workbooks that FreeXL reports as password-protected are refused.
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a munkafüzet jelszóval védett: %1").arg(path));
    unsigned int sheets = 0;
    // Only sheet 0 is selected and read.
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0
        || freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a munkafüzetben nincs munkalap: %1").arg(path));
    unsigned int nRows = 0;
    unsigned short nCols = 0;
    if (freexl_worksheet_dimensions(h, &nRows, &nCols) != FREEXL_OK)
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("az első munkalap nem olvasható: %1").arg(path));
    Worksheet sheet;
    QList<QStringList>& rows = sheet.rows;
    // Every row up to the reported dimensions gets a cell for every column, so the grid is
    // rectangular. Cell types not handled below become empty strings.
    for (unsigned int r = 0; r < nRows; ++r) {
        rows.append(QStringList());
        for (unsigned short c = 0; c < nCols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                throw WorkbookError(WorkbookError::NotWorkbook,
                                    QStringLiteral("az első munkalap %1. sora nem olvasható: %2").arg(r + 1).arg(path));
            QString t;
            switch (v.type) {
            // Doubles go through numberText, so 3.0 reads as "3". Date and time cells arrive from
            // FreeXL already as text.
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

    // The file is read a second time, whole, to find the formula cells. If the file cannot be
    // opened or its records cannot be walked, the whole read fails, even though the cells were
    // already collected.
    QFile f(path);
    bool ok = f.open(QIODevice::ReadOnly);
    const QByteArray stream = ok ? workbookStream(f.readAll(), &ok) : QByteArray();
    if (!ok || !formulaCells(stream, &sheet.formulas))
        throw WorkbookError(WorkbookError::NotWorkbook,
                            QStringLiteral("a munkafüzet szerkezete nem olvasható: %1").arg(path));
    return sheet;
}

// One member of the zip archive; an empty array with *found false when it
// is not there.
QByteArray zipEntry(zip_t* z, const char* name, bool* found)
{
    *found = false;
    zip_stat_t st;
    zip_stat_init(&st);
    // A missing member, or one whose size the archive does not state, counts as not found.
    if (zip_stat(z, name, ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return QByteArray();
    // A sheet of clients is small; a member claiming more is not one.
    if (st.size > 256u * 1024u * 1024u)
        return QByteArray();
    zip_file_t* f = zip_fopen(z, name, ZIP_FL_NOCASE);
    if (!f)
        return QByteArray();
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    // Exactly the stated size is read, and a short read is treated as not found.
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
    // The letters are read as a base-26 number with no zero digit: "B12" gives 2 and then column
    // 1, and "AA1" gives 27 and then column 26. A reference that starts with a digit gives -1.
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
    // The loop stops at the first end tag whose name matches the start element, leaving the reader
    // on that tag. Phonetic runs are skipped so that their <t> text is not added.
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

Worksheet readXlsx(const QString& path)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a fájl nem olvasható EXCEL munkafüzetként: %1").arg(path));
    // zip_discard closes the archive on every exit, including each throw below.
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{z};
    // bad only builds the error; each caller throws what it returns.
    const auto bad = [&](const QString& why) {
        return WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("%1: %2").arg(why, path));
    };

    bool found = false;
    const QByteArray workbook = zipEntry(z, "xl/workbook.xml", &found);
    if (!found)
        throw bad(QStringLiteral("a fájl nem EXCEL munkafüzet (hiányzik a munkafüzet leírása)"));
    // The first sheet's relation, and where that relation points; the
    // day that date serial 0 stands for.
    QString firstRel;
    bool date1904 = false;
    {
        QXmlStreamReader x(workbook);
        // The loop ends at the first sheet that carries an r:id, so date1904 is picked up only if
        // workbookPr comes before it.
        while (!x.atEnd() && firstRel.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"workbookPr") {
                const QStringView v = x.attributes().value(QStringLiteral("date1904"));
                date1904 = v == u"1" || v == u"true";
            }
            if (x.isStartElement() && x.name() == u"sheet")
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == u"id" && a.prefix() == u"r")
                        firstRel = a.value().toString();
        }
        if (firstRel.isEmpty())
            throw bad(QStringLiteral("a munkafüzetben nincs munkalap"));
    }
    QString sheetPath;
    QString stylesPath;
    {
        // A missing rels member gives an empty array. The reader then finds no Relationship, and
        // the sheet-not-found error follows.
        const QByteArray rels = zipEntry(z, "xl/_rels/workbook.xml.rels", &found);
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement() || x.name() != u"Relationship")
                continue;
            const QString target = x.attributes().value(QStringLiteral("Target")).toString();
            // A relation that matches the first sheet never counts as styles. A later styles
            // relation replaces an earlier one.
            if (x.attributes().value(QStringLiteral("Id")) == firstRel)
                sheetPath = target;
            else if (x.attributes().value(QStringLiteral("Type")).endsWith(u"/styles"))
                stylesPath = target;
        }
        if (sheetPath.isEmpty())
            throw bad(QStringLiteral("az első munkalap nem található a munkafüzetben"));
        // Targets are relative to xl/ unless they start with a slash. So "worksheets/sheet1.xml"
        // and "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
        const auto inPackage = [](const QString& t) { return t.startsWith(u'/') ? t.mid(1) : QStringLiteral("xl/") + t; };
        sheetPath = inPackage(sheetPath);
        stylesPath = stylesPath.isEmpty() ? QStringLiteral("xl/styles.xml") : inPackage(stylesPath);
    }

    // The number format of every cell style: which of them show a date or
    // a time.
    QList<DateKind> styleKinds;
    {
        // Without a styles part the loop never runs and styleKinds stays empty, so every cell then
        // reads as DateKind::None.
        const QByteArray styles = zipEntry(z, stylesPath.toUtf8().constData(), &found);
        QHash<int, QString> codes;
        QList<int> formatIds;
        QXmlStreamReader x(styles);
        bool inCellXfs = false;
        while (found && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt") {
                // Custom formats are gathered from anywhere in the part. Only xf elements inside
                // cellXfs count, and the i-th of them becomes styleKinds[i].
                codes.insert(x.attributes().value(QStringLiteral("numFmtId")).toInt(),
                             x.attributes().value(QStringLiteral("formatCode")).toString());
            } else if (x.isStartElement() && x.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (x.isEndElement() && x.name() == u"cellXfs") {
                inCellXfs = false;
            } else if (inCellXfs && x.isStartElement() && x.name() == u"xf") {
                formatIds << x.attributes().value(QStringLiteral("numFmtId")).toInt();
            }
        }
        if (x.hasError())
            throw bad(QStringLiteral("a munkafüzet formátumai sérültek"));
        // A custom code takes precedence over the built-in meaning of its id.
        for (int id : formatIds)
            styleKinds << (codes.contains(id) ? formatKind(codes.value(id)) : builtInFormatKind(id));
    }

    QStringList shared;
    {
        // Shared strings are optional, but without them any cell of type s fails below.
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
    Worksheet result;
    QList<QStringList>& rows = result.rows;
    QXmlStreamReader x(sheet);
    // row starts at -1, so a row without an r attribute becomes row 0, and each further such row
    // follows the one before it.
    int row = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            bool ok = false;
            const int r = x.attributes().value(QStringLiteral("r")).toInt(&ok);
            // r is one-based, so r="5" gives row index 4.
            row = ok && r > 0 ? r - 1 : row + 1;
            // Writing the row's first cell back onto itself makes sure the row exists even when it
            // holds no cells.
            put(rows, row, 0, rows.value(row).value(0));
        } else if (x.name() == u"c") {
            const QString type = x.attributes().value(QStringLiteral("t")).toString();
            // A missing s attribute reads as style 0. An index beyond the end of cellXfs reads as
            // DateKind::None.
            const DateKind kind = styleKinds.value(x.attributes().value(QStringLiteral("s")).toInt(), DateKind::None);
            int col = columnOf(x.attributes().value(QStringLiteral("r")));
            // A cell without a usable reference goes after the last cell of its row. A cell that
            // comes before any row element goes into row 0.
            if (col < 0)
                col = int(rows.value(qMax(row, 0)).size());
            QString value;
            bool inlineText = false;
            bool formula = false;
            bool cached = false;
            // Among the cell's children, v holds the cached value, f marks a formula and is holds
            // inline rich text. Anything else is skipped whole.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"v") {
                    value = x.readElementText();
                    cached = true;
                } else if (x.isStartElement() && x.name() == u"f") {
                    formula = true;
                    x.skipCurrentElement();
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
            // Type s indexes the shared strings. A value that is not a number, or that is out of
            // range, fails the read.
            if (type == u"s") {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= shared.size())
                    throw bad(QStringLiteral("a munkalap egy cellája nem létező szövegre hivatkozik"));
                t = shared[i];
            } else if (inlineText || type == u"str" || type == u"inlineStr") {
                t = value;
            } else if (type == u"b") {
                // For booleans, "1" becomes IGAZ and anything else HAMIS.
                t = value == u"1" ? QStringLiteral("IGAZ") : QStringLiteral("HAMIS");
            } else if (type == u"e") {
                // Error cells keep their error text as written.
                t = value;
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                t = !ok ? value : kind != DateKind::None ? dateText(d, kind, date1904) : numberText(d);
            }
            put(rows, qMax(row, 0), col, t);
            // A formula saved without its result reads as nothing.
            if (formula && !cached)
                result.formulas.insert({qMax(row, 0), col});
        }
    }
    // A parse error anywhere in the sheet fails the read, even after cells were collected.
    if (x.hasError())
        throw bad(QStringLiteral("az első munkalap sérült"));
    return result;
}

} // namespace

Worksheet readFirstSheet(const QString& path)
{
    QFile f(path);
    // A missing file and a file that cannot be opened are reported as different error kinds.
    if (!f.exists())
        throw WorkbookError(WorkbookError::NotFound, QStringLiteral("a fájlt: %1").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a fájl nem nyitható meg olvasásra: %1").arg(path));
    const QByteArray magic = f.read(8);
    // The file is closed before the reader is chosen, because each reader opens it again by path.
    f.close();
    // The binary format is an OLE2 compound file; the XML format a zip.
    if (magic.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return readXls(path);
    if (magic.startsWith(QByteArray("PK\x03\x04", 4)))
        return readXlsx(path);
    throw WorkbookError(WorkbookError::NotWorkbook, QStringLiteral("a fájl nem EXCEL munkafüzet: %1").arg(path));
}

} // namespace mealticket
