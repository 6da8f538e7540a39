/*
 * Checks the date readers: parseDate takes a year-first date with dot, dash or slash separators,
 * or the dotted short form, and refuses everything else; parseDateTime also accepts a time. dateOf
 * gives the day from text or from a QVariant. today() can be overridden by nested PinnedToday
 * scopes.
 */
#include "platform/ado/Dates.h"

#include <gtest/gtest.h>

TEST(Dates, ReadTheWaysDatesAreWritten)
{
    struct Case {
        const char* text;
        QDate date;   // invalid: refused
    } cases[] = {
        {"2022.01.31", QDate(2022, 1, 31)},
        {"2022-01-31", QDate(2022, 1, 31)},
        {"2022/01/31", QDate(2022, 1, 31)},
        {"2022. 01. 31.", QDate(2022, 1, 31)},   // the Hungarian short format
        {"2022.01.31.", QDate(2022, 1, 31)},
        {"2022.1.5", QDate(2022, 1, 5)},
        {" 2022.01.31 ", QDate(2022, 1, 31)},
        {"2022.02.30", QDate()},
        {"2022-02-30", QDate()},
        {"2022-0a-31", QDate()},
        {"2022.13.01", QDate()},
        {"2022.01-31", QDate()},   // mixed separators
        {"22.01.31", QDate()},
        {"2022.01.31x", QDate()},
        {"2022.01.31 10:00", QDate()},   // a moment is no date
        {"Nincs", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ado::parseDate(QString::fromUtf8(c.text)), c.date) << c.text;
}

TEST(Dates, ReadMomentsAndTheDayOfThem)
{
    struct Case {
        const char* text;
        QDateTime moment;
    } cases[] = {
        {"2022-01-31 10:20:30", QDateTime(QDate(2022, 1, 31), QTime(10, 20, 30))},
        {"2022-01-31T10:20:30.25", QDateTime(QDate(2022, 1, 31), QTime(10, 20, 30, 250))},
        {"2022-01-31 10:20:30.99999", QDateTime(QDate(2022, 1, 31), QTime(10, 20, 30, 999))},
        {"2022.01.31 23:59", QDateTime(QDate(2022, 1, 31), QTime(23, 59))},
        {"2022. 01. 31. 8:05", QDateTime(QDate(2022, 1, 31), QTime(8, 5))},
        {"2022.01.31", QDateTime(QDate(2022, 1, 31), QTime(0, 0))},
        {"2022.01.31 24:00", QDateTime()},
        {"2022.01.31 10", QDateTime()},
        {"2022.01.31 garbage", QDateTime()},
        {"10:20", QDateTime()},
    };
    for (const Case& c : cases) {
        // dateOf on the same text must equal the moment's date. So every refused text also gives
        // an invalid date, and a plain date reads as midnight.
        EXPECT_EQ(ado::parseDateTime(QString::fromUtf8(c.text)), c.moment) << c.text;
        EXPECT_EQ(ado::dateOf(QString::fromUtf8(c.text)), c.moment.date()) << c.text;
    }
    // A date-time variant gives its day whatever the hour, but an integer shaped like yyyymmdd is
    // not read as a date.
    EXPECT_EQ(ado::dateOf(QVariant(QDateTime(QDate(2022, 3, 1), QTime(23, 0)))), QDate(2022, 3, 1));
    EXPECT_EQ(ado::dateOf(QVariant(QDate(2022, 3, 1))), QDate(2022, 3, 1));
    EXPECT_FALSE(ado::dateOf(QVariant(20220301)).isValid());
    EXPECT_FALSE(ado::dateOf(QVariant()).isValid());
}

TEST(Dates, TodayCanBePinned)
{
    const QDate system = ado::today();
    {
        // Pins nest: the inner one wins while it lives, and the outer one returns when it is
        // destroyed.
        ado::PinnedToday pin(QDate(2031, 12, 31));
        EXPECT_EQ(ado::today(), QDate(2031, 12, 31));
        {
            ado::PinnedToday inner(QDate(2020, 2, 29));
            EXPECT_EQ(ado::today(), QDate(2020, 2, 29));
        }
        EXPECT_EQ(ado::today(), QDate(2031, 12, 31));
    }
    // Once both pins end, the system date returns; the next day is accepted too, in case midnight
    // passed during the test.
    EXPECT_TRUE(ado::today() == system || ado::today() == system.addDays(1));
}
