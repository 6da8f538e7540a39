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

#include "SchemaTables.h"

#include "../ado/Dialect.h"
#include "../money/Money.h"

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
constexpr int kSchemaVersion = 5;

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
    if (cn.engine() != ado::Engine::SQLite) {
        cn.execute(QStringLiteral("alter table %1 alter column %2 set default %3").arg(t->name, c.name, c.defaultSql));
        return;
    }
    ado::Recordset info = cn.execute(QStringLiteral("pragma table_info(%1)").arg(t->name));
    for (const QVariantList& row : info.rows())
        if (row.value(1).toString().compare(c.name, Qt::CaseInsensitive) == 0
            && row.value(4).toString().trimmed() == c.defaultSql)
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
        cn.execute(schema::createIndexStatement(*t, ix));
}

// Data changes that adding the declared tables and columns does not cover.
const QList<UpgradeStep>& upgradeSteps()
{
    static const QList<UpgradeStep> steps{
        {3, [](ado::Connection& cn) {
             applyDeclaredDefault(cn, QStringLiteral("X_GrdToltParamok1"), QStringLiteral("egyedioszlop"));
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

// The amount columns of a table: numeric(18,2).
QList<schema::Column> amountColumns(const schema::Table& t)
{
    QList<schema::Column> out;
    for (const schema::Column& c : t.columns)
        if (schema::isAmount(c))
            out << c;
    return out;
}

// The limit written into a statement: 9999999999999.99.
QString limitSql()
{
    return money::Money::maxStored().toString();
}

// An amount beyond money::Money::maxStored() either way is refused by the
// database itself, whatever type the value was bound with (a text or a
// double as well as an amount), with "Egy összeg túl nagy (legfeljebb
// 9 999 999 999 999,99): <table>.<column>". SQLite: one trigger before
// insert and one before update, whose body runs only for a value beyond
// the limit; PostgreSQL: a check per column, "<table>_<column>_hatar",
// not validated against the rows already stored (an older version could
// store such a value; they stay readable).
void guardAmounts(ado::Connection& cn, const schema::Table& t)
{
    const QList<schema::Column> amounts = amountColumns(t);
    const QString table = t.name.toLower();
    if (cn.engine() == ado::Engine::SQLite) {
        for (const char* event : {"insert", "update"}) {
            const QString trigger = QStringLiteral("%1_osszeghatar_%2").arg(table, QLatin1String(event));
            cn.execute(QStringLiteral("drop trigger if exists %1").arg(trigger));
            if (amounts.isEmpty())
                continue;
            QStringList beyond, raises;
            for (const schema::Column& c : amounts) {
                const QString test = QStringLiteral("abs(new.%1) > %2").arg(c.name, limitSql());
                beyond << test;
                raises << QStringLiteral("select raise(abort, '%1') where %2;")
                              .arg(money::amountLimitText(QStringLiteral("%1.%2").arg(table, c.name)), test);
            }
            cn.execute(QStringLiteral("create trigger %1 before %2 on %3 for each row when %4 begin %5 end")
                           .arg(trigger, QLatin1String(event), t.name, beyond.join(QStringLiteral(" or ")),
                                raises.join(u' ')));
        }
        return;
    }
    QStringList have;
    const ado::Recordset rs = cn.execute(
        QStringLiteral("select conname from pg_constraint where conrelid = to_regclass(?) and contype = 'c'"),
        ado::positional({table}));
    for (const QVariantList& row : rs.rows())
        have << row.value(0).toString();
    for (const schema::Column& c : amounts) {
        const QString name = QStringLiteral("%1_%2_hatar").arg(table, c.name.toLower());
        if (have.contains(name))
            continue;
        cn.execute(QStringLiteral("alter table %1 add constraint %2 check (%3 between -%4 and %4) not valid")
                       .arg(t.name, name, c.name, limitSql()));
    }
}

} // namespace

int schemaVersion()
{
    return kSchemaVersion;
}

void createSchema(ado::Connection& cn)
{
    const int installed = installedVersion(cn);
    if (installed == kSchemaVersion)
        return;
    if (installed > kSchemaVersion)
        throw ado::Error(QStringLiteral("Az adatbázis szerkezete (%1. verzió) újabb, mint amit ez a program ismer "
                                        "(%2. verzió). Használja a program újabb változatát!")
                             .arg(installed)
                             .arg(kSchemaVersion),
                         kSource);

    ado::Transaction tr(cn);
    const ado::Dialect& dialect = cn.dialect();
    QStringList existing = dialect.tables(cn);
    for (QString& name : existing)
        name = name.toLower();
    for (const schema::Table& t : schema::tables()) {
        if (existing.contains(t.name.toLower()))
            addMissingColumns(cn, t);
        else
            cn.execute(schema::createTableStatement(t, dialect));
        for (const schema::Index& ix : t.indexes)
            cn.execute(schema::createIndexStatement(t, ix));
    }
    for (const UpgradeStep& step : upgradeSteps())
        if (step.version > installed)
            step.run(cn);
    // After the steps: SQLite drops a table's triggers with a table made again.
    for (const schema::Table& t : schema::tables())
        guardAmounts(cn, t);

    cn.execute(QStringLiteral("delete from x_schemaver"));
    cn.execute(QStringLiteral("insert into x_schemaver (verzio, frissitve) values (?, ?)"),
               ado::positional({kSchemaVersion, QDateTime::currentDateTime()}));
    tr.commit();
}

} // namespace server
