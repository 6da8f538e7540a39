#include "Paste.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace ui {

std::optional<QString> pasteKeyText(const QKeyEvent* ev)
{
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
    if (ev->button() != Qt::MiddleButton || !c->supportsSelection())
        return std::nullopt;
    return c->text(QClipboard::Selection);
}

void showEditMenu(QLineEdit* edit, QContextMenuEvent* ev, bool takesPaste,
                  const std::function<void(const QString&)>& paste)
{
    QMenu* menu = edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The entry is known by its connection to the line edit's own paste,
    // whatever language the menu speaks; Qt makes it by name or by member,
    // as its version goes.
    for (QAction* a : menu->actions()) {
        if (!QObject::disconnect(a, SIGNAL(triggered()), edit, SLOT(paste()))
            && !QObject::disconnect(a, &QAction::triggered, edit, &QLineEdit::paste))
            continue;
        a->setEnabled(a->isEnabled() && takesPaste);
        QObject::connect(a, &QAction::triggered, edit,
                         [paste] { paste(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
    }
    menu->popup(ev->globalPos());
}

QString pastedLine(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    return t;
}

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
        edit->setCursorPosition(p > 0 ? p - 1 : p + 1);
        edit->setCursorPosition(p);
    };
    if (!edit->hasSelectedText())
        closeStep();
    edit->insert(text);
    closeStep();
}

} // namespace ui
