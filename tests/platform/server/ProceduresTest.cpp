// The procedure catalog: each call is one transaction, all or nothing.

#include "TestDb.h"

#include "platform/server/Procedures.h"

#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

using ado::Param;
using ado::positional;

namespace {

// What another operator does while t_proba_olvas or t_proba_olvas_ir runs.
std::function<void()>& kozben()
{
    static std::function<void()> f;
    return f;
}

// t_proba_felfele(mod): writes a row to proba and one to proba2, then
// fails as mod says: "fail" refuses, "sql" runs a faulty statement, "std"
// throws a plain C++ exception, anything else commits.
void registerTestProcedures()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    server::registerProcedure(
        {QStringLiteral("t_proba_felfele"), {QStringLiteral("mod"), QStringLiteral("datum"), QStringLiteral("szam")},
         [](server::ProcContext& ctx) -> QList<ado::Recordset> {
             ctx.exec(QStringLiteral("insert into proba (id) values (1)"));
             ctx.exec(QStringLiteral("update proba2 set ertek = ertek + 1"));
             const QString mod = ctx.text(QStringLiteral("MOD"));
             if (mod == u"fail")
                 ctx.fail(QStringLiteral("A művelet félúton megszakadt!"));
             if (mod == u"sql")
                 ctx.exec(QStringLiteral("insert into nincs_ilyen_tabla values (1)"));
             if (mod == u"std")
                 throw std::runtime_error("váratlan hiba");
             return {ctx.queryForUpdate(QStringLiteral("select ertek from proba2"))};
         }});
    // proba2 read before and after what kozben() does, by a procedure that
    // only reads and by one that may write.
    const server::ProcBody ketszer = [](server::ProcContext& ctx) -> QList<ado::Recordset> {
        const QVariant elotte = ctx.query(QStringLiteral("select ertek from proba2")).value(0);
        if (kozben())
            kozben()();
        const QVariant utana = ctx.query(QStringLiteral("select ertek from proba2")).value(0);
        return {ado::Recordset({ado::FieldInfo{QStringLiteral("elotte"), ado::adInteger, 4, 0, 0},
                                ado::FieldInfo{QStringLiteral("utana"), ado::adInteger, 4, 0, 0}},
                               {{elotte, utana}})};
    };
    server::registerProcedure({QStringLiteral("t_proba_olvas"), {}, ketszer, server::ProcAccess::ReadsOnly});
    server::registerProcedure({QStringLiteral("t_proba_olvas_ir"), {}, ketszer});
    server::registerProcedure({QStringLiteral("t_proba_ertekek"),
                               {QStringLiteral("datum"), QStringLiteral("egesz"), QStringLiteral("szam")},
                               [](server::ProcContext& ctx) -> QList<ado::Recordset> {
                                   ado::Recordset rs(
                                       {ado::FieldInfo{QStringLiteral("datum"), ado::adDBDate, 10, 0, 0},
                                        ado::FieldInfo{QStringLiteral("egesz"), ado::adInteger, 4, 0, 0},
                                        ado::FieldInfo{QStringLiteral("szam"), ado::adDouble, 8, 0, 0},
                                        ado::FieldInfo{QStringLiteral("van"), ado::adBoolean, 2, 0, 0}},
                                       {{ctx.date(QStringLiteral("datum")), ctx.integer(QStringLiteral("egesz")),
                                         ctx.number(QStringLiteral("szam")), ctx.has(QStringLiteral("@szam"))}});
                                   return {rs};
                               }});
    server::registerProcedure({QStringLiteral("t_proba_osszeg"), {QStringLiteral("osszeg"), QStringLiteral("egesz")},
                               [](server::ProcContext& ctx) -> QList<ado::Recordset> {
                                   ado::Recordset rs(
                                       {ado::FieldInfo{QStringLiteral("osszeg"), ado::adNumeric, 19, 18, 2},
                                        ado::FieldInfo{QStringLiteral("egesz"), ado::adInteger, 4, 0, 0}},
                                       {{ctx.money(QStringLiteral("osszeg")).toVariant(),
                                         ctx.integer(QStringLiteral("egesz"))}});
                                   return {rs};
                               }});
}

class ProceduresTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        registerTestProcedures();
        kozben() = nullptr;
        DbTest::SetUp();
        cn().execute(QStringLiteral("create table proba (id integer)"));
        cn().execute(QStringLiteral("create table proba2 (ertek integer)"));
        cn().execute(QStringLiteral("insert into proba2 values (10)"));
    }
    int probaRows() { return cn().execute(QStringLiteral("select count(*) from proba")).value(0).toInt(); }
    int ertek() { return cn().execute(QStringLiteral("select ertek from proba2")).value(0).toInt(); }
};

// A procedure that fails half-way leaves no change, whatever the failure.
TEST_P(ProceduresTest, FailureHalfWayChangesNothing)
{
    // The engine's own words are the detail, never the description.
    const struct {
        const char* mode;
        const char* message;
        const char* detail;
    } cases[] = {
        {"fail", "A művelet félúton megszakadt!", ""},
        {"sql", "Az adatbázis-kezelő hibát jelzett", "nincs_ilyen_tabla"},
        {"std", "váratlan hiba", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        try {
            cn().call(QStringLiteral("t_proba_felfele"), positional({QString::fromLatin1(c.mode)}));
            ADD_FAILURE() << "no error";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.message))) << e.description().toStdString();
            EXPECT_TRUE(e.detail().contains(QString::fromUtf8(c.detail))) << e.detail().toStdString();
            if (QLatin1String(c.mode) != QLatin1String("sql")) {
                EXPECT_EQ(e.source(), QStringLiteral("t_proba_felfele"));
            }
        }
        EXPECT_EQ(probaRows(), 0);
        EXPECT_EQ(ertek(), 10);
        EXPECT_FALSE(cn().inTransaction());
    }
    const QList<ado::Recordset> ok = cn().call(QStringLiteral("t_proba_felfele"), positional({QStringLiteral("jó")}));
    ASSERT_EQ(ok.size(), 1);
    EXPECT_EQ(ok[0].value(0).toInt(), 11);
    EXPECT_EQ(probaRows(), 1);
}

// Inside the caller's transaction a failed call undoes only its own work.
TEST_P(ProceduresTest, NestsInTheCallersTransaction)
{
    cn().beginTransaction();
    cn().execute(QStringLiteral("insert into proba (id) values (5)"));
    EXPECT_THROW(cn().call(QStringLiteral("t_proba_felfele"), positional({QStringLiteral("fail")})), ado::Error);
    EXPECT_TRUE(cn().inTransaction());
    EXPECT_EQ(probaRows(), 1);
    cn().call(QStringLiteral("t_proba_felfele"), positional({QStringLiteral("jó")}));
    EXPECT_EQ(probaRows(), 2);
    cn().rollback();
    EXPECT_EQ(probaRows(), 0);
    EXPECT_EQ(ertek(), 10);
}

TEST_P(ProceduresTest, ArgumentConversions)
{
    ado::Recordset rs = cn().call(QStringLiteral("t_proba_ertekek"),
                                  positional({QStringLiteral("2024.03.15 23:59:59"), QStringLiteral("42"), QStringLiteral("1 234,5")}))
                            .value(0);
    EXPECT_EQ(rs.value(QStringLiteral("datum")).toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(rs.value(QStringLiteral("egesz")).toLongLong(), 42);
    EXPECT_EQ(rs.value(QStringLiteral("szam")).toDouble(), 1234.5);
    EXPECT_TRUE(rs.value(QStringLiteral("van")).toBool());

    rs = cn().call(QStringLiteral("t_proba_ertekek"), {Param{QStringLiteral("@datum"), QDate(2023, 1, 2)}}).value(0);
    EXPECT_EQ(rs.value(QStringLiteral("datum")).toDate(), QDate(2023, 1, 2));
    EXPECT_FALSE(rs.value(QStringLiteral("van")).toBool());

    for (const auto& bad : {positional({QStringLiteral("2024.13.45")}), positional({QVariant(), QStringLiteral("4,5")}),
                            positional({QVariant(), 1, QStringLiteral("sok")})}) {
        try {
            cn().call(QStringLiteral("t_proba_ertekek"), bad);
            ADD_FAILURE() << "accepted";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("paraméter"))) << e.description().toStdString();
            EXPECT_EQ(e.source(), QStringLiteral("t_proba_ertekek"));
        }
    }
}

// Named arguments match the declared names in any letter case and may
// follow positional ones; an unknown name, a parameter given twice and one
// argument too many are refused with their codes, before the body runs.
TEST_P(ProceduresTest, ArgumentsMapOntoTheDeclaredNames)
{
    ado::Recordset rs = cn().call(QStringLiteral("t_proba_ertekek"),
                                  {Param{QString(), QStringLiteral("2024.03.15")}, Param{QStringLiteral("@SZAM"), 2.5},
                                   Param{QStringLiteral("Egesz"), 7}})
                            .value(0);
    EXPECT_EQ(rs.value(QStringLiteral("datum")).toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(rs.value(QStringLiteral("egesz")).toLongLong(), 7);
    EXPECT_EQ(rs.value(QStringLiteral("szam")).toDouble(), 2.5);
    EXPECT_TRUE(rs.value(QStringLiteral("van")).toBool());

    const struct {
        ado::Params args;
        int code;
        const char* text;
    } refused[] = {
        {{Param{QStringLiteral("@nincs"), 1}}, 8145, "nincs @nincs nevű paramétere"},
        {{Param{QStringLiteral("@egesz"), 1}, Param{QStringLiteral("@EGESZ"), 2}}, 8143, "@egesz paramétere többször"},
        {{Param{QString(), QStringLiteral("2024.03.15")}, Param{QStringLiteral("@datum"), QStringLiteral("2024.03.16")}},
         8143, "@datum paramétere többször"},
        {positional({QVariant(), 1, 2, 3}), 8144, "legfeljebb 3 paramétert vár"},
    };
    for (const auto& c : refused) {
        try {
            cn().call(QStringLiteral("t_proba_ertekek"), c.args);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.nativeError(), c.code) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.text))) << e.description().toStdString();
        }
    }
}

// Amounts arrive exactly; whole numbers are checked against the 32 bits of
// the integer columns before use (1e30 never reaches a conversion).
TEST_P(ProceduresTest, AmountAndWholeNumberArguments)
{
    struct Good {
        QVariant osszeg, egesz;
        const char* money;
        qint64 whole;
    };
    const Good good[] = {
        {QStringLiteral("1 234,56"), QStringLiteral("2147483647"), "1234.56", 2147483647},
        {money::Money::fromFiller(-5).toVariant(), -2147483647LL - 1, "-0.05", -2147483648LL},
        {12.34, 12.0, "12.34", 12},
        {7, QStringLiteral(" 42 "), "7.00", 42},
        {QVariant(), QVariant(), "0.00", 0},
        {QStringLiteral("9 999 999 999 999,99"), 0, "9999999999999.99", 0},
        {-9999999999999.99, 0, "-9999999999999.99", 0},
    };
    for (const Good& g : good) {
        const ado::Recordset rs =
            cn().call(QStringLiteral("t_proba_osszeg"), ado::Params{{QString(), g.osszeg}, {QString(), g.egesz}}).value(0);
        EXPECT_EQ(rs.value(0).value<money::Money>().toString(), QLatin1String(g.money)) << g.money;
        EXPECT_EQ(rs.value(1).toLongLong(), g.whole);
    }
    // The text form of the call gives the same exact amount.
    EXPECT_EQ(cn().execute(QStringLiteral("t_proba_osszeg 0.07, 3")).value(0).value<money::Money>(),
              money::Money::fromFiller(7));

    struct Bad {
        QVariant osszeg, egesz;
        const char* says;
    };
    const Bad bad[] = {
        {QVariant(), 1e30, "tartomány"},
        {QVariant(), QStringLiteral("99999999999"), "tartomány"},
        {QVariant(), qlonglong(2147483648LL), "tartomány"},
        {QVariant(), -2147483649.0, "tartomány"},
        {QVariant(), 2.5, "nem egész"},
        {QVariant(), QStringLiteral("sok"), "nem egész"},
        {QStringLiteral("12,345"), QVariant(), "Nem összeg"},
        {12.345, QVariant(), "két tizedes"},
        // Beyond 15 significant digits: too large, with the range sentence.
        {QStringLiteral("999999999999999999999"), QVariant(), "@osszeg paraméter értéke túl nagy"},
        {1e30, QVariant(), "@osszeg paraméter értéke túl nagy (legfeljebb 9 999 999 999 999,99): 1e+30.\n"
                           "Egy szám kívül esik a megengedett tartományon."},
        {QStringLiteral("1e30"), QVariant(), "túl nagy (legfeljebb 9 999 999 999 999,99): 1e30.\nEgy szám"},
        {QStringLiteral("1234567890123456"), QVariant(), "túl nagy (legfeljebb 9 999 999 999 999,99): 1234567890123456"},
        {QStringLiteral("10000000000000"), QVariant(), "túl nagy (legfeljebb 9 999 999 999 999,99): 10000000000000"},
        {-10000000000000.0, QVariant(), "túl nagy"},
    };
    for (const Bad& b : bad) {
        try {
            cn().call(QStringLiteral("t_proba_osszeg"), ado::Params{{QString(), b.osszeg}, {QString(), b.egesz}});
            ADD_FAILURE() << "accepted: " << b.says;
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(b.says))) << e.description().toStdString();
            EXPECT_EQ(e.source(), QStringLiteral("t_proba_osszeg"));
        }
    }
}

TEST_P(ProceduresTest, UnknownProcedureIsRefusedInHungarian)
{
    const auto cat = server::catalog();
    EXPECT_TRUE(cat->has(QStringLiteral("E_REGITEMPEKTORLESE")));
    EXPECT_FALSE(cat->has(QStringLiteral("t_nincs")));
    try {
        cat->run(cn(), QStringLiteral("t_nincs"), {});
        FAIL();
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Nincs ilyen tárolt eljárás: t_nincs"));
    }
    // A connection without the catalog refuses every call. The default
    // catalog comes back however this part ends, so later tests keep it.
    struct DefaultCatalogBack {
        std::shared_ptr<ado::ProcedureCatalog> previous = ado::Connection().procedureCatalog();
        ~DefaultCatalogBack() { ado::Connection::setDefaultProcedureCatalog(previous); }
    } back;
    ASSERT_NE(back.previous, nullptr);
    ado::Connection::setDefaultProcedureCatalog(nullptr);
    ado::Connection bare;
    bare.setConnectionString(db->connectionString());
    bare.open();
    EXPECT_THROW(bare.call(QStringLiteral("e_regitempektorlese")), ado::Error);
}

// A shared lock lets another operator share the row but not update it
// until the holder's transaction ends; on SQLite the transaction's write
// lock does it and the clause is empty.
TEST_P(ProceduresTest, ShareLockKeepsOthersFromUpdatingTheRow)
{
    if (GetParam() == ado::Engine::SQLite) {
        EXPECT_TRUE(cn().dialect().forShare().isEmpty());
        return;
    }
    ado::Connection other;
    other.setConnectionString(db->connectionString());
    other.open();
    cn().beginTransaction();
    cn().execute(QStringLiteral("select id from t_param") + cn().dialect().forShare());

    other.beginTransaction();
    EXPECT_NO_THROW(other.execute(QStringLiteral("select id from t_param") + other.dialect().forShare() +
                                  QStringLiteral(" nowait")));
    other.rollback();
    other.beginTransaction();
    EXPECT_THROW(other.execute(QStringLiteral("select id from t_param for update nowait")), ado::Error);
    other.rollback();

    cn().commit();
    other.beginTransaction();
    EXPECT_NO_THROW(other.execute(QStringLiteral("select id from t_param for update nowait")));
    other.rollback();
}

// A procedure that only reads takes no write lock: another operator's open
// write neither stops it nor is stopped by it, and it reads one snapshot
// throughout. One that may write holds SQLite's write lock from its start
// and reads on PostgreSQL what each statement finds committed, as ever.
// A wait that should not happen fails within the second of the time-out.
TEST_P(ProceduresTest, OnlyAProcedureThatWritesHoldsUpAWriter)
{
    const bool sqlite = GetParam() == ado::Engine::SQLite;
    auto iro = cn().connectionTo(db->name());
    iro->setCommandTimeout(1);
    iro->open();
    cn().setCommandTimeout(1);

    // A write open before the call: the reading call sees what was committed.
    iro->beginTransaction();
    iro->execute(QStringLiteral("update proba2 set ertek = 15"));
    ado::Recordset rs = cn().call(QStringLiteral("t_proba_olvas")).value(0);
    EXPECT_EQ(rs.value(0).toInt(), 10);
    EXPECT_EQ(rs.value(1).toInt(), 10);
    iro->rollback();

    // A write begun (on PostgreSQL also committed) during the call.
    const struct {
        const char* procedure;
        bool writerGetsIn;
        int after;   // what the call's second read finds
    } cases[] = {
        {"t_proba_olvas", true, 10},
        {"t_proba_olvas_ir", !sqlite, sqlite ? 10 : 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        cn().execute(QStringLiteral("update proba2 set ertek = 10"));
        bool bentVan = false;
        kozben() = [&] {
            try {
                iro->beginTransaction();
            } catch (const ado::Error&) {
                return;
            }
            bentVan = true;
            iro->execute(QStringLiteral("update proba2 set ertek = 20"));
            // SQLite lets the commit in once the reader is done.
            if (!sqlite)
                iro->commit();
        };
        rs = cn().call(QString::fromLatin1(c.procedure)).value(0);
        kozben() = nullptr;
        EXPECT_EQ(bentVan, c.writerGetsIn);
        EXPECT_EQ(rs.value(0).toInt(), 10);
        EXPECT_EQ(rs.value(1).toInt(), c.after);
        if (iro->inTransaction())
            iro->commit();
        EXPECT_EQ(ertek(), c.writerGetsIn ? 20 : 10);
    }
}

VIDROL_ENGINES(ProceduresTest);

} // namespace
