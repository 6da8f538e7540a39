#pragma once

// The older meal-ticket program's 13 dBase files, written with shapelib in
// code page 852, and workbooks of clients: .xlsx written with libxlsxwriter,
// .xls (BIFF8 in a compound file) written here, as no library at hand
// writes that format.

#include "procedures/Conversion.h"
#include "procedures/MealTicket.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <set>
#include <gtest/gtest.h>

#include <shapefil.h>
#include <xlsxwriter.h>

namespace mealtest {

struct DbfField {
    const char* name;
    DBFFieldType type;
    int width;
    int decimals;
};

inline void writeDbf(const QString& path, const QList<DbfField>& fields, const QList<QStringList>& rows)
{
    DBFHandle h = DBFCreate(QFile::encodeName(path).constData());
    ASSERT_NE(h, nullptr) << path.toStdString();
    for (const DbfField& f : fields)
        ASSERT_GE(DBFAddField(h, f.name, f.type, f.width, f.decimals), 0) << f.name;
    // shapelib takes the value of a numeric or date field as a number.
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < fields.size(); ++i) {
            const QString v = rows[r].value(i);
            if (fields[i].type == FTDouble)
                DBFWriteDoubleAttribute(h, r, i, v.toDouble());
            else if (fields[i].type == FTDate || fields[i].type == FTInteger)
                DBFWriteIntegerAttribute(h, r, i, v.toInt());
            else
                DBFWriteStringAttribute(h, r, i, server::period::encodeCp852(v).constData());
        }
    DBFClose(h);
}

// The clients of the older program.
struct Client {
    QString kod, nev, arfajta, cim;
};

inline QList<Client> defaultClients()
{
    return {{"U001", "Árvíztűrő Tükörfúrógép Kft.", "N", "1051 Budapest, Fő utca 1."},
            {"U002", "Őri Ödön", "K", ""},
            {"U003", "Szabó Éva", "", "6720 Szeged"}};
}

// The 13 files in folder; a name in skip is left out; e_ugyf holds the
// clients; the file names of upper are written in capitals.
inline void writeOldProgram(const QString& folder, const QList<Client>& clients = defaultClients(),
                            const QStringList& skip = {}, const QStringList& upper = {})
{
    QDir().mkpath(folder);
    for (const QString& t : mealticket::dbfTables()) {
        if (skip.contains(t))
            continue;
        const QString file = upper.contains(t) ? (t + ".dbf").toUpper() : t + ".dbf";
        const QString path = QDir(folder).filePath(file);
        if (t == "e_ugyf") {
            QList<QStringList> rows;
            for (const Client& c : clients)
                rows << QStringList{c.kod, c.nev, c.arfajta, c.cim};
            writeDbf(path, {{"KOD", FTString, 20, 0}, {"NEV", FTString, 60, 0}, {"ARFAJTA", FTString, 5, 0}, {"CIM", FTString, 80, 0}},
                     rows);
        } else if (t == "e_jegy") {
            writeDbf(path, {{"JEGYKOD", FTString, 8, 0}, {"ERTEK", FTDouble, 10, 2}, {"DATUM", FTDate, 8, 0}},
                     {{"J1", "1250.50", "20240131"}, {"J2", "800", "20240229"}});
        } else {
            writeDbf(path, {{"KOD", FTString, 10, 0}, {"MEGN", FTString, 30, 0}}, {{t.left(4).toUpper(), "Étkező " + t}});
        }
    }
}

// One sheet "Ügyfelek": each row's cells; a text that reads as a whole
// number is written as a number cell.
inline void writeXlsx(const QString& path, const QList<QStringList>& rows)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(wb, nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Ügyfelek");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString v = rows[r][c];
            if (v.isEmpty())
                continue;
            bool number = false;
            const qlonglong n = v.toLongLong(&number);
            if (number && !v.startsWith('0'))
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), double(n), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toUtf8().constData(), nullptr);
        }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// One cell of a workbook written by writeXls or writeXlsxCells: a text, a
// number, or a formula with its saved result (a text, or a number when
// text is empty). A number shows in the number format formatCode (a
// format code, or a built-in format's id as "#14").
struct Cell {
    enum Kind { Text, Number, Formula } kind = Text;
    QString text;
    double number = 0;
    QString formatCode;

    static Cell of(const QString& t) { return {Text, t, 0, {}}; }
    static Cell num(double d, const QString& format = {}) { return {Number, {}, d, format}; }
    static Cell formula(const QString& result) { return {Formula, result, 0, {}}; }
    static Cell formula(double result) { return {Formula, {}, result, {}}; }
};
using CellRows = QList<QList<Cell>>;

namespace biff {

inline void le16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
inline void le32(QByteArray& b, quint32 v)
{
    le16(b, v & 0xffff);
    le16(b, v >> 16);
}
inline void f64(QByteArray& b, double d)
{
    char raw[8];
    qToLittleEndian(d, raw);
    b.append(raw, 8);
}
inline void record(QByteArray& s, quint16 id, const QByteArray& data)
{
    le16(s, id);
    le16(s, quint32(data.size()));
    s += data;
}
// A string of UTF-16 characters with a 16-bit length (LABEL, STRING, FORMAT).
inline QByteArray unicode(const QString& t)
{
    QByteArray b;
    le16(b, quint32(t.size()));
    b.append(char(1));
    for (QChar c : t)
        le16(b, c.unicode());
    return b;
}
inline int builtIn(const QString& code)
{
    return code.startsWith('#') ? code.mid(1).toInt() : -1;
}

// The workbook stream: one worksheet "Ugyfelek"; padding makes the stream
// at least 4096 bytes, so it lies in the compound file's own sectors
// rather than in its mini stream.
inline QByteArray workbookStream(const CellRows& rows, bool pad)
{
    QStringList codes;   // custom formats, ids from 164
    QList<int> xfFormats{0};
    const auto xfOf = [&](const QString& code) -> int {
        if (code.isEmpty())
            return 0;
        int id = builtIn(code);
        if (id < 0) {
            if (!codes.contains(code))
                codes << code;
            id = 164 + int(codes.indexOf(code));
        }
        if (!xfFormats.contains(id))
            xfFormats << id;
        return int(xfFormats.indexOf(id));
    };
    QByteArray cells;
    int columns = 0;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            columns = qMax(columns, c + 1);
            QByteArray d;
            le16(d, quint32(r));
            le16(d, quint32(c));
            if (cell.kind == Cell::Text) {
                if (cell.text.isEmpty())
                    continue;
                le16(d, 0);
                record(cells, 0x0204, d + unicode(cell.text));   // LABEL
            } else if (cell.kind == Cell::Number) {
                le16(d, quint32(xfOf(cell.formatCode)));
                f64(d, cell.number);
                record(cells, 0x0203, d);   // NUMBER
            } else {
                le16(d, 0);
                const bool text = !cell.text.isEmpty();
                if (text)
                    d += QByteArray::fromHex("000000000000ffff");
                else
                    f64(d, cell.number);
                le16(d, 0);                         // options
                le32(d, 0);
                le16(d, 3);                         // the formula: the number 1
                d.append(char(0x1E));
                le16(d, 1);
                record(cells, 0x0006, d);           // FORMULA
                if (text)
                    record(cells, 0x0207, unicode(cell.text));   // STRING, its result
            }
        }

    QByteArray globals;
    QByteArray bof;
    le16(bof, 0x0600);
    le16(bof, 0x0005);
    le16(bof, 0x0DBB);
    le16(bof, 0x07CC);
    le32(bof, 0);
    le32(bof, 6);
    record(globals, 0x0809, bof);
    QByteArray codepage;
    le16(codepage, 1200);
    record(globals, 0x0042, codepage);
    for (int i = 0; i < codes.size(); ++i) {
        QByteArray f;
        le16(f, quint32(164 + i));
        record(globals, 0x041E, f + unicode(codes[i]));   // FORMAT
    }
    for (int id : xfFormats) {
        QByteArray xf;
        le16(xf, 0);
        le16(xf, quint32(id));
        xf += QByteArray(16, '\0');
        record(globals, 0x00E0, xf);   // XF
    }
    if (pad)
        record(globals, 0x00EF, QByteArray(4200, '\0'));
    const qsizetype boundSheetAt = globals.size();
    QByteArray sheetEntry(4, '\0');
    le16(sheetEntry, 0);
    sheetEntry.append(char(8)).append(char(0)).append("Ugyfelek");
    record(globals, 0x0085, sheetEntry);   // BOUNDSHEET, its position set below
    record(globals, 0x000A, {});

    QByteArray sheet;
    QByteArray sheetBof = bof;
    sheetBof[2] = 0x10;
    record(sheet, 0x0809, sheetBof);
    QByteArray dim;
    le32(dim, 0);
    le32(dim, quint32(rows.size()));
    le16(dim, 0);
    le16(dim, quint32(columns));
    le16(dim, 0);
    record(sheet, 0x0200, dim);   // DIMENSIONS
    sheet += cells;
    record(sheet, 0x000A, {});

    const quint32 at = quint32(globals.size());
    for (int i = 0; i < 4; ++i)
        globals[boundSheetAt + 4 + i] = char((at >> (8 * i)) & 0xff);
    return globals + sheet;
}

// The stream in a compound file of 512-byte sectors: the allocation table
// (sector 0), the directory (1), then either the stream's own sectors or,
// for a stream under 4096 bytes, the mini allocation table and the mini
// stream.
inline QByteArray compoundFile(const QByteArray& stream)
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
    const bool mini = stream.size() < 4096;
    QList<quint32> fat{0xFFFFFFFD, kEnd};
    QByteArray body;   // the sectors from 2 on
    const auto chain = [&](qsizetype sectors) {
        const quint32 first = quint32(fat.size());
        for (qsizetype i = 0; i < sectors; ++i)
            fat << (i + 1 < sectors ? quint32(fat.size()) + 1 : kEnd);
        return first;
    };
    const auto padded = [](QByteArray b, int unit) {
        b.append(QByteArray((unit - b.size() % unit) % unit, '\0'));
        return b;
    };
    quint32 streamStart, rootStart = kEnd, miniFatStart = kEnd;
    quint32 rootSize = 0;
    if (mini) {
        const QByteArray miniStream = padded(stream, 64);
        QByteArray miniFat;
        const int miniSectors = int(miniStream.size() / 64);
        for (int i = 0; i < miniSectors; ++i)
            le32(miniFat, i + 1 < miniSectors ? quint32(i + 1) : kEnd);
        miniFat = padded(miniFat, 512);
        miniFat.replace(miniSectors * 4, miniFat.size() - miniSectors * 4,
                        QByteArray(miniFat.size() - miniSectors * 4, char(0xff)));
        miniFatStart = chain(1);
        body += miniFat;
        const QByteArray container = padded(miniStream, 512);
        rootStart = chain(container.size() / 512);
        body += container;
        rootSize = quint32(miniStream.size());
        streamStart = 0;
    } else {
        const QByteArray data = padded(stream, 512);
        streamStart = chain(data.size() / 512);
        body += data;
    }
    if (fat.size() > 128)
        ADD_FAILURE() << "the workbook is too large for one allocation sector";
    QByteArray fatSector;
    for (int i = 0; i < 128; ++i)
        le32(fatSector, i < fat.size() ? fat[i] : kFree);

    const auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            le16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        le16(e, name.isEmpty() ? 0 : quint32(name.size() + 1) * 2);
        e.append(char(type)).append(char(1));
        le32(e, 0xFFFFFFFF);
        le32(e, 0xFFFFFFFF);
        le32(e, child);
        e.append(QByteArray(36, '\0'));
        le32(e, start);
        le32(e, size);
        le32(e, 0);
        return e;
    };
    QByteArray dir = entry("Root Entry", 5, 1, rootStart, rootSize)
                     + entry("Workbook", 2, 0xFFFFFFFF, streamStart, quint32(stream.size()))
                     + entry({}, 0, 0xFFFFFFFF, 0, 0) + entry({}, 0, 0xFFFFFFFF, 0, 0);

    QByteArray h = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(16, '\0');
    le16(h, 0x003E);
    le16(h, 3);
    le16(h, 0xFFFE);
    le16(h, 9);
    le16(h, 6);
    h += QByteArray(6, '\0');
    le32(h, 0);
    le32(h, 1);              // allocation sectors
    le32(h, 1);              // first directory sector
    le32(h, 0);
    le32(h, 4096);
    le32(h, miniFatStart);
    le32(h, mini ? 1 : 0);
    le32(h, kEnd);
    le32(h, 0);
    le32(h, 0);              // the allocation table's sector
    while (h.size() < 512)
        le32(h, kFree);
    return h + fatSector + dir + body;
}

} // namespace biff

inline void writeXls(const QString& path, const CellRows& rows, bool pad = true)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(biff::compoundFile(biff::workbookStream(rows, pad)));
}

// The same cells as .xlsx; a formula keeps its saved result.
inline void writeXlsxCells(const QString& path, const CellRows& rows)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(wb, nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Ugyfelek");
    QHash<QString, lxw_format*> formats;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            lxw_format* fmt = nullptr;
            if (!cell.formatCode.isEmpty()) {
                fmt = formats.value(cell.formatCode);
                if (!fmt) {
                    fmt = workbook_add_format(wb);
                    if (biff::builtIn(cell.formatCode) >= 0)
                        format_set_num_format_index(fmt, uint8_t(biff::builtIn(cell.formatCode)));
                    else
                        format_set_num_format(fmt, cell.formatCode.toUtf8().constData());
                    formats.insert(cell.formatCode, fmt);
                }
            }
            if (cell.kind == Cell::Text && !cell.text.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
            else if (cell.kind == Cell::Number)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.number, fmt);
            else if (cell.kind == Cell::Formula && !cell.text.isEmpty())
                worksheet_write_formula_str(ws, lxw_row_t(r), lxw_col_t(c), "=\"x\"", nullptr,
                                            cell.text.toUtf8().constData());
            else if (cell.kind == Cell::Formula)
                worksheet_write_formula_num(ws, lxw_row_t(r), lxw_col_t(c), "=1", nullptr, cell.number);
        }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

inline const QStringList& headings()
{
    static const QStringList h{"Kód", "Név", "Árfajta", "Cím"};
    return h;
}

} // namespace mealtest
