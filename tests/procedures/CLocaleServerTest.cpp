// A PostgreSQL server set up with the C locale (lc_ctype C, where its own
// lower() folds A-Z alone): the company the program makes there folds the
// letters of inventory numbers as on any other server, so does a company
// of an earlier version once brought up to date there, and a restore
// keeps it so.

#include "PrivateCluster.h"
#include "RegisterFixture.h"

#include "platform/ado/Dialect.h"
#include "platform/server/Admin.h"
#include "platform/server/Backup.h"
#include "platform/server/Procedures.h"
#include "platform/server/Schema.h"

#include <QTemporaryDir>

using namespace regtest;

namespace {

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// An activation ("00") of a new asset as the register form posts it.
Call activation(const QString& leltsz)
{
    Call c;
    c.mn = "00";
    c.datum = "2024.01.15";
    c.leltsz = leltsz;
    c.nev = text("Épület ") + leltsz;
    c.fields = {{"fsz", "131"},     {"ecsfsz", "139"},   {"ktgfsz", "571"},      {"menny", "1"},
                {"brutto", "1000"}, {"leirmod", "1"},    {"ecskulcs", "10,0"},   {"adokulcs", "10,0"},
                {"egyebkulcs", "0,0"}};
    return c;
}

// The numbers "ÉP-0001", "ép-0002" and "ÉPÜLET-0007" taken: every spelling
// of them is taken, and a series goes on after its highest number whatever
// the letters' case.
void expectFoldedAsEverywhere(ado::Connection& cn)
{
    Register reg(cn);
    const auto proposal = [&](const char* prefix) {
        return cn.call(QStringLiteral("T_Leltszeloallito"), ado::positional({text(prefix)})).value(0).value(0).toString();
    };
    const struct {
        const char* prefix;
        const char* next;
    } series[] = {{"ÉP-", "ÉP-0003"},         {"ép-", "ép-0003"},         {"Ép-", "Ép-0003"},
                  {"épület-", "épület-0008"}, {"ÉPÜLET-", "ÉPÜLET-0008"}, {"EP-", "EP-0001"}};
    for (const auto& c : series)
        EXPECT_EQ(proposal(c.prefix), text(c.next)) << c.prefix;
    const struct {
        const char* leltsz;
        const char* refusal;
    } taken[] = {
        {"ép-0001", "A(z) ép-0001 leltári szám már foglalt (ÉP-0001), új eszköz nem kaphatja meg!"},
        {"ÉP-0002", "A(z) ÉP-0002 leltári szám már foglalt (ép-0002), új eszköz nem kaphatja meg!"},
        {"épület-0007", "A(z) épület-0007 leltári szám már foglalt (ÉPÜLET-0007), új eszköz nem kaphatja meg!"},
    };
    const int rows = reg.journalRows();
    for (const auto& c : taken)
        EXPECT_EQ(reg.refusal(activation(text(c.leltsz))), text(c.refusal));
    EXPECT_EQ(reg.journalRows(), rows);
    EXPECT_EQ(cn.execute(QStringLiteral("select ") + ado::Dialect::folded(QStringLiteral("?")),
                         ado::positional({text("ÉPÜLET-0007 ŐRSÉG")}))
                  .value(0)
                  .toString(),
              text("épület-0007 őrség"));
}

TEST(CLocaleServer, TheProgramsCompanyFoldsLettersAsOnAnyOtherServer)
{
    if (!testdb::postgresAvailable()) {
        if (qEnvironmentVariable("CI") == u"true")
            FAIL() << "the PostgreSQL test cluster is not running";
        GTEST_SKIP() << "no PostgreSQL test cluster";
    }
    testdb::PrivateCluster cluster(testdb::PrivateCluster::Locale::C);
    ASSERT_TRUE(cluster.failure().isEmpty()) << cluster.failure().toStdString();
    ado::Connection master;
    master.setConnectionString(cluster.connectionString(QStringLiteral("master")));
    master.open();
    server::install(&master);
    server::admin::createDatabase(master, QStringLiteral("ceg"), text("Próba Kft."), testdb::Database::operatorName(),
                                  testdb::Database::operatorPassword());
    auto cn = master.connectionTo(QStringLiteral("ceg"));
    cn->open();
    server::install(cn.get());
    // The server's locale, which the company took, and what its lower() does there.
    ASSERT_EQ(cn->execute(QStringLiteral("select datctype from pg_database where datname = current_database()"))
                  .value(0)
                  .toString(),
              QStringLiteral("C"));
    ASSERT_EQ(cn->execute(QStringLiteral("select lower(?)"), ado::positional({text("ÉPÜLET-0007")})).value(0).toString(),
              text("ÉpÜlet-0007"));

    Register reg(*cn);
    reg.setParams(2024);
    reg.addAsset(text("ÉP-0001"), QDate(2024, 1, 1), {});
    reg.addAsset(text("ép-0002"), QDate(2024, 1, 1), {});
    reg.addAsset(text("ÉPÜLET-0007"), QDate(2024, 1, 1), {});
    {
        SCOPED_TRACE("made by the program");
        expectFoldedAsEverywhere(*cn);
    }

    // As version 8 left it (its indexes on the server's lower()), then opened.
    testdb::makeEarlierFolding(*cn, 8);
    ASSERT_EQ(cn->execute(QStringLiteral("select count(*) from t_vidrol where lower(leltsz) = lower(?)"),
                          ado::positional({text("ép-0001")}))
                  .value(0)
                  .toInt(),
              0);
    server::createSchema(*cn);
    {
        SCOPED_TRACE("brought up to date");
        expectFoldedAsEverywhere(*cn);
    }

    QTemporaryDir dir;
    const QString bak = dir.filePath(QStringLiteral("ceg.bak"));
    server::admin::backup(master, QStringLiteral("ceg"), bak);
    cn->close();
    server::admin::restore(master, QStringLiteral("ceg"), bak);
    cn->open();
    {
        SCOPED_TRACE("restored");
        expectFoldedAsEverywhere(*cn);
    }
    cn->close();
}

} // namespace
