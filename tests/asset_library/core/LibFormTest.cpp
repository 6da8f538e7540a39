#include "asset_library/LibForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Records what its key preview saw; takes F9.
class PreviewForm : public LibForm {
public:
    explicit PreviewForm(bool preview)
    {
        new QVBoxLayout(this);
        if (preview)
            enableKeyPreview();
    }
    struct Seen {
        QWidget* target;
        int key;
    };
    QList<Seen> seen;

protected:
    bool formKeyDown(QWidget* target, QKeyEvent* ev) override
    {
        seen.append({target, ev->key()});
        return ev->key() == Qt::Key_F9;
    }
};

class LibFormTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QList<QPointer<LibForm>> forms;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<LibForm*>(w))
                forms.append(f);
        for (const QPointer<LibForm>& f : forms)
            delete f.data();
    }
};

} // namespace

TEST_F(LibFormTest, KeyPreviewSeesEachKeyOnceAlsoForControlsMadeLater)
{
    auto* form = new PreviewForm(true);
    form->show();
    // Made after the preview was switched on.
    auto* edit = new QLineEdit(form);
    auto* plain = new QWidget(form);   // takes no key: it travels up to the form
    form->layout()->addWidget(edit);
    form->layout()->addWidget(plain);

    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(plain, Qt::Key_F2);
    QTest::keyClick(form, Qt::Key_F3);
    ASSERT_EQ(form->seen.size(), 3);
    EXPECT_EQ(form->seen[0].target, edit);
    EXPECT_EQ(form->seen[0].key, Qt::Key_A);
    EXPECT_EQ(form->seen[1].target, plain);
    EXPECT_EQ(form->seen[2].target, form);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));

    // A key the form takes never reaches the control.
    QTest::keyClick(edit, Qt::Key_F9);
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    ASSERT_EQ(form->seen.size(), 5);
    EXPECT_EQ(form->seen[3].key, Qt::Key_F9);
}

TEST_F(LibFormTest, KeyPreviewLeavesOtherWindowsAlone)
{
    auto* form = new PreviewForm(true);
    form->show();
    // A window of its own over the form (as a box or a search form is).
    auto* over = new QWidget(form, Qt::Window);
    auto* overEdit = new QLineEdit(over);
    over->show();
    auto* other = new PreviewForm(false);
    auto* otherEdit = new QLineEdit(other);

    QTest::keyClick(overEdit, Qt::Key_X);
    QTest::keyClick(otherEdit, Qt::Key_Y);
    EXPECT_TRUE(form->seen.isEmpty());
    EXPECT_EQ(overEdit->text(), QStringLiteral("x"));
}

TEST_F(LibFormTest, WithoutKeyHandlingEscAndEnterDoNothing)
{
    QPointer<PreviewForm> form = new PreviewForm(false);
    auto* ok = new QPushButton(QStringLiteral("Rendben"), form);
    ok->setDefault(true);
    form->layout()->addWidget(ok);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    QTest::keyClick(form, Qt::Key_Escape);
    QTest::keyClick(form, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(form->seen.isEmpty());
}

// A press whose release never came (a message box it opened took it) does
// not hide the next press made at the same address from the preview.
TEST_F(LibFormTest, APressWithoutItsReleaseHidesNoLaterKey)
{
    auto* form = new PreviewForm(true);
    auto* button = new QPushButton(QStringLiteral("Indít"), form);
    form->layout()->addWidget(button);
    form->show();

    for (const bool comesBack : {false, true}) {
        SCOPED_TRACE(comesBack ? "the form activated again" : "a later time stamp");
        form->seen.clear();
        std::optional<QKeyEvent> ev;   // one place for both presses
        ev.emplace(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        ev->setTimestamp(1000);
        QApplication::sendEvent(button, &*ev);
        if (comesBack) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(form, &activate);
        }
        ev.emplace(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        ev->setTimestamp(comesBack ? 1000 : 5000);
        QApplication::sendEvent(form, &*ev);
        ASSERT_EQ(form->seen.size(), 2);
        EXPECT_EQ(form->seen[1].target, form);
        EXPECT_EQ(form->seen[1].key, Qt::Key_Escape);
    }
}
