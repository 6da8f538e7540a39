/*
 * Tests the text, number and date helpers under a chosen locale. Each test sets the Hungarian,
 * English or German locale through LocaleScope, which also recomputes the separator characters
 * kept in state(), and then checks a helper against a table of inputs and expected outputs.
 * SqlSzam turns typed numbers into dot-decimal text without grouping, and SzamErtek reads a
 * leading number from text. Csere and SzovegKozott replace and cut out substrings, Kisebb returns
 * the smaller of two variants, and SqlDatum writes dates as year.month.day with a time. The scope
 * object must stay alive for every check in its block, and its destructor restores the default
 * locale for the next test.
 */
#include "asset_library/ModVidroldll.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace ModVidroldll;

namespace {

// The character the test expects for EzresJel under the Hungarian locale.
const QString nb = QString(QChar(0x00A0));

QLocale hungarian() { return QLocale(QLocale::Hungarian, QLocale::Hungary); }
QLocale english() { return QLocale(QLocale::English, QLocale::UnitedStates); }

// Sets a user locale for as long as the object lives and recomputes the characters in state() from
// it. The destructor resets the user locale and recomputes again, so one test's locale does not
// reach later tests.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& l)
    {
        setUserLocale(l);
        // The characters are derived from whatever user locale is set, so setting the locale must
        // come first.
        computeLocaleCharacters();
    }
    ~LocaleScope()
    {
        resetUserLocale();
        computeLocaleCharacters();
    }
};

} // namespace

TEST(LocaleCharacters, ComeFromTheUserLocale)
{
    {
        LocaleScope hu(hungarian());
        EXPECT_EQ(state().TizedesJel, QStringLiteral(","));
        EXPECT_EQ(state().EzresJel, nb);
        // "2022. 03. 07.": a dot followed by a blank.
        EXPECT_EQ(state().DatumJel, QStringLiteral(". "));
    }
    {
        // A separate block, so the English scope starts only after the Hungarian scope has reset
        // its locale.
        LocaleScope en(english());
        EXPECT_EQ(state().TizedesJel, QStringLiteral("."));
        EXPECT_EQ(state().EzresJel, QStringLiteral(","));
        EXPECT_EQ(state().DatumJel, QStringLiteral("/"));
    }
}

struct TextCase {
    const char* in;
    const char* out;
};

TEST(SqlSzam, Hungarian)
{
    LocaleScope hu(hungarian());
    // Empty or blank input gives 0. The no-break space and ordinary blanks are removed as
    // grouping, and the decimal comma becomes a dot, so 1 234,50 gives 1234.50.
    const TextCase cases[] = {
        {"", "0"},
        {"   ", "0"},
        {"12,50", "12.50"},
        {"1\u00a0234,50", "1234.50"},
        {"1 234 567", "1234567"},   // ordinary blanks as grouping
        {"-12,5", "-12.5"},
        {"1.234,5", "1.234.5"},     // nothing else is changed
        {" 7 ", "7"},
        {"12a", "12a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlSzam(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SqlSzam, English)
{
    LocaleScope en(english());
    // The dot already is the decimal mark here, so only grouping is removed, for example 1,234.50
    // gives 1234.50.
    const TextCase cases[] = {
        {"", "0"},
        {"12.50", "12.50"},
        {"1,234.50", "1234.50"},
        {"12,5", "125"},            // the comma is grouping here
        {"1 234", "1234"},
        {"-0.5", "-0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlSzam(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

struct NumberCase {
    const char* in;
    double out;
};

TEST(SzamErtek, Hungarian)
{
    LocaleScope hu(hungarian());
    // The longest leading number is read. A comma or a dot is taken as the decimal point, e or D
    // starts an exponent, and &H and &O read hexadecimal and octal. Unreadable text gives 0, and a
    // minus sign after the digits ends the number, so 5-3 gives 5.
    const NumberCase cases[] = {
        {"1.234,5", 1.234},          // both dots are decimal points; reading stops at the second
        {"12,5 kg", 12.5},
        {"abc", 0},
        {"", 0},
        {"1\u00a0234,5", 1234.5},
        {" 1 2 3", 123},             // blanks are skipped wherever they stand
        {"-3,25", -3.25},
        {"+4", 4},
        {"1e3", 1000},
        {"2D2", 200},
        {"&H10", 16},
        {"&O17", 15},
        {"5-3", 5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SzamErtek(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(SzamErtek, English)
{
    LocaleScope en(english());
    // 1,234.5 stops at the dot that follows 1,234 and gives 1.234, the same as in the Hungarian
    // table, so the reading does not follow the locale.
    const NumberCase cases[] = {
        {"12.5", 12.5},
        {"12,5", 12.5},              // a comma is always a decimal point
        {"1,234.5", 1.234},
        {"1 000", 1000},
        {"x1", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SzamErtek(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(Csere, Cases)
{
    // kezdo is the occurrence to start from, counted from 1. db is the number of replacements,
    // where 0 means all of them.
    struct C {
        const char *text, *mit, *mire;
        int kezdo, db;
        const char* out;
    };
    const C cases[] = {
        {"abc", "b", "b", 1, 0, "abc"},             // same text: unchanged
        {"a b c", "", "_", 1, 0, "a_b_c"},          // empty: blanks
        {"aaa", "a", "aa", 1, 0, "aaaaaa"},         // inserted text is not searched again
        {"x", "y", "z", 1, 0, "x"},
        {"2022. 01. 31.", ". ", ".", 1, 0, "2022.01.31."},
        {"a.b.c", ".", ",", 2, 0, "a.b,c"},         // from the second occurrence on
        {"a.b.c", ".", ",", 1, 1, "a,b.c"},         // one replacement only
        {"", "a", "b", 1, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Csere(QString::fromUtf8(c.text), QString::fromUtf8(c.mit), QString::fromUtf8(c.mire), c.kezdo, c.db),
                  QString::fromUtf8(c.out))
            << c.text << " / " << c.mit;
}

TEST(SzovegKozott, Cases)
{
    struct C {
        const char *text, *kezdo, *veg, *out;
    };
    // The result is the text after the first start marker, up to the next end marker or to the end
    // of the text. Only the first match counts, as the last case shows.
    const C cases[] = {
        {"Data Source=SRV1;User ID=sa;Initial Catalog=X", "Data Source=", ";", "SRV1"},
        {"Data Source=SRV1;User ID=sa;Initial Catalog=X", "Initial Catalog=", ";", "X"},   // to the end
        {"Data Source=SRV1", "User ID=", ";", ""},                                        // no start marker
        {"abc;def", "", ";", "abc"},                                                      // empty start: at once
        {"abc;def", "abc", "", ""},                                                       // empty end: nothing
        {"a=1;a=2;", "a=", ";", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SzovegKozott(QString::fromUtf8(c.text), QString::fromUtf8(c.kezdo), QString::fromUtf8(c.veg)),
                  QString::fromUtf8(c.out))
            << c.text << " / " << c.kezdo;
}

// Texts compare character by character, so "10" is smaller than "9". On a tie the second argument
// comes back.
TEST(Kisebb, NumbersByValueTextsByCharactersTiesGiveTheSecond)
{
    EXPECT_EQ(Kisebb(1, 2).toInt(), 1);
    EXPECT_EQ(Kisebb(10.5, 2).toDouble(), 2.0);
    EXPECT_EQ(Kisebb(QStringLiteral("b"), QStringLiteral("a")).toString(), QStringLiteral("a"));
    EXPECT_EQ(Kisebb(QStringLiteral("10"), QStringLiteral("9")).toString(), QStringLiteral("10"));
    const QVariant a = 3, b = 3.0;
    // 3 and 3.0 tie, so the result is the second argument, the double.
    EXPECT_EQ(Kisebb(a, b).typeId(), QMetaType::Double);
}

TEST(SqlDatum, DateIsYearMonthDayWhateverTheShortFormat)
{
    const QDate d(2022, 1, 31);
    // German is a third short date format. None of the three shows in the output.
    for (const QLocale& l : {hungarian(), english(), QLocale(QLocale::German, QLocale::Germany)}) {
        LocaleScope scope(l);
        // The second argument chooses the time: 1 gives the start of the day, and 0 and 2 give its
        // last second. A time already in a QDateTime is dropped, so 13:05 becomes 23:59:59.
        EXPECT_EQ(SqlDatum(d, 1), QStringLiteral("2022.01.31 00:00:00")) << l.name().toStdString();
        EXPECT_EQ(SqlDatum(d, 0), QStringLiteral("2022.01.31 23:59:59"));
        EXPECT_EQ(SqlDatum(QDateTime(d, QTime(13, 5)), 2), QStringLiteral("2022.01.31 23:59:59"));
    }
}

TEST(SqlDatum, TextEmptyAndOtherValues)
{
    LocaleScope hu(hungarian());
    // A date given as text is read as well, and any time in the text is dropped.
    EXPECT_EQ(SqlDatum(QStringLiteral("2022.01.31"), 1), QStringLiteral("2022.01.31 00:00:00"));
    EXPECT_EQ(SqlDatum(QStringLiteral("2022.01.31 12:30"), 1), QStringLiteral("2022.01.31 00:00:00"));
    // Typed with the locale's separator, dot and blank.
    EXPECT_EQ(SqlDatum(QStringLiteral("2022. 01. 31."), 1), QStringLiteral("2022.01.31 00:00:00"));
    // A null variant, a null date, a null string and a value that is no date, such as 5, each give
    // an empty string.
    EXPECT_EQ(SqlDatum(QVariant(), 1), QString());
    EXPECT_EQ(SqlDatum(QVariant(QMetaType::fromType<QDate>()), 1), QString());
    EXPECT_EQ(SqlDatum(QString(), 1), QString());
    EXPECT_EQ(SqlDatum(5, 1), QString());
}
