// Backup and restore benchmark over a database of 100 000 assets and
// 1 000 000 journal rows. Times the tool's backup and restore beside the
// baselines: copying the database file (SQLite), a plain pg_dump -Fc and a
// plain pg_restore of that dump into an empty database (PostgreSQL).
// Prints the times, the ratios and the progress reports seen.
// SQLite always; PostgreSQL when VIDROL_TEST_PG_HOST (and _PORT, _USER,
// _PASSWORD) name a server.
//
//   vidrol_bench_backup [assets [rows per asset]]

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/server/Admin.h"
#include "platform/server/Backup.h"
#include "platform/server/Procedures.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name).trimmed();
}

std::unique_ptr<ado::Connection> open(const ado::Connection& from, const QString& database)
{
    auto cn = from.connectionTo(database);
    cn->setCommandTimeout(3600);
    cn->open();
    return cn;
}

void exec(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw ado::Error(q.lastError().text(), QStringLiteral("bench"));
}

// The assets one by one, the journal rows set-based: rowsPerAsset items of
// every asset.
void populate(ado::Connection& cn, int assets, int rowsPerAsset)
{
    ado::Transaction tx(cn);
    QSqlQuery q(cn.sqlDatabase());
    if (!q.prepare(QStringLiteral("insert into t_vidrol (leltsz, nev, aktdat) values (?, ?, ?)")))
        throw ado::Error(q.lastError().text(), QStringLiteral("bench"));
    const QString day = QDate(2022, 1, 1).toString(Qt::ISODate);
    for (int i = 0; i < assets; ++i) {
        q.bindValue(0, QStringLiteral("B-%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        q.bindValue(1, QStringLiteral("Eszköz %1").arg(i + 1));
        q.bindValue(2, day);
        if (!q.exec())
            throw ado::Error(q.lastError().text(), QStringLiteral("bench"));
    }
    QSqlQuery k(cn.sqlDatabase());
    exec(k, QStringLiteral("create table bench_k (n integer)"));
    for (int i = 0; i < rowsPerAsset; ++i)
        exec(k, QStringLiteral("insert into bench_k (n) values (%1)").arg(i));
    exec(k, QStringLiteral(
                "insert into t_forgalom (torzs_id, mn, datum, stno, leltsz, nev, kezelo_id, fsz, ecsfsz, ktgfsz, szervezet, "
                "menny, brutto, brutto_egyeb, maradvany, leirmod, ecskulcs, adokulcs, egyebkulcs) "
                "select v.id, '00', v.aktdat, 1, v.leltsz, v.nev, 1, '131', '139', '571', '10', 1, 100000 + k.n * 1000, "
                "50000, 10000, '1', 14.5, 33, 10 from t_vidrol v, bench_k k"));
    exec(k, QStringLiteral("drop table bench_k"));
    tx.commit();
}

struct Progress {
    QList<int> seen;
    QString text() const
    {
        if (seen.isEmpty())
            return QStringLiteral("none");
        const bool rising = std::is_sorted(seen.begin(), seen.end());
        return QStringLiteral("%1 reports, %2 -> %3, %4").arg(seen.size()).arg(seen.first()).arg(seen.last())
            .arg(rising ? QStringLiteral("rising") : QStringLiteral("NOT rising"));
    }
};

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void line(const char* engine, const char* what, double tool, double base, const Progress& p, double goal)
{
    const double ratio = tool / base;
    std::printf("%-10s %-8s tool %9.1f ms  baseline %9.1f ms  ratio %5.2f (goal <= %.1f%s)  progress: %s\n", engine,
                what, tool, base, ratio, goal, ratio <= goal ? "" : ", MISSED", qPrintable(p.text()));
    std::fflush(stdout);
}

void benchSqlite(int assets, int rows)
{
    QTemporaryDir folder;
    ado::Connection master;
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
    const QString dbFile = QDir(folder.path()).filePath(name + QStringLiteral(".sqlite"));
    std::printf("SQLite database: %.1f MB\n", double(QFileInfo(dbFile).size()) / 1e6);
    const QString bak = QDir(folder.path()).filePath(QStringLiteral("eszkoz.bak"));
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("masolat.sqlite"));

    QElapsedTimer t;
    t.start();
    if (!QFile::copy(dbFile, copy))
        throw ado::Error(QStringLiteral("A fájl nem másolható."), QStringLiteral("bench"));
    const double copyMs = ms(t);

    Progress pb;
    t.start();
    server::admin::backup(master, name, bak, [&](int p) { pb.seen << p; });
    const double backupMs = ms(t);
    line("SQLite", "backup", backupMs, copyMs, pb, 1.5);

    QFile::remove(copy);
    t.start();
    if (!QFile::copy(bak, copy))
        throw ado::Error(QStringLiteral("A fájl nem másolható."), QStringLiteral("bench"));
    const double copyBackMs = ms(t);
    Progress pr;
    t.start();
    server::admin::restore(master, name, bak, [&](int p) { pr.seen << p; });
    const double restoreMs = ms(t);
    line("SQLite", "restore", restoreMs, copyBackMs, pr, 2.0);
}

// A plain run of a PostgreSQL tool with the password in a pass file.
double plainTool(const QString& program, const QStringList& args, const QString& passFile)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PGPASSFILE"), passFile);
    p.setProcessEnvironment(e);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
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
    const QString password = qEnvironmentVariable("VIDROL_TEST_PG_PASSWORD");
    const QString server = port.isEmpty() ? host : host + u',' + port;
    ado::Connection master;
    master.setConnectionString(
        QStringLiteral("Provider=PostgreSQL;Data Source=%1;Initial Catalog=master;User ID=%2;Password=\"%3\"")
            .arg(server, user, QString(password).replace(u'"', QStringLiteral("\"\""))));
    master.setCommandTimeout(3600);
    master.open();
    server::install(&master);
    const QString name = QStringLiteral("bench_mentes_%1").arg(QCoreApplication::applicationPid());
    const QString empty = name + QStringLiteral("_ures");
    QTemporaryDir folder;
    const QString passFile = QDir(folder.path()).filePath(QStringLiteral("pgpass"));
    {
        QFile f(passFile);
        f.open(QIODevice::WriteOnly);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(QStringLiteral("*:*:*:*:%1\n").arg(QString(password).replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:"))).toUtf8());
    }
    QStringList conn{QStringLiteral("--host=") + host, QStringLiteral("--username=") + user,
                     QStringLiteral("--no-password")};
    if (!port.isEmpty())
        conn << QStringLiteral("--port=") + port;
    const auto drop = [&](const QString& db) {
        master.execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(db));
    };
    try {
        server::admin::createDatabase(master, name, QStringLiteral("Mérés Kft."), QStringLiteral("Mérő"),
                                      QStringLiteral("m"));
        {
            auto cn = open(master, name);
            populate(*cn, assets, rows);
            cn->execute(QStringLiteral("analyze"));
            cn->close();
        }
        const QString plain = QDir(folder.path()).filePath(QStringLiteral("plain.dump"));
        const QString bak = QDir(folder.path()).filePath(QStringLiteral("eszkoz.bak"));
        const double dumpMs = plainTool(QStringLiteral("pg_dump"),
                                        conn + QStringList{QStringLiteral("-Fc"), QStringLiteral("--file=") + plain,
                                                           QStringLiteral("--dbname=") + name},
                                        passFile);
        Progress pb;
        QElapsedTimer t;
        t.start();
        server::admin::backup(master, name, bak, [&](int p) { pb.seen << p; });
        line("PostgreSQL", "backup", ms(t), dumpMs, pb, 1.5);

        master.execute(QStringLiteral("create database \"%1\" template template0").arg(empty));
        const double plainRestoreMs = plainTool(
            QStringLiteral("pg_restore"), conn + QStringList{QStringLiteral("--dbname=") + empty, plain}, passFile);
        Progress pr;
        t.start();
        server::admin::restore(master, name, bak, [&](int p) { pr.seen << p; });
        line("PostgreSQL", "restore", ms(t), plainRestoreMs, pr, 1.5);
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
    if (!env("VIDROL_TEST_PG_HOST").isEmpty()) {
        try {
            benchPg(assets, rows);
        } catch (const ado::Error& e) {
            std::fprintf(stderr, "PostgreSQL: %s: %s\n", qPrintable(e.source()), qPrintable(e.description()));
            rc = 1;
        }
    }
    return rc;
}
