/*
 * Keeps each asset's amount balances as they stood at the start of one year in t_evnyito, so that
 * reads can start from that year instead of summing every item. t_param.nyito_ev names the year
 * kept, and keptYear accepts it only while it equals akt_ev. A trigger on t_param, written for
 * each engine, carries the balances on by one year when akt_ev moves from the kept year to the
 * next one; any other change of akt_ev deletes them and clears nyito_ev. sumAllStatement fills
 * them from the items, balances builds the select that reads through them, and forget clears them
 * in one transaction.
 */
#include "OpeningBalances.h"

#include "../ado/Connection.h"
#include "../ado/Driver.h"
#include "../ado/Error.h"

#include <QDate>

namespace server::opening {

namespace {

// One name is shared by the Postgres function, the trigger and the drop statement.
const QString kTrigger = QStringLiteral("t_param_evnyito");

// "sum(brutto), sum(brutto_egyeb), ..." or the plain list.
QString columnList(const QString& pattern)
{
    // The pattern is applied in amountColumns' order: "sum(%c)" gives "sum(menny), sum(brutto),
    // …". Because the insert's list and the select's list use the same order, the columns line up.
    QStringList out;
    for (const QString& c : amountColumns())
        out << QString(pattern).replace(QStringLiteral("%c"), c);
    return out.join(QStringLiteral(", "));
}

// The closed year's opening plus its items, as the new year's opening; the
// conditions and dates as SQL of the engine. cont: whether the kept year
// is the one closed and the closing moves on by one year.
QString carryOn(const QString& cont, const QString& closedStart, const QString& newStart)
{
    // Unites the old year's kept rows with the counted items dated in the closed year, then sums
    // them per asset. max(utolso_id) keeps the latest item id of either part, and cont, applied in
    // both parts, yields no rows when the year does not carry on.
    return QStringLiteral(
               "insert into t_evnyito (ev, torzs_id, utolso_id, %1) "
               "select new.akt_ev, torzs_id, max(utolso_id), %2 from ("
               "select torzs_id, utolso_id, %1 from t_evnyito where ev = old.akt_ev and %3 "
               "union all "
               "select torzs_id, id, %1 from t_forgalom where stno = 1 and datum >= %4 and datum < %5 and %3"
               ") x group by torzs_id")
        .arg(columnList(QStringLiteral("%c")), columnList(QStringLiteral("sum(%c)")), cont, closedStart, newStart);
}

QStringList sqliteTrigger()
{
    // True only when akt_ev rises by exactly one from the kept year. A NULL nyito_ev makes the
    // comparison NULL, and coalesce turns that into 0.
    const QString cont = QStringLiteral("coalesce(new.akt_ev = old.akt_ev + 1 and old.nyito_ev = old.akt_ev, 0)");
    // The insert always runs but finds rows only under cont. The delete then keeps just the new
    // year's rows when carrying on, and removes every row otherwise. nyito_ev becomes the new
    // year, or NULL.
    return {QStringLiteral("create trigger %1 after update of akt_ev on t_param for each row "
                           "when new.akt_ev is not old.akt_ev begin "
                           "%2; "
                           "delete from t_evnyito where ev <> new.akt_ev or not %3; "
                           "update t_param set nyito_ev = case when %3 then new.akt_ev end where id = new.id; "
                           "end")
                .arg(kTrigger,
                     carryOn(cont, QStringLiteral("printf('%04d-01-01', old.akt_ev)"),
                             QStringLiteral("printf('%04d-01-01', new.akt_ev)")),
                     cont)};
}

QStringList postgresTrigger()
{
    // The function's own result is ignored for an after-row trigger, hence return null. The
    // plpgsql variable holds the continuation test, so the insert is skipped entirely when it is
    // false.
    return {QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ "
                           "declare folytat boolean := coalesce(new.akt_ev = old.akt_ev + 1 "
                           "and old.nyito_ev = old.akt_ev, false); "
                           "begin "
                           "if folytat then %2; end if; "
                           "delete from t_evnyito where not folytat or ev <> new.akt_ev; "
                           "update t_param set nyito_ev = case when folytat then new.akt_ev end where id = new.id; "
                           "return null; end $$")
                .arg(kTrigger, carryOn(QStringLiteral("folytat"), QStringLiteral("make_date(old.akt_ev, 1, 1)"),
                                       QStringLiteral("make_date(new.akt_ev, 1, 1)"))),
            QStringLiteral("create trigger %1 after update of akt_ev on t_param for each row "
                           "when (new.akt_ev is distinct from old.akt_ev) execute procedure %1()")
                .arg(kTrigger)};
}

// Each of columns written by pattern ("%c" the column), one after the
// other; a column the balances do not keep is refused.
QString listed(const QStringList& columns, const QString& pattern)
{
    // Only the six balance columns can reach the built SQL; any other name throws ado::Error
    // before a statement is made.
    QString out;
    for (const QString& c : columns) {
        if (!amountColumns().contains(c))
            throw ado::Error(QStringLiteral("A(z) %1 oszlop egyenlegét a nyitó egyenlegek nem tartják.").arg(c),
                             QStringLiteral("server::opening"));
        out += QString(pattern).replace(QStringLiteral("%c"), c);
    }
    return out;
}

// Every asset's sums of columns over its counted items before a day
// (bound), with its latest of them: "torzs_id, max(id) as utolso_id, ...
// from ... group by torzs_id", for a select. day: the item's day as the
// statement compares it; also: further conditions on the items.
QString summedItems(const QStringList& columns, const QString& day, const QString& also)
{
    // The single ? is the day bound. also is appended as written, so its own placeholders follow
    // that one.
    return QStringLiteral("torzs_id, max(id) as utolso_id%1 from t_forgalom where stno=1 and %2<?%3 group by torzs_id")
        .arg(listed(columns, QStringLiteral(", sum(%c) as %c")), day, also);
}

} // namespace

const QStringList& amountColumns()
{
    static const QStringList cols{QStringLiteral("menny"), QStringLiteral("brutto"), QStringLiteral("brutto_egyeb"),
                                  QStringLiteral("ecs"),   QStringLiteral("ecsado"), QStringLiteral("ecsegyeb")};
    return cols;
}

QStringList forgetStatements()
{
    return {QStringLiteral("delete from t_evnyito"), QStringLiteral("update t_param set nyito_ev = null")};
}

void forget(ado::Connection& cn)
{
    // Both statements run inside one transaction and are committed together.
    ado::Transaction tr(cn);
    for (const QString& statement : forgetStatements())
        cn.execute(statement);
    tr.commit();
}

QString sumAllStatement()
{
    // Takes two parameters in this order: the year written into ev, then the day the items must
    // precede.
    return QStringLiteral("insert into t_evnyito (ev, torzs_id, utolso_id, %1) select ?, %2")
        .arg(columnList(QStringLiteral("%c")), summedItems(amountColumns(), QStringLiteral("datum"), QString()));
}

// Gives a year only when akt_ev and nyito_ev are both set and equal. A NULL in either, or a
// different nyito_ev, gives 0, meaning no kept year.
int keptYear(const QVariant& aktEv, const QVariant& nyitoEv)
{
    if (aktEv.isNull() || nyitoEv.isNull())
        return 0;
    const int year = aktEv.toInt();
    return nyitoEv.toInt() == year ? year : 0;
}

int keptYear(ado::Connection& cn)
{
    // Reads the first t_param row by id; an empty table gives 0.
    const ado::Recordset rs = cn.execute(QStringLiteral("select akt_ev, nyito_ev from t_param order by id limit 1"));
    return rs.recordCount() < 1 ? 0 : keptYear(rs.value(0), rs.value(1));
}

QString keptSelect(const QStringList& columns)
{
    return QStringLiteral("select torzs_id, utolso_id%1 from t_evnyito where ev=?").arg(listed(columns, QStringLiteral(", %c")));
}

QString summedBefore(const QStringList& columns)
{
    // Its parameters, in order, are the day bound and then the asset's torzs_id.
    return QStringLiteral("select ") +
           summedItems(columns, QStringLiteral("coalesce(datum, datum)"), QStringLiteral(" and torzs_id=?"));
}

Balances balances(int keptYear, const QStringList& columns)
{
    const QString sums = listed(columns, QStringLiteral(", sum(%c) as %c"));
    // Without a kept year, every counted item is summed and no parameters are needed.
    if (keptYear == 0)
        return {QStringLiteral("select torzs_id, max(id) as utolso_id%1 from t_forgalom where stno=1 group by torzs_id")
                    .arg(sums),
                {}};
    return {QStringLiteral("select torzs_id, max(utolso_id) as utolso_id%1 from ("
                           "%2 "
                           "union all "
                           "select torzs_id, id%3 from t_forgalom where stno=1 and datum>=?"
                           ") e group by torzs_id")
                .arg(sums, keptSelect(columns), listed(columns, QStringLiteral(", %c"))),
            ado::positional({keptYear, QDate(keptYear, 1, 1).toString(Qt::ISODate)})};
}

QStringList closingTriggerStatements(ado::Engine engine)
{
    using Make = QStringList (*)();
    // The driver picks the engine's builder, which is then called.
    return ado::Driver::of(engine).pick<Make>(sqliteTrigger, postgresTrigger)();
}

QStringList dropClosingTriggerStatements(ado::Engine engine)
{
    // Drops only the trigger; for Postgres the function of the same name is left as it is.
    return {ado::Driver::of(engine).dropTriggerIfExists(kTrigger, QStringLiteral("t_param"))};
}

} // namespace server::opening
