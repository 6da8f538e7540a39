// Posting a movement: T_mozgaskonyv. All or nothing, and the server checks
// everything the register form checks, whatever the client did.
//
// Locks, always in this order: the t_param row (shared, so no depreciation
// run or year-end closing interleaves; exclusive for a new asset, so no two
// operators create one number), then the touched t_vidrol rows in id
// order; one statement takes both, reading the kind, the parameters and
// the operator along. Only then, in a statement of its own, the balances
// are read: a statement sees what was committed when it began, so one that
// waited for a lock would miss what the holder committed. On SQLite the
// transaction's write lock serialises the writers, and the first statement
// is a plain read of the same rows.
//
// The kind (t_mozgas.btip) decides which posting columns are taken from the
// call (server::movement). A column it does not open keeps the asset's
// state (attributes) or moves nothing (amounts). Amounts are rounded to
// whole forints, half away from zero; neither they nor the balances after
// them may be negative or beyond money::Money::maxStored(). Their sign
// comes from the kind: 2 (from stock) the new asset +, the stock asset -;
// 8 (into stock) the asset -, the stock asset +; every other kind the
// movement type's bto_elojel. Kind 6 takes out whatever is left. Kinds 2
// and 8 write two items pointing at each other through par_id. A movement
// that takes the asset down (movement::takesDown: a decrease, a return to
// stock, a withdrawal, a termination) first books its depreciation up to
// that day, an extraordinary depreciation up to the day before, as a "99"
// item whose par_id is the posting's item on the moved asset.

#include "Operator.h"
#include "Period.h"
#include "Register.h"

#include "platform/ado/Dates.h"
#include "platform/ado/Dialect.h"
#include "platform/money/Decimal.h"
#include "platform/money/Money.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/server/MovementKinds.h"
#include "platform/server/Procedures.h"
#include "platform/server/SchemaTables.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace server::reg {

namespace {

using movement::BoundField;
using movement::Role;

QString forintText(qint64 filler)
{
    // Whole forints with a blank between thousands, as the form shows them.
    const qint64 f = filler / 100;
    QString digits = QString::number(f < 0 ? -f : f);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, u' ');
    return (f < 0 ? QStringLiteral("-") : QString()) + digits;
}

// A value as the caller sent it, for a refusal: a text as typed, a double
// in its shortest exact form (never a rounded 17-digit one).
QString typed(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

// A number too large echoed as its limit is written: the whole part
// grouped by blanks ("10000000000000" as "10 000 000 000 000"), the
// decimals as sent; any other text (1e30) as it is.
QString groupedNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d[\\d ]*)([.,]\\d*)?$"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    if (!m.hasMatch())
        return text;
    QString digits = m.captured(2);
    digits.remove(u' ');
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, u' ');
    return m.captured(1) + digits + m.captured(3);
}

// A number of the call refused, echoed as sent (one too large grouped as
// its limit). The posting keeps whole forints, so an amount too large
// names 9 999 999 999 999 as the limit.
QString refusalOf(NumberFault f, const QString& what, const QVariant& v)
{
    return f == NumberFault::TooLarge ? money::tooLargeWholeText(what, groupedNumber(typed(v)))
                                      : numberRefusal(f, what, typed(v));
}

// A number argument scaled to `scale` decimals (0 whole units, 2 fillér,
// 3 thousandths), rounded half away from zero: a number, an amount or its
// text as typed ("1 234,5"). Null and blank text are 0. nullopt for
// anything else; *tooLarge is set (and nullopt returned) for a number of
// more than 15 whole digits, also one written with an exponent ("1e30").
std::optional<qint64> scaledNumber(const QVariant& v, int scale, bool* tooLarge = nullptr)
{
    if (tooLarge)
        *tooLarge = false;
    if (v.isNull() || !v.isValid())
        return qint64(0);
    if ((v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) && v.toString().trimmed().isEmpty())
        return qint64(0);
    const money::Decimal d = money::readDecimalValue(v, {scale, money::Written::Typed, true, 15});
    if (d.fault == money::DecimalFault::TooLarge && tooLarge)
        *tooLarge = true;
    if (!d.ok())
        return std::nullopt;
    return d.units;
}

// The posting's movement code: its kind, with the code and its name.
struct Kind : movement::Kind {
    QString mn, mnev;
};

struct Asset {
    qint64 id = 0;
    QString leltsz, nev;
    QVariant meret;
    QHash<QString, qint64> balance;   // amount column -> fillér
    QVariantMap state;                // attribute column -> value of the latest counted item
    QDate latest;                     // day of the latest counted item
    // The counted items as T_vidrolelovezet names them: the latest one's
    // id and how many there are. Any posting or reversal changes the pair.
    QString counted;
};

// The codes a kind may open and where each must be current.
struct CodeTable {
    const char* column;
    const char* sql;   // select ... where <key>=? and <current>
    const char* what;
};

const CodeTable kCodes[] = {
    {"fsz", "select 1 from f_tukor where szam=? and ervdatig is null and fokiv=0", "könyvelhető számla"},
    {"ecsfsz", "select 1 from f_tukor where szam=? and ervdatig is null and fokiv=0", "könyvelhető számla"},
    {"ktgfsz", "select 1 from f_tukor where szam=? and ervdatig is null and fokiv=0", "könyvelhető számla"},
    {"fckt_elhat", "select 1 from f_tukor where szam=? and ervdatig is null and fokiv=0", "könyvelhető számla"},
    {"fsz_esz", "select 1 from f_tukor where szam=? and ervdatig is null and fokiv=0", "könyvelhető számla"},
    {"fckt_arbev", "select 1 from f_tukor where szam=? and ervdatig is null and fokiv=0", "könyvelhető számla"},
    {"ecs_esz", "select 1 from f_tukor where szam=? and ervdatig is null and fokiv=0", "könyvelhető számla"},
    {"szervezet", "select 1 from x_szerv where szerv=? and ervdatig is null", "érvényes szervezet"},
    {"munkaszam", "select 1 from x_msz where mszam=? and ervdatig is null", "érvényes munkaszám"},
    {"raktar", "select 1 from a_raktar where raktar=? and ervdatig is null", "érvényes raktár"},
    {"dzm", "select 1 from X_Szemt where szemszam=? and ervdatig is null", "érvényes dolgozó"},
};

const QStringList kRates{QStringLiteral("tamogatasi_arany"), QStringLiteral("ecskulcs"), QStringLiteral("adokulcs"),
                         QStringLiteral("egyebkulcs")};

// The amounts a decrease of the whole quantity takes exactly.
const QStringList kWholeTakes{QStringLiteral("menny"), QStringLiteral("brutto"), QStringLiteral("brutto_egyeb"),
                              QStringLiteral("ecs"), QStringLiteral("ecsado"), QStringLiteral("ecsegyeb")};

// Each track of accumulated depreciation and the gross value it stays within.
const std::pair<const char*, const char*> kTrackBases[] = {
    {"ecs", "brutto"}, {"ecsado", "brutto"}, {"ecsegyeb", "brutto_egyeb"}};

// The kinds "0"-"9" a rule holds for, as an SQL list: ('0', '1').
QString kindList(bool (*holds)(const QString&))
{
    QStringList kinds;
    for (char c = '0'; c <= '9'; ++c)
        if (holds(QString(QLatin1Char(c))))
            kinds << QStringLiteral("'%1'").arg(QLatin1Char(c));
    return u'(' + kinds.join(QStringLiteral(", ")) + u')';
}

const schema::Table& journal()
{
    return *schema::table(QStringLiteral("t_forgalom"));
}

const schema::Column& column(const QString& name)
{
    return journal().columns.at(journal().indexOf(name));
}

// The posting columns: the journal's columns from index 10 on that the
// register binds to its fields.
QStringList postingColumns()
{
    QStringList cols;
    for (int i = 10; i < 10 + movement::boundFields().size(); ++i)
        cols << journal().columns.at(i).name;
    return cols;
}

QStringList declaredParams()
{
    QStringList p{QStringLiteral("mn"),         QStringLiteral("bizsz"),   QStringLiteral("termekid"),
                  QStringLiteral("termek"),     QStringLiteral("leltszid"), QStringLiteral("leltsz"),
                  QStringLiteral("datum"),      QStringLiteral("megjegyzes"), QStringLiteral("menny0"),
                  QStringLiteral("raktar0"),    QStringLiteral("nev")};
    p += postingColumns();
    p << QStringLiteral("kezelo_id") << QStringLiteral("allapot");
    return p;
}

class Posting {
public:
    explicit Posting(ProcContext& ctx) : ctx_(ctx) {}

    QList<ado::Recordset> run();

private:
    ado::Recordset lockAndRead(const QString& mn);
    void readKind(const ado::Recordset& locked);
    void checkParams(const ado::Recordset& locked);
    void checkHeaderTexts();
    qint64 idOrZero(const QString& name) const;
    Asset lockedAsset(const ado::Recordset& locked, qint64 id, const QString& role);
    void readState(Asset& a, bool withCodes = false, bool withFirst = false);
    void checkNewNumber(const QString& leltsz);
    QVariant attributeFromCall(const BoundField& b);
    qint64 amountFromCall(const BoundField& b);
    void buildAmounts();
    void checkAfter(const Asset& a, const QHash<QString, qint64>& change);
    void prepareCodes();
    void checkCodes();
    period::ItemInsert itemInsert(const Asset& a, const QVariantMap& attributes, const QHash<QString, qint64>& amounts,
                                  const QVariantMap& contra);
    qint64 writeItems(const period::FirstItem& first);

    [[noreturn]] void refuse(const QString& text) const { ctx_.fail(text); }
    QString label(const QString& col) const;

    ProcContext& ctx_;
    Kind kind_;
    bool ujEszkoz_ = false;
    bool keszlet_ = false;   // kinds 2 and 8: a stock asset moves too
    int aktEv_ = 0;
    QDate datum_;
    qint64 kezelo_ = 0;
    Asset main_;
    Asset stock_;
    QVariantMap attributes_;          // of the main item
    QVariantMap contra_;
    QHash<QString, qint64> amounts_;  // signed, of the main item
    QHash<QString, qint64> stockAmounts_;
    QVariantMap fromCall_;            // the attributes and contra accounts the kind opens
    ado::Params codeParams_;          // each code of kCodes, null where none is checked
    QStringList codesChecked_;
    QHash<QString, qint64> codeCounts_;  // 1 where the code was found
    period::FirstItem first_;            // read along with the moved asset's state
};

// The operator knows the fields by their captions, not by the call's
// parameters.
QString fieldCaption(const QString& col)
{
    const BoundField* b = movement::boundField(col);
    return b ? b->caption : col;
}

QString Posting::label(const QString& col) const
{
    return fieldCaption(col);
}

// On a server that locks rows: the kind, the parameter row locked (for
// update when the kind makes a new asset, else for share), the operator's row count and the touched assets
// locked for update in id order, in one statement: a row of the kind, the
// parameters and the operator for each locked asset, or one without an
// asset. The kind decides which lock the parameter row takes and which
// assets are touched: the moved one unless the kind makes it, the stock
// asset of kinds 2 and 8.
QString lockSql(const ado::Dialect& d)
{
    return (QStringLiteral("with k as (") +
        movement::codeRowSelect(QStringLiteral("mn, mnev, btip, bto_elojel, kivezetes, megszuntetes, "
                                               "case when trim(btip) in %1 then 1 else 0 end as uj, "
                                               "case when trim(btip) in %2 then 1 else 0 end as keszlet"),
                                movement::CodeRow::Current) +
        QStringLiteral("), "
        "pu as (select 1 as van, akt_ev, ecsdat from t_param where exists (select 1 from k where uj=1) "
        "order by id limit 1%3), "
        "ps as (select 1 as van, akt_ev, ecsdat from t_param where not exists (select 1 from k where uj=1) "
        "order by id limit 1%4), "
        "p as (select van, akt_ev, ecsdat from pu union all select van, akt_ev, ecsdat from ps), "
        "v as (select id, leltsz, nev, meret, megszun, kivez_dat from t_vidrol where exists (select 1 from p) "
        "and id in ((select case when uj=0 then cast(? as integer) end from k), "
        "(select case when keszlet=1 then cast(? as integer) end from k)) order by id%3) "
        "select k.mn, k.mnev, k.btip, k.bto_elojel, k.kivezetes, k.megszuntetes, p.van, p.akt_ev, p.ecsdat, "
        "(select count(*) from x_kezelok where id=?) as kezelok, "
        "v.id, v.leltsz, v.nev, v.meret, v.megszun, v.kivez_dat "
        "from (select 1 as egy) o left join k on 1=1 left join p on 1=1 left join v on 1=1 order by v.id"))
        .arg(kindList(movement::createsAsset), kindList(movement::movesStock), d.forUpdate(), d.forShare());
}

// The same rows as a plain read, where the transaction already holds the
// whole database's write lock (SQLite): a row for the moved asset and one
// for the stock asset, each with the kind, the parameters and the
// operator; an asset the kind does not touch is read along and left
// alone. No part of it is built as a temporary table. Bound: the moved
// asset's id, the stock asset's id, the code, the operator.
const QString& plainReadSql()
{
    static const QString sql = QStringLiteral(
        "select k.mn, k.mnev, k.btip, k.bto_elojel, k.kivezetes, k.megszuntetes, p.id as van, p.akt_ev, p.ecsdat, "
        "c.id is not null as kezelok, v.id, v.leltsz, v.nev, v.meret, v.megszun, v.kivez_dat "
        "from (select ? as id union all select ?) w "
        "left join t_mozgas k on k.id=(") + movement::codeRowSelect(QStringLiteral("id"), movement::CodeRow::Current) +
        QStringLiteral(") "
        "left join t_param p on p.id=(select min(id) from t_param) "
        "left join x_kezelok c on c.id=? "
        "left join t_vidrol v on v.id=w.id");
    return sql;
}

ado::Recordset Posting::lockAndRead(const QString& mn)
{
    const ado::Dialect& d = ctx_.cn.driver();
    const qint64 asset = idOrZero(QStringLiteral("leltszid")), stock = idOrZero(QStringLiteral("termekid")),
                 kezelo = idOrZero(QStringLiteral("kezelo_id"));
    if (d.isEmbedded())
        return ctx_.prepared(plainReadSql(), ado::positional({asset, stock, mn, kezelo}));
    static const QString sql = lockSql(d);
    return ctx_.prepared(sql, ado::positional({mn, asset, stock, kezelo}));
}

// An id argument for the first statement; one that is not an id is
// refused later, where its check stands.
qint64 Posting::idOrZero(const QString& name) const
{
    try {
        return ctx_.integer(name);
    } catch (const ado::Error&) {
        return 0;
    }
}

void Posting::readKind(const ado::Recordset& locked)
{
    if (locked.value(QStringLiteral("mn")).isNull())
        refuse(s("Nincs ilyen érvényes mozgásnem: \"%1\"!").arg(ctx_.text(QStringLiteral("mn"))));
    static_cast<movement::Kind&>(kind_) =
        movement::kindOf(locked.value(QStringLiteral("btip")), locked.value(QStringLiteral("bto_elojel")),
                         locked.value(QStringLiteral("kivezetes")), locked.value(QStringLiteral("megszuntetes")));
    kind_.mn = locked.value(QStringLiteral("mn")).toString();
    kind_.mnev = locked.value(QStringLiteral("mnev")).toString();
    if (!movement::isKnown(kind_.btip))
        refuse(s("A(z) %1 mozgásnem fajtája (\"%2\") ismeretlen, nem könyvelhető!").arg(kind_.mn, kind_.btip));
    ujEszkoz_ = movement::createsAsset(kind_.btip);
    keszlet_ = movement::movesStock(kind_.btip);
}

void Posting::checkParams(const ado::Recordset& locked)
{
    if (locked.value(QStringLiteral("van")).isNull())
        refuse(s("Hiányzik a paraméterek sora (t_param)!"));
    const QVariant akt = locked.value(QStringLiteral("akt_ev"));
    if (akt.isNull() || akt.toInt() == 0)
        refuse(s("Nincs megadva az aktuális év (t_param.akt_ev), nem könyvelhető mozgás!"));
    aktEv_ = akt.toInt();

    // A text that reads as no date is named by its field, as every other
    // refusal of the posting is.
    const QVariant datum = ctx_.arg(QStringLiteral("datum"));
    if (!datum.isNull() && !ado::dateOf(datum).isValid() && !datum.toString().trimmed().isEmpty())
        refuse(s("A(z) Dátum értéke nem dátum: \"%1\"").arg(datum.toString().trimmed()));
    datum_ = ctx_.date(QStringLiteral("datum"));
    if (!datum_.isValid())
        refuse(s("Nincs megadva a mozgás dátuma!"));
    if (datum_.year() != aktEv_)
        refuse(s("A mozgás dátuma (%1) nem a nyitott évbe (%2) esik!").arg(dotted(datum_)).arg(aktEv_));
}

// Texts longer than their column are refused alike on both engines.
void Posting::checkHeaderTexts()
{
    struct Header {
        const char* param;
        const char* column;
        const char* caption;
    };
    for (const Header& h : {Header{"bizsz", "bizsz", "Biz.szám"}, Header{"megjegyzes", "megjegyzes", "Megjegyzés"},
                            Header{"termek", "termek", "Termékszám"}, Header{"raktar0", "raktar0", "Raktár"},
                            Header{"nev", "nev", "Megnevezés"}}) {
        const QString v = ctx_.text(QString::fromLatin1(h.param));
        const int size = column(QString::fromLatin1(h.column)).size;
        if (v.size() > size)
            refuse(s("A(z) %1 legfeljebb %2 karakter lehet: \"%3\"").arg(s(h.caption)).arg(size).arg(v));
    }
}

Asset Posting::lockedAsset(const ado::Recordset& locked, qint64 id, const QString& role)
{
    const int idAt = locked.indexOf(QStringLiteral("id"));
    int row = -1;
    for (int r = 0; r < locked.recordCount(); ++r)
        if (!locked.isNull(r, idAt) && locked.at(r, idAt).toLongLong() == id)
            row = r;
    if (row < 0)
        refuse(s("Nincs %1 azonosítójú eszköz (%2)!").arg(id).arg(role));
    const auto value = [&](const char* col) { return locked.at(row, locked.indexOf(QString::fromLatin1(col))); };
    Asset a;
    a.id = id;
    a.leltsz = value("leltsz").toString();
    a.nev = value("nev").toString();
    a.meret = value("meret");
    if (!value("megszun").isNull())
        refuse(s("A(z) %1 leltári számú eszköz %2-i dátummal meg van szüntetve, nem könyvelhető rá mozgás!")
                   .arg(a.leltsz, dotted(ado::dateOf(value("megszun")))));
    if (!value("kivez_dat").isNull())
        refuse(s("A(z) %1 leltári számú eszköz %2-i dátummal ki van vezetve, nem könyvelhető rá mozgás!")
                   .arg(a.leltsz, dotted(ado::dateOf(value("kivez_dat")))));
    return a;
}

// Balances through the journal's (torzs_id, stno) index, the day of the
// latest counted item and its attributes, in one statement; with them
// whether each code the kind opens is current in its table, and the rows
// of the depreciation booked first, joined to the one row of the state.
void Posting::readState(Asset& a, bool withCodes, bool withFirst)
{
    // Only the codes checked are looked up, each a column between the
    // fixed head and tail of the statement.
    static const QString head = [] {
        QStringList outer;
        for (const BoundField& b : movement::boundFields())
            if (b.role == Role::Amount)
                outer << QStringLiteral("s.") + b.column;
        outer << QStringLiteral("s.utolso") << QStringLiteral("s.utolso_id") << QStringLiteral("s.db");
        for (const BoundField& b : movement::boundFields())
            if (b.role == Role::Attribute)
                outer << QStringLiteral("f.") + b.column;
        return QStringLiteral("select ") + outer.join(QStringLiteral(", "));
    }();
    static const QString tail = [] {
        QStringList sums;
        for (const BoundField& b : movement::boundFields())
            if (b.role == Role::Amount)
                sums << QStringLiteral("sum(%1) as %1").arg(b.column);
        return QStringLiteral(" from (select %1, max(datum) as utolso, max(id) as utolso_id, count(*) as db "
                              "from t_forgalom "
                              "where torzs_id=? and stno=1) s left join t_forgalom f on f.id=s.utolso_id")
            .arg(sums.join(QStringLiteral(", ")));
    }();
    QString sql = head;
    ado::Params params;
    QList<const CodeTable*> looked;
    if (withCodes)
        for (const CodeTable& c : kCodes)
            if (codesChecked_.contains(QString::fromLatin1(c.column))) {
                looked << &c;
                sql += QStringLiteral(", (%1 limit 1) as kod_%2").arg(QString::fromLatin1(c.sql), QString::fromLatin1(c.column));
                params << codeParams_.at(&c - kCodes);
            }
    if (withFirst)
        sql += QStringLiteral(", r.*");
    sql += tail;
    params << ado::Param{QString(), a.id};
    if (withFirst) {
        sql += QStringLiteral(" left join (%1) r on 1=1").arg(period::firstRowsSql());
        params += period::firstRowsParams(a.id, datum_);
    }
    const ado::Recordset rs = ctx_.prepared(sql, params);
    // The columns in the statement's order: the amounts, the latest day,
    // the attributes, the codes.
    const QVariantList row = rs.row(0);
    int at = 0;
    a.balance.clear();
    a.state.clear();
    for (const BoundField& b : movement::boundFields())
        if (b.role == Role::Amount) {
            const QVariant& v = row.at(at++);
            a.balance.insert(b.column, v.isNull() ? 0 : money::Money::fromVariant(v).filler());
        }
    a.latest = ado::dateOf(row.at(at++));
    const QVariant lastId = row.at(at++);
    a.counted = countedItems(lastId.isNull() ? 0 : lastId.toLongLong(), row.at(at++).toLongLong());
    for (const BoundField& b : movement::boundFields())
        if (b.role == Role::Attribute)
            a.state.insert(b.column, row.at(at++));
    for (const CodeTable* c : looked)
        codeCounts_.insert(QString::fromLatin1(c->column), row.at(at++).isNull() ? 0 : 1);
    if (withFirst)
        first_ = period::firstItemOfRows(rs, at, kind_, datum_);
}

void Posting::checkNewNumber(const QString& leltsz)
{
    if (leltsz.isEmpty())
        refuse(s("Nincs megadva az új eszköz leltári száma!"));
    if (leltsz.size() > column(QStringLiteral("leltsz")).size)
        refuse(s("A leltári szám legfeljebb %1 karakter lehet: \"%2\"")
                   .arg(column(QStringLiteral("leltsz")).size)
                   .arg(leltsz));
    const ado::Recordset used = ctx_.prepared(
        QStringLiteral("select leltsz from t_forgalom where %1 union select leltsz from t_vidrol where %1")
            .arg(ado::Dialect::foldedEquals(QStringLiteral("leltsz"))),
        ado::positional({leltsz, leltsz}));
    if (used.recordCount() == 0)
        return;
    // The stored spelling in brackets where it differs from the typed one.
    QString stored;
    for (int r = 0; r < used.recordCount(); ++r) {
        if (used.at(r, 0).toString() == leltsz)
            refuse(s("A(z) %1 leltári szám már foglalt, új eszköz nem kaphatja meg!").arg(leltsz));
        if (stored.isEmpty())
            stored = used.at(r, 0).toString();
    }
    refuse(s("A(z) %1 leltári szám már foglalt (%2), új eszköz nem kaphatja meg!").arg(leltsz, stored));
}

QVariant Posting::attributeFromCall(const BoundField& b)
{
    const QVariant v = ctx_.arg(b.column);
    if (!b.number) {
        QString text = v.isNull() ? QString() : v.toString();
        if (b.column == QLatin1String("leirmod")) {
            text = text.trimmed();
            if (!text.isEmpty() && text != QLatin1String("1") && text != QLatin1String("2"))
                refuse(s("A(z) %1 csak üres, \"1\" vagy \"2\" lehet: \"%2\"").arg(label(b.column), text));
        }
        const int size = column(b.column).size;
        if (text.size() > size)
            refuse(s("A(z) %1 legfeljebb %2 karakter lehet: \"%3\"").arg(label(b.column)).arg(size).arg(text));
        return text;
    }
    const bool rate = isRate(b.column);
    bool huge = false;
    const std::optional<qint64> n = scaledNumber(v, rate ? 3 : 0, &huge);
    const QString what = s("A(z) ") + label(b.column);
    if (huge)
        refuse(refusalOf(rate ? NumberFault::OutsidePercent : NumberFault::TooLarge, what, v));
    if (!n)
        refuse(s("A(z) %1 értéke nem szám: \"%2\"").arg(label(b.column), typed(v)));
    if (const NumberFault f = numberFault(b.column, rate ? *n : *n * 100); f != NumberFault::None)
        refuse(refusalOf(f, what, v));
    if (rate)
        return QStringLiteral("%1.%2").arg(*n / 1000).arg(*n % 1000, 3, 10, QLatin1Char('0'));
    return money::Money::fromFiller(*n * 100).toVariant();
}

qint64 Posting::amountFromCall(const BoundField& b)
{
    const QVariant v = ctx_.arg(b.column);
    bool huge = false;
    const std::optional<qint64> n = scaledNumber(v, 0, &huge);
    const QString what = s("A(z) ") + label(b.column);
    if (huge)
        refuse(refusalOf(NumberFault::TooLarge, what, v));
    if (!n)
        refuse(s("A(z) %1 értéke nem szám: \"%2\"").arg(label(b.column), typed(v)));
    const std::optional<qint64> exact = scaledNumber(v, 3);
    if (*n < 0 || (exact && *exact < 0))
        refuse(refusalOf(NumberFault::Negative, what, v));
    if (const NumberFault f = numberFault(b.column, *n * 100); f != NumberFault::None)
        refuse(refusalOf(f, what, v));
    return *n * 100;
}

// The amounts of the main item (signed) and of the stock item; the caps
// against the balance of the asset that decreases.
void Posting::buildAmounts()
{
    const QString& k = kind_.btip;
    int sign = kind_.elojel;
    if (k == QLatin1String("2"))
        sign = 1;
    else if (k == QLatin1String("8"))
        sign = -1;

    for (const BoundField& b : movement::boundFields()) {
        if (b.role != Role::Amount)
            continue;
        qint64 value = 0;
        if (k == QLatin1String("6"))
            value = -main_.balance.value(b.column);
        else if (movement::opens(k, b.column))
            value = sign * amountFromCall(b);
        amounts_.insert(b.column, value);
    }

    // Which asset decreases: the stock asset of kind 2, otherwise the main
    // asset of a decreasing movement.
    Asset* decreasing = nullptr;
    if (k == QLatin1String("2"))
        decreasing = &stock_;
    else if (sign < 0 && k != QLatin1String("6"))
        decreasing = &main_;

    if (decreasing) {
        // The change of the decreasing asset (negative).
        const int toDecreasing = decreasing == &main_ ? 1 : -1;
        auto change = [&](const QString& col) { return toDecreasing * amounts_.value(col); };
        const qint64 menny = decreasing->balance.value(QStringLiteral("menny"));
        if (menny > 0 && -change(QStringLiteral("menny")) == menny) {
            // The whole quantity goes: so do the remaining balances.
            QStringList takes = kWholeTakes;
            for (const QString& extra : {QStringLiteral("fejltart"), QStringLiteral("fck_tamogatas")})
                if (movement::opens(k, extra))
                    takes << extra;
            for (const QString& col : takes)
                amounts_.insert(col, -toDecreasing * decreasing->balance.value(col));
        }
        for (const BoundField& b : movement::boundFields()) {
            if (b.role != Role::Amount)
                continue;
            const qint64 down = -change(b.column);
            if (down > decreasing->balance.value(b.column))
                refuse(s("A(z) %1 csökkenése (%2) nagyobb, mint a(z) %3 eszköz egyenlege (%4)!")
                           .arg(label(b.column), forintText(down), decreasing->leltsz,
                                forintText(decreasing->balance.value(b.column))));
        }
    }
    if (keszlet_)
        for (auto it = amounts_.cbegin(); it != amounts_.cend(); ++it)
            stockAmounts_.insert(it.key(), -it.value());
}

// After the item: no balance below zero, the accumulated depreciation
// within its base; a track raised past it is told the room it had left.
void Posting::checkAfter(const Asset& a, const QHash<QString, qint64>& change)
{
    QHash<QString, qint64> after = a.balance;
    for (auto it = change.cbegin(); it != change.cend(); ++it)
        after[it.key()] += it.value();
    for (const auto& [trackName, baseName] : kTrackBases) {
        const QString track = QString::fromLatin1(trackName), base = QString::fromLatin1(baseName);
        const qint64 up = change.value(track);
        if (up > 0 && after.value(base) >= 0 && after.value(track) > after.value(base))
            refuse(s("A(z) %1 növekedése (%2) nagyobb, mint ami a(z) %3 egyenlegéig még elszámolható (%4) a(z) %5 "
                     "eszköznél!")
                       .arg(label(track), forintText(up), label(base),
                            forintText(qMax<qint64>(0, after.value(base) - a.balance.value(track))), a.leltsz));
    }
    if (const QString why = balanceRefusal(after, a.leltsz); !why.isEmpty())
        refuse(why);
}

// The codes the kind opens and the call fills, for the state statement.
void Posting::prepareCodes()
{
    for (const CodeTable& c : kCodes) {
        const QString col = QString::fromLatin1(c.column);
        const QString code = fromCall_.value(col).toString();
        if (fromCall_.contains(col) && !code.trimmed().isEmpty())
            codesChecked_ << col;
        codeParams_ << ado::Param{QString(), codesChecked_.contains(col) ? QVariant(code) : QVariant(QMetaType(QMetaType::QString))};
    }
}

void Posting::checkCodes()
{
    for (const CodeTable& c : kCodes) {
        const QString col = QString::fromLatin1(c.column);
        if (codesChecked_.contains(col) && codeCounts_.value(col) < 1)
            refuse(s("A(z) %1 kódja (\"%2\") nem %3!").arg(label(col), fromCall_.value(col).toString(), s(c.what)));
    }
}

period::ItemInsert Posting::itemInsert(const Asset& a, const QVariantMap& attributes,
                                      const QHash<QString, qint64>& amounts, const QVariantMap& contra)
{
    static const QString columns = [] {
        QStringList cols{QStringLiteral("torzs_id"), QStringLiteral("mn"),        QStringLiteral("datum"),
                         QStringLiteral("stno"),     QStringLiteral("bizsz"),     QStringLiteral("leltsz"),
                         QStringLiteral("nev"),      QStringLiteral("kezelo_id"), QStringLiteral("megjegyzes"),
                         QStringLiteral("termek"),   QStringLiteral("termek_id"), QStringLiteral("raktar0"),
                         QStringLiteral("menny0")};
        for (const BoundField& b : movement::boundFields())
            cols << b.column;
        cols << QStringLiteral("rogzitve");
        return cols.join(QStringLiteral(", "));
    }();
    const qint64 termekid = ctx_.integer(QStringLiteral("termekid"));
    bool huge = false;
    const std::optional<qint64> menny0 = scaledNumber(ctx_.arg(QStringLiteral("menny0")), 0, &huge);
    if (huge || (menny0 && *menny0 * 100 > money::Money::kMaxStoredFiller))
        refuse(money::tooLargeWholeText(s("A(z) Mennyiség (készletből) értéke"),
                                        groupedNumber(ctx_.text(QStringLiteral("menny0")))));
    if (!menny0)
        refuse(s("A(z) Mennyiség (készletből) értéke nem szám: \"%1\"").arg(ctx_.text(QStringLiteral("menny0"))));
    ado::Params params = ado::positional(
        {a.id, kind_.mn, dbDate(datum_), 1, ctx_.text(QStringLiteral("bizsz")), a.leltsz, a.nev, kezelo_,
         ctx_.text(QStringLiteral("megjegyzes")), ctx_.text(QStringLiteral("termek")),
         termekid != 0 ? QVariant(termekid) : QVariant(QMetaType(QMetaType::LongLong)),
         ctx_.text(QStringLiteral("raktar0")), money::Money::fromFiller(*menny0 * 100).toVariant()});
    for (const BoundField& b : movement::boundFields()) {
        QVariant v;
        switch (b.role) {
        case Role::Attribute: v = attributes.value(b.column); break;
        case Role::Amount: v = money::Money::fromFiller(amounts.value(b.column)).toVariant(); break;
        case Role::Contra: v = contra.value(b.column); break;
        }
        if (v.isNull())
            v = QVariant(b.number ? QMetaType(QMetaType::LongLong) : QMetaType(QMetaType::QString));
        params << ado::Param{QString(), v};
    }
    return {columns, ado::placeholders(int(params.size())) + QStringLiteral(", ") + ctx_.cn.dialect().currentTimestamp(),
            QString(), params};
}

// The posting's items in id order: the depreciation booked first, paired
// (par_id) to the main item; the main item; the stock asset's item, it and
// the main item paired to each other. Returns the main item's id.
qint64 Posting::writeItems(const period::FirstItem& first)
{
    QList<period::ItemInsert> items;
    QList<int> pairs;   // the index of each item's pair, -1 for none
    const int mainAt = first.empty() ? 0 : 1;
    if (!first.empty()) {
        items << period::firstItemInsert(ctx_.cn.dialect(), first, datum_, ctx_.text(QStringLiteral("bizsz")), kezelo_);
        pairs << mainAt;
    }
    items << itemInsert(main_, attributes_, amounts_, contra_);
    pairs << (keszlet_ ? mainAt + 1 : -1);
    if (keszlet_) {
        items << itemInsert(stock_, stock_.state, stockAmounts_, {});
        pairs << mainAt;
    }

    QList<qint64> ids;
    if (ctx_.cn.driver().isEmbedded()) {
        // In the process: an insert each, then the pairs.
        for (const period::ItemInsert& item : items) {
            const ado::Recordset rs = ctx_.prepared(
                QStringLiteral("insert into t_forgalom (%1) select %2%3 returning id")
                    .arg(item.columns, item.values, item.from.isEmpty() ? QString() : QStringLiteral(" from ") + item.from),
                item.params);
            if (rs.recordCount() < 1)
                refuse(s("A mozgás tétele nem írható be (t_forgalom)!"));
            ids << rs.value(0).toLongLong();
        }
        for (int i = 0; i < items.size(); ++i)
            if (pairs.at(i) >= 0)
                ctx_.prepared(QStringLiteral("update t_forgalom set par_id=? where id=?"),
                              ado::positional({ids.at(pairs.at(i)), ids.at(i)}));
        return ids.at(mainAt);
    }

    // On a server, one statement: the ids taken first from the identity's
    // sequence and handed out in ascending order, so each item is written
    // with its id and its pair.
    QStringList parts{QStringLiteral("n as (select array_agg(v order by v) as id from (select "
                                     "nextval(pg_get_serial_sequence('t_forgalom', 'id')) as v "
                                     "from generate_series(1, %1)) s)")
                          .arg(items.size())};
    QStringList written;
    ado::Params params;
    for (int i = 0; i < items.size(); ++i) {
        const period::ItemInsert& item = items.at(i);
        parts << QStringLiteral("i%1 as (insert into t_forgalom (id, par_id, %2) select n.id[%3], %4, %5 from n%6 "
                                "returning id)")
                     .arg(QString::number(i), item.columns, QString::number(i + 1),
                          pairs.at(i) >= 0 ? QStringLiteral("n.id[%1]").arg(pairs.at(i) + 1) : QStringLiteral("null"),
                          item.values, item.from.isEmpty() ? QString() : QStringLiteral(", ") + item.from);
        written << QStringLiteral("select id from i%1").arg(i);
        params += item.params;
    }
    const ado::Recordset rs = ctx_.prepared(
        QStringLiteral("with %1 %2").arg(parts.join(QStringLiteral(", ")), written.join(QStringLiteral(" union all "))),
        params);
    if (rs.recordCount() != items.size())
        refuse(s("A mozgás tétele nem írható be (t_forgalom)!"));
    for (int r = 0; r < rs.recordCount(); ++r)
        ids << rs.at(r, 0).toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids.at(mainAt);
}

QList<ado::Recordset> Posting::run()
{
    const QString mn = ctx_.text(QStringLiteral("mn"));
    if (mn.trimmed() == QLatin1String("99"))
        refuse(s("A 99-es mozgásnemet (értékcsökkenés elszámolása) csak az Écs elszámolás könyvelheti!"));
    const ado::Recordset locked = lockAndRead(mn);
    readKind(locked);
    checkParams(locked);
    checkHeaderTexts();
    kezelo_ = ctx_.integer(QStringLiteral("kezelo_id"));
    if (kezelo_ != 0)
        requireOperator(ctx_, kezelo_, locked.value(QStringLiteral("kezelok")).toLongLong(),
                        s("a mozgás nem könyvelhető"));

    // The touched assets, locked in id order.
    const qint64 leltszid = ctx_.integer(QStringLiteral("leltszid"));
    const qint64 termekid = keszlet_ ? ctx_.integer(QStringLiteral("termekid")) : 0;
    if (!ujEszkoz_ && leltszid <= 0)
        refuse(s("Nincs kiválasztva az eszköz, amelyre a mozgás vonatkozik (Leltári szám)!"));
    if (keszlet_ && termekid <= 0)
        refuse(s("A(z) %1 mozgáshoz meg kell adni a raktári készletet adó eszközt (Termékszám)!")
                   .arg(kind_.mn));
    if (keszlet_ && !ujEszkoz_ && termekid == leltszid)
        refuse(s("A raktári készlet eszköze nem lehet maga a mozgatott eszköz!"));
    // What the call gives for the columns the kind opens.
    for (const BoundField& b : movement::boundFields())
        if (b.role != Role::Amount && movement::opens(kind_.btip, b.column))
            fromCall_.insert(b.column, attributeFromCall(b));
    prepareCodes();

    QList<std::pair<qint64, Asset*>> touched;
    if (!ujEszkoz_)
        touched << std::pair{leltszid, &main_};
    if (keszlet_)
        touched << std::pair{termekid, &stock_};
    std::sort(touched.begin(), touched.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [id, target] : touched)
        *target = lockedAsset(locked, id, target == &stock_ ? s("raktári készlet") : s("mozgatott eszköz"));
    // The codes are looked up along with the first asset's state (a new
    // asset without a stock asset: along with an empty state), the
    // depreciation booked first along with the moved asset's.
    const bool booksFirst = !ujEszkoz_ && movement::bookedFirst(kind_) != movement::BookedFirst::Nothing;
    const bool readsFirst = booksFirst && movement::bookedFirstUpTo(kind_, datum_).isValid();
    Asset none;
    if (touched.isEmpty())
        readState(none, true);
    for (int i = 0; i < touched.size(); ++i) {
        Asset& target = *touched[i].second;
        readState(target, i == 0, readsFirst && &target == &main_);
        if (target.latest.isValid() && datum_ < target.latest)
            refuse(s("A mozgás dátuma (%1) korábbi, mint a(z) %2 eszköz utolsó mozgása (%3)!")
                       .arg(dotted(datum_), target.leltsz, dotted(target.latest)));
    }

    // The amounts of the form come from the balances it loaded: refused
    // when another posting or a reversal has changed them since, or, where
    // the depreciation up to the day is booked first, when they were loaded
    // for another day.
    const QString loaded = ctx_.text(QStringLiteral("allapot")).trimmed();
    const Asset* shown = !ujEszkoz_ ? &main_ : keszlet_ ? &stock_ : nullptr;
    if (!loaded.isEmpty() && shown) {
        const LoadedState was = readLoadedState(loaded);
        const QDate day = booksFirst ? datum_ : QDate();
        if (was.counted != shown->counted)
            refuse(s("A(z) %1 leltári számú eszközt időközben egy másik kezelő módosította; töltse be újra a mozgást!")
                       .arg(shown->leltsz));
        if (was.day.isValid() && day.isValid() && was.day != day)
            refuse(s("A mozgás dátuma a(z) %1 leltári számú eszköz betöltése óta megváltozott (%2 helyett %3), "
                     "a betöltött összegek a korábbi dátumra szólnak; töltse be újra az eszközt!")
                       .arg(shown->leltsz, dotted(was.day), dotted(day)));
        if (was.day != day)
            refuse(s("A(z) %1 leltári számú eszköz összegei nem a mozgás dátumára (%2) lettek betöltve; "
                     "töltse be újra az eszközt!")
                       .arg(shown->leltsz, dotted(datum_)));
    }

    if (ujEszkoz_) {
        main_.leltsz = ctx_.text(QStringLiteral("leltsz")).trimmed();
        checkNewNumber(main_.leltsz);
    }
    const QString nevBefore = main_.nev;
    const QString nev = ctx_.text(QStringLiteral("nev"));
    if (ujEszkoz_ || !nev.trimmed().isEmpty())
        main_.nev = nev;

    // Attributes and contra accounts: from the call where the kind opens
    // them, the asset's state otherwise.
    for (const BoundField& b : movement::boundFields()) {
        const bool open = fromCall_.contains(b.column);
        if (b.role == Role::Attribute)
            attributes_.insert(b.column, open ? fromCall_.value(b.column) : main_.state.value(b.column));
        else if (b.role == Role::Contra)
            contra_.insert(b.column, open ? fromCall_.value(b.column) : QVariant());
    }
    if (ujEszkoz_)
        for (const char* col : {"fsz", "ecsfsz", "ktgfsz"})
            if (attributes_.value(QString::fromLatin1(col)).toString().trimmed().isEmpty())
                refuse(s("Új eszközhöz meg kell adni: %1!").arg(label(QString::fromLatin1(col))));
    checkCodes();

    // The depreciation booked first: the amounts below are taken from the
    // balances as they stand after it, and checked against them.
    if (booksFirst) {
        main_.balance[QStringLiteral("ecs")] += first_.due.ecs;
        main_.balance[QStringLiteral("ecsado")] += first_.due.ecsado;
        main_.balance[QStringLiteral("ecsegyeb")] += first_.due.ecsegyeb;
    }

    buildAmounts();
    if (amounts_.value(QStringLiteral("brutto")) != 0
        && contra_.value(QStringLiteral("fsz_esz")).toString().trimmed().isEmpty())
        refuse(s("A bruttó érték változásához meg kell adni az ellenszámlát: %1!").arg(label(QStringLiteral("fsz_esz"))));
    if (amounts_.value(QStringLiteral("ecs")) != 0
        && contra_.value(QStringLiteral("ecs_esz")).toString().trimmed().isEmpty())
        refuse(s("Az értékcsökkenés változásához meg kell adni az ellenszámlát: %1!").arg(label(QStringLiteral("ecs_esz"))));
    checkAfter(main_, amounts_);
    if (keszlet_)
        checkAfter(stock_, stockAmounts_);

    // Writes.
    if (ujEszkoz_) {
        const QString fsz = attributes_.value(QStringLiteral("fsz")).toString();
        const ado::Recordset made = ctx_.prepared(
            QStringLiteral("insert into t_vidrol (leltsz, nev, meret, termek, tipus, beszdat, aktdat, kezelo_id, rogzitve) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, %1) returning id")
                .arg(ctx_.cn.dialect().currentTimestamp()),
            ado::positional({main_.leltsz, main_.nev, attributes_.value(QStringLiteral("meret")).toString(),
                             ctx_.text(QStringLiteral("termek")), tipusForAccount(ctx_, fsz), dbDate(datum_),
                             dbDate(datum_), kezelo_}));
        main_.id = made.value(0).toLongLong();
    }
    const qint64 ujid = writeItems(first_);

    // The asset's name and size follow the item; the dates of leaving.
    const QVariant meret = attributes_.value(QStringLiteral("meret"));
    const bool changed = !ujEszkoz_ && (main_.nev != nevBefore || meret.toString() != main_.meret.toString()
                                        || meret.isNull() != main_.meret.isNull());
    const bool kivez = kind_.kivezetes && !ujEszkoz_;
    const bool megszun = kind_.megszuntetes && !ujEszkoz_;
    if (changed || kivez || megszun) {
        QString sql = QStringLiteral("update t_vidrol set nev=?, meret=?");
        ado::Params params = ado::positional({main_.nev, meret});
        if (kivez) {
            sql += QStringLiteral(", kivez_dat=?");
            params << ado::Param{QString(), dbDate(datum_)};
        }
        if (megszun) {
            sql += QStringLiteral(", megszun=?");
            params << ado::Param{QString(), dbDate(datum_)};
        }
        params << ado::Param{QString(), main_.id};
        ctx_.prepared(sql + QStringLiteral(" where id=?"), params);
    }

    return {ado::Recordset({{QStringLiteral("ujid"), ado::adInteger, 4},
                            {QStringLiteral("leltsz"), ado::adVarChar, 15},
                            {QStringLiteral("Nev"), ado::adVarChar, 50}},
                           {QVariantList{ujid, main_.leltsz, main_.nev}})};
}

QList<ado::Recordset> mozgaskonyv(ProcContext& ctx)
{
    Posting p(ctx);
    return p.run();
}

} // namespace

bool isRate(const QString& column)
{
    return kRates.contains(column.toLower());
}

NumberFault numberFault(const QString& column, qint64 scaled)
{
    if (isRate(column))
        return scaled < 0 || scaled > 100000 ? NumberFault::OutsidePercent : NumberFault::None;
    if (scaled < 0)
        return NumberFault::Negative;
    if (scaled > money::Money::kMaxStoredFiller)
        return NumberFault::TooLarge;
    return NumberFault::None;
}

QString numberRefusal(NumberFault fault, const QString& what, const QString& value)
{
    switch (fault) {
    case NumberFault::None: break;
    case NumberFault::Negative: return s("%1 nem lehet negatív: %2").arg(what, value);
    case NumberFault::OutsidePercent: return s("%1 0 és 100 között lehet: %2").arg(what, value);
    case NumberFault::TooLarge: return money::tooLargeText(what, groupedNumber(value));
    }
    return QString();
}

QString balanceRefusal(const QHash<QString, qint64>& after, const QString& leltsz)
{
    const auto label = [](const char* col) { return fieldCaption(QString::fromLatin1(col)); };
    const auto value = [&](const char* col) { return after.value(QString::fromLatin1(col)); };
    for (const char* col : {"menny", "brutto", "brutto_egyeb", "fejltart", "fck_tamogatas", "ecs", "ecsado", "ecsegyeb"}) {
        if (value(col) < 0)
            return s("A(z) %1 egyenlege a mozgás után negatív lenne (%2) a(z) %3 eszköznél!")
                .arg(label(col), forintText(value(col)), leltsz);
        if (value(col) > money::Money::kMaxStoredFiller)
            return money::tooLargeText(s("A(z) %1 egyenlege a mozgás után a(z) %2 eszköznél").arg(label(col), leltsz),
                                       forintText(value(col)));
    }
    for (const auto& [track, base] : kTrackBases)
        if (value(track) > value(base))
            return s("A(z) %1 egyenlege a mozgás után (%2) nem lehet nagyobb, mint a(z) %3 egyenlege (%4) a(z) %5 "
                     "eszköznél!")
                .arg(label(track), forintText(value(track)), label(base), forintText(value(base)), leltsz);
    return QString();
}

void registerPostingProcedures()
{
    registerProcedure({QStringLiteral("T_mozgaskonyv"), declaredParams(), mozgaskonyv});
}

} // namespace server::reg
