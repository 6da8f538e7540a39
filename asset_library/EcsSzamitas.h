#pragma once

#include "PeriodForm.h"

namespace ui {
class DateEdit;
}
class QLabel;
class QPushButton;

// Depreciation run up to a date picked by the operator ("ECS elszámolás").
class EcsSzamitas : public PeriodForm {
    Q_OBJECT
public:
    explicit EcsSzamitas(QWidget* parent = nullptr);

    // Reads the parameters and the journal again and refreshes the labels,
    // the button and the proposed date (run at every activation).
    void aktivalas();

protected:
    bool formKeyDown(QWidget* target, QKeyEvent* ev) override;

private:
    void command1Click();
    QDate javasoltDatum() const;

    QLabel* Label2;
    QLabel* Lb_Utelsz;
    QLabel* Label3;
    QLabel* Lb_Utmoz;
    QLabel* Label5;
    QLabel* Lb_Aktev;
    QLabel* Label1;
    ui::DateEdit* DatVal;
    QPushButton* Command1;
};
