// Numeric columns read and bind exactly; engine failures in Hungarian.

#include "TestDb.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Statement.h"
#include "platform/money/Money.h"

#include <gtest/gtest.h>

using ado::Engine;
using ado::positional;
using money::Money;

namespace {

// Builds Money from text, so the cases state exact decimals without passing through double.
Money m(const char* text)
{
    return Money::parse(QString::fromUtf8(text));
}

class ExactNumbersTest : public testdb::DbTest {
protected:
    // Each test gets a fresh table with three scales: 18,2 for amounts, 7,3 for rates and 8,0 for
    // counts.
    void SetUp() override
    {
        DbTest::SetUp();
        cn().execute(QStringLiteral("create table szamok (id integer not null, osszeg numeric(18,2), "
                                    "kulcs numeric(7,3), darab numeric(8,0))"));
    }
};

// Amounts read as Money, rates as decimal text at their scale, numeric(p,0)
// as whole numbers; a value stored with more decimals rounds half away from
// zero on both engines.
TEST_P(ExactNumbersTest, NumericReadsByItsScale)
{
    struct Case {
        const char* stored;
        const char* amount;    // osszeg, as Money text
        const char* rate;      // kulcs, as read
        qint64 count;          // darab
    };
    // A null rate marks values too wide for numeric(7,3), such as 123456; those rows leave kulcs
    // and darab null, and their checks are skipped. In the other rows, halves round away from
    // zero: 2.675 and -2.675 at scale 2 give 2.68 and -2.68, and 12.5 at scale 0 gives 13.
    const Case cases[] = {
        {"0.01", "0.01", "0.010", 0},
        {"1234.56", "1234.56", "1234.560", 1235},
        {"-0.05", "-0.05", "-0.050", 0},
        {"2.675", "2.68", "2.675", 3},
        {"-2.675", "-2.68", "-2.675", -3},
        {"12.5", "12.50", "12.500", 13},
        {"0", "0.00", "0.000", 0},
        {"99999999999.99", "99999999999.99", nullptr, 0},
        {"123456", "123456.00", nullptr, 0},
    };
    int id = 0;
    for (const Case& c : cases) {
        const QString v = QString::fromLatin1(c.stored);
        // The same text is bound to every column, so each column's scale alone decides what is
        // read back.
        cn().execute(QStringLiteral("insert into szamok (id, osszeg, kulcs, darab) values (?, ?, ?, ?)"),
                     positional({++id, v, c.rate ? QVariant(v) : QVariant(), c.rate ? QVariant(v) : QVariant()}));
    }
    const ado::Recordset rs = cn().execute(QStringLiteral("select osszeg, kulcs, darab from szamok order by id"));
    ASSERT_EQ(rs.recordCount(), int(std::size(cases)));
    for (int i = 0; i < rs.recordCount(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.stored);
        const QVariant amount = rs.at(i, 0);
        ASSERT_TRUE(Money::isMoney(amount)) << amount.typeName();
        EXPECT_EQ(amount.value<Money>(), m(c.amount));
        // A Money variant prints with two decimals, for example 12.5 reads as 12.50.
        EXPECT_EQ(amount.toString(), QLatin1String(c.amount));
        if (!c.rate)
            continue;
        // Rates come back as text padded to scale 3, so 0.01 reads as 0.010.
        EXPECT_EQ(rs.at(i, 1).typeId(), QMetaType::QString);
        EXPECT_EQ(rs.at(i, 1).toString(), QLatin1String(c.rate));
        // Either integer type is accepted for whole-number columns; only the value is compared.
        EXPECT_TRUE(rs.at(i, 2).typeId() == QMetaType::Int || rs.at(i, 2).typeId() == QMetaType::LongLong);
        EXPECT_EQ(rs.at(i, 2).toLongLong(), c.count);
    }
}

// A Money parameter is stored, compared and added exactly.
TEST_P(ExactNumbersTest, MoneyBindsExactly)
{
    const Money amounts[] = {m("0.01"), m("-1234.56"), m("99999999999.99"), m("7"), m("0.10")};
    int id = 0;
    for (const Money& a : amounts)
        cn().execute(QStringLiteral("insert into szamok (id, osszeg) values (?, ?)"), positional({++id, a.toVariant()}));
    id = 0;
    for (const Money& a : amounts) {
        ++id;
        // Each amount must find exactly its own row by equality, so the bound value is kept
        // exactly.
        const ado::Recordset rs =
            cn().execute(QStringLiteral("select id, osszeg from szamok where osszeg = ?"), positional({a.toVariant()}));
        ASSERT_EQ(rs.recordCount(), 1) << a.toString().toStdString();
        EXPECT_EQ(rs.value(0).toInt(), id);
        EXPECT_EQ(rs.value(1).value<Money>(), a);
    }
    // Adding a bound 0.02 to 0.01 must give exactly 0.03.
    cn().execute(QStringLiteral("update szamok set osszeg = osszeg + ? where id = 1"), positional({m("0.02").toVariant()}));
    EXPECT_EQ(cn().execute(QStringLiteral("select osszeg from szamok where id = 1")).value(0).value<Money>(), m("0.03"));
    // Greater than a bound amount compares as a number, not as text.
    EXPECT_EQ(cn().execute(QStringLiteral("select count(*) from szamok where osszeg > ?"), positional({m("5").toVariant()}))
                  .value(0)
                  .toInt(),
              2);
}

// 15 significant digits are what SQLite's REAL keeps: the limit and its
// negative are stored and read back exactly; one fillér beyond, or any
// amount of more digits, is refused alike on both engines and nothing is
// stored.
TEST_P(ExactNumbersTest, AmountsBeyondFifteenDigitsAreRefused)
{
    // 9999999999999.99 has 15 significant digits: 13 before the point and 2 after.
    const Money limits[] = {m("9999999999999.99"), m("-9999999999999.99"), m("1234567890123.45")};
    int id = 0;
    for (const Money& a : limits)
        cn().execute(QStringLiteral("insert into szamok (id, osszeg) values (?, ?)"), positional({++id, a.toVariant()}));
    const ado::Recordset rs = cn().execute(QStringLiteral("select osszeg from szamok order by id"));
    ASSERT_EQ(rs.recordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rs.at(i, 0).value<Money>(), limits[i]);
        EXPECT_EQ(rs.at(i, 0).toString(), limits[i].toString());
    }
    EXPECT_EQ(cn().execute(QStringLiteral("select id from szamok where osszeg = ?"), positional({limits[0].toVariant()}))
                  .value(0)
                  .toInt(),
              1);

    // The values over the limit are one fillér more, its negative, a 14-digit whole part, and 18
    // digits in all.
    for (const char* over : {"10000000000000.00", "-10000000000000.00", "12345678901234.56", "9999999999999999.99"}) {
        SCOPED_TRACE(over);
        try {
            cn().execute(QStringLiteral("insert into szamok (id, osszeg) values (?, ?)"), positional({99, m(over).toVariant()}));
            ADD_FAILURE() << "stored";
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.description(), QStringLiteral("Egy szám kívül esik a megengedett tartományon."));
        }
        // The prepared Statement path must refuse the same values as execute does.
        ado::Statement update(cn(), QStringLiteral("update szamok set osszeg = ? where id = 1"));
        EXPECT_THROW(update.exec(positional({m(over).toVariant()})), ado::Error);
    }
    // After all the refusals, the three rows remain and row 1 still holds the limit.
    EXPECT_EQ(cn().execute(QStringLiteral("select count(*) from szamok")).value(0).toInt(), 3);
    EXPECT_EQ(cn().execute(QStringLiteral("select osszeg from szamok where id = 1")).value(0).value<Money>(), limits[0]);
}

// 100 000 amounts of 0,01: exactly 1 000,00 summed by the engine and summed
// over the fetched values.
TEST_P(ExactNumbersTest, HundredThousandFillerSumExactly)
{
    // 100000 rows go in as 100 statements of 1000 rows each, with two bound values per row, so
    // 2000 values per statement.
    constexpr int kRows = 100000;
    constexpr int kPerStatement = 1000;
    QString sql = QStringLiteral("insert into szamok (id, osszeg) values ");
    for (int i = 0; i < kPerStatement; ++i)
        sql += i ? QStringLiteral(", (?, ?)") : QStringLiteral("(?, ?)");
    {
        // All 100 batches are committed together in one transaction.
        ado::Transaction tx(cn());
        ado::Statement insert(cn(), sql);
        const QVariant filler = m("0.01").toVariant();
        for (int first = 0; first < kRows; first += kPerStatement) {
            QVariantList values;
            for (int i = 0; i < kPerStatement; ++i)
                values << first + i << filler;
            insert.exec(positional(values));
        }
        tx.commit();
    }
    const ado::Recordset total = cn().execute(QStringLiteral("select sum(osszeg), count(*) from szamok"));
    ASSERT_EQ(total.value(1).toInt(), kRows);
    if (GetParam() == Engine::PostgreSQL) {
        EXPECT_TRUE(Money::isMoney(total.value(0)));   // SQLite's sum() is a REAL: a double
    }
    // fromVariant also accepts SQLite's double. 100000 × 0.01 must come out as exactly 1000
    // forint.
    EXPECT_EQ(Money::fromVariant(total.value(0)), Money::fromForint(1000));

    const ado::Recordset rows = cn().execute(QStringLiteral("select osszeg from szamok"));
    ASSERT_EQ(rows.recordCount(), kRows);
    Money sum;
    // Each fetched value must arrive as Money, not as double, and summing them must also give
    // exactly 1000.00.
    for (const QVariantList& row : testdb::rowsOf(rows)) {
        ASSERT_TRUE(Money::isMoney(row[0]));
        sum += row[0].value<Money>();
    }
    EXPECT_EQ(sum, Money::fromForint(1000));
    EXPECT_EQ(sum.toString(), QStringLiteral("1000.00"));
}

// Another operator's lock outlasting the command time-out: a Hungarian
// sentence, the engine's text kept as the detail; nothing is lost and the
// work goes through once the other has finished.
TEST_P(ExactNumbersTest, WaitingPastTheTimeoutSaysAnotherOperatorIsWorking)
{
    cn().execute(QStringLiteral("insert into szamok (id, osszeg) values (1, 10)"));
    auto other = cn().connectionTo(db->name());
    other->open();
    // Here the timeout is set after opening, unlike in the other lock test, and it still takes
    // effect.
    other->setCommandTimeout(1);

    cn().beginTransaction();
    cn().execute(QStringLiteral("update szamok set osszeg = 20 where id = 1"));
    try {
        other->execute(QStringLiteral("update szamok set osszeg = 30 where id = 1"));
        ADD_FAILURE() << "the second operator did not wait";
    } catch (const ado::Error& e) {
        // The user-facing text must hold no English engine words; the engine's own text is kept in
        // the detail.
        EXPECT_TRUE(e.description().contains(QStringLiteral("másik kezelő"))) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QStringLiteral("timeout")));
        EXPECT_FALSE(e.description().contains(QStringLiteral("locked")));
        const QString engineText = GetParam() == Engine::PostgreSQL ? QStringLiteral("lock timeout")
                                                                    : QStringLiteral("database is locked");
        EXPECT_TRUE(e.detail().contains(engineText)) << e.detail().toStdString();
    }
    // Committing releases the lock: the other session's +1 then applies to 20, giving 21.
    cn().commit();
    other->execute(QStringLiteral("update szamok set osszeg = osszeg + 1 where id = 1"));
    EXPECT_EQ(cn().execute(QStringLiteral("select osszeg from szamok")).value(0).value<Money>(), Money::fromForint(21));
}

VIDROL_ENGINES(ExactNumbersTest);

// Fails when CI is true and the cluster is missing, but leaves skipping to the caller, so each
// test also checks availability itself.
void requirePostgres()
{
    if (!testdb::postgresAvailable() && qEnvironmentVariable("CI") == u"true")
        FAIL() << "the PostgreSQL test cluster is not running";
}

// "integer out of range" of PostgreSQL in Hungarian.
TEST(PostgresFailures, IntegerOutOfRangeInHungarian)
{
    requirePostgres();
    if (!testdb::postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    testdb::Database db(Engine::PostgreSQL);
    db.cn().execute(QStringLiteral("create table proba (id integer)"));
    try {
        // 3000000000 exceeds the range of the 32-bit integer column.
        db.cn().execute(QStringLiteral("insert into proba values (?)"), positional({qlonglong(3000000000LL)}));
        ADD_FAILURE() << "accepted";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Egy szám kívül esik a megengedett tartományon."));
        EXPECT_TRUE(e.detail().contains(QStringLiteral("out of range"))) << e.detail().toStdString();
    }
}

// Opening fails with a Hungarian sentence and the driver's text on the
// second line: server not reachable, wrong password, database missing.
TEST(PostgresFailures, OpenFailuresInHungarian)
{
    requirePostgres();
    if (!testdb::postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    testdb::Database db(Engine::PostgreSQL);
    const QString good = db.connectionString();
    const QString host = qEnvironmentVariable("VIDROL_TEST_PG_HOST");
    const QString port = qEnvironmentVariable("VIDROL_TEST_PG_PORT");
    // The server is written the way Data Source holds it, host or host,port, so replace() can find
    // it in the string.
    const QString server = port.isEmpty() ? host : host + u',' + port;

    struct Case {
        QString connectionString;
        QString sentence;
    };
    QString missingDb = good;
    missingDb.replace(QStringLiteral("Initial Catalog=") + db.name(), QStringLiteral("Initial Catalog=nincs_ilyen_ceg"));
    // Everything from Password= onward is replaced, which treats the password as the last item in
    // the string.
    QString wrongPassword = good.left(good.indexOf(QStringLiteral("Password="))) + QStringLiteral("Password=rossz-jelszo");
    QString unreachable = good;
    // Port 1 on loopback serves as the unreachable server.
    unreachable.replace(QStringLiteral("Data Source=") + server, QStringLiteral("Data Source=127.0.0.1,1"));
    const Case cases[] = {
        {unreachable, QStringLiteral("A(z) 127.0.0.1,1 adatbázis-kiszolgáló nem érhető el")},
        {wrongPassword, QStringLiteral("hibás felhasználónév vagy jelszó")},
        {missingDb, QStringLiteral("Az adatbázis nem létezik: nincs_ilyen_ceg")},
    };
    for (const Case& c : cases) {
        ado::Connection cn;
        // A 3 s connection timeout bounds the wait in the unreachable case.
        cn.setConnectionTimeout(3);
        cn.setConnectionString(c.connectionString);
        try {
            cn.open();
            ADD_FAILURE() << "opened: " << c.sentence.toStdString();
        } catch (const ado::Error& e) {
            // The Hungarian sentence alone; libpq's words are the detail.
            EXPECT_TRUE(e.description().contains(c.sentence)) << e.description().toStdString();
            // No driver name, libpq prefix or line break may reach the description.
            for (const char* engine : {"QPSQL", "FATAL", "connection to server", "\n"})
                EXPECT_FALSE(e.description().contains(QLatin1String(engine))) << e.description().toStdString();
            EXPECT_FALSE(e.detail().isEmpty());
            EXPECT_FALSE(e.description().contains(QStringLiteral("rossz-jelszo")));
            EXPECT_FALSE(e.detail().contains(QStringLiteral("rossz-jelszo")));
        }
        EXPECT_FALSE(cn.isOpen());
    }
}

} // namespace
