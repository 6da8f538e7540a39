/*
 * Implements the yyyy.MM.dd date field. A validator refuses any text that is neither a readable
 * date nor digits and dots, and a trailing action opens a popup calendar. Every paste path (keys,
 * context menu, middle button, drop) runs through beillesztes. The TypeOver member is told of each
 * key, focus change, mouse press, release and double click, paste and drop. setDate re-arms it, so
 * a date picked in the calendar is also typed over.
 */
#include "DateEdit.h"

#include "platform/ado/Dates.h"
#include "platform/ui/Paste.h"
#include "platform/ui/Widgets.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QValidator>

namespace ui {

namespace {

const QString kForma = QStringLiteral("yyyy.MM.dd");

// Digits and dots only: a date typed in the wrong place shows as typed
// and is refused, never dropped while another date stays.
bool reszDatum(const QString& t)
{
    for (const QChar c : t)
        if (c != u'.' && !c.isDigit())
            return false;
    return true;
}

class DatumMinta : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Text that parseDate reads is Acceptable. Digit-and-dot text is Intermediate, so a
        // half-typed date can stay. Anything else is Invalid, so QLineEdit refuses the keystroke
        // that would produce it.
        if (ado::parseDate(input).isValid())
            return Acceptable;
        return reszDatum(input) ? Intermediate : Invalid;
    }
};

} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new DatumMinta(this));
    QAction* gomb = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    gomb->setToolTip(QStringLiteral("Naptár"));
    connect(gomb, &QAction::triggered, this, &DateEdit::showCalendar);
}

QDate DateEdit::date() const
{
    return ado::parseDate(text());
}

void DateEdit::setDate(const QDate& d)
{
    setText(d.isValid() ? d.toString(kForma) : QString());
    felulir_.arm(this);
}

void DateEdit::showCalendar()
{
    // The calendar is built on first use and kept; with Popup flags it closes when the user clicks
    // outside it.
    if (!naptar_) {
        naptar_ = new QCalendarWidget(this);
        naptar_->setWindowFlags(Qt::Popup);
        naptar_->setGridVisible(true);
        connect(naptar_, &QCalendarWidget::activated, this, [this](const QDate& d) {
            naptar_->hide();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
        });
        // A single click is forwarded to activated, so one click picks a date just as a double
        // click or Enter does.
        connect(naptar_, &QCalendarWidget::clicked, naptar_, &QCalendarWidget::activated);
    }
    const QDate d = date();
    naptar_->setSelectedDate(d.isValid() ? d : ado::today());
    naptar_->adjustSize();
    // The popup is a top-level window, so it is placed in screen coordinates just under the
    // field's bottom-left corner.
    naptar_->move(mapToGlobal(QPoint(0, height())));
    naptar_->show();
    naptar_->setFocus();
}

void DateEdit::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_F4 || (ev->key() == Qt::Key_Down && (ev->modifiers() & Qt::AltModifier))) {
        showCalendar();
        ev->accept();
        return;
    }
    // The key reaches TypeOver before the paste check, so paste keys pass through it too.
    felulir_.key(this, ev);
    // Paste keys never reach QLineEdit's own paste; the clipboard text goes through beillesztes
    // instead.
    if (const std::optional<QString> vagolap = pasteKeyText(ev)) {
        beillesztes(*vagolap);
        ev->accept();
        return;
    }
    QLineEdit::keyPressEvent(ev);
}

// A paste that names a date puts that date in place of the text. Any other
// is typed: its digits and dots are taken, anything else is left out;
// nothing taken changes nothing.
void DateEdit::beillesztes(const QString& vagolap)
{
    if (isReadOnly())
        return;
    // pastedDate gives a null string when the text names no date, otherwise the date already
    // formatted, e.g. "2026-03-15" gives "2026.03.15".
    const QString nap = pastedDate(vagolap);
    if (!nap.isNull()) {
        felulir_.paste(this);
        // If the same date is already shown, only the cursor moves to the end and no edit is made.
        if (text() == nap) {
            setCursorPosition(int(nap.size()));
            return;
        }
        // Selecting everything makes the date go in place of the whole text, not at the cursor.
        selectAll();
        insertPasted(this, nap);
        return;
    }
    QString t;
    // Each character is tested alone: "ab1.2c" keeps "1.2".
    for (const QChar c : vagolap)
        if (reszDatum(QString(c)))
            t += c;
    // Nothing is taken: TypeOver is not told and the text is untouched.
    if (t.isEmpty())
        return;
    felulir_.paste(this);
    insertPasted(this, t);
}

void DateEdit::contextMenuEvent(QContextMenuEvent* ev)
{
    // A read-only field gets a menu without editing entries; its paste entry routes into
    // beillesztes.
    showEditMenu(this, ev, !isReadOnly(), [this](const QString& t) { beillesztes(t); });
}

void DateEdit::dragEnterEvent(QDragEnterEvent* ev)
{
    dragMoveEvent(ev);
}

void DateEdit::dragMoveEvent(QDragMoveEvent* ev)
{
    if (!takesDrag(this, ev, !isReadOnly()))
        return;
    // The base handler moves the text cursor under the pointer, which is where the drop goes; the
    // action is then forced to copy so the source keeps its text.
    QLineEdit::dragMoveEvent(ev);   // the cursor shows where it goes
    ev->setDropAction(Qt::CopyAction);
}

// A drop is a paste where it falls.
void DateEdit::dropEvent(QDropEvent* ev)
{
    const std::optional<QString> t = droppedText(this, ev, !isReadOnly());
    if (!t)
        return;
    // The base class is told the drag is over before the paste goes in at the cursor that
    // dragMoveEvent placed.
    QDragLeaveEvent vege;
    QLineEdit::dragLeaveEvent(&vege);
    felulir_.drop();
    beillesztes(*t);
}

void DateEdit::focusInEvent(QFocusEvent* ev)
{
    QLineEdit::focusInEvent(ev);
    // elso is true only at the first focus the field ever gets.
    const bool elso = !voltFokusz_;
    voltFokusz_ = true;
    felulir_.focusIn(this, ev->reason(), elso);
}

void DateEdit::focusOutEvent(QFocusEvent* ev)
{
    felulir_.focusOut(ev->reason());
    QLineEdit::focusOutEvent(ev);
    // A popup (the calendar, a menu) or a switch of window is not a real leave, so the text is
    // left as it is.
    if (ev->reason() == Qt::PopupFocusReason || ev->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A readable date is shown as yyyy.mm.dd; any other text stays as typed.
    const QDate d = date();
    // For example, "2026.1.5" becomes "2026.01.05"; the comparison avoids a setText, which would
    // reset the undo history, when the text is already formatted.
    if (d.isValid() && text() != d.toString(kForma))
        setText(d.toString(kForma));
}

void DateEdit::mousePressEvent(QMouseEvent* ev)
{
    QLineEdit::mousePressEvent(ev);
    felulir_.mousePress(ev);
}

void DateEdit::mouseDoubleClickEvent(QMouseEvent* ev)
{
    QLineEdit::mouseDoubleClickEvent(ev);
    felulir_.mouseDoubleClick(this, ev);
}

void DateEdit::mouseReleaseEvent(QMouseEvent* ev)
{
    // A middle-button release that carries selection text is handled as a paste and never reaches
    // QLineEdit's own middle-button paste.
    if (const std::optional<QString> kijeloles = middleButtonText(ev)) {
        beillesztes(*kijeloles);
        return;
    }
    QLineEdit::mouseReleaseEvent(ev);
    felulir_.mouseRelease(this, ev);
}

} // namespace ui
