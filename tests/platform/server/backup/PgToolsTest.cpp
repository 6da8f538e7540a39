// Running the PostgreSQL tools: the password never in a file.

#include "BackupFixture.h"

namespace {

using namespace backuptest;

class PgToolsTest : public BackupTest {};

TEST_P(PgToolsTest, NoPasswordFileInTheTemporaryFolder)
{
    // The temporary folder as the tools' runs see it, looked at while they run.
    QTemporaryDir tmp;
    const QByteArray was = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    QStringList seen;
    const auto look = [&](int) { seen << QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden); };
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak, look);
    cn().close();
    admin::restore(*master, db->name(), bak, look);
    cn().open();
    if (was.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", was);
    EXPECT_EQ(seen, QStringList());
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("PGPASSWORD"));
}

VIDROL_ENGINES(PgToolsTest);

} // namespace
