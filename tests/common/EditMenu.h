#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace testui {

// Opens the line edit's context menu and clicks the entry that reads as the
// line edit's own (its source text, as QLineEdit translates it). Returns
// false, the menu closed unused, when the entry is disabled.
inline bool editMenuEntry(QLineEdit* edit, const char* entry)
{
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(edit, &e);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr);
    if (!menu)
        return false;
    QAction* a = nullptr;
    for (QAction* x : menu->actions())
        if (x->text().section(u'\t', 0, 0) == QLineEdit::tr(entry))
            a = x;
    EXPECT_NE(a, nullptr) << entry;
    const bool enabled = a && a->isEnabled();
    if (enabled)
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    else
        menu->close();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000));
    // The offscreen platform gives the activation back to no window when a
    // popup closes.
    QApplication::setActiveWindow(edit->window());
    EXPECT_TRUE(QTest::qWaitForWindowActive(edit->window()));
    return enabled;
}

} // namespace testui
