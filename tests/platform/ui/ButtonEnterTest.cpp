// Enter on a focused push button clicks it, in any window, after the key
// preview of the form.

#include "platform/ui/ButtonEnter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A key preview as a form installs it: an application filter installed
// after the application was made, taking Enter when told to.
class Preview : public QObject {
public:
    explicit Preview(QStringList& log) : log_(log) { qApp->installEventFilter(this); }
    bool takesEnter = false;

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent*>(ev)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return false;
        log_ << QStringLiteral("preview");
        return takesEnter;
    }

private:
    QStringList& log_;
};

TEST(ButtonEnter, EnterWithoutModifiersClicksAPushButtonOnly)
{
    ui::installButtonEnter();   // already there: nothing changes
    QWidget w;
    auto* b = new QPushButton(QStringLiteral("Indítás"), &w);
    auto* cb = new QCheckBox(QStringLiteral("Összevont"), &w);
    auto* rb = new QRadioButton(QStringLiteral("Normál"), &w);
    cb->move(0, 40);
    rb->move(0, 80);
    w.show();
    int clicks = 0;
    QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int clicks;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, 1},
        {Qt::Key_Return, Qt::ShiftModifier, 0},
        {Qt::Key_Return, Qt::ControlModifier, 0},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::AltModifier, 0},
        {Qt::Key_Space, Qt::NoModifier, 1},
    };
    for (const Case& c : cases) {
        clicks = 0;
        QTest::keyClick(b, c.key, c.mods);
        EXPECT_EQ(clicks, c.clicks) << c.key << " " << int(c.mods);
    }
    // A held key's repeats click nothing.
    clicks = 0;
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(b, &repeat);
    EXPECT_EQ(clicks, 0);

    for (QAbstractButton* other : std::initializer_list<QAbstractButton*>{cb, rb}) {
        QTest::keyClick(other, Qt::Key_Return);
        QTest::keyClick(other, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_FALSE(other->isChecked()) << other->text().toStdString();
    }
}

TEST(ButtonEnter, TheKeyPreviewSeesEnterFirstAndMayKeepIt)
{
    QDialog d;   // a dialog's own default-button handling clicks no second time
    auto* b = new QPushButton(QStringLiteral("Rendben"), &d);
    d.show();
    QStringList log;
    QObject::connect(b, &QPushButton::clicked, [&] { log << QStringLiteral("click"); });
    Preview preview(log);
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(log, (QStringList{"preview", "click"}));
    log.clear();
    preview.takesEnter = true;
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(log, QStringList{"preview"});
}

} // namespace
