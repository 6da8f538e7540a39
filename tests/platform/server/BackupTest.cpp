// Backup and restore of a database, and new databases from the template
// with the new-database tool's failure codes, on both engines.

#include "TestDb.h"

#include "platform/server/Admin.h"
#include "platform/server/Backup.h"
#include "platform/server/Procedures.h"
#include "platform/server/Schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <pthread.h>
#include <malloc.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

namespace admin = server::admin;

namespace {

QString uniqueName(const char* prefix)
{
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

class BackupTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        master = cn().connectionTo(QStringLiteral("master"));
        master->open();
    }
    void TearDown() override
    {
        for (const QString& n : made)
            try {
                if (admin::databaseExists(*master, n))
                    master->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(n));
            } catch (...) {
            }
        master.reset();
        testdb::DbTest::TearDown();
    }
    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QString companyName()
    {
        return cn().execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString();
    }
    void setCompany(const QString& name)
    {
        cn().execute(QStringLiteral("update x_vallalat set vallnev = ?"), ado::positional({name}));
    }
    // The test's own connection is another session on PostgreSQL.
    void restoreAlone(const QString& backup, QList<int>* seen = nullptr)
    {
        cn().close();
        admin::restore(*master, db->name(), backup, [seen](int p) {
            if (seen)
                seen->append(p);
        });
        cn().open();
    }
    void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray checksum(const QString& path)
    {
        return QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha256).toHex();
    }
    bool sqlite() const { return GetParam() == ado::Engine::SQLite; }
    QString liveFile() { return QDir(cn().dataSource()).filePath(db->name() + QStringLiteral(".sqlite")); }
    // Rows enough that a restore takes a while and a third of a backup is data.
    void fill(int rows)
    {
        cn().execute(QStringLiteral("create table kitoltes (id integer primary key, szoveg varchar(200))"));
        const QString n = QString::number(rows);
        cn().execute(sqlite() ? QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ") + n
                                    + QStringLiteral(") insert into kitoltes select i, hex(randomblob(48)) from n")
                              : QStringLiteral("insert into kitoltes select i, repeat(md5(i::text), 3) "
                                               "from generate_series(1, ")
                                    + n + QStringLiteral(") i"));
    }
    int rows(const QString& table)
    {
        return cn().execute(QStringLiteral("select count(*) from %1").arg(table)).value(0).toInt();
    }
    bool hasTable(const QString& table) { return cn().dialect().tableExists(cn(), table); }
    // A table and a row made after the backup.
    void addLater()
    {
        cn().execute(QStringLiteral("create table utana (id integer primary key, nev varchar(20))"));
        cn().execute(QStringLiteral("insert into utana (id, nev) values (1, 'késői')"));
    }
    // The databases of restores (PostgreSQL) on the server.
    QStringList workDatabases()
    {
        QStringList out;
        if (sqlite())
            return out;
        ado::Recordset rs = master->execute(QStringLiteral("select datname from pg_database order by datname"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            if (admin::isRestoreWorkDatabase(rs.value(0).toString()))
                out << rs.value(0).toString();
        return out;
    }

    // The backup or restore of the test's database in a process of its
    // own (backup_kill_child), killed with SIGKILL killAfterMs after its
    // start, or once it wrote a line starting with killAtLine; neither:
    // run to its end. Its temporary folder is tmp.
    struct Child {
        QStringList lines;
        qint64 pid = 0;
        bool killed = false;
        qint64 ms = 0;
        bool midway() const { return lines.contains(QStringLiteral("start")) && !lines.contains(QStringLiteral("ok")); }
        // Killed while writing: after its first report of progress.
        bool writing() const
        {
            return midway() && std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(u"p "); });
        }
    };
    Child runChild(const QString& work, const QString& bak, const QString& tmp, int killAfterMs = -1,
                   const QString& killAtLine = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIDROL_KILL_MASTER"),
                   testdb::masterConnectionString(GetParam(), sqlite() ? cn().dataSource() : QString()));
        env.insert(QStringLiteral("TMPDIR"), tmp);
        // libpq names the child's sessions (and its tools' sessions) so.
        env.insert(QStringLiteral("PGAPPNAME"), childApp());
        p.setProcessEnvironment(env);
        p.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("backup_kill_child")));
        p.setArguments({work, db->name(), bak});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        p.start();
        Child c;
        if (!p.waitForStarted(30000)) {
            ADD_FAILURE() << "backup_kill_child: " << p.errorString().toStdString();
            return c;
        }
        c.pid = p.processId();
        QByteArray out;
        const auto kill = [&] {
            ::kill(pid_t(c.pid), SIGKILL);
            c.killed = true;
        };
        while (p.state() == QProcess::Running && (killAfterMs >= 0 || !killAtLine.isEmpty())) {
            if (killAfterMs >= 0 && t.elapsed() >= killAfterMs) {
                kill();
                break;
            }
            p.waitForReadyRead(killAfterMs >= 0 ? int(std::clamp<qint64>(killAfterMs - t.elapsed(), 1, 50)) : 50);
            out += p.readAllStandardOutput();
            if (!killAtLine.isEmpty() && (out.startsWith(killAtLine.toUtf8()) || out.contains('\n' + killAtLine.toUtf8()))) {
                kill();
                break;
            }
        }
        p.waitForFinished(300000);
        c.ms = t.elapsed();
        out += p.readAllStandardOutput();
        c.lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        if (!c.killed && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
            ADD_FAILURE() << "backup_kill_child " << work.toStdString() << " failed";
        return c;
    }
    static QString childApp() { return QStringLiteral("vidrol_kill_%1").arg(QCoreApplication::applicationPid()); }
    // The sessions of killed children are gone from the server.
    void waitForKilledSessions()
    {
        if (sqlite())
            return;
        for (int i = 0; i < 100; ++i) {
            if (master->execute(QStringLiteral("select count(*) from pg_stat_activity where application_name = ?"),
                                ado::positional({childApp()}))
                    .value(0)
                    .toInt()
                == 0)
                return;
            QThread::msleep(100);
        }
        ADD_FAILURE() << "sessions of killed children still on the server";
    }
    // Restore databases named after one of the processes.
    QStringList workDatabasesOf(const QList<qint64>& pids)
    {
        QStringList out;
        for (const QString& n : workDatabases())
            for (qint64 pid : pids)
                if (n.contains(QStringLiteral("_%1_").arg(pid)))
                    out << n;
        return out;
    }

    QTemporaryDir folder;
    std::unique_ptr<ado::Connection> master;
    QStringList made;
};

TEST_P(BackupTest, RoundTripBringsTheRowBackWithProgressTo100)
{
    setCompany(QStringLiteral("Eredeti Kft."));
    QList<int> seen;
    const QString bak = file(QStringLiteral("Ment2024.bak"));
    admin::backup(*master, db->name(), bak, [&](int p) { seen.append(p); });
    ASSERT_TRUE(QFileInfo(bak).isFile());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 100);
    EXPECT_EQ(seen.count(100), 1);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Only the backup itself is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Ment2024.bak")});

    setCompany(QStringLiteral("Megváltozott Kft."));
    const admin::BackupInfo info = admin::checkBackup(*master, bak);
    EXPECT_EQ(info.engine, GetParam());
    EXPECT_EQ(info.schemaVersion, server::schemaVersion());
    QList<int> back;
    restoreAlone(bak, &back);
    EXPECT_EQ(companyName(), QStringLiteral("Eredeti Kft."));
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(back.last(), 100);
    EXPECT_TRUE(std::is_sorted(back.begin(), back.end()));
    // The restored database works: a procedure call and a write.
    EXPECT_NO_THROW(cn().call(QStringLiteral("e_regitempektorlese")));
    EXPECT_NO_THROW(setCompany(QStringLiteral("Utána Kft.")));
}

TEST_P(BackupTest, RefusedFilesChangeNothing)
{
    setCompany(QStringLiteral("Marad Kft."));
    const bool sqlite = GetParam() == ado::Engine::SQLite;

    const QString text = file(QStringLiteral("szoveg.bak"));
    writeBytes(text, "Ez nem mentés, csak szöveg.\n");
    const QString otherEngine = file(QStringLiteral("masik.bak"));
    writeBytes(otherEngine, sqlite ? QByteArray("PGDMP\x01\x0e\x00\x04\x08\x01\x01", 12)
                                   : QByteArray("SQLite format 3\0\x10\x00", 18));

    // A database of another program, and one of a newer schema.
    const QString foreign = file(QStringLiteral("idegen.bak"));
    const QString newer = file(QStringLiteral("ujabb.bak"));
    if (sqlite) {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("idegen"));
        raw.setDatabaseName(foreign);
        ASSERT_TRUE(raw.open());
        QSqlQuery(raw).exec(QStringLiteral("create table ugyfelek (id integer, nev text)"));
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("idegen"));
    } else {
        const QString other = uniqueName("idegen");
        made << other;
        master->execute(QStringLiteral("create database \"%1\"").arg(other));
        auto o = master->connectionTo(other);
        o->open();
        o->execute(QStringLiteral("create table ugyfelek (id integer, nev text)"));
        o->close();
        admin::backup(*master, other, foreign);
    }
    cn().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({server::schemaVersion() + 1}));
    admin::backup(*master, db->name(), newer);
    cn().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({server::schemaVersion()}));

    const struct {
        QString path;
        const char* says;
    } cases[] = {
        {text, "nem"},
        {otherEngine, sqlite ? "PostgreSQL" : "SQLite"},
        {foreign, "nem ennek a programnak"},
        {newer, "újabb változatával"},
        {file(QStringLiteral("nincs.bak")), "nem található"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            restoreAlone(c.path);
            ADD_FAILURE() << "restored";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << e.description().toStdString();
        }
        if (!cn().isOpen())
            cn().open();
        EXPECT_EQ(companyName(), QStringLiteral("Marad Kft."));
        EXPECT_EQ(cn().execute(QStringLiteral("select max(verzio) from x_schemaver")).value(0).toInt(),
                  server::schemaVersion());
    }
}

TEST_P(BackupTest, FailedBackupLeavesNoFileAndKeepsTheOlderOne)
{
    const QString bak = file(QStringLiteral("regi.bak"));
    writeBytes(bak, "régi mentés");
    EXPECT_THROW(admin::backup(*master, QStringLiteral("nincs_ilyen_adatbazis"), bak), ado::Error);
    EXPECT_THROW(admin::backup(*master, db->name(), file(QStringLiteral("nincs/mappa/uj.bak"))), ado::Error);
    QFile f(bak);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("régi mentés"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("regi.bak")});

    // A good backup of the same name replaces it.
    admin::backup(*master, db->name(), bak);
    EXPECT_NO_THROW(admin::checkBackup(*master, bak));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("regi.bak")});
}

TEST_P(BackupTest, RestoreRefusedWhileAnotherSessionUsesTheDatabase)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite has no sessions";
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Közben Kft."));
    try {
        admin::restore(*master, db->name(), bak);   // cn() is still open on it
        ADD_FAILURE() << "restored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("másik kapcsolat"))) << e.description().toStdString();
    }
    EXPECT_EQ(companyName(), QStringLiteral("Közben Kft."));
}

TEST_P(BackupTest, RestoreRefusedOnTheDatabaseOfTheConnectionItself)
{
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    EXPECT_THROW(admin::restore(cn(), db->name(), bak), ado::Error);
}

TEST_P(BackupTest, RestoreHoldsExactlyTheBackup)
{
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Utána Kft."));
    addLater();
    restoreAlone(bak);
    EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
    EXPECT_FALSE(hasTable(QStringLiteral("utana")));
    // The database keeps its name; nothing of the restore's work is left.
    EXPECT_EQ(cn().databaseName(), db->name());
    EXPECT_TRUE(admin::databases(*master).contains(db->name()));
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
    // And again on the restored database.
    addLater();
    restoreAlone(bak);
    EXPECT_FALSE(hasTable(QStringLiteral("utana")));
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
}

// Two connections, as two windows or computers: while a restore of the
// database runs, a second restore of it and a backup of it are refused at
// once; a restore of another database runs beside it; once it ended the
// database is free again.
TEST_P(BackupTest, OneRestoreOfADatabaseAtATime)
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

// A reader that keeps the live SQLite database: the restore gives up after
// its own bound even with a command timeout of 0 (no limit), and the live
// file is as it was. The reader lets go after 150 s at most, so a restore
// that waited for it would end restored.
TEST_P(BackupTest, AnSqliteRestoreUnderAReaderIsRefusedWhateverTheCommandTimeout)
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

// The live company file offered as its own backup, by its path or a link,
// is refused at the check as the company's own database, and by the
// restore at once.
TEST_P(BackupTest, TheLiveFileItselfIsNoBackup)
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
    for (const QString& path : {liveFile(), symlink, hardlink}) {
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

TEST_P(BackupTest, DamagedBackupIsRefusedAndTheLiveDatabaseStaysAsItWas)
{
    fill(20000);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString good = file(QStringLiteral("jo.bak"));
    admin::backup(*master, db->name(), good);
    setCompany(QStringLiteral("Élő Kft."));
    const QByteArray bytes = readBytes(good);
    ASSERT_GT(bytes.size(), 3 * 4096);
    // 4 KiB overwritten a third of the way in (as dd bs=4096 seek=... conv=notrunc), and one cut at its half.
    QByteArray overwritten = bytes;
    QRandomGenerator noise(20);
    const qsizetype at = bytes.size() / 3 / 4096 * 4096;
    for (qsizetype i = 0; i < 4096; ++i)
        overwritten[at + i] = char(noise.generate() & 0xff);
    writeBytes(file(QStringLiteral("serult.bak")), overwritten);
    writeBytes(file(QStringLiteral("csonka.bak")), bytes.left(bytes.size() / 2));

    for (const QString& name : {QStringLiteral("serult.bak"), QStringLiteral("csonka.bak")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray before = sqlite() ? checksum(liveFile()) : QByteArray();
        try {
            restoreAlone(file(name));
            ADD_FAILURE() << "restored";
        } catch (const ado::Error& e) {
            // One sentence naming the backup, the engine's text under it at most.
            const QStringList lines = e.description().split(u'\n');
            EXPECT_LE(lines.size(), 2) << e.description().toStdString();
            EXPECT_TRUE(lines[0].contains(u'"' + name + u'"')) << e.description().toStdString();
            EXPECT_TRUE(lines[0].contains(QStringLiteral("nem változott"))) << e.description().toStdString();
        }
        if (sqlite()) {
            EXPECT_EQ(checksum(liveFile()), before);
            // The check alone says the same, before any question is asked.
            EXPECT_THROW(admin::checkBackup(*master, file(name)), ado::Error);
        }
        if (!cn().isOpen())
            cn().open();
        EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
        EXPECT_EQ(rows(QStringLiteral("kitoltes")), 20000);
        EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
    }
    EXPECT_NO_THROW(admin::checkBackup(*master, good));
}

// An SQLite backup ends in its digest: length, digest of the database, mark.
constexpr int kTrailer = 8 + 32 + 16;

// What the live company holds, read through the index by inventory number too.
QString assetsOf(ado::Connection& c)
{
    QString out;
    ado::Recordset rs = c.execute(QStringLiteral("select id, leltsz, nev from t_vidrol order by id"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out += rs.value(0).toString() + u'|' + rs.value(1).toString() + u'|' + rs.value(2).toString() + u'\n';
    out += c.execute(QStringLiteral("select count(*) from t_vidrol where leltsz >= 'L' and leltsz < 'M'")).value(0).toString();
    return out + u'|' + c.execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString();
}

QString integrityOf(ado::Connection& c)
{
    ado::Recordset rs = c.execute(QStringLiteral("pragma integrity_check"));
    QStringList lines;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        lines << rs.value(0).toString();
    return lines.join(u'\n');
}

void addAssets(ado::Connection& c, int count)
{
    for (int i = 1; i <= count; ++i)
        c.execute(QStringLiteral("insert into t_vidrol (leltsz, nev) values (?, ?)"),
                  ado::positional({QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0')),
                                   QStringLiteral("Eszköz %1 megnevezése").arg(i)}));
}

// A check of the backup file alone, outside the program (an earlier version
// reads it so): opened read-only, checked whole, its rows read.
QString plainCheck(const QString& path, const char* pragma)
{
    const QString name = QStringLiteral("plain_%1").arg(QRandomGenerator::global()->generate());
    QString out;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (d.open()) {
            QSqlQuery q(d);
            q.exec(QString::fromLatin1(pragma));
            while (q.next())
                out += q.value(0).toString();
            q.exec(QStringLiteral("select count(*) from t_vidrol"));
            if (q.next())
                out += u' ' + q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The pages of a backup as schema version 4 wrote them, before every
// backup carried its digest: the database alone, its version 4.
QByteArray asVersion4(const QByteArray& pages, const QString& work)
{
    {
        QFile f(work);
        if (!f.open(QIODevice::WriteOnly) || f.write(pages) != pages.size())
            return QByteArray();
    }
    const QString name = QStringLiteral("v4_%1").arg(QRandomGenerator::global()->generate());
    bool ok = false;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(work);
        if (d.open()) {
            QSqlQuery q(d);
            ok = q.exec(QStringLiteral("update x_schemaver set verzio = 4")) && q.numRowsAffected() > 0;
        }
    }
    QSqlDatabase::removeDatabase(name);
    QFile f(work);
    return ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_P(BackupTest, AnSqliteBackupCarriesItsDigestAndStaysAnOrdinaryDatabase)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite backup";
    addAssets(cn(), 30);
    const QString bak = file(QStringLiteral("digest.bak"));
    admin::backup(*master, db->name(), bak);
    const QByteArray bytes = readBytes(bak);
    ASSERT_GT(bytes.size(), kTrailer);
    EXPECT_TRUE(bytes.endsWith("vidrol-sha256-v1"));
    const qsizetype length = bytes.size() - kTrailer;
    // The SHA-256 of the SHA-256 of each MiB of the database.
    QByteArray runs;
    for (qsizetype at = 0; at < length; at += 1 << 20)
        runs += QCryptographicHash::hash(bytes.mid(at, qMin<qsizetype>(1 << 20, length - at)), QCryptographicHash::Sha256);
    EXPECT_EQ(bytes.mid(length + 8, 32), QCryptographicHash::hash(runs, QCryptographicHash::Sha256));
    EXPECT_EQ(plainCheck(bak, "pragma integrity_check"), QStringLiteral("ok 30"));

    // Copied to another folder under another name, it keeps its digest.
    QTemporaryDir elsewhere;
    const QString moved = QDir(elsewhere.path()).filePath(QStringLiteral("masolat.sqlite"));
    ASSERT_TRUE(QFile::copy(bak, moved));
    QByteArray changed = bytes;
    changed[length - 1] = char(changed[length - 1] ^ 0x01);
    writeBytes(moved + QStringLiteral(".x"), changed);
    ASSERT_TRUE(QFile::remove(moved));
    ASSERT_TRUE(QFile::rename(moved + QStringLiteral(".x"), moved));
    const QByteArray live = checksum(liveFile());
    try {
        restoreAlone(moved);
        ADD_FAILURE() << "restored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("ellenőrzőösszeg"))) << e.description().toStdString();
    }
    EXPECT_EQ(checksum(liveFile()), live);
    if (!cn().isOpen())
        cn().open();

    // A backup made of the restored database is whole again.
    restoreAlone(bak);
    EXPECT_EQ(rows(QStringLiteral("t_vidrol")), 30);
    admin::backup(*master, db->name(), file(QStringLiteral("ujra.bak")));
    EXPECT_NO_THROW(admin::checkBackup(*master, file(QStringLiteral("ujra.bak"))));
}

TEST_P(BackupTest, ABackupWithoutADigestGetsTheWholeIntegrityCheck)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite backup";
    addAssets(cn(), 30);
    setCompany(QStringLiteral("Régi mentés Kft."));
    const QString bak = file(QStringLiteral("digest.bak"));
    admin::backup(*master, db->name(), bak);
    // As an earlier version wrote it: the database alone.
    const QString old = file(QStringLiteral("regi.bak"));
    const QByteArray version4 = asVersion4(readBytes(bak).chopped(kTrailer), file(QStringLiteral("v4.sqlite")));
    ASSERT_FALSE(version4.isEmpty());
    writeBytes(old, version4);
    setCompany(QStringLiteral("Élő Kft."));
    restoreAlone(old);
    EXPECT_EQ(companyName(), QStringLiteral("Régi mentés Kft."));
    EXPECT_EQ(rows(QStringLiteral("t_vidrol")), 30);

    // The inventory-number index made to disagree with its table: every page
    // reads well (quick_check passes), the rows are missing from the index.
    const QString bad = file(QStringLiteral("index.bak"));
    ASSERT_TRUE(QFile::copy(old, bad));
    {
        const QString name = QStringLiteral("writable_%1").arg(QRandomGenerator::global()->generate());
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(bad);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("pragma writable_schema = on")));
            ASSERT_TRUE(q.exec(QStringLiteral("update sqlite_master set sql = 'CREATE INDEX ix_t_vidrol_leltsz ON "
                                              "t_vidrol (nev)' where name = 'ix_t_vidrol_leltsz'")));
            ASSERT_EQ(q.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(name);
    }
    ASSERT_EQ(plainCheck(bad, "pragma quick_check"), QStringLiteral("ok 30"));
    setCompany(QStringLiteral("Élő Kft."));
    const QByteArray live = checksum(liveFile());
    EXPECT_THROW(restoreAlone(bad), ado::Error);
    EXPECT_EQ(checksum(liveFile()), live);
    if (!cn().isOpen())
        cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
}

// Single bytes of a good backup changed, one copy each: every copy is
// refused, and leaves the live file byte for byte as it was.
TEST_P(BackupTest, NoSingleByteFlipReachesTheLiveDatabase)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite backup";
    addAssets(cn(), 300);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("jo.bak"));
    admin::backup(*master, db->name(), bak);
    const QString saved = assetsOf(cn());
    const QByteArray bytes = readBytes(bak);
    const qsizetype size = bytes.size();

    // Random places over the whole file, the header and every byte of the digest.
    QRandomGenerator random(26);
    QList<qsizetype> places;
    for (int i = 0; i < 150; ++i)
        places << qsizetype(random.bounded(quint32(size)));
    for (qsizetype i = 0; i < 100; i += 7)
        places << i;
    for (qsizetype i = size - kTrailer; i < size; ++i)
        places << i;

    int refused = 0;
    for (qsizetype at : places) {
        SCOPED_TRACE(at);
        setCompany(QStringLiteral("Élő Kft."));
        const QString live = assetsOf(cn());
        const QByteArray before = checksum(liveFile());
        QByteArray flipped = bytes;
        flipped[at] = char(flipped[at] ^ (1 + random.bounded(255)));
        const QString copy = file(QStringLiteral("forditott.bak"));
        writeBytes(copy, flipped);
        bool taken = true;
        try {
            restoreAlone(copy);
        } catch (const ado::Error&) {
            taken = false;
        }
        if (!cn().isOpen())
            cn().open();
        if (taken) {
            ADD_FAILURE() << "restored";
            EXPECT_EQ(assetsOf(cn()), saved);
        } else {
            ++refused;
            EXPECT_EQ(checksum(liveFile()), before);
            EXPECT_EQ(assetsOf(cn()), live);
        }
    }
    // The mark too: a file with bytes after its last page is whole only with its trailer.
    EXPECT_EQ(refused, places.size());
}

// What stands after the last whole page decides: exactly a trailer that
// holds (its mark, its length, its digest), or nothing at all in a backup
// of an earlier version (restored after the integrity check); a backup of
// a version that always carries its digest is damaged without it. A cut
// earlier backup is refused in Hungarian with the engine's words in the
// detail.
TEST_P(BackupTest, TheTrailerIsCheckedWholeAndPagesAloneAreAnEarlierBackup)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite backup";
    addAssets(cn(), 30);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("jo.bak"));
    admin::backup(*master, db->name(), bak);
    const QByteArray bytes = readBytes(bak);
    const qsizetype pages = bytes.size() - kTrailer;
    const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    ASSERT_EQ(pages % pageSize, 0);
    // An earlier version's backup: the pages alone, schema version 4.
    const QByteArray old = asVersion4(bytes.left(pages), file(QStringLiteral("v4.sqlite")));
    ASSERT_EQ(old.size(), pages);
    const auto changed = [](QByteArray b, qsizetype at) {
        b[at] = char(b[at] ^ 0x20);
        return b;
    };
    const auto withLength = [&](qint64 length) {
        QByteArray b = bytes;
        for (int i = 0; i < 8; ++i)
            b[pages + i] = char((quint64(length) >> (56 - 8 * i)) & 0xff);
        return b;
    };
    // An earlier backup whose last page, a free one, ends with the mark.
    QByteArray markedOld;
    {
        const QString work = file(QStringLiteral("szabad.sqlite"));
        writeBytes(work, old);
        const QString name = QStringLiteral("free_%1").arg(QRandomGenerator::global()->generate());
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(work);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("create table ideiglenes (b blob)")));
            for (int i = 0; i < 20; ++i)
                ASSERT_TRUE(q.exec(QStringLiteral("insert into ideiglenes values (zeroblob(3000))")));
            ASSERT_TRUE(q.exec(QStringLiteral("drop table ideiglenes")));
        }
        QSqlDatabase::removeDatabase(name);
        markedOld = readBytes(work);
        ASSERT_EQ(markedOld.size() % pageSize, 0);
        markedOld.replace(markedOld.size() - 16, 16, QByteArray("vidrol-sha256-v1"));
        writeBytes(work, markedOld);
        ASSERT_EQ(plainCheck(work, "pragma integrity_check"), QStringLiteral("ok 30"));
    }
    const qsizetype name = old.indexOf("Eszköz 7 megnevezése");
    ASSERT_GT(name, 0);
    ASSERT_EQ(bytes.indexOf("Eszköz 7 megnevezése"), name);
    const struct {
        const char* what;
        QByteArray file;
        bool taken;
    } cases[] = {
        {"the backup as written", bytes, true},
        {"pages alone", old, true},
        {"pages alone, the last ending with the mark", markedOld, true},
        {"a mark byte changed", changed(bytes, bytes.size() - 5), false},
        {"a mark byte and a name byte changed", changed(changed(bytes, bytes.size() - 5), name), false},
        {"cut inside the trailer", bytes.left(bytes.size() - 20), false},
        {"cut to the length field", bytes.left(pages + 8), false},
        {"one byte after the trailer", bytes + 'x', false},
        {"the length one page short", withLength(pages - pageSize), false},
        {"the length one page long", withLength(pages + pageSize), false},
        {"pages alone, cut by a page", old.left(old.size() - pageSize), false},
        // Every backup of this version carries its digest: without it, cut
        // at its last page, nothing of it is taken on trust.
        {"this version cut at its last page", bytes.left(pages), false},
        {"this version cut at its last page, a name byte changed", changed(bytes.left(pages), name), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(QStringLiteral("eset.bak"));
        writeBytes(path, c.file);
        setCompany(QStringLiteral("Élő Kft."));
        const QByteArray before = checksum(liveFile());
        try {
            restoreAlone(path);
            EXPECT_TRUE(c.taken) << "restored";
            EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
            EXPECT_EQ(integrityOf(cn()), QStringLiteral("ok"));
        } catch (const ado::Error& e) {
            EXPECT_FALSE(c.taken) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("sérült"))) << e.description().toStdString();
            // No engine text in what the operator reads.
            EXPECT_FALSE(e.description().contains(QStringLiteral("malformed"))) << e.description().toStdString();
            EXPECT_EQ(checksum(liveFile()), before);
            if (!cn().isOpen())
                cn().open();
            EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
        }
    }
    // This version's backup cut at its last page: the check alone refuses it, saying why.
    writeBytes(file(QStringLiteral("vagott.bak")), changed(bytes.left(pages), name));
    try {
        admin::checkBackup(*master, file(QStringLiteral("vagott.bak")));
        ADD_FAILURE() << "taken";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("\"vagott.bak\" mentés sérült"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("hiányzik az ellenőrzőösszeg"))) << e.description().toStdString();
    }
    // The cut earlier backup: the engine's finding is kept in the detail.
    writeBytes(file(QStringLiteral("csonka.bak")), old.left(old.size() - pageSize));
    try {
        admin::checkBackup(*master, file(QStringLiteral("csonka.bak")));
        ADD_FAILURE() << "taken";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.detail().contains(QStringLiteral("malformed"))) << e.detail().toStdString();
    }
}

// The child of the test below: the backup with address space left for one
// more thread's stack, not for two; exit code 0 when it was made.
[[noreturn]] void backupWithRoomForOneThread(const QString& folder, const QString& bak)
{
    ado::Connection m;
    m.setConnectionString(testdb::masterConnectionString(ado::Engine::SQLite, folder));
    m.open();
    pthread_attr_t attr;
    size_t stack = 8 << 20;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    }
    // Threads take from the one heap: no arena of their own to reserve.
    mallopt(M_ARENA_MAX, 1);
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray st = status.readAll();
    const qsizetype at = st.indexOf("VmSize:");
    const qint64 size = st.mid(at + 7, st.indexOf('\n', at) - at - 7).trimmed().split(' ').value(0).toLongLong() * 1024;
    const rlim_t room = rlim_t(size) + 2 * stack - (64 << 10);
    const rlimit lim{room, room};
    setrlimit(RLIMIT_AS, &lim);
    int code = 0;
    try {
        server::admin::backup(m, QStringLiteral("ceg"), bak);
    } catch (const ado::Error&) {
        code = 3;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

// A digest thread the system cannot start (here: no address space left
// for a second thread's stack) leaves the work to the threads that did
// start; the backup is made whole and the program lives on.
TEST(BackupDigestThreads, AThreadThatCannotStartDoesNotEndTheProgram)
{
    // Forked: the child sees the folder made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir data;
    {
        const QString name = QStringLiteral("threads_%1").arg(QRandomGenerator::global()->generate());
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(QDir(data.path()).filePath(QStringLiteral("ceg.sqlite")));
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("create table t (b blob)")));
            ASSERT_TRUE(q.exec(QStringLiteral("insert into t values (randomblob(600000))")));
            ASSERT_TRUE(q.exec(QStringLiteral("create table x_schemaver (verzio integer)")));
            ASSERT_TRUE(q.exec(QStringLiteral("insert into x_schemaver values (%1)").arg(server::schemaVersion())));
        }
        QSqlDatabase::removeDatabase(name);
    }
    const QString bak = QDir(data.path()).filePath(QStringLiteral("m.bak"));
    EXPECT_EXIT(backupWithRoomForOneThread(data.path(), bak), ::testing::ExitedWithCode(0), "");
    ado::Connection m;
    m.setConnectionString(testdb::masterConnectionString(ado::Engine::SQLite, data.path()));
    m.open();
    EXPECT_NO_THROW(admin::checkBackup(m, bak));
    QFile f(bak);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("vidrol-sha256-v1"));
}

TEST_P(BackupTest, AHandedCheckHoldsOnlyWhileTheFileStandsAsChecked)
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

TEST_P(BackupTest, ABackupOfADatabaseWithAWriteAheadLogHoldsWhatTheLogHolds)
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

TEST_P(BackupTest, ASessionArrivingDuringTheRestoreStopsItWithNothingChanged)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no sessions";
    fill(20000);
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Élő Kft."));
    addLater();
    cn().close();
    std::unique_ptr<ado::Connection> newcomer;
    try {
        admin::restore(*master, db->name(), bak, [&](int p) {
            if (!newcomer && p < 100) {
                newcomer = master->connectionTo(db->name());
                newcomer->open();
            }
        });
        ADD_FAILURE() << "restored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("az adatbázis nem változott"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("másik kapcsolat"))) << e.description().toStdString();
    }
    ASSERT_TRUE(newcomer);
    newcomer.reset();
    cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
    EXPECT_TRUE(hasTable(QStringLiteral("utana")));
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
}

TEST_P(BackupTest, NoPasswordFileInTheTemporaryFolder)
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

TEST_P(BackupTest, PartialBackupsOfGoneProcessesGoAtTheNextBackupOrRestore)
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

TEST_P(BackupTest, RestoreKilledAtAnyMomentLeavesTheOldOrTheNewDatabaseWhole)
{
    const int filler = sqlite() ? 200000 : 100000;
    fill(filler);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    const auto makeOld = [&] {
        setCompany(QStringLiteral("Régi Kft."));
        addLater();
    };
    makeOld();
    QTemporaryDir tmp;
    QList<qint64> pids;
    // Whole: the old database with the table made later, or the backup's without it.
    const auto expectWhole = [&] {
        cn().open();
        if (sqlite()) {
            EXPECT_EQ(cn().execute(QStringLiteral("pragma integrity_check")).value(0).toString(), QStringLiteral("ok"));
        }
        const QString company = companyName();
        EXPECT_TRUE(company == QStringLiteral("Régi Kft.") || company == QStringLiteral("Mentett Kft."))
            << company.toStdString();
        EXPECT_EQ(hasTable(QStringLiteral("utana")), company == QStringLiteral("Régi Kft."));
        EXPECT_EQ(rows(QStringLiteral("kitoltes")), filler);
        const bool restored = company == QStringLiteral("Mentett Kft.");
        if (restored)
            makeOld();
        cn().close();
        return restored;
    };

    cn().close();
    const Child whole = runChild(QStringLiteral("restore"), bak, tmp.path());
    pids << whole.pid;
    ASSERT_TRUE(whole.lines.contains(QStringLiteral("ok")));
    EXPECT_TRUE(expectWhole());
    constexpr int kKills = 8;
    int midway = 0;
    int writing = 0;
    for (int k = 1; k <= kKills; ++k) {
        const int at = int(whole.ms * k / (kKills + 1));
        SCOPED_TRACE(QStringLiteral("killed after %1 ms of %2").arg(at).arg(whole.ms).toStdString());
        const Child c = runChild(QStringLiteral("restore"), bak, tmp.path(), at);
        pids << c.pid;
        if (c.killed && c.midway())
            ++midway;
        if (c.killed && c.writing())
            ++writing;
        waitForKilledSessions();
        expectWhole();
    }
    // On a busy machine a restore's start varies more than its length, so
    // timed kills can miss the work: the missing ones are made at the
    // child's own reports, its start and its first report of progress.
    for (int extra = 0; (writing == 0 || midway < kKills / 2) && extra < kKills; ++extra) {
        const QString at = writing == 0 || extra % 2 ? QStringLiteral("p ") : QStringLiteral("start");
        SCOPED_TRACE(QStringLiteral("killed at its report \"%1\"").arg(at).toStdString());
        const Child c = runChild(QStringLiteral("restore"), bak, tmp.path(), -1, at);
        pids << c.pid;
        if (c.killed && c.midway())
            ++midway;
        if (c.killed && c.writing())
            ++writing;
        waitForKilledSessions();
        expectWhole();
    }
    EXPECT_GE(midway, kKills / 2) << "too few kills landed in the work";
    EXPECT_GE(writing, 1) << "no kill landed while the database was written";

    // The next restore clears what the killed ones left and holds the backup.
    cn().open();
    restoreAlone(bak);
    EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
    EXPECT_FALSE(hasTable(QStringLiteral("utana")));
    EXPECT_EQ(workDatabasesOf(pids), QStringList());
    if (sqlite()) {
        EXPECT_FALSE(QFileInfo::exists(liveFile() + QStringLiteral("-journal")));
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("m.bak")});
}

TEST_P(BackupTest, WhatCutShortRestoresLeftIsClearedByTheNext)
{
    if (sqlite())
        GTEST_SKIP() << "a SQLite restore makes no database";
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    const QString tail = QStringLiteral("%1_").arg(QCoreApplication::applicationPid());
    const QString comment = QStringLiteral("Vidrol: egy visszatöltés ideiglenes adatbázisa");
    const struct {
        QString name;
        bool marked;
        bool withTable;
        bool locked;   // its restore still runs
        bool stays;
    } cases[] = {
        {QStringLiteral("vidrol_regi_") + tail + QStringLiteral("a00001"), true, true, false, false},   // killed before the drop
        {QStringLiteral("vidrol_uj_") + tail + QStringLiteral("a00002"), true, false, false, false},    // killed in pg_restore
        {QStringLiteral("vidrol_uj_") + tail + QStringLiteral("a00003"), false, false, false, false},   // before the comment
        {QStringLiteral("vidrol_uj_") + tail + QStringLiteral("a00004"), true, false, true, true},
        {QStringLiteral("vidrol_uj_") + tail + QStringLiteral("a00005"), false, true, false, true},     // a company's
    };
    // The lock a running restore holds: (class "virs", its number). Every
    // case is held while it is made, so a restore of a parallel test
    // cannot clear it half made; only the running one keeps its lock.
    auto running = master->connectionTo(QStringLiteral("master"));
    running->open();
    const auto key = [](const QString& name) { return ado::positional({name.right(6).toInt(nullptr, 16)}); };
    for (const auto& c : cases) {
        made << c.name;
        running->execute(QStringLiteral("select pg_advisory_lock(1986622067, ?)"), key(c.name));
        master->execute(QStringLiteral("create database \"%1\"").arg(c.name));
        if (c.marked)
            master->execute(QStringLiteral("comment on database \"%1\" is '%2'").arg(c.name, comment));
        if (c.withTable) {
            auto d = master->connectionTo(c.name);
            d->open();
            d->execute(QStringLiteral("create table ugyfelek (id integer)"));
            d->close();
        }
        EXPECT_FALSE(admin::databases(*master).contains(c.name)) << "listed as a company: " << c.name.toStdString();
    }
    for (const auto& c : cases)
        if (!c.locked)
            running->execute(QStringLiteral("select pg_advisory_unlock(1986622067, ?)"), key(c.name));
    restoreAlone(bak);
    for (const auto& c : cases)
        EXPECT_EQ(admin::databaseExists(*master, c.name), c.stays) << c.name.toStdString();
}

// Roles of the server made for one test, dropped with what they own and
// the rights they were given.
class TestRoles {
public:
    explicit TestRoles(ado::Connection& master) : master_(master) {}
    ~TestRoles()
    {
        for (const QString& r : roles_)
            try {
                master_.execute(QStringLiteral("reassign owned by %1 to current_user").arg(r));
                master_.execute(QStringLiteral("drop owned by %1").arg(r));
                master_.execute(QStringLiteral("drop role %1").arg(r));
            } catch (...) {
            }
    }
    QString make(const char* what, const QString& options)
    {
        const QString r = uniqueName(what);
        master_.execute(QStringLiteral("create role %1 %2").arg(r, options));
        roles_ << r;
        return r;
    }

private:
    ado::Connection& master_;
    QStringList roles_;
};

// The database's own properties as the server lists them.
QStringList propertiesOf(ado::Connection& master, const QString& name)
{
    QStringList out;
    ado::Recordset d = master.execute(
        QStringLiteral("select pg_get_userbyid(datdba), datcollate, datctype, datconnlimit, pg_encoding_to_char(encoding) "
                       "from pg_database where datname = ?"),
        ado::positional({name}));
    for (int i = 0; i < d.fieldCount(); ++i)
        out << d.value(i).toString();
    ado::Recordset acl = master.execute(
        QStringLiteral("select coalesce(nullif(a.grantee, 0)::regrole::text, 'PUBLIC') || ' ' || a.privilege_type || ' ' "
                       "|| a.is_grantable from pg_database d, aclexplode(d.datacl) a where d.datname = ? order by 1"),
        ado::positional({name}));
    for (acl.moveFirst(); !acl.eof(); acl.moveNext())
        out << acl.value(0).toString();
    ado::Recordset set = master.execute(
        QStringLiteral("select coalesce(nullif(s.setrole, 0)::regrole::text, '*') || ' ' || array_to_string(s.setconfig, '|') "
                       "from pg_db_role_setting s join pg_database d on d.oid = s.setdatabase where d.datname = ? "
                       "order by 1"),
        ado::positional({name}));
    for (set.moveFirst(); !set.eof(); set.moveNext())
        out << set.value(0).toString();
    return out;
}

// A restore never widens access: the database keeps its owner, its rights
// (CONNECT revoked from PUBLIC), its settings, collation and limit.
TEST_P(BackupTest, APostgresRestoreKeepsTheDatabasesOwnerRightsAndSettings)
{
    if (sqlite())
        GTEST_SKIP() << "a PostgreSQL database's properties";
    TestRoles roles(*master);
    const QString owner = roles.make("vt_tulaj", QStringLiteral("nologin"));
    const QString reader = roles.make("vt_olvaso", QStringLiteral("nologin"));
    const QString name = db->name();
    master->execute(QStringLiteral("alter database \"%1\" owner to %2").arg(name, owner));
    master->execute(QStringLiteral("revoke all on database \"%1\" from public").arg(name));
    master->execute(QStringLiteral("grant connect on database \"%1\" to %2 with grant option").arg(name, reader));
    master->execute(QStringLiteral("alter database \"%1\" set work_mem = '8MB'").arg(name));
    master->execute(QStringLiteral("alter database \"%1\" set search_path = public, \"Más séma\"").arg(name));
    master->execute(QStringLiteral("alter role %1 in database \"%2\" set statement_timeout = '5s'").arg(reader, name));
    master->execute(QStringLiteral("alter database \"%1\" connection limit 40").arg(name));
    const QStringList before = propertiesOf(*master, name);
    ASSERT_TRUE(before.contains(reader + QStringLiteral(" CONNECT true"))) << before.join(u'\n').toStdString();
    ASSERT_FALSE(before.join(u'\n').contains(QStringLiteral("PUBLIC")));

    const QString bak = file(QStringLiteral("jogok.bak"));
    admin::backup(*master, name, bak);
    setCompany(QStringLiteral("Élő Kft."));
    restoreAlone(bak);
    EXPECT_EQ(companyName(), QStringLiteral("Próba Kft."));
    EXPECT_EQ(propertiesOf(*master, name), before);
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
}

// A login without one of the rights a restore needs is refused in
// Hungarian before any work, the right and the setting named: no restore
// database, the data as it was. The owner with CREATEDB, no superuser,
// restores a database whose settings are its own.
TEST_P(BackupTest, APostgresRestoreWithoutTheRightsIsRefusedFirst)
{
    if (sqlite())
        GTEST_SKIP() << "PostgreSQL logins";
    TestRoles roles(*master);
    const QString password = QStringLiteral("jelszo-%1").arg(QRandomGenerator::global()->generate());
    const QString login = roles.make("vt_kezelo", QStringLiteral("login password '%1'").arg(password));
    const QString other = roles.make("vt_kezelo2", QStringLiteral("nologin"));
    const QString name = db->name();
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, name, bak);
    setCompany(QStringLiteral("Élő Kft."));
    ado::Connection as;
    QString cs = testdb::masterConnectionString(GetParam(), QString());
    cs = cs.left(cs.indexOf(QStringLiteral("User ID="))) + QStringLiteral("User ID=%1;Password=%2").arg(login, password);
    as.setConnectionString(cs);
    as.open();
    const struct {
        const char* what;
        QString before;   // run by the superuser first
        QString undo;     // after the case
        const char* refusal;   // null: restored
    } cases[] = {
        {"not the owner", QString(), QString(), "bejelentkezés nem tulajdonosa az adatbázisnak"},
        {"the owner without CREATEDB", QStringLiteral("alter database \"%1\" owner to %2").arg(name, login), QString(),
         "nincs joga adatbázist létrehozni (CREATEDB)"},
        {"another role's setting", QStringLiteral("alter role %1 createdb").arg(login) + u';'
                                       + QStringLiteral("alter role %1 in database \"%2\" set work_mem = '4MB'").arg(other, name),
         QStringLiteral("alter role %1 in database \"%2\" reset all").arg(other, name),
         "szerepkör beállítását (work_mem) csak rendszergazda"},
        {"a setting only a superuser sets",
         QStringLiteral("alter database \"%1\" set log_min_duration_statement = 1000").arg(name),
         QStringLiteral("alter database \"%1\" reset log_min_duration_statement").arg(name),
         "beállítást csak rendszergazda (superuser) vagy a beállításra SET joggal"},
        {"its own settings",
         QStringLiteral("alter role %1 in database \"%2\" set work_mem = '4MB'").arg(login, name) + u';'
             + QStringLiteral("alter database \"%1\" set statement_timeout = '7s'").arg(name),
         QString(), nullptr},
    };
    cn().close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& sql : c.before.split(u';', Qt::SkipEmptyParts))
            master->execute(sql);
        const QStringList properties = propertiesOf(*master, name);
        try {
            admin::restore(as, name, bak);
            EXPECT_FALSE(c.refusal) << "restored";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(c.refusal && e.description().contains(QString::fromUtf8(c.refusal))) << e.description().toStdString();
            EXPECT_TRUE(e.description().endsWith(QStringLiteral("az adatbázis nem változott."))) << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(QStringLiteral("42501"))) << e.description().toStdString();
        }
        EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
        EXPECT_EQ(propertiesOf(*master, name), properties);
        cn().open();
        EXPECT_EQ(companyName(), QString::fromUtf8(c.refusal ? "Élő Kft." : "Mentett Kft."));
        cn().close();
        for (const QString& sql : c.undo.split(u';', Qt::SkipEmptyParts))
            master->execute(sql);
    }
    as.close();
    cn().open();
}

// At the program's start what killed restores left goes, whatever database
// the caller is on, except what a running restore's lock or a session holds.
TEST_P(BackupTest, RestoreLeftoversGoAtStartUnlessHeld)
{
    if (sqlite())
        GTEST_SKIP() << "a SQLite restore makes no database";
    const QString tail = QStringLiteral("vidrol_regi_%1_").arg(QCoreApplication::applicationPid());
    const QString comment = QStringLiteral("Vidrol: egy visszatöltés ideiglenes adatbázisa");
    const QString free = tail + QStringLiteral("b00001"), inUse = tail + QStringLiteral("b00002"),
                  running = tail + QStringLiteral("b00003");
    // A running restore's lock, held in the maintenance database.
    auto locks = master->connectionTo(QStringLiteral("master"));
    locks->open();
    const auto key = [](const QString& n) { return ado::positional({n.right(6).toInt(nullptr, 16)}); };
    for (const QString& n : {free, inUse, running}) {
        made << n;
        locks->execute(QStringLiteral("select pg_advisory_lock(1986622067, ?)"), key(n));
        master->execute(QStringLiteral("create database \"%1\"").arg(n));
        master->execute(QStringLiteral("comment on database \"%1\" is '%2'").arg(n, comment));
    }
    auto session = master->connectionTo(inUse);
    session->open();
    locks->execute(QStringLiteral("select pg_advisory_unlock(1986622067, ?)"), key(free));
    locks->execute(QStringLiteral("select pg_advisory_unlock(1986622067, ?)"), key(inUse));

    // The caller is on the company's database, not the maintenance one.
    admin::clearRestoreLeftovers(cn());
    EXPECT_FALSE(admin::databaseExists(*master, free));
    EXPECT_TRUE(admin::databaseExists(*master, inUse));
    EXPECT_TRUE(session->isOpen());
    EXPECT_TRUE(admin::databaseExists(*master, running));

    session->close();
    // The session may take a moment to leave the server.
    for (int i = 0; i < 50 && admin::databaseExists(*master, inUse); ++i) {
        admin::clearRestoreLeftovers(cn());
        if (admin::databaseExists(*master, inUse))
            QThread::msleep(100);
    }
    EXPECT_FALSE(admin::databaseExists(*master, inUse));
    EXPECT_TRUE(admin::databaseExists(*master, running));
}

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
TEST_P(BackupTest, AFolderThatTakesNoBackupIsToldByTheChosenFileAndItsCause)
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
TEST_P(BackupTest, ARestoreOrANewCompanyOntoAFullDiskIsToldWithNothingChanged)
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
    }
    auto ceg = small.connectionTo(QStringLiteral("ceg"));
    ceg->open();
    EXPECT_EQ(ceg->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(), QStringLiteral("Kicsi Kft."));
    ceg->close();
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("ceg.sqlite"), QStringLiteral("t_etalondb.sqlite")}));
}

// A restore whose sessions are all ended on the server (pg_terminate_backend)
// while pg_restore fills its work database: refused with the company as it
// was, and the work database dropped at once, not at the next start.
TEST_P(BackupTest, ARestoreWhoseSessionsAreEndedLeavesNoWorkDatabase)
{
    if (sqlite())
        GTEST_SKIP() << "a SQLite restore makes no database";
    fill(20000);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Élő Kft."));
    const qint64 masterPid = master->execute(QStringLiteral("select pg_backend_pid()")).value(0).toLongLong();
    auto ender = master->connectionTo(QStringLiteral("master"));
    ender->open();
    // The restore's own sessions (its locks, pg_restore's) are named so.
    const QString app = QStringLiteral("vidrol_ended_%1").arg(QCoreApplication::applicationPid());
    const QByteArray before = qgetenv("PGAPPNAME");
    qputenv("PGAPPNAME", app.toUtf8());
    cn().close();
    int ended = 0;
    try {
        admin::restore(*master, db->name(), bak, [&](int percent) {
            if (ended > 0 || percent >= 100)
                return;
            ended = ender->execute(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                                  "where (application_name = ? or pid = ?) and pid <> pg_backend_pid()"),
                                   ado::positional({app, masterPid}))
                        .value(0)
                        .toInt();
        });
        ADD_FAILURE() << "restored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("nem változott"))) << e.description().toStdString();
    }
    if (before.isNull())
        qunsetenv("PGAPPNAME");
    else
        qputenv("PGAPPNAME", before);
    EXPECT_GE(ended, 2);   // the caller's session and pg_restore's at least
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
    cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
    EXPECT_EQ(rows(QStringLiteral("kitoltes")), 20000);
}

// What a restore cut short left (its sessions ended, its lock free) goes as
// soon as the server answers again: at the next backup, or the next listing
// of the server's databases, where it is never listed. No company takes a
// work database's name, in any letter case.
TEST_P(BackupTest, WhatARestoreLeftGoesAtTheNextBackupOrListing)
{
    for (const QString& name : {QStringLiteral("vidrol_uj_1_abcdef"), QStringLiteral("VIDROL_REGI_1_ABCDEF")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(admin::nameTaken(*master, name));
        made << name;
        EXPECT_THROW(admin::createEmptyDatabase(*master, name), ado::Error);
    }
    if (sqlite())
        return;
    const QString comment = QStringLiteral("Vidrol: egy visszatöltés ideiglenes adatbázisa");
    auto running = master->connectionTo(QStringLiteral("master"));
    running->open();
    const auto key = [](const QString& name) { return ado::positional({name.right(6).toInt(nullptr, 16)}); };
    const struct {
        const char* what;
        std::function<void(const QString&)> next;
    } cases[] = {
        {"the next backup", [&](const QString&) { admin::backup(*master, db->name(), file(QStringLiteral("m.bak"))); }},
        {"the next listing",
         [&](const QString& left) { EXPECT_FALSE(admin::databases(*master).contains(left)) << "listed as a company"; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString left = QStringLiteral("vidrol_uj_%1_c%2").arg(QCoreApplication::applicationPid()).arg(++n, 5, 10, QLatin1Char('0'));
        made << left;
        // Held while it is made, so that a restore of a parallel test leaves it.
        running->execute(QStringLiteral("select pg_advisory_lock(1986622067, ?)"), key(left));
        master->execute(QStringLiteral("create database \"%1\"").arg(left));
        master->execute(QStringLiteral("comment on database \"%1\" is '%2'").arg(left, comment));
        running->execute(QStringLiteral("select pg_advisory_unlock(1986622067, ?)"), key(left));
        c.next(left);
        EXPECT_FALSE(admin::databaseExists(*master, left));
    }
}

// The new-database tool's way: as typed, with a stored hash, failure codes.
class FromTemplateTest : public BackupTest {
protected:
    QString hash()
    {
        return cn().execute(QStringLiteral("select jelszo from x_kezelok where kod = '99'")).value(0).toString();
    }
};

TEST_P(FromTemplateTest, CompanyAsTypedAndTheOperatorsHash)
{
    const QString name = uniqueName("uj");
    made << name;
    EXPECT_EQ(admin::createFromTemplate(*master, name, QStringLiteral("  Új Cég Kft.  "), QStringLiteral("Főnök"), hash()), 0);
    auto n = master->connectionTo(name);
    n->open();
    EXPECT_EQ(n->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(),
              QStringLiteral("  Új Cég Kft.  "));
    ado::Recordset op = n->execute(QStringLiteral("select nev, kod, jelszo from x_kezelok"));
    ASSERT_EQ(op.recordCount(), 1);
    EXPECT_EQ(op.value(0).toString(), QStringLiteral("Főnök"));
    EXPECT_EQ(op.value(1).toString(), QStringLiteral("99"));
    const QByteArray pw = testdb::Database::operatorPassword().toUtf8();
    EXPECT_EQ(crypto_pwhash_str_verify(op.value(2).toString().toLatin1().constData(), pw.constData(), quint64(pw.size())), 0);
    n->close();

    // Taken: the same name in other letter case, and the reserved names.
    for (const QString& taken : {name.toUpper(), QStringLiteral("Master"), QStringLiteral("postgres"),
                                 QStringLiteral("TEMPLATE1"), QStringLiteral("t_etalondb")}) {
        EXPECT_TRUE(admin::nameTaken(*master, taken)) << taken.toStdString();
        EXPECT_THROW(admin::createFromTemplate(*master, taken, QStringLiteral("X"), QStringLiteral("Főnök"), hash()),
                     ado::Error);
    }
    EXPECT_FALSE(admin::nameTaken(*master, name + QStringLiteral("x")));
    EXPECT_THROW(admin::createFromTemplate(*master, QStringLiteral("2024ceg"), QStringLiteral("X"), QStringLiteral("F"), hash()),
                 ado::Error);
}

TEST_P(FromTemplateTest, TemplateInUseGivesCode1AndLeavesNothing)
{
    const QString name = uniqueName("uj");
    made << name;
    std::unique_ptr<ado::Connection> m = std::move(master);
    QTemporaryDir other;
    if (GetParam() == ado::Engine::PostgreSQL) {
        admin::ensureTemplate(*m);
        auto holder = m->connectionTo(QString::fromLatin1(admin::kTemplateDatabase));
        holder->open();
        EXPECT_EQ(admin::createFromTemplate(*m, name, QStringLiteral("Cég"), QStringLiteral("Főnök"), hash()),
                  admin::kTemplateUnusable);
        holder->close();
        EXPECT_FALSE(admin::nameTaken(*m, name));
    } else {
        // A template file that is no database, in a data folder of its own.
        QFile t(QDir(other.path()).filePath(QStringLiteral("t_etalondb.sqlite")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(QByteArray(4096, 'x'));
        t.close();
        ado::Connection om;
        om.setConnectionString(testdb::masterConnectionString(ado::Engine::SQLite, other.path()));
        om.open();
        EXPECT_EQ(admin::createFromTemplate(om, name, QStringLiteral("Cég"), QStringLiteral("Főnök"), hash()),
                  admin::kTemplateUnusable);
        EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("t_etalondb.sqlite")});
    }
    master = std::move(m);
}

VIDROL_ENGINES(BackupTest);
VIDROL_ENGINES(FromTemplateTest);

} // namespace
