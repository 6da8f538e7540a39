// listzumerak: the databases of this system on the connection's server.

#include "TestDb.h"

#include "platform/server/Admin.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

class DatabaseListTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        master = cn().connectionTo(QStringLiteral("master"));
        master->open();
    }
    void TearDown() override
    {
        // Each recorded name is dropped with force on PostgreSQL only, and any error is swallowed
        // so the remaining names and the base teardown still run.
        for (const QString& n : made)
            try {
                if (GetParam() == ado::Engine::PostgreSQL)
                    master->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(n));
            } catch (...) {
            }
        master.reset();
        testdb::DbTest::TearDown();
    }
    QString ujNev(const char* elotag)
    {
        // The name is the prefix plus the low 28 bits of a random number as seven zero-padded hex
        // digits, so a value of 0x1a2b with prefix "lb" gives "lb0001a2b".
        const QString n = QString::fromLatin1(elotag) +
                          QStringLiteral("%1").arg(QRandomGenerator::global()->generate() & 0xfffffff, 7, 16, QLatin1Char('0'));
        // The name is recorded before anything creates it, so TearDown still drops it if the test
        // stops half-way.
        made << n;
        return n;
    }
    std::unique_ptr<ado::Connection> master;
    QStringList made;
};

TEST_P(DatabaseListTest, DatabasesHoldingTParamInNameOrder)
{
    // b is created before a, so the order check below tests name order rather than creation order.
    const QString b = ujNev("lb");
    const QString a = ujNev("la");
    for (const QString& n : {b, a})
        server::admin::createFromTemplate(*master, n, QStringLiteral("C"), QStringLiteral("G"), QStringLiteral("$h"));
    // An empty database, not made from the template, must stay out of the list.
    const QString ures = ujNev("lc");
    server::admin::createEmptyDatabase(*master, ures);
    // Another engine's name of this server is not followed.
    const QList<ado::Recordset> out =
        cn().call(QStringLiteral("LISTZUMERAK"), ado::positional({QStringLiteral("masikszerver")}));
    ASSERT_EQ(out.size(), 1);
    const ado::Recordset& rs = out[0];
    ASSERT_EQ(rs.fieldCount(), 1);
    EXPECT_EQ(rs.fields()[0].name, QStringLiteral("DATABASE_NAME"));
    EXPECT_EQ(rs.fields()[0].type, ado::adVarChar);
    QStringList names;
    for (const QVariantList& r : testdb::rowsOf(rs))
        names << r.value(0).toString();
    EXPECT_TRUE(names.contains(a));
    EXPECT_TRUE(names.contains(b));
    // The fixture's own database is expected in the list too.
    EXPECT_TRUE(names.contains(db->name()));
    EXPECT_FALSE(names.contains(ures));
    EXPECT_FALSE(names.contains(QString::fromLatin1(server::admin::kTemplateDatabase)));
    EXPECT_LT(names.indexOf(a), names.indexOf(b));
    // The whole list must already be in case-insensitive name order.
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
}

TEST_P(DatabaseListTest, EmptyDatabaseNamesAreValidatedAndNotTaken)
{
    // Each bad name throws ado::Error, and the streamed name labels any case that fails.
    for (const char* rossz : {"rossz nev", "x\"; drop database y; --", "", "Árvíz", "postgres", "master"})
        EXPECT_THROW(server::admin::createEmptyDatabase(*master, QString::fromUtf8(rossz)), ado::Error) << rossz;
    // An existing database's name is refused in any letter case.
    EXPECT_THROW(server::admin::createEmptyDatabase(*master, db->name().toUpper()), ado::Error);
    const QString n = ujNev("ld");
    server::admin::createEmptyDatabase(*master, n);
    EXPECT_TRUE(server::admin::databaseExists(*master, n));
    auto c = master->connectionTo(n);
    c->open();
    // A newly created empty database has no tables.
    EXPECT_TRUE(c->dialect().tables(*c).isEmpty());
}

VIDROL_ENGINES(DatabaseListTest);

} // namespace
