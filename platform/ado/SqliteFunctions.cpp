#include "SqliteFunctions.h"

#include "Driver.h"
#include "Error.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <atomic>
#include <sqlite3.h>
#include <string>

namespace ado {

namespace sqlite {

namespace {

const QString kSource = QStringLiteral("ado.Connection");

// The code point of the UTF-8 sequence at s (n bytes left) and its length;
// 0 for a byte that starts no well-formed sequence.
int sequence(const unsigned char* s, int n, char32_t* c)
{
    const unsigned char b = s[0];
    int len;
    char32_t v, least;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, v = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, v = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, v = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        v = v << 6 | (s[i] & 0x3F);
    }
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *c = v;
    return len;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// x folded as Driver::lower folds it: NULL for NULL, any other value as
// its text. Bytes that are no UTF-8 stay as they are (A-Z folded).
void foldedText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const unsigned char* in = sqlite3_value_text(argv[0]);
    if (!in) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const int n = sqlite3_value_bytes(argv[0]);
    try {
        std::string out;
        out.reserve(std::size_t(n));
        for (int i = 0; i < n;) {
            const unsigned char b = in[i];
            char32_t c = 0;
            const int len = b < 0x80 ? 0 : sequence(in + i, n - i, &c);
            if (len == 0) {
                out += char(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
                ++i;
                continue;
            }
            appendUtf8(out, Driver::lower(c));
            i += len;
        }
        sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// Qt's driver runs on the library linked here: the same build of SQLite
// answers through it. The plugin is loaded once, so once asked is enough.
bool sameLibrary(const QSqlDatabase& db)
{
    static std::atomic<bool> same{false};
    if (same.load())
        return true;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select sqlite_source_id()")) && q.next()
        && q.value(0).toString() == QString::fromUtf8(sqlite3_sourceid()))
        same.store(true);
    return same.load();
}

int addFolding(sqlite3* db, const char* name)
{
    // Deterministic: indexes are built on it; innocuous: the schema may
    // use it whatever trusted_schema says.
    return sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      foldedText, nullptr, nullptr, nullptr);
}

} // namespace

int addFunctions(sqlite3* db)
{
    return addFolding(db, Driver::foldingName());
}

int addFoldingAsLower(sqlite3* db)
{
    return addFolding(db, "lower");
}

sqlite3* handle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3* h = nullptr;
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        h = *static_cast<sqlite3* const*>(v.constData());
    if (!h)
        throw Error(QStringLiteral("Az SQLite adatbázis kezelője nem érhető el."), kSource);
    if (!sameLibrary(db)) {
        QSqlQuery q(db);
        const QString theirs = q.exec(QStringLiteral("select sqlite_version()")) && q.next() ? q.value(0).toString()
                                                                                              : QStringLiteral("?");
        throw Error(QStringLiteral("A Qt SQLite-illesztőprogramja nem azzal az SQLite programkönyvtárral fut, "
                                   "amellyel a program készült (%1, a programé %2); az adatbázis nem nyitható meg.")
                        .arg(theirs, QString::fromUtf8(sqlite3_libversion())),
                    kSource);
    }
    return h;
}

} // namespace sqlite

} // namespace ado
