/*
 * Base form for the period-closing screens, plus two queries those screens share. Subclasses build
 * their widgets with the make helpers, lay them out once with arrange, and call wire to hook up
 * the action button, the refresh that runs at each activation and Esc handling; formKeyDown then
 * unloads the form on Esc. readParameters and lastMovementDate read dates as text through the
 * connection's dialect, and coalesce turns a missing date into an empty text.
 */
#include "PeriodForm.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Dialect.h"
#include "platform/ui/FixedBorder.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PeriodForm::PeriodForm(QWidget* parent) : LibForm(parent)
{
    ui::setFixedBorder(this);
    ui::setWithoutMinimise(this);
}

bool PeriodForm::formKeyDown(QWidget*, QKeyEvent* ev)
{
    if (closesOnEscape_ && ev->key() == Qt::Key_Escape) {
        unload();
        return true;
    }
    return false;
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
    // The button is neither the default nor an auto-default button, so it is never picked as the
    // form's default action.
    b->setAutoDefault(false);
    b->setDefault(false);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

namespace period {

QDate lastDayOfMonth(const QDate& d)
{
    // daysInMonth keeps the month and year, so any day of a 30-day month gives that month's 30th
    // day.
    return QDate(d.year(), d.month(), d.daysInMonth());
}

Parameters readParameters(ado::Connection& cn, const QString& source)
{
    ado::Recordset par = cn.execute(QStringLiteral("select akt_ev, coalesce(%1,'') as ecsdat from t_param")
                                        .arg(cn.dialect().dateText(QStringLiteral("ecsdat"))));
    // A missing row is an error, while a row with a null date gives an empty ecsdat.
    if (par.recordCount() < 1)
        throw ado::Error(QStringLiteral("Hiányzik a paraméterek sora (t_param)!"), source);
    return {par.value(QStringLiteral("ecsdat")).toString(), par.value(QStringLiteral("akt_ev"))};
}

QString lastMovementDate(ado::Connection& cn)
{
    // Only rows with stno 1 count; when there is no such row, max is null and coalesce turns it
    // into an empty text.
    ado::Recordset moz = cn.execute(QStringLiteral("select coalesce(%1,'') as maxdatum from t_forgalom where stno=1")
                                        .arg(cn.dialect().dateText(QStringLiteral("max(datum)"))));
    return moz.recordCount() > 0 ? moz.value(QStringLiteral("maxdatum")).toString() : QString();
}

} // namespace period

void PeriodForm::arrange(const QList<QList<QWidget*>>& rows, const QList<QWidget*>& below)
{
    auto* grid = new QGridLayout;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->addWidget(rows[r][c], r, c);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addSpacing(8);
    for (QWidget* w : below)
        lay->addWidget(w);
    // SetFixedSize makes the form exactly the size its layout asks for, so it cannot be resized.
    lay->setSizeConstraint(QLayout::SetFixedSize);
}

void PeriodForm::wire(QPushButton* button, std::function<void()> click, std::function<void()> refresh)
{
    connect(button, &QPushButton::clicked, this, [click = std::move(click)] { click(); });
    refreshOnActivation(std::move(refresh));
    enableKeyPreview();
    // wire always turns on closing with Esc.
    setClosesOnEscape(true);
}
