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
// and maximise buttons, bold value labels on light grey, bold buttons, and
// every key seen by the form before its controls; Esc closes the form when
// it asks for that.
class PeriodForm : public LibForm {
    Q_OBJECT
public:
    explicit PeriodForm(QWidget* parent = nullptr);

protected:
    // Called for each key press anywhere on the form, before the control
    // that has the focus; true when the form took the key. Here: Esc
    // unloads the form when setClosesOnEscape was called.
    virtual bool formKeyDown(QWidget* target, QKeyEvent* ev);
    void setClosesOnEscape(bool closes) { closesOnEscape_ = closes; }
    // Call after the controls are made.
    void installKeyPreview();
    // Runs refresh at every activation of the form (ui::ActivationWatcher).
    void refreshOnActivation(std::function<void()> refresh);
    // The failure being handled, in an error box "Hiba!" (inside a catch block).
    void showFailure();
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

    QLabel* makeLabel(const QString& name, const QString& text, bool bold = false);
    QLabel* makeValueLabel(const QString& name, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    QPushButton* makeButton(const QString& name, const QString& text);

    // Lays the form out at a fixed size: the value rows as a grid (one list
    // of widgets per row), then the widgets below it, one under the other.
    void arrange(const QList<QList<QWidget*>>& rows, const QList<QWidget*>& below);
    // The shared wiring of the three period forms: the action button's
    // click, the refresh at every activation, Esc closing the form and the
    // key preview.
    void wire(QPushButton* button, std::function<void()> click, std::function<void()> refresh);

private:
    bool closesOnEscape_ = false;
};

namespace period {

// A date the server gave as text 'yyyy.mm.dd'; invalid for "" or "Nincs".
QDate dotDate(const QString& text);
QString dotText(const QDate& d);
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
