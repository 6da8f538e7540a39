/*
 * Checks BillentyuKuldes, which turns a key notation into key events for the focused widget, in a
 * dialog of three line edits and a default OK button. KeyLog filters each line edit and records
 * every press and release with its target. The fixture puts the focus on the middle edit and
 * clears the log, so only the keys under test count. The tests cover that delivery waits for the
 * event loop, that Shift and Tab arrive as Backtab, that Enter reaches both the field and the
 * default button, and how each notation maps to keys. They also check that keys from ui::sendKeys
 * and BillentyuKuldes keep the order they were sent in.
 */
#include "asset_library/ModVidroldll.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using ModVidroldll::BillentyuKuldes;

namespace {

// Records the key presses and releases that reach a widget.
class KeyLog : public QObject {
public:
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
    };
    // keys and targets grow in step, so targets[i] is the widget that received keys[i].
    QList<Key> keys;
    QList<QWidget*> targets;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(ev);
            keys.append({ev->type(), k->key(), k->modifiers()});
            targets.append(qobject_cast<QWidget*>(obj));
        }
        // Returning false lets every event go on to the widget, so recording never changes what
        // the test sees.
        return false;
    }
};

class BillentyuKuldesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&dlg);
        for (int i = 0; i < 3; ++i) {
            edits[i] = new QLineEdit(&dlg);
            edits[i]->setObjectName(QStringLiteral("txt%1").arg(i));
            edits[i]->installEventFilter(&log);
            layout->addWidget(edits[i]);
        }
        ok = new QPushButton(QStringLiteral("OK"), &dlg);
        // As the default button it takes the Enter that the focused field does not consume, which
        // EnterReachesTheFocusedWidget relies on.
        ok->setDefault(true);
        layout->addWidget(ok);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        // Focus only lands on widgets of the active window, so the focus checks below need the
        // dialog to be active first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        edits[1]->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edits[1]);
        // Clearing here drops the events from setting up, so each test counts only its own keys.
        log.keys.clear();
        log.targets.clear();
    }
    QDialog dlg;
    QLineEdit* edits[3] = {};
    QPushButton* ok = nullptr;
    KeyLog log;
};

} // namespace

TEST_F(BillentyuKuldesTest, TabMovesTheFocusOnlyAfterTheEventLoopRuns)
{
    BillentyuKuldes(QStringLiteral("{tab}"));
    EXPECT_EQ(QApplication::focusWidget(), edits[1]) << "nothing happens before the caller returns";
    // The keys are queued, so they arrive only once the event loop runs.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edits[2]);
}

TEST_F(BillentyuKuldesTest, ShiftTabMovesBack)
{
    BillentyuKuldes(QStringLiteral("+{tab}"));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edits[0]);
    // Shift down and Backtab reach the field; the releases follow the focus.
    ASSERT_EQ(log.keys.size(), 4);
    EXPECT_EQ(log.keys[0].key, Qt::Key_Shift);
    // Shift plus Tab reaches the field as Key_Backtab with Shift held.
    EXPECT_EQ(log.keys[1].key, Qt::Key_Backtab);
    EXPECT_TRUE(log.keys[1].mods & Qt::ShiftModifier);
    EXPECT_EQ(log.targets[1], edits[1]);
    EXPECT_EQ(log.keys[3].type, QEvent::KeyRelease);
    EXPECT_EQ(log.keys[3].key, Qt::Key_Shift);
    // The Shift release goes to edits[0] because the Backtab moved the focus there.
    EXPECT_EQ(log.targets[3], edits[0]);
}

TEST_F(BillentyuKuldesTest, EnterReachesTheFocusedWidget)
{
    QSignalSpy returned(edits[1], &QLineEdit::returnPressed);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    BillentyuKuldes(QStringLiteral("{ENTER}"));
    QApplication::processEvents();
    EXPECT_EQ(returned.count(), 1);
    EXPECT_EQ(clicked.count(), 1) << "the dialog's default button takes the Enter the field leaves";
}

TEST_F(BillentyuKuldesTest, KeysSentPerNotation)
{
    struct C {
        const char* keys;
        QList<int> pressed;   // key presses in order
    };
    // Each case lists only the presses; the loop also requires one release for each press.
    const C cases[] = {
        {"{Right}", {Qt::Key_Right}},
        {"x{tab}", {Qt::Key_Tab}},            // a first character that is no modifier is dropped
        {"^{home}", {Qt::Key_Control, Qt::Key_Home}},
        {"{F5}", {}},                          // no such name: nothing
        {"{return}", {Qt::Key_Return}},
        {"", {}},
        {"AB1", {Qt::Key_A, Qt::Key_B, Qt::Key_1}},
    };
    for (const auto& c : cases) {
        // Resetting the focus and the log for each case keeps an earlier case's keys, such as a
        // tab that moved the focus, from counting.
        edits[1]->setFocus();
        QApplication::processEvents();
        log.keys.clear();
        BillentyuKuldes(QString::fromUtf8(c.keys));
        QApplication::processEvents();
        QList<int> pressed;
        int releases = 0;
        for (const auto& k : log.keys) {
            if (k.type == QEvent::KeyPress)
                pressed.append(k.key);
            else
                ++releases;
        }
        EXPECT_EQ(pressed, c.pressed) << c.keys;
        EXPECT_EQ(releases, pressed.size()) << c.keys;
    }
}

TEST_F(BillentyuKuldesTest, KeysOfBothSendersArriveInTheOrderSent)
{
    ui::sendKeys(QStringLiteral("ab"));
    BillentyuKuldes(QStringLiteral("C"));
    ui::sendKeys(QStringLiteral("d"));
    // Twenty rounds of the event loop give every queued key from both senders the chance to arrive
    // before the text is read.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // The expected text takes the "C" from BillentyuKuldes as a lowercase c, placed between the
    // keys of the two ui::sendKeys calls.
    EXPECT_EQ(edits[1]->text(), QStringLiteral("abcd"));
}
