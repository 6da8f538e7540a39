/*
 * Checks the window flags from ui::fixedBorderFlags and what ui::setFixedBorder does to real
 * dialogs. The flags must ask for a dialog with a title and a close button and no other title-bar
 * buttons. A dialog given them keeps its shown size when resize() is called, whether its size came
 * from a layout, from resize() or from a fixed-size layout that grows later. A dialog that is
 * already visible stays visible. testui::expectFixedBorder does the per-window check after show(),
 * and the message-box case reads the box from a zero-delay timer because ui::error does not return
 * until the box closes.
 */
#include "platform/ui/FixedBorder.h"

#include "BoxGuard.h"
#include "FixedBorderCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(FixedBorder, TheCloseButtonOnly)
{
    const Qt::WindowFlags f = ui::fixedBorderFlags();
    // Masking with Qt::WindowType_Mask separates the window type from the hint bits, so the check
    // holds whatever hints sit beside Qt::Dialog.
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(f & Qt::CustomizeWindowHint);   // nothing added by the platform
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    // Each unwanted hint is checked on its own, and the streamed int shows which one was found.
    for (Qt::WindowType none : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                Qt::WindowContextHelpButtonHint, Qt::WindowFullscreenButtonHint})
        EXPECT_FALSE(f & none) << int(none);
}

TEST(FixedBorder, AWindowKeepsTheSizeItIsShownAt)
{
    QWidget gazda;
    // Sized by its layout, as shown.
    QDialog dialog(&gazda);
    auto* l = new QVBoxLayout(&dialog);
    l->addWidget(new QLabel(QStringLiteral("Adatbázis neve:")));
    l->addWidget(new QLineEdit);
    ui::setFixedBorder(&dialog);
    EXPECT_EQ(dialog.parentWidget(), &gazda);
    dialog.show();
    testui::expectFixedBorder(&dialog);
    const QSize meret = dialog.size();
    // A size 200 by 100 pixels larger is requested, and the window must stay at the size it was
    // shown at.
    dialog.resize(meret + QSize(200, 100));
    EXPECT_EQ(dialog.size(), meret);

    // At its design size.
    QDialog tervezett;
    tervezett.resize(420, 300);
    ui::setFixedBorder(&tervezett);
    // A second call must leave the same flags and size, so callers need not track whether a window
    // already has the border.
    ui::setFixedBorder(&tervezett);   // twice is once
    tervezett.show();
    testui::expectFixedBorder(&tervezett);
    EXPECT_EQ(tervezett.size(), QSize(420, 300));

    // A layout of fixed size keeps following what it holds.
    QDialog kovet;
    auto* k = new QVBoxLayout(&kovet);
    k->setSizeConstraint(QLayout::SetFixedSize);
    k->addWidget(new QLabel(QStringLiteral("Aktuális év:")));
    ui::setFixedBorder(&kovet);
    kovet.show();
    testui::expectFixedBorder(&kovet);
    const int magas = kovet.height();
    auto* uj = new QLabel(QStringLiteral("Utolsó mozgás:\nNincs"));
    k->addWidget(uj);
    uj->show();
    // activate() makes the SetFixedSize layout recompute now rather than on a later event, so the
    // taller height can be read without running the event loop.
    k->activate();
    EXPECT_GT(kovet.height(), magas);
    testui::expectFixedBorder(&kovet);

    // Given to a window already shown, it stays shown.
    QDialog lathato;
    lathato.show();
    ui::setFixedBorder(&lathato);
    // In Qt, changing the flags of a visible window hides it, so setFixedBorder has to show it
    // again.
    EXPECT_TRUE(lathato.isVisible());
    EXPECT_EQ(lathato.windowFlags(), ui::fixedBorderFlags());
}

TEST(FixedBorder, MessageBoxesHaveIt)
{
    const testui::BoxGuard guard;
    bool checked = false;
    // ui::error runs a modal loop and returns only when the box closes, so the check is queued to
    // fire inside that loop; clicking Ok ends the loop, and checked proves the timer ran.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        testui::expectFixedBorder(box);
        checked = true;
        box->button(QMessageBox::Ok)->click();
    });
    ui::error(QStringLiteral("Már van ilyen nevű adatbázis!"));
    EXPECT_TRUE(checked);
}

} // namespace
