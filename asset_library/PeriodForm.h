#pragma once

#include "LibForm.h"

#include <QDate>
#include <QVariant>
#include <functional>

namespace ado { class Connection; }
class QKeyEvent;
class QLabel;
class QPushButton;

// Common shape of the period-closing forms: fixed border without minimise
// and maximise buttons, bold value labels on light grey, bold buttons; Esc
// closes the form when it asks for that.
class PeriodForm : public LibForm {
    Q_OBJECT
public:
    explicit PeriodForm(QWidget* parent = nullptr);

protected:
    // Esc unloads the form when setClosesOnEscape was called.
    bool formKeyDown(QWidget* target, QKeyEvent* ev) override;
    void setClosesOnEscape(bool closes) { closesOnEscape_ = closes; }

    QLabel* makeLabel(const QString& name, const QString& text, bool bold = false);
    QLabel* makeValueLabel(const QString& name, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    QPushButton* makeButton(const QString& name, const QString& text);

    // Lays the form out at a fixed size: the value rows as a grid (one list
    // of widgets per row), then the widgets below it, one under the other.
    void arrange(const QList<QList<QWidget*>>& rows, const QList<QWidget*>& below);
    // The shared wiring of the three period forms: the action button's
    // click, the refresh at every activation, the key preview and Esc
    // closing the form.
    void wire(QPushButton* button, std::function<void()> click, std::function<void()> refresh);

private:
    bool closesOnEscape_ = false;
};

namespace period {

QDate lastDayOfMonth(const QDate& d);

// The parameter row: the last run's date as text 'yyyy.mm.dd' ("" when
// none) and the open year as stored (null when none). Throws ado::Error
// (with source as its source) when the row is missing.
struct Parameters {
    QString ecsdat;
    QVariant aktEv;
};
Parameters readParameters(ado::Connection& cn, const QString& source);

// Date of the last counted movement as text 'yyyy.mm.dd'; "" when none.
QString lastMovementDate(ado::Connection& cn);

} // namespace period
