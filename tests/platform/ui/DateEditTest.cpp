// The date picker typed with real keys, as the operator types a date:
// after Tab or after a click, as the field shows it.

#include "platform/ui/DateEdit.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class DateEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* l = new QVBoxLayout(&ablak);
        elotte = new QLineEdit(&ablak);
        datum = new ui::DateEdit(&ablak);
        utana = new QLineEdit(&ablak);
        l->addWidget(elotte);
        l->addWidget(datum);
        l->addWidget(utana);
        datum->setDate(QDate(2025, 12, 31));
        ablak.show();
        QApplication::setActiveWindow(&ablak);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ablak));
    }

    // Into the field by Tab from the field before it, or by a click.
    void be(bool kattintas)
    {
        if (kattintas) {
            elotte->setFocus();
            QTest::mouseClick(datum, Qt::LeftButton, {}, QPoint(datum->width() / 3, datum->height() / 2));
        } else {
            elotte->setFocus();
            QTest::keyClick(elotte, Qt::Key_Tab);
        }
        ASSERT_TRUE(datum->hasFocus());
    }

    QString shown() const { return datum->text(); }

    QWidget ablak;
    QLineEdit* elotte = nullptr;
    ui::DateEdit* datum = nullptr;
    QLineEdit* utana = nullptr;
};

TEST_F(DateEditTest, TypedAsShownAfterTabOrClick)
{
    struct Case {
        const char* typed;
        QDate date;          // read while typed and after leaving
        const char* after;   // the text after leaving
    };
    const Case cases[] = {
        {"2026.01.31", QDate(2026, 1, 31), "2026.01.31"},
        {"2027.03.31", QDate(2027, 3, 31), "2027.03.31"},
        {"2026.1.31", QDate(2026, 1, 31), "2026.01.31"},
        {"2026.1.5", QDate(2026, 1, 5), "2026.01.05"},
        {"2026.12.1.", QDate(2026, 12, 1), "2026.12.01"},
        // What cannot become a date is dropped as typed.
        {"2026x.0a1.-31", QDate(2026, 1, 31), "2026.01.31"},
        {"20261.01.31", QDate(2026, 1, 31), "2026.01.31"},
    };
    for (bool kattintas : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(kattintas ? "click, " : "Tab, ") + k.typed);
            datum->setDate(QDate(2025, 12, 31));
            be(kattintas);
            QTest::keyClicks(datum, QString::fromLatin1(k.typed));
            EXPECT_EQ(datum->date(), k.date);
            QTest::keyClick(datum, Qt::Key_Tab);
            EXPECT_TRUE(utana->hasFocus());
            EXPECT_EQ(shown(), QString::fromLatin1(k.after));
            EXPECT_EQ(datum->date(), k.date);
            EXPECT_EQ(datum->date(), k.date);
        }
    }
}

// A text that reads as no date stays as typed, never made another date.
TEST_F(DateEditTest, AnUnreadableDateStaysAsTyped)
{
    for (const char* typed : {"2026.13.45", "2026.02.30", "2026.01", "2026"}) {
        SCOPED_TRACE(typed);
        datum->setDate(QDate(2025, 12, 31));
        be(false);
        QTest::keyClicks(datum, QString::fromLatin1(typed));
        QTest::keyClick(datum, Qt::Key_Tab);
        EXPECT_EQ(shown(), QString::fromLatin1(typed));
        EXPECT_FALSE(datum->date().isValid());
    }
}

// Editing within the text: Backspace, the cursor keys, a second click.
TEST_F(DateEditTest, EditedByCharacters)
{
    be(false);
    QTest::keyClicks(datum, QStringLiteral("2026.01.31"));
    QTest::keyClick(datum, Qt::Key_Backspace);
    QTest::keyClick(datum, Qt::Key_Backspace);
    QTest::keyClicks(datum, QStringLiteral("28"));
    EXPECT_EQ(datum->date(), QDate(2026, 1, 28));
    QTest::keyClick(datum, Qt::Key_Home);
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(datum, Qt::Key_Right);
    QTest::keyClick(datum, Qt::Key_Backspace);
    QTest::keyClicks(datum, QStringLiteral("2"));
    EXPECT_EQ(shown(), QStringLiteral("2026.02.28"));
    EXPECT_EQ(datum->date(), QDate(2026, 2, 28));
}

} // namespace

namespace {

// The calendar opens at the date shown; a day chosen in it is the date.
TEST_F(DateEditTest, TheCalendarSetsTheDate)
{
    be(false);
    QTest::keyClick(datum, Qt::Key_F4);
    auto* naptar = datum->findChild<QCalendarWidget*>();
    ASSERT_NE(naptar, nullptr);
    ASSERT_TRUE(naptar->isVisible());
    EXPECT_EQ(naptar->selectedDate(), QDate(2025, 12, 31));
    naptar->setSelectedDate(QDate(2026, 1, 15));
    QWidget* napok = naptar->findChild<QAbstractItemView*>();
    ASSERT_NE(napok, nullptr);
    QTest::keyClick(napok, Qt::Key_Return);
    EXPECT_FALSE(naptar->isVisible());
    EXPECT_EQ(datum->date(), QDate(2026, 1, 15));
    EXPECT_EQ(shown(), QStringLiteral("2026.01.15"));
}

} // namespace
