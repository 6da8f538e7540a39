// Values come out of a recordset with the type and value they were read
// with, NULL apart from an empty text, however its columns keep them.

#include "TestDb.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Statement.h"
#include "platform/money/Money.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using ado::positional;
using money::Money;

namespace {

// Same order as the select list used by the tests. Case::column is matched against these names to
// find the one column that holds a value.
const char* const kColumns[] = {"nev", "megjegyzes", "osszeg", "kulcs", "darab", "db", "arany", "datum", "idopont"};

class RecordsetTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        cn().execute(QStringLiteral(
            "create table proba (id integer not null, nev varchar(100), megjegyzes text, osszeg numeric(18,2), "
            "kulcs numeric(7,3), darab numeric(18,0), db smallint, arany double precision, datum date, "
            "idopont timestamp)"));
    }
};

// Appends a numbered accented phrase until there are at least n characters, then cuts to exactly
// n. For 20000 this is far beyond nev's varchar(100), so it goes into the text column.
QString longText(int n)
{
    QString s;
    for (int i = 0; s.size() < n; ++i)
        s += QStringLiteral("Árvíztűrő tükörfúrógép %1; ").arg(i);
    return s.left(n);
}

// One value per row, the other columns NULL: a column starts with NULLs,
// holds a value, and NULLs follow.
TEST_P(RecordsetTest, EachKindOfValueReadsBackAsStored)
{
    // stored is the value bound on insert; read is what must come back, compared by both value and
    // typeId.
    struct Case {
        const char* column;
        QVariant stored;
        QVariant read;   // type and value
    };
    const QString hosszu = longText(20000);
    // The type read back follows the column. osszeg reads as Money, and "0" as a default Money().
    // kulcs reads as text with three decimals ("12.5" gives "12.500"). darab reads as int, but
    // 9000000000 is beyond int and reads as qlonglong. An empty string stays an empty string, not
    // NULL.
    const Case cases[] = {
        {"nev", QStringLiteral(""), QStringLiteral("")},
        {"nev", QStringLiteral("Őrlőgép"), QStringLiteral("Őrlőgép")},
        {"nev", QStringLiteral("L-0000001"), QStringLiteral("L-0000001")},
        {"megjegyzes", hosszu, hosszu},
        {"osszeg", QStringLiteral("1234.56"), QVariant::fromValue(Money::parse(QStringLiteral("1234.56")))},
        {"osszeg", QStringLiteral("-0.05"), QVariant::fromValue(Money::parse(QStringLiteral("-0.05")))},
        {"osszeg", QStringLiteral("0"), QVariant::fromValue(Money())},
        {"kulcs", QStringLiteral("12.5"), QStringLiteral("12.500")},
        {"darab", 5, 5},
        {"darab", QStringLiteral("9000000000"), qlonglong(9000000000)},
        {"darab", -2147483647, -2147483647},
        {"db", -7, -7},
        {"arany", 0.25, 0.25},
        {"datum", QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {"datum", QDate(1900, 1, 1), QDate(1900, 1, 1)},
        {"idopont", QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)), QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59))},
    };
    // An all-NULL row with id 0 comes first. Case k (counting from 0) then gets id k+1, so with 16
    // cases the last case is id 16.
    cn().execute(QStringLiteral("insert into proba (id) values (0)"));
    int id = 0;
    for (const Case& c : cases)
        cn().execute(QStringLiteral("insert into proba (id, %1) values (?, ?)").arg(QLatin1String(c.column)),
                     positional({++id, c.stored}));
    // The closing all-NULL row takes id 17, so the count expected below is id + 1 = 18.
    cn().execute(QStringLiteral("insert into proba (id) values (?)"), positional({++id}));

    const ado::Recordset rs = cn().execute(QStringLiteral(
        "select nev, megjegyzes, osszeg, kulcs, darab, db, arany, datum, idopont from proba order by id"));
    ASSERT_EQ(rs.recordCount(), id + 1);
    for (int r = 0; r <= id; ++r) {
        // Only rows 1 to 16 have a case; rows 0 and 17 leave c null, so every one of their columns
        // must read as NULL.
        const Case* c = r >= 1 && r <= int(std::size(cases)) ? &cases[r - 1] : nullptr;
        const QVariantList row = rs.row(r);
        ASSERT_EQ(row.size(), int(std::size(kColumns)));
        for (int col = 0; col < int(std::size(kColumns)); ++col) {
            const QVariant v = rs.at(r, col);
            const bool here = c && qstrcmp(c->column, kColumns[col]) == 0;
            SCOPED_TRACE(testing::Message() << "row " << r << ", " << kColumns[col]);
            // row() and at() must give the same value.
            EXPECT_EQ(row.at(col), v);
            EXPECT_EQ(rs.isNull(r, col), !here);
            if (!here) {
                // NULL reads as an invalid QVariant, not as a typed null value.
                EXPECT_FALSE(v.isValid());
                continue;
            }
            // Even the empty string from the first case reads as a value.
            EXPECT_FALSE(v.isNull());
            EXPECT_EQ(v.typeId(), c->read.typeId());
            EXPECT_EQ(v, c->read);
            QStringView text;
            const bool isText = c->read.typeId() == QMetaType::QString;
            // textAt succeeds and fills the view only for values read as strings. For Money,
            // numbers and dates it returns false.
            EXPECT_EQ(rs.textAt(r, col, &text), isText);
            if (isText) {
                EXPECT_EQ(text, c->read.toString());
            }
        }
    }
}

// Many rows: every value in its place, copies share them and outlive the
// original.
TEST_P(RecordsetTest, ManyRowsKeepEveryValueInItsPlace)
{
    const int n = 3000;
    // The lambdas give NULL on multiples of 7, 5 and 11, and otherwise a value derived from i. For
    // i=3: nev is "Eszköz 3 ő".left(3) = "Esz", osszeg is Money::fromFiller(3*1001-50000) =
    // fromFiller(-46997), and datum is 2015-01-04. For i=23, nev is cut to zero length.
    const auto nev = [](int i) { return i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("Eszköz %1 ő").arg(i).left(i % 23)); };
    const auto osszeg = [](int i) { return i % 5 == 0 ? QVariant() : QVariant::fromValue(Money::fromFiller(qint64(i) * 1001 - 50000)); };
    const auto datum = [](int i) { return i % 11 == 0 ? QVariant() : QVariant(QDate(2015, 1, 1).addDays(i)); };
    {
        // One transaction and one prepared statement for all 3000 inserts; nothing is committed
        // until tx.commit().
        ado::Transaction tx(cn());
        ado::Statement ins(cn(), QStringLiteral("insert into proba (id, nev, osszeg, datum) values (?, ?, ?, ?)"));
        for (int i = 0; i < n; ++i)
            ins.exec(positional({i, nev(i), osszeg(i), datum(i)}));
        tx.commit();
    }
    ado::Recordset copy;
    {
        const ado::Recordset rs = cn().execute(QStringLiteral("select id, nev, osszeg, datum from proba order by id"));
        // rs goes out of scope at the brace, so copy alone must keep every value.
        copy = rs;
    }
    ASSERT_EQ(copy.recordCount(), n);
    int wrong = 0;
    for (int i = 0; i < n; ++i) {
        const QVariantList expected{i, nev(i), osszeg(i), datum(i)};
        const QVariantList row = copy.row(i);
        // Mismatches in value, type or nullness are counted instead of failing cell by cell, so
        // one EXPECT reports all of them.
        for (int c = 0; c < 4; ++c)
            if (row.at(c) != expected.at(c) || row.at(c).typeId() != expected.at(c).typeId()
                || row.at(c).isNull() != expected.at(c).isNull())
                ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // Rows are ordered by id, so the last row is id n-1, read here by field name.
    copy.moveLast();
    EXPECT_EQ(copy.value(QStringLiteral("id")).toInt(), n - 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordsetTest, testing::ValuesIn(testdb::engines()));

// A recordset built by hand gives back exactly its values, also when a
// column mixes kinds, and NULL for a value a short row lacks.
TEST(HandBuiltRecordset, GivesBackItsValues)
{
    // Only the names are set; the other FieldInfo members keep their defaults.
    QList<ado::FieldInfo> fields;
    for (const char* n : {"vegyes", "jelzo", "ures", "szam", "szoveg"}) {
        ado::FieldInfo f;
        f.name = QString::fromLatin1(n);
        fields << f;
    }
    // vegyes mixes int, string, double and NULL; szam mixes qlonglong and int; szoveg holds a null
    // QString and an empty one. The last row has only two values.
    const QList<QVariantList> rows = {
        {1, true, QVariant(), qlonglong(1) << 40, QStringLiteral("a")},
        {QStringLiteral("egy"), false, QVariant(), 7, QString()},
        {QVariant(), QVariant(), QVariant(), qlonglong(3), QStringLiteral("")},
        {2.5, true},
    };
    const ado::Recordset rs(fields, rows);
    ASSERT_EQ(rs.recordCount(), int(rows.size()));
    ASSERT_EQ(rs.fieldCount(), 5);
    for (int r = 0; r < rs.recordCount(); ++r)
        for (int c = 0; c < rs.fieldCount(); ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            // value(c) past the end of the short last row gives an invalid QVariant, so that row's
            // last three columns are expected to be NULL.
            const QVariant expected = rows[r].value(c);
            EXPECT_EQ(rs.at(r, c), expected);
            EXPECT_EQ(rs.at(r, c).typeId(), expected.typeId());
            EXPECT_EQ(rs.isNull(r, c), expected.isNull());
        }
    // A column past fieldCount or a row past recordCount reads as invalid rather than failing.
    EXPECT_FALSE(rs.at(0, 5).isValid());
    EXPECT_FALSE(rs.at(4, 0).isValid());
    // withFields replaces only the field list while the values keep their places. Column 0 is now
    // named szoveg but still holds vegyes's values, so row 1 gives "egy".
    const ado::Recordset renamed = rs.withFields(QList<ado::FieldInfo>(fields.rbegin(), fields.rend()));
    EXPECT_EQ(renamed.fields().first().name, QStringLiteral("szoveg"));
    EXPECT_EQ(renamed.at(1, 0), QStringLiteral("egy"));
}

// A recordset written column by column is whole only with columns of one
// length; a short or a long one is refused at the end.
TEST(HandBuiltRecordset, ColumnsOfUnequalLengthAreRefused)
{
    QList<ado::FieldInfo> fields(3);
    fields[0].name = QStringLiteral("id");
    fields[1].name = QStringLiteral("nev");
    fields[2].name = QStringLiteral("megj");
    // Each case makes one column differ in length. For {2, 1, 2}, id and megj get two values while
    // nev gets one.
    const struct {
        const char* what;
        int rows[3];   // values written into each column
    } cases[] = {
        {"a text column short", {2, 1, 2}},
        {"the last column long", {2, 2, 3}},
        {"the first column short", {1, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ado::RecordsetBuilder b(fields);
        for (int col = 0; col < 3; ++col)
            for (int r = 0; r < c.rows[col]; ++r) {
                // Column 0 takes integers through append; the others take text through appendText.
                if (col == 0)
                    b.append(col, r);
                else
                    b.appendText(col, u"szöveg");
            }
        // Only finish() is expected to throw. An exception from the unequal appends themselves
        // would end the test with an error instead.
        EXPECT_THROW(b.finish(), ado::Error);
    }
    // Equal columns of two values each; a NULL can be appended through append with an invalid
    // QVariant.
    ado::RecordsetBuilder b(fields);
    for (int r = 0; r < 2; ++r) {
        b.append(0, r);
        b.appendText(1, u"szöveg");
        b.append(2, QVariant());
    }
    const ado::Recordset rs = b.finish();
    ASSERT_EQ(rs.recordCount(), 2);
    QStringView t;
    // Text appended through appendText comes back through textAt as a view.
    ASSERT_TRUE(rs.textAt(1, 1, &t));
    EXPECT_EQ(t, u"szöveg");
    EXPECT_TRUE(rs.isNull(1, 2));
}

} // namespace
