#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

class QLineEdit;
class QMouseEvent;
class QWidget;

namespace ui {

// Twips (1/1440 inch) and pixels, with the primary screen's logical DPI.
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);
double pixelsToTwipsY(int pixels);
// Twips per pixel of the primary screen (15 at 96 DPI).
double twipsPerPixelX();
double twipsPerPixelY();
// Sets a widget's geometry given in twips (a window: its frame's place).
void setGeometryTwips(QWidget* w, double left, double top, double width, double height);

// Keystroke sender: keys in the usual notation ("{tab}", "+{tab}",
// "{enter}" or "~", "{esc}", "{f1}".."{f12}", "{up}", "{down}", "{left}",
// "{right}", "{home}", "{end}", "{del}", "{bs}", "{tab 3}" for a repeat,
// "{+}" for a literal, plain characters; "+" shift, "^" control, "%" alt,
// also before a group in parentheses) are posted as press/release events
// to the widget that has the focus when they are delivered, one keystroke
// at a time, after the caller returns to the event loop. Unknown key names
// are skipped.
void sendKeys(const QString& keys);

// One parsed keystroke (for tests of the notation).
struct KeyStroke {
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};
QList<KeyStroke> parseKeys(const QString& keys);

// The key of a Windows virtual-key code (the named keys above, Shift 16,
// Ctrl 17, Alt 18, space, digits, capital letters, numeric keypad digits
// 96-105, F1-F24); nullopt for a code without a key here.
std::optional<KeyStroke> virtualKey(int code);

// One key going down or up, by its Windows virtual-key code.
struct VirtualKeyEvent {
    QEvent::Type type;   // QEvent::KeyPress or QEvent::KeyRelease
    int code;
};
// Key events as the system's input queue takes them: behind the keys sent
// before, all together once the caller returns to the event loop, each to
// the widget that has the focus when it is delivered. Shift, Ctrl and Alt
// stay held from their press to their release. Codes without a key are
// skipped.
void sendVirtualKeys(const QList<VirtualKeyEvent>& events);

// Takes every override cursor off: the normal pointer again, however many
// busy pointers were left on.
void restoreAllOverrideCursors();

// Busy pointer for the lifetime of the guard.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool active_ = false;
};

// Emits activated() when the watched window first becomes active, and each
// time it becomes active again after another window of the program was
// active, except when the only windows active in between were the message
// service's own boxes: a handler that shows an error box cannot loop.
// Switching to another program and back is no activation either. The
// signal comes from the event loop right after the activation.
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
    bool seen_ = false;
    bool otherActivated_ = false;
    bool pending_ = false;
};

// The release of the click that brought the focus into a line edit
// selects its whole text, as Tab does, unless the click dragged a selection
// of its own. armed: set when that click gave the focus, cleared here and
// when the focus goes.
void selectAtFocusClick(QLineEdit* edit, QMouseEvent* ev, bool& armed);

} // namespace ui
