// The database schema, made by code for SQLite and PostgreSQL.
//
// Conventions
// - Every table is declared once, in SchemaTables.cpp, as a list of columns
//   (name, type, length or precision, nullable, default, identity key). The
//   create, alter and index statements of both engines are made from that
//   list; only the identity key comes from the dialect.
// - Names are written as the program spells them (t_forgalom, X_SZOTAR,
//   X_GrdToltParamok1) and never quoted, so statements name them in any
//   letter case: SQLite ignores the case, PostgreSQL folds them to lower case.
//   Column names are lower case, except the language columns of X_SZOTAR.
// - Types: texts varchar(n) with the lengths the forms use; amounts
//   numeric(18,2) not null default 0; rates and percentages numeric(7,3);
//   dates date; moments timestamp; switches smallint 0/1 (the grid
//   configuration keeps its "I"/"N" letters); keys integer identity "id"
//   (t_ecsadmin: "bizsz"). No boolean and no text type, so that both engines
//   report the same ADO type and size for every column.
// - Master tables are current while ervdatig is NULL.
// - No foreign keys: SQLite would not enforce them, and both engines must
//   behave alike; the procedures check the codes they are given.
// - t_forgalom: the first ten columns are fixed, then the register's 28
//   posting columns in its field order, then the columns the register never
//   posts. New journal columns go at the end.
// - x_schemaver holds the version of the schema in the database. A database
//   of an older version is brought up to date in one transaction: missing
//   tables, columns and indexes are added from the declarations, then the
//   data steps of the versions in between run. A column added later must be
//   nullable or have a default. A database newer than the program is refused.

#include "Schema.h"

#include "OpeningBalances.h"
#include "SchemaTables.h"
#include "YearCatchUp.h"

#include "../ado/Dialect.h"

#include <QDateTime>
#include <functional>

namespace server {

namespace {

const QString kSource = QStringLiteral("server::createSchema");

// Version 1: the first schema.
// Version 2: t_forgalom.par_id, the paired item of a posting.
// Version 3: X_GrdToltParamok1.egyedioszlop defaults to -1 (no unique column).
// Version 4: journals, partners and VAT keys (F_NAPLO, X_PARTNER, X_AFAKLC).
// Version 5: the amount limit kept by the database (guardAmounts).
// Version 6: amounts are numbers; the limit applies to an amount written or
// changed (PostgreSQL: triggers instead of version 5's checks).
// Version 7: indexes on lower(leltsz) of t_vidrol and t_forgalom, for the
// letter-case-blind checks of inventory numbers; t_vidrol.termek indexed.
// Version 8: the open year's opening balances kept (t_evnyito,
// t_param.nyito_ev) and carried on by the year-end closing's trigger;
// SQLite's lower(leltsz) indexes rebuilt by the program's lower(), folding
// every letter.
// Version 9: the indexes of version 7 on the program's folding under a
// name of its own (Dialect::folded), on PostgreSQL too, whatever the
// database's locale.
// Version 10: each run marks how far the journal went (t_param.ecs_naplo_id,
// ecs_storno_db; the mark a run found kept in t_ecsadmin), and the closing
// is refused while an item posted or reversed after the last run leaves
// the year's catch-up pending; the reversed items indexed for that check
// (a partial index, Index::where).
// Version 11: the kept opening balances keep the quantity too (t_evnyito.menny),
// for the lists that read them; the journal's asset index holds the item's
// id (torzs_id, stno, id), so an asset's latest item is found in the index
// (SQLite's held it already, as the rowid its entries end in: it stays).
// Version 12: the closing's refusal names the run to the year's end again as
// the way out (the guard, which every upgrade makes again, holds the text).
constexpr int kSchemaVersion = 12;

// Indexes of earlier versions that the declarations no longer hold,
// dropped before an upgrade writes anything: version 7's on lower(leltsz),
// which the program's sessions no longer fold as they were built.
const char* const kDroppedIndexes[] = {"ix_t_vidrol_lower_leltsz", "ix_t_forgalom_lower_leltsz"};
// Where an index's entries end in the key (SQLite), the asset index as the
// first databases of version 11 named it, by the key it does not name; the
// declared one of the same columns is named without it.
const char* const kDroppedWhereIndexesEndInTheKey[] = {"ix_t_forgalom_torzs_id_stno_id"};

struct UpgradeStep {
    int version;   // the step brings the data to this version
    std::function<void(ado::Connection&)> run;
};

// A column default changed in the declaration. SQLite cannot alter one in
// place: the table is made again from its declaration and its rows copied
// over, ids included.
void applyDeclaredDefault(ado::Connection& cn, const QString& tableName, const QString& column)
{
    const schema::Table* t = schema::table(tableName);
    const int ci = t ? t->indexOf(column) : -1;
    if (ci < 0)
        return;
    const schema::Column& c = t->columns[ci];
    if (const QString inPlace = cn.driver().setColumnDefault(t->name, c.name, c.defaultSql); !inPlace.isEmpty()) {
        cn.execute(inPlace);
        return;
    }
    ado::Recordset info = cn.execute(QStringLiteral("pragma table_info(%1)").arg(t->name));
    for (int r = 0; r < info.recordCount(); ++r)
        if (info.at(r, 1).toString().compare(c.name, Qt::CaseInsensitive) == 0
            && info.at(r, 4).toString().trimmed() == c.defaultSql)
            return;
    schema::Table uj = *t;
    uj.name = t->name + QStringLiteral("_uj");
    QStringList names;
    for (const schema::Column& col : t->columns)
        names << col.name;
    const QString list = names.join(QStringLiteral(", "));
    cn.execute(schema::createTableStatement(uj, cn.dialect()));
    cn.execute(QStringLiteral("insert into %1 (%2) select %2 from %3").arg(uj.name, list, t->name));
    cn.execute(QStringLiteral("drop table %1").arg(t->name));
    cn.execute(QStringLiteral("alter table %1 rename to %2").arg(uj.name, t->name));
    for (const schema::Index& ix : t->indexes)
        cn.execute(schema::createIndexStatement(*t, ix, cn.dialect()));
}

// Data changes that adding the declared tables and columns does not cover.
const QList<UpgradeStep>& upgradeSteps()
{
    static const QList<UpgradeStep> steps{
        {3, [](ado::Connection& cn) {
             applyDeclaredDefault(cn, QStringLiteral("X_GrdToltParamok1"), QStringLiteral("egyedioszlop"));
         }},
        // The runs before marked nothing: the last one registered stands for
        // the last run, what came after it pending.
        {10, [](ado::Connection& cn) {
             for (const QString& statement : catchup::markFromRegisteredRunStatements(cn.engine()))
                 cn.execute(statement);
         }},
        // The asset index without the id, which (torzs_id, stno, id) replaces
        // where an index holds only the columns it names; elsewhere it is the
        // declared one. The kept opening balances without the quantity are
        // forgotten with every upgrade.
        {11, [](ado::Connection& cn) {
             if (!cn.dialect().indexesEndInTheKey())
                 cn.execute(QStringLiteral("drop index if exists ix_t_forgalom_torzs_id_stno"));
         }},
    };
    return steps;
}

int installedVersion(ado::Connection& cn)
{
    if (!cn.dialect().tableExists(cn, QStringLiteral("x_schemaver")))
        return 0;
    ado::Recordset rs = cn.execute(QStringLiteral("select max(verzio) as verzio from x_schemaver"));
    if (rs.recordCount() == 0 || rs.value(0).isNull())
        return 0;
    return rs.value(0).toInt();
}

QStringList existingColumns(ado::Connection& cn, const QString& table)
{
    QStringList names;
    const ado::Recordset rs = cn.execute(QStringLiteral("select * from %1 where 1=0").arg(table));
    for (const ado::FieldInfo& f : rs.fields())
        names << f.name.toLower();
    return names;
}

void addMissingColumns(ado::Connection& cn, const schema::Table& t)
{
    const QStringList have = existingColumns(cn, t.name);
    for (const schema::Column& c : t.columns) {
        if (have.contains(c.name.toLower()))
            continue;
        if (c.identity)
            throw ado::Error(QStringLiteral("A(z) %1 tábla kulcsoszlopa (%2) hiányzik, a tábla nem frissíthető.")
                                 .arg(t.name, c.name),
                             kSource);
        cn.execute(QStringLiteral("alter table %1 add column %2").arg(t.name, schema::columnDefinition(c, cn.dialect())));
    }
}

// The amount guard of a table made again from its declaration (SchemaTables.h).
// PostgreSQL: version 5's checks "<table>_<column>_hatar" go; they tested
// the whole new row, so a row an earlier version stored beyond the limit
// could not be changed at all.
void guardAmounts(ado::Connection& cn, const schema::Table& t)
{
    const ado::Driver& driver = cn.driver();
    for (const char* event : {"insert", "update"})
        cn.execute(driver.dropTriggerIfExists(schema::guardName(t, event), t.name));
    for (const schema::Column& c : t.columns) {
        if (!schema::isAmount(c))
            continue;
        const QString drop =
            driver.dropCheckIfExists(t.name, QStringLiteral("%1_%2_hatar").arg(t.name.toLower(), c.name.toLower()));
        if (!drop.isEmpty())
            cn.execute(drop);
    }
    for (const QString& statement : schema::guardStatements(t, cn.engine()))
        cn.execute(statement);
}

// The lock of an upgrade where the transaction's own does not serialise
// them (PostgreSQL's advisory lock, "vupg").
constexpr qint64 kUpgradeLockKey = 0x76757067;

// What an upgrade the login has no right to is told with; the database
// stays as it was.
QString rightsText(ado::Connection& cn, int installed, const QString& what)
{
    // From the connection, not the server: after a refusal the transaction takes no statement.
    const QString user = cn.providerProperty(QStringLiteral("User ID")).toString();
    return QStringLiteral("Az adatbázis szerkezete (%1. verzió) régebbi a programénál (%2. verzió), de a(z) \"%3\" "
                          "bejelentkezésnek nincs joga a frissítéséhez: a táblák szerkezetét (ALTER TABLE) csak a "
                          "táblák tulajdonosa módosíthatja, és új táblához, eljáráshoz a séma CREATE joga kell. "
                          "Az adatbázis nem változott. Kérje meg az adatbázis tulajdonosát, hogy egyszer nyissa meg "
                          "ezzel a programmal!\n%4")
        .arg(installed)
        .arg(kSchemaVersion)
        .arg(user, what);
}

// PostgreSQL: the upgrade alters every table, so the login must own them
// (or be a member of their owner) and may create in the schema.
void requireUpgradeRights(ado::Connection& cn, int installed)
{
    const ado::Recordset notOwned = cn.execute(QStringLiteral(
        "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = current_schema() and c.relkind in ('r', 'p') "
        "and not pg_has_role(current_user, c.relowner, 'USAGE') order by c.relname limit 1"));
    if (notOwned.recordCount() > 0)
        throw ado::Error(rightsText(cn, installed,
                                    QStringLiteral("A(z) %1 tábla nem a bejelentkezésé.").arg(notOwned.value(0).toString())),
                         kSource, 42501);
    if (!cn.execute(QStringLiteral("select has_schema_privilege(current_schema(), 'CREATE')")).value(0).toBool())
        throw ado::Error(rightsText(cn, installed, QStringLiteral("A sémában nincs CREATE joga.")), kSource, 42501);
}

} // namespace

int schemaVersion()
{
    return kSchemaVersion;
}

void createSchema(ado::Connection& cn)
{
    // The usual case, without a transaction or a lock.
    if (installedVersion(cn) == kSchemaVersion)
        return;

    // One upgrade at a time: SQLite's transaction takes the write lock at
    // once, PostgreSQL's takes the lock below; a second program opening the
    // database meanwhile waits here, then finds the work done. Nobody sees
    // the schema half made: the whole upgrade is one transaction.
    ado::Transaction tr(cn);
    cn.driver().lockForTransaction(cn, kUpgradeLockKey);
    const int installed = installedVersion(cn);
    if (installed == kSchemaVersion) {
        tr.commit();
        return;
    }
    if (installed > kSchemaVersion)
        throw ado::Error(QStringLiteral("Az adatbázis szerkezete (%1. verzió) újabb, mint amit ez a program ismer "
                                        "(%2. verzió). Használja a program újabb változatát!")
                             .arg(installed)
                             .arg(kSchemaVersion),
                         kSource);
    if (cn.driver().hasLogins())
        requireUpgradeRights(cn, installed);

    try {
        const ado::Dialect& dialect = cn.dialect();
        // Before the tables: the indexes on the folding need its function,
        // and those it drops are made again with the declared ones.
        cn.driver().installFolding(cn);
        for (const char* ix : kDroppedIndexes)
            cn.execute(QStringLiteral("drop index if exists %1").arg(QLatin1String(ix)));
        if (dialect.indexesEndInTheKey())
            for (const char* ix : kDroppedWhereIndexesEndInTheKey)
                cn.execute(QStringLiteral("drop index if exists %1").arg(QLatin1String(ix)));
        QStringList existing = dialect.tables(cn);
        for (QString& name : existing)
            name = name.toLower();
        for (const schema::Table& t : schema::tables()) {
            if (existing.contains(t.name.toLower()))
                addMissingColumns(cn, t);
            else
                cn.execute(schema::createTableStatement(t, dialect));
            for (const schema::Index& ix : t.indexes)
                cn.execute(schema::createIndexStatement(t, ix, dialect));
        }
        for (const UpgradeStep& step : upgradeSteps())
            if (step.version > installed)
                step.run(cn);
        // What the opening balances keep, or how, may have changed with the
        // version: the next run sums them again from the journal.
        for (const QString& statement : opening::forgetStatements())
            cn.execute(statement);
        // After the steps: SQLite drops a table's triggers with a table made again.
        for (const schema::Table& t : schema::tables())
            guardAmounts(cn, t);
        for (const QString& statement : opening::dropClosingTriggerStatements(cn.engine()))
            cn.execute(statement);
        for (const QString& statement : opening::closingTriggerStatements(cn.engine()))
            cn.execute(statement);
        for (const QString& statement : catchup::dropClosingGuardStatements(cn.engine()))
            cn.execute(statement);
        for (const QString& statement : catchup::closingGuardStatements(cn.engine()))
            cn.execute(statement);

        cn.execute(QStringLiteral("delete from x_schemaver"));
        cn.execute(QStringLiteral("insert into x_schemaver (verzio, frissitve) values (?, ?)"),
                   ado::positional({kSchemaVersion, QDateTime::currentDateTime()}));
    } catch (const ado::Error& e) {
        // 42501 insufficient_privilege: a right the check above cannot see.
        if (cn.driver().hasLogins() && e.nativeError() == 42501)
            throw ado::Error(rightsText(cn, installed, e.description()), kSource, e.nativeError(), e.detail());
        throw;
    }
    tr.commit();
}

} // namespace server
