// The register's browse lists, called through the call text the browse
// dialog runs.

#include "RegisterFixture.h"

#include "platform/ado/Error.h"

using namespace regtest;

namespace {

// Literals with Hungarian accented letters are decoded as UTF-8 so they compare equal to the text
// the database returns.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

class RegisterBrowseTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reg = std::make_unique<Register>(cn());
        reg->setParams(2024);
    }

    // The first column of every row.
    QStringList keys(ado::Recordset rs)
    {
        // Reading starts with moveFirst, so a recordset whose position has already moved still
        // yields every row in the order the call returns them.
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }

    std::unique_ptr<Register> reg;
};

TEST_P(RegisterBrowseTest, MasterListsHoldCurrentRowsUnderTheReturnedColumn)
{
    cn().execute(text("insert into x_szerv (szerv, megn) values ('K1', 'Központ'), ('R1', 'Régi')"));
    // R1 has an end date in the past, so it is no longer current and the organisation browse
    // should list only K1.
    cn().execute(QStringLiteral("update x_szerv set ervdatig=? where szerv='R1'"), ado::positional({"2020-01-01"}));
    cn().execute(text("insert into x_msz (mszam, megn) values ('M-1', 'Első munka')"));
    cn().execute(text("insert into a_raktar (raktar, nev) values ('R1', 'Főraktár')"));
    cn().execute(text("insert into X_Szemt (szemszam, nev) values ('D01', 'Kiss Anna')"));
    cn().execute(text("insert into f_tukor (szam, megn, fokiv) values ('13', 'Gyűjtő', 1)"));

    struct Case {
        const char* call;
        const char* column;
        // An empty list checks the first column's name and not the rows.
        QStringList keys;   // empty: only checks the column
    };
    const QList<Case> cases{
        {"T_talloz_mozgnem ", "Mozg_nem", {}},
        {"X_talloz_szerv ", "Szervezet", {"K1"}},
        {"x_talloz_szerv", "Szervezet", {"K1"}},
        {"F_talloz_Munkaszam ", "Munkaszám", {"M-1"}},
        {"T_talloz_Raktar ", "Raktár", {"R1"}},
        {"X_talloz_Szemt ", "Dolg_kód", {"D01"}},
        {"F_talloz_szamlatukor ", "Fökönyvi_szám", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const ado::Recordset rs = cn().execute(QString::fromUtf8(c.call));
        // At least two columns are required: the first holds the key and the following columns
        // hold the key's attributes.
        ASSERT_GT(rs.fieldCount(), 1);
        EXPECT_EQ(rs.fields()[0].name, QString::fromUtf8(c.column));
        if (!c.keys.isEmpty()) {
            EXPECT_EQ(keys(rs), c.keys);
        }
    }

    // A code of two current rows is offered once, by the row a posting reads.
    cn().execute(text("insert into t_mozgas (mn, mnev, btip, bto_elojel, kivezetes, megszuntetes) "
                      "values ('00', 'Aktiválás (másolat)', '4', 1, 0, 0)"));
    // The copy inserted above is a second current row with code '00', yet '00' must appear once;
    // '99' must not appear at all.
    const QStringList kinds = keys(cn().execute(QStringLiteral("T_talloz_mozgnem ")));
    EXPECT_EQ(kinds.count("00"), 1);
    EXPECT_FALSE(kinds.contains("99"));
    ado::Recordset activation = cn().execute(QStringLiteral("T_talloz_mozgnem "));
    // The first row is '00' and reads "Aktiválás", not the inserted copy's name, so the browse
    // picks the original row.
    EXPECT_EQ(activation.value(1).toString(), text("Aktiválás"));
    EXPECT_EQ(activation.value(2).toString(), QStringLiteral("0"));

    // Postable accounts only: what the browse offers passes the field's lookup.
    const QStringList accounts = keys(cn().execute(QStringLiteral("F_talloz_szamlatukor ")));
    EXPECT_TRUE(accounts.contains("131"));
    // '13' was inserted above with fokiv 1 and must not be offered, while '131' is offered.
    EXPECT_FALSE(accounts.contains("13"));
}

TEST_P(RegisterBrowseTest, AssetBrowseTakesOnlyTheRegistersTwoClauses)
{
    const qint64 a = reg->addAsset("A-1", QDate(2024, 1, 1), {{"raktar", "R1"}});
    // The quote in "O'K" makes the clause filtering on it depend on the quote doubling done in
    // call.
    const qint64 b = reg->addAsset("B-1", QDate(2024, 1, 1), {{"raktar", "O'K"}});
    const qint64 gone = reg->addAsset("C-1", QDate(2024, 1, 1), {{"raktar", "R1"}});
    // Setting megszun on C-1 withdraws it, so the live clause leaves only A-1 and B-1.
    cn().execute(QStringLiteral("update t_vidrol set megszun=? where id=?"), ado::positional({"2024-02-01", gone}));

    const QString live = QStringLiteral("where t_vidrol.ervdatig is null and t_vidrol.megszun is null");
    // Each quote in the clause is doubled and the result is passed as one quoted argument, so
    // f.raktar='O''K' reaches the call text as f.raktar=''O''''K''.
    const auto call = [&](const QString& clause) {
        QString quoted = clause;
        quoted.replace(u'\'', QStringLiteral("''"));
        return cn().execute(QStringLiteral("T_talloz_dalvoz '%1'").arg(quoted));
    };
    const ado::Recordset all = call(live);
    EXPECT_EQ(all.fields()[0].name, text("Azonosító"));
    EXPECT_EQ(keys(all), (QStringList{QString::number(a), QString::number(b)}));
    EXPECT_EQ(keys(call(live + " and f.raktar='R1'")), QStringList{QString::number(a)});
    EXPECT_EQ(keys(call(live + " and f.raktar='O''K'")), QStringList{QString::number(b)});
    // Upper-case keywords and extra spaces are accepted; 'r9' matches no store, so the list is
    // empty.
    EXPECT_EQ(keys(call("  WHERE t_vidrol.ervdatig IS NULL  and t_vidrol.megszun is null AND f.raktar = 'r9' ")),
              QStringList{});

    // The clauses that must be refused are: an empty clause, a different where, an added or, a
    // second statement, and a drop followed by a comment.
    for (const QString& bad : {QString(), QStringLiteral("where 1=1"), live + QStringLiteral(" or 1=1"),
                               live + QStringLiteral(" and f.raktar='R1' or 'a'='a'"),
                               live + QStringLiteral("; delete from t_vidrol"),
                               live + QStringLiteral(" and f.raktar='R1'; drop table t_vidrol --'")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(call(bad), ado::Error);
    }
    // All three assets are still there, so none of the refused clauses deleted rows or dropped the
    // table.
    EXPECT_EQ(reg->assetRows(), 3);
}

VIDROL_ENGINES(RegisterBrowseTest);

} // namespace
