// The table of the fields each movement kind opens.

#include "platform/server/MovementKinds.h"
#include "platform/server/SchemaTables.h"

#include <gtest/gtest.h>

namespace {

using namespace server::movement;

// The bound fields are the journal's posting columns, in their order.
TEST(MovementKinds, BoundFieldsAreTheJournalsPostingColumnsInOrder)
{
    const server::schema::Table* t = server::schema::table(QStringLiteral("t_forgalom"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(boundFields().size(), 28);
    for (int i = 0; i < boundFields().size(); ++i) {
        const BoundField& b = boundFields().at(i);
        EXPECT_EQ(t->columns.at(10 + i).name.toStdString(), b.column.toStdString());
        EXPECT_EQ(b.field.toLower().toStdString(), ("uc_" + b.column).toStdString());
        EXPECT_FALSE(b.caption.isEmpty()) << b.field.toStdString();
        const bool numeric = t->columns.at(10 + i).type == server::schema::ColType::Numeric;
        EXPECT_EQ(b.number, numeric) << b.field.toStdString();
    }
    EXPECT_EQ(boundField(QStringLiteral("uc_brutto"))->field, QStringLiteral("Uc_Brutto"));
    EXPECT_EQ(boundField(QStringLiteral("FCKT_ELHAT"))->field, QStringLiteral("Uc_FcKt_elhat"));
    EXPECT_EQ(boundField(QStringLiteral("Uc_Mn")), nullptr);
    EXPECT_EQ(boundField(QStringLiteral("maradvany"))->role, Role::Attribute);
    EXPECT_EQ(boundField(QStringLiteral("fejltart"))->role, Role::Amount);
    EXPECT_EQ(boundField(QStringLiteral("ecs_esz"))->role, Role::Contra);
}

struct KindCase {
    const char* btip;
    std::vector<const char*> open;   // columns; "*" = every bound field
};

QStringList every()
{
    QStringList all;
    for (const BoundField& b : boundFields())
        all << b.column;
    return all;
}

TEST(MovementKinds, FieldsEachKindOpens)
{
    const std::vector<KindCase> cases{
        {"0", {"*"}},
        {"1", {"*"}},
        {"2", {"*"}},
        {"3", {"*"}},
        {"4", {"menny", "brutto", "fsz_esz", "brutto_egyeb", "fejltart", "fck_tamogatas", "fckt_arbev",
               "tamogatasi_arany"}},
        {"5", {"menny", "brutto", "fsz_esz", "brutto_egyeb", "fck_tamogatas", "ecs", "ecsado", "ecsegyeb", "ecs_esz"}},
        {"8", {"menny", "brutto", "fsz_esz", "brutto_egyeb", "fck_tamogatas", "ecs", "ecsado", "ecsegyeb", "ecs_esz"}},
        {"6", {"fsz_esz", "ecs_esz"}},
        {"7", {"meret", "jegyzszam", "fsz", "ecsfsz", "ktgfsz", "fckt_elhat", "szervezet", "munkaszam", "raktar", "dzm",
               "egyeb", "maradvany", "leirmod", "fckt_arbev", "tamogatasi_arany", "ecskulcs", "adokulcs",
               "egyebkulcs"}},
        {"9", {"ecs", "ecsado", "ecsegyeb", "ecs_esz"}},
        {"", {}},
        {"X", {}},
        {"10", {}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.btip);
        const QString btip = QString::fromLatin1(c.btip);
        QStringList expected;
        if (!c.open.empty() && QLatin1String(c.open.front()) == QLatin1String("*"))
            expected = every();
        else
            for (const char* col : c.open)
                expected << QString::fromLatin1(col);
        EXPECT_EQ(openedColumns(btip).join(u',').toStdString(), expected.join(u',').toStdString());
        QStringList fields;
        for (const QString& col : expected)
            fields << boundField(col)->field;
        EXPECT_EQ(openedFields(btip), fields);
        EXPECT_EQ(isKnown(btip), btip.size() == 1 && btip.at(0).isDigit());
        EXPECT_EQ(createsAsset(btip), btip.size() == 1 && btip.at(0) >= u'0' && btip.at(0) <= u'3');
    }
    // Field names and columns, any letter case.
    EXPECT_TRUE(opens(QStringLiteral("4"), QStringLiteral("UC_TAMOGATASI_ARANY")));
    EXPECT_FALSE(opens(QStringLiteral("4"), QStringLiteral("uc_ecs")));
    EXPECT_FALSE(opens(QStringLiteral("0"), QStringLiteral("Uc_Mn")));
}

// The row as a form applies it: all, then the enabled, then the disabled.
TEST(MovementKinds, RuleRowsAsTheFormAppliesThem)
{
    const KindRule seven = rule(QStringLiteral("7"));
    EXPECT_TRUE(seven.known);
    EXPECT_TRUE(seven.allEnabled);
    EXPECT_TRUE(seven.enabled.isEmpty());
    EXPECT_EQ(seven.disabled.size(), 10);

    const KindRule nine = rule(QStringLiteral("9"));
    EXPECT_FALSE(nine.allEnabled);
    EXPECT_EQ(nine.enabled, (QStringList{"Uc_Ecs", "Uc_Ecsado", "Uc_Ecsegyeb", "Uc_Ecs_esz"}));
    EXPECT_TRUE(nine.disabled.isEmpty());

    const KindRule other = rule(QStringLiteral("A"));
    EXPECT_FALSE(other.known);
    EXPECT_TRUE(other.enabled.isEmpty() && other.disabled.isEmpty());

    // Every name in the rows is a bound field's, spelled as the form's.
    for (const char* k : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
        const KindRule r = rule(QString::fromLatin1(k));
        for (const QString& n : r.enabled + r.disabled) {
            ASSERT_NE(boundField(n), nullptr) << n.toStdString();
            EXPECT_EQ(boundField(n)->field, n);
        }
    }
}

// Which postings take the asset down, what each books first, how an
// item of one day is ordered against the others, whether the operator types
// every amount it moves, and whether its row changes the rates and the
// residual value or carries a copy of them: one decision per kind.
TEST(MovementKinds, WhatTakesTheAssetDownAndWhatIsBookedFirst)
{
    struct Case {
        Kind kind;
        bool down;
        BookedFirst first;
        bool movedLowers, stockLowers;
        bool typed;
        bool rates;   // the moved side's; the stock side's never
    };
    const QDate day(2025, 3, 1);
    const QList<Case> cases{
        {{"0", 1, false, false}, false, BookedFirst::Nothing, false, false, false, true},      // activation
        {{"2", 1, false, false}, false, BookedFirst::Nothing, false, true, false, true},       // from stock: the stock side gives
        {{"4", 1, false, false}, false, BookedFirst::Nothing, false, false, true, false},      // increase
        {{"4", -1, false, false}, true, BookedFirst::UpToTheDay, true, false, false, false},   // a decrease of kind 4
        {{"5", -1, false, false}, true, BookedFirst::UpToTheDay, true, false, false, false},   // partial scrapping, sale
        {{"6", -1, true, false}, true, BookedFirst::UpToTheDay, true, false, false, false},    // withdrawal
        {{"6", -1, false, true}, true, BookedFirst::UpToTheDay, true, false, false, false},    // termination
        {{"7", 0, false, false}, false, BookedFirst::Nothing, false, false, false, true},      // change of data or rates
        {{"7", 0, true, false}, true, BookedFirst::UpToTheDay, true, false, false, false},     // a change that withdraws
        {{"8", 0, false, false}, true, BookedFirst::UpToTheDay, true, false, false, false},    // into stock, whatever its sign
        {{"9", 1, false, false}, false, BookedFirst::UpToTheDayBefore, false, false, true, false},   // extraordinary
        {{"9", -1, false, false}, false, BookedFirst::Nothing, false, false, true, false},     // its write-back
        {{"X", -1, true, true}, false, BookedFirst::Nothing, false, false, false, true},       // unknown kind: as it stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.kind.btip).arg(c.kind.elojel).toStdString());
        EXPECT_EQ(takesDown(c.kind), c.down);
        EXPECT_EQ(bookedFirst(c.kind), c.first);
        EXPECT_EQ(lowersFromNextDay(c.kind, Side::Moved), c.movedLowers);
        EXPECT_EQ(lowersFromNextDay(c.kind, Side::Stock), c.stockLowers);
        EXPECT_EQ(amountsTyped(c.kind), c.typed);
        EXPECT_EQ(changesRates(c.kind, Side::Moved), c.rates);
        EXPECT_FALSE(changesRates(c.kind, Side::Stock));
        const QDate upTo = bookedFirstUpTo(c.kind, day);
        switch (c.first) {
        case BookedFirst::Nothing: EXPECT_FALSE(upTo.isValid()); break;
        case BookedFirst::UpToTheDay: EXPECT_EQ(upTo, day); break;
        case BookedFirst::UpToTheDayBefore: EXPECT_EQ(upTo, QDate(2025, 2, 28)); break;
        }
    }
}

} // namespace
