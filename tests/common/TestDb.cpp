/*
 * Gives each test a fresh database copied from a seed made once per engine and process. server()
 * opens a master connection, installs the procedures and builds the seed with the real
 * createDatabase. Each Database then copies that seed: SQLite copies the template and seed files
 * into the Database's own folder, and PostgreSQL uses create database … template. The servers()
 * map is the state they share, and Cleanup empties it after every test. The remaining helpers roll
 * a company back to an earlier schema and run the sqlite3 shell.
 */
#include "TestDb.h"

#include "platform/ado/Dialect.h"
#include "platform/ado/Error.h"
#include "platform/ado/SqliteFunctions.h"
#include "platform/server/Admin.h"
#include "platform/server/Procedures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <map>
#include <sqlite3.h>

namespace testdb {

// ADD_FAILURE marks the test failed without stopping it, so callers still get the empty string
// back and build paths from it.
QString sourceDir()
{
    const QString dir = qEnvironmentVariable("VIDROL_SOURCE_DIR");
    if (dir.isEmpty())
        ADD_FAILURE() << "VIDROL_SOURCE_DIR is not set: run the tests through ctest";
    return dir;
}


namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name).trimmed();
}

bool inCi()
{
    // The value is trimmed and lowered first, so " TRUE " and "Yes" count, while "on" does not.
    const QString ci = env("CI").toLower();
    return ci == u"true" || ci == u"1" || ci == u"yes";
}

bool pgConfigured()
{
    return !env("VIDROL_TEST_PG_HOST").isEmpty();
}

// Unique within the process through the pid and a counter, and across runs through 16 random bits.
// For example, the third call in process 4242 gives "vt_4242_3_0a1f", with the random part always
// four zero-padded hex digits.
QString uniqueName(const char* prefix)
{
    static int counter = 0;
    return QStringLiteral("%1_%2_%3_%4")
        .arg(QLatin1String(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate() & 0xffff, 4, 16, QLatin1Char('0'));
}

// Host "db" with port "5433" gives "db,5433"; with no port set, the host stays as it is.
QString pgServer()
{
    QString host = env("VIDROL_TEST_PG_HOST");
    const QString port = env("VIDROL_TEST_PG_PORT");
    if (!port.isEmpty())
        host += u',' + port;
    return host;
}

// The password is quoted and its quotes doubled, so a"b is written as "a""b". Unlike the other
// variables, it is not trimmed.
QString pgConnectionString(const QString& database)
{
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Initial Catalog=%2;User ID=%3;Password=\"%4\"")
        .arg(pgServer(), database, env("VIDROL_TEST_PG_USER"),
             qEnvironmentVariable("VIDROL_TEST_PG_PASSWORD").replace(u'"', QStringLiteral("\"\"")));
}

// What a test process makes once per engine: a database made by the real
// createDatabase (the seed), copied for each test.
struct Server {
    // Set only for SQLite. It is the master's Data Source, holding the template and seed files
    // that every Database copies.
    std::unique_ptr<QTemporaryDir> folder;   // SQLite: template and seed
    std::unique_ptr<ado::Connection> master;
    QString seed;
    QString seedCompany;
};

std::map<ado::Engine, Server>& servers()
{
    static std::map<ado::Engine, Server> s;
    return s;
}

// Built lazily on first use. A set master marks a finished setup, so a throw part-way leaves it
// empty and the next call starts over.
Server& server(ado::Engine e)
{
    Server& s = servers()[e];
    if (s.master)
        return s;
    // In CI this is where each PostgreSQL case fails when no cluster is configured.
    if (e == ado::Engine::PostgreSQL && !pgConfigured())
        throw ado::Error(QStringLiteral("A PostgreSQL tesztkiszolgáló nincs beállítva (VIDROL_TEST_PG_HOST, "
                                        "VIDROL_TEST_PG_PORT, VIDROL_TEST_PG_USER, VIDROL_TEST_PG_PASSWORD); "
                                        "a tesztparancs (scripts/test.sh) indítja el."),
                         QStringLiteral("testdb"));
    auto master = std::make_unique<ado::Connection>();
    if (e == ado::Engine::SQLite) {
        s.folder = std::make_unique<QTemporaryDir>();
        if (!s.folder->isValid())
            throw ado::Error(QStringLiteral("Nem hozható létre ideiglenes mappa."), QStringLiteral("testdb"));
        master->setConnectionString(masterConnectionString(e, s.folder->path()));
    } else {
        master->setConnectionString(masterConnectionString(e, QString()));
    }
    master->open();
    server::install(master.get());
    const QString seed = uniqueName("vt_seed");
    // The seed carries the test operator's name and password, so every copy of it accepts
    // Database::operatorName() and operatorPassword().
    server::admin::createDatabase(*master, seed, QStringLiteral("Próba Kft."), Database::operatorName(),
                                  Database::operatorPassword());
    s.seed = seed;
    s.seedCompany = QStringLiteral("Próba Kft.");
    // Moved last, so only a server whose seed exists counts as ready.
    s.master = std::move(master);
    return s;
}

// Drops the seeds when every test of the program has run.
class Cleanup : public ::testing::Environment {
public:
    // A PostgreSQL seed is dropped with force, which ends any sessions left on it, and errors are
    // ignored. The SQLite seed goes with its temporary folder, after the master connection is
    // closed.
    void TearDown() override
    {
        for (auto& [engine, s] : servers()) {
            if (s.master && s.master->isOpen() && engine == ado::Engine::PostgreSQL && !s.seed.isEmpty()) {
                try {
                    s.master->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(s.seed));
                } catch (...) {
                }
            }
            s.master.reset();
            s.folder.reset();
        }
        servers().clear();
    }
};

// Registered during static initialisation; gtest owns the Cleanup object and calls TearDown after
// the last test.
[[maybe_unused]] ::testing::Environment* const cleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);

} // namespace

std::vector<ado::Engine> engines()
{
    // SQLite is always listed; PostgreSQL only when configured, or in CI where server() then
    // throws for it.
    std::vector<ado::Engine> out{ado::Engine::SQLite};
    // In CI the PostgreSQL cases always run: without a cluster they fail.
    if (pgConfigured() || inCi())
        out.push_back(ado::Engine::PostgreSQL);
    return out;
}

QString engineName(ado::Engine e)
{
    switch (e) {
    case ado::Engine::SQLite: return QStringLiteral("SQLite");
    case ado::Engine::PostgreSQL: return QStringLiteral("PostgreSQL");
    default: return QStringLiteral("None");
    }
}

bool postgresAvailable()
{
    // Reads only the environment; it does not try to reach the server.
    return pgConfigured();
}

QString masterConnectionString(ado::Engine e, const QString& sqliteFolder)
{
    if (e == ado::Engine::SQLite)
        return QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=master").arg(sqliteFolder);
    return pgConnectionString(QStringLiteral("master"));
}

Database::Database(ado::Engine e, const QString& companyName) : engine_(e)
{
    // Called first so the seed exists before anything is copied from it.
    Server& s = server(e);
    if (e == ado::Engine::SQLite) {
        if (!dir_.isValid())
            throw ado::Error(QStringLiteral("Nem hozható létre ideiglenes mappa."), QStringLiteral("testdb"));
        name_ = uniqueName("vt");
        const QDir from(s.folder->path());
        const QDir to(dir_.path());
        // The template file goes beside the copy, so dir_ holds the same layout as the master
        // folder. The seed is renamed to name_.
        const QString tpl = QString::fromLatin1(server::admin::kTemplateDatabase) + QStringLiteral(".sqlite");
        if (!QFile::copy(from.filePath(tpl), to.filePath(tpl))
            || !QFile::copy(from.filePath(s.seed + QStringLiteral(".sqlite")), to.filePath(name_ + QStringLiteral(".sqlite"))))
            throw ado::Error(QStringLiteral("A tesztadatbázis nem másolható a(z) %1 mappába.").arg(dir_.path()),
                             QStringLiteral("testdb"));
        connectionString_ =
            QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=%2").arg(dir_.path(), name_);
    } else {
        name_ = uniqueName("vt");
        // The copy is made on the server; the master is connected to "master", not to the seed.
        s.master->execute(QStringLiteral("create database \"%1\" template \"%2\"").arg(name_, s.seed));
        connectionString_ = pgConnectionString(name_);
    }
    cn_ = std::make_unique<ado::Connection>();
    cn_->setConnectionString(connectionString_);
    cn_->open();
    server::install(cn_.get());
    // The company is renamed only when it differs, e.g. Database(e, "Más Kft.") sets vallnev on
    // every row of x_vallalat.
    if (companyName != s.seedCompany)
        cn_->execute(QStringLiteral("update x_vallalat set vallnev = ?"), ado::positional({companyName}));
}

Database::~Database()
{
    // The connection is closed before the drop below. SQLite files go when dir_ is destroyed.
    if (cn_)
        cn_->close();
    cn_.reset();
    if (engine_ == ado::Engine::PostgreSQL) {
        auto it = servers().find(engine_);
        // Skipped quietly once Cleanup has emptied the servers map or closed the master.
        if (it != servers().end() && it->second.master && it->second.master->isOpen()) {
            try {
                it->second.master->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name_));
            } catch (...) {
            }
        }
    }
}

void makeVersion4(ado::Connection& cn)
{
    const QString path = QStringLiteral("%1/tests/common/data/version4.%2.sql")
                             .arg(sourceDir(), cn.engine() == ado::Engine::SQLite ? QStringLiteral("sqlite")
                                                                                 : QStringLiteral("postgresql"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ado::Error(QStringLiteral("cannot read ") + path);
    // Each non-blank line is run as a whole statement, so every statement in the file must fit on
    // one line. Lines starting with -- are skipped.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString statement = line.trimmed();
        if (!statement.isEmpty() && !statement.startsWith(QLatin1String("--")))
            cn.execute(statement);
    }
}

void makeEarlierFolding(ado::Connection& cn, int version)
{
    const QString statements =
        QStringLiteral("drop index ix_t_vidrol_folded_leltsz; drop index ix_t_forgalom_folded_leltsz; "
                       "create index ix_t_vidrol_lower_leltsz on t_vidrol (%1); "
                       "create index ix_t_forgalom_lower_leltsz on t_forgalom (%1); "
                       "update x_schemaver set verzio = %2")
            .arg(cn.dialect().prefixIndexColumn(QStringLiteral("lower(leltsz)")))
            .arg(version);
    // PostgreSQL runs the statements one at a time by splitting on "; ", then drops the program's
    // folding function.
    if (cn.engine() == ado::Engine::PostgreSQL) {
        for (const QString& statement : statements.split(QStringLiteral("; ")))
            cn.execute(statement);
        cn.execute(QStringLiteral("drop function %1(text)").arg(QLatin1String(ado::Dialect::foldingName())));
        return;
    }
    // Same file layout as the Database constructor: the folder in Data Source plus the database
    // name and ".sqlite".
    const QString file = QDir(cn.dataSource()).filePath(cn.databaseName() + QStringLiteral(".sqlite"));
    cn.close();
    sqlite3* raw = nullptr;
    // The file is opened directly, with the program's functions registered, so the folding index
    // can be dropped. From version 8 on, lower() is the program's folding.
    int rc = sqlite3_open(QFile::encodeName(file).constData(), &raw);
    if (rc == SQLITE_OK)
        rc = ado::sqlite::addFunctions(raw);
    if (rc == SQLITE_OK && version >= 8)
        rc = ado::sqlite::addFoldingAsLower(raw);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(raw, statements.toUtf8().constData(), nullptr, nullptr, nullptr);
    // The message is read before sqlite3_close frees the handle.
    const QString why = QString::fromUtf8(sqlite3_errmsg(raw));
    sqlite3_close(raw);
    if (rc != SQLITE_OK)
        throw ado::Error(QStringLiteral("The earlier indexes cannot be made: ") + why, QStringLiteral("testdb"));
    // Reopened only on success; after a throw, cn stays closed.
    cn.open();
}

QString sqliteShellPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

ShellRun sqliteShell(const QString& file, const QString& sql, bool withFolding)
{
    // -bail stops at the first error. The SQL goes in as one argument after the file, and -cmd
    // loads the module before it runs.
    QStringList args{QStringLiteral("-batch"), QStringLiteral("-bail")};
    if (withFolding)
        args << QStringLiteral("-cmd")
             << QStringLiteral(".load %1")
                    .arg(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libvidrol_sqlite_folding.so")));
    args << file << sql;
    QProcess p;
    p.start(sqliteShellPath(), args);
    ShellRun r;
    // A safety net, not a measure.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("the SQLite shell did not end");
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

} // namespace testdb
