#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

class QKeyEvent;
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

// Where a window's frame goes so that its title bar lies on the available
// area: across, the whole bar when the frame fits (its left end otherwise);
// down, the bar's top never above the area nor the bar below it. frame:
// the frame's place and size; titleHeight: the bar's (0 when not known).
QPoint titleBarOnScreen(const QRect& frame, int titleHeight, const QRect& available);

// Places a top-level window by its frame: the frame's top-left corner goes
// to framePos, moved onto the available area of the screen it falls on
// (titleBarOnScreen). Once the window manager has framed the window, a
// title bar that still lies off that area is moved onto it.
void placeWindow(QWidget* window, const QPoint& framePos);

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

// Drops the keys and clicks that reached the program while it was busy
// (they are not replayed once it is free again); every other event
// waiting is delivered.
void discardPendingInput();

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

// Typing over a date as in a spreadsheet cell: the first key typed after
// the focus arrives, after a click (a second one too) or after the date is
// written by code replaces the whole date, which is shown selected; the
// cursor keys, Home, End, Backspace and Delete edit it in place instead,
// from where the click put the cursor (the end otherwise). A drag that
// selects part of the text is an ordinary selection. The owner calls the
// hooks from its own event handlers.
class TypeOver {
public:
    // Selects the whole text; the next key replaces it. cursor: where an
    // editing key starts (-1: the end).
    void arm(QLineEdit* edit, int cursor = -1);
    bool armed() const { return armed_; }
    // After the line edit's own handler. first: the widget's first focus.
    void focusIn(QLineEdit* edit, Qt::FocusReason reason, bool first);
    void focusOut(Qt::FocusReason reason);
    void mousePress(QMouseEvent* ev);
    void mouseRelease(QLineEdit* edit, QMouseEvent* ev);
    void mouseDoubleClick(QLineEdit* edit, QMouseEvent* ev);
    // Before the line edit acts on the key.
    void key(QLineEdit* edit, QKeyEvent* ev);
    // Before a paste by the keys, the menu or the middle button: it
    // replaces the whole date, as a key.
    void paste(QLineEdit* edit);
    // Before a drop: it goes where it falls, the date no longer typed over.
    void drop() { armed_ = false; }

private:
    bool armed_ = false;
    int cursor_ = -1;
    QPoint press_;
};

} // namespace ui
