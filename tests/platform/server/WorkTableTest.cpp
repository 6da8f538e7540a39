// Work tables as the storing procedures read them.

#include "TestDb.h"

#include "platform/ado/Dialect.h"
#include "platform/server/WorkTable.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

QString workTableName()
{
    // Each call gives a fresh name: the "X_Grd_" prefix plus a random UUID whose hyphens become
    // underscores, so the name is a plain identifier and no two tests share a table.
    return QStringLiteral("X_Grd_") + QUuid::createUuid().toString(QUuid::WithoutBraces).replace(u'-', u'_');
}

class WorkTableTest : public testdb::DbTest {};

TEST_P(WorkTableTest, RowsComeInTheirOrderByNameAndTheTableGoes)
{
    const QString name = workTableName();
    // The dialect supplies the type of idmezo___, so on either engine the three inserts below are
    // numbered in insertion order and the update can address the first one as 1.
    cn().execute(QStringLiteral("create table %1 (idmezo___ %2, NEV varchar(10), ARANY decimal(7,2))")
                     .arg(name, cn().dialect().identityColumn()));
    // Each name is bound as a nameless positional parameter; ARANY is the same 50 for every row.
    for (const char* n : {"első", "második", "harmadik"})
        cn().execute(QStringLiteral("insert into %1 (NEV, ARANY) values (?, 50)").arg(name),
                     {{QString(), QString::fromUtf8(n)}});
    // Written out of order on purpose: the reader sorts by idmezo___.
    cn().execute(QStringLiteral("update %1 set NEV = 'utolsó' where idmezo___ = 1").arg(name));

    // The work table is read, then dropped, inside one transaction, and its absence is checked
    // only after the commit.
    cn().beginTransaction();
    server::WorkTable wt(cn(), name);
    ado::Recordset rs = wt.rows();
    QStringList names;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        names << rs.value("nev").toString();
    EXPECT_EQ(names, QStringList({"utolsó", "második", "harmadik"}));
    EXPECT_EQ(rs.indexOf("Arany"), 2);
    wt.drop();
    cn().commit();
    EXPECT_FALSE(cn().dialect().tableExists(cn(), name));
}

TEST_P(WorkTableTest, OnlyAnExistingWorkTableOpens)
{
    cn().execute("create table t_munka (a integer)");
    // Three names, each of which must be refused: an existing table named unlike a work table, a
    // name carrying a second statement, and a work-table name with no table behind it.
    for (const QString& name : {QStringLiteral("t_munka"), QStringLiteral("X_Grd_1; drop table t_munka"),
                                workTableName()})
        EXPECT_THROW(server::WorkTable(cn(), name), ado::Error) << name.toStdString();
    // The statement inside the second name did not run.
    EXPECT_TRUE(cn().dialect().tableExists(cn(), "t_munka"));
}

// A table another connection still holds is left to it.
TEST_P(WorkTableTest, CleanUpSkipsATableInUse)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite's transaction holds the whole database";
    const QString used = workTableName();
    const QString left = workTableName();
    for (const QString& t : {used, left})
        cn().execute(QStringLiteral("create table %1 (a integer)").arg(t));
    // The second session holds `used` through an open transaction that has read it, while `left`
    // is held by no one.
    auto other = cn().connectionTo(db->name());
    other->open();
    other->beginTransaction();
    other->execute(QStringLiteral("select * from %1").arg(used));

    cn().call(QStringLiteral("e_regitempektorlese"));
    EXPECT_TRUE(cn().dialect().tableExists(cn(), used));
    EXPECT_FALSE(cn().dialect().tableExists(cn(), left));
    other->rollback();
    other->close();
    // Once the other session has rolled back and closed, a second call removes `used` as well.
    cn().call(QStringLiteral("e_regitempektorlese"));
    EXPECT_FALSE(cn().dialect().tableExists(cn(), used));
}

VIDROL_ENGINES(WorkTableTest);

} // namespace
