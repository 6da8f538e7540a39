#pragma once

#include "LibForm.h"

#include <QDate>

class QKeyEvent;
class QLabel;
class QPushButton;

// Common shape of the period-closing forms: fixed border without minimise
// and maximise buttons, bold value labels on light grey, bold buttons, and
// every key seen by the form before its controls.
class PeriodForm : public LibForm {
    Q_OBJECT
public:
    explicit PeriodForm(QWidget* parent = nullptr);

protected:
    // Called for each key press anywhere on the form, before the control
    // that has the focus; true when the form took the key.
    virtual bool formKeyDown(QWidget* target, QKeyEvent* ev);
    // Call after the controls are made.
    void installKeyPreview();
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

    QLabel* makeLabel(const QString& name, const QString& text, bool bold = false);
    QLabel* makeValueLabel(const QString& name, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    QPushButton* makeButton(const QString& name, const QString& text);
};

namespace period {

// A date the server gave as text 'yyyy.mm.dd'; invalid for "" or "Nincs".
QDate dotDate(const QString& text);
QString dotText(const QDate& d);
QDate lastDayOfMonth(const QDate& d);

} // namespace period
