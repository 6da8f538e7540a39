// T_konvertalo_dos_sajat: takes over the older program's dBase files.
//
// Every file is read and checked whole before anything is written, and the
// procedure runs in one transaction, so a missing or faulty file leaves the
// database as it was. vidrol.dbf holds the assets with their values at the
// opening of the given year: each becomes an asset with one opening item
// ("01") dated 1 January of that year, or its activation day when that is
// later in the year. Its numbers obey the posting's rules (no negative
// amount, rates of 0-100, amounts of at most 15 significant digits, the
// depreciation within its base), checked by the posting's own functions.
// The given year is the open year the conversion leaves, and a company
// that already has items keeps its open year and its last run date
// (refuseAgainstTheCompany).

#include "Conversion.h"
#include "Dbf.h"
#include "Period.h"
#include "Register.h"
#include "platform/ado/Dates.h"
#include "platform/ado/Files.h"
#include "platform/money/Decimal.h"
#include "platform/money/Money.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/server/MovementKinds.h"
#include "platform/server/Procedures.h"
#include "platform/server/SchemaTables.h"

#include <cmath>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <limits>

namespace server::period {

namespace {

using K = DbfKind;

QList<DbfFile> declareFiles()
{
    return {
        {"vidrol.dbf", "", "t_vidrol, t_forgalom",
         "eszközök nyitó értékekkel (mindig kell)",
         {{"LELTSZ", "leltsz", K::Text, true},         {"NEV", "nev", K::Text, true},
          {"MERET", "meret", K::Text, false},          {"JEGYZSZAM", "jegyzszam", K::Text, false},
          {"FSZ", "fsz", K::Text, false},              {"ECSFSZ", "ecsfsz", K::Text, false},
          {"KTGFSZ", "ktgfsz", K::Text, false},        {"FCKT_ELHAT", "fckt_elhat", K::Text, false},
          {"SZERVEZET", "szervezet", K::Text, false},  {"MUNKASZAM", "munkaszam", K::Text, false},
          {"RAKTAR", "raktar", K::Text, false},        {"DZM", "dzm", K::Text, false},
          {"EGYEB", "egyeb", K::Text, false},          {"MENNY", "menny", K::Number, false},
          {"BRUTTO", "brutto", K::Number, true},       {"BRUTTO_EGY", "brutto_egyeb", K::Number, false},
          {"FEJLTART", "fejltart", K::Number, false},  {"MARADVANY", "maradvany", K::Number, false},
          {"LEIRMOD", "leirmod", K::Text, false},      {"FCK_TAMOG", "fck_tamogatas", K::Number, false},
          {"FCKT_ARBEV", "fckt_arbev", K::Text, false}, {"TAMOG_ARNY", "tamogatasi_arany", K::Number, false},
          {"ECSKULCS", "ecskulcs", K::Number, false},  {"ADOKULCS", "adokulcs", K::Number, false},
          {"EGYEBKULCS", "egyebkulcs", K::Number, false}, {"ECS", "ecs", K::Number, false},
          {"ECSADO", "ecsado", K::Number, false},      {"ECSEGYEB", "ecsegyeb", K::Number, false},
          {"AKTDAT", "aktdat", K::Date, false},        {"BESZDAT", "beszdat", K::Date, false}}},
        {"param.dbf", "paramok", "t_param",
         "nyitott év és az utolsó écs. elszámolás (első rekord)",
         {{"AKT_EV", "akt_ev", K::Number, true}, {"ECSDAT", "ecsdat", K::Date, false}}},
        {"mozgas.dbf", "mozgasok", "t_mozgas",
         "mozgásnemek (a 99-es kód a rendszeré marad)",
         {{"MN", "mn", K::Text, true},
          {"MNEV", "mnev", K::Text, true},
          {"BTIP", "btip", K::Text, true},
          {"BTO_ELOJEL", "bto_elojel", K::Number, false},
          {"KIVEZETES", "kivezetes", K::Number, false},
          {"MEGSZUNTET", "megszuntetes", K::Number, false}}},
        {"szerv.dbf", "szerv", "x_szerv", "szervezet kódok",
         {{"SZERV", "szerv", K::Text, true}, {"MEGN", "megn", K::Text, true}}},
    };
}

QString s(const char* c)
{
    return QString::fromLatin1(c);
}

// One record: our column -> value (text, decimal text, QDate or null).
using Row = QHash<QString, QVariant>;

struct FileData {
    const DbfFile* def = nullptr;
    QString path;
    QStringList present;   // our columns that the file has
    QList<Row> rows;
    QList<int> recordNumbers;   // 1-based, for messages
};

// The declaration of a column the files fill, of the given type.
const schema::Column* declared(const QString& column, schema::ColType type)
{
    for (const char* t : {"t_vidrol", "t_forgalom", "t_param", "t_mozgas", "x_szerv"}) {
        const schema::Table* tab = schema::table(s(t));
        if (!tab)
            continue;
        const int i = tab->indexOf(column);
        if (i >= 0 && tab->columns[i].type == type)
            return &tab->columns[i];
    }
    return nullptr;
}

// The column's length where it is text.
int textLength(const QString& column)
{
    const schema::Column* c = declared(column, schema::ColType::VarChar);
    return c ? c->size : 0;
}

const QString kTooLargeNumber = QStringLiteral("túl nagy szám (legfeljebb 9 999 999 999 999,99)");

// A number of the file for a numeric column, exactly: an amount (two
// decimals) as Money, other scales as decimal text; an empty string with
// the reason when it does not fit the column (an amount: beyond
// money::Money::maxStored(), *tooLarge set).

QVariant exactNumber(const QString& text, const schema::Column& c, QString* why, bool* tooLarge)
{
    *tooLarge = false;
    static const QRegularExpression parts(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = parts.match(text);
    QString whole = m.captured(2);
    QString frac = m.captured(3);
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (frac.size() > c.scale) {
        *why = QStringLiteral("legfeljebb %1 tizedesjegy lehet").arg(c.scale);
        return QVariant();
    }
    if (c.scale == 2 && whole.size() > 13) {
        *why = kTooLargeNumber;
        *tooLarge = true;
        return QVariant();
    }
    if (whole.size() > c.size - c.scale && whole != u"0") {
        *why = QStringLiteral("túl nagy szám (legfeljebb %1 egész jegy)").arg(c.size - c.scale);
        return QVariant();
    }
    const QString exact = m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole)
                          + (frac.isEmpty() ? QString() : QLatin1Char('.') + frac);
    if (c.scale == 2)
        return money::Money::parse(exact).toVariant();
    return exact;
}

// An exact decimal text of at most three decimals ("500", "12.5") in
// thousandths; exactNumber has already refused anything else.
qint64 thousandths(const QString& exact)
{
    return money::readDecimal(exact, {3, money::Written::Plain, false}).units;
}

// Amount and rate columns of the journal are not null.
bool isNumeric(const QString& column)
{
    const schema::Table* t = schema::table(QStringLiteral("t_forgalom"));
    const int i = t ? t->indexOf(column) : -1;
    return i >= 0 && t->columns[i].type == schema::ColType::Numeric;
}

QDate parseDbfDate(const QString& text, bool* ok)
{
    *ok = true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    // dBase stores dates as yyyymmdd; older exports also wrote them as text.
    QDate d = QDate::fromString(t, s("yyyyMMdd"));
    if (!d.isValid())
        d = ado::parseDate(t);
    *ok = d.isValid();
    return d;
}

FileData readFile(ProcContext& ctx, const DbfFile& def, const QString& folder)
{
    FileData data;
    data.def = &def;
    dbf::Reader file(folder, s(def.file));
    data.path = file.path();
    switch (file.fault()) {
    case dbf::Reader::Fault::Missing:
        ctx.fail(QStringLiteral("Hiányzik a fájl: %1").arg(file.wanted()));
    case dbf::Reader::Fault::Unreadable:
        ctx.fail(QStringLiteral("A fájl nem olvasható: %1").arg(data.path));
    case dbf::Reader::Fault::NotDbase:
        ctx.fail(QStringLiteral("A fájl nem olvasható dBase fájlként: %1").arg(data.path));
    case dbf::Reader::Fault::Truncated:
        ctx.fail(QStringLiteral("A dBase fájl sérült (a rekordjai hiányosak): %1").arg(data.path));
    default:
        break;
    }

    // Fields matched to our columns by name.
    QHash<int, const DbfField*> used;
    for (int i = 0; i < file.fields().size(); ++i) {
        const QString& fieldName = file.fields()[i].name;
        for (const DbfField& f : def.fields)
            if (fieldName.compare(s(f.field), Qt::CaseInsensitive) == 0) {
                used.insert(i, &f);
                data.present << s(f.column);
            }
    }
    for (const DbfField& f : def.fields)
        if (f.required && !data.present.contains(s(f.column)))
            ctx.fail(QStringLiteral("Hiányzik a(z) %1 mező a fájlból: %2").arg(s(f.field), data.path));

    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QStringList values;
    while (file.next(&values)) {
        const int r = file.recordNumber() - 1;
        Row row;
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            const DbfField& f = *it.value();
            const QString& text = values[it.key()];
            const QString where = QStringLiteral("%1, %2. rekord, %3 mező").arg(data.path).arg(r + 1).arg(s(f.field));
            switch (f.kind) {
            case K::Text: {
                const int len = textLength(s(f.column));
                if (len > 0 && text.size() > len)
                    ctx.fail(QStringLiteral("Túl hosszú érték (legfeljebb %1 karakter): %2").arg(len).arg(where));
                row.insert(s(f.column), text);
                break;
            }
            case K::Number: {
                if (text.isEmpty()) {
                    row.insert(s(f.column), QVariant());
                    break;
                }
                const auto badNumber = [&](const QString& why, bool tooLarge) {
                    const QString refusal = QStringLiteral("Hibás szám: \"%1\", %2 (%3)").arg(text, why, where);
                    ctx.fail(tooLarge ? money::withRangeSentence(refusal) : refusal);
                };
                const QString n = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
                if (!number.match(text).hasMatch()) {
                    // A number in another form (1e30): too large, as the posting calls it.
                    bool ok = false;
                    const double d = n.toDouble(&ok);
                    if (ok && (std::isinf(d) || std::fabs(d) > double(money::Money::kMaxStoredFiller) / 100)) {
                        // The amount limit only for an amount; a rate by its whole digits, a
                        // whole number (a year, a flag) as too large.
                        const schema::Column* c = declared(s(f.column), schema::ColType::Numeric);
                        if (c && c->scale == 2)
                            badNumber(kTooLargeNumber, true);
                        badNumber(c ? QStringLiteral("túl nagy szám (legfeljebb %1 egész jegy)").arg(c->size - c->scale)
                                    : QStringLiteral("túl nagy szám"),
                                  false);
                    }
                    ctx.fail(QStringLiteral("Nem szám: \"%1\" (%2)").arg(text, where));
                }
                const schema::Column* c = declared(s(f.column), schema::ColType::Numeric);
                if (!c) {
                    row.insert(s(f.column), n);   // a whole-number column: checked where it is used
                    break;
                }
                QString why;
                bool tooLarge = false;
                const QVariant value = exactNumber(n, *c, &why, &tooLarge);
                if (!value.isValid())
                    badNumber(why, tooLarge);
                // A number the opening item posts: the posting's rules.
                const movement::BoundField* b = movement::boundField(s(f.column));
                if (b && b->number) {
                    const qint64 scaled = reg::isRate(b->column) ? thousandths(value.toString())
                                                                 : money::Money::fromVariant(value).filler();
                    if (const reg::NumberFault fault = reg::numberFault(b->column, scaled);
                        fault != reg::NumberFault::None)
                        ctx.fail(reg::numberRefusal(fault, QStringLiteral("A(z) %1 (%2)").arg(b->caption, where), text));
                }
                row.insert(s(f.column), value);
                break;
            }
            case K::Date: {
                bool ok = false;
                const QDate d = parseDbfDate(text, &ok);
                if (!ok)
                    ctx.fail(QStringLiteral("Hibás dátum: \"%1\" (%2)").arg(text, where));
                row.insert(s(f.column), d.isValid() ? QVariant(d) : QVariant());
                break;
            }
            }
        }
        data.rows << row;
        data.recordNumbers << r + 1;
    }
    if (file.fault() == dbf::Reader::Fault::BadRecord)
        ctx.fail(QStringLiteral("A dBase fájl sérült (%1. rekord): %2").arg(file.recordNumber()).arg(data.path));
    return data;
}

using reg::dbDate;
using reg::dotted;

QString where(const FileData& f, int i)
{
    return QStringLiteral("%1, %2. rekord").arg(f.path).arg(f.recordNumbers.value(i));
}

// "2024", "2024.00": a whole number of 32 bits, read exactly.
bool wholeNumber(const QVariant& v, qint64* out)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+)(?:\\.0*)?\\s*$"));
    const auto m = re.match(v.toString());
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const qlonglong n = m.captured(1).toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return false;
    *out = n;
    return true;
}

// The open year and the last run the conversion leaves, against the
// company as it stands. Items are only ever written in the open year, so a
// company with an item in its journal (counted or reversed) has had the
// years from that item's on open, and those before its open year closed:
// its open year moves only by the year-end closing, never back over its
// items nor onto a closed year again, and its last run date does not go
// back over its runs. The opening items are dated in the conversion's
// year, which has to be the open year as the conversion leaves it.
void refuseAgainstTheCompany(ProcContext& ctx, const ado::Recordset& company, qint64 ev, bool withParams,
                             qint64 paramAktEv, const QDate& paramEcsdat)
{
    if (company.recordCount() < 1)
        ctx.fail(QStringLiteral("Hiányzik a paraméterek sora (t_param)!"));
    const QVariant akt = company.value(QStringLiteral("akt_ev"));
    const qint64 aktEv = akt.isNull() ? 0 : akt.toLongLong();
    const QDate ecsdat = ado::dateOf(company.value(QStringLiteral("ecsdat")));
    const ado::Recordset journal = ctx.query(QStringLiteral("select count(*), max(datum) from t_forgalom"));
    const bool hasItems = journal.value(0).toLongLong() > 0;
    const QString latest = dotted(ado::dateOf(journal.value(1)));

    if (!withParams) {
        if (aktEv == 0)
            ctx.fail(QStringLiteral("Nincs megadva a cég nyitott éve (t_param.akt_ev), az eszközök nyitó tételei "
                                    "nem könyvelhetők: vegye át a paramétereket is!"));
        if (ev != aktEv)
            ctx.fail(QStringLiteral("A megadott év (%1) nem a cég nyitott éve (%2): az eszközök nyitó tételei a "
                                    "megadott évre szólnak, de csak a nyitott évbe könyvelhetők, lezárt vagy még meg "
                                    "nem nyitott évbe nem. Adja meg a nyitott évet, vagy tételek nélküli cégbe vegye "
                                    "át a paramétereket is!")
                         .arg(ev)
                         .arg(aktEv));
        return;
    }
    if (!hasItems)
        return;
    if (paramAktEv != aktEv)
        ctx.fail(QStringLiteral("A paraméterek nyitott éve (%1) nem vehető át: a cég nyitott éve %2, és már vannak "
                                "tételei (az utolsó %3-i). A nyitott év csak az év zárásával léphet tovább, a lezárt "
                                "év nem nyitható újra, és a nyitott év nem kerülhet a cég tételei elé.")
                     .arg(paramAktEv)
                     .arg(aktEv ? QString::number(aktEv) : QStringLiteral("nincs megadva"))
                     .arg(latest));
    if (ecsdat.isValid() && (!paramEcsdat.isValid() || paramEcsdat < ecsdat))
        ctx.fail(QStringLiteral("Az utolsó Écs elszámolás dátuma (%1) nem vehető át: a cég utolsó elszámolása "
                                "%2-i, és már vannak tételei, az elszámolás dátuma nem mehet vissza.")
                     .arg(paramEcsdat.isValid() ? dotted(paramEcsdat) : QStringLiteral("üres"))
                     .arg(dotted(ecsdat)));
}

QList<ado::Recordset> konvertalo(ProcContext& ctx)
{
    const qint64 ev = ctx.integer(QStringLiteral("ev"));
    if (ev < 1900 || ev > 2999)
        ctx.fail(QStringLiteral("Hibás év: %1").arg(ev));
    const qint64 kezelo = ctx.integer(QStringLiteral("kezelo_id"));
    const QString folder = ctx.text(QStringLiteral("utvonal"));
    if (!folder.startsWith(QLatin1Char('/')))
        ctx.fail(QStringLiteral("Az útvonalnak /-rel kell kezdődnie!"));
    if (!QFileInfo(folder).isDir())
        ctx.fail(QStringLiteral("Nem megfelelő útvonal\r\n%1").arg(folder));

    const auto flag = [&](const char* name) { return ctx.text(s(name)).trimmed() == QLatin1String("1"); };

    // Read and check everything first.
    QList<FileData> files;
    for (const DbfFile& def : conversionFiles())
        if (!*def.flag || flag(def.flag))
            files << readFile(ctx, def, folder);
    const auto fileOf = [&](const char* name) -> const FileData* {
        for (const FileData& f : files)
            if (qstrcmp(f.def->file, name) == 0)
                return &f;
        return nullptr;
    };

    const QDate nyitas(int(ev), 1, 1);
    const QDate evVege(int(ev), 12, 31);

    const ado::Recordset company =
        ctx.queryForUpdate(QStringLiteral("select id, akt_ev, ecsdat from t_param order by id"));

    // Parameters.
    qint64 paramAktEv = 0;
    QDate paramEcsdat;
    if (const FileData* p = fileOf("param.dbf")) {
        if (p->rows.isEmpty())
            ctx.fail(QStringLiteral("A fájl nem tartalmaz rekordot: %1").arg(p->path));
        const Row& r = p->rows.first();
        if (!wholeNumber(r.value(QStringLiteral("akt_ev")), &paramAktEv) || paramAktEv != ev)
            ctx.fail(QStringLiteral("Az AKT_EV mező (%1) nem a megadott év (%2): %3")
                         .arg(r.value(QStringLiteral("akt_ev")).toString())
                         .arg(ev)
                         .arg(where(*p, 0)));
        paramEcsdat = r.value(QStringLiteral("ecsdat")).toDate();
        if (paramEcsdat.isValid() && paramEcsdat >= nyitas)
            ctx.fail(QStringLiteral("Az ECSDAT mező (%1) nem lehet a %2. év nyitása utáni: %3")
                         .arg(paramEcsdat.toString(QStringLiteral("yyyy.MM.dd")))
                         .arg(ev)
                         .arg(where(*p, 0)));
    }

    // Movement codes.
    if (const FileData* m = fileOf("mozgas.dbf")) {
        QSet<QString> seen;
        for (int i = 0; i < m->rows.size(); ++i) {
            const Row& r = m->rows[i];
            const QString mn = r.value(QStringLiteral("mn")).toString();
            const QString btip = r.value(QStringLiteral("btip")).toString();
            if (mn.isEmpty() || seen.contains(mn))
                ctx.fail(QStringLiteral("Üres vagy ismétlődő mozgásnem kód (\"%1\"): %2").arg(mn, where(*m, i)));
            seen.insert(mn);
            if (btip.size() != 1 || !btip.at(0).isDigit())
                ctx.fail(QStringLiteral("A BTIP mező egy számjegy legyen (\"%1\"): %2").arg(btip, where(*m, i)));
            for (const char* c : {"bto_elojel", "kivezetes", "megszuntetes"}) {
                qint64 v = 0;
                const QVariant val = r.value(s(c));
                if (!val.isNull() && (!wholeNumber(val, &v) || v < -1 || v > 1))
                    ctx.fail(QStringLiteral("Hibás érték a(z) %1 mezőben (\"%2\"): %3")
                                 .arg(s(c).toUpper(), val.toString(), where(*m, i)));
            }
        }
    }

    // Organisations.
    if (const FileData* o = fileOf("szerv.dbf")) {
        QSet<QString> seen;
        for (int i = 0; i < o->rows.size(); ++i) {
            const QString kod = o->rows[i].value(QStringLiteral("szerv")).toString();
            if (kod.isEmpty() || seen.contains(kod))
                ctx.fail(QStringLiteral("Üres vagy ismétlődő szervezet kód (\"%1\"): %2").arg(kod, where(*o, i)));
            seen.insert(kod);
        }
    }

    // Assets.
    const FileData* v = fileOf("vidrol.dbf");
    QSet<QString> leltszamok;
    {
        const ado::Recordset have = ctx.query(QStringLiteral("select leltsz from t_forgalom union select leltsz from t_vidrol"));
        for (int i = 0; i < have.recordCount(); ++i)
            if (!have.isNull(i, 0))
                leltszamok.insert(have.at(i, 0).toString().trimmed().toUpper());
    }
    QSet<QString> inFile;
    for (int i = 0; i < v->rows.size(); ++i) {
        const Row& r = v->rows[i];
        const QString leltsz = r.value(QStringLiteral("leltsz")).toString();
        if (leltsz.isEmpty())
            ctx.fail(QStringLiteral("Üres leltári szám: %1").arg(where(*v, i)));
        if (inFile.contains(leltsz.toUpper()))
            ctx.fail(QStringLiteral("Ismétlődő leltári szám (%1): %2").arg(leltsz, where(*v, i)));
        inFile.insert(leltsz.toUpper());
        if (leltszamok.contains(leltsz.toUpper()))
            ctx.fail(QStringLiteral("A(z) %1 leltári szám már szerepel a nyilvántartásban: %2").arg(leltsz, where(*v, i)));
        const QDate akt = r.value(QStringLiteral("aktdat")).toDate();
        if (akt.isValid() && akt > evVege)
            ctx.fail(QStringLiteral("Az aktiválás dátuma (%1) a %2. év utáni: %3")
                         .arg(akt.toString(QStringLiteral("yyyy.MM.dd")))
                         .arg(ev)
                         .arg(where(*v, i)));
        // The opening item is the asset's balance: the posting's rules.
        QHash<QString, qint64> balance;
        for (const movement::BoundField& b : movement::boundFields())
            if (b.role == movement::Role::Amount && !r.value(b.column).isNull())
                balance.insert(b.column, money::Money::fromVariant(r.value(b.column)).filler());
        if (const QString why = reg::balanceRefusal(balance, leltsz); !why.isEmpty())
            ctx.fail(QStringLiteral("%1 (%2)").arg(why, where(*v, i)));
    }

    // The company: a conversion never moves the open year over the items
    // the company already has, nor dates its own items out of the open year.
    refuseAgainstTheCompany(ctx, company, ev, fileOf("param.dbf") != nullptr, paramAktEv, paramEcsdat);

    // Writing.
    if (fileOf("param.dbf"))
        ctx.exec(QStringLiteral("update t_param set akt_ev=?, ecsdat=?"), ado::positional({paramAktEv, dbDate(paramEcsdat)}));

    qint64 mozgasnemek = 0;
    if (const FileData* m = fileOf("mozgas.dbf")) {
        for (const Row& r : m->rows) {
            const QString mn = r.value(QStringLiteral("mn")).toString();
            if (mn == QLatin1String("99"))
                continue;   // the system's own depreciation item
            const auto num = [&](const char* c, qint64 def) {
                qint64 x = def;
                const QVariant val = r.value(s(c));
                if (!val.isNull())
                    wholeNumber(val, &x);
                return x;
            };
            const ado::Params args = ado::positional({r.value(QStringLiteral("mnev")), r.value(QStringLiteral("btip")),
                                                      num("bto_elojel", 1), num("kivezetes", 0), num("megszuntetes", 0), mn});
            // The code's current row, the one every posting reads.
            const int changed =
                ctx.exec(QStringLiteral("update t_mozgas set mnev=?, btip=?, bto_elojel=?, kivezetes=?, megszuntetes=? "
                                        "where id=(%1)")
                             .arg(movement::codeRowSelect(QStringLiteral("id"), movement::CodeRow::Current)),
                         args);
            if (changed == 0)
                ctx.exec(QStringLiteral("insert into t_mozgas (mnev, btip, bto_elojel, kivezetes, megszuntetes, mn) "
                                        "values (?, ?, ?, ?, ?, ?)"),
                         args);
            ++mozgasnemek;
        }
    }

    qint64 szervezetek = 0;
    if (const FileData* o = fileOf("szerv.dbf")) {
        for (const Row& r : o->rows) {
            const ado::Params args = ado::positional({r.value(QStringLiteral("megn")), r.value(QStringLiteral("szerv"))});
            if (ctx.exec(QStringLiteral("update x_szerv set megn=? where szerv=? and ervdatig is null"), args) == 0)
                ctx.exec(QStringLiteral("insert into x_szerv (megn, szerv) values (?, ?)"), args);
            ++szervezetek;
        }
    }

    const ado::Recordset nyito =
        ctx.query(movement::codeRowSelect(QStringLiteral("id"), movement::CodeRow::Current), ado::positional({"01"}));
    if (nyito.recordCount() < 1)
        ctx.fail(QStringLiteral("Hiányzik a 01 (nyitó állomány átvétele) mozgásnem!"));

    // The posting columns of the opening item that the file carries.
    QStringList itemCols;
    for (const DbfField& f : v->def->fields) {
        const QString c = s(f.column);
        if (c != QLatin1String("leltsz") && c != QLatin1String("nev") && c != QLatin1String("aktdat")
            && c != QLatin1String("beszdat") && v->present.contains(c))
            itemCols << c;
    }
    const bool hasMenny = itemCols.contains(QStringLiteral("menny"));
    if (!hasMenny)
        itemCols << QStringLiteral("menny");
    const QString insertItem =
        QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno, bizsz, leltsz, nev, kezelo_id, %1, rogzitve) "
                       "values (?, '01', ?, 1, ?, ?, ?, ?, %2, %3)")
            .arg(itemCols.join(QStringLiteral(", ")), ado::placeholders(itemCols.size()),
                 ctx.cn.dialect().currentTimestamp());
    const QString bizsz = QStringLiteral("Átvétel %1").arg(ev);

    for (const Row& r : v->rows) {
        const QDate akt = r.value(QStringLiteral("aktdat")).toDate();
        const QDate datum = akt.isValid() && akt > nyitas ? akt : nyitas;
        const ado::Recordset asset = ctx.query(
            QStringLiteral("insert into t_vidrol (leltsz, nev, meret, aktdat, beszdat, kezelo_id, rogzitve) "
                           "values (?, ?, ?, ?, ?, ?, %1) returning id")
                .arg(ctx.cn.dialect().currentTimestamp()),
            ado::positional({r.value(QStringLiteral("leltsz")), r.value(QStringLiteral("nev")), r.value(QStringLiteral("meret")),
                             dbDate(akt.isValid() ? akt : datum), dbDate(r.value(QStringLiteral("beszdat")).toDate()), kezelo}));
        ado::Params args = ado::positional({asset.value(0), dbDate(datum), bizsz, r.value(QStringLiteral("leltsz")),
                                            r.value(QStringLiteral("nev")), kezelo});
        for (const QString& c : itemCols) {
            QVariant val = r.value(c);
            if (c == QLatin1String("menny") && (!hasMenny || val.isNull()))
                val = 1;
            else if (val.isNull() && isNumeric(c))
                val = declared(c, schema::ColType::Numeric)->scale == 2 ? money::Money().toVariant() : QVariant(0);
            args << ado::Param{QString(), val};
        }
        ctx.exec(insertItem, args);
    }
    // The items lie in the open year, so the opening balances kept of it
    // stay right; an open year the parameters changed was forgotten or
    // carried on by the closing's trigger on t_param (the journal was empty).

    const ado::FieldInfo fe{QStringLiteral("eszkozok"), ado::adInteger, 4};
    const ado::FieldInfo fm{QStringLiteral("mozgasnemek"), ado::adInteger, 4};
    const ado::FieldInfo fs{QStringLiteral("szervezetek"), ado::adInteger, 4};
    return {ado::Recordset({fe, fm, fs}, {QVariantList{qint64(v->rows.size()), mozgasnemek, szervezetek}})};
}

} // namespace

const QList<DbfFile>& conversionFiles()
{
    static const QList<DbfFile> files = declareFiles();
    return files;
}

const DbfFile* conversionFile(const QString& file)
{
    for (const DbfFile& f : conversionFiles())
        if (file.compare(s(f.file), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

void registerConversionProcedures()
{
    registerProcedure({QStringLiteral("T_konvertalo_dos_sajat"),
                       {QStringLiteral("ev"), QStringLiteral("kezelo_id"), QStringLiteral("paramok"), QStringLiteral("mozgasok"),
                        QStringLiteral("szerv"), QStringLiteral("utvonal")},
                       konvertalo});
}

} // namespace server::period
