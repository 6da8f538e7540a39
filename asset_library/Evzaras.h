#pragma once

#include "PeriodForm.h"

class QLabel;
class QPushButton;

// Year-end closing ("Év zárása"): moves the open year on by one.
class Evzaras : public PeriodForm {
    Q_OBJECT
public:
    explicit Evzaras(QWidget* parent = nullptr);

    void aktivalas();

    // The closing rule: the last run is 31 December of the open year and no
    // counted movement is dated after it.
    static bool zarhato(const QDate& utolsoEcs, int aktEv, const QDate& utolsoMozgas);

private:
    void command1Click();

    QLabel* Label1;
    QLabel* Lb_Utecsdat;
    QLabel* Label2;
    QLabel* Lb_Utmozdat;
    QLabel* Label3;
    QLabel* Lb_Aktev;
    QPushButton* Command1;

    // The open year the form showed; 0 when there is none.
    int ev_ = 0;
};
