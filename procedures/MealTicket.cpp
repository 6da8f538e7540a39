// The meal-ticket product's procedures:
//   e_konverzio_csakdbf   the older program's 13 dBase files of the import
//                         folder into the tables r_<name>, as read;
//   e_konverzio_torzs     the clients of r_e_ugyf into e_ugyf;
//   e_excelimport         the clients of a workbook into e_ugyf.
// Each checks everything before it writes and runs in one transaction.

#include "MealTicket.h"

#include "Conversion.h"
#include "Dbf.h"
#include "platform/ado/Files.h"
#include "platform/ado/Statement.h"
#include "platform/components/SqlServerValaszto.h"
#include "platform/server/Procedures.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>

namespace mealticket {

using server::schema::ColType;
using server::schema::Column;
using server::schema::Index;
using server::schema::Table;

namespace {

// A varchar column of the given width. The name is read as Latin-1 and the note as UTF-8, so the
// accented notes keep their letters.
Column text(const char* name, int size, const char* note)
{
    Column c;
    c.name = QString::fromLatin1(name);
    c.type = ColType::VarChar;
    c.size = size;
    c.note = QString::fromUtf8(note);
    return c;
}

// The tables the product owns: E_ARFAJTA with a unique kod, e_ugyf with an identity id and a
// unique kod, and E_PARAM with only its version column. tables() builds this list once.
QList<Table> declare()
{
    Column id;
    id.name = QStringLiteral("id");
    id.type = ColType::Integer;
    id.identity = true;
    id.nullable = false;
    return {
        {QStringLiteral("E_ARFAJTA"), QStringLiteral("árfajták"),
         {text("kod", 10, "árfajta kód"), text("megn", 50, "megnevezés")},
         {Index{{QStringLiteral("kod")}, true}}},
        {QStringLiteral("e_ugyf"), QStringLiteral("ügyfelek"),
         {id, text("kod", 20, "ügyfélkód"), text("nev", 100, "név"), text("arfajta", 10, "árfajta kód"),
          text("cim", 100, "cím")},
         {Index{{QStringLiteral("kod")}, true}}},
        {QStringLiteral("E_PARAM"), QStringLiteral("paraméterek"), {text("verzio", 20, "adatbázis változat")}, {}},
    };
}

// The table's columns, in lower case.
void columnList(ado::Connection& cn, const QString& table, QStringList* names)
{
    // A filter that matches no row still returns the field list, so only the column names are read
    // and no data is fetched.
    const ado::Recordset rs =
        cn.execute(QStringLiteral("select * from %1 where 1 = 0").arg(cn.dialect().identifier(table)));
    for (const ado::FieldInfo& f : rs.fields())
        names->append(f.name.toLower());
}

} // namespace

// The list is built on the first call and then only read. table() hands out pointers into it,
// which stay valid for as long as the list lives.
const QList<Table>& tables()
{
    static const QList<Table> t = declare();
    return t;
}

// Compares names without regard to case, so "E_UGYF" and "e_ugyf" find the same declaration.
// Returns null when nothing matches; the callers here dereference it only for names the list
// holds.
const Table* table(const QString& name)
{
    for (const Table& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The 13 dBase files e_konverzio_csakdbf reads, named without extension. Every one of them must be
// present in the import folder.
const QStringList& dbfTables()
{
    static const QStringList names{
        QStringLiteral("e_etkod"), QStringLiteral("e_honap"), QStringLiteral("e_jegy"),  QStringLiteral("e_jel"),
        QStringLiteral("e_kat"),   QStringLiteral("e_oszt"),  QStringLiteral("e_szla"),  QStringLiteral("e_ugyf"),
        QStringLiteral("ie_onk"),  QStringLiteral("ie_tamm"), QStringLiteral("ie_tamt"), QStringLiteral("naplo"),
        QStringLiteral("x_param")};
    return names;
}

QString importFolder()
{
    return QDir(components::valaszto::alapAdatmappa()).filePath(QStringLiteral("kavrunelimport"));
}

// Creates the table and each of its indexes only when the table is missing. It returns true only
// when the table was made here; an existing table returns false whatever its columns are.
bool ensureTable(ado::Connection& cn, const Table& t)
{
    if (cn.dialect().tableExists(cn, t.name))
        return false;
    cn.execute(server::schema::createTableStatement(t, cn.dialect()));
    for (const Index& ix : t.indexes)
        cn.execute(server::schema::createIndexStatement(t, ix, cn.dialect()));
    return true;
}

// Returns "létrehozva" when the table was made whole. Otherwise it adds each declared column the
// table lacks, comparing names in lower case, and returns the added names, or an empty string when
// none were added.
QString upgradeTable(ado::Connection& cn, const Table& t)
{
    if (ensureTable(cn, t))
        return QStringLiteral("létrehozva");
    QStringList have;
    columnList(cn, t.name, &have);
    QStringList added;
    for (const Column& c : t.columns) {
        if (have.contains(c.name.toLower()))
            continue;
        Column nc = c;
        // A column added to rows that exist cannot start out as their key.
        nc.identity = false;
        // A declared identity column is added as a plain integer, so existing rows get no
        // generated values for it.
        if (c.identity)
            nc.type = ColType::Integer;
        cn.execute(QStringLiteral("alter table %1 add column %2").arg(t.name, server::schema::columnDefinition(nc, cn.dialect())));
        added << c.name;
    }
    // The index statements run for every declared index each time an existing table is upgraded,
    // not only when columns were added.
    for (const Index& ix : t.indexes)
        cn.execute(server::schema::createIndexStatement(t, ix, cn.dialect()));
    return added.isEmpty() ? QString() : QStringLiteral("új oszlop: %1").arg(added.join(QStringLiteral(", ")));
}

// The same text is kept twice: as what() for std::runtime_error, and as description() next to the
// kind.
WorkbookError::WorkbookError(Kind kind, const QString& description)
    : std::runtime_error(description.toStdString()), kind_(kind), description_(description)
{
}

namespace {

using server::ProcContext;

// One dBase file as read: field names (lower case), widths, the records.
struct DbfTable {
    QString name;
    QString path;
    QStringList fields;
    QList<int> widths;
    QList<QStringList> records;
};

// Reads one file whole into memory and fails the procedure on the first problem. A file fault is
// checked first, then each field name, then a bad record found while reading.
DbfTable readDbf(ProcContext& ctx, const QString& folder, const QString& name)
{
    DbfTable t;
    t.name = name;
    server::dbf::Reader file(folder, name + QStringLiteral(".dbf"));
    t.path = file.path();
    switch (file.fault()) {
    case server::dbf::Reader::Fault::Missing:
        ctx.fail(QStringLiteral("Hiányzik a(z) %1 tábla fájlja az import mappából: %2").arg(name, file.wanted()));
    case server::dbf::Reader::Fault::Unreadable:
        ctx.fail(QStringLiteral("A(z) %1 tábla fájlja nem olvasható: %2").arg(name, t.path));
    case server::dbf::Reader::Fault::NotDbase:
        ctx.fail(QStringLiteral("A(z) %1 tábla fájlja nem olvasható dBase fájlként: %2").arg(name, t.path));
    case server::dbf::Reader::Fault::Truncated:
        ctx.fail(QStringLiteral("A(z) %1 tábla fájlja sérült (a rekordjai hiányosak): %2").arg(name, t.path));
    default:
        break;
    }

    if (file.fields().isEmpty())
        ctx.fail(QStringLiteral("A(z) %1 tábla fájljában nincs mező: %2").arg(name, t.path));
    for (const server::dbf::Field& f : file.fields()) {
        const QString field = f.name.toLower();
        // The lowered name becomes a column of r_<name>, so it must be a valid identifier and must
        // not start with a digit.
        if (!ado::Dialect::isValidIdentifier(field) || field.at(0).isDigit())
            ctx.fail(QStringLiteral("A(z) %1 tábla fájljában hibás mezőnév (\"%2\"): %3").arg(name, field, t.path));
        // Duplicates are found after lowering, so "Kod" and "KOD" in one file collide.
        if (t.fields.contains(field))
            ctx.fail(QStringLiteral("A(z) %1 tábla fájljában kétszer szerepel a(z) %2 mező: %3")
                         .arg(name, field.toUpper(), t.path));
        t.fields << field;
        // Widths are kept in 1..254 so each one fits a varchar column: a width of 0 becomes 1, and
        // 300 becomes 254.
        t.widths << qBound(1, f.width, 254);
    }
    QStringList rec;
    // next() fills rec until it stops. A stop caused by a bad record is told apart only by the
    // fault checked afterwards.
    while (file.next(&rec))
        t.records << rec;
    if (file.fault() == server::dbf::Reader::Fault::BadRecord)
        ctx.fail(QStringLiteral("A(z) %1 tábla fájlja sérült (%2. rekord): %3").arg(name).arg(file.recordNumber()).arg(t.path));
    return t;
}

// All 13 files are read and checked before any table is touched, so a missing or broken file fails
// with no r_ table dropped. Each r_<name> is then dropped, created again with varchar columns at
// the file's widths, and filled as text.
QList<ado::Recordset> konverzioCsakDbf(ProcContext& ctx)
{
    const QString folder = importFolder();
    if (!QFileInfo(folder).isDir())
        ctx.fail(QStringLiteral("Nem található az import mappa: %1").arg(folder));
    QList<DbfTable> read;
    for (const QString& name : dbfTables())
        read << readDbf(ctx, folder, name);

    const ado::Dialect& d = ctx.cn.dialect();
    for (const DbfTable& t : read) {
        const QString target = d.identifier(QStringLiteral("r_") + t.name);
        ctx.exec(QStringLiteral("drop table if exists %1").arg(target));
        QStringList defs;
        for (int i = 0; i < t.fields.size(); ++i)
            defs << QStringLiteral("%1 varchar(%2)").arg(d.identifier(t.fields[i])).arg(t.widths[i]);
        ctx.exec(QStringLiteral("create table %1 (%2)").arg(target, defs.join(QStringLiteral(", "))));
        // One prepared insert per table, reused for every record of that file.
        ado::Statement insert(ctx.cn, QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(target, t.fields.join(QStringLiteral(", ")), ado::placeholders(t.fields.size())));
        for (const QStringList& rec : t.records) {
            QVariantList values;
            for (const QString& v : rec)
                values << v;
            insert.exec(ado::positional(values));
        }
    }
    const ado::FieldInfo tablak{QStringLiteral("tablak"), ado::adInteger, 4};
    // On success the count equals the number of names in dbfTables(), since each of them was read
    // or the procedure failed.
    return {ado::Recordset({tablak}, {QVariantList{qint64(read.size())}})};
}

// One client to be written.
struct Ugyfel {
    // The trimmed values of the four e_ugyf columns. An empty arfajta or cim is written as NULL by
    // writeClients.
    QString kod, nev, arfajta, cim;
    QString where;   // for messages
};

// The checks both takeovers make on a client's values.
void checkLengths(ProcContext& ctx, const Ugyfel& u)
{
    // The limits come from the e_ugyf declaration. For example, a 21-character code fails against
    // kod's 20, and the message names the caption and the limit.
    const Table& t = *table(QStringLiteral("e_ugyf"));
    const struct {
        const char* column;
        const char* caption;
        const QString& value;
    } values[] = {{"kod", "Kód", u.kod}, {"nev", "Név", u.nev}, {"arfajta", "Árfajta", u.arfajta}, {"cim", "Cím", u.cim}};
    for (const auto& v : values) {
        const int size = t.columns[t.indexOf(QString::fromLatin1(v.column))].size;
        if (v.value.size() > size)
            ctx.fail(QStringLiteral("%1: a(z) %2 értéke túl hosszú (legfeljebb %3 karakter).")
                         .arg(u.where, QString::fromUtf8(v.caption))
                         .arg(size));
    }
}

// The non-null values of the first column, trimmed, as a set. Codes are compared after trimming on
// both sides.
QSet<QString> codes(ProcContext& ctx, const QString& sql)
{
    QSet<QString> s;
    const ado::Recordset rs = ctx.query(sql);
    for (int i = 0; i < rs.recordCount(); ++i)
        if (!rs.isNull(i, 0))
            s.insert(rs.at(i, 0).toString().trimmed());
    return s;
}

// Writes every client through one prepared insert. An empty arfajta or cim goes in as a typed
// NULL; both callers have already refused an empty kod or nev.
void writeClients(ProcContext& ctx, const QList<Ugyfel>& clients)
{
    ado::Statement insert(ctx.cn, QStringLiteral("insert into e_ugyf (kod, nev, arfajta, cim) values (?, ?, ?, ?)"));
    const auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
    for (const Ugyfel& u : clients)
        insert.exec(ado::positional({u.kod, u.nev, orNull(u.arfajta), orNull(u.cim)}));
}

// Copies r_e_ugyf into e_ugyf: torles "I" empties e_ugyf first, while "N" appends. A bad torles, a
// missing r_e_ugyf, or a missing KOD or NEV column fails before any table is created.
QList<ado::Recordset> konverzioTorzs(ProcContext& ctx)
{
    // The value is trimmed and upper-cased, so " i" is taken as "I".
    const QString torles = ctx.text(QStringLiteral("torles")).trimmed().toUpper();
    if (torles != QLatin1String("I") && torles != QLatin1String("N"))
        ctx.fail(QStringLiteral("A @torles értéke 'I' (a meglévő ügyfelek törlése) vagy 'N' (hozzáfűzés) lehet, nem \"%1\".")
                     .arg(ctx.text(QStringLiteral("torles"))));
    if (!ctx.cn.dialect().tableExists(ctx.cn, QStringLiteral("r_e_ugyf")))
        ctx.fail(QStringLiteral("Nincsenek átvett ügyfelek (hiányzik az r_e_ugyf tábla): előbb a régi program adatait kell "
                                "beolvasni."));
    QStringList have;
    columnList(ctx.cn, QStringLiteral("r_e_ugyf"), &have);
    for (const char* c : {"kod", "nev"})
        if (!have.contains(QString::fromLatin1(c)))
            ctx.fail(QStringLiteral("Az átvett ügyfelek táblájából (r_e_ugyf) hiányzik a(z) %1 mező.")
                         .arg(QString::fromLatin1(c).toUpper()));
    // An absent arfajta or cim column is selected as null, which toString() turns into an empty
    // value, and that is later written as NULL.
    const bool hasArfajta = have.contains(QStringLiteral("arfajta"));
    const bool hasCim = have.contains(QStringLiteral("cim"));

    // Both tables are created if missing, so the code lookups and the inserts below have tables to
    // use.
    for (const char* t : {"E_ARFAJTA", "e_ugyf"})
        ensureTable(ctx.cn, *table(QString::fromLatin1(t)));

    const ado::Recordset rs = ctx.query(QStringLiteral("select kod, nev, %1, %2 from r_e_ugyf")
                                            .arg(hasArfajta ? QStringLiteral("arfajta") : QStringLiteral("null"),
                                                 hasCim ? QStringLiteral("cim") : QStringLiteral("null")));
    // The delete runs before the existing codes are read. With "I", only codes repeated within
    // r_e_ugyf itself can then collide.
    if (torles == QLatin1String("I"))
        ctx.exec(QStringLiteral("delete from e_ugyf"));
    // The set starts from the codes already in e_ugyf and grows row by row, so a clash with an
    // existing client and a repeat within the source fail alike.
    QSet<QString> seen = codes(ctx, QStringLiteral("select kod from e_ugyf"));
    const QSet<QString> arfajtak = codes(ctx, QStringLiteral("select kod from E_ARFAJTA"));

    QList<Ugyfel> clients;
    QStringList newTypes;
    int n = 0;
    // Every row is checked before the first insert, so one bad row fails the whole takeover.
    for (int i = 0; i < rs.recordCount(); ++i) {
        const QVariantList r = rs.row(i);
        ++n;
        Ugyfel u{r.value(0).toString().trimmed(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(),
                 r.value(3).toString().trimmed(), QString()};
        u.where = u.kod.isEmpty() ? QStringLiteral("Az átvett ügyfelek %1. sora").arg(n)
                                  : QStringLiteral("A(z) %1 kódú átvett ügyfél").arg(u.kod);
        if (u.kod.isEmpty())
            ctx.fail(QStringLiteral("%1: üres az ügyfélkód (KOD).").arg(u.where));
        if (u.nev.isEmpty())
            ctx.fail(QStringLiteral("%1: üres a név (NEV).").arg(u.where));
        checkLengths(ctx, u);
        if (seen.contains(u.kod))
            ctx.fail(QStringLiteral("A(z) %1 ügyfélkód már szerepel az ügyfelek között; az átvétel nem történt meg.").arg(u.kod));
        seen.insert(u.kod);
        // A price type missing from E_ARFAJTA is collected once, in first-seen order, and later
        // inserted with only its code.
        if (!u.arfajta.isEmpty() && !arfajtak.contains(u.arfajta) && !newTypes.contains(u.arfajta))
            newTypes << u.arfajta;
        clients << u;
    }
    for (const QString& a : newTypes)
        ctx.exec(QStringLiteral("insert into E_ARFAJTA (kod) values (?)"), ado::positional({a}));
    writeClients(ctx, clients);

    const ado::FieldInfo fu{QStringLiteral("ugyfelek"), ado::adInteger, 4};
    const ado::FieldInfo fa{QStringLiteral("arfajtak"), ado::adInteger, 4};
    // Returns how many clients were written and how many price types were added.
    return {ado::Recordset({fu, fa}, {QVariantList{qint64(clients.size()), qint64(newTypes.size())}})};
}

// Turns one of the importerror key constants into text, read as UTF-8.
QString key(const char* k)
{
    return QString::fromUtf8(k);
}

// "A", "B", ... "Z", "AA" for column 0, 1, ... 25, 26.
QString columnLetters(int c)
{
    QString s;
    // This is bijective base 26 on c+1. For example, c = 27 becomes 28: (28-1) % 26 = 1 gives "B",
    // then c = 27 / 26 = 1 gives "A", making "AB".
    for (++c; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

// A formula cell whose result is not read is refused rather than taken
// as empty. The text holds none of the form's key texts, so it is shown
// as it is.
[[noreturn]] void formulaCell(ProcContext& ctx, int line, const QString& column)
{
    // The heading row passes a column letter here, while data rows pass the column's caption.
    ctx.fail(QStringLiteral("Az EXCEL fájl %1. sora, %2 oszlop: képlet; mentse értékként vagy .xlsx-ként.")
                 .arg(line)
                 .arg(column));
}

// Checks the path, reads the first sheet, and finds the columns by heading. It then checks every
// data row before writing any client; this takeover never deletes clients.
QList<ado::Recordset> excelImport(ProcContext& ctx)
{
    using namespace importerror;
    const QString fajl = ctx.text(QStringLiteral("fajl")).trimmed();
    if (fajl.isEmpty())
        ctx.fail(key(kNoPath) + QStringLiteral(": nincs megadva az EXCEL fájl elérési útja."));
    if (!QDir::isAbsolutePath(fajl))
        ctx.fail(key(kNotFound) + QStringLiteral(" a fájlt, mert nem teljes elérési út: %1").arg(fajl));
    if (!QFileInfo(fajl).isFile())
        ctx.fail(key(kNotFound) + QStringLiteral(" a fájlt: %1").arg(fajl));

    Worksheet read;
    try {
        read = readFirstSheet(fajl);
    } catch (const WorkbookError& e) {
        // A NotFound error is prefixed by its key and a space; any other kind gets the format key
        // and a colon before the reader's own description.
        ctx.fail((e.kind() == WorkbookError::NotFound ? key(kNotFound) + QLatin1Char(' ') : key(kFormat) + QStringLiteral(": "))
                 + e.description());
    }
    const QList<QStringList>& sheet = read.rows;
    if (sheet.isEmpty())
        ctx.fail(key(kFormat) + QStringLiteral(": az első munkalap üres (%1).").arg(fajl));

    // Headings in the first row.
    const QStringList headings = sheet.first();
    int firstFormula = -1;
    // Of the heading row's formula cells, the leftmost one is reported. For example, formulas in
    // columns 3 and 1 report column "B".
    for (const auto& [r, c] : read.formulas)
        if (r == 0 && (firstFormula < 0 || c < firstFormula))
            firstFormula = c;
    if (firstFormula >= 0)
        formulaCell(ctx, 1, columnLetters(firstFormula));
    // A heading matches after trimming and ignoring case. The first match wins, and -1 means
    // absent.
    const auto column = [&](const QString& caption) {
        for (int i = 0; i < headings.size(); ++i)
            if (headings[i].trimmed().compare(caption, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int cKod = column(QStringLiteral("Kód"));
    const int cNev = column(QStringLiteral("Név"));
    const int cArfajta = column(QStringLiteral("Árfajta"));
    const int cCim = column(QStringLiteral("Cím"));
    // Only Kód and Név are required. A missing Árfajta or Cím column gives -1, which cell() reads
    // as an empty value.
    for (const auto& [c, caption] : {std::pair{cKod, "Kód"}, std::pair{cNev, "Név"}})
        if (c < 0)
            ctx.fail(key(kFormat) + QStringLiteral(": az első munkalap első sorában nincs „%1” oszlop (az oszlopok: "
                                                   "Kód, Név, Árfajta, Cím).")
                                        .arg(QString::fromUtf8(caption)));

    for (const char* t : {"E_ARFAJTA", "e_ugyf"})
        ensureTable(ctx.cn, *table(QString::fromLatin1(t)));
    // Any code already in e_ugyf fails the import; nothing is deleted first.
    const QSet<QString> existing = codes(ctx, QStringLiteral("select kod from e_ugyf"));
    const QSet<QString> arfajtak = codes(ctx, QStringLiteral("select kod from E_ARFAJTA"));

    QHash<QString, int> inFile;   // code -> row number
    QList<Ugyfel> clients;
    const struct {
        int column;
        const char* caption;
    } taken[] = {{cKod, "Kód"}, {cNev, "Név"}, {cArfajta, "Árfajta"}, {cCim, "Cím"}};
    // Rows beyond those read but holding formulas are still visited: sheet.value() gives them an
    // empty row, so their formulas are refused instead of skipped.
    int rowCount = int(sheet.size());
    for (const auto& [r, c] : read.formulas)
        rowCount = qMax(rowCount, r + 1);
    for (int r = 1; r < rowCount; ++r) {
        const QStringList row = sheet.value(r);
        // Only the four taken columns are checked for formulas, and this happens before the
        // blank-row skip, so a formula in an otherwise empty row still fails.
        for (const auto& t : taken)
            if (t.column >= 0 && read.isFormula(r, t.column))
                formulaCell(ctx, r + 1, QString::fromUtf8(t.caption));
        const auto cell = [&](int c) { return c >= 0 ? row.value(c).trimmed() : QString(); };
        // A row whose cells are all blank after trimming is skipped without counting as an error.
        if (std::all_of(row.begin(), row.end(), [](const QString& s) { return s.trimmed().isEmpty(); }))
            continue;
        const int line = r + 1;
        Ugyfel u{cell(cKod), cell(cNev), cell(cArfajta), cell(cCim), QStringLiteral("Az EXCEL fájl %1. sora").arg(line)};
        if (u.kod.isEmpty())
            ctx.fail(QStringLiteral("%1: üres a Kód.").arg(u.where));
        if (u.nev.isEmpty())
            ctx.fail(QStringLiteral("%1: üres a Név.").arg(u.where));
        checkLengths(ctx, u);
        if (existing.contains(u.kod))
            ctx.fail(key(kDuplicate) + QStringLiteral(": a(z) %1 ügyfélkód (%2. sor) már szerepel az ügyfelek között.")
                                           .arg(u.kod)
                                           .arg(line));
        if (inFile.contains(u.kod))
            ctx.fail(key(kDuplicate) + QStringLiteral(": a(z) %1 ügyfélkód kétszer szerepel az EXCEL fájlban (%2. és %3. sor).")
                                           .arg(u.kod)
                                           .arg(inFile.value(u.kod))
                                           .arg(line));
        inFile.insert(u.kod, line);
        // Unlike the dBase takeover, an unknown price type fails here instead of being added to
        // E_ARFAJTA.
        if (!u.arfajta.isEmpty() && !arfajtak.contains(u.arfajta))
            ctx.fail(key(kPriceType) + QStringLiteral(": a(z) %1. sor árfajtája (%2) nincs az árfajták között.")
                                           .arg(line)
                                           .arg(u.arfajta));
        clients << u;
    }
    writeClients(ctx, clients);
    const ado::FieldInfo fu{QStringLiteral("ugyfelek"), ado::adInteger, 4};
    // Returns the number of clients written.
    return {ado::Recordset({fu}, {QVariantList{qint64(clients.size())}})};
}

} // namespace

// Registers the three procedures with the parameter names each one reads: none, torles, and fajl.
void registerMealTicketProcedures()
{
    server::registerProcedure({QStringLiteral("e_konverzio_csakdbf"), {}, konverzioCsakDbf});
    server::registerProcedure({QStringLiteral("e_konverzio_torzs"), {QStringLiteral("torles")}, konverzioTorzs});
    server::registerProcedure({QStringLiteral("e_excelimport"), {QStringLiteral("fajl")}, excelImport});
}

VIDROL_REGISTER_PROCEDURES(registerMealTicketProcedures);

} // namespace mealticket
