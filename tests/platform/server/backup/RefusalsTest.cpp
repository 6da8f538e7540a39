// Refusals told by the operator's file or company with their cause: a
// full disk, a read-only folder, a missing folder.

#include "BackupFixture.h"

namespace {

using namespace backuptest;

class RefusalsTest : public BackupTest {};

// A folder on a file system of its own: a small tmpfs that is full after
// a few pages, or a read-only one (mounting needs root; without it a
// read-only folder is one without the write right). ok() says whether it
// could be made.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes, bool readOnly = false)
    {
        if (!dir_.isValid())
            return;
        const QByteArray path = QFile::encodeName(dir_.path());
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        mounted_ = ::mount("tmpfs", path.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options.constData()) == 0;
        if (!mounted_ && readOnly && ::geteuid() != 0)
            chmodded_ = ::chmod(path.constData(), 0500) == 0;
    }
    ~SmallDisk()
    {
        const QByteArray path = QFile::encodeName(dir_.path());
        if (mounted_)
            ::umount2(path.constData(), MNT_DETACH);
        if (chmodded_)
            ::chmod(path.constData(), 0700);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return mounted_ || chmodded_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool chmodded_ = false;
};

// A backup that cannot be written names the file the operator chose, never
// the temporary one, and the cause; the system's or the tool's words are in
// the detail, and nothing is left in the folder.
TEST_P(RefusalsTest, AFolderThatTakesNoBackupIsToldByTheChosenFileAndItsCause)
{
    fill(20000);
    enum Disk { Missing, Full, ReadOnly };
    const struct {
        const char* what;
        Disk disk;
        const char* cause;
        const char* words;   // of the system or the tool, in the detail
    } cases[] = {
        {"a full disk", Full, "megtelt a lemez", "No space left on device"},
        {"a read-only folder", ReadOnly, "a mappába nincs joga írni", nullptr},
        {"a missing folder", Missing, "a mappa nem létezik", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SmallDisk> disk;
        QString where = file(QStringLiteral("nincs_ilyen"));
        if (c.disk != Missing) {
            disk = std::make_unique<SmallDisk>(128 << 10, c.disk == ReadOnly);
            if (!disk->ok()) {
                std::cout << "[  SKIPPED ] " << c.what << ": no right to mount a small disk\n";
                continue;
            }
            where = disk->path();
        }
        try {
            admin::backup(*master, db->name(), QDir(where).filePath(QStringLiteral("ceg.bak")));
            ADD_FAILURE() << "backed up";
        } catch (const ado::Error& e) {
            const std::string said = e.description().toStdString() + " | " + e.detail().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("\"ceg.bak\" mentés nem készült el"))) << said;
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.cause))) << said;
            EXPECT_FALSE(e.description().contains(QStringLiteral(".tmp"))) << said;
            EXPECT_FALSE(e.detail().contains(QStringLiteral(".tmp"))) << said;
            EXPECT_TRUE(e.detail().contains(QStringLiteral("ceg.bak"))) << said;
            if (c.words) {
                EXPECT_TRUE(e.detail().contains(QString::fromUtf8(c.words))) << said;
            }
        }
        if (disk) {
            EXPECT_EQ(QDir(where).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }
}

// A restore, and a new company from a backup, onto a full disk: told by the
// company and the backup with the cause; the company stays as it was and
// nothing of the new one is left.
TEST_P(RefusalsTest, ARestoreOrANewCompanyOntoAFullDiskIsToldWithNothingChanged)
{
    if (!sqlite())
        GTEST_SKIP() << "a PostgreSQL restore writes on the server's own disk";
    const qint64 company = QFileInfo(liveFile()).size();
    fill(20000);
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    ASSERT_GT(QFileInfo(bak).size(), 3 * company);
    // Room for the template and one company, not for the backup's rows.
    SmallDisk disk(3 * company + (64 << 10));
    if (!disk.ok())
        GTEST_SKIP() << "no right to mount a small disk";
    ado::Connection small;
    small.setConnectionString(testdb::masterConnectionString(ado::Engine::SQLite, disk.path()));
    small.open();
    admin::createDatabase(small, QStringLiteral("ceg"), QStringLiteral("Kicsi Kft."), QStringLiteral("Főnök"),
                          QStringLiteral("x"));
    const QString live = QDir(disk.path()).filePath(QStringLiteral("ceg.sqlite"));
    const QByteArray before = checksum(live);
    const struct {
        const char* what;
        QString database;
        std::function<void()> work;
    } cases[] = {
        {"a restore", QStringLiteral("ceg"), [&] { admin::restore(small, QStringLiteral("ceg"), bak); }},
        {"a new company", QStringLiteral("uj"), [&] { admin::createFromBackupFile(small, QStringLiteral("uj"), bak); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.work();
            ADD_FAILURE() << "restored";
        } catch (const ado::Error& e) {
            const std::string said = e.description().toStdString() + " | " + e.detail().toStdString();
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("A(z) %1 adatbázis nem tölthető vissza a(z) \"m.bak\" "
                                                                  "mentésből: megtelt a lemez")
                                                       .arg(c.database)))
                << said;
            EXPECT_TRUE(e.description().contains(QStringLiteral("nem változott"))) << said;
            EXPECT_FALSE(e.detail().isEmpty()) << said;
        }
        EXPECT_EQ(checksum(live), before);
        EXPECT_FALSE(admin::databaseExists(small, QStringLiteral("uj")));
        // Nothing of the restore's staged copy is left.
        EXPECT_EQ(leftoversIn(disk.path()), QStringList());
    }
    auto ceg = small.connectionTo(QStringLiteral("ceg"));
    ceg->open();
    EXPECT_EQ(ceg->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(), QStringLiteral("Kicsi Kft."));
    ceg->close();
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("ceg.sqlite"), QStringLiteral("t_etalondb.sqlite")}));
}

VIDROL_ENGINES(RefusalsTest);

} // namespace
