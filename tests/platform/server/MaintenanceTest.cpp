// e_regitempektorlese: the grid work tables left behind go, nothing else.

#include "TestDb.h"

#include "platform/ado/Dialect.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

QString workTableName()
{
    return QStringLiteral("X_Grd_") + QUuid::createUuid().toString(QUuid::WithoutBraces).replace(u'-', u'_');
}

class MaintenanceTest : public testdb::DbTest {};

TEST_P(MaintenanceTest, DropsOnlyGridWorkTables)
{
    const QString left1 = workTableName();
    const QString left2 = workTableName().toUpper().replace(QStringLiteral("X_GRD_"), QStringLiteral("X_Grd_"));
    cn().execute(QStringLiteral("create table %1 (idmezo___ integer, sorszam numeric(8,0))").arg(left1));
    // Made with its letter case kept (quoted) on PostgreSQL.
    cn().execute(QStringLiteral("create table \"%1\" (idmezo___ integer)").arg(left2));
    cn().execute(QStringLiteral("insert into %1 values (1, 1)").arg(left1));
    // Look alike, but are not work tables.
    const QStringList kept{QStringLiteral("X_Grd_sajat"), QStringLiteral("X_Grd_") + QStringLiteral("1").repeated(36),
                           QStringLiteral("x_grdtoltparamok1")};
    cn().execute(QStringLiteral("create table X_Grd_sajat (a integer)"));
    cn().execute(QStringLiteral("create table %1 (a integer)").arg(kept[1]));

    cn().execute(QStringLiteral("e_regitempektorlese"));

    const ado::Dialect& d = cn().dialect();
    EXPECT_FALSE(d.tableExists(cn(), left1));
    EXPECT_FALSE(d.tableExists(cn(), left2));
    for (const QString& t : kept)
        EXPECT_TRUE(d.tableExists(cn(), t)) << t.toStdString();
    EXPECT_TRUE(d.tableExists(cn(), QStringLiteral("t_forgalom")));

    // Nothing left: runs again without complaint.
    cn().call(QStringLiteral("E_RegiTempekTorlese"));
}

VIDROL_ENGINES(MaintenanceTest);

} // namespace
