#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace tools {

// "Nyomtatók beállítása": the system's printers, the program's printer in
// the status line, page set-up and the add-printer tool; the program's
// printer is written to the registry (PrinterDevice) on closing.
class frmprinter : public QDialog {
    Q_OBJECT
public:
    explicit frmprinter(QWidget* parent = nullptr);

    QLabel* Label1;
    QListWidget* lstprinterek;
    QPushButton* cmdadd;
    QPushButton* cmddefault;
    QPushButton* cmdfresh;
    QPushButton* cmdlapbeall;
    QPushButton* cmdkilep;
    QPushButton* cmdbeall;
    QPushButton* cmdprop;
    QStatusBar* sb1;
    QLabel* sb1Panel1;   // the status bar's first panel

    // Page margins (left, top, right, bottom) in millimetres from the page
    // set-up; 0 after Cancel.
    double margoBal = 0;
    double margoFelso = 0;
    double margoJobb = 0;
    double margoAlso = 0;

    double gLeftMargin = 0;
    double gRightMargin = 0;
    double gTopMargin = 0;
    double gBottomMargin = 0;
    bool gprint = false;

    // The properties of the program's printer (QPrintDialog); true when
    // the dialog was accepted.
    Q_INVOKABLE bool DisplayPrinterProperties(const QString& DeviceName);

    void frissit();
    void alapertelmezett();
    void lapbeallitas();
    void nyomtatoHozzaadas();

    void done(int r) override;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void kivalasztas();
    void nyomtatoParbeszed();
    bool lezarva_ = false;
};

} // namespace tools
