#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The older program's dBase files and how they are taken over.
namespace server::period {

enum class DbfKind { Text, Number, Date };

struct DbfField {
    const char* field;     // field name in the file (dBase: at most 10 characters)
    const char* column;    // our column
    DbfKind kind;
    bool required;
};

struct DbfFile {
    const char* file;      // file name in the folder (letter case ignored)
    const char* flag;      // "" always read; otherwise the procedure argument that asks for it
    const char* target;    // our table
    const char* note;
    QList<DbfField> fields;
};

// Every file the conversion reads, with its fields.
const QList<DbfFile>& conversionFiles();
const DbfFile* conversionFile(const QString& file);

// Code page 852 (DOS Central European), the older program's text.
QString decodeCp852(const QByteArray& bytes);
// Characters outside the code page become '?'.
QByteArray encodeCp852(const QString& text);

} // namespace server::period
