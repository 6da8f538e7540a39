#include "PeriodForm.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

PeriodForm::PeriodForm(QWidget* parent) : LibForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
}

bool PeriodForm::formKeyDown(QWidget*, QKeyEvent*)
{
    return false;
}

void PeriodForm::installKeyPreview()
{
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool PeriodForm::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress && obj->isWidgetType()) {
        auto* w = static_cast<QWidget*>(obj);
        if (w == this || isAncestorOf(w))
            if (formKeyDown(w, static_cast<QKeyEvent*>(ev)))
                return true;
    }
    return LibForm::eventFilter(obj, ev);
}

void PeriodForm::keyPressEvent(QKeyEvent* ev)
{
    // The dialog's own handling (Esc rejects, Enter presses a default
    // button) is not the forms' behaviour: their keys go through formKeyDown.
    ev->ignore();
}

QLabel* PeriodForm::makeLabel(const QString& name, const QString& text, bool bold)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QLabel* PeriodForm::makeValueLabel(const QString& name, Qt::Alignment align)
{
    auto* l = makeLabel(name, QString(), true);
    l->setAlignment(align);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    l->setPalette(p);
    l->setMinimumWidth(90);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QPushButton* PeriodForm::makeButton(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

namespace period {

QDate dotDate(const QString& text)
{
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy.MM.dd"));
}

QString dotText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

QDate lastDayOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

} // namespace period
