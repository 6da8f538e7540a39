#pragma once

#include "platform/ado/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Fresh databases made from the template, on SQLite always and on
// PostgreSQL when the test cluster is up (VIDROL_TEST_PG_HOST and friends,
// set by the test command). In CI a missing cluster is a failure.
namespace testdb {

std::vector<ado::Engine> engines();
// The checkout's folder (report definitions, help document, README), from
// the environment CTest gives every test.
QString sourceDir();
QString engineName(ado::Engine e);
bool postgresAvailable();

// Connection string of the server ("master") of an engine for tests;
// SQLite uses the given folder.
QString masterConnectionString(ado::Engine e, const QString& sqliteFolder);

// A new database made from the template, its connection open and the
// server's procedures installed. Dropped again when destroyed.
class Database {
public:
    explicit Database(ado::Engine e, const QString& companyName = QStringLiteral("Próba Kft."));
    ~Database();
    ado::Connection& cn() { return *cn_; }
    QString name() const { return name_; }
    QString connectionString() const { return connectionString_; }   // with password
    ado::Engine engine() const { return engine_; }
    static QString operatorName() { return QStringLiteral("Rendszergazda"); }
    static QString operatorPassword() { return QStringLiteral("titok-1"); }

private:
    ado::Engine engine_;
    QTemporaryDir dir_;
    QString name_;
    QString connectionString_;
    std::unique_ptr<ado::Connection> cn_;
};

// Fills the empty database of cn as version 4 of the schema made a company
// (tests/common/data/version4.<engine>.sql): a few tables, an operator,
// no amount guard.
void makeVersion4(ado::Connection& cn);

// The company of cn as schema version 7 or 8 left it: its indexes on the
// inventory numbers on lower(leltsz), built by SQLite's own lower()
// (version 7) or by the program's folding under that name (version 8);
// PostgreSQL's lower() both times, and no folding function of the
// program's own. cn is open again afterwards.
void makeEarlierFolding(ado::Connection& cn, int version);

// The SQLite shell (sqlite3) run on a database file with a statement; its
// exit code, what it wrote to stdout and to stderr. withFolding: the
// program's SQLite functions loaded first (the module beside the tests).
struct ShellRun {
    int exitCode = -1;
    QString out, err;
};
ShellRun sqliteShell(const QString& file, const QString& sql, bool withFolding = false);
// The shell's path; "" where it is not installed.
QString sqliteShellPath();

// Base of tests that run once per engine.
class DbTest : public ::testing::TestWithParam<ado::Engine> {
protected:
    void SetUp() override { db = std::make_unique<Database>(GetParam()); }
    void TearDown() override { db.reset(); }
    ado::Connection& cn() { return db->cn(); }
    std::unique_ptr<Database> db;
};

// Every row of a (small) result.
inline QList<QVariantList> rowsOf(const ado::Recordset& rs)
{
    QList<QVariantList> out;
    out.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r)
        out.append(rs.row(r));
    return out;
}

} // namespace testdb

namespace ado {
// Test names and messages show the engine by name.
inline void PrintTo(Engine e, std::ostream* os)
{
    *os << testdb::engineName(e).toStdString();
}
} // namespace ado

#define VIDROL_ENGINES(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(testdb::engines()),           \
                             [](const auto& info) { return testdb::engineName(info.param).toStdString(); })
