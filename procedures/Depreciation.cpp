// The depreciation run (T_Ecsszam) and its reversal (T_UtEcs_Storno).
//
// A run posts, for every live asset, one item "99" with what its
// depreciation items of the open year lack up to the run date on the three
// tracks, all under one run number registered in t_ecsadmin, and moves
// t_param.ecsdat to the run date. What the year holds up to a day is the
// straight-line depreciation by the day of the stretches between the
// asset's items, summed exactly and rounded once (YearDepreciation), so a
// change posted back into an already run stretch is caught up by the next
// run and monthly runs end the year where one yearly run does. One select
// over the journal (the balances at the year's start as t_evnyito keeps
// them, and the items of the year), the amounts worked out in fillér, then
// every item posted by one
// insert ... select over the amounts (on PostgreSQL carried by that
// statement as arrays, on SQLite read from a work table filled by
// multi-row prepared inserts): the cost grows linearly with the number of
// assets, whatever the years of history before the open year.

#include "Operator.h"
#include "Period.h"
#include "Register.h"
#include "platform/money/Decimal.h"
#include "platform/money/Money.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/server/MovementKinds.h"
#include "platform/server/OpeningBalances.h"
#include "platform/server/Procedures.h"
#include "platform/server/SchemaTables.h"

#include "platform/ado/Dialect.h"
#include "platform/ado/Statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>
#include <vector>

namespace server {

namespace {

using reg::dbDate;
using reg::dotted;

const QString kEcsMn = QStringLiteral("99");

// The asset's state as it stands after an item; each depreciation item
// carries it on. Amounts, contra accounts and what belongs to one posting
// are left out.
const QStringList& attributeColumns()
{
    static const QStringList cols = [] {
        static const QStringList notCarried{
            QStringLiteral("menny"),      QStringLiteral("brutto"),        QStringLiteral("brutto_egyeb"),
            QStringLiteral("fejltart"),   QStringLiteral("fck_tamogatas"), QStringLiteral("ecs"),
            QStringLiteral("ecsado"),     QStringLiteral("ecsegyeb"),      QStringLiteral("fsz_esz"),
            QStringLiteral("ecs_esz"),    QStringLiteral("megjegyzes"),    QStringLiteral("termek"),
            QStringLiteral("termek_id"),  QStringLiteral("raktar0"),       QStringLiteral("menny0"),
            QStringLiteral("rogzitve"),   QStringLiteral("storno_kezelo_id"), QStringLiteral("storno_idopont")};
        QStringList out;
        const schema::Table* t = schema::table(QStringLiteral("t_forgalom"));
        for (int i = 10; t && i < t->columns.size(); ++i)
            if (!notCarried.contains(t->columns[i].name, Qt::CaseInsensitive))
                out << t->columns[i].name.toLower();
        return out;
    }();
    return cols;
}

// Decimal text or a number as hundredths (scale 2) or thousandths (scale 3):
// a NUMERIC's text, or a REAL by its 15 significant digits.
qint64 scaled(const QVariant& v, int scale)
{
    if (v.isNull() || !v.isValid())
        return 0;
    // An amount as the recordset holds it is already in fillér.
    if (scale == 2 && money::Money::isMoney(v))
        return v.value<money::Money>().filler();
    const money::Decimal d = money::readDecimalValue(v, {scale, money::Written::Plain});
    if (!d.ok())
        throw money::Error(d.fault == money::DecimalFault::TooLarge ? money::rangeSentence()
                                                                    : money::notANumberText(v.toString()),
                           d.fault == money::DecimalFault::TooLarge);
    return d.units;
}

QDate toDate(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // 'yyyy-mm-dd' (SQLite's text) or 'yyyy.mm.dd', read by hand: the
    // run reads several dates of every asset.
    const QString s = v.toString();
    if (s.size() < 10 || (s.at(4) != u'-' && s.at(4) != u'.') || s.at(7) != s.at(4))
        return QDate();
    auto number = [&s](int from, int n) {
        int r = 0;
        for (int i = from; i < from + n; ++i) {
            if (!s.at(i).isDigit())
                return -1;
            r = r * 10 + s.at(i).digitValue();
        }
        return r;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

// Fillér as the value of an amount column.
QVariant amountValue(qint64 filler)
{
    if (filler % 100 == 0)
        return QVariant(filler / 100);
    const qint64 a = filler < 0 ? -filler : filler;
    return QVariant(QStringLiteral("%1%2.%3").arg(filler < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0')));
}

void check(ProcContext& ctx, QSqlQuery& q, bool ok)
{
    if (!ok)
        throw ctx.cn.failure(q.lastError(), ctx.procedure());
}

struct Params {
    qint64 id = 0;
    int aktEv = 0;
    QDate ecsdat;
    QVariant nyitoEv;   // the year whose opening balances t_evnyito keeps
};

// The parameter row, locked for the rest of the call on PostgreSQL.
Params lockParams(ProcContext& ctx)
{
    const ado::Recordset rs =
        ctx.queryForUpdate(QStringLiteral("select id, akt_ev, ecsdat, nyito_ev from t_param order by id limit 1"));
    if (rs.recordCount() < 1)
        ctx.fail(QStringLiteral("Hiányzik a paraméterek sora (t_param)!"));
    Params p;
    p.id = rs.value(QStringLiteral("id")).toLongLong();
    const QVariant ev = rs.value(QStringLiteral("akt_ev"));
    p.aktEv = ev.isNull() ? 0 : ev.toInt();
    p.ecsdat = toDate(rs.value(QStringLiteral("ecsdat")));
    p.nyitoEv = rs.value(QStringLiteral("nyito_ev"));
    return p;
}

QDate lastCountedMovement(ProcContext& ctx)
{
    const ado::Recordset rs = ctx.query(QStringLiteral("select max(datum) as utmoz from t_forgalom where stno=1"));
    return rs.recordCount() > 0 ? toDate(rs.value(0)) : QDate();
}

struct Posting {
    qint64 utolsoId = 0;   // the asset's latest counted item
    qint64 ecs = 0, ecsado = 0, ecsegyeb = 0;
    bool empty() const { return ecs == 0 && ecsado == 0 && ecsegyeb == 0; }
};

// An item's movement code as the movement table gives it, read along with
// the item (kItemColumns): "btip:bto_elojel:kivezetes:megszuntetes" of the
// code's current row (the first of them), otherwise of its latest one. A
// code the table does not know is in force on its own day.
movement::Kind kindOf(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 4)
        return {};
    return movement::kindOf(parts.at(0), parts.at(1), parts.at(2), parts.at(3));
}

// One row of the journal as the year's depreciation reads it: an asset's
// balances at the start of the open year (start), or one of its counted
// items of that year. Amounts in fillér, rates in thousandths of a percent;
// the residual value and the rates as they stand after the row.
struct Row {
    qint64 torzsId = 0;
    qint64 id = 0;   // the item, or the latest item before the year
    bool start = false;
    bool ecsItem = false;   // a depreciation item "99"
    bool lowers = false;    // lowers the values from the next day (movement::lowersFromNextDay)
    QDate datum;
    QDate aktdat;
    qint64 brutto = 0, bruttoEgyeb = 0;
    qint64 ecs[3] = {0, 0, 0};
    qint64 maradvany = 0;
    qint64 rate[3] = {0, 0, 0};
};

// A row of rowsSql by its columns' positions.
template <class Value>
Row rowOf(Value value)
{
    Row r;
    r.start = value(0).toInt() == 0;
    r.torzsId = value(1).toLongLong();
    r.id = value(2).toLongLong();
    r.datum = toDate(value(3));
    if (!r.start) {
        r.ecsItem = value(4).toString() == kEcsMn;
        if (!r.ecsItem) {
            const movement::Kind k = kindOf(value(5).toString());
            // The stock side of a move from or to stock is the pair's later item.
            const QVariant par = value(6);
            const bool stock = movement::movesStock(k.btip) && !par.isNull() && par.toLongLong() < r.id;
            r.lowers = movement::lowersFromNextDay(k, stock ? movement::Side::Stock : movement::Side::Moved);
        }
    }
    r.brutto = scaled(value(7), 2);
    r.bruttoEgyeb = scaled(value(8), 2);
    for (int t = 0; t < 3; ++t)
        r.ecs[t] = scaled(value(9 + t), 2);
    r.maradvany = scaled(value(12), 2);
    for (int t = 0; t < 3; ++t)
        r.rate[t] = scaled(value(13 + t), 3);
    r.aktdat = toDate(value(16));
    return r;
}

// The straight-line depreciation of one asset in the open year up to a
// day, track by track (accounting, tax, other). The year is cut into
// stretches at every counted item; each stretch earns base × rate / 100 /
// days of the year a day, at the values in force on it: an item that lowers
// them counts from the next day, any other from its own day. What the year
// holds up to a day is the exact sum rounded once to whole forints, or,
// where the base caps it, exactly what is left of the base; what a stretch
// earned stays earned.
class YearDepreciation {
public:
    // Earning up to last (included); the items read may go further, to the
    // day of the posting that books the depreciation up to the day before.
    YearDepreciation(int year, const QDate& aktdat, const QDate& last)
        : day_(QDate(year, 1, 1)), last_(last), daysOfYear_(QDate::isLeapYear(year) ? 366 : 365)
    {
        if (aktdat.isValid() && aktdat > day_)
            day_ = aktdat;
    }

    void add(const Row& r)
    {
        gross_[0] += r.brutto;
        gross_[2] += r.bruttoEgyeb;
        for (int t = 0; t < 3; ++t)
            accumulated_[t] += r.ecs[t];
        if (r.start) {
            apply(r);
            return;
        }
        if (r.ecsItem) {
            for (int t = 0; t < 3; ++t)
                booked_[t] += r.ecs[t];
            return;
        }
        if (r.datum > last_)
            return;
        earnUpTo(r.lowers ? r.datum : r.datum.addDays(-1));
        apply(r);
    }

    // What the year's depreciation items lack up to the last day: never
    // more than takes a track's accumulated depreciation up to its gross
    // value. Negative where a change posted back into an already run day
    // makes the year hold less.
    Posting due()
    {
        earnUpTo(last_);
        const qint64 gross[3] = {gross_[0], gross_[0], gross_[2]};
        qint64 out[3];
        for (int t = 0; t < 3; ++t) {
            out[t] = value_[t] - booked_[t];
            const qint64 room = gross[t] - accumulated_[t];
            if (out[t] > 0 && out[t] > room)
                out[t] = qMax<qint64>(room, 0);
        }
        Posting p;
        p.ecs = out[0];
        p.ecsado = out[1];
        p.ecsegyeb = out[2];
        return p;
    }

private:
    qint64 base(int t) const
    {
        return t == 0 ? brutto_ - maradvany_ : t == 1 ? brutto_ : bruttoEgyeb_;
    }

    void apply(const Row& r)
    {
        brutto_ += r.brutto;
        bruttoEgyeb_ += r.bruttoEgyeb;
        for (int t = 0; t < 3; ++t) {
            other_[t] += r.ecs[t];
            rate_[t] = r.rate[t];
        }
        maradvany_ = r.maradvany;
    }

    // The days from day_ up to last (included) at the values in force.
    void earnUpTo(const QDate& last)
    {
        if (!last.isValid() || last < day_)
            return;
        const qint64 days = day_.daysTo(last) + 1;
        day_ = last.addDays(1);
        // fillér × thousandths of a percent × days, over 100 000 × days of the year.
        const __int128 perForint = __int128(100000) * daysOfYear_ * 100;
        for (int t = 0; t < 3; ++t) {
            const qint64 b = base(t);
            const qint64 ceiling = b - other_[t];
            if (b <= 0 || rate_[t] <= 0 || value_[t] >= ceiling)
                continue;
            exact_[t] += __int128(b) * rate_[t] * days;
            const qint64 v = fixed_[t] + qint64((2 * exact_[t] + perForint) / (2 * perForint)) * 100;
            if (v >= ceiling) {
                // The item that reaches the base takes exactly what is left.
                fixed_[t] = value_[t] = ceiling;
                exact_[t] = 0;
            } else {
                value_[t] = v;
            }
        }
    }

    QDate day_;   // the first day not yet earned
    QDate last_;
    int daysOfYear_;
    qint64 brutto_ = 0, bruttoEgyeb_ = 0, maradvany_ = 0;
    qint64 rate_[3] = {0, 0, 0};
    qint64 other_[3] = {0, 0, 0};    // accumulated depreciation but the year's own items
    qint64 booked_[3] = {0, 0, 0};   // the year's depreciation items
    qint64 fixed_[3] = {0, 0, 0};    // the year's value at the last cap
    __int128 exact_[3] = {0, 0, 0};  // earned since, unrounded
    qint64 value_[3] = {0, 0, 0};    // what the year holds up to day_ - 1
    // Over every row read: the gross values (accounting and tax share
    // one) and the accumulated depreciation.
    qint64 gross_[3] = {0, 0, 0};
    qint64 accumulated_[3] = {0, 0, 0};
};

// The columns of the items part of a rows statement and of its start part.
// An item but a depreciation item carries its code's kind (kindOf), %1 of
// the items part: kKinds joined as k, or kItemKind.
const QString kItemColumns = QStringLiteral(
    "f.datum, f.mn, case when f.mn='99' then null else %1 end as fajta, f.par_id, "
    "f.brutto, f.brutto_egyeb, f.ecs, f.ecsado, f.ecsegyeb, f.maradvany, f.ecskulcs, f.adokulcs, f.egyebkulcs, "
    "v.aktdat");
// A code's kind, from the row its items are read by (movement::CodeRow).
const QString kKindText =
    QStringLiteral("btip || ':' || coalesce(bto_elojel, 0) || ':' || kivezetes || ':' || megszuntetes");
// Each code's kind once: joined, not a subquery per item, so the few rows
// are read once a statement.
const QString kKinds = QStringLiteral("left join (select mn, %1 as fajta from %2 c) k on k.mn=f.mn")
                           .arg(kKindText, movement::codeRowsTable(movement::CodeRow::OfItem));
// The same for one asset's dozen items: each item's code looked up through
// the table's mn index, where building every code's kind costs more than
// the items (PostgreSQL builds it again for each item, SQLite in temporary
// tables).
const QString kItemKind =
    QStringLiteral("(%1)").arg(movement::codeRowSelect(kKindText, movement::CodeRow::OfItem, QStringLiteral("f.mn")));
// The year's depreciation items of an asset as one row: the year reads
// only their amounts, summed (no residual value or rate of theirs). The
// asset's row is read once for the sum, not joined to each item.
const QString kSummedEcsColumns = QStringLiteral(
    "max(f.datum), '99', cast(null as varchar(20)), cast(null as integer), "
    "sum(f.brutto), sum(f.brutto_egyeb), sum(f.ecs), sum(f.ecsado), sum(f.ecsegyeb), cast(null as numeric), "
    "cast(null as numeric), cast(null as numeric), cast(null as numeric), "
    "(select v.aktdat from t_vidrol v where v.id=f.torzs_id)");
const QString kStartColumns = QStringLiteral(
    "cast(null as date) as datum, '' as mn, cast(null as varchar(20)) as fajta, cast(null as integer) as par_id, "
    "s.brutto, s.brutto_egyeb, s.ecs, s.ecsado, s.ecsegyeb, f.maradvany, f.ecskulcs, f.adokulcs, f.egyebkulcs, "
    "v.aktdat");

// The rows the year's depreciation reads of one asset, in one statement:
// its balances before the year summed from the journal with the state of
// its latest item before it (sor 0), its counted items of the year up to
// the day but the depreciation items (sor 1), and those summed into one
// row, the latest of them by id and day (sor 1, mn "99": the year adds
// them up whatever their order), all through the journal's (torzs_id,
// stno) index.
// The days are compared through coalesce, which no index serves: a
// server's plan made once for any day (PostgreSQL's, for a prepared
// statement) would otherwise read the date index over a whole year, and
// one made for each day costs more to make than to run. Bound:
// assetRowsParams.
QString assetRowsSql()
{
    return QStringLiteral(
               "select 0 as sor, s.torzs_id, s.utolso_id, %1 "
               "from (select torzs_id, max(id) as utolso_id, sum(brutto) as brutto, sum(brutto_egyeb) as brutto_egyeb, "
               "sum(ecs) as ecs, sum(ecsado) as ecsado, sum(ecsegyeb) as ecsegyeb from t_forgalom "
               "where stno=1 and coalesce(datum, datum)<? and torzs_id=? group by torzs_id) s "
               "join t_vidrol v on v.id=s.torzs_id join t_forgalom f on f.id=s.utolso_id "
               "union all "
               "select 1, f.torzs_id, f.id, %2 "
               "from t_forgalom f join t_vidrol v on v.id=f.torzs_id "
               "where f.stno=1 and f.mn<>'99' and coalesce(f.datum, f.datum)>=? and coalesce(f.datum, f.datum)<=? "
               "and f.torzs_id=? "
               "union all "
               "select 1, f.torzs_id, max(f.id), %3 "
               "from t_forgalom f "
               "where f.stno=1 and f.mn='99' and coalesce(f.datum, f.datum)>=? and coalesce(f.datum, f.datum)<=? "
               "and f.torzs_id=? group by f.torzs_id")
        .arg(kStartColumns, kItemColumns.arg(kItemKind), kSummedEcsColumns);
}

ado::Params assetRowsParams(qint64 torzsId, const QDate& itemsTo)
{
    const QVariant yearStart = dbDate(QDate(itemsTo.year(), 1, 1));
    const QVariant to = dbDate(itemsTo);
    return ado::positional({yearStart, torzsId, yearStart, to, torzsId, yearStart, to, torzsId});
}

// The same for every live asset of a run up to datum, the balances at the
// year's start read from what t_evnyito keeps of the year. Bound: the
// year, the run date, the year's first day, the run date, the run date.
QString runRowsSql()
{
    const QString live = QStringLiteral("v.megszun is null and (v.kivez_dat is null or v.kivez_dat>?)");
    return QStringLiteral(
               "select 0 as sor, s.torzs_id, s.utolso_id, %1 "
               "from t_evnyito s join t_vidrol v on v.id=s.torzs_id join t_forgalom f on f.id=s.utolso_id "
               "where s.ev=? and %3 "
               "union all "
               "select 1, f.torzs_id, f.id, %2 "
               "from t_forgalom f join t_vidrol v on v.id=f.torzs_id %4 "
               "where f.stno=1 and f.datum>=? and f.datum<=? and %3")
        .arg(kStartColumns, kItemColumns.arg(QStringLiteral("k.fajta")), live, kKinds);
}

// Each asset's rows together: its start first, then its items by day, on
// one day first what is in force on it, then what lowers the values from
// the next day; then by id.
void sortRows(std::vector<Row>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.torzsId != b.torzsId)
            return a.torzsId < b.torzsId;
        if (a.start != b.start)
            return a.start;
        if (a.datum != b.datum)
            return a.datum < b.datum;
        if (a.lowers != b.lowers)
            return b.lowers;
        return a.id < b.id;
    });
}

// What each asset's depreciation items of the year lack up to last; only
// the assets with an amount to post.
std::vector<Posting> duePostings(const std::vector<Row>& rows, int year, const QDate& last)
{
    std::vector<Posting> postings;
    size_t i = 0;
    while (i < rows.size()) {
        const qint64 torzsId = rows[i].torzsId;
        YearDepreciation depreciation(year, rows[i].aktdat, last);
        qint64 utolsoId = 0;
        for (; i < rows.size() && rows[i].torzsId == torzsId; ++i) {
            depreciation.add(rows[i]);
            utolsoId = qMax(utolsoId, rows[i].id);
        }
        Posting p = depreciation.due();
        p.utolsoId = utolsoId;
        if (!p.empty())
            postings.push_back(p);
    }
    return postings;
}

// The opening balances of the run's year as t_evnyito keeps them; summed
// once from the journal where the year's are not kept (a database made by
// an earlier version, a conversion, a year not reached by a closing).
void keepOpeningBalances(ProcContext& ctx, qint64 paramId, int year, const QVariant& kept)
{
    if (!kept.isNull() && kept.toInt() == year)
        return;
    for (const QString& statement : opening::forgetStatements())
        ctx.exec(statement);
    ctx.exec(opening::sumAllStatement(), ado::positional({year, dbDate(QDate(year, 1, 1))}));
    ctx.exec(QStringLiteral("update t_param set nyito_ev=? where id=?"), ado::positional({year, paramId}));
}

// The live assets, read row by row as ado reads: from SQLite one at a
// time, from a server every row at once.
std::vector<Posting> computePostings(ProcContext& ctx, const QDate& datum)
{
    QSqlQuery q(ctx.cn.sqlDatabase());
    q.setForwardOnly(ctx.cn.driver().forwardOnly());
    check(ctx, q, q.prepare(runRowsSql()));
    const ado::Params params = ado::positional(
        {datum.year(), dbDate(datum), dbDate(QDate(datum.year(), 1, 1)), dbDate(datum), dbDate(datum)});
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i).value);
    check(ctx, q, q.exec());
    std::vector<Row> rows;
    while (q.next())
        rows.push_back(rowOf([&q](int i) { return q.value(i); }));
    q.finish();
    sortRows(rows);
    return duePostings(rows, datum.year(), datum);
}

// One asset's depreciation up to last from its rows (assetRowsSql) in a
// result, their columns from `column` on, its items read up to itemsTo.
Posting assetPostingOf(const ado::Recordset& rs, int column, const QDate& itemsTo, const QDate& last)
{
    std::vector<Row> rows;
    rows.reserve(size_t(rs.recordCount()));
    for (int r = 0; r < rs.recordCount(); ++r)
        if (!rs.isNull(r, column))
            rows.push_back(rowOf([&rs, r, column](int i) { return rs.at(r, column + i); }));
    sortRows(rows);
    const std::vector<Posting> p = duePostings(rows, itemsTo.year(), last);
    return p.empty() ? Posting{} : p.front();
}

// Fillér as exact decimal text: 1234 forints as "1234", 1234.5 as "1234.50".
QString amountText(qint64 filler)
{
    const qint64 a = filler < 0 ? -filler : filler;
    QString s = filler < 0 ? QStringLiteral("-") : QString();
    s += QString::number(a / 100);
    if (a % 100 != 0) {
        s += u'.';
        s += QString::number(a % 100).rightJustified(2, u'0');
    }
    return s;
}

// Rows per insert into the work table: SQLite compiles a many-row values
// list slowly (a statement of 1 000 rows took longer than the run of 1 000
// assets), while a few dozen rows save most of the single-row executes.
constexpr int kBatch = 50;

QString batchInsert(int n)
{
    QString values;
    values.reserve(n * 10);
    for (int i = 0; i < n; ++i)
        values += i > 0 ? QStringLiteral(",(?,?,?,?)") : QStringLiteral("(?,?,?,?)");
    return QStringLiteral("insert into ecs_tetelek (utolso_id, ecs, ecsado, ecsegyeb) values ") + values;
}

// SQLite: the amounts go to a temporary work table of the connection in
// batches of multi-row prepared inserts, read back by the posting.
void fillWorkTable(ProcContext& ctx, const std::vector<Posting>& postings)
{
    ctx.exec(QStringLiteral("create temporary table ecs_tetelek (utolso_id bigint, ecs numeric(18,2), "
                            "ecsado numeric(18,2), ecsegyeb numeric(18,2))"));
    std::unique_ptr<ado::Statement> full;
    size_t at = 0;
    while (at < postings.size()) {
        const int n = int(qMin<size_t>(kBatch, postings.size() - at));
        std::unique_ptr<ado::Statement> rest;
        ado::Statement* st = nullptr;
        if (n == kBatch) {
            if (!full)
                full = std::make_unique<ado::Statement>(ctx.cn, batchInsert(kBatch));
            st = full.get();
        } else {
            rest = std::make_unique<ado::Statement>(ctx.cn, batchInsert(n));
            st = rest.get();
        }
        ado::Params params;
        params.reserve(n * 4);
        for (int i = 0; i < n; ++i) {
            const Posting& p = postings[at + i];
            params << ado::Param{QString(), p.utolsoId} << ado::Param{QString(), amountValue(p.ecs)}
                   << ado::Param{QString(), amountValue(p.ecsado)} << ado::Param{QString(), amountValue(p.ecsegyeb)};
        }
        st->exec(params);
        at += size_t(n);
    }
}

// PostgreSQL: the amounts travel as four array texts ("{1,2,...}"), the
// latest item ids and the amounts in exact decimal text, unnested by the
// posting itself: one statement and four bound values whatever the number
// of assets.
ado::Params arrayParams(const std::vector<Posting>& postings)
{
    QString ids, ecs, ecsado, ecsegyeb;
    ids.reserve(qsizetype(postings.size()) * 9 + 2);
    for (QString* s : {&ecs, &ecsado, &ecsegyeb})
        s->reserve(qsizetype(postings.size()) * 8 + 2);
    for (QString* s : {&ids, &ecs, &ecsado, &ecsegyeb})
        *s += u'{';
    for (size_t i = 0; i < postings.size(); ++i) {
        const Posting& p = postings[i];
        if (i > 0)
            for (QString* s : {&ids, &ecs, &ecsado, &ecsegyeb})
                *s += u',';
        ids += QString::number(p.utolsoId);
        ecs += amountText(p.ecs);
        ecsado += amountText(p.ecsado);
        ecsegyeb += amountText(p.ecsegyeb);
    }
    for (QString* s : {&ids, &ecs, &ecsado, &ecsegyeb})
        *s += u'}';
    return ado::positional({ids, ecs, ecsado, ecsegyeb});
}

// Every item in one insert ... select over the amounts, copying the rest
// of it from the asset's latest item (the cost account is the contra
// account of the depreciation).
void postItems(ProcContext& ctx, const std::vector<Posting>& postings, const QDate& datum, qint64 bizsz, qint64 kezelo)
{
    const bool server = !ctx.cn.driver().isEmbedded();
    // The select list's values first, then the arrays of the from clause.
    ado::Params params = ado::positional({kEcsMn, dbDate(datum), QStringLiteral("Écs %1").arg(bizsz), bizsz, kezelo});
    QString amounts;
    if (server) {
        params += arrayParams(postings);
        amounts = QStringLiteral("unnest(cast(? as bigint[]), cast(? as numeric[]), cast(? as numeric[]), "
                                 "cast(? as numeric[])) as v(utolso_id, ecs, ecsado, ecsegyeb) "
                                 "cross join t_forgalom f where f.id=v.utolso_id");
    } else {
        fillWorkTable(ctx, postings);
        amounts = QStringLiteral("ecs_tetelek v cross join t_forgalom f where f.id=v.utolso_id");
    }

    QStringList fromLast;
    for (const QString& c : attributeColumns())
        fromLast << QStringLiteral("f.") + c;
    // "cross join" keeps SQLite reading the work table first.
    const int posted = ctx.exec(
        QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno, bizsz, leltsz, nev, bbizsz, kezelo_id, "
                       "%1, ecs, ecsado, ecsegyeb, ecs_esz, rogzitve) "
                       "select f.torzs_id, ?, ?, 1, ?, f.leltsz, f.nev, ?, ?, %2, v.ecs, v.ecsado, v.ecsegyeb, f.ktgfsz, "
                       "%4 from %3")
            .arg(attributeColumns().join(QStringLiteral(", ")), fromLast.join(QStringLiteral(", ")), amounts,
                 ctx.cn.dialect().currentTimestamp()),
        params);
    if (posted != qint64(postings.size()))
        ctx.fail(QStringLiteral("Az Écs tételei nem könyvelhetők (t_forgalom)!"));
    if (!server)
        ctx.exec(QStringLiteral("drop table ecs_tetelek"));
}

QList<ado::Recordset> ecsszam(ProcContext& ctx)
{
    const QDate datum = ctx.date(QStringLiteral("datum"));
    if (!datum.isValid())
        ctx.fail(QStringLiteral("Hibás elszámolási dátum: %1").arg(ctx.text(QStringLiteral("datum"))));
    const qint64 kezelo = ctx.integer(QStringLiteral("kezelo_id"));

    const Params par = lockParams(ctx);
    const QString nem = QStringLiteral("A megadott dátumig (%1) nem számolható el Écs: ").arg(dotted(datum));
    if (par.aktEv == 0)
        ctx.fail(nem + QStringLiteral("nincs megadva az aktuális év!"));
    if (datum.year() != par.aktEv)
        ctx.fail(nem + QStringLiteral("nem az aktuális évbe (%1) esik!").arg(par.aktEv));
    if (par.ecsdat.isValid() && datum < par.ecsdat)
        ctx.fail(nem + QStringLiteral("korábbi az utolsó elszámolásnál (%1)!").arg(dotted(par.ecsdat)));
    const QDate utmoz = lastCountedMovement(ctx);
    if (utmoz.isValid() && datum < utmoz)
        ctx.fail(nem + QStringLiteral("korábbi az utolsó mozgásnál (%1)!").arg(dotted(utmoz)));
    // The operator a run is booked under must exist.
    requireOperator(ctx, kezelo, QStringLiteral("az Écs nem számolható el"));

    keepOpeningBalances(ctx, par.id, par.aktEv, par.nyitoEv);
    const std::vector<Posting> postings = computePostings(ctx, datum);
    const qint64 tetelek = qint64(postings.size());
    ado::FieldInfo fb{QStringLiteral("bizsz"), ado::adInteger, 4};
    ado::FieldInfo ft{QStringLiteral("tetelszam"), ado::adInteger, 4};

    // Nothing to post: a date already run is refused (another operator may
    // have just run it); a later one only moves the run date, leaving no
    // empty run behind that the reversal would have to get past.
    if (postings.empty()) {
        if (par.ecsdat.isValid() && datum <= par.ecsdat)
            ctx.fail(nem + QStringLiteral("eddig a napig már elszámolták, nincs mit elszámolni!"));
        ctx.exec(QStringLiteral("update t_param set ecsdat=? where id=?"), ado::positional({dbDate(datum), par.id}));
        return {ado::Recordset({fb, ft}, {QVariantList{QVariant(QMetaType(QMetaType::LongLong)), tetelek}})};
    }

    // The number follows the highest one, taken under the parameter row's
    // lock: a run that does not land leaves no gap (a sequence would).
    const ado::Recordset run = ctx.query(
        QStringLiteral("insert into t_ecsadmin (bizsz, datum, elozo_ecsdat, tetelszam, kezelo_id, rogzitve, storno) "
                       "select coalesce(max(bizsz), 0) + 1, ?, ?, ?, ?, %1, 0 from t_ecsadmin "
                       "returning bizsz")
            .arg(ctx.cn.dialect().currentTimestamp()),
        ado::positional({dbDate(datum), dbDate(par.ecsdat), tetelek, kezelo}));
    if (run.recordCount() < 1)
        ctx.fail(QStringLiteral("Az elszámolás nem jegyezhető be (t_ecsadmin)!"));
    const qint64 bizsz = run.value(0).toLongLong();

    postItems(ctx, postings, datum, bizsz, kezelo);
    ctx.exec(QStringLiteral("update t_param set ecsdat=? where id=?"), ado::positional({dbDate(datum), par.id}));
    return {ado::Recordset({fb, ft}, {QVariantList{bizsz, tetelek}})};
}

QList<ado::Recordset> utEcsStorno(ProcContext& ctx)
{
    const qint64 bizsz = ctx.integer(QStringLiteral("bizsz"));
    const Params par = lockParams(ctx);

    const ado::Recordset run = ctx.query(
        QStringLiteral("select bizsz, datum, elozo_ecsdat, storno from t_ecsadmin where bizsz=?"), ado::positional({bizsz}));
    if (run.recordCount() < 1)
        ctx.fail(QStringLiteral("Nincs %1. sorszámú értékcsökkenés elszámolás!").arg(bizsz));
    const QDate datum = toDate(run.value(QStringLiteral("datum")));
    if (run.value(QStringLiteral("storno")).toInt() != 0)
        ctx.fail(QStringLiteral("A %1-i Écs elszámolás már le van sztornózva!").arg(dotted(datum)));
    // A closed year stays closed.
    if (par.aktEv != 0 && datum.year() < par.aktEv)
        ctx.fail(QStringLiteral("A %1-i Écs elszámolás a már lezárt %2. évhez tartozik, ezért nem sztornózható!")
                     .arg(dotted(datum))
                     .arg(datum.year()));

    const ado::Recordset later = ctx.query(
        QStringLiteral("select count(*) from t_ecsadmin where storno=0 and bizsz>?"), ado::positional({bizsz}));
    if (later.value(0).toLongLong() > 0)
        ctx.fail(QStringLiteral("Csak az utolsó Écs elszámolás sztornózható!"));

    const ado::Recordset items = ctx.query(
        QStringLiteral("select max(id) from t_forgalom where bbizsz=? and mn=? and stno=1"), ado::positional({bizsz, kEcsMn}));
    const QVariant lastItem = items.recordCount() > 0 ? items.value(0) : QVariant();
    const ado::Recordset after =
        lastItem.isNull()
            ? ctx.query(QStringLiteral("select count(*) from t_forgalom where stno=1 and datum>?"), ado::positional({dbDate(datum)}))
            : ctx.query(QStringLiteral("select count(*) from t_forgalom where stno=1 and id>?"),
                        ado::positional({lastItem.toLongLong()}));
    if (after.value(0).toLongLong() > 0)
        ctx.fail(QStringLiteral("A %1-i Écs elszámolás után már könyveltek tételt, ezért nem sztornózható!").arg(dotted(datum)));

    // Who reversed it: the operator the process logged in, where the
    // register knows the id (the call itself names no operator).
    const qint64 operatorId = ctx.cn.operatorId();
    QVariant who(QMetaType(QMetaType::LongLong));
    if (operatorId != 0 && operatorExists(ctx, operatorId))
        who = operatorId;
    const QString now = ctx.cn.dialect().currentTimestamp();
    ctx.exec(QStringLiteral("update t_forgalom set stno=0, storno_kezelo_id=?, storno_idopont=%1 "
                            "where bbizsz=? and mn=? and stno=1")
                 .arg(now),
             ado::positional({who, bizsz, kEcsMn}));
    ctx.exec(QStringLiteral("update t_ecsadmin set storno=1, storno_kezelo_id=?, storno_idopont=%1 where bizsz=?").arg(now),
             ado::positional({who, bizsz}));
    ctx.exec(QStringLiteral("update t_param set ecsdat=?"), ado::positional({dbDate(toDate(run.value(QStringLiteral("elozo_ecsdat"))))}));
    return {};
}

} // namespace

namespace period {

FirstItem depreciationFirst(ProcContext& ctx, qint64 torzsId, const movement::Kind& kind, const QDate& day)
{
    if (!movement::bookedFirstUpTo(kind, day).isValid())
        return {};
    return firstItemOfRows(ctx.prepared(firstRowsSql(), assetRowsParams(torzsId, day)), 0, kind, day);
}

const QString& firstRowsSql()
{
    static const QString sql = assetRowsSql();
    return sql;
}

ado::Params firstRowsParams(qint64 torzsId, const QDate& day)
{
    return assetRowsParams(torzsId, day);
}

FirstItem firstItemOfRows(const ado::Recordset& rs, int column, const movement::Kind& kind, const QDate& day)
{
    const QDate upTo = movement::bookedFirstUpTo(kind, day);
    if (!upTo.isValid())
        return {};
    const Posting p = assetPostingOf(rs, column, day, upTo);
    return {{p.ecs, p.ecsado, p.ecsegyeb}, p.utolsoId};
}

ItemInsert firstItemInsert(const ado::Dialect& d, const FirstItem& item, const QDate& day, const QString& bizsz,
                           qint64 kezelo)
{
    // The latest item's attributes but its pair.
    static const QStringList carried = [] {
        QStringList l = attributeColumns();
        l.removeAll(QStringLiteral("par_id"));
        return l;
    }();
    static const QString columns =
        QStringLiteral("torzs_id, mn, datum, stno, bizsz, leltsz, nev, bbizsz, kezelo_id, %1, ecs, ecsado, ecsegyeb, "
                       "ecs_esz, rogzitve")
            .arg(carried.join(QStringLiteral(", ")));
    const auto values = [](const ado::Dialect& engine) {
        QStringList fromLast;
        for (const QString& c : carried)
            fromLast << QStringLiteral("f.") + c;
        return QStringLiteral("f.torzs_id, ?, ?, 1, ?, f.leltsz, f.nev, null, ?, %1, ?, ?, ?, f.ktgfsz, %2")
            .arg(fromLast.join(QStringLiteral(", ")), engine.currentTimestamp());
    };
    static const QString embedded = values(ado::Driver::of(ado::Engine::SQLite));
    static const QString server = values(ado::Driver::of(ado::Engine::PostgreSQL));
    return {columns, d.pick(embedded, server), QStringLiteral("t_forgalom f where f.id=?"),
            ado::positional({kEcsMn, dbDate(day), bizsz, kezelo, amountValue(item.due.ecs), amountValue(item.due.ecsado),
                             amountValue(item.due.ecsegyeb), item.latestId})};
}

} // namespace period

void registerDepreciationProcedures()
{
    registerProcedure({QStringLiteral("T_Ecsszam"),
                       {QStringLiteral("datum"), QStringLiteral("mod"), QStringLiteral("kezelo_id"), QStringLiteral("jelzo")},
                       ecsszam});
    registerProcedure({QStringLiteral("T_UtEcs_Storno"), {QStringLiteral("bizsz")}, utEcsStorno});
}

} // namespace server
