#pragma once

#include <QString>

#include <functional>
#include <optional>

class QContextMenuEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;

// A paste into a line edit that takes it by its own rules: the owner calls
// these from its event handlers in place of the line edit's own paste, on
// every route (the paste keys, the context menu's entry, the middle button
// on X11, a drop), and hands the text to its rule.
namespace ui {

// The text a paste key asks for (Ctrl+V, Shift+Insert; Ctrl+Shift+Insert
// the X11 selection); nullopt for any other key.
std::optional<QString> pasteKeyText(const QKeyEvent* ev);

// The X11 selection that a release of the middle button pastes; nullopt for
// any other release, and where there is no selection.
std::optional<QString> middleButtonText(const QMouseEvent* ev);

// The line edit's standard context menu. Its paste entry hands the
// clipboard's text to paste; where the field takes no typing, every entry
// that would change the text (undo, redo, cut, paste, delete, a control
// character) is disabled, as its keys are refused. Copy and select all
// stay as they are.
void showEditMenu(QLineEdit* edit, QContextMenuEvent* ev, bool typable,
                  const std::function<void(const QString&)>& paste);

// A drag entering or moving over the line edit: false, the drag refused
// here, when it carries no text or the field takes no typing; true when
// the owner lets the line edit show where the text would go.
bool takesDrag(const QLineEdit* edit, QDragMoveEvent* ev, bool typable);

// A drop taken as a paste where it falls: the cursor put there, the drop
// accepted as a copy (its source keeps the text); the text for the owner's
// paste rule. nullopt, the drop refused, as takesDrag refuses. The focus
// stays where it is.
std::optional<QString> droppedText(QLineEdit* edit, QDropEvent* ev, bool typable);

// A pasted text as one line: each line break ("\r\n", "\r", "\n") a blank.
QString pastedLine(const QString& text);

// A pasted text read as a number, as a spreadsheet or a document copies
// one: blanks around it, a trailing "Ft", and the blanks between groups of
// three digits (plain, non-breaking, narrow or thin) left out. The sign,
// the digits and one decimal character ("," or ".") as they came, for the
// field to take by its own rules; nullopt for a text that is no number
// ("12a", "1.234,5", "12 34", "").
std::optional<QString> pastedNumber(const QString& text);

// A pasted text that names a date (as ado::dateOf reads one: "2026.03.15",
// "2026-03-15", "2026. 03. 15.", also with a time after it) as the date
// fields write it, "2026.03.15"; a null text for anything else.
QString pastedDate(const QString& text);

// Puts text in place of the selection, or at the cursor, as one undo step,
// as the line edit's own paste does.
void insertPasted(QLineEdit* edit, const QString& text);

} // namespace ui
