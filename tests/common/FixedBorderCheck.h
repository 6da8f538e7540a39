#pragma once

#include "platform/ui/FixedBorder.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace testui {

// A shown window is a fixed-border dialog: the close button only, and one
// size, the one it is shown at.
inline void expectFixedBorder(const QWidget* w)
{
    ASSERT_NE(w, nullptr);
    const std::string name = w->objectName().toStdString();
    EXPECT_TRUE(w->isVisible()) << name;
    EXPECT_EQ(w->windowFlags(), ui::fixedBorderFlags()) << name;
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << name;
    EXPECT_EQ(w->size(), w->minimumSize()) << name;
}

// The same, and no minimise button either (the window manager's part is
// checked at a real window).
inline void expectFixedBorderWithoutMinimise(const QWidget* w)
{
    expectFixedBorder(w);
    EXPECT_TRUE(ui::isWithoutMinimise(w)) << (w ? w->objectName().toStdString() : std::string());
}

} // namespace testui
