#include "YearCatchUp.h"

#include "MovementCodeRow.h"

#include "MovementKinds.h"

#include "../ado/Driver.h"

namespace server::catchup {

namespace {

const QString kGuard = QStringLiteral("t_param_evzaras_ecs");

QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// A kind as one text: its btip's digit ("?" for any other), the sign of its
// amounts (n, z, p), withdrawal and termination (0, 1), and the side of its
// pair (s: the item's pair came first, m: otherwise). The run reads a code
// that the movement table does not know as the kind of no btip.
const QString kDigits = QStringLiteral("0123456789");
const QString kUnknown = QStringLiteral("?z00");

QString kindKey(const movement::Kind& k)
{
    const QString cls = k.btip.size() == 1 && kDigits.contains(k.btip) ? k.btip : QStringLiteral("?");
    const QChar sign = k.elojel < 0 ? u'n' : k.elojel > 0 ? u'p' : u'z';
    return cls + sign + (k.kivezetes ? u'1' : u'0') + (k.megszuntetes ? u'1' : u'0');
}

// Every key the rule says lowers from the next day. The rule reads the
// sign of bto_elojel and the two switches, so one value of each stands for
// all.
const QString& loweringKeys()
{
    static const QString keys = [] {
        QStringList out;
        for (const QChar cls : kDigits + u'?')
            for (int sign : {-1, 0, 1})
                for (bool kiv : {false, true})
                    for (bool meg : {false, true})
                        for (bool pairFirst : {false, true}) {
                            const movement::Kind k{QString(cls), sign, kiv, meg};
                            const movement::Side side = pairFirst && movement::movesStock(k.btip)
                                                            ? movement::Side::Stock
                                                            : movement::Side::Moved;
                            if (movement::lowersFromNextDay(k, side))
                                out << quoted(kindKey(k) + (pairFirst ? u's' : u'm'));
                        }
        return out.join(QStringLiteral(", "));
    }();
    return keys;
}

// A code's kind from the row its items are read by, as the run reads it.
QString kindKeySql(const QString& item)
{
    QStringList digits;
    for (const QChar d : kDigits)
        digits << quoted(QString(d));
    const QString key = QStringLiteral(
                            "case when trim(btip) in (%1) then trim(btip) else '?' end "
                            "|| case when coalesce(bto_elojel, 0) < 0 then 'n' when coalesce(bto_elojel, 0) > 0 then 'p' "
                            "else 'z' end "
                            "|| case when kivezetes <> 0 then '1' else '0' end "
                            "|| case when megszuntetes <> 0 then '1' else '0' end")
                            .arg(digits.join(QStringLiteral(", ")));
    return QStringLiteral("coalesce((%1), %2)")
        .arg(movement::codeRowSelect(key, movement::CodeRow::OfItem, item + QStringLiteral(".mn")), quoted(kUnknown));
}

// The year's reversed items, but the depreciation items, up to the item
// id upTo (all of them when empty), where the condition also holds: through
// the journal's partial index of them (its condition written as the index
// has it), so that a run does not read the year's items again.
QString reversedSql(const QString& yearStart, const QString& upTo = QString(), const QString& also = QString())
{
    return QStringLiteral("(select count(*) from t_forgalom where stno = 0 and mn <> '99' and datum >= %1%2%3)")
        .arg(yearStart, upTo.isEmpty() ? QString() : QStringLiteral(" and id <= ") + upTo,
             also.isEmpty() ? QString() : QStringLiteral(" and ") + also);
}

QStringList sqliteGuard()
{
    return {QStringLiteral("create trigger %1 before update of akt_ev on t_param for each row "
                           "when new.akt_ev > old.akt_ev and %2 "
                           "begin select raise(abort, %3); end")
                .arg(kGuard, pendingCondition(QStringLiteral("old"), QStringLiteral("printf('%04d-01-01', old.akt_ev)")),
                     quoted(closingRefusal()))};
}

QStringList postgresGuard()
{
    return {QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin "
                           "if %2 then raise exception using message = %3; end if; "
                           "return new; end $$")
                .arg(kGuard, pendingCondition(QStringLiteral("old"), QStringLiteral("make_date(old.akt_ev, 1, 1)")),
                     quoted(closingRefusal())),
            QStringLiteral("create trigger %1 before update of akt_ev on t_param for each row "
                           "when (new.akt_ev > old.akt_ev) execute procedure %1()")
                .arg(kGuard)};
}

} // namespace

QString lowersFromNextDaySql(const QString& item)
{
    return QStringLiteral("(%1 || case when %2.par_id < %2.id then 's' else 'm' end) in (%3)")
        .arg(kindKeySql(item), item, loweringKeys());
}

QString pendingCondition(const QString& param, const QString& yearStart)
{
    return QStringLiteral(
               "(%1.ecs_naplo_id is not null and %1.ecsdat is not null and ("
               "exists (select 1 from t_forgalom f where f.id > %1.ecs_naplo_id and f.stno = 1 and f.mn <> '99' "
               "and (f.datum < %1.ecsdat or (f.datum = %1.ecsdat and not %2))) "
               "or %3 > coalesce(%1.ecs_storno_db, 0)))")
        .arg(param, lowersFromNextDaySql(QStringLiteral("f")),
             reversedSql(yearStart, param + QStringLiteral(".ecs_naplo_id")));
}

QString pendingStatement()
{
    return QStringLiteral("select count(*) from t_param p where p.id = ? and %1")
        .arg(pendingCondition(QStringLiteral("p"), QStringLiteral("?")));
}

// The mark is the journal's highest id: every reversed item is at or below
// it, so the count takes no bound.
QString markStatement()
{
    return QStringLiteral("update t_param set ecs_naplo_id = (select max(id) from t_forgalom), ecs_storno_db = %1 "
                          "where id = ?")
        .arg(reversedSql(QStringLiteral("?")));
}

QString keepPreviousMarkStatement()
{
    return QStringLiteral("update t_ecsadmin set elozo_naplo_id = (select ecs_naplo_id from t_param where id = ?), "
                          "elozo_storno_db = (select ecs_storno_db from t_param where id = ?) "
                          "where bizsz = ?");
}

QString restoreMarkStatement()
{
    return QStringLiteral("update t_param set ecs_naplo_id = (select elozo_naplo_id from t_ecsadmin where bizsz = ?), "
                          "ecs_storno_db = (select elozo_storno_db from t_ecsadmin where bizsz = ?)");
}

// It names the one way out that is always open: the run to the year's end
// again. A reversal of the run is refused once an item was posted after
// it, and a run is needed after it all the same.
QString closingRefusal()
{
    return QStringLiteral("Az év nem zárható le: az utolsó Écs elszámolás után olyan tételt könyveltek vagy "
                          "sztornóztak, amely az elszámolás által már elszámolt napokra is hat, így az év "
                          "értékcsökkenése nem teljes. Számolja el újra az év Écs-jét december 31-ig, utána "
                          "zárja le az évet!");
}

QStringList closingGuardStatements(ado::Engine engine)
{
    using Make = QStringList (*)();
    return ado::Driver::of(engine).pick<Make>(sqliteGuard, postgresGuard)();
}

QStringList dropClosingGuardStatements(ado::Engine engine)
{
    return {ado::Driver::of(engine).dropTriggerIfExists(kGuard, QStringLiteral("t_param"))};
}

// Pending rather than lost: a closing refused with nothing left to catch
// up costs one run to 31 December; one let through without its catch-up
// leaves the closed year short for good. A reversal is before the run
// where its moment is (storno_idopont, rogzitve).
QStringList markFromRegisteredRunStatements(ado::Engine engine)
{
    const QString yearStart = ado::Driver::of(engine).pick(QStringLiteral("printf('%04d-01-01', t_param.akt_ev)"),
                                                           QStringLiteral("make_date(t_param.akt_ev, 1, 1)"));
    const QString lastRun = QStringLiteral("(select max(bizsz) from t_ecsadmin where storno = 0)");
    return {QStringLiteral("update t_param set ecs_naplo_id = case when ecsdat is null then null else "
                           "coalesce((select max(f.id) from t_forgalom f where f.mn = '99' and f.stno = 1 "
                           "and f.bbizsz = %1), 0) end")
                .arg(lastRun),
            QStringLiteral("update t_param set ecs_storno_db = %1 where ecs_naplo_id is not null")
                .arg(reversedSql(yearStart, QStringLiteral("t_param.ecs_naplo_id"),
                                 QStringLiteral("storno_idopont < (select rogzitve from t_ecsadmin where bizsz = %1)")
                                     .arg(lastRun)))};
}

} // namespace server::catchup
