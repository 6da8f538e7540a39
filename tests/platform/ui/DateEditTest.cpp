// The date picker typed with real keys, as the operator types a date:
// after Tab, after a click, after the date was set while the window was
// away, as the field shows it.

#include "platform/ui/DateEdit.h"

#include "EditMenu.h"
#include "platform/ado/Dates.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// How the cursor came to stand in "2025.12.31" before the date is typed.
enum class Way {
    Tab,
    Backtab,
    ClickYear,      // a click from another field, on each part of the date
    ClickDot,
    ClickMonth,
    ClickDay,
    ClickEnd,
    SecondClick,    // a click into the field that has the focus
    ThirdClick,
    DoubleClick,
    ClickAfterTyping,
    SetByCode,      // the date set while the field has the focus (a run's new proposal)
    SetWhileAway,   // set while a box of another window had the focus, then back
};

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

    // A point of the field whose click puts the cursor before character i.
    QPoint at(int i) const
    {
        int first = -1, last = -1;
        for (int x = 0; x < datum->width(); ++x)
            if (datum->cursorPositionAt(QPoint(x, datum->height() / 2)) == i) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_GE(first, 0) << "no point for position " << i;
        return QPoint((first + last) / 2, datum->height() / 2);
    }

    void click(int i) { QTest::mouseClick(datum, Qt::LeftButton, {}, at(i)); }

    void bring(Way way)
    {
        switch (way) {
        case Way::Tab:
            elotte->setFocus();
            QTest::keyClick(elotte, Qt::Key_Tab);
            break;
        case Way::Backtab:
            utana->setFocus();
            QTest::keyClick(utana, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Way::ClickYear:
        case Way::ClickDot:
        case Way::ClickMonth:
        case Way::ClickDay:
        case Way::ClickEnd:
            elotte->setFocus();
            click(way == Way::ClickYear ? 2 : way == Way::ClickDot ? 4 : way == Way::ClickMonth ? 6
                  : way == Way::ClickDay ? 9 : 10);
            break;
        case Way::SecondClick:
        case Way::ThirdClick:
            elotte->setFocus();
            click(2);
            click(9);
            if (way == Way::ThirdClick)
                click(6);
            break;
        case Way::DoubleClick:
            elotte->setFocus();
            click(2);
            QTest::mouseDClick(datum, Qt::LeftButton, {}, at(6));
            break;
        case Way::ClickAfterTyping:
            be(false);
            QTest::keyClicks(datum, QStringLiteral("2025.12.3"));
            click(6);
            break;
        case Way::SetByCode:
            be(false);
            QTest::keyClick(datum, Qt::Key_End);
            datum->setDate(QDate(2025, 12, 31));
            break;
        case Way::SetWhileAway: {
            be(false);
            QTest::keyClick(datum, Qt::Key_End);
            QWidget doboz;
            doboz.show();
            QApplication::setActiveWindow(&doboz);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&doboz));
            datum->setDate(QDate(2025, 12, 31));
            doboz.hide();
            QApplication::setActiveWindow(&ablak);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&ablak));
            break;
        }
        }
    }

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
        }
    }
}

// A text that reads as no date stays as typed, never made another date;
// digits and dots are never dropped.
TEST_F(DateEditTest, AnUnreadableDateStaysAsTyped)
{
    for (const char* typed : {"2026.13.45", "2026.02.30", "2026.01", "2026", "20261.01.31", "2026..1.31"}) {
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

// The first key after the focus or a click replaces the whole date,
// wherever the cursor stands.
TEST_F(DateEditTest, TheFirstKeyTypedReplacesTheDate)
{
    const std::pair<Way, const char*> ways[] = {
        {Way::Tab, "Tab"},
        {Way::Backtab, "Shift+Tab"},
        {Way::ClickYear, "click on the year"},
        {Way::ClickDot, "click on a dot"},
        {Way::ClickMonth, "click on the month"},
        {Way::ClickDay, "click on the day"},
        {Way::ClickEnd, "click after the end"},
        {Way::SecondClick, "second click"},
        {Way::ThirdClick, "third click"},
        {Way::DoubleClick, "double click"},
        {Way::ClickAfterTyping, "click after typing"},
        {Way::SetByCode, "set by code"},
        {Way::SetWhileAway, "set while away"},
    };
    for (const auto& [way, name] : ways) {
        for (const char* typed : {"2026.08.31", "2026.8.31", "1999.1.1"}) {
            SCOPED_TRACE(std::string(name) + ", " + typed);
            datum->setDate(QDate(2025, 12, 31));
            bring(way);
            ASSERT_TRUE(datum->hasFocus());
            EXPECT_EQ(datum->selectedText(), shown());
            QTest::keyClicks(datum, QString::fromLatin1(typed));
            EXPECT_EQ(shown(), QString::fromLatin1(typed));
            QTest::keyClick(datum, Qt::Key_Tab);
            EXPECT_EQ(datum->date(), ado::parseDate(QString::fromLatin1(typed)));
        }
    }
}

// The editing keys work in place, from the cursor the click put there (or
// the end); once editing, typed digits go in where the cursor stands, so a
// date typed in the middle shows and reads as none.
TEST_F(DateEditTest, EditingKeysWorkInPlace)
{
    struct Case {
        const char* what;
        int click;   // -1: Tab into the field
        QList<int> keys;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"Tab, Backspace", -1, {Qt::Key_Backspace}, "0", "2025.12.30"},
        {"Tab, Home, Delete", -1, {Qt::Key_Home, Qt::Key_Delete}, "3", "3025.12.31"},
        {"Tab, End, Left, Backspace", -1, {Qt::Key_End, Qt::Key_Left, Qt::Key_Backspace}, "2", "2025.12.21"},
        {"Tab, Left", -1, {Qt::Key_Left}, "0", "2025.12.301"},
        {"Tab, Right", -1, {Qt::Key_Right}, "", "2025.12.31"},
        {"click after the month, Backspace", 7, {Qt::Key_Backspace, Qt::Key_Backspace}, "01", "2025.01.31"},
        {"click on the month, Delete", 5, {Qt::Key_Delete}, "0", "2025.02.31"},
        {"click on the year, Left", 2, {Qt::Key_Left, Qt::Key_Delete}, "1", "2125.12.31"},
        {"click on the day, Right", 8, {Qt::Key_Right, Qt::Key_Backspace}, "0", "2025.12.01"},
        {"Home, then a whole date", -1, {Qt::Key_Home}, "2026.08.31", "2026.08.312025.12.31"},
        {"click on the day, Left, then a whole date", 9, {Qt::Key_Left}, "2026.08.31", "2025.12.2026.08.3131"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        datum->setDate(QDate(2025, 12, 31));
        elotte->setFocus();
        if (k.click < 0)
            QTest::keyClick(elotte, Qt::Key_Tab);
        else
            click(k.click);
        ASSERT_TRUE(datum->hasFocus());
        for (int key : k.keys)
            QTest::keyClick(datum, Qt::Key(key));
        QTest::keyClicks(datum, QString::fromLatin1(k.typed));
        EXPECT_EQ(shown(), QString::fromLatin1(k.shown));
        EXPECT_EQ(datum->date(), ado::parseDate(QString::fromLatin1(k.shown)));
    }
}

// A drag that selects part of the date is an ordinary selection.
TEST_F(DateEditTest, ADraggedSelectionIsTypedOver)
{
    be(false);
    QTest::mousePress(datum, Qt::LeftButton, {}, at(5));
    QMouseEvent move(QEvent::MouseMove, QPointF(at(7)), datum->mapToGlobal(QPointF(at(7))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(datum, &move);
    QTest::mouseRelease(datum, Qt::LeftButton, {}, at(7));
    ASSERT_EQ(datum->selectedText(), QStringLiteral("12"));
    QTest::keyClicks(datum, QStringLiteral("06"));
    EXPECT_EQ(shown(), QStringLiteral("2025.06.31"));
}

// A paste that names a date, in any of its usual forms, puts that date in
// place of the text, as yyyy.mm.dd; any other is typed as the date is: its
// digits and dots, in place of the whole date where a key would replace
// it, else at the cursor; by the keys and by the menu's entry alike. A
// paste of neither changes nothing.
TEST_F(DateEditTest, APasteIsTypedAsTheDate)
{
    struct Case {
        const char* what;
        bool end;   // End pressed after Tab: the paste goes to the cursor
        QString clip;
        const char* shown;
    };
    const Case cases[] = {
        {"a date copied with its line break", false, "2026.01.31\n", "2026.01.31"},
        {"a spreadsheet's cell", false, " 2026.1.5\t\r\n", "2026.01.05"},
        {"a date with its day's name", false, "2026.02.03. kedd", "2026.02.03."},
        {"ISO", false, "2026-03-15", "2026.03.15"},
        {"ISO at the cursor", true, "2026-03-15", "2026.03.15"},
        {"with its time", true, "2026.03.15 14:30", "2026.03.15"},
        {"ISO with its time", false, "2026-03-15T14:30:05", "2026.03.15"},
        {"the short Hungarian form", false, "2026. 03. 15.", "2026.03.15"},
        {"at the cursor", true, "1", "2025.12.311"},
        {"no digit nor dot", false, "január", "2025.12.31"},
    };
    enum Route { CtrlV, ShiftInsert, Menu };
    for (const Case& k : cases) {
        for (Route r : {CtrlV, ShiftInsert, Menu}) {
            SCOPED_TRACE(std::string(k.what) + (r == CtrlV ? ", Ctrl+V" : r == ShiftInsert ? ", Shift+Insert" : ", menu"));
            datum->setDate(QDate(2025, 12, 31));
            be(false);
            if (k.end)
                QTest::keyClick(datum, Qt::Key_End);
            QApplication::clipboard()->setText(k.clip);
            int edited = 0;
            const auto c = QObject::connect(datum, &QLineEdit::textEdited, [&] { ++edited; });
            if (r == CtrlV)
                QTest::keyClick(datum, Qt::Key_V, Qt::ControlModifier);
            else if (r == ShiftInsert)
                QTest::keyClick(datum, Qt::Key_Insert, Qt::ShiftModifier);
            else
                EXPECT_TRUE(testui::editMenuEntry(datum, "&Paste"));
            QObject::disconnect(c);
            EXPECT_EQ(shown(), QString::fromLatin1(k.shown));
            EXPECT_EQ(edited, shown() == u"2025.12.31" ? 0 : 1);
            ASSERT_TRUE(datum->hasFocus());
            // A date pasted was typed: the next key goes on from the cursor;
            // a paste of nothing left the date to be typed over.
            QTest::keyClicks(datum, QStringLiteral("9"));
            EXPECT_EQ(shown(), edited ? QString::fromLatin1(k.shown) + u'9' : QStringLiteral("9"));
        }
    }
}

// A drop from another program is a paste where it falls, taken as a copy;
// the focus stays where it was. A read-only field takes none.
TEST_F(DateEditTest, ADropIsAPasteWhereItFalls)
{
    struct Case {
        const char* what;
        int hely;
        QString ejtett;
        const char* shown;
    };
    const Case cases[] = {
        {"a date copied with its time", 3, "2026.03.15 14:30", "2026.03.15"},
        {"ISO", 10, "2026-03-15", "2026.03.15"},
        {"a digit where it falls", 10, "1", "2025.12.311"},
        {"a digit in the month", 6, "0", "2025.102.31"},
        {"no digit nor dot", 4, "január", "2025.12.31"},
    };
    for (const bool readOnly : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (readOnly ? ", read-only" : ""));
            datum->setReadOnly(readOnly);
            datum->setDate(QDate(2025, 12, 31));
            elotte->setFocus();
            ASSERT_TRUE(elotte->hasFocus());
            int edited = 0;
            const auto c = QObject::connect(datum, &QLineEdit::textEdited, [&] { ++edited; });
            const testui::Dropped d = testui::dropText(datum, at(k.hely), k.ejtett);
            QObject::disconnect(c);
            EXPECT_EQ(d.taken, !readOnly);
            if (!readOnly)
                EXPECT_EQ(d.action, Qt::CopyAction);
            EXPECT_EQ(shown(), QString::fromLatin1(readOnly ? "2025.12.31" : k.shown));
            EXPECT_EQ(edited, shown() == u"2025.12.31" ? 0 : 1);
            EXPECT_TRUE(elotte->hasFocus());
        }
    }
    datum->setReadOnly(false);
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
