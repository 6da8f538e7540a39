#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QWidget;

namespace ui {

// Twips (1/1440 inch) and pixels, with the primary screen's logical DPI.
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);
double pixelsToTwipsY(int pixels);
// Sets a widget's geometry given in twips.
void setGeometryTwips(QWidget* w, double left, double top, double width, double height);

// Keystroke sender: keys in the usual notation ("{tab}", "+{tab}",
// "{enter}", "{esc}", "{f5}", plain characters; "+" shift, "^" control,
// "%" alt) are posted as press/release events to the widget that has the
// focus when they are delivered, after the caller returns to the event loop.
void sendKeys(const QString& keys);

// Busy pointer for the lifetime of the guard.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Emits activated() each time the watched window becomes active again
// after another window of the program was active, except when the
// activation only follows the closing of one of the message service's boxes.
class ActivationWatcher : public QObject {
    Q_OBJECT
public:
    explicit ActivationWatcher(QWidget* window);
signals:
    void activated();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QWidget* window_;
};

} // namespace ui
