#include "DateEdit.h"

#include "platform/ado/Dates.h"
#include "platform/ui/Widgets.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QValidator>

namespace ui {

namespace {

const QString kForma = QStringLiteral("yyyy.MM.dd");

// Digits and dots, as far as they can still become yyyy.m.d.
bool reszDatum(const QString& t)
{
    int pontok = 0;
    int szamjegyek = 0;
    for (const QChar c : t) {
        if (c == u'.') {
            if (szamjegyek == 0 || (pontok == 0 && szamjegyek != 4) || pontok == 3)
                return false;
            ++pontok;
            szamjegyek = 0;
        } else if (c.isDigit()) {
            if (++szamjegyek > (pontok == 0 ? 4 : 2) || pontok == 3)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

class DatumMinta : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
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
    const bool mind = hasFocus() && hasSelectedText() && selectedText() == text();
    setText(d.isValid() ? d.toString(kForma) : QString());
    if (mind)
        selectAll();
}

void DateEdit::showCalendar()
{
    if (!naptar_) {
        naptar_ = new QCalendarWidget(this);
        naptar_->setWindowFlags(Qt::Popup);
        naptar_->setGridVisible(true);
        connect(naptar_, &QCalendarWidget::activated, this, [this](const QDate& d) {
            naptar_->hide();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
            selectAll();
        });
        connect(naptar_, &QCalendarWidget::clicked, naptar_, &QCalendarWidget::activated);
    }
    const QDate d = date();
    naptar_->setSelectedDate(d.isValid() ? d : ado::today());
    naptar_->adjustSize();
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
    QLineEdit::keyPressEvent(ev);
}

void DateEdit::focusInEvent(QFocusEvent* ev)
{
    QLineEdit::focusInEvent(ev);
    const bool elso = !voltFokusz_;
    voltFokusz_ = true;
    switch (ev->reason()) {
    case Qt::MouseFocusReason:
        kattintasraKijelol_ = true;
        break;
    case Qt::PopupFocusReason:
        break;
    case Qt::ActiveWindowFocusReason:
        if (elso)
            selectAll();
        break;
    default:
        selectAll();
        break;
    }
}

void DateEdit::focusOutEvent(QFocusEvent* ev)
{
    kattintasraKijelol_ = false;
    QLineEdit::focusOutEvent(ev);
    if (ev->reason() == Qt::PopupFocusReason || ev->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A readable date is shown as yyyy.mm.dd; any other text stays as typed.
    const QDate d = date();
    if (d.isValid() && text() != d.toString(kForma))
        setText(d.toString(kForma));
}

// The release of the click that brought the focus selects the date,
// unless the click dragged a selection of its own.
void DateEdit::mouseReleaseEvent(QMouseEvent* ev)
{
    QLineEdit::mouseReleaseEvent(ev);
    ui::selectAtFocusClick(this, ev, kattintasraKijelol_);
}

} // namespace ui
