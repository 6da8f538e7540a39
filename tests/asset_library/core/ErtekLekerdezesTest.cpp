/*
 * Runs ErtekLekerdezes against a test database for each engine. It reads one field of a query's
 * first row by column name or position, optionally with positional parameters. It gives "nincs"
 * when there is no row and null for a null value. When the statement or the field fails, it gives
 * an invalid value and shows one critical box. The fixture points a Vidroldll at the test
 * connection, a ScriptedResponder records every box shown, and the last test checks that
 * setConnection reads the company name into state().
 */
#include "asset_library/ModVidroldll.h"
#include "asset_library/Vidroldll.h"

#include "TestDb.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

using namespace ModVidroldll;

namespace {

class ErtekLekerdezesTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The connection exists only after the base SetUp has run.
        lib.setConnection(&cn());
    }
    void TearDown() override
    {
        // The library is detached before the base tear-down, so it does not keep the connection of
        // a finished test.
        lib.setConnection(nullptr);
        DbTest::TearDown();
    }
    Vidroldll lib;
    ui::ScriptedResponder boxes;
};

} // namespace

TEST_P(ErtekLekerdezesTest, FirstRowsFieldByNameOrPosition)
{
    cn().execute(QStringLiteral("insert into x_szerv (szerv, megn) values (?, ?)"),
                 ado::positional({QStringLiteral("K1"), QStringLiteral("Könyvelés")}));
    // "MEGN" finds the column megn, so the name lookup ignores case; position 0 is the first
    // column.
    EXPECT_EQ(ErtekLekerdezes(QStringLiteral("select szerv, megn from x_szerv order by szerv"), QStringLiteral("MEGN"))
                  .toString(),
              QStringLiteral("Könyvelés"));
    EXPECT_EQ(ErtekLekerdezes(QStringLiteral("select szerv, megn from x_szerv"), 0).toString(), QStringLiteral("K1"));
    EXPECT_EQ(ErtekLekerdezes(QStringLiteral("select megn from x_szerv where szerv = ?"), QStringLiteral("megn"),
                              ado::positional({QStringLiteral("K1")}))
                  .toString(),
              QStringLiteral("Könyvelés"));
    // Successful lookups show no box.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(ErtekLekerdezesTest, NoRowGivesNincsAndNullGivesNull)
{
    EXPECT_EQ(ErtekLekerdezes(QStringLiteral("select megn from x_szerv where szerv = 'nincs ilyen'"),
                              QStringLiteral("megn")),
              QVariant(QStringLiteral("nincs")));
    cn().execute(QStringLiteral("insert into x_szerv (szerv, megn) values ('K2', null)"));
    const QVariant v = ErtekLekerdezes(QStringLiteral("select megn from x_szerv where szerv = 'K2'"), QStringLiteral("megn"));
    EXPECT_TRUE(v.isNull());
    // A null field stays distinct from the "nincs" that a missing row gives.
    EXPECT_NE(v.toString(), QStringLiteral("nincs"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(ErtekLekerdezesTest, FaultyStatementShowsOneCriticalBoxAndGivesEmpty)
{
    const QVariant v = ErtekLekerdezes(QStringLiteral("select megn from nincs_ilyen_tabla"), QStringLiteral("megn"));
    // On failure the result is an invalid QVariant, neither "nincs" nor a null string.
    EXPECT_FALSE(v.isValid());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.boxes()[0].buttons, QMessageBox::Ok);
    EXPECT_FALSE(boxes.boxes()[0].text.isEmpty());

    // Clearing the boxes makes the count below cover only the two field-name calls.
    boxes.clear();
    // A field the row does not have fails after the query.
    ErtekLekerdezes(QStringLiteral("select szerv from x_szerv"), QStringLiteral("nincsilyen"));
    cn().execute(QStringLiteral("insert into x_szerv (szerv, megn) values ('K3', 'x')"));
    ErtekLekerdezes(QStringLiteral("select szerv from x_szerv"), QStringLiteral("nincsilyen"));
    // The call is repeated after a row is inserted, and only one box is allowed across both calls.
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_P(ErtekLekerdezesTest, CompanyNameComesWithTheConnection)
{
    EXPECT_EQ(state().AktVallalatnev, QStringLiteral("Próba Kft."));
    cn().execute(QStringLiteral("update x_vallalat set vallnev = ?"), ado::positional({QStringLiteral("Új Név Zrt.")}));
    // Setting the connection again re-reads the name, so the update shows only after this call.
    lib.setConnection(&cn());
    EXPECT_EQ(state().AktVallalatnev, QStringLiteral("Új Név Zrt."));
    // A database without the table: an empty name, no box.
    cn().execute(QStringLiteral("drop table x_vallalat"));
    lib.setConnection(&cn());
    // Without x_vallalat the name stays empty and no box is shown.
    EXPECT_TRUE(state().AktVallalatnev.isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

VIDROL_ENGINES(ErtekLekerdezesTest);
