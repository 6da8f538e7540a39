// Statements, bound parameters, recordsets and field types on both engines.

#include "TestDb.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Dialect.h"
#include "platform/ado/Statement.h"
#include "platform/server/SchemaTables.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using ado::Param;
using ado::Params;
using ado::positional;

namespace {

// Fixture for the parameterized tests: each test here is a TEST_P, and VIDROL_ENGINES at the end
// of the file instantiates the suite, so every test runs once per engine that macro supplies, each
// starting with an empty proba table.
class ExecuteTest : public testdb::DbTest {
protected:
    // The base set-up runs before the table is created through cn(). The table's columns cover
    // each type the tests read back: integer, varchar, char, two numeric scales, double, smallint,
    // date, timestamp and text.
    void SetUp() override
    {
        DbTest::SetUp();
        cn().execute(QStringLiteral(
            "create table proba (id integer not null, nev varchar(100), kod char(3), osszeg numeric(18,2), "
            "kulcs numeric(7,3), arany double precision, db smallint, datum date, idopont timestamp, "
            "megjegyzes text)"));
    }
    // Reads column 0 of the first row of a count query. The table name is formatted straight into
    // the SQL, so only fixed table names belong here.
    int count(const QString& table = QStringLiteral("proba"))
    {
        return cn().execute(QStringLiteral("select count(*) from %1").arg(table)).value(0).toInt();
    }
};

// Texts travel as values, never as SQL: quotes, accents and SQL fragments
// come back exactly as they went in, by position and by name.
TEST_P(ExecuteTest, BoundTextsComeBackUnchanged)
{
    // Each text holds something that must survive binding untouched: a single quote, accented
    // capitals, an SQL fragment, double quotes and a backslash, placeholder-like ? and :nev, LIKE
    // wildcards, and leading and trailing spaces.
    const QStringList texts{
        QStringLiteral("O'Brien"),
        QStringLiteral("Árvíztűrő tükörfúrógép ÁÉÍÓÖŐÚÜŰ"),
        QStringLiteral("'; drop table proba; --"),
        QStringLiteral("\"idéző\" jelek és \\ visszaper"),
        QStringLiteral("a ? b :nev c"),
        QStringLiteral("100% _alá_"),
        QStringLiteral("  szóközök  "),
    };
    int id = 0;
    for (const QString& t : texts) {
        ++id;
        // Odd ids (1, 3, 5, 7) bind by position, even ids (2, 4, 6) by name. The even rows pass
        // the second name as "@nev" against the placeholder :nev, so that spelling must bind too.
        if (id % 2)
            cn().execute(QStringLiteral("insert into proba (id, nev) values (?, ?)"), positional({id, t}));
        else
            cn().execute(QStringLiteral("insert into proba (id, nev) values (:id, :nev)"),
                         {Param{QStringLiteral("id"), id}, Param{QStringLiteral("@nev"), t}});
    }
    // All seven texts must have been stored, one row each.
    ASSERT_EQ(count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        // The row is found by equality with the bound text, so exactly one match shows the stored
        // value is unchanged. Ids were given in list order, so text i has id i + 1.
        const ado::Recordset rs =
            cn().execute(QStringLiteral("select id, nev from proba where nev = ?"), positional({texts[i]}));
        ASSERT_EQ(rs.recordCount(), 1) << texts[i].toStdString();
        // "NEV" against a lower-case column expects name lookup to ignore case.
        EXPECT_EQ(rs.value(QStringLiteral("NEV")).toString(), texts[i]);
        EXPECT_EQ(rs.value(QStringLiteral("id")).toInt(), i + 1);
    }
}

TEST_P(ExecuteTest, DatesNumbersAndNulls)
{
    // A leap day, and a moment on the following day one second before midnight.
    const QDate day(2024, 2, 29);
    const QDateTime moment(QDate(2024, 3, 1), QTime(23, 59, 59));
    // 10.0 / 3.0 is 3.333…; numeric(18,2) keeps two decimals, so it reads back as 3.33. An int, a
    // QDate and a QDateTime go through the same positional list.
    cn().execute(QStringLiteral("insert into proba (id, osszeg, kulcs, arany, db, datum, idopont) "
                                "values (?, ?, ?, ?, ?, ?, ?)"),
                 positional({1, 10.0 / 3.0, 14.5, 0.25, 3, day, moment}));
    // An empty QVariant binds as SQL NULL for both the numeric and the date column.
    cn().execute(QStringLiteral("insert into proba (id, osszeg, datum) values (?, ?, ?)"),
                 positional({2, QVariant(), QVariant()}));

    // Right after execute the recordset stands on its first row, since values are read without
    // moveFirst.
    ado::Recordset rs = cn().execute(QStringLiteral("select * from proba order by id"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("osszeg")).toDouble(), 3.33);   // numeric(18,2) on both engines
    EXPECT_EQ(rs.value(QStringLiteral("kulcs")).toDouble(), 14.5);
    EXPECT_EQ(rs.value(QStringLiteral("arany")).toDouble(), 0.25);
    EXPECT_EQ(rs.value(QStringLiteral("db")).toInt(), 3);
    EXPECT_EQ(rs.value(QStringLiteral("datum")).typeId(), QMetaType::QDate);
    EXPECT_EQ(rs.value(QStringLiteral("datum")).toDate(), day);
    EXPECT_EQ(rs.value(QStringLiteral("idopont")).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(rs.value(QStringLiteral("idopont")).toDateTime(), moment);
    // Row 1 never got a nev, so its field is null.
    EXPECT_TRUE(rs.field(QStringLiteral("nev")).isNull());
    rs.moveNext();
    // A NULL comes back as an invalid QVariant, not a typed null value.
    EXPECT_TRUE(rs.value(QStringLiteral("osszeg")).isNull());
    EXPECT_FALSE(rs.value(QStringLiteral("osszeg")).isValid());
    EXPECT_TRUE(rs.value(QStringLiteral("datum")).isNull());

    // A date parameter compares as a date on both engines.
    EXPECT_EQ(cn().execute(QStringLiteral("select id from proba where datum <= ?"), positional({QDate(2024, 3, 1)}))
                  .recordCount(),
              1);
    // Strictly before the day itself matches nothing. Row 2's NULL date matches neither
    // comparison, which is why the <= query finds only row 1.
    EXPECT_EQ(cn().execute(QStringLiteral("select id from proba where datum < ?"), positional({day})).recordCount(), 0);
}

// Type codes and sizes follow the declared columns, also under an alias;
// expression columns are typed from their values.
TEST_P(ExecuteTest, FieldTypesFollowTheDeclaredColumns)
{
    // One row is needed so the window count and the literal column have values to type from.
    cn().execute(QStringLiteral("insert into proba (id, nev, kod) values (1, 'abc', 'x')"));
    const ado::Recordset rs = cn().execute(QStringLiteral(
        "select id, nev, kod, osszeg, kulcs, arany, db, datum, idopont, megjegyzes, nev as masik, "
        "count(*) over () as darab, 'hosszabb szöveg' as felirat from proba"));
    // The type code and sizes each column is expected to report; precision and scale are read only
    // for numeric columns.
    struct Expected {
        const char* name;
        int type;
        int size;
        int precision;
        int scale;
    };
    // Both numeric columns report 19 whatever their precision; date reports 10, timestamp 16 and
    // text 2147483647. The literal 'hosszabb szöveg' gives 15, its character count (8 + 1 + 6),
    // not its UTF-8 byte count of 16. The alias masik keeps nev's varchar(100).
    const Expected expected[] = {
        {"id", ado::adInteger, 4, 0, 0},          {"nev", ado::adVarChar, 100, 0, 0},
        {"kod", ado::adChar, 3, 0, 0},            {"osszeg", ado::adNumeric, 19, 18, 2},
        {"kulcs", ado::adNumeric, 19, 7, 3},      {"arany", ado::adDouble, 8, 0, 0},
        {"db", ado::adSmallInt, 2, 0, 0},         {"datum", ado::adDBDate, 10, 0, 0},
        {"idopont", ado::adDBTimeStamp, 16, 0, 0}, {"megjegyzes", ado::adLongVarChar, 2147483647, 0, 0},
        {"masik", ado::adVarChar, 100, 0, 0},     {"darab", ado::adInteger, 4, 0, 0},
        {"felirat", ado::adVarChar, 15, 0, 0},
    };
    // Fields are matched by position, so the select list order and this table must agree.
    ASSERT_EQ(rs.fieldCount(), int(std::size(expected)));
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const ado::FieldInfo& f = rs.fields().at(i);
        SCOPED_TRACE(f.name.toStdString());
        // Names are compared lower-cased, so whatever case the engine reports does not matter.
        EXPECT_EQ(f.name.toLower(), QLatin1String(expected[i].name));
        EXPECT_EQ(f.type, expected[i].type);
        EXPECT_EQ(f.definedSize, expected[i].size);
        if (f.type == ado::adNumeric) {
            EXPECT_EQ(f.precision, expected[i].precision);
            EXPECT_EQ(f.numericScale, expected[i].scale);
        }
        // The per-field accessors must agree with the field list's metadata.
        EXPECT_EQ(rs.field(i).type(), f.type);
        EXPECT_EQ(rs.field(i).definedSize(), f.definedSize);
    }
}

// Every column of the schema reports the ADO type and size of its declaration.
TEST_P(ExecuteTest, SchemaColumnsReportTheirDeclaredTypes)
{
    // "where 1 = 0" returns no rows but still the column metadata, which must list the columns in
    // the order the schema declares them.
    for (const server::schema::Table& t : server::schema::tables()) {
        const ado::Recordset rs = cn().execute(QStringLiteral("select * from %1 where 1 = 0").arg(t.name));
        ASSERT_EQ(rs.fieldCount(), t.columns.size()) << t.name.toStdString();
        for (int i = 0; i < t.columns.size(); ++i) {
            const server::schema::Column& c = t.columns.at(i);
            const ado::FieldInfo& f = rs.fields().at(i);
            SCOPED_TRACE((t.name + u'.' + c.name).toStdString());
            EXPECT_EQ(f.name.compare(c.name, Qt::CaseInsensitive), 0);
            using server::schema::ColType;
            // Date and timestamp columns are checked only for type. For numeric columns, c.size is
            // compared against precision rather than definedSize.
            switch (c.type) {
            case ColType::Integer: EXPECT_EQ(f.type, ado::adInteger); EXPECT_EQ(f.definedSize, 4); break;
            case ColType::SmallInt: EXPECT_EQ(f.type, ado::adSmallInt); EXPECT_EQ(f.definedSize, 2); break;
            case ColType::VarChar: EXPECT_EQ(f.type, ado::adVarChar); EXPECT_EQ(f.definedSize, c.size); break;
            case ColType::Numeric:
                EXPECT_EQ(f.type, ado::adNumeric);
                EXPECT_EQ(f.precision, c.size);
                EXPECT_EQ(f.numericScale, c.scale);
                break;
            case ColType::Date: EXPECT_EQ(f.type, ado::adDBDate); break;
            case ColType::Timestamp: EXPECT_EQ(f.type, ado::adDBTimeStamp); break;
            }
        }
    }
}

TEST_P(ExecuteTest, RecordsetMovesAndFields)
{
    for (int i = 1; i <= 3; ++i)
        cn().execute(QStringLiteral("insert into proba (id, nev) values (?, ?)"),
                     positional({i, QStringLiteral("n%1").arg(i)}));
    int affected = 0;
    // The third argument receives the affected row count: ids 2 and 3 give 2.
    cn().execute(QStringLiteral("update proba set kod = 'x' where id >= ?"), positional({2}), &affected);
    EXPECT_EQ(affected, 2);

    ado::Recordset rs = cn().execute(QStringLiteral("select id, nev from proba order by id"));
    EXPECT_EQ(rs.recordCount(), 3);
    // A fresh non-empty recordset is not before its first row.
    EXPECT_FALSE(rs.bof());
    QStringList seen;
    // The loop ends with eof true, so the next value() read must throw.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        seen << rs.field(QStringLiteral("Nev")).toString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")}));
    EXPECT_THROW(rs.value(0), ado::Error);   // past the end
    rs.moveLast();
    EXPECT_EQ(rs.value(0).toInt(), 3);
    // From the last row (id 3), two steps reach id 1 and the third goes before the first row, so
    // bof becomes true.
    rs.movePrevious();
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    rs.moveFirst();
    // indexOf ignores case and returns -1 for an unknown name, while value() by an unknown name
    // and field() past the two columns both throw.
    EXPECT_EQ(rs.indexOf(QStringLiteral("NEV")), 1);
    EXPECT_EQ(rs.indexOf(QStringLiteral("nincs")), -1);
    EXPECT_THROW(rs.value(QStringLiteral("nincs")), ado::Error);
    EXPECT_THROW(rs.field(7), ado::Error);

    // An empty result is at eof and bof at once, yet its fields are still typed.
    const ado::Recordset none = cn().execute(QStringLiteral("select id from proba where id < 0"));
    EXPECT_EQ(none.recordCount(), 0);
    EXPECT_TRUE(none.eof());
    EXPECT_TRUE(none.bof());
    EXPECT_EQ(none.fields().at(0).type, ado::adInteger);
}

// The operator reads Hungarian; the engine's own words are the detail.
TEST_P(ExecuteTest, FailuresCarryTheEngineMessageAsTheirDetail)
{
    // says is the exact Hungarian description expected; engineSays is a fragment the engine's
    // detail must contain.
    struct Case {
        const char* sql;
        const char* says;
        const char* engineSays;
    };
    // An unknown column gives the generic description. Leaving out the not-null id gives the
    // missing-value description, with the column name id in the detail.
    const Case cases[] = {
        {"select nincs_oszlop from proba", "Az adatbázis-kezelő hibát jelzett, a művelet nem hajtható végre.",
         "nincs_oszlop"},
        {"insert into proba (nev) values ('x')", "Egy kötelező adat hiányzik; a művelet nem hajtható végre.", "id"},
    };
    for (const Case& c : cases) {
        try {
            cn().execute(QString::fromLatin1(c.sql));
            // Reached only when execute did not throw.
            ADD_FAILURE() << "no error: " << c.sql;
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.description(), QString::fromUtf8(c.says)) << c.sql;
            EXPECT_TRUE(e.detail().contains(QLatin1String(c.engineSays))) << e.detail().toStdString();
            EXPECT_EQ(e.source(), QStringLiteral("ado"));
        }
    }
    // The connection goes on working.
    cn().execute(QStringLiteral("insert into proba (id) values (1)"));
    // One row after both failures shows the connection still runs statements.
    EXPECT_EQ(count(), 1);
}

TEST_P(ExecuteTest, NestedTransactionsAndTheGuard)
{
    // An explicit outer transaction is open at depth 1.
    cn().beginTransaction();
    cn().execute(QStringLiteral("insert into proba (id) values (1)"));
    {
        // A guard on an open transaction nests to depth 2. Leaving the block without commit undoes
        // only row 2, so row 1 stays and the count is 1.
        ado::Transaction inner(cn());
        cn().execute(QStringLiteral("insert into proba (id) values (2)"));
        EXPECT_EQ(cn().transactionDepth(), 2);
    }   // not committed: only the inner row goes
    EXPECT_EQ(count(), 1);
    {
        ado::Transaction inner(cn());
        cn().execute(QStringLiteral("insert into proba (id) values (3)"));
        // Committing the inner level hands row 3 to the outer transaction. The outer rollback then
        // discards rows 1 and 3, leaving 0.
        inner.commit();
    }
    cn().rollback();
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(cn().inTransaction());

    try {
        // At depth 0 the guard opens a real transaction. The failing insert throws before commit,
        // and unwinding the guard undoes row 4.
        ado::Transaction tx(cn());
        cn().execute(QStringLiteral("insert into proba (id) values (4)"));
        cn().execute(QStringLiteral("insert into nincs_tabla values (1)"));
        tx.commit();
    } catch (const ado::Error&) {
    }
    EXPECT_EQ(count(), 0);
    // With no transaction open, commit throws.
    EXPECT_THROW(cn().commit(), ado::Error);
}

TEST_P(ExecuteTest, PreparedStatementRunsMany)
{
    // Prepared once and run 50 times; each exec returns its affected row count, 1.
    ado::Statement ins(cn(), QStringLiteral("insert into proba (id, nev, datum) values (?, ?, ?)"));
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(ins.exec(positional({i, QStringLiteral("sor '%1'").arg(i), QDate(2024, 1, 1).addDays(i)})), 1);
    // A named placeholder on a prepared select, bound by query().
    ado::Statement sel(cn(), QStringLiteral("select nev, datum from proba where id = :id"));
    const ado::Recordset rs = sel.query({Param{QStringLiteral("id"), 42}});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("sor '42'"));
    // Id 42 was dated 2024-01-01 plus 42 days: 30 days reach January 31, and 12 more reach
    // February 12.
    EXPECT_EQ(rs.value(1).toDate(), QDate(2024, 2, 12));
    // The varchar(100) size also reaches a prepared statement's fields.
    EXPECT_EQ(rs.fields().at(0).definedSize, 100);
}

// A statement kept by its text: the same rows as a plain execute, still
// usable after it failed, prepared anew after the connection reopened.
TEST_P(ExecuteTest, KeptStatementsRunAgainAndSurviveAReopen)
{
    const QString ins = QStringLiteral("insert into proba (id, nev) values (?, ?)");
    const QString sel = QStringLiteral("select nev from proba where id = ? order by nev");
    int affected = 0;
    for (int i = 1; i <= 3; ++i) {
        // A kept insert returns a recordset without fields and reports 1 affected row.
        EXPECT_TRUE(cn().executePrepared(ins, positional({i, QStringLiteral("n%1").arg(i)}), &affected).fields().isEmpty());
        EXPECT_EQ(affected, 1);
    }
    EXPECT_EQ(cn().executePrepared(sel, positional({2})).value(0).toString(), QStringLiteral("n2"));
    // A NULL id breaks the not-null rule and throws. The kept select still runs afterwards.
    EXPECT_THROW(cn().executePrepared(ins, positional({QVariant(), QStringLiteral("id nélkül")})), ado::Error);
    EXPECT_EQ(cn().executePrepared(sel, positional({3})).value(0).toString(), QStringLiteral("n3"));
    // No row with id 9, so no records.
    EXPECT_EQ(cn().executePrepared(sel, positional({9})).recordCount(), 0);

    cn().close();
    // After a close and open, the kept select must run again on the new session.
    cn().open();
    EXPECT_EQ(cn().executePrepared(sel, positional({1})).value(0).toString(), QStringLiteral("n1"));
    // An unknown table still throws through executePrepared.
    EXPECT_THROW(cn().executePrepared(QStringLiteral("select * from nincs_tabla")), ado::Error);
}

// A kept select gives every run the fields a one-off execute gives, though
// the columns are read once: an expression's scale and size still follow
// each run's own values.
TEST_P(ExecuteTest, KeptSelectsTypeEveryRunByItsValues)
{
    // The two rows differ in nev length (5 and 19 characters) and in kulcs digits. The run order
    // 1, 2, 1 returns to the short row after the long one, so metadata left over from a previous
    // run would show.
    cn().execute(QStringLiteral("insert into proba (id, nev, kulcs, osszeg) values (1, 'rövid', 1.5, 10), "
                                "(2, 'sokkal hosszabb név', 2.125, 12.5)"));
    const QString sel =
        QStringLiteral("select nev, kulcs * 2 as dupla, osszeg, nev || '!' as felkialtas from proba where id = ?");
    for (int id : {1, 2, 1}) {
        SCOPED_TRACE(id);
        const ado::Recordset kept = cn().executePrepared(sel, positional({id}));
        const ado::Recordset once = cn().execute(sel, positional({id}));
        ASSERT_EQ(kept.fieldCount(), once.fieldCount());
        for (int i = 0; i < once.fieldCount(); ++i) {
            const ado::FieldInfo& k = kept.fields().at(i);
            const ado::FieldInfo& o = once.fields().at(i);
            EXPECT_EQ(k.name, o.name);
            EXPECT_EQ(k.type, o.type) << o.name.toStdString();
            EXPECT_EQ(k.definedSize, o.definedSize) << o.name.toStdString();
            EXPECT_EQ(k.numericScale, o.numericScale) << o.name.toStdString();
            // Beyond matching metadata, the values must match too.
            EXPECT_EQ(kept.value(i), once.value(i)) << o.name.toStdString();
        }
    }
}

// Every run of a statement counts, kept, one-off or the transaction's own,
// a failed one too; preparing does not.
TEST_P(ExecuteTest, StatementsSentCountEveryRun)
{
    // Counting from here, the block sends 7: begin, two kept runs, one one-off select, savepoint,
    // release and commit.
    const quint64 start = cn().statementsSent();
    const QString ins = QStringLiteral("insert into proba (id) values (?)");
    {
        ado::Transaction tx(cn());                                     // begin
        cn().executePrepared(ins, positional({1}));                     // kept, first run
        cn().executePrepared(ins, positional({2}));                     // kept, again
        cn().execute(QStringLiteral("select count(*) from proba"));     // one-off
        {
            ado::Transaction inner(cn());                               // savepoint
            inner.commit();                                             // release
        }
        tx.commit();                                                    // commit
    }
    EXPECT_EQ(cn().statementsSent() - start, 7u);
    // Preparing alone adds nothing.
    ado::Statement st(cn(), QStringLiteral("select id from proba where id = ?"));
    EXPECT_EQ(cn().statementsSent() - start, 7u);
    st.query(positional({1}));
    EXPECT_THROW(cn().execute(QStringLiteral("select * from nincs_tabla")), ado::Error);
    // The query and the failed execute add one each: 7 + 2 = 9.
    EXPECT_EQ(cn().statementsSent() - start, 9u);
}

TEST_P(ExecuteTest, DialectHelpers)
{
    const ado::Dialect& d = cn().dialect();
    // The date 2023-07-04 is bound as a QDate.
    cn().execute(QStringLiteral("insert into proba (id, datum) values (1, ?)"), positional({QDate(2023, 7, 4)}));
    const ado::Recordset rs = cn().execute(
        QStringLiteral("select %1 as szoveg, %2 as ev from proba").arg(d.dateText(QStringLiteral("datum")),
                                                                       d.yearOf(QStringLiteral("datum"))));
    // dateText gives year, month and day joined by dots, and yearOf gives the year as a number.
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("2023.07.04"));
    EXPECT_EQ(rs.value(1).toInt(), 2023);
    // tableExists ignores case but does not match a name that is only a prefix.
    EXPECT_TRUE(d.tableExists(cn(), QStringLiteral("PROBA")));
    EXPECT_FALSE(d.tableExists(cn(), QStringLiteral("prob")));
    // Valid names come back unchanged. Empty names, a leading digit, a space, a semicolon, a
    // double quote, a comment marker and an accented letter each throw.
    EXPECT_EQ(d.identifier(QStringLiteral("X_Grd_1")), QStringLiteral("X_Grd_1"));
    for (const char* bad : {"", "1abc", "a b", "a;b", "a\"b", "nev--", "ékezet"})
        EXPECT_THROW(d.identifier(QString::fromUtf8(bad)), ado::Error) << bad;
}

// Instantiates the parameterized suite once per engine the macro supplies.
VIDROL_ENGINES(ExecuteTest);

} // namespace
