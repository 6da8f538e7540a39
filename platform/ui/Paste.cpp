/*
 * Lets a QLineEdit subclass route every way text comes in (paste keys, middle-click selection, the
 * context menu, drag and drop) through its own paste handler. Other helpers turn pasted text into
 * a single line, a number or a date. The event helpers return the text to insert, or nullopt when
 * the event brings none, and refuse drags they do not take. The caller then inserts the text
 * through insertPasted, which makes the paste its own undo step. typable false turns off every way
 * of entering text.
 */
#include "Paste.h"

#include "platform/ado/Dates.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>

namespace ui {

namespace {

// A menu entry known by its connection to one of the line edit's own
// slots, whatever language the menu speaks; Qt makes it by name or by
// member, as its version goes. The connection is taken off.
template <typename Member>
bool takeConnection(QAction* a, QLineEdit* edit, const char* slot, Member member)
{
    // Tries the string-based connection first, then the pointer-to-member one; true when either
    // existed and was removed.
    return QObject::disconnect(a, SIGNAL(triggered()), edit, slot)
           || QObject::disconnect(a, &QAction::triggered, edit, member);
}

// Only copy drags carrying text are taken, and only into an editable field.
bool dropTaken(const QLineEdit* edit, const QDropEvent* ev, bool typable)
{
    return typable && !edit->isReadOnly() && ev->mimeData() && ev->mimeData()->hasText()
           && (ev->possibleActions() & Qt::CopyAction);
}

} // namespace

std::optional<QString> pasteKeyText(const QKeyEvent* ev)
{
    // Matches the platform's paste shortcuts. Ctrl+Shift+Insert reads the selection clipboard
    // where the platform has one, and every other paste key reads the clipboard.
    if (!ev->matches(QKeySequence::Paste))
        return std::nullopt;
    QClipboard* c = QGuiApplication::clipboard();
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    const bool selection =
        ev->key() == Qt::Key_Insert && (ev->modifiers() & both) == both && c->supportsSelection();
    return c->text(selection ? QClipboard::Selection : QClipboard::Clipboard);
}

std::optional<QString> middleButtonText(const QMouseEvent* ev)
{
    QClipboard* c = QGuiApplication::clipboard();
    // Only where the platform has a selection clipboard; elsewhere the event is left to the
    // caller.
    if (ev->button() != Qt::MiddleButton || !c->supportsSelection())
        return std::nullopt;
    return c->text(QClipboard::Selection);
}

void showEditMenu(QLineEdit* edit, QContextMenuEvent* ev, bool typable,
                  const std::function<void(const QString&)>& paste)
{
    // The menu deletes itself once closed, so showing it with popup instead of exec needs no
    // cleanup.
    QMenu* menu = edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // Copy and select all read the text only.
        if (takeConnection(a, edit, SLOT(copy()), &QLineEdit::copy)) {
            QObject::connect(a, &QAction::triggered, edit, &QLineEdit::copy);
            continue;
        }
        if (takeConnection(a, edit, SLOT(selectAll()), &QLineEdit::selectAll)) {
            QObject::connect(a, &QAction::triggered, edit, &QLineEdit::selectAll);
            continue;
        }
        // Paste now hands the clipboard text to the callback instead of calling the line edit's
        // own paste. Paste and every entry not matched above keep their place but are enabled only
        // when typable.
        if (takeConnection(a, edit, SLOT(paste()), &QLineEdit::paste))
            QObject::connect(a, &QAction::triggered, edit,
                             [paste] { paste(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
        a->setEnabled(a->isEnabled() && typable);
    }
    menu->popup(ev->globalPos());
}

bool takesDrag(const QLineEdit* edit, QDragMoveEvent* ev, bool typable)
{
    if (dropTaken(edit, ev, typable))
        return true;
    // Ignoring the event refuses the drag, so no drop is offered over the field.
    ev->ignore();
    return false;
}

std::optional<QString> droppedText(QLineEdit* edit, QDropEvent* ev, bool typable)
{
    if (!dropTaken(edit, ev, typable)) {
        ev->ignore();
        return std::nullopt;
    }
    // The text goes in at the pointer as a copy, so the source keeps its text.
    edit->deselect();
    edit->setCursorPosition(edit->cursorPositionAt(ev->position().toPoint()));
    ev->setDropAction(Qt::CopyAction);
    ev->accept();
    return ev->mimeData()->text();
}

// CRLF is replaced first so it becomes one space, not two.
QString pastedLine(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    return t;
}

// For example, " 1 234,50 Ft" loses "Ft" and becomes "1 234,50"; the integer part "1 234" becomes
// "1234", and the result is "1234,50" with the separator kept as given. "12 34" fails, because
// every group after the first must have three digits, and "," alone gives nullopt.
std::optional<QString> pastedNumber(const QString& text)
{
    QString t = pastedLine(text).trimmed();
    if (t.endsWith(QStringLiteral("Ft"), Qt::CaseInsensitive))
        t = t.chopped(2).trimmed();
    // Groups of three after the first: "1 234 567"; ungrouped digits as
    // they are.
    static const QRegularExpression szam(QStringLiteral(
        "^([+-]?)([0-9]{1,3}(?:[ \\x{00A0}\\x{2007}\\x{2009}\\x{202F}][0-9]{3})+|[0-9]*)(?:([,.])([0-9]*))?$"));
    const QRegularExpressionMatch m = szam.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString egesz = m.captured(2);
    egesz.removeIf([](QChar c) { return !c.isDigit(); });
    if (egesz.isEmpty() && m.capturedLength(4) == 0)
        return std::nullopt;
    return m.captured(1) + egesz + m.captured(3) + m.captured(4);
}

// An empty string when ado::dateOf reads no date; otherwise the date as year.month.day with zero
// padding.
QString pastedDate(const QString& text)
{
    const QDate d = ado::dateOf(pastedLine(text).trimmed());
    return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

// Closing the undo step before and after the insert makes the pasted text one undo step of its
// own. With text selected, the insert removes the selection itself, so the first close is skipped.
void insertPasted(QLineEdit* edit, const QString& text)
{
    // The line edit closes the undo step under way when its cursor moves,
    // its selection is removed or it is cleared (of nothing, when empty).
    const auto closeStep = [edit] {
        if (edit->text().isEmpty()) {
            edit->clear();
            return;
        }
        const int p = edit->cursorPosition();
        // Moving one place away and back leaves the cursor where it was.
        edit->setCursorPosition(p > 0 ? p - 1 : p + 1);
        edit->setCursorPosition(p);
    };
    if (!edit->hasSelectedText())
        closeStep();
    edit->insert(text);
    closeStep();
}

} // namespace ui
