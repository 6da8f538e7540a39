/*
 * Covers the keyboard, geometry, cursor and activation helpers of ui. sendKeys parses its notation
 * with parseKeys and queues the strokes, so nothing happens until the event loop runs, and each
 * stroke goes to whichever widget has focus at that moment. The SendKeysTest fixture records what
 * each field received. The twips helpers convert using the primary screen's logical DPI,
 * titleBarOnScreen computes where a frame must move, BusyCursor nests override cursors, and
 * ActivationWatcher emits activated when its window is shown or returned to, but not when focus
 * comes back from a box marked with markAsMessageBox.
 */
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include "BoxGuard.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Remembers the keys it was given.
class KeyLog : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Every key press, recorded before QLineEdit handles it, so keys taken earlier by the focus
    // chain never appear here.
    QList<std::pair<int, Qt::KeyboardModifiers>> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        keys.append({e->key(), e->modifiers()});
        QLineEdit::keyPressEvent(e);
    }
};

class SendKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three fields added in order make the Tab chain run txtA, txtB, txtC.
        auto* l = new QVBoxLayout(&form);
        for (const char* n : {"txtA", "txtB", "txtC"}) {
            auto* e = new KeyLog(&form);
            e->setObjectName(QString::fromLatin1(n));
            l->addWidget(e);
            fields.append(e);
        }
        form.show();
        form.activateWindow();
        // Key events need an active window, so SetUp waits for activation and stops the test if it
        // never comes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        fields[0]->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), fields[0]);
    }
    void drain()
    {
        // A fixed number of passes lets queued strokes, and the focus moves they cause, be
        // delivered.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    QWidget form;
    QList<KeyLog*> fields;
};

TEST_F(SendKeysTest, TabAndShiftTabMoveTheFocusAfterTheCallerReturns)
{
    ui::sendKeys(QStringLiteral("{tab}"));
    EXPECT_EQ(QApplication::focusWidget(), fields[0]);   // nothing before the event loop runs
    drain();
    EXPECT_EQ(QApplication::focusWidget(), fields[1]);

    // Two Tabs from the second field pass the third and wrap round to the first; the key name
    // matches in either letter case.
    ui::sendKeys(QStringLiteral("{TAB}{tab}"));
    drain();
    EXPECT_EQ(QApplication::focusWidget(), fields[0]);   // wrapped round

    // Shift+Tab from the first field goes backwards, wrapping round to the last.
    ui::sendKeys(QStringLiteral("+{tab}"));
    drain();
    EXPECT_EQ(QApplication::focusWidget(), fields[2]);
}

TEST_F(SendKeysTest, EnterAndTextGoToTheWidgetFocusedAtDelivery)
{
    int returns = 0;
    QObject::connect(fields[1], &QLineEdit::returnPressed, [&] { ++returns; });
    // The first key moves the focus; the rest follow it.
    ui::sendKeys(QStringLiteral("{tab}Ár+a{enter}~{bs}"));
    // Still zero, because the strokes reach the field only once the event loop runs.
    EXPECT_EQ(returns, 0);
    drain();
    // Both {enter} and ~ are Return, so returnPressed fires twice.
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(fields[1]->text(), QStringLiteral("Ár"));   // "ÁrA", then one backspace
    // Six presses: Á, r, Shift+A, Return, Return and Backspace; the Tab went to the focus chain,
    // not to a field.
    ASSERT_EQ(fields[1]->keys.size(), 6);
    EXPECT_EQ(fields[1]->keys[2], std::make_pair(int(Qt::Key_A), Qt::KeyboardModifiers(Qt::ShiftModifier)));
    EXPECT_EQ(fields[1]->keys[3].first, Qt::Key_Return);
    EXPECT_TRUE(fields[0]->keys.isEmpty());   // Tab is taken by the focus chain
    EXPECT_TRUE(fields[2]->keys.isEmpty());
}

// Each case gives the first parsed stroke and the stroke count: a number inside braces repeats the
// key, parentheses after a modifier apply it to each letter, braces quote special characters, and
// an unknown name yields nothing.
TEST(SendKeysNotation, ParsesTheUsualNotation)
{
    struct Case {
        const char* keys;
        int key;
        Qt::KeyboardModifiers mods;
        int count;
    } cases[] = {
        {"{tab}", Qt::Key_Tab, Qt::NoModifier, 1},
        {"+{tab}", Qt::Key_Backtab, Qt::ShiftModifier, 1},
        {"{enter}", Qt::Key_Return, Qt::NoModifier, 1},
        {"~", Qt::Key_Return, Qt::NoModifier, 1},
        {"{esc}", Qt::Key_Escape, Qt::NoModifier, 1},
        {"{F5}", Qt::Key_F5, Qt::NoModifier, 1},
        {"{f12}", Qt::Key_F12, Qt::NoModifier, 1},
        {"{up}", Qt::Key_Up, Qt::NoModifier, 1},
        {"{down 3}", Qt::Key_Down, Qt::NoModifier, 3},
        {"{home}", Qt::Key_Home, Qt::NoModifier, 1},
        {"{end}", Qt::Key_End, Qt::NoModifier, 1},
        {"{del}", Qt::Key_Delete, Qt::NoModifier, 1},
        {"{bs}", Qt::Key_Backspace, Qt::NoModifier, 1},
        {"^a", Qt::Key_A, Qt::ControlModifier, 1},
        {"%{down}", Qt::Key_Down, Qt::AltModifier, 1},
        {"^+{end}", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {"{+}", Qt::Key_Plus, Qt::NoModifier, 1},
        {"{}}", Qt::Key_BraceRight, Qt::NoModifier, 1},
        {"+(ab)", Qt::Key_A, Qt::ShiftModifier, 2},
        {"{nincsilyen}", 0, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        const QList<ui::KeyStroke> s = ui::parseKeys(QString::fromLatin1(c.keys));
        ASSERT_EQ(s.size(), c.count) << c.keys;
        if (c.count) {
            EXPECT_EQ(s[0].key, c.key) << c.keys;
            EXPECT_EQ(s[0].modifiers, c.mods) << c.keys;
        }
    }
    // A modifier before a letter with no key of its own changes the text: Shift on é gives É,
    // whose key is that letter's Unicode value.
    const QList<ui::KeyStroke> text = ui::parseKeys(QStringLiteral("é+é"));
    ASSERT_EQ(text.size(), 2);
    EXPECT_EQ(text[0].text, QStringLiteral("é"));
    EXPECT_EQ(text[1].text, QStringLiteral("É"));
    EXPECT_EQ(text[1].key, int(QChar(u'É').unicode()));
}

TEST(Twips, ConvertWithTheScreensLogicalDpi)
{
    // 1440 twips make an inch, so 1440 twips convert to the DPI in pixels, rounded; the reverse
    // conversion starts from those rounded pixels, hence the scaled expectation.
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    EXPECT_EQ(ui::twipsToPixelsX(1440), qRound(dpi));
    EXPECT_DOUBLE_EQ(ui::pixelsToTwipsX(qRound(dpi)), 1440.0 * qRound(dpi) / dpi);
    EXPECT_DOUBLE_EQ(ui::twipsPerPixelX(), 1440.0 / dpi);
    QWidget parent;
    QWidget child(&parent);
    // The arguments are left, top, width and height in twips, so one inch from the left gives the
    // rounded DPI.
    ui::setGeometryTwips(&child, 1440, 720, 2880, 1440);
    EXPECT_EQ(child.geometry(), QRect(qRound(dpi), ui::twipsToPixelsY(720), ui::twipsToPixelsX(2880), ui::twipsToPixelsY(1440)));
}

// A window's frame is moved only as far as its title bar needs to lie on
// the available area.
TEST(WindowPlace, TheTitleBarComesOntoTheAvailableArea)
{
    const QRect area(0, 30, 1280, 994);   // a panel along the top
    struct Case {
        const char* what;
        QRect frame;
        int title;
        QPoint place;
    };
    // The area's bottom is 30 plus 994, or 1024. A frame at x 1000 and 800 wide would end at 1800,
    // past 1280, so it moves to 1280 minus 800, 480. A frame at y 1100 moves to 1024 minus its
    // 20-pixel bar, 1004; with no bar height known it moves to 1024.
    const Case cases[] = {
        {"on the area", QRect(100, 200, 800, 500), 20, QPoint(100, 200)},
        {"at its corner", QRect(0, 30, 800, 500), 20, QPoint(0, 30)},
        {"above it, the bar under the panel", QRect(-1, -20, 835, 505), 20, QPoint(0, 30)},
        {"left of it", QRect(-300, 200, 800, 500), 20, QPoint(0, 200)},
        {"out at the right", QRect(1000, 200, 800, 500), 20, QPoint(480, 200)},
        {"below it: the bar just inside", QRect(100, 1100, 800, 500), 20, QPoint(100, 1004)},
        {"lower part off: stays", QRect(100, 900, 800, 500), 20, QPoint(100, 900)},
        {"wider than the area: its left end", QRect(-50, 100, 1500, 500), 20, QPoint(0, 100)},
        {"bar not known yet", QRect(10, 1050, 800, 500), 0, QPoint(10, 1024)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ui::titleBarOnScreen(k.frame, k.title, area), k.place) << k.what;
}

TEST(BusyCursor, WaitPointerForTheGuardsLifetime)
{
    // The override cursor is application-wide, so the test must start and end with none set.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        ui::BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // The inner guard's end must not remove the outer guard's cursor.
            ui::BusyCursor inner;
        }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setWindowTitle(QStringLiteral("EcsSzamitas"));
        other.setWindowTitle(QStringLiteral("más ablak"));
        // The watcher is a child of form and is deleted with it; the spy counts the activated
        // signals.
        watcher = new ui::ActivationWatcher(&form);
        spy = std::make_unique<QSignalSpy>(watcher, &ui::ActivationWatcher::activated);
    }
    void activate(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Activation events can arrive after the window reports it is active, so a few passes let
        // them through before counting.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    QWidget form;
    QWidget other;
    ui::ActivationWatcher* watcher = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(ActivationTest, FirstShowAndReturnFromAnotherWindow)
{
    activate(form);
    EXPECT_EQ(spy->count(), 1);
    activate(other);
    EXPECT_EQ(spy->count(), 1);
    activate(form);
    // Only the first show and the return from other count; activating other emits nothing.
    EXPECT_EQ(spy->count(), 2);
}

TEST_F(ActivationTest, TheServicesOwnBoxDoesNotTriggerIt)
{
    activate(form);
    ASSERT_EQ(spy->count(), 1);
    // A stand-in for a box: marked as one of the service's own.
    QWidget box;
    // The mark is what lets the watcher ignore a return from this window.
    ui::markAsMessageBox(&box);
    activate(box);
    activate(form);
    EXPECT_EQ(spy->count(), 1);
    // A box shown from another window: coming back from that window counts.
    activate(other);
    activate(box);
    activate(form);
    // form was left for other before the box was activated, so coming back counts as a real
    // return.
    EXPECT_EQ(spy->count(), 2);
}

// An activation handler that shows an error box each time: the box's
// closing must not start it again.
TEST_F(ActivationTest, AHandlerShowingARealBoxDoesNotLoop)
{
    int boxes = 0;
    // The handler queues a click on the box's Ok and then waits in ui::error until the box closes.
    QObject::connect(watcher, &ui::ActivationWatcher::activated, [&] {
        ++boxes;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(ui::isMessageBox(box));
            box->button(QMessageBox::Ok)->click();
        });
        ui::error(QStringLiteral("Nincs kapcsolat az adatbázissal."), QStringLiteral("Hiba!"), &form);
        // Where the platform does not hand the activation back by itself.
        form.activateWindow();
    });
    const testui::BoxGuard guard;

    activate(form);
    // Every event runs until a round finds nothing left to do; a loop would
    // keep the rounds busy and show in the count. The bound only ends it.
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    // quiet counts consecutive rounds in which processEvents found nothing; three such rounds end
    // the loop.
    for (int quiet = 0, round = 0; quiet < 3 && round < 2000; ++round) {
        QCoreApplication::sendPostedEvents();
        quiet = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : quiet + 1;
    }
    // A single box means that closing it and reactivating form did not emit activated again.
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(form.isActiveWindow());
}

} // namespace
