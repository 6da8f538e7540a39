#pragma once

#include <QString>

#include <functional>
#include <optional>

class QContextMenuEvent;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;

// A paste into a line edit that takes it by its own rules: the owner calls
// these from its event handlers in place of the line edit's own paste, on
// every route (the paste keys, the context menu's entry, the middle button
// on X11), and hands the text to its rule.
namespace ui {

// The text a paste key asks for (Ctrl+V, Shift+Insert; Ctrl+Shift+Insert
// the X11 selection); nullopt for any other key.
std::optional<QString> pasteKeyText(const QKeyEvent* ev);

// The X11 selection that a release of the middle button pastes; nullopt for
// any other release, and where there is no selection.
std::optional<QString> middleButtonText(const QMouseEvent* ev);

// The line edit's standard context menu, its paste entry handing the
// clipboard's text to paste, and enabled only when the field takes a paste.
void showEditMenu(QLineEdit* edit, QContextMenuEvent* ev, bool takesPaste,
                  const std::function<void(const QString&)>& paste);

// A pasted text as one line: each line break ("\r\n", "\r", "\n") a blank.
QString pastedLine(const QString& text);

// Puts text in place of the selection, or at the cursor, as one undo step,
// as the line edit's own paste does.
void insertPasted(QLineEdit* edit, const QString& text);

} // namespace ui
