#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QTimer;

namespace tools {

// "Üzenet": a notice that closes itself half a second after it is made.
class frmkesz : public QDialog {
    Q_OBJECT
public:
    explicit frmkesz(QWidget* parent = nullptr);

    QFrame* Picture1;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QTimer* Timer1;
};

} // namespace tools
