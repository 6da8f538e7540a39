#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMimeData>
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

// The entries of the line edit's context menu by their source text
// ("&Undo", "Cu&t", ...), each with whether it is enabled; the menu is
// closed unused.
inline QMap<QString, bool> editMenuStates(QLineEdit* edit)
{
    QMap<QString, bool> states;
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(edit, &e);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr);
    if (!menu)
        return states;
    for (const char* entry : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
        for (QAction* x : menu->actions())
            if (x->text().section(u'\t', 0, 0) == QLineEdit::tr(entry))
                states[QString::fromLatin1(entry)] = x->isEnabled();
    menu->close();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000));
    QApplication::setActiveWindow(edit->window());
    EXPECT_TRUE(QTest::qWaitForWindowActive(edit->window()));
    return states;
}

// What became of a drop.
struct Dropped {
    bool entered = false;    // the drag's entry was taken
    bool taken = false;      // the drop was taken
    Qt::DropAction action = Qt::IgnoreAction;
};

// A text dragged in from another program over the widget and dropped at
// the point: the drag's entry, a move, the drop, as the platform sends
// them (nothing after an entry that was refused).
inline Dropped dropText(QWidget* w, QPoint at, const QString& text,
                        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QMimeData mime;
    mime.setText(text);
    Dropped r;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(w, &enter);
    r.entered = enter.isAccepted();
    if (!r.entered)
        return r;
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(w, &move);
    QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(w, &drop);
    r.taken = drop.isAccepted();
    r.action = drop.dropAction();
    return r;
}

// The point of a line edit where a drop puts the cursor at that place of
// its text.
inline QPoint textPoint(QLineEdit* edit, int position)
{
    const int y = edit->height() / 2;
    int x = 0;
    while (x < edit->width() && edit->cursorPositionAt(QPoint(x, y)) < position)
        ++x;
    return QPoint(x, y);
}

} // namespace testui
