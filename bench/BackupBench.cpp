// Backup and restore benchmark over a database of 100 000 assets and
// 1 000 000 journal rows. Times the tool's backup and restore beside the
// baselines: a copy of the database file synced to the disk, and for the
// restore the whole-file check of the backup besides (SQLite); a plain
// pg_dump -Fc and a plain pg_restore of that dump into an empty database
// (PostgreSQL). Five rounds, tool and baseline taking turns; prints every
// round with its parts, the medians of the times and of the rounds'
// ratios, and the progress reports seen.
// SQLite always; PostgreSQL when VIDROL_TEST_PG_HOST (and _PORT, _USER,
// _PASSWORD) name a server.
//
//   vidrol_bench_backup [assets [rows per asset]]

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/SqliteFunctions.h"
#include "platform/server/Admin.h"
#include "platform/server/Backup.h"
#include "platform/server/Procedures.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include "BenchServer.h"

namespace {

QString env(const char* name)
{
    // Environment values are trimmed. The password, read elsewhere, is not, because spaces in it
    // count.
    return qEnvironmentVariable(name).trimmed();
}

// Opens the named database over the master's connection settings with a one-hour command timeout,
// since populating and restoring take long.
std::unique_ptr<ado::Connection> open(const ado::Connection& from, const QString& database)
{
    auto cn = from.connectionTo(database);
    cn->setCommandTimeout(3600);
    cn->open();
    return cn;
}

void exec(QSqlQuery& q, const QString& sql)
{
    // Every failed statement becomes an ado::Error with source "bench", which main reports.
    if (!q.exec(sql))
        throw ado::Error(q.lastError().text(), QStringLiteral("bench"));
}

// The assets one by one, the journal rows set-based: rowsPerAsset items of
// every asset.
void populate(ado::Connection& cn, int assets, int rowsPerAsset)
{
    // One transaction covers all inserts, so a failure leaves no partial data.
    ado::Transaction tx(cn);
    QSqlQuery q(cn.sqlDatabase());
    if (!q.prepare(QStringLiteral("insert into t_vidrol (leltsz, nev, aktdat) values (?, ?, ?)")))
        throw ado::Error(q.lastError().text(), QStringLiteral("bench"));
    const QString day = QDate(2022, 1, 1).toString(Qt::ISODate);
    for (int i = 0; i < assets; ++i) {
        // Asset numbers are zero-padded to six digits: i=0 gives "B-000001".
        q.bindValue(0, QStringLiteral("B-%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        q.bindValue(1, QStringLiteral("Eszköz %1").arg(i + 1));
        q.bindValue(2, day);
        if (!q.exec())
            throw ado::Error(q.lastError().text(), QStringLiteral("bench"));
    }
    QSqlQuery k(cn.sqlDatabase());
    // The helper table holds 0..rowsPerAsset-1. Its cross join with t_vidrol gives assets ×
    // rowsPerAsset journal rows, with brutto 100000 + n×1000, e.g. 103000 for n=3.
    exec(k, QStringLiteral("create table bench_k (n integer)"));
    for (int i = 0; i < rowsPerAsset; ++i)
        exec(k, QStringLiteral("insert into bench_k (n) values (%1)").arg(i));
    exec(k, QStringLiteral(
                "insert into t_forgalom (torzs_id, mn, datum, stno, leltsz, nev, kezelo_id, fsz, ecsfsz, ktgfsz, szervezet, "
                "menny, brutto, brutto_egyeb, maradvany, leirmod, ecskulcs, adokulcs, egyebkulcs) "
                "select v.id, '00', v.aktdat, 1, v.leltsz, v.nev, 1, '131', '139', '571', '10', 1, 100000 + k.n * 1000, "
                "50000, 10000, '1', 14.5, 33, 10 from t_vidrol v, bench_k k"));
    // The helper table is dropped before the commit, so it never reaches the measured backup.
    exec(k, QStringLiteral("drop table bench_k"));
    tx.commit();
}

// The progress reports seen and when each came (ms after the start).
struct Progress {
    QElapsedTimer clock;
    QList<int> seen;
    QList<double> at;
    void start()
    {
        seen.clear();
        at.clear();
        clock.start();
    }
    // The callback records each percentage with its time since start(). start() must run before
    // each measured call, or the reports of earlier runs remain.
    server::admin::BackupProgress fn()
    {
        return [this](int p) {
            seen << p;
            at << double(clock.nsecsElapsed()) / 1e6;
        };
    }
    // When the first report came, and the last one before 100.
    double first() const { return at.isEmpty() ? 0 : at.first(); }
    double lastBefore100() const
    {
        // Searches backwards for the last report below 100. Without one it falls back to the first
        // report's time, or 0 when nothing was reported.
        for (qsizetype i = seen.size() - 1; i >= 0; --i)
            if (seen.at(i) < 100)
                return at.at(i);
        return first();
    }
    QString text() const
    {
        if (seen.isEmpty())
            return QStringLiteral("none");
        // "rising" allows repeated values; only a drop counts as NOT rising.
        const bool rising = std::is_sorted(seen.begin(), seen.end());
        return QStringLiteral("%1 reports, %2 -> %3, %4").arg(seen.size()).arg(seen.first()).arg(seen.last())
            .arg(rising ? QStringLiteral("rising") : QStringLiteral("NOT rising"));
    }
};

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void fsyncFile(const QString& file)
{
    QFile f(file);
    // The file is opened read-write only to get a descriptor for fsync. An open or sync failure
    // throws.
    if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
        throw ado::Error(QStringLiteral("A fájl nem írható ki a lemezre: %1").arg(file), QStringLiteral("bench"));
}

// A plain copy as the kernel makes it (sendfile, the way QFile::copy
// copies), not synced.
void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw ado::Error(QStringLiteral("A fájl nem másolható: %1").arg(from), QStringLiteral("bench"));
    for (;;) {
        // With a null offset, sendfile advances the input's own position and copies up to 1 GiB a
        // call; 0 means end of file.
        const ssize_t n = ::sendfile(out.handle(), in.handle(), nullptr, 1 << 30);
        if (n < 0)
            throw ado::Error(QStringLiteral("A fájl nem másolható: %1").arg(from), QStringLiteral("bench"));
        if (n == 0)
            break;
    }
}

// The whole-file check as a plain connection with the program's functions
// (which the indexes on the folding need) runs it: every page, and every
// index against its table.
void integrityCheck(const QString& file)
{
    sqlite3* db = nullptr;
    // The file is opened read-only. Without the program's functions the check could not evaluate
    // the indexes built on them; on failure the handle is closed before throwing.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || ado::sqlite::addFunctions(db) != SQLITE_OK) {
        sqlite3_close(db);
        throw ado::Error(QStringLiteral("A fájl nem nyitható meg: %1").arg(file), QStringLiteral("bench"));
    }
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW
              && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!ok)
        throw ado::Error(QStringLiteral("A fájl ellenőrzése nem sikerült: %1").arg(file), QStringLiteral("bench"));
}

void header(const char* engine)
{
    std::printf("%-10s %-8s %5s %9s %-28s %9s %-28s %6s\n", engine, "", "round", "tool ms", "(parts)", "base ms",
                "(parts)", "ratio");
}

void row(const char* engine, const char* what, const QString& round, double tool, const QString& toolParts, double base,
         const QString& baseParts)
{
    // The ratio is tool time over baseline time, so values below 1 mean the tool was faster.
    std::printf("%-10s %-8s %5s %9.1f %-28s %9.1f %-28s %6.2f\n", engine, what, qPrintable(round), tool,
                qPrintable(toolParts), base, qPrintable(baseParts), tool / base);
    std::fflush(stdout);
}

struct Series {
    QList<double> tool, base, ratio;
    void add(double t, double b)
    {
        tool << t;
        base << b;
        // Ratios are kept per round, so the median ratio reflects rounds run under the same
        // conditions rather than a ratio of two separate medians.
        ratio << t / b;
    }
    void median(const char* engine, const char* what, double goal) const
    {
        const double r = bench::median(ratio);
        // Adds ", MISSED" when the median ratio exceeds the goal, e.g. 1.6 against 1.5.
        std::printf("%-10s %-8s %5s %9.1f %-28s %9.1f %-28s %6.2f (goal <= %.1f%s)\n", engine, what, "median",
                    bench::median(tool), "", bench::median(base), "", r, goal, r <= goal ? "" : ", MISSED");
        std::fflush(stdout);
    }
};

QString parts(std::initializer_list<std::pair<const char*, double>> list)
{
    QStringList out;
    for (const auto& [name, value] : list)
        out << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(value, 0, 'f', 0);
    return u'(' + out.join(QStringLiteral(", ")) + u')';
}

// Backup: the tool against a copy of the database file synced to the disk.
// Restore: the check of the backup as the restore dialog runs it and the
// restore handed that check, against the check of the backup by a plain
// connection (pragma integrity_check) and a copy of the backup synced to the
// disk. Tool and baseline take turns, the first of them changing round by
// round; each target is removed before it is timed.
void benchSqlite(int assets, int rows)
{
    QTemporaryDir folder;
    ado::Connection master;
    // The SQLite provider keeps each database as a file in the temporary folder named as Data
    // Source.
    master.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=master").arg(folder.path()));
    master.open();
    server::install(&master);
    const QString name = QStringLiteral("bench_mentes");
    server::admin::createDatabase(master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"), QStringLiteral("m"));
    {
        auto cn = open(master, name);
        populate(*cn, assets, rows);
        cn->close();
    }
    // The tool's database file is the database name with ".sqlite" in that folder.
    const QString dbFile = QDir(folder.path()).filePath(name + QStringLiteral(".sqlite"));
    std::printf("SQLite database: %.1f MB\n", double(QFileInfo(dbFile).size()) / 1e6);
    const QString bak = QDir(folder.path()).filePath(QStringLiteral("eszkoz.bak"));
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("masolat.sqlite"));

    Series backups, restores;
    Progress pb, pr;
    header("SQLite");
    for (int k = 0; k < bench::kRounds; ++k) {
        double toolMs = 0, baseMs = 0;
        QString toolParts, baseParts;
        const std::function<void()> backupSteps[] = {
            [&] {
                QFile::remove(bak);
                pb.start();
                server::admin::backup(master, name, bak, pb.fn());
                // The tool's time is taken at its last progress report. The steps are timed up to
                // the last report below 100, and the rest is the end and sync.
                toolMs = pb.at.last();
                toolParts = parts({{"steps", pb.lastBefore100()}, {"end+sync", toolMs - pb.lastBefore100()}});
            },
            [&] {
                QFile::remove(copy);
                QElapsedTimer t;
                t.start();
                copyFile(dbFile, copy);
                const double c = ms(t);
                fsyncFile(copy);
                baseMs = ms(t);
                baseParts = parts({{"copy", c}, {"sync", baseMs - c}});
            },
        };
        // Round k=0 runs the tool first, k=1 the baseline first, and so on, so neither always
        // meets a cold or a warm cache.
        backupSteps[k % 2]();
        backupSteps[(k + 1) % 2]();
        backups.add(toolMs, baseMs);
        row("SQLite", "backup", QString::number(k + 1), toolMs, toolParts, baseMs, baseParts);

        // A check is handed to the restore for a backup that was not
        // written in the last two seconds; the one just made waits so long.
        while (QFileInfo(bak).metadataChangeTime().msecsTo(QDateTime::currentDateTime()) < 2500)
            QThread::msleep(100);
        const std::function<void()> restoreSteps[] = {
            [&] {
                pr.start();
                // The check is timed separately and its result handed to the restore, as the
                // restore dialog does.
                const server::admin::BackupInfo info = server::admin::checkBackup(master, bak);
                const double check = double(pr.clock.nsecsElapsed()) / 1e6;
                server::admin::restore(master, name, bak, info, pr.fn());
                toolMs = pr.at.last();
                toolParts = parts({{"check", check},
                                   {"steps", pr.lastBefore100() - check},
                                   {"commit", toolMs - pr.lastBefore100()}});
            },
            [&] {
                QFile::remove(copy);
                QElapsedTimer t;
                t.start();
                integrityCheck(bak);
                const double check = ms(t);
                copyFile(bak, copy);
                const double c = ms(t);
                fsyncFile(copy);
                baseMs = ms(t);
                baseParts = parts({{"check", check}, {"copy", c - check}, {"sync", baseMs - c}});
            },
        };
        restoreSteps[k % 2]();
        restoreSteps[(k + 1) % 2]();
        restores.add(toolMs, baseMs);
        row("SQLite", "restore", QString::number(k + 1), toolMs, toolParts, baseMs, baseParts);
    }
    backups.median("SQLite", "backup", 1.5);
    restores.median("SQLite", "restore", 2.0);
    std::printf("progress seen: backup %s; restore %s\n", qPrintable(pb.text()), qPrintable(pr.text()));
    std::fflush(stdout);
}

// A plain run of a PostgreSQL tool with the password in a pass file.
double plainTool(const QString& program, const QStringList& args, const QString& passFile)
{
    // The password reaches the tool only through PGPASSFILE, with the rest of the environment
    // inherited.
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PGPASSFILE"), passFile);
    p.setProcessEnvironment(e);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // Waits with no timeout. An abnormal exit or a non-zero exit code throws with the tool's
    // standard error as the message.
    p.waitForFinished(-1);
    const double r = ms(t);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw ado::Error(QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError())),
                         QStringLiteral("bench"));
    return r;
}

void benchPg(int assets, int rows)
{
    QString host = env("VIDROL_TEST_PG_HOST");
    const QString port = env("VIDROL_TEST_PG_PORT");
    const QString user = env("VIDROL_TEST_PG_USER");
    // Not trimmed, since spaces can belong to a password.
    const QString password = qEnvironmentVariable("VIDROL_TEST_PG_PASSWORD");
    // A port is appended to the host as "host,port" when given.
    const QString server = port.isEmpty() ? host : host + u',' + port;
    ado::Connection master;
    master.setConnectionString(
        QStringLiteral("Provider=PostgreSQL;Data Source=%1;Initial Catalog=master;User ID=%2;Password=\"%3\"")
            .arg(server, user, QString(password).replace(u'"', QStringLiteral("\"\""))));
    master.setCommandTimeout(3600);
    master.open();
    server::install(&master);
    // The process id in the name keeps concurrent runs from sharing a database.
    const QString name = QStringLiteral("bench_mentes_%1").arg(QCoreApplication::applicationPid());
    const QString empty = name + QStringLiteral("_ures");
    QTemporaryDir folder;
    const QString passFile = QDir(folder.path()).filePath(QStringLiteral("pgpass"));
    {
        QFile f(passFile);
        f.open(QIODevice::WriteOnly);
        // Owner-only permissions, since libpq ignores a pass file that others can read.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Matches any host, port, database and user. Backslash and colon are escaped as the pass
        // file format requires.
        f.write(QStringLiteral("*:*:*:*:%1\n").arg(QString(password).replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:"))).toUtf8());
    }
    // --no-password makes the tools fail instead of waiting at a prompt.
    QStringList conn{QStringLiteral("--host=") + host, QStringLiteral("--username=") + user,
                     QStringLiteral("--no-password")};
    if (!port.isEmpty())
        conn << QStringLiteral("--port=") + port;
    const auto drop = [&](const QString& db) {
        // "with (force)" drops the database even while connections to it remain.
        master.execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(db));
    };
    try {
        server::admin::createDatabase(master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                      QStringLiteral("m"));
        {
            auto cn = open(master, name);
            populate(*cn, assets, rows);
            // Fresh statistics, so both the tool and pg_dump work on the same planned data.
            cn->execute(QStringLiteral("analyze"));
            cn->close();
        }
        const QString plain = QDir(folder.path()).filePath(QStringLiteral("plain.dump"));
        const QString bak = QDir(folder.path()).filePath(QStringLiteral("eszkoz.bak"));
        Series backups, restores;
        Progress pb, pr;
        header("PostgreSQL");
        for (int k = 0; k < bench::kRounds; ++k) {
            double toolMs = 0, baseMs = 0;
            const std::function<void()> backupSteps[] = {
                [&] {
                    QFile::remove(bak);
                    pb.start();
                    server::admin::backup(master, name, bak, pb.fn());
                    toolMs = pb.at.last();
                },
                [&] {
                    QFile::remove(plain);
                    baseMs = plainTool(QStringLiteral("pg_dump"),
                                       conn + QStringList{QStringLiteral("-Fc"), QStringLiteral("--file=") + plain,
                                                          QStringLiteral("--dbname=") + name},
                                       passFile);
                },
            };
            backupSteps[k % 2]();
            backupSteps[(k + 1) % 2]();
            backups.add(toolMs, baseMs);
            row("PostgreSQL", "backup", QString::number(k + 1), toolMs, QString(), baseMs, QString());

            const std::function<void()> restoreSteps[] = {
                [&] {
                    pr.start();
                    server::admin::restore(master, name, bak, pr.fn());
                    toolMs = pr.at.last();
                },
                [&] {
                    drop(empty);
                    // Each baseline restore gets a new empty database from template0, so
                    // pg_restore never meets existing objects.
                    master.execute(QStringLiteral("create database \"%1\" template template0").arg(empty));
                    baseMs = plainTool(QStringLiteral("pg_restore"),
                                       conn + QStringList{QStringLiteral("--dbname=") + empty, plain}, passFile);
                },
            };
            restoreSteps[k % 2]();
            restoreSteps[(k + 1) % 2]();
            restores.add(toolMs, baseMs);
            row("PostgreSQL", "restore", QString::number(k + 1), toolMs, QString(), baseMs, QString());
        }
        backups.median("PostgreSQL", "backup", 1.5);
        restores.median("PostgreSQL", "restore", 1.5);
        std::printf("progress seen: backup %s; restore %s\n", qPrintable(pb.text()), qPrintable(pr.text()));
        std::fflush(stdout);
    } catch (...) {
        drop(name);
        drop(empty);
        throw;
    }
    drop(name);
    drop(empty);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Missing arguments default to 100 000 assets and 10 rows each; a non-numeric argument reads
    // as 0.
    const int assets = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    std::printf("%d assets, %d journal rows\n", assets, assets * rows);
    int rc = 0;
    try {
        benchSqlite(assets, rows);
    } catch (const ado::Error& e) {
        std::fprintf(stderr, "SQLite: %s: %s\n", qPrintable(e.source()), qPrintable(e.description()));
        rc = 1;
    }
    // PostgreSQL runs only when a host is named, and its failure does not hide the SQLite results.
    if (!env("VIDROL_TEST_PG_HOST").isEmpty()) {
        try {
            benchPg(assets, rows);
        } catch (const ado::Error& e) {
            std::fprintf(stderr, "PostgreSQL: %s: %s\n", qPrintable(e.source()), qPrintable(e.description()));
            rc = 1;
        }
    }
    // 1 when either engine's run failed, otherwise 0.
    return rc;
}
