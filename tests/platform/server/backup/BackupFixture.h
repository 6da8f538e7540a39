// The fixture of the backup and restore tests: a database of each engine,
// its server's "master", a folder for backup files, and a backup or
// restore in a process of its own killed midway.
#pragma once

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
#include <iostream>

namespace backuptest {

namespace admin = server::admin;

inline QString uniqueName(const char* prefix)
{
    // Gives prefix_pid_hex, where the random value is cut to 24 bits and padded to six hex digits;
    // for example, prefix "masik", pid 4711 and random 0x0a3f give "masik_4711_000a3f".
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
        // A second connection to the server's "master" carries the admin calls; TearDown releases
        // it before the base fixture's own teardown.
        master = cn().connectionTo(QStringLiteral("master"));
        master->open();
    }
    void TearDown() override
    {
        // Every name in `made` is dropped with force if it exists, and errors are swallowed so
        // that one failed drop neither stops the others nor skips the base teardown.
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
        // The update has no where clause, so it sets every row of x_vallalat.
        cn().execute(QStringLiteral("update x_vallalat set vallnev = ?"), ado::positional({name}));
    }
    // The test's own connection is another session on PostgreSQL.
    void restoreAlone(const QString& backup, QList<int>* seen = nullptr)
    {
        // The test's connection is closed before the restore and reopened only when the restore
        // returns; if the restore throws, the connection stays closed, which is why callers reopen
        // it after checking isOpen.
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
        // An ASSERT in a void helper returns from this helper only; the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so its checksum is the hash of no bytes
        // rather than an error.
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
        // Both branches write rows 1..rows with 96 characters of text: hex of 48 random bytes on
        // SQLite, md5 repeated three times on PostgreSQL, which fits varchar(200).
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
    // What restores left in an SQLite data folder beside the databases and
    // their lock files: nothing, once they ended.
    static QStringList leftoversIn(const QString& dataFolder)
    {
        QStringList out;
        // Every entry is listed, hidden and system ones included; only files ending in ".sqlite"
        // and hidden files ending in ".sqlite.lock" are passed over, so for example
        // ".ceg.sqlite.lock" is skipped while a directory or "ceg.sqlite-journal" is reported.
        for (const QFileInfo& f :
             QDir(dataFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString n = f.fileName();
            const bool database = f.isFile() && n.endsWith(QStringLiteral(".sqlite"));
            const bool lock = f.isFile() && n.startsWith(u'.') && n.endsWith(QStringLiteral(".sqlite.lock"));
            if (!database && !lock)
                out << n;
        }
        return out;
    }
    QStringList dataFolderLeftovers() { return sqlite() ? leftoversIn(cn().dataSource()) : QStringList(); }
    // The databases of restores (PostgreSQL) on the server.
    QStringList workDatabases()
    {
        QStringList out;
        if (sqlite())
            return out;
        // Every database on the server is listed, and admin::isRestoreWorkDatabase decides which
        // ones count.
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
        // The child's standard output, split into lines with empty lines dropped.
        QStringList lines;
        qint64 pid = 0;
        bool killed = false;
        qint64 ms = 0;
        // Midway means the child wrote "start" but never "ok".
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
        // The child gets the master connection string and its own TMPDIR; it is started from the
        // test binary's folder with the work, the database name and the backup path, and its
        // stderr goes straight to the test's.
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
        // If the child never starts, the returned Child has pid 0 and no lines.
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
        // The loop runs only when a kill condition is given; otherwise the child is simply waited
        // for. Each wait lasts the time left before the kill, clamped to 1..50 ms: with
        // killAfterMs 120 and 100 ms elapsed, it waits 20 ms.
        while (p.state() == QProcess::Running && (killAfterMs >= 0 || !killAtLine.isEmpty())) {
            if (killAfterMs >= 0 && t.elapsed() >= killAfterMs) {
                kill();
                break;
            }
            p.waitForReadyRead(killAfterMs >= 0 ? int(std::clamp<qint64>(killAfterMs - t.elapsed(), 1, 50)) : 50);
            out += p.readAllStandardOutput();
            // The text matches only at the start of a line, either the first line or one after a
            // newline, so it is not found in the middle of one.
            if (!killAtLine.isEmpty() && (out.startsWith(killAtLine.toUtf8()) || out.contains('\n' + killAtLine.toUtf8()))) {
                kill();
                break;
            }
        }
        // The wait is up to five minutes, and ms covers the whole run, including the time after a
        // kill; a nonzero or abnormal exit is reported only when the test did not kill the child
        // itself.
        p.waitForFinished(300000);
        c.ms = t.elapsed();
        out += p.readAllStandardOutput();
        c.lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        if (!c.killed && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
            ADD_FAILURE() << "backup_kill_child " << work.toStdString() << " failed";
        return c;
    }
    // The name carries this test process's pid, so that sessions are counted only for its own
    // children.
    static QString childApp() { return QStringLiteral("vidrol_kill_%1").arg(QCoreApplication::applicationPid()); }
    // The sessions of killed children are gone from the server.
    void waitForKilledSessions()
    {
        if (sqlite())
            return;
        // Polls up to 100 times at 100 ms intervals, about ten seconds in all, before reporting
        // failure.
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

    // The backup files live here, and the folder is removed along with the fixture.
    QTemporaryDir folder;
    std::unique_ptr<ado::Connection> master;
    // Databases a test created on the server, dropped in TearDown.
    QStringList made;
};

} // namespace backuptest
