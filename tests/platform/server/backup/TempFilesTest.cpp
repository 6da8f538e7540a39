// Temporary files and leftovers: partial backups of processes that are
// gone go at the next backup or restore, staged copies of restores at the
// next restore or at the start.

#include "BackupFixture.h"

#include <QSysInfo>

namespace {

using namespace backuptest;

class TempFilesTest : public BackupTest {};

TEST_P(TempFilesTest, PartialBackupsOfGoneProcessesGoAtTheNextBackupOrRestore)
{
    // Enough rows that the copy takes several steps after the first report.
    fill(sqlite() ? 200000 : 100000);
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    const QByteArray older = checksum(bak);
    setCompany(QStringLiteral("Később Kft."));
    QTemporaryDir tmp;
    // A backup of the same name killed midway: the older one stays, a partial is left.
    const Child killed = runChild(QStringLiteral("backup"), bak, tmp.path(), -1, QStringLiteral("p "));
    ASSERT_TRUE(killed.killed);
    EXPECT_EQ(checksum(bak), older) << killed.lines.join(u',').toStdString();
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    const QString partial = left.value(left.indexOf(QStringLiteral("m.bak")) == 0 ? 1 : 0);
    EXPECT_TRUE(partial.startsWith(QStringLiteral(".m.bak.%1-").arg(killed.pid))) << partial.toStdString();

    const QString gone = QString::number(killed.pid);
    const QString own = QString::number(QCoreApplication::applicationPid());
    const struct {
        QString name;
        bool stays;
    } cases[] = {
        {partial, false},
        {QStringLiteral(".m.bak.%1-abcdef.tmp").arg(gone), false},              // an older program's name
        {QStringLiteral(".m.bak.%1-abcdef@masik-gep.tmp").arg(gone), true},     // another computer's
        {QStringLiteral(".m.bak.%1-abcdef.tmp").arg(own), true},                // its process lives
        {QStringLiteral(".m.bak.tmp"), true},                                   // not a partial backup
    };
    for (const char* work : {"backup", "restore"}) {
        SCOPED_TRACE(work);
        for (const auto& c : cases)
            if (!QFileInfo::exists(file(c.name)))
                writeBytes(file(c.name), "részleges");
        if (qstrcmp(work, "backup") == 0) {
            admin::backup(*master, db->name(), file(QStringLiteral("uj.bak")));
        } else {
            restoreAlone(bak);
        }
        for (const auto& c : cases)
            EXPECT_EQ(QFileInfo::exists(file(c.name)), c.stays) << c.name.toStdString();
    }
}

// The staged copies of SQLite restores whose process is gone go at the next
// restore and at the program's start; another computer's, a running
// process's and a folder of another name stay.
TEST_P(TempFilesTest, StagedCopiesOfGoneRestoresGoAtTheNextRestoreOrAtStart)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite restore's own folder";
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted(30000));
    const QString gone = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished(30000));
    const QString own = QString::number(QCoreApplication::applicationPid());
    QString host = QSysInfo::machineHostName().section(u'.', 0, 0).left(32);
    host.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-'; });
    const QString data = cn().dataSource();
    const QString staged = u'.' + db->name() + QStringLiteral(".sqlite.%1-abcdef@%2.visszatoltes");
    const struct {
        QString name;
        bool stays;
    } cases[] = {
        {staged.arg(gone, host), false},
        {staged.arg(gone, QStringLiteral("masik-gep")), true},   // another computer's
        {staged.arg(own, host), true},                           // its process runs
        {u'.' + db->name() + QStringLiteral(".sqlite.visszatoltes"), true},   // no staged copy's name
    };
    for (const char* work : {"restore", "start"}) {
        SCOPED_TRACE(work);
        for (const auto& c : cases) {
            const QDir dir(QDir(data).filePath(c.name));
            if (!dir.exists()) {
                ASSERT_TRUE(QDir(data).mkdir(c.name));
                writeBytes(dir.filePath(db->name() + QStringLiteral(".sqlite")), "félbehagyott");
                writeBytes(dir.filePath(db->name() + QStringLiteral(".sqlite-journal")), "napló");
            }
        }
        if (qstrcmp(work, "restore") == 0) {
            restoreAlone(bak);
        } else {
            admin::clearRestoreLeftovers(*master);
        }
        for (const auto& c : cases)
            EXPECT_EQ(QFileInfo::exists(QDir(data).filePath(c.name)), c.stays) << c.name.toStdString();
    }
}

VIDROL_ENGINES(TempFilesTest);

} // namespace
