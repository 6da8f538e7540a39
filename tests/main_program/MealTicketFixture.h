#pragma once

// The older meal-ticket program's 13 dBase files, written with shapelib in
// code page 852, and workbooks of clients written with libxlsxwriter.

#include "procedures/Conversion.h"
#include "procedures/MealTicket.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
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

inline const QStringList& headings()
{
    static const QStringList h{"Kód", "Név", "Árfajta", "Cím"};
    return h;
}

} // namespace mealtest
