// Stored procedures through the connection: call() by name, and calls
// written as text, which run only with literal arguments.

#include "TestDb.h"

#include "platform/ado/Connection.h"
#include "platform/server/Procedures.h"

#include <gtest/gtest.h>

using ado::Param;
using ado::positional;

namespace {

// t_proba_felvesz(nev, szam): adds a row and returns it and the row count.
void registerTestProcedures()
{
    // The flag keeps the registration to once per process, though SetUp calls this before every
    // test of every engine.
    static bool done = false;
    if (done)
        return;
    done = true;
    server::registerProcedure({QStringLiteral("t_proba_felvesz"),
                               {QStringLiteral("nev"), QStringLiteral("szam")},
                               [](server::ProcContext& ctx) {
                                   // Arguments are bound as positional values, not pasted into the
                                   // SQL text, so a quote inside a name such as "Ő'r" or "O'Brien"
                                   // reaches the table as written.
                                   ctx.exec(QStringLiteral("insert into proba (nev, szam) values (?, ?)"),
                                            positional({ctx.arg(QStringLiteral("nev")), ctx.arg(QStringLiteral("szam"))}));
                                   // Two result sets in this order: the rows ordered by szam, then
                                   // the count under the column db. Callers read them as sets[0]
                                   // and sets[1].
                                   return QList<ado::Recordset>{
                                       ctx.query(QStringLiteral("select nev, szam from proba order by szam")),
                                       ctx.query(QStringLiteral("select count(*) as db from proba")),
                                   };
                               }});
}

class ProcedureCallTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        registerTestProcedures();
        DbTest::SetUp();
        // The table is created afresh for each test, so every test starts with no rows;
        // UnknownProcedureOrArguments counts on that through rows().
        cn().execute(QStringLiteral("create table proba (nev varchar(50), szam numeric(18,2))"));
    }
    // Reads the first column of the first row of the count query.
    int rows() { return cn().execute(QStringLiteral("select count(*) from proba")).value(0).toInt(); }
};

TEST_P(ProcedureCallTest, CallByNamePositionalOrNamed)
{
    // The name is given in capitals and still resolves. Positional values go to nev and szam in
    // their declared order, so sets[0] holds the single row "első" and sets[1] counts 1.
    QList<ado::Recordset> sets = cn().call(QStringLiteral("T_PROBA_FELVESZ"), positional({QStringLiteral("első"), 1}));
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].value(QStringLiteral("nev")).toString(), QStringLiteral("első"));
    EXPECT_EQ(sets[1].value(0).toInt(), 1);

    // Named arguments: the '@' prefix and letter case are ignored and their order need not match
    // the declaration, so 2.5 goes to szam and "Ő'r" to nev.
    sets = cn().call(QStringLiteral("t_proba_felvesz"),
                     {Param{QStringLiteral("@szam"), 2.5}, Param{QStringLiteral("@Nev"), QStringLiteral("Ő'r")}});
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[1].value(0).toInt(), 2);
    // sets[0] is ordered by szam (1, then 2.5), so the last row is the one just added.
    sets[0].moveLast();
    EXPECT_EQ(sets[0].value(0).toString(), QStringLiteral("Ő'r"));
    EXPECT_EQ(sets[0].value(1).toDouble(), 2.5);
}

// Literal arguments become bound values: quotes, accents, numbers and NULL.
TEST_P(ProcedureCallTest, TextCallWithLiterals)
{
    // Bare name with literals; the doubled quote in 'O''Brien' is stored as a single quote.
    cn().execute(QStringLiteral("t_proba_felvesz 'O''Brien', 12"));
    // Accepted together: blanks around the text, EXEC, a dbo. prefix, mixed case, named arguments
    // out of order, an N'' literal, and a semicolon inside a string, which does not count as a
    // statement separator.
    cn().execute(QStringLiteral("  EXEC dbo.T_Proba_Felvesz @szam = -3.75, @nev = N'Árvíztűrő; tükör'  "));
    // NULL literals bind as NULL, giving a row with both columns empty.
    cn().execute(QStringLiteral("execute t_proba_felvesz NULL, NULL"));
    // A text call returns only the procedure's first result set, which by now holds all four rows.
    const ado::Recordset rs = cn().execute(QStringLiteral("t_proba_felvesz 'utolsó', 99"));   // first result set
    EXPECT_EQ(rs.recordCount(), 4);

    // Rows with a NULL szam are left out. This leaves -3.75, 12 and 99 in that order, so row 0 is
    // the accented name.
    const ado::Recordset all = cn().execute(QStringLiteral("select nev, szam from proba where szam is not null order by szam"));
    ASSERT_EQ(all.recordCount(), 3);
    EXPECT_EQ(all.at(0, 0).toString(), QStringLiteral("Árvíztűrő; tükör"));
    EXPECT_EQ(all.at(0, 1).toDouble(), -3.75);
    EXPECT_EQ(all.at(1, 0).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(cn().execute(QStringLiteral("select count(*) from proba where nev is null")).value(0).toInt(), 1);
}

// Anything other than literals refuses the whole text before anything runs.
TEST_P(ProcedureCallTest, TextCallWithAnythingElseIsRefused)
{
    // This row must survive. Every refused text below would delete it or drop the table if any
    // part of it ran.
    cn().execute(QStringLiteral("insert into proba (nev, szam) values ('marad', 1)"));
    // Each text breaks the literal-only rule in one way: a second statement, with or without a
    // separator; a subquery, a function, an operator, a comment or a variable; named and
    // positional arguments mixed; parentheses; an unterminated string; an empty argument; an
    // exponent or hex number; or an unknown procedure.
    const char* refused[] = {
        "t_proba_felvesz 'a', 1; delete from proba",
        "t_proba_felvesz 'a', 1 delete from proba",
        "exec t_proba_felvesz @nev='a'; drop table proba",
        "t_proba_felvesz 'a', (select 2)",
        "t_proba_felvesz current_date, 1",
        "t_proba_felvesz 'a' || 'b', 1",
        "t_proba_felvesz 'a', 1 -- megjegyzés",
        "t_proba_felvesz 'a', @valtozo",
        "t_proba_felvesz @nev='a', 1",
        "t_proba_felvesz('a', 1)",
        "t_proba_felvesz 'nincs vége, 1",
        "t_proba_felvesz 'a',, 1",
        "t_proba_felvesz 'a', 1e3",
        "t_proba_felvesz 'a', 0x10",
        "exec nincs_ilyen_eljaras 'a'",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // A text that ran without error reaches ADD_FAILURE. A refusal must come as ado::Error
        // carrying a description.
        try {
            cn().execute(QString::fromUtf8(text));
            ADD_FAILURE() << "was not refused";
        } catch (const ado::Error& e) {
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    // The table still existing and holding only "marad" shows that neither the leading call nor
    // the trailing statement ran for any refused text.
    ASSERT_TRUE(cn().dialect().tableExists(cn(), QStringLiteral("proba")));
    const ado::Recordset rs = cn().execute(QStringLiteral("select nev from proba"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("marad"));
}

TEST_P(ProcedureCallTest, UnknownProcedureOrArguments)
{
    try {
        cn().call(QStringLiteral("t_nincs_ilyen"));
        FAIL();
    } catch (const ado::Error& e) {
        // The message carries the name exactly as the caller gave it.
        EXPECT_EQ(e.description(), QStringLiteral("Nincs ilyen tárolt eljárás: t_nincs_ilyen"));
    }
    // Three positional values for two declared parameters are refused.
    EXPECT_THROW(cn().call(QStringLiteral("t_proba_felvesz"), positional({1, 2, 3})), ado::Error);
    // A named parameter the procedure does not declare is refused.
    EXPECT_THROW(cn().call(QStringLiteral("t_proba_felvesz"), {Param{QStringLiteral("@kod"), 1}}), ado::Error);
    // A text call that already has literal arguments may not take bound parameters as well.
    EXPECT_THROW(cn().execute(QStringLiteral("t_proba_felvesz 'a', 1"), positional({QStringLiteral("b")})), ado::Error);
    // None of the refused calls inserted anything.
    EXPECT_EQ(rows(), 0);
    // A statement that is no procedure call runs as it is.
    EXPECT_EQ(cn().execute(QStringLiteral("select count(*) as db from proba")).value(0).toInt(), 0);
}

VIDROL_ENGINES(ProcedureCallTest);

} // namespace
