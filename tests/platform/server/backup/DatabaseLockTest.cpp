// The database lock: one restore of a database at a time, and no backup
// of it while it runs.

#include "BackupFixture.h"

namespace {

using namespace backuptest;

class DatabaseLockTest : public BackupTest {};

// Two connections, as two windows or computers: while a restore of the
// database runs, a second restore of it and a backup of it are refused at
// once; a restore of another database runs beside it; once it ended the
// database is free again.
TEST_P(DatabaseLockTest, OneRestoreOfADatabaseAtATime)
{
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Élő Kft."));
    const QString other = uniqueName("masik");
    made << other;
    auto second = cn().connectionTo(QStringLiteral("master"));
    second->open();
    cn().close();
    QString restoreRefused, backupRefused;
    bool inside = false, otherRestored = false;
    admin::restore(*master, db->name(), bak, [&](int) {
        if (inside)
            return;
        inside = true;
        try {
            admin::restore(*second, db->name(), bak);
            ADD_FAILURE() << "a second restore ran";
        } catch (const ado::Error& e) {
            restoreRefused = e.description();
        }
        try {
            admin::backup(*second, db->name(), file(QStringLiteral("kozben.bak")));
            ADD_FAILURE() << "a backup ran during the restore";
        } catch (const ado::Error& e) {
            backupRefused = e.description();
        }
        admin::createFromBackupFile(*second, other, bak);
        otherRestored = true;
    });
    ASSERT_TRUE(inside);
    EXPECT_TRUE(restoreRefused.contains(QStringLiteral("most nem tölthető vissza"))) << restoreRefused.toStdString();
    EXPECT_TRUE(restoreRefused.contains(QStringLiteral("nem változott"))) << restoreRefused.toStdString();
    EXPECT_TRUE(backupRefused.contains(QStringLiteral("nem készíthető mentés"))) << backupRefused.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kozben.bak"))));
    EXPECT_TRUE(otherRestored);
    EXPECT_EQ(admin::companyName(*master, other), QStringLiteral("Mentett Kft."));
    cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());

    // Afterwards the other connection restores and backs it up.
    setCompany(QStringLiteral("Utána Kft."));
    cn().close();
    EXPECT_NO_THROW(admin::backup(*second, db->name(), file(QStringLiteral("utana.bak"))));
    EXPECT_NO_THROW(admin::restore(*second, db->name(), bak));
    cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
}

VIDROL_ENGINES(DatabaseLockTest);

} // namespace
