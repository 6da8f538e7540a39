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

} // namespace ui
