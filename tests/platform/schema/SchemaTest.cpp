/*
 * Tests how the server schema is created and upgraded on SQLite and PostgreSQL. The suites cover
 * fresh schemas, basic rows, version-by-version upgrades of hand-built older databases, the
 * case-blind folding and its indexes, the limit and number checks on amount columns, concurrent
 * upgrades and the refusal of newer databases. SchemaOnEmpty gives each test a fresh empty
 * database through EmptyDatabase, for the engine passed as the test parameter. SchemaOnTemplate
 * works on the database that testdb::DbTest prepares. Most upgrade tests follow one order: build
 * or degrade an earlier state, set x_schemaver.verzio, call createSchema, then check the version
 * and the rows.
 */
#include "TestDb.h"

#include "platform/ado/Dialect.h"
#include "platform/ado/Error.h"
#include "platform/money/Money.h"
#include "platform/server/Procedures.h"
#include "platform/server/Schema.h"
#include "platform/server/SchemaTables.h"
#include "platform/server/YearCatchUp.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

// Lowercases the names so comparisons do not depend on how each engine reports the case of column
// names.
QStringList fieldNames(const ado::Recordset& rs)
{
    QStringList names;
    for (const ado::FieldInfo& f : rs.fields())
        names << f.name.toLower();
    return names;
}

// Returns the first column of the first row, or a null QVariant when the statement returns no
// rows.
QVariant scalar(ado::Connection& cn, const QString& sql, const ado::Params& params = {})
{
    ado::Recordset rs = cn.execute(sql, params);
    return rs.recordCount() ? rs.value(0) : QVariant();
}

// A database without any table, on the engine of the test.
class EmptyDatabase {
public:
    // The name joins "schema_" to 12 hex digits of a fresh UUID, so databases created by different
    // tests or runs do not collide. The master connection string is built for the engine and the
    // temporary folder.
    explicit EmptyDatabase(ado::Engine e) : engine_(e)
    {
        name_ = QStringLiteral("schema_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        master_ = std::make_unique<ado::Connection>();
        master_->setConnectionString(testdb::masterConnectionString(e, dir_.path()));
        // On SQLite the database is the file <name>.sqlite in the temporary folder, and the QFile
        // closes it when the block ends. On PostgreSQL the master connection creates the database
        // by name.
        if (e == ado::Engine::SQLite) {
            // A file of no bytes is an empty SQLite database.
            QFile f(dir_.filePath(name_ + QStringLiteral(".sqlite")));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            master_->open();
            master_->execute(QStringLiteral("create database ") + name_);
        }
        cn_ = master_->connectionTo(name_);
        cn_->open();
    }
    // The test connection closes before the drop, because PostgreSQL refuses to drop a database
    // that still has open connections. Members are destroyed in reverse order, so both connections
    // are gone before dir_ removes the SQLite file.
    ~EmptyDatabase()
    {
        cn_->close();
        if (engine_ == ado::Engine::PostgreSQL)
            master_->execute(QStringLiteral("drop database ") + name_);
    }
    ado::Connection& cn() { return *cn_; }
    // A second program's connection to the same database, open.
    std::unique_ptr<ado::Connection> another()
    {
        // The caller owns the returned connection; it is used to hold an upgrade open while the
        // test's own connection tries another.
        auto c = master_->connectionTo(name_);
        c->open();
        return c;
    }

private:
    ado::Engine engine_;
    QTemporaryDir dir_;
    QString name_;
    std::unique_ptr<ado::Connection> master_;
    std::unique_ptr<ado::Connection> cn_;
};

class SchemaOnEmpty : public ::testing::TestWithParam<ado::Engine> {
protected:
    // Each test starts from an empty database. A test may also replace db to start over within the
    // test.
    void SetUp() override { db = std::make_unique<EmptyDatabase>(GetParam()); }
    ado::Connection& cn() { return db->cn(); }
    std::unique_ptr<EmptyDatabase> db;
};

TEST_P(SchemaOnEmpty, CreatesEveryTableAndRecordsTheVersion)
{
    server::createSchema(cn());

    QStringList have = cn().dialect().tables(cn());
    for (QString& t : have)
        t = t.toLower();
    for (const char* name : {"t_param", "t_mozgas", "t_vidrol", "t_forgalom", "t_ecsadmin", "a_raktar", "f_tukor",
                             "x_szerv", "x_msz", "x_szemt", "f_vez_alttorzs", "x_kezelok", "x_szotar",
                             "x_vallalat", "x_grdtoltparamok1", "x_grdtoltparamok2", "t_vidrol_tartozek",
                             "t_feloszt", "t_epulet", "t_gep", "t_immaterialis", "t_egyeb", "x_schemaver"})
        EXPECT_TRUE(have.contains(QString::fromLatin1(name))) << name;
    // A "where 1=0" select returns the fields without any rows, so each created table must have
    // exactly the columns its definition lists.
    for (const server::schema::Table& t : server::schema::tables())
        EXPECT_EQ(fieldNames(cn().execute(QStringLiteral("select * from %1 where 1=0").arg(t.name))).size(),
                  t.columns.size())
            << t.name.toStdString();

    // Exactly one version row, holding the program's schema version.
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from x_schemaver")).toInt(), 1);
    EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), server::schemaVersion());
}

TEST_P(SchemaOnEmpty, BasicRowsGoInOnceAndWithoutAnOperator)
{
    server::createSchema(cn());
    server::insertBasicRows(cn());
    const int kinds = scalar(cn(), QStringLiteral("select count(*) from t_mozgas")).toInt();
    // The second call must add nothing: the counts checked below equal those after the first call.
    // No operator row is created.
    server::insertBasicRows(cn());

    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_param")).toInt(), 1);
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_mozgas")).toInt(), kinds);
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from x_vallalat")).toInt(), 1);
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from x_kezelok")).toInt(), 0);
}

// An older database keeps its rows and gets what it lacks.
TEST_P(SchemaOnEmpty, UpgradesAnOlderDatabaseInPlace)
{
    // A hand-built version-0 database: the version table and a minimal t_param with one row.
    cn().execute(QStringLiteral("create table x_schemaver (verzio integer not null)"));
    cn().execute(QStringLiteral("insert into x_schemaver (verzio) values (0)"));
    cn().execute(QStringLiteral("create table t_param (id integer primary key, akt_ev integer)"));
    cn().execute(QStringLiteral("insert into t_param (id, akt_ev) values (1, 2021)"));

    // The upgrade keeps that row, adds the missing ecsdat column as null, and creates the tables
    // that were missing, such as t_forgalom.
    server::createSchema(cn());

    ado::Recordset rs = cn().execute(QStringLiteral("select akt_ev, ecsdat from t_param"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("akt_ev")).toInt(), 2021);
    EXPECT_TRUE(rs.value(QStringLiteral("ecsdat")).isNull());
    EXPECT_TRUE(cn().dialect().tableExists(cn(), QStringLiteral("t_forgalom")));
    EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), server::schemaVersion());
}

// A database of the first version: its journal rows stay, the pair column
// comes empty, at the end, with its index.
TEST_P(SchemaOnEmpty, AFirstVersionJournalGetsThePairColumn)
{
    server::createSchema(cn());
    // This rebuilds t_forgalom without par_id and its index. The table is copied, dropped, and
    // recreated by "create table as" from the other columns, then given one row with id 7 and the
    // version 1.
    cn().execute(QStringLiteral("drop index ix_t_forgalom_par_id"));
    cn().execute(QStringLiteral("create table t_regi as select * from t_forgalom"));
    const ado::Recordset all = cn().execute(QStringLiteral("select * from t_forgalom where 1=0"));
    QStringList old = fieldNames(all);
    old.removeAll(QStringLiteral("par_id"));
    cn().execute(QStringLiteral("drop table t_forgalom"));
    cn().execute(QStringLiteral("create table t_forgalom as select %1 from t_regi").arg(old.join(u',')));
    // positional binds the values to the '?' marks in order.
    cn().execute(QStringLiteral("insert into t_forgalom (id, torzs_id, mn, datum, stno) values (7, 1, '00', ?, 1)"),
                 ado::positional({QStringLiteral("2022-01-01")}));
    cn().execute(QStringLiteral("update x_schemaver set verzio = 1"));

    server::createSchema(cn());

    const ado::Recordset rs = cn().execute(QStringLiteral("select * from t_forgalom"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(fieldNames(rs).last(), QStringLiteral("par_id"));
    EXPECT_EQ(rs.value(QStringLiteral("id")).toInt(), 7);
    EXPECT_TRUE(rs.value(QStringLiteral("par_id")).isNull());
    EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), server::schemaVersion());
    // The index is there again: creating it a second time under its name is refused.
    EXPECT_THROW(cn().execute(QStringLiteral("create index ix_t_forgalom_par_id on t_forgalom (par_id)")), ado::Error);
}

// Version 3 changes a column default, which SQLite makes by rebuilding the
// table: rows and ids stay, the index comes back.
TEST_P(SchemaOnEmpty, TheUniqueColumnDefaultBecomesNoneOnUpgrade)
{
    // Copies the current definition of the table, looked up in mixed case, and changes the default
    // of egyedioszlop to 0, to rebuild the older table.
    server::schema::Table regi = *server::schema::table(QStringLiteral("X_GrdToltParamok1"));
    regi.columns[regi.indexOf(QStringLiteral("egyedioszlop"))].defaultSql = QStringLiteral("0");
    cn().execute(server::schema::createTableStatement(regi, cn().dialect()));
    cn().execute(QStringLiteral("create table x_schemaver (verzio integer not null)"));
    cn().execute(QStringLiteral("insert into x_schemaver (verzio) values (1)"));
    // The row is inserted without egyedioszlop, so it takes the old default of 0; its id is kept
    // for the checks after the upgrade.
    cn().execute(QStringLiteral("insert into X_GrdToltParamok1 (programnev, formnev, gridnev) values ('regi', 'F', 'G')"));
    const int id = scalar(cn(), QStringLiteral("select id from X_GrdToltParamok1")).toInt();

    server::createSchema(cn());

    // A row inserted after the upgrade takes the new default, −1. The old row must keep its id,
    // its values and its 0, and the new id must be larger.
    cn().execute(QStringLiteral("insert into X_GrdToltParamok1 (programnev, formnev, gridnev) values ('uj', 'F', 'G')"));
    ado::Recordset rs = cn().execute(
        QStringLiteral("select id, programnev, egyedioszlop from X_GrdToltParamok1 order by id"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.at(0, 0).toInt(), id);
    EXPECT_EQ(rs.at(0, 1).toString(), "regi");
    EXPECT_EQ(rs.at(0, 2).toInt(), 0);
    EXPECT_GT(rs.at(1, 0).toInt(), id);
    EXPECT_EQ(rs.at(1, 2).toInt(), -1);
    EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), server::schemaVersion());
    // After SQLite's rebuild exactly one index remains on the table.
    if (cn().engine() == ado::Engine::SQLite) {
        EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from sqlite_master where type = 'index' and "
                                              "tbl_name = 'X_GrdToltParamok1'")).toInt(),
                  1);
    }
}

// The letter-case-blind checks of inventory numbers go through their
// index on both engines, in a database that gets it by the upgrade too
// (PostgreSQL: told not to scan, so an empty table shows whether the
// index can serve the statement at all).
TEST_P(SchemaOnEmpty, CaseBlindNumberChecksGoThroughTheirIndex)
{
    server::createSchema(cn());
    // Drops the folded indexes on both tables and sets version 6, so the upgrade from 6 has to
    // create them again.
    for (const char* t : {"t_vidrol", "t_forgalom"})
        cn().execute(QStringLiteral("drop index ix_%1_folded_leltsz").arg(QLatin1String(t)));
    cn().execute(QStringLiteral("update x_schemaver set verzio = 6"));
    server::createSchema(cn());

    const bool sqlite = GetParam() == ado::Engine::SQLite;
    // On PostgreSQL sequential scans are switched off, so the plan shows the index whenever the
    // index can serve the statement, even though the table is empty.
    if (!sqlite)
        cn().execute(QStringLiteral("set enable_seqscan = off"));
    // Two conditions: equality on the folded column with one bound value, and a prefix match with
    // the two bounds that prefixBounds returns.
    const QString starts = cn().dialect().startsWith(ado::Dialect::folded(QStringLiteral("leltsz")));
    const struct {
        const char* what;
        QString condition;
        QVariantList values;
    } cases[] = {
        {"equal", ado::Dialect::foldedEquals(QStringLiteral("leltsz")), {QStringLiteral("GEP-0001")}},
        {"starts with", starts, ado::Dialect::prefixBounds(QStringLiteral("gep-"))},
    };
    for (const auto& c : cases)
        for (const char* t : {"t_vidrol", "t_forgalom"}) {
            SCOPED_TRACE(std::string(c.what) + " " + t);
            // The plan of the statement with its values written in: the
            // plan of a prepared statement is not asked for on PostgreSQL.
            QString sql = QStringLiteral("select leltsz from %1 where %2").arg(QLatin1String(t), c.condition);
            // Each '?' in turn is replaced by its value in single quotes; the test values contain
            // no quote.
            for (const QVariant& v : c.values)
                sql.replace(sql.indexOf(u'?'), 1, u'\'' + v.toString() + u'\'');
            ado::Recordset plan =
                cn().execute((sqlite ? QStringLiteral("explain query plan ") : QStringLiteral("explain ")) + sql);
            QString text;
            // The plan text sits in the last column of each plan row on both engines.
            for (plan.moveFirst(); !plan.eof(); plan.moveNext())
                text += plan.value(plan.fieldCount() - 1).toString() + u'\n';
            EXPECT_TRUE(text.contains(QStringLiteral("ix_%1_folded_leltsz").arg(QLatin1String(t)))) << text.toStdString();
        }
}

// The database's folding folds every letter on both engines, as the
// program folds a text itself.
TEST_P(SchemaOnEmpty, TheFoldingFoldsEveryLetterAsTheProgramDoes)
{
    server::createSchema(cn());
    // The statement "select <folded ?>" returns the database's folding of one bound text.
    const QString fold = QStringLiteral("select ") + ado::Dialect::folded(QStringLiteral("?"));
    const struct {
        const char* text;
        const char* lower;
    } cases[] = {
        {"ÁÉÍÓÖŐÚÜŰ", "áéíóöőúüű"},
        {"ÉPÜLET-0007 é-0001", "épület-0007 é-0001"},
        {"áéíóöőúüű Abc 12 %_.", "áéíóöőúüű abc 12 %_."},
        {"ABC-0001", "abc-0001"},
        {"ÄÇÑŠŁ ΣΩ ЖЯ", "äçñšł σω жя"},
        {"İ ẞ ǅ K ΟΔΟΣ", "i ß ǆ k οδοσ"},   // K the Kelvin sign; no final sigma
        {"€ 😀", "€ 😀"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // The database's folding and Dialect::lower must give the same text for each case.
        EXPECT_EQ(scalar(cn(), fold, ado::positional({text})).toString(), QString::fromUtf8(c.lower));
        EXPECT_EQ(ado::Dialect::lower(text), QString::fromUtf8(c.lower));
    }
    // Folding a null yields null, not an empty text.
    EXPECT_TRUE(scalar(cn(), QStringLiteral("select ") + ado::Dialect::folded(QStringLiteral("null"))).isNull());

    // Every character, of one to four bytes in UTF-8 (but U+FFFE and U+FFFF,
    // which SQLite's UTF-16 texts turn into U+FFFD whatever the folding does);
    // and the Latin letters alone, which PostgreSQL's folding looks up in a
    // shorter list.
    for (const char32_t last : {char32_t(0x24F), char32_t(0x10FFFF)}) {
        SCOPED_TRACE(int(last));
        QList<char32_t> points;
        for (char32_t c = 1; c <= last; ++c)
            if ((c < 0xD800 || c > 0xDFFF) && c != 0xFFFE && c != 0xFFFF)
                points.append(c);
        const QString all = QString::fromUcs4(points.constData(), points.size());
        const QString folded = scalar(cn(), fold, ado::positional({all})).toString();
        ASSERT_EQ(folded.size(), ado::Dialect::lower(all).size());
        const QList<uint> got = folded.toUcs4(), want = ado::Dialect::lower(all).toUcs4();
        for (qsizetype i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << "U+" << QString::number(points[i], 16).toUpper().toStdString();
    }
}

// A database of version 7 (SQLite's own lower() built its indexes, which so
// miss an accented capital) or of version 8 (the program's folding under
// the name lower()): the upgrade puts the indexes on the folding under its
// own name, and every spelling of a number is found through them.
TEST_P(SchemaOnEmpty, AnUpgradePutsTheNumberIndexesOnTheProgramsFolding)
{
    const bool sqlite = GetParam() == ado::Engine::SQLite;
    server::createSchema(cn());
    // Both tables get the same two numbers, written with capital accented letters.
    for (const char* leltsz : {"É-0001", "ÉPÜLET-0007"}) {
        cn().execute(QStringLiteral("insert into t_vidrol (leltsz) values (?)"), ado::positional({QString::fromUtf8(leltsz)}));
        cn().execute(QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, leltsz) values (1, '00', '2024-01-01', ?)"),
                     ado::positional({QString::fromUtf8(leltsz)}));
    }
    // Counts the rows whose number matches the bound spelling under the folded comparison.
    const auto found = [&](const char* table, const char* leltsz) {
        return scalar(cn(),
                      QStringLiteral("select count(*) from %1 where %2")
                          .arg(QLatin1String(table), ado::Dialect::foldedEquals(QStringLiteral("leltsz"))),
                      ado::positional({QString::fromUtf8(leltsz)}))
            .toInt();
    };
    // Lists the leltsz indexes of t_ tables in name order. The underscores are escaped because '_'
    // is a LIKE wildcard.
    const QString indexes = sqlite ? QStringLiteral("select name from sqlite_master where type = 'index' and "
                                                    "name like 'ix\\_t\\_%\\_leltsz' escape '\\' order by name")
                                   : QStringLiteral("select indexname from pg_indexes where schemaname = current_schema() "
                                                    "and indexname like 'ix\\_t\\_%\\_leltsz' order by indexname");
    const auto indexNames = [&] {
        QStringList out;
        ado::Recordset rs = cn().execute(indexes);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    };
    // Both passes use the same database: makeEarlierFolding turns the previous pass's upgraded
    // state back into the given version's folding, and the lower-named index must be present
    // before each upgrade.
    for (const int version : {7, 8}) {
        SCOPED_TRACE(version);
        testdb::makeEarlierFolding(cn(), version);
        ASSERT_TRUE(indexNames().contains(QStringLiteral("ix_t_vidrol_lower_leltsz")));
        if (sqlite && version == 7) {
            ASSERT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_vidrol where lower(leltsz) = lower(?)"),
                             ado::positional({QString::fromUtf8("é-0001")}))
                          .toInt(),
                      0)
                << "the index of version 7 serves the statement";
        }

        // After the upgrade exactly four indexes remain, a folded and a plain one for each table,
        // and the lower-named index is gone. Each of the four spellings must then be found exactly
        // once in both tables.
        server::createSchema(cn());
        EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), server::schemaVersion());
        EXPECT_EQ(indexNames(), (QStringList{QStringLiteral("ix_t_forgalom_folded_leltsz"), QStringLiteral("ix_t_forgalom_leltsz"),
                                             QStringLiteral("ix_t_vidrol_folded_leltsz"), QStringLiteral("ix_t_vidrol_leltsz")}));
        for (const char* table : {"t_vidrol", "t_forgalom"})
            for (const char* leltsz : {"é-0001", "É-0001", "épület-0007", "ÉpÜlEt-0007"}) {
                SCOPED_TRACE(std::string(table) + " " + leltsz);
                EXPECT_EQ(found(table, leltsz), 1);
            }
        // On SQLite the integrity check rebuilds the index values with the folding, so "ok" shows
        // the indexes agree with the folding.
        if (sqlite)
            EXPECT_EQ(scalar(cn(), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    }
}

// PostgreSQL: a folding function that another hand changed in the
// database is the program's again after an upgrade, and the indexes it
// built meanwhile are built again (told not to scan, so the lookups go
// through them).
TEST_P(SchemaOnEmpty, AnUpgradeBringsTheFoldingFunctionBackAndRebuildsItsIndexes)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite's sessions get the folding, the database keeps none";
    server::createSchema(cn());
    // Replaces the folding function in the database with a different definition. The row inserted
    // next is indexed through that definition.
    cn().execute(QStringLiteral("create or replace function %1(t text) returns text language sql immutable as "
                                "$$select pg_catalog.lower(t collate \"C\")$$")
                     .arg(QLatin1String(ado::Dialect::foldingName())));
    cn().execute(QStringLiteral("insert into t_vidrol (leltsz) values (?)"), ado::positional({QString::fromUtf8("ÉP-0001")}));
    cn().execute(QStringLiteral("update x_schemaver set verzio = 8"));
    cn().execute(QStringLiteral("set enable_seqscan = off"));
    const auto found = [&](const char* leltsz) {
        return scalar(cn(), QStringLiteral("select count(*) from t_vidrol where %1").arg(ado::Dialect::foldedEquals("leltsz")),
                      ado::positional({QString::fromUtf8(leltsz)}))
            .toInt();
    };
    // Before the upgrade only the exact spelling is checked.
    ASSERT_EQ(found("ÉP-0001"), 1);

    // The upgrade must restore the function and rebuild the index. After it, every spelling is
    // found through the index, and the function folds accented capitals.
    server::createSchema(cn());
    for (const char* leltsz : {"ÉP-0001", "ép-0001", "Ép-0001"})
        EXPECT_EQ(found(leltsz), 1) << leltsz;
    EXPECT_EQ(scalar(cn(), QStringLiteral("select ") + ado::Dialect::folded(QStringLiteral("?")),
                     ado::positional({QString::fromUtf8("ÉPÜLET")}))
                  .toString(),
              QString::fromUtf8("épület"));
}

// Another SQLite program opening a company (the SQLite shell) reads it as
// it is, but fails aloud where it would fold apart from the program: the
// whole integrity check, and a write of an inventory number, name the
// function it lacks and change nothing. With the program's functions
// loaded it writes as the program does.
TEST_P(SchemaOnEmpty, AnotherSqliteProgramFailsAloudWhereItWouldFoldApart)
{
    if (GetParam() != ado::Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL keeps the folding in the database, for every client";
    // Without the sqlite3 shell the test is skipped, unless the CI variable is "true", in which
    // case it fails.
    if (testdb::sqliteShellPath().isEmpty()) {
        if (qEnvironmentVariable("CI") == u"true")
            FAIL() << "the SQLite shell (sqlite3) is not installed";
        GTEST_SKIP() << "no SQLite shell (sqlite3)";
    }
    server::createSchema(cn());
    cn().execute(QStringLiteral("insert into t_vidrol (leltsz, nev) values (?, 'Raktár')"),
                 ado::positional({QString::fromUtf8("ÉP-0001")}));
    cn().execute(QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, leltsz) values (1, '00', '2024-01-01', ?)"),
                 ado::positional({QString::fromUtf8("ÉP-0001")}));
    // The file path follows EmptyDatabase's layout: <databaseName>.sqlite inside the data source
    // folder.
    const QString file = QDir(cn().dataSource()).filePath(cn().databaseName() + QStringLiteral(".sqlite"));
    const QString function = QString::fromLatin1(ado::Dialect::foldingName());
    // The shell runs each statement, with or without the program's folding functions loaded.
    // Refused cases must exit nonzero and name the function in their error text. The other cases
    // must exit 0 and print exactly the expected output. The quick check is expected to pass
    // without the folding, while the whole integrity check is refused.
    const struct {
        const char* what;
        const char* sql;
        bool withFolding;
        bool refused;
        const char* out;
    } cases[] = {
        {"the whole check", "pragma integrity_check", false, true, ""},
        {"a new number", "insert into t_vidrol (leltsz) values ('ÉP-0002')", false, true, ""},
        {"a number in the journal", "insert into t_forgalom (torzs_id, mn, datum, leltsz) values (1, '00', '2024-01-02', 'ÉP-0003')",
         false, true, ""},
        {"a number changed", "update t_vidrol set leltsz = 'ÉP-0004'", false, true, ""},
        {"a row deleted", "delete from t_forgalom where leltsz = 'ÉP-0001'", false, true, ""},
        {"a read", "select leltsz || '|' || nev from t_vidrol", false, false, "ÉP-0001|Raktár"},
        {"a name changed", "update t_vidrol set nev = 'Iroda'; select nev from t_vidrol", false, false, "Iroda"},
        {"the quick check", "pragma quick_check", false, false, "ok"},
        {"a number with the folding", "insert into t_vidrol (leltsz) values ('ÉP-0005'); pragma integrity_check", true,
         false, "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testdb::ShellRun r = testdb::sqliteShell(file, QString::fromUtf8(c.sql), c.withFolding);
        if (c.refused) {
            EXPECT_NE(r.exitCode, 0) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(function)) << r.err.toStdString();
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, QString::fromUtf8(c.out));
        }
    }
    // Afterwards t_vidrol holds the first row and the 'ÉP-0005' row from the folding-loaded shell,
    // and the journal still holds its one row, because the refused statements changed nothing. The
    // refused rename also leaves 'ÉP-0001' findable, and the name change is the only other write
    // that went through.
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_vidrol")).toInt(), 2);
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_forgalom")).toInt(), 1);
    EXPECT_EQ(scalar(cn(), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    for (const char* leltsz : {"ép-0001", "ép-0005"})
        EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_vidrol where %1").arg(ado::Dialect::foldedEquals("leltsz")),
                         ado::positional({QString::fromUtf8(leltsz)}))
                      .toInt(),
                  1)
            << leltsz;
}

// A version 8 database, whose runs marked nothing, upgraded. Runs that
// posted nothing were not registered then, so what came after the last
// registered run counts as pending, and a reversal made after that run as
// well. Where the closing is refused, the run to 31 December books what is
// left (nothing, where an empty run had caught it up) and the year closes.
// One asset of 365 000 at 20 % (the accounting track only) from
// 2021.01.01: 200 a day.
TEST_P(SchemaOnEmpty, AnUpgradeMarksTheLastRunForTheClosingsCheck)
{
    struct Item {
        // mn is the movement code; amounts are whole forints and are stored in t_forgalom as
        // given.
        const char* mn;   // a "99" is the registered run's, to its day
        const char* datum;
        qint64 brutto, ecs;
        int ecskulcs;
        const char* ktgfsz = "571";
        const char* reversedAt = nullptr;   // storno_idopont of a reversed item (of a "99": its run reversed)
    };
    // mark is the ecs_naplo_id the upgrade is expected to set: null when there is no run date, 0
    // when no run is registered. Otherwise, by the cases below, it is the journal id of the last
    // unreversed "99" row. Ids run from 1 in insertion order, since each case has a fresh
    // database.
    struct Case {
        const char* what;
        std::vector<Item> items;
        const char* ranAt;             // the runs' rogzitve
        std::optional<int> mark;       // ecs_naplo_id after the upgrade
        bool refused;
        qint64 catchUp;                // what the run to 31 December then books
        const char* ecsdat = "2021-12-31";
    };
    // 365 000 at 20 % is 73 000 a year, which the year run books as a single item: 365 × 200.
    const Item activation{"00", "2021-01-01", 365000, 0, 20};
    const Item yearRun{"99", "2021-12-31", 0, 73000, 20};
    const char* const ran = "2022-01-05 09:00:00";
    // Third case: 298 200 + 66 800 = 365 000, so the asset is fully written off and the catch-up
    // books 0; its "99" row is id 3. In the reversed-run case, 66 800 + 6 200 = 73 000, and the
    // mark falls back to id 2, the unreversed run.
    const Case cases[] = {
        {"nothing after the run", {activation, yearRun}, ran, 2, false, 0},
        {"a rate raised on 12.31 after the run", {activation, yearRun, {"70", "2021-12-31", 0, 0, 40}}, ran, 2, true,
         200},
        // Written off but 66 800 by 11.30: a later run to 12.31 found nothing
        // to post, and caught the account change up; the upgrade cannot tell.
        {"an account changed before a run that posted nothing",
         {activation, {"01", "2021-01-01", 0, 298200, 20}, {"99", "2021-11-30", 0, 66800, 20},
          {"70", "2021-12-10", 0, 0, 20, "572"}},
         ran, 3, true, 0},
        {"no run registered, the run date set", {activation, {"01", "2021-01-01", 0, 365000, 20}}, ran, 0, true, 0},
        {"no run date", {activation}, ran, std::nullopt, false, 0, nullptr},
        // The reversal gave the date before it back; the run before it stands.
        {"the last run reversed",
         {activation,
          {"99", "2021-11-30", 0, 66800, 20},
          {"99", "2021-12-31", 0, 6200, 20, "571", "2022-01-06 10:00:00"}},
         ran, 2, false, 0, "2021-11-30"},
        {"an item posted before the run, reversed after it",
         {activation, {"70", "2021-06-01", 0, 0, 20, "572", "2022-01-10 10:00:00"}, yearRun}, ran, 3, true, 0},
        {"an item reversed before the run",
         {activation, {"70", "2021-06-01", 0, 0, 20, "572", "2022-01-02 10:00:00"}, yearRun}, ran, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over on a fresh database of the same engine.
        db = std::make_unique<EmptyDatabase>(GetParam());
        server::install(&cn());
        server::createSchema(cn());
        server::insertBasicRows(cn());
        cn().execute(QStringLiteral("insert into x_kezelok (id, nev) values (1, 'teszt')"));
        cn().execute(QStringLiteral("update t_param set akt_ev = 2021, ecsdat = ?"),
                     ado::positional({c.ecsdat ? QVariant(QString::fromLatin1(c.ecsdat)) : QVariant()}));
        cn().execute(QStringLiteral("insert into t_vidrol (id, leltsz, nev, aktdat) values (1, 'A-1', 'Eszköz', "
                                    "'2021-01-01')"));
        int runs = 0;
        for (const Item& i : c.items) {
            // Each "99" item is also registered in t_ecsadmin with the case's recording time and
            // its reversal flag, and it gets the next run number in bbizsz. Reversed items are
            // stored with stno 0, the others with 1.
            const bool run = QLatin1String(i.mn) == QLatin1String("99");
            if (run)
                cn().execute(QStringLiteral("insert into t_ecsadmin (datum, tetelszam, rogzitve, storno) "
                                            "values (?, 1, ?, ?)"),
                             ado::positional({QString::fromLatin1(i.datum), QString::fromLatin1(c.ranAt),
                                              i.reversedAt ? 1 : 0}));
            const QVariant reversedAt = i.reversedAt ? QVariant(QString::fromLatin1(i.reversedAt)) : QVariant();
            cn().execute(QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno, bbizsz, brutto, ecs, "
                                        "ecskulcs, ktgfsz, storno_idopont) values (1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         ado::positional({QString::fromLatin1(i.mn), QString::fromLatin1(i.datum), i.reversedAt ? 0 : 1,
                                          run ? QVariant(++runs) : QVariant(), i.brutto, i.ecs, i.ecskulcs,
                                          QString::fromLatin1(i.ktgfsz), reversedAt}));
        }
        // Version 8: no marks, no check.
        for (const QString& statement : server::catchup::dropClosingGuardStatements(cn().engine()))
            cn().execute(statement);
        for (const char* drop : {"alter table t_param drop column ecs_naplo_id",
                                 "alter table t_param drop column ecs_storno_db",
                                 "alter table t_ecsadmin drop column elozo_naplo_id",
                                 "alter table t_ecsadmin drop column elozo_storno_db"})
            cn().execute(QString::fromLatin1(drop));
        cn().execute(QStringLiteral("update x_schemaver set verzio = 8"));

        server::createSchema(cn());
        EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), server::schemaVersion());
        const QVariant mark = scalar(cn(), QStringLiteral("select ecs_naplo_id from t_param"));
        EXPECT_EQ(mark.isNull() ? std::nullopt : std::optional<int>(mark.toInt()), c.mark);
        // Tries to move the current year on and returns the refusal text, or an empty text when
        // the update goes through.
        const auto close = [&] {
            try {
                cn().execute(QStringLiteral("update t_param set akt_ev = akt_ev + 1 where akt_ev = 2021"));
            } catch (const ado::Error& e) {
                return e.description();
            }
            return QString();
        };
        const QString refusal = close();
        EXPECT_EQ(refusal, c.refused ? server::catchup::closingRefusal() : QString());
        EXPECT_EQ(scalar(cn(), QStringLiteral("select akt_ev from t_param")).toInt(), c.refused ? 2021 : 2022);
        if (refusal.isEmpty())
            continue;

        // Sums ecs over the live rows (stno = 1) in fillér, so the catch-up can be compared as a
        // whole number.
        const auto booked = [&] {
            return money::Money::fromVariant(
                       scalar(cn(), QStringLiteral("select sum(ecs) from t_forgalom where stno = 1")))
                .filler();
        };
        const qint64 before = booked();
        // The run to the year's end. It must book exactly the case's catch-up, given in forints
        // and so multiplied by 100 here, after which the closing must pass.
        cn().call(QStringLiteral("T_Ecsszam"),
                  ado::positional({QStringLiteral("2021.12.31"), 0, 1, QStringLiteral("n")}));
        EXPECT_EQ(booked() - before, c.catchUp * 100);
        EXPECT_EQ(close(), QString());
        EXPECT_EQ(scalar(cn(), QStringLiteral("select akt_ev from t_param")).toInt(), 2022);
    }
}

// An upgrade, from whatever version, forgets the kept opening balances:
// what they keep may have changed, and the next run sums them again.
TEST_P(SchemaOnEmpty, AnUpgradeForgetsTheKeptOpeningBalances)
{
    server::createSchema(cn());
    server::insertBasicRows(cn());
    cn().execute(QStringLiteral("update t_param set akt_ev=2023, nyito_ev=2023"));
    // Keeps an opening balance for the year, then sets the version one below the program's, so the
    // next createSchema counts as an upgrade.
    cn().execute(QStringLiteral("insert into t_evnyito (ev, torzs_id, utolso_id, brutto) values (2023, 1, 1, 1000)"));
    cn().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({server::schemaVersion() - 1}));

    server::createSchema(cn());
    EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), server::schemaVersion());
    // The upgrade clears nyito_ev and empties t_evnyito, but leaves the current year alone.
    EXPECT_TRUE(scalar(cn(), QStringLiteral("select nyito_ev from t_param")).isNull());
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_evnyito")).toInt(), 0);
    EXPECT_EQ(scalar(cn(), QStringLiteral("select akt_ev from t_param")).toInt(), 2023);
}

// The first text after every text with a prefix, by character code.
TEST(PrefixBounds, TheLastCharacterGoesUpByOne)
{
    const struct {
        QString prefix;
        // prefixBounds yields the prefix and the first text after all texts that start with it.
        // That end is the prefix with its last code point raised by one: '-' becomes '.', and
        // U+D7FF jumps over the surrogates to U+E000. A last code point of U+10FFFF has no
        // successor, so it is dropped and the one before it goes up: "a" becomes "b". A character
        // outside the BMP goes up as one code point, not as two UTF-16 units.
        QString end;
    } cases[] = {
        {QStringLiteral("gep-"), QStringLiteral("gep.")},
        {QStringLiteral("x%_"), QStringLiteral("x%`")},
        {QStringLiteral("é"), QStringLiteral("ê")},
        {QString(QChar(0xD7FF)), QString(QChar(0xE000))},
        {QStringLiteral("a") + QString::fromUcs4(U"\U0010FFFF", 1), QStringLiteral("b")},
        {QString::fromUcs4(U"a\U0001F600", 2), QString::fromUcs4(U"a\U0001F601", 2)},
    };
    for (const auto& c : cases) {
        const QVariantList bounds = ado::Dialect::prefixBounds(c.prefix);
        EXPECT_EQ(bounds.value(0).toString(), c.prefix);
        EXPECT_EQ(bounds.value(1).toString(), c.end) << c.prefix.toStdString();
    }
}

TEST_P(SchemaOnEmpty, RefusesADatabaseNewerThanTheProgram)
{
    // Stores a version one above the program's.
    cn().execute(QStringLiteral("create table x_schemaver (verzio integer not null)"));
    cn().execute(QStringLiteral("insert into x_schemaver (verzio) values (?)"),
                 ado::positional({server::schemaVersion() + 1}));

    EXPECT_THROW(server::createSchema(cn()), ado::Error);
    // The version is checked before anything is created, so no table appears.
    EXPECT_FALSE(cn().dialect().tableExists(cn(), QStringLiteral("t_param")));
}

// An amount column refuses a value beyond 9 999 999 999 999,99 either way,
// whatever type it is bound with, and stores nothing; the limit itself is
// kept exactly.
TEST_P(SchemaOnEmpty, AmountColumnsKeepTheLimitWhateverTheValuesType)
{
    server::createSchema(cn());
    // Each case inserts under its own id, so the count check afterwards shows whether that insert
    // stored a row.
    const QString insert = QStringLiteral("insert into t_forgalom (id, torzs_id, mn, datum, stno, brutto) "
                                          "values (?, 1, '00', '2024-01-01', 1, ?)");
    const QString refusal = QStringLiteral("Egy összeg túl nagy (legfeljebb 9 999 999 999 999,99): t_forgalom.brutto");
    const struct {
        const char* what;
        QVariant value;
        bool taken;
    } cases[] = {
        {"text at the limit", QStringLiteral("9999999999999.99"), true},
        {"text at the limit below zero", QStringLiteral("-9999999999999.99"), true},
        {"double at the limit", 9999999999999.99, true},
        {"text 12345678901234.56", QStringLiteral("12345678901234.56"), false},
        {"text 10000000000000.00", QStringLiteral("10000000000000.00"), false},
        {"text -10000000000000.00", QStringLiteral("-10000000000000.00"), false},
        {"double 1e13", 1e13, false},
        {"double -1e13", -1e13, false},
        {"whole 10000000000000", qlonglong(10000000000000), false},
        {"text 99999999999999999.99", QStringLiteral("99999999999999999.99"), false},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        try {
            cn().execute(insert, ado::positional({id, c.value}));
            EXPECT_TRUE(c.taken) << "stored";
        } catch (const ado::Error& e) {
            // A refusal must name the table and column in the fixed message, except where
            // PostgreSQL's own column type refuses first.
            EXPECT_FALSE(c.taken) << e.description().toStdString();
            // numeric(18,2) of PostgreSQL itself refuses more than 16 digits.
            if (QString::fromLatin1(c.what) != QLatin1String("text 99999999999999999.99") || GetParam() == ado::Engine::SQLite) {
                EXPECT_EQ(e.description(), refusal);
            }
        }
        EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_forgalom where id = ?"), ado::positional({id})).toInt(),
                  c.taken ? 1 : 0);
        if (c.taken) {
            // The value stored at the limit reads back as exactly ±9 999 999 999 999,99, even when
            // it was bound as a double.
            EXPECT_EQ(money::Money::fromVariant(scalar(cn(), QStringLiteral("select brutto from t_forgalom where id = ?"),
                                                       ado::positional({id}))),
                      money::Money::parse(c.value.toString().startsWith(u'-') ? QStringLiteral("-9999999999999.99")
                                                                               : QStringLiteral("9999999999999.99")));
            // Nor can an update go beyond it.
            EXPECT_THROW(cn().execute(QStringLiteral("update t_forgalom set ecs = ? where id = ?"),
                                      ado::positional({QStringLiteral("10000000000000"), id})),
                         ado::Error);
        }
    }
    // None of the ecs updates beyond the limit stored anything.
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_forgalom where abs(ecs) > 0")).toInt(), 0);
    // Another table's amount column names itself.
    try {
        cn().execute(QStringLiteral("insert into t_vidrol_tartozek (torzs_id, ertek) values (1, ?)"), ado::positional({1e14}));
        ADD_FAILURE() << "stored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().endsWith(QStringLiteral(": t_vidrol_tartozek.ertek"))) << e.description().toStdString();
    }
}

// A database of the earlier version gets the limit on upgrade; what it
// already holds stays readable.
TEST_P(SchemaOnEmpty, AnEarlierDatabaseGetsTheLimitAndKeepsItsRows)
{
    testdb::makeVersion4(cn());
    // Before the upgrade an amount beyond the limit can still be written.
    cn().execute(QStringLiteral("insert into t_forgalom (id, torzs_id, mn, datum, stno, brutto) "
                                "values (1, 1, '00', '2024-01-01', 1, ?)"),
                 ado::positional({QStringLiteral("10000000000000.00")}));

    server::createSchema(cn());

    // The upgraded database keeps that row exactly and refuses a new one beyond the limit, so the
    // table still holds one row.
    EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), server::schemaVersion());
    EXPECT_EQ(money::Money::fromVariant(scalar(cn(), QStringLiteral("select brutto from t_forgalom where id = 1"))),
              money::Money::parse(QStringLiteral("10000000000000.00")));
    EXPECT_THROW(cn().execute(QStringLiteral("insert into t_forgalom (id, torzs_id, mn, datum, stno, brutto) "
                                             "values (2, 1, '00', '2024-01-01', 1, ?)"),
                              ado::positional({1e13})),
                 ado::Error);
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from t_forgalom")).toInt(), 1);
    // Made once: a second run adds nothing twice.
    cn().execute(QStringLiteral("update x_schemaver set verzio = 4"));
    EXPECT_NO_THROW(server::createSchema(cn()));
    // Version 5's checks go on the way: what stays is the guard of version 6.
    if (GetParam() == ado::Engine::PostgreSQL) {
        // Adds a version-5 style check constraint, unvalidated. The upgrade from 5 must leave no
        // constraint whose name ends in "_hatar".
        cn().execute(QStringLiteral("alter table t_forgalom add constraint t_forgalom_ecs_hatar "
                                    "check (ecs between -9999999999999.99 and 9999999999999.99) not valid"));
        cn().execute(QStringLiteral("update x_schemaver set verzio = 5"));
        server::createSchema(cn());
        EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from pg_constraint where conname like '%_hatar'")).toInt(), 0);
    }
}

// One upgrade at a time, whole: while another program's upgrade is under
// way, an opening waits for it (here past its time-out, so it is told) and
// sees the earlier version untouched; once that upgrade is in, the opening
// finds the database current.
TEST_P(SchemaOnEmpty, AnUpgradeWaitsForAnotherProgramsUpgrade)
{
    testdb::makeVersion4(cn());
    cn().close();
    // A one-unit command timeout, so the waiting upgrade gives up quickly instead of blocking the
    // test.
    cn().setCommandTimeout(1);
    cn().open();
    auto other = db->another();
    {
        // The other connection runs the whole upgrade inside a transaction it has not committed.
        ado::Transaction underWay(*other);
        server::createSchema(*other);

        try {
            server::createSchema(cn());
            ADD_FAILURE() << "no wait";
        } catch (const ado::Error& e) {
            // The waiting upgrade must time out with the message saying that another operator is
            // still working. Its connection still sees version 4 and none of the new tables.
            EXPECT_TRUE(e.description().contains(QStringLiteral("egy másik kezelő még dolgozik"))) << e.description().toStdString();
        }
        EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), 4);
        EXPECT_FALSE(cn().dialect().tableExists(cn(), QStringLiteral("t_mozgas")));
        underWay.commit();
    }
    // Once the other upgrade is committed, this connection finds the database current and leaves a
    // single version row.
    EXPECT_NO_THROW(server::createSchema(cn()));
    EXPECT_EQ(scalar(cn(), QStringLiteral("select verzio from x_schemaver")).toInt(), server::schemaVersion());
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from x_schemaver")).toInt(), 1);
    other->close();
}

// Every amount column takes numbers only: a text SQLite would keep as it
// is, and NaN, are refused naming the column, on both engines alike;
// texts that read as numbers are taken as today.
TEST_P(SchemaOnEmpty, AmountColumnsTakeOnlyNumbers)
{
    server::createSchema(cn());
    const QString insert = QStringLiteral("insert into t_forgalom (id, torzs_id, mn, datum, stno, brutto) "
                                          "values (?, 1, '00', '2024-01-01', 1, ?)");
    const QString noNumber = money::notANumberText(QStringLiteral("t_forgalom.brutto"));
    const struct {
        const char* what;
        QVariant value;
        const char* stored;   // nullptr: refused as no number
    } cases[] = {
        {"abc", QStringLiteral("abc"), nullptr},
        {"empty text", QStringLiteral(""), nullptr},
        {"decimal comma", QStringLiteral("12,5"), nullptr},
        {"text NaN", QStringLiteral("NaN"), nullptr},
        {"double NaN", std::nan(""), nullptr},
        {"text Infinity", QStringLiteral("Infinity"), nullptr},
        {"text -Infinity", QStringLiteral("-Infinity"), nullptr},
        {"text 12.5", QStringLiteral("12.5"), "12.50"},
        {"text 1e3", QStringLiteral("1e3"), "1000.00"},
        {"text -0.01", QStringLiteral("-0.01"), "-0.01"},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        try {
            cn().execute(insert, ado::positional({id, c.value}));
            EXPECT_TRUE(c.stored) << "stored";
        } catch (const ado::Error& e) {
            EXPECT_FALSE(c.stored) << e.description().toStdString();
            EXPECT_EQ(e.description(), noNumber);
        }
        const ado::Recordset rs =
            cn().execute(QStringLiteral("select brutto from t_forgalom where id = ?"), ado::positional({id}));
        ASSERT_EQ(rs.recordCount(), c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(money::Money::fromVariant(rs.value(0)), money::Money::parse(QString::fromLatin1(c.stored)));
        }
    }

    // An update to a text is refused the same way, and the row keeps its value.
    const struct {
        const char* sql;
        const char* column;
    } updates[] = {
        {"update t_forgalom set brutto = ? where id = 8", "t_forgalom.brutto"},
        {"update t_forgalom set stno = 1, ecs = ? where id = 8", "t_forgalom.ecs"},
    };
    // Each update must be refused with the message naming its own column, and the whole statement
    // is refused: id 8 keeps 12,50 in brutto and its empty ecs.
    for (const auto& u : updates) {
        SCOPED_TRACE(u.sql);
        try {
            cn().execute(QString::fromLatin1(u.sql), ado::positional({QStringLiteral("abc")}));
            ADD_FAILURE() << "stored";
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.description(), money::notANumberText(QString::fromLatin1(u.column)));
        }
    }
    EXPECT_EQ(money::Money::fromVariant(scalar(cn(), QStringLiteral("select brutto from t_forgalom where id = 8"))),
              money::Money::parse(QStringLiteral("12.50")));
    EXPECT_EQ(money::Money::fromVariant(scalar(cn(), QStringLiteral("select ecs from t_forgalom where id = 8"))),
              money::Money());

    // Another table's amount column names itself, on insert and on update.
    const QString accessory = money::notANumberText(QStringLiteral("t_vidrol_tartozek.ertek"));
    try {
        cn().execute(QStringLiteral("insert into t_vidrol_tartozek (id, torzs_id, ertek) values (1, 1, ?)"),
                     ado::positional({QStringLiteral("abc")}));
        ADD_FAILURE() << "stored";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.description(), accessory);
    }
    cn().execute(QStringLiteral("insert into t_vidrol_tartozek (id, torzs_id, ertek) values (1, 1, 5)"));
    try {
        // The same refusal applies to named parameters, bound through a name-to-value map.
        cn().execute(QStringLiteral("update t_vidrol_tartozek set ertek = :ertek where id = :id"),
                     {{QStringLiteral("ertek"), QStringLiteral("NaN")}, {QStringLiteral("id"), 1}});
        ADD_FAILURE() << "stored";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.description(), accessory);
    }
}

// A row an earlier version stored beyond the limit (or, on SQLite, as a
// text) stays readable and can still be changed where its amounts stay:
// the limit applies to an amount written or changed.
TEST_P(SchemaOnEmpty, ARowStoredBeyondTheLimitEarlierCanStillBeReversed)
{
    testdb::makeVersion4(cn());
    // A version-4 database may hold an amount beyond the limit, and on SQLite also a text; both
    // rows must survive the upgrade.
    cn().execute(QStringLiteral("insert into t_forgalom (id, torzs_id, mn, datum, stno, brutto, ecs) "
                                "values (1, 1, '00', '2024-01-01', 1, ?, 0)"),
                 ado::positional({QStringLiteral("10000000000000.00")}));
    const bool sqlite = GetParam() == ado::Engine::SQLite;
    if (sqlite)
        cn().execute(QStringLiteral("insert into t_forgalom (id, torzs_id, mn, datum, stno, brutto) "
                                    "values (2, 1, '00', '2024-01-01', 1, 'abc')"));
    server::createSchema(cn());

    const QString tooLarge = money::amountLimitText(QStringLiteral("t_forgalom.brutto"));
    // The steps run in order on row 1. Updates that leave brutto as it is pass, including "brutto
    // = brutto". A new value beyond the limit is refused, and so is its negation, because the
    // value changes and is still beyond the limit. An ecs beyond the limit is refused with ecs
    // named. A small new value passes.
    const struct {
        const char* sql;
        const char* refusal;   // nullptr: taken
    } steps[] = {
        {"update t_forgalom set stno = 0 where id = ?", nullptr},
        {"update t_forgalom set bizsz = 'X', brutto = brutto, ecs = 0 where id = ?", nullptr},
        {"update t_forgalom set brutto = 10000000000001 where id = ?", "limit"},
        {"update t_forgalom set brutto = -brutto where id = ?", "limit"},
        {"update t_forgalom set ecs = 10000000000000 where id = ?", "limit ecs"},
        {"update t_forgalom set stno = 1, brutto = 5 where id = ?", nullptr},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.sql);
        try {
            cn().execute(QString::fromLatin1(st.sql), ado::positional({1}));
            EXPECT_FALSE(st.refusal) << "taken";
        } catch (const ado::Error& e) {
            ASSERT_TRUE(st.refusal) << e.description().toStdString();
            EXPECT_EQ(e.description(), QString::fromLatin1(st.refusal) == QLatin1String("limit ecs")
                                           ? money::amountLimitText(QStringLiteral("t_forgalom.ecs"))
                                           : tooLarge);
        }
    }
    EXPECT_EQ(money::Money::fromVariant(scalar(cn(), QStringLiteral("select brutto from t_forgalom where id = 1"))),
              money::Money::parse(QStringLiteral("5")));
    if (sqlite) {
        // The text an earlier version let in: the reversal passes, a new text does not.
        EXPECT_NO_THROW(cn().execute(QStringLiteral("update t_forgalom set stno = 0 where id = 2")));
        EXPECT_THROW(cn().execute(QStringLiteral("update t_forgalom set brutto = 'xyz' where id = 2")), ado::Error);
        EXPECT_EQ(scalar(cn(), QStringLiteral("select brutto from t_forgalom where id = 2")).toString(), "abc");
    }
}



// Runs every SchemaOnEmpty test for each engine; GetParam() gives the engine of each run.
VIDROL_ENGINES(SchemaOnEmpty);

// The database made from the template.
class SchemaOnTemplate : public testdb::DbTest {};

TEST_P(SchemaOnTemplate, JournalColumnsStartWithTheFixedTenThenThePostingColumns)
{
    // Only the first columns are compared, in order: the ten fixed ones, then the register's
    // posting columns. Any columns after them, added by later versions, are not checked.
    const QStringList expected{
        // fixed
        "id", "torzs_id", "mn", "datum", "stno", "bizsz", "leltsz", "nev", "bbizsz", "kezelo_id",
        // the register's bound fields, in its field order
        "meret", "jegyzszam", "fsz", "ecsfsz", "ktgfsz", "fckt_elhat", "szervezet", "munkaszam", "raktar", "dzm",
        "egyeb", "menny", "brutto", "fsz_esz", "brutto_egyeb", "fejltart", "maradvany", "leirmod", "fck_tamogatas",
        "fckt_arbev", "tamogatasi_arany", "ecskulcs", "adokulcs", "egyebkulcs", "ecs", "ecsado", "ecsegyeb",
        "ecs_esz"};
    const ado::Recordset rs = cn().execute(QStringLiteral("select * from t_forgalom where id=-1"));
    EXPECT_EQ(fieldNames(rs).mid(0, expected.size()).join(',').toStdString(), expected.join(',').toStdString());

    struct Case {
        const char* column;
        int type;
        int size;
    };
    // A size of 0 means only the type is checked; the text columns also check their defined size.
    for (const Case& c : {Case{"id", ado::adInteger, 0}, Case{"datum", ado::adDBDate, 0},
                          Case{"stno", ado::adSmallInt, 0}, Case{"bizsz", ado::adVarChar, 50},
                          Case{"leirmod", ado::adVarChar, 1}, Case{"brutto", ado::adNumeric, 0},
                          Case{"ecskulcs", ado::adNumeric, 0}}) {
        const int i = rs.indexOf(QString::fromLatin1(c.column));
        ASSERT_GE(i, 0) << c.column;
        EXPECT_EQ(rs.fields()[i].type, c.type) << c.column;
        if (c.size) {
            EXPECT_EQ(rs.fields()[i].definedSize, c.size) << c.column;
        }
    }
}

TEST_P(SchemaOnTemplate, CreatingAgainOnAnUpToDateDatabaseChangesNothing)
{
    // The timestamp of the last schema change, which an up-to-date database must keep unchanged.
    const QVariant stamp = scalar(cn(), QStringLiteral("select frissitve from x_schemaver"));
    cn().execute(QStringLiteral("insert into x_szerv (szerv, megn) values (?, ?)"),
                 ado::positional({QStringLiteral("KÖZP"), QStringLiteral("Központ")}));

    // createSchema on a current database must change nothing: the timestamp, the single version
    // row and the data inserted before the call all stay.
    server::createSchema(cn());

    EXPECT_EQ(scalar(cn(), QStringLiteral("select frissitve from x_schemaver")).toString().toStdString(),
              stamp.toString().toStdString());
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from x_schemaver")).toInt(), 1);
    EXPECT_EQ(scalar(cn(), QStringLiteral("select megn from x_szerv where szerv = ?"),
                     ado::positional({QStringLiteral("KÖZP")}))
                  .toString(),
              QStringLiteral("Központ"));
}

TEST_P(SchemaOnTemplate, BasicRowsServeTheForms)
{
    ado::Recordset param = cn().execute(QStringLiteral("select akt_ev, ecsdat from t_param"));
    ASSERT_EQ(param.recordCount(), 1);
    // The current year is the year the template database was created; no depreciation date is set
    // yet.
    EXPECT_EQ(param.value(QStringLiteral("akt_ev")).toInt(), QDate::currentDate().year());
    EXPECT_TRUE(param.value(QStringLiteral("ecsdat")).isNull());

    // One current row for each kind the register knows, the activation and
    // the depreciation item among them.
    for (const char* btip : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
        EXPECT_GE(scalar(cn(), QStringLiteral("select count(*) from t_mozgas where btip = ? and ervdatig is null"),
                         ado::positional({QString::fromLatin1(btip)}))
                      .toInt(),
                  1)
            << btip;
    // Ordered by mn, so the first row is code "00", the activation (btip 0), and the second is
    // "99", the depreciation item (btip 9).
    ado::Recordset kind = cn().execute(QStringLiteral("select mn, btip, bto_elojel from t_mozgas where mn in ('00', "
                                                      "'99') and ervdatig is null order by mn"));
    ASSERT_EQ(kind.recordCount(), 2);
    EXPECT_EQ(kind.value(QStringLiteral("btip")).toString(), QStringLiteral("0"));
    kind.moveNext();
    EXPECT_EQ(kind.value(QStringLiteral("btip")).toString(), QStringLiteral("9"));
    EXPECT_GT(scalar(cn(), QStringLiteral("select count(*) from t_mozgas where bto_elojel = -1 and btip = '6'")).toInt(),
              0);

    // Both letter-case spellings of the same key must each match exactly one row under plain
    // equality, so each spelling is stored as a row of its own.
    for (const char* key : {"t_talloz_mozgnem", "t_talloz_dalvoz", "t_talloz_raktar", "T_talloz_Raktar",
                            "f_talloz_szamlatukor", "X_talloz_szerv", "x_talloz_szerv", "F_talloz_Munkaszam",
                            "X_talloz_Szemt"})
        EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from f_vez_alttorzs where sp_tallozando = ?"),
                         ado::positional({QString::fromLatin1(key)}))
                      .toInt(),
                  1)
            << key;

    EXPECT_EQ(scalar(cn(), QStringLiteral("select EN from X_SZOTAR where HU = ?"),
                     ado::positional({QStringLiteral("Kezelö")}))
                  .toString(),
              QStringLiteral("Operator"));
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from x_vallalat")).toInt(), 1);
    // Exactly one current, non-main-account row for account 131.
    EXPECT_EQ(scalar(cn(), QStringLiteral("select count(*) from f_tukor where szam = '131' and fokiv = 0 and "
                                          "ervdatig is null"))
                  .toInt(),
              1);
}

VIDROL_ENGINES(SchemaOnTemplate);

} // namespace
