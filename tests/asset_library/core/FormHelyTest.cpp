/*
 * Tests the saving and restoring of a form's place and size through the settings store.
 * FormHelyMentes writes Left, Top, Width and Height in twips, plus State, under a section built
 * from the form's object name and caption. FormHelyVisszaallitas reads those values back onto a
 * fresh form. The fixture removes both sections the tests use before each test, so nothing from an
 * earlier run decides where a form opens. The cases cover a normal round trip, maximised or
 * minimised forms, a missing section, a zero width, a decimal comma, and places that are off every
 * screen or have the title bar above the screen.
 */
#include "asset_library/ModVidroldll.h"

#include "platform/settings/Settings.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace ModVidroldll;

namespace {

// The application name every settings call here goes through; both sections the tests use live
// under it.
const QString kApp = QStringLiteral("Vidroldllproj");

// A form of its designed size, named and captioned as the library's are.
std::unique_ptr<QDialog> form(const QString& caption = QStringLiteral("Vidrol eszköz karton"))
{
    // Every form gets the same object name and a 400x300 designed size; the restore tests expect
    // this size whenever nothing usable is saved.
    auto f = std::make_unique<QDialog>();
    f->setObjectName(QStringLiteral("Dalvkarton"));
    f->setWindowTitle(caption);
    f->resize(400, 300);
    return f;
}

// The section key is the object name, a semicolon and the caption, matching what form() sets, so a
// form with another caption reads another section.
QString sectionOf(const QString& caption = QStringLiteral("Vidrol eszköz karton"))
{
    return QStringLiteral("Dalvkarton;") + caption;
}

class FormHelyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings::remove(kApp, sectionOf());
        settings::remove(kApp, sectionOf(QStringLiteral("Másik felirat")));
    }
};

} // namespace

TEST_F(FormHelyTest, SavedPlaceAndSizeComeBack)
{
    {
        // The inner scope destroys the saved form before the restore, so the restored values can
        // only come from the settings store.
        auto f = form();
        f->move(120, 90);
        f->resize(500, 320);
        FormHelyMentes(f.get());
    }
    const QString sec = sectionOf();
    // Values are kept in twips, so the expected number is the pixel value converted with the same
    // ui routine.
    EXPECT_EQ(settings::get(kApp, sec, QStringLiteral("Left")).toDouble(), ui::pixelsToTwipsX(120));
    EXPECT_EQ(settings::get(kApp, sec, QStringLiteral("Width")).toDouble(), ui::pixelsToTwipsX(500));
    EXPECT_EQ(settings::get(kApp, sec, QStringLiteral("State")), QStringLiteral("0"));

    auto g = form();
    FormHelyVisszaallitas(g.get());
    EXPECT_EQ(g->pos(), QPoint(120, 90));
    EXPECT_EQ(g->size(), QSize(500, 320));
    EXPECT_EQ(g->windowState(), Qt::WindowNoState);
}

TEST_F(FormHelyTest, MaximisedOrMinimisedFormSavesNothing)
{
    {
        auto f = form();
        f->move(50, 40);
        FormHelyMentes(f.get());
    }
    // Saves made while maximised and then minimised must both leave the 50,40 place from the first
    // save in the store.
    for (Qt::WindowState st : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        auto f = form();
        f->move(300, 200);
        f->setWindowState(st);
        FormHelyMentes(f.get());
    }
    auto g = form();
    FormHelyVisszaallitas(g.get());
    EXPECT_EQ(g->pos(), QPoint(50, 40)) << "the last normal-state place stays";
}

TEST_F(FormHelyTest, NeverSavedOrOtherCaptionOpensTopLeftInDesignedSize)
{
    {
        auto f = form();
        f->move(200, 150);
        FormHelyMentes(f.get());
    }
    // The other caption reads an empty section: the place set by move is overridden with 0,0 and
    // the designed size stays.
    auto g = form(QStringLiteral("Másik felirat"));
    g->move(77, 66);
    FormHelyVisszaallitas(g.get());
    EXPECT_EQ(g->pos(), QPoint(0, 0));
    EXPECT_EQ(g->size(), QSize(400, 300));
}

TEST_F(FormHelyTest, ZeroOrMissingSizeKeepsTheDesignedSizeButMoves)
{
    const QString sec = sectionOf();
    // Only Left, Top and a zero Width are written and Height is absent, so the form moves to 60,30
    // but keeps 400x300.
    settings::save(kApp, sec, QStringLiteral("Left"), QString::number(ui::pixelsToTwipsX(60)));
    settings::save(kApp, sec, QStringLiteral("Top"), QString::number(ui::pixelsToTwipsY(30)));
    settings::save(kApp, sec, QStringLiteral("Width"), QStringLiteral("0"));
    auto g = form();
    FormHelyVisszaallitas(g.get());
    EXPECT_EQ(g->pos(), QPoint(60, 30));
    EXPECT_EQ(g->size(), QSize(400, 300));
}

TEST_F(FormHelyTest, DecimalCommaReadsAsTheWholePart)
{
    const QString sec = sectionOf();
    const double twips = ui::pixelsToTwipsX(100);
    // The stored text is the twips number with ",5" appended; the restore must take only the whole
    // part, which converts back to x 100.
    settings::save(kApp, sec, QStringLiteral("Left"), QString::number(twips) + QStringLiteral(",5"));
    settings::save(kApp, sec, QStringLiteral("Top"), QStringLiteral("0"));
    auto g = form();
    FormHelyVisszaallitas(g.get());
    EXPECT_EQ(g->x(), 100);
}

TEST_F(FormHelyTest, PlaceOffEveryScreenMovesToThePrimaryScreen)
{
    // The fallback place is the top-left corner of the primary screen's available area, excluding
    // panels and taskbars.
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    const QString sec = sectionOf();
    // Far to the right of everything, as after a second monitor was removed.
    settings::save(kApp, sec, QStringLiteral("Left"), QString::number(ui::pixelsToTwipsX(primary.right() + 3000)));
    settings::save(kApp, sec, QStringLiteral("Top"), QString::number(ui::pixelsToTwipsY(200)));
    settings::save(kApp, sec, QStringLiteral("Width"), QString::number(ui::pixelsToTwipsX(500)));
    settings::save(kApp, sec, QStringLiteral("Height"), QString::number(ui::pixelsToTwipsY(300)));
    auto g = form();
    FormHelyVisszaallitas(g.get());
    EXPECT_EQ(g->pos(), primary.topLeft());
    EXPECT_EQ(g->size(), QSize(500, 300)) << "the size is kept";

    // Above the screen, only a sliver of the bottom edge visible.
    settings::save(kApp, sec, QStringLiteral("Top"), QString::number(ui::pixelsToTwipsY(primary.top() - 295)));
    settings::save(kApp, sec, QStringLiteral("Left"), QString::number(ui::pixelsToTwipsX(10)));
    auto h = form();
    FormHelyVisszaallitas(h.get());
    EXPECT_EQ(h->pos(), primary.topLeft());
}

// A saved place above the screen, as a frame drawn at -1,-20 saves it:
// the title bar comes back onto the screen, the rest of the place stands.
TEST_F(FormHelyTest, ATitleBarOffTheScreenComesBackOntoIt)
{
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    const QString sec = sectionOf();
    // These are raw twips, not converted pixels; with both values negative the form lands on the
    // primary screen's top-left corner.
    settings::save(kApp, sec, QStringLiteral("Top"), QStringLiteral("-300"));
    settings::save(kApp, sec, QStringLiteral("Left"), QStringLiteral("-15"));
    auto g = form();
    FormHelyVisszaallitas(g.get());
    EXPECT_EQ(g->pos(), primary.topLeft());
    // The title bar is 20 pixels above the area and the left edge is 70 pixels in: only the top is
    // pulled down, giving topLeft plus 70,0.
    settings::save(kApp, sec, QStringLiteral("Top"), QString::number(ui::pixelsToTwipsY(primary.top() - 20)));
    settings::save(kApp, sec, QStringLiteral("Left"), QString::number(ui::pixelsToTwipsX(primary.left() + 70)));
    auto h = form();
    FormHelyVisszaallitas(h.get());
    EXPECT_EQ(h->pos(), primary.topLeft() + QPoint(70, 0));
}
