// A lost server session: what was open in it fails as lost, in Hungarian,
// and is never half-written nor repeated; the next action outside a
// transaction opens a new session with the same login by itself.

#include "PrivateCluster.h"
#include "TestDb.h"

#include "platform/ado/Connection.h"

#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using ado::Connection;

namespace {

const QString kLost = QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval");
// Nothing of the open work landed / a commit whose outcome is not known.
const QString kNothingLanded = QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval. A folyamatban lévő "
                                              "művelet elveszett");
const QString kAtCommit = QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval a művelet lezárása "
                                         "közben, ezért nem állapítható meg");

bool requirePostgres()
{
    if (testdb::postgresAvailable())
        return true;
    if (qEnvironmentVariable("CI") == u"true")
        ADD_FAILURE() << "the PostgreSQL test cluster is not running";
    return false;
}

// The failure of f: its description and detail ("" when none).
ado::Error failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ado::Error& e) {
        return e;
    }
    return ado::Error(QString());
}

void expectLost(const ado::Error& e, const char* step)
{
    EXPECT_TRUE(e.description().startsWith(kLost)) << step << ": " << e.description().toStdString();
    for (const char* engine : {"FATAL", "server closed", "terminating", "QPSQL"})
        EXPECT_FALSE(e.description().contains(QLatin1String(engine))) << step << ": " << e.description().toStdString();
    // The server's words in the detail carry its code once.
    static const QRegularExpression code(QStringLiteral("\\(([0-9A-Z]{5})\\)"));
    for (auto m = code.globalMatch(e.detail()); m.hasNext();) {
        const QString c = m.next().captured(0);
        EXPECT_EQ(e.detail().count(c), 1) << step << ": " << e.detail().toStdString();
    }
}

QList<int> ids(Connection& cn)
{
    QList<int> out;
    const ado::Recordset rs = cn.execute(QStringLiteral("select id from proba order by id"));
    for (const QVariantList& row : testdb::rowsOf(rs))
        out << row.value(0).toInt();
    return out;
}

void insert(Connection& cn, int id)
{
    cn.execute(QStringLiteral("insert into proba (id) values (?)"), ado::positional({id}));
}

class LostSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!requirePostgres())
            GTEST_SKIP() << "no PostgreSQL test cluster";
        db = std::make_unique<testdb::Database>(ado::Engine::PostgreSQL);
        cn().execute(QStringLiteral("create table proba (id integer primary key)"));
        cn().setCommandTimeout(7);
        admin = cn().connectionTo(db->name());
        admin->open();
    }

public:
    Connection& cn() { return db->cn(); }
    qint64 session() { return cn().execute(QStringLiteral("select pg_backend_pid()")).value(0).toLongLong(); }

    // Ended from another connection, as an administrator would, and gone.
    void endSession()
    {
        const qint64 pid = session();
        admin->execute(QStringLiteral("select pg_terminate_backend(cast(? as integer))"), ado::positional({pid}));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return admin->execute(QStringLiteral("select count(*) from pg_stat_activity where pid = cast(? as integer)"),
                                      ado::positional({pid}))
                           .value(0)
                           .toInt()
                       == 0;
            },
            10000));
    }

    std::unique_ptr<testdb::Database> db;
    std::unique_ptr<Connection> admin;
};

TEST_F(LostSessionTest, WhatWasOpenIsLostAndTheNextActionConnectsAgain)
{
    struct Case {
        const char* name;
        std::function<void(LostSessionTest&)> before;   // before the session ends
        std::function<void(LostSessionTest&)> lost;     // fails as lost
        QList<int> stored;                              // what the table holds after it
    };
    const Case cases[] = {
        {"a statement", [](LostSessionTest&) {}, [](LostSessionTest& t) { insert(t.cn(), 1); }, {}},
        {"a prepared statement",
         [](LostSessionTest& t) {
             t.cn().executePrepared(QStringLiteral("insert into proba (id) values (?)"), ado::positional({1}));
         },
         [](LostSessionTest& t) {
             t.cn().executePrepared(QStringLiteral("insert into proba (id) values (?)"), ado::positional({2}));
         },
         {1}},
        {"a statement in a transaction",
         [](LostSessionTest& t) {
             t.cn().beginTransaction();
             insert(t.cn(), 1);
         },
         [](LostSessionTest& t) {
             // Every step of the lost transaction fails as lost, none
             // reaches a new session, and its end lets go of it.
             const ado::Error first = failureOf([&] { insert(t.cn(), 2); });
             const ado::Error again = failureOf([&] { insert(t.cn(), 3); });
             expectLost(again, "the same transaction again");
             EXPECT_TRUE(t.cn().inTransaction());
             t.cn().rollback();
             throw first;
         },
         {}},
        {"the commit",
         [](LostSessionTest& t) {
             ado::Transaction tx(t.cn());
             insert(t.cn(), 1);
             tx.commit();
             t.cn().beginTransaction();
             insert(t.cn(), 2);
         },
         [](LostSessionTest& t) { t.cn().commit(); },
         {1}},
    };
    int next = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        admin->execute(QStringLiteral("delete from proba"));
        const qint64 before = session();
        c.before(*this);
        endSession();
        const ado::Error e = failureOf([&] { c.lost(*this); });
        expectLost(e, c.name);
        EXPECT_FALSE(e.detail().isEmpty());
        EXPECT_FALSE(cn().inTransaction());
        EXPECT_EQ(ids(*admin), c.stored);

        // The next action: a new session, the same login and settings.
        insert(cn(), ++next);
        EXPECT_TRUE(cn().isOpen());
        EXPECT_NE(session(), before);
        EXPECT_EQ(cn().execute(QStringLiteral("select current_user")).value(0).toString(),
                  qEnvironmentVariable("VIDROL_TEST_PG_USER"));
        EXPECT_EQ(cn().execute(QStringLiteral("show statement_timeout")).value(0).toString(), QStringLiteral("7s"));
        QList<int> stored = c.stored;
        stored << next;
        EXPECT_EQ(ids(*admin), stored);
    }
}

// Only a commit of work that wrote may have landed unseen; a read lost at
// any step, even at the end of the transaction a procedure reads in, lost
// nothing.
TEST_F(LostSessionTest, TheTextSaysWhetherTheWorkMayHaveLanded)
{
    const auto read = [](LostSessionTest& t) { ids(t.cn()); };
    struct Case {
        const char* name;
        std::function<void(LostSessionTest&)> before;   // before the session ends
        std::function<void(LostSessionTest&)> lost;     // fails as lost
        const QString& text;
    };
    const Case cases[] = {
        {"a read outside a transaction", [](LostSessionTest&) {}, read, kNothingLanded},
        {"a read in a transaction", [](LostSessionTest& t) { t.cn().beginTransaction(); }, read, kNothingLanded},
        {"the commit of a transaction that read",
         [&](LostSessionTest& t) {
             t.cn().beginTransaction();
             read(t);
         },
         [](LostSessionTest& t) { t.cn().commit(); }, kNothingLanded},
        {"a write before its commit", [](LostSessionTest& t) { t.cn().beginTransaction(); },
         [](LostSessionTest& t) { insert(t.cn(), 1); }, kNothingLanded},
        {"the commit of a transaction that wrote",
         [&](LostSessionTest& t) {
             t.cn().beginTransaction();
             read(t);
             t.cn().executePrepared(QStringLiteral("insert into proba (id) values (?)"), ado::positional({2}));
         },
         [](LostSessionTest& t) { t.cn().commit(); }, kAtCommit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(*this);
        endSession();
        const ado::Error e = failureOf([&] { c.lost(*this); });
        expectLost(e, c.name);
        EXPECT_TRUE(e.description().startsWith(c.text)) << e.description().toStdString();
        if (cn().inTransaction())
            cn().rollback();
        ids(cn());   // the next session
    }
}

// The whole server stopped and started under the open connection (a
// cluster of the test's own): the action while it is down is refused in
// Hungarian, and once it is back the next one goes through.
TEST(LostServer, StoppedAndStartedUnderAnOpenConnection)
{
    if (!requirePostgres())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    testdb::PrivateCluster cluster;
    ASSERT_TRUE(cluster.failure().isEmpty()) << cluster.failure().toStdString();
    {
        Connection master;
        master.setConnectionString(cluster.connectionString(QStringLiteral("master")));
        master.open();
        master.execute(QStringLiteral("create database ujraindulas"));
    }
    Connection cn;
    cn.setConnectionString(cluster.connectionString(QStringLiteral("ujraindulas")));
    cn.setConnectionTimeout(3);
    cn.open();
    cn.execute(QStringLiteral("create table proba (id integer primary key)"));
    insert(cn, 1);
    cn.beginTransaction();
    insert(cn, 2);

    ASSERT_TRUE(cluster.down()) << cluster.failure().toStdString();
    expectLost(failureOf([&] { insert(cn, 3); }), "the open transaction");
    cn.rollback();
    // Down: the next action cannot connect, and says so.
    const ado::Error down = failureOf([&] { insert(cn, 4); });
    expectLost(down, "while down");
    EXPECT_TRUE(down.description().contains(QStringLiteral("nem érhető el"))) << down.description().toStdString();
    EXPECT_FALSE(down.detail().isEmpty());

    ASSERT_TRUE(cluster.up()) << cluster.failure().toStdString();
    insert(cn, 5);
    EXPECT_EQ(ids(cn), (QList<int>{1, 5}));
    EXPECT_TRUE(cn.connectionString().contains(QStringLiteral("Initial Catalog=ujraindulas")));
}

} // namespace

