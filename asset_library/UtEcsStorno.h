#pragma once

#include "PeriodForm.h"

class QLabel;
class QPushButton;

// Reversal of the last depreciation run ("Utolsó Écs Visszavonása").
class UtEcsStorno : public PeriodForm {
    Q_OBJECT
public:
    explicit UtEcsStorno(QWidget* parent = nullptr);

    void aktivalas();

protected:
    void showEvent(QShowEvent* ev) override;

private:
    void command1Click();

    QLabel* Label1;
    QLabel* Lb_Utecsdat;
    QLabel* Lb_Utecsid;
    QLabel* Label2;
    QLabel* Lb_Utmozdat;
    QLabel* Lb_UtmozId;
    QLabel* Label3;
    QLabel* Lb_Aktev;
    QPushButton* Command1;

    // Document number of the last run, and the date of its items.
    qint32 bbizsz_ = -1;
    QString futasDatum_;
};
