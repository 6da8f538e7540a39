// The SQLite backup and restore: a reader of the live database, the live
// file offered as a backup, a check handed over, a database with a
// write-ahead log, and the restore's staged copy.

#include "BackupFixture.h"

#include "platform/ado/Dialect.h"

namespace {

using namespace backuptest;

class SqliteBackupTest : public BackupTest {};

// A reader that keeps the live SQLite database: the restore gives up after
// its own bound even with a command timeout of 0 (no limit), and the live
// file is as it was. The reader lets go after 150 s at most, so a restore
// that waited for it would end restored.
TEST_P(SqliteBackupTest, AnSqliteRestoreUnderAReaderIsRefusedWhateverTheCommandTimeout)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite lock";
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Élő Kft."));
    cn().close();
    const QByteArray before = checksum(liveFile());
    master->close();
    master->setCommandTimeout(0);
    master->open();

    std::mutex m;
    std::condition_variable cv;
    bool reading = false, done = false;
    std::thread reader([&] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(liveFile()).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        const int rc = sqlite3_exec(h, "begin; select count(*) from x_vallalat", nullptr, nullptr, nullptr);
        std::unique_lock lock(m);
        reading = rc == SQLITE_OK;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(150), [&] { return done; });
        lock.unlock();
        sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return reading; });
    }
    try {
        admin::restore(*master, db->name(), bak);
        ADD_FAILURE() << "restored under a reader";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("nem tölthető vissza"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("nem változott"))) << e.description().toStdString();
    }
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    reader.join();
    EXPECT_EQ(checksum(liveFile()), before);
    cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
}

// The live company file offered as its own backup, by its path, a link, a
// path through ".." or through a linked folder, is refused at the check as
// the company's own database, and by the restore at once.
TEST_P(SqliteBackupTest, TheLiveFileItselfIsNoBackup)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite file";
    setCompany(QStringLiteral("Élő Kft."));
    cn().close();
    const QByteArray before = checksum(liveFile());
    const QString symlink = file(QStringLiteral("jel.bak"));
    const QString hardlink = file(QStringLiteral("kemeny.bak"));
    ASSERT_TRUE(QFile::link(liveFile(), symlink));
    ASSERT_EQ(::link(QFile::encodeName(liveFile()).constData(), QFile::encodeName(hardlink).constData()), 0);
    const QFileInfo live(liveFile());
    const QString dotdot = live.absolutePath() + QStringLiteral("/../") + live.dir().dirName() + u'/' + live.fileName();
    const QString linkedFolder = file(QStringLiteral("adatok"));
    ASSERT_TRUE(QFile::link(live.absolutePath(), linkedFolder));
    for (const QString& path : {liveFile(), symlink, hardlink, dotdot, linkedFolder + u'/' + live.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        for (bool check : {true, false}) {
            try {
                if (check)
                    admin::checkBackup(*master, path, db->name());
                else
                    admin::restore(*master, db->name(), path);
                ADD_FAILURE() << "taken";
            } catch (const ado::Error& e) {
                EXPECT_TRUE(e.description().contains(QStringLiteral("cég saját, élő adatbázisa"))) << e.description().toStdString();
            }
        }
    }
    EXPECT_EQ(checksum(liveFile()), before);
    // Another database's file is not refused as the live one; it is no
    // backup of this version either, as it carries no digest.
    try {
        admin::checkBackup(*master, liveFile(), QStringLiteral("masik_ceg"));
        ADD_FAILURE() << "taken";
    } catch (const ado::Error& e) {
        EXPECT_FALSE(e.description().contains(QStringLiteral("cég saját, élő adatbázisa"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("hiányzik az ellenőrzőösszeg"))) << e.description().toStdString();
    }
}

TEST_P(SqliteBackupTest, AHandedCheckHoldsOnlyWhileTheFileStandsAsChecked)
{
    if (!sqlite())
        GTEST_SKIP() << "a PostgreSQL archive is checked at every restore";
    fill(20000);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString good = file(QStringLiteral("jo.bak"));
    admin::backup(*master, db->name(), good);
    // Just written: too recent for its check to be handed on.
    EXPECT_TRUE(admin::checkBackup(*master, good).checked.path.isEmpty());
    const QByteArray bytes = readBytes(good);
    const qsizetype at = bytes.size() / 3 / 4096 * 4096;
    QByteArray page(4096, '\0');
    QRandomGenerator noise(21);
    for (char& c : page)
        c = char(noise.generate() & 0xff);
    QByteArray damaged = bytes;
    damaged.replace(at, page.size(), page);

    const struct {
        const char* name;      // restored
        const char* checked;   // checked before
        std::function<void(const QString&)> change;   // after the check
    } cases[] = {
        // A page overwritten in place, the size and the modification time as they were.
        {"felulirt.bak", "felulirt.bak",
         [&](const QString& f) {
             struct stat was {};
             ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &was), 0);
             QFile h(f);
             ASSERT_TRUE(h.open(QIODevice::ReadWrite));
             ASSERT_TRUE(h.seek(at));
             ASSERT_EQ(h.write(page), page.size());
             h.close();
             const timespec times[2] = {was.st_atim, was.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(f).constData(), times, 0), 0);
         }},
        // Another file put in its place.
        {"csere.bak", "csere.bak",
         [&](const QString& f) {
             writeBytes(f + QStringLiteral(".uj"), damaged);
             ASSERT_TRUE(::rename(QFile::encodeName(f + QStringLiteral(".uj")).constData(), QFile::encodeName(f).constData()) == 0);
         }},
        // Cut short.
        {"csonka.bak", "csonka.bak", [&](const QString& f) { ASSERT_TRUE(QFile::resize(f, bytes.size() / 2)); }},
        // The check of another file.
        {"serult.bak", "jo.bak", {}},
    };
    for (const auto& c : cases)
        if (!QFileInfo::exists(file(QString::fromLatin1(c.name))))
            writeBytes(file(QString::fromLatin1(c.name)), qstrcmp(c.name, "serult.bak") == 0 ? damaged : bytes);
    // Every file's change time two seconds behind, so that checks are handed on.
    QThread::msleep(2200);
    setCompany(QStringLiteral("Élő Kft."));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        const admin::BackupInfo info = admin::checkBackup(*master, file(QString::fromLatin1(c.checked)));
        ASSERT_FALSE(info.checked.path.isEmpty());
        if (c.change)
            c.change(path);
        const QByteArray before = checksum(liveFile());
        cn().close();
        try {
            admin::restore(*master, db->name(), path, info);
            ADD_FAILURE() << "restored";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("nem változott"))) << e.description().toStdString();
        }
        cn().open();
        EXPECT_EQ(checksum(liveFile()), before);
        EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
    }
    // Unchanged, the file is restored on the check handed on.
    const admin::BackupInfo info = admin::checkBackup(*master, good);
    cn().close();
    admin::restore(*master, db->name(), good, info);
    cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
    EXPECT_EQ(rows(QStringLiteral("kitoltes")), 20000);
}

TEST_P(SqliteBackupTest, ABackupOfADatabaseWithAWriteAheadLogHoldsWhatTheLogHolds)
{
    if (!sqlite())
        GTEST_SKIP() << "a SQLite journal mode";
    cn().execute(QStringLiteral("pragma journal_mode = wal"));
    // In the log only while the test's connection stays open.
    setCompany(QStringLiteral("Naplóban Kft."));
    ASSERT_GT(QFileInfo(liveFile() + QStringLiteral("-wal")).size(), 0);
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Később Kft."));
    restoreAlone(bak);
    EXPECT_EQ(companyName(), QStringLiteral("Naplóban Kft."));
}

// Numbers with accented capitals: a backup's indexes on the inventory
// numbers are checked with the folding that built them (the program's,
// under its own name or, in a version 8 backup, under the name lower();
// SQLite's own lower() in a version 7 backup), and the restore of an
// earlier one puts them on the program's folding.
TEST_P(SqliteBackupTest, AccentedNumbersPassTheCheckAndAreFoundAfterARestore)
{
    if (!sqlite())
        GTEST_SKIP() << "SQLite's indexes on the folding";
    for (const char* leltsz : {"É-0001", "ÉPÜLET-0007"})
        cn().execute(QStringLiteral("insert into t_vidrol (leltsz) values (?)"), ado::positional({QString::fromUtf8(leltsz)}));
    const QString now = file(QStringLiteral("most.bak"));
    admin::backup(*master, db->name(), now);
    EXPECT_EQ(admin::checkBackup(*master, now).schemaVersion, server::schemaVersion());

    for (const int version : {7, 8}) {
        SCOPED_TRACE(version);
        testdb::makeEarlierFolding(cn(), version);
        cn().close();
        const QString older = file(QStringLiteral("regi%1.bak").arg(version));
        admin::backup(*master, db->name(), older);
        EXPECT_EQ(admin::checkBackup(*master, older).schemaVersion, version);
        admin::restore(*master, db->name(), older);
        cn().open();
        EXPECT_EQ(cn().execute(QStringLiteral("select max(verzio) from x_schemaver")).value(0).toInt(),
                  server::schemaVersion());
        for (const char* leltsz : {"é-0001", "épület-0007"})
            EXPECT_EQ(cn().execute(QStringLiteral("select count(*) from t_vidrol where %1")
                                       .arg(ado::Dialect::foldedEquals(QStringLiteral("leltsz"))),
                                   ado::positional({QString::fromUtf8(leltsz)}))
                          .value(0)
                          .toInt(),
                      1)
                << leltsz;
        EXPECT_EQ(cn().execute(QStringLiteral("pragma integrity_check")).value(0).toString(), QStringLiteral("ok"));
    }
}

// While a restore works, its staged copy of the backup is one folder beside
// the live file, private to the user (0700, its file 0600), and the list of
// companies does not show it; once the restore ends it is gone.
TEST_P(SqliteBackupTest, TheStagedCopyIsPrivateAndNoCompany)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite restore's own file";
    // Rows enough for reports from both copies, the staged one and the live one.
    fill(200000);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Élő Kft."));
    const QStringList companies = admin::databases(*master);
    QStringList seen;
    int reports = 0;
    cn().close();
    admin::restore(*master, db->name(), bak, [&](int percent) {
        if (percent == 100)
            return;
        ++reports;
        EXPECT_EQ(admin::databases(*master), companies) << percent;
        // Beside the live database's own journal while its pages are written.
        QStringList left = dataFolderLeftovers();
        left.removeAll(db->name() + QStringLiteral(".sqlite-journal"));
        ASSERT_EQ(left.size(), 1) << percent << ": " << left.join(u' ').toStdString();
        const QFileInfo staged(QDir(cn().dataSource()).filePath(left.first()));
        seen << staged.fileName();
        EXPECT_TRUE(staged.fileName().startsWith(u'.')) << staged.fileName().toStdString();
        EXPECT_TRUE(staged.isDir() && !staged.isSymLink()) << staged.fileName().toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(staged.filePath()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        for (const QFileInfo& f : QDir(staged.filePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            ASSERT_EQ(::stat(QFile::encodeName(f.filePath()).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << f.fileName().toStdString();
        }
    });
    EXPECT_GE(reports, 3);
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), 1) << seen.join(u' ').toStdString();
    EXPECT_EQ(dataFolderLeftovers(), QStringList());
    cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
}

VIDROL_ENGINES(SqliteBackupTest);

} // namespace
