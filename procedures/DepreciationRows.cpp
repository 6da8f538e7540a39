// The rows the year's depreciation reads. One list of columns (kColumns)
// makes the select of every part of both statements and is what a row is
// read back by, so a column is named once.

#include "DepreciationRows.h"
#include "Register.h"

#include "platform/ado/Dates.h"
#include "platform/ado/Dialect.h"
#include "platform/money/Decimal.h"
#include "platform/money/Money.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/server/MovementKinds.h"
#include "platform/server/OpeningBalances.h"
#include "platform/server/Procedures.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace server::depreciation {

namespace {

using reg::dbDate;

// The columns of a rows statement, in their order.
enum Column {
    Sor,
    TorzsId,
    Id,
    Datum,
    Mn,
    Btip,
    Elojel,
    Kivezetes,
    Megszuntetes,
    ParId,
    Brutto,
    BruttoEgyeb,
    Ecs,
    Ecsado,
    Ecsegyeb,
    Maradvany,
    Ecskulcs,
    Adokulcs,
    Egyebkulcs,
    Aktdat,
    ColumnCount
};

// Each column in the three parts a statement unites:
// - start: an asset's balances at the year's start (s: the balances summed
//   or kept, f: the latest item before the year, v: the asset);
// - item: one counted item of the year (f: the item, k: its code's row of
//   the movement table, v: the asset);
// - summed: the year's depreciation items of an asset as one row (f);
//   the year reads only their amounts, and the asset's row once.
struct ColumnText {
    Column column;
    const char* name;   // as the first part names it
    const char* start;
    const char* item;
    const char* summed;
};

constexpr ColumnText kColumns[] = {
    {Sor, "sor", "0", "1", "1"},
    {TorzsId, "torzs_id", "s.torzs_id", "f.torzs_id", "f.torzs_id"},
    {Id, "utolso_id", "s.utolso_id", "f.id", "max(f.id)"},
    {Datum, "datum", "cast(null as date)", "f.datum", "max(f.datum)"},
    {Mn, "mn", "''", "f.mn", "'99'"},
    {Btip, "btip", "cast(null as varchar(1))", "k.btip", "cast(null as varchar(1))"},
    {Elojel, "bto_elojel", "cast(null as integer)", "k.bto_elojel", "cast(null as integer)"},
    {Kivezetes, "kivezetes", "cast(null as integer)", "k.kivezetes", "cast(null as integer)"},
    {Megszuntetes, "megszuntetes", "cast(null as integer)", "k.megszuntetes", "cast(null as integer)"},
    {ParId, "par_id", "cast(null as integer)", "f.par_id", "cast(null as integer)"},
    {Brutto, "brutto", "s.brutto", "f.brutto", "sum(f.brutto)"},
    {BruttoEgyeb, "brutto_egyeb", "s.brutto_egyeb", "f.brutto_egyeb", "sum(f.brutto_egyeb)"},
    {Ecs, "ecs", "s.ecs", "f.ecs", "sum(f.ecs)"},
    {Ecsado, "ecsado", "s.ecsado", "f.ecsado", "sum(f.ecsado)"},
    {Ecsegyeb, "ecsegyeb", "s.ecsegyeb", "f.ecsegyeb", "sum(f.ecsegyeb)"},
    {Maradvany, "maradvany", "f.maradvany", "f.maradvany", "cast(null as numeric)"},
    {Ecskulcs, "ecskulcs", "f.ecskulcs", "f.ecskulcs", "cast(null as numeric)"},
    {Adokulcs, "adokulcs", "f.adokulcs", "f.adokulcs", "cast(null as numeric)"},
    {Egyebkulcs, "egyebkulcs", "f.egyebkulcs", "f.egyebkulcs", "cast(null as numeric)"},
    {Aktdat, "aktdat", "v.aktdat", "v.aktdat", "(select v.aktdat from t_vidrol v where v.id=f.torzs_id)"},
};
static_assert(std::size(kColumns) == ColumnCount);

constexpr bool inOrder()
{
    for (int i = 0; i < ColumnCount; ++i)
        if (kColumns[i].column != i)
            return false;
    return true;
}
static_assert(inOrder(), "kColumns lists the columns in their order");

enum class Part { Start, Item, Summed };

QString selectList(Part part)
{
    QStringList out;
    for (const ColumnText& c : kColumns) {
        switch (part) {
        case Part::Start: out << QStringLiteral("%1 as %2").arg(QLatin1String(c.start), QLatin1String(c.name)); break;
        case Part::Item: out << QLatin1String(c.item); break;
        case Part::Summed: out << QLatin1String(c.summed); break;
        }
    }
    return QStringLiteral("select ") + out.join(QStringLiteral(", "));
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

// A row by its columns; value(c) gives column c of it.
template <class Value>
Row rowOf(Value value)
{
    Row r;
    r.start = value(Sor).toInt() == 0;
    r.torzsId = value(TorzsId).toLongLong();
    r.id = value(Id).toLongLong();
    r.datum = ado::dateOf(value(Datum));
    if (!r.start) {
        r.ecsItem = value(Mn).toString() == QLatin1String("99");
        if (!r.ecsItem) {
            // A code the movement table does not know is in force on its own day.
            const movement::Kind k =
                movement::kindOf(value(Btip), value(Elojel), value(Kivezetes), value(Megszuntetes));
            // The stock side of a move from or to stock is the pair's later item.
            const QVariant par = value(ParId);
            const bool stock = movement::movesStock(k.btip) && !par.isNull() && par.toLongLong() < r.id;
            const movement::Side side = stock ? movement::Side::Stock : movement::Side::Moved;
            r.lowers = movement::lowersFromNextDay(k, side);
            r.setsRates = !r.lowers && movement::changesRates(k, side);
        }
    }
    r.brutto = scaled(value(Brutto), 2);
    r.bruttoEgyeb = scaled(value(BruttoEgyeb), 2);
    r.ecs[0] = scaled(value(Ecs), 2);
    r.ecs[1] = scaled(value(Ecsado), 2);
    r.ecs[2] = scaled(value(Ecsegyeb), 2);
    r.maradvany = scaled(value(Maradvany), 2);
    r.rate[0] = scaled(value(Ecskulcs), 3);
    r.rate[1] = scaled(value(Adokulcs), 3);
    r.rate[2] = scaled(value(Egyebkulcs), 3);
    r.aktdat = ado::dateOf(value(Aktdat));
    return r;
}

void check(ProcContext& ctx, QSqlQuery& q, bool ok)
{
    if (!ok)
        throw ctx.cn.failure(q.lastError(), ctx.procedure());
}

// The balances the start part reads from s, by their names.
const QStringList& startBalances()
{
    static const QStringList cols = [] {
        QStringList out;
        for (const ColumnText& c : kColumns) {
            const QLatin1String start(c.start);
            if (start.startsWith(QLatin1String("s.")) && c.column != TorzsId && c.column != Id)
                out << start.mid(2);
        }
        return out;
    }();
    return cols;
}

// The run's statement: every live asset up to the run date, the balances
// at the year's start as t_evnyito keeps them of the year. Each code's row
// of the movement table is joined, not looked up per item, so the few rows
// are read once. Bound by runRowsParams.
QString runRowsSql()
{
    const QString live = QStringLiteral("v.megszun is null and (v.kivez_dat is null or v.kivez_dat>?)");
    return QStringLiteral("%1 from (%5) s join t_vidrol v on v.id=s.torzs_id join t_forgalom f on f.id=s.utolso_id "
                          "where %3 "
                          "union all "
                          "%2 from t_forgalom f join t_vidrol v on v.id=f.torzs_id left join %4 k on k.mn=f.mn "
                          "where f.stno=1 and f.datum>=? and f.datum<=? and %3")
        .arg(selectList(Part::Start), selectList(Part::Item), live,
             movement::codeRowsTable(movement::CodeRow::OfItem), opening::keptSelect(startBalances()));
}

ado::Params runRowsParams(const QDate& datum)
{
    return ado::positional(
        {datum.year(), dbDate(datum), dbDate(QDate(datum.year(), 1, 1)), dbDate(datum), dbDate(datum)});
}

} // namespace

// The balances before the year are summed from the journal with the state
// of the latest item before it (sor 0), then the counted items of the year
// up to the day but the depreciation items (sor 1), each with its code's
// row of the movement table looked up through the table's mn index (for
// one asset's dozen items building every code's row costs more than the
// items), and those summed into one row, the latest of them by id and day
// (sor 1, mn "99": the year adds them up whatever their order), all
// through the journal's asset index.
// The days are compared through coalesce, which no index serves: a
// server's plan made once for any day (PostgreSQL's, for a prepared
// statement) would otherwise read the date index over a whole year, and
// one made for each day costs more to make than to run.
QString assetRowsSql()
{
    return QStringLiteral(
               "%1 from (%5) s "
               "join t_vidrol v on v.id=s.torzs_id join t_forgalom f on f.id=s.utolso_id "
               "union all "
               "%2 from t_forgalom f join t_vidrol v on v.id=f.torzs_id left join t_mozgas k on k.id=(%4) "
               "where f.stno=1 and f.mn<>'99' and coalesce(f.datum, f.datum)>=? and coalesce(f.datum, f.datum)<=? "
               "and f.torzs_id=? "
               "union all "
               "%3 from t_forgalom f "
               "where f.stno=1 and f.mn='99' and coalesce(f.datum, f.datum)>=? and coalesce(f.datum, f.datum)<=? "
               "and f.torzs_id=? group by f.torzs_id")
        .arg(selectList(Part::Start), selectList(Part::Item), selectList(Part::Summed),
             movement::codeRowSelect(QStringLiteral("id"), movement::CodeRow::OfItem, QStringLiteral("f.mn")),
             opening::summedBefore(startBalances()));
}

ado::Params assetRowsParams(qint64 torzsId, const QDate& itemsTo)
{
    const QVariant yearStart = dbDate(QDate(itemsTo.year(), 1, 1));
    const QVariant to = dbDate(itemsTo);
    return ado::positional({yearStart, torzsId, yearStart, to, torzsId, yearStart, to, torzsId});
}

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

// The live assets, read row by row as ado reads: from SQLite one at a
// time, from a server every row at once.
std::vector<Posting> runPostings(ProcContext& ctx, const QDate& datum)
{
    static const QString sql = runRowsSql();
    QSqlQuery q(ctx.cn.sqlDatabase());
    q.setForwardOnly(ctx.cn.driver().forwardOnly());
    check(ctx, q, q.prepare(sql));
    const ado::Params params = runRowsParams(datum);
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

} // namespace server::depreciation
