/*
 * Declares the conversion form: a year field, three checkboxes choosing what is taken over, a
 * folder path field and the button that starts it.
 */
#pragma once

#include "PeriodForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Takes over the older program's dBase files ("Adatok konvertálása").
class Konverzio : public PeriodForm {
    Q_OBJECT
public:
    explicit Konverzio(QWidget* parent = nullptr);

private:
    void command1Click();

    QLabel* Label1;
    QLineEdit* Uc_ev;
    QCheckBox* C_Paramok;
    QCheckBox* C_mozgasok;
    QCheckBox* C_Szerv;
    QLabel* Label2;
    QLineEdit* Uc_Utvonal;
    QPushButton* Command1;
};
