#pragma once

#include <Qt>

class QWidget;

namespace ui {

// The window flags of a dialog with a fixed border: a title bar with the
// close button only, no minimise, maximise or help button.
Qt::WindowFlags fixedBorderFlags();

// Makes a window a fixed-border dialog: it gets the flags above, and the
// size it is shown at (its design size, or the size its layout gives it)
// is the only size it has, so the window manager neither offers to resize
// or maximise it nor draws a resize handle. A layout of fixed size keeps
// following its contents. Call it before the window is shown.
void setFixedBorder(QWidget* window);

// Makes a fixed-border window one without a minimise button too. The stock
// openbox offers minimise on every window but a toolbar or a menu, whatever
// its Motif hints ask, and then draws the maximise button beside it. Under
// openbox the window is therefore announced as a toolbar first (the dialog
// type follows for other window managers) and activated when it is shown,
// as openbox gives such a window no focus of its own. Call it after
// setFixedBorder, before the window is shown.
void setWithoutMinimise(QWidget* window);

// True when the window was made one without a minimise button.
bool isWithoutMinimise(const QWidget* window);

} // namespace ui
