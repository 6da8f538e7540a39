/*
 * Converts sizes between twips and pixels, places top-level windows so that their title bar lies
 * on a screen's available area, and simulates keyboard input from a keystroke notation or from
 * Windows virtual-key codes. Both senders append to one shared queue, and deliverNext empties it
 * step by step from the event loop, sending each event to whichever widget has the focus at that
 * moment. A TitleBarGuard re-checks a placed window once the window manager has framed it. The
 * rest are small input helpers: dropping queued input, busy and override cursors, a window
 * activation signal, and spreadsheet-style typing over a line edit's text.
 */
#include "Widgets.h"

#include "Messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QQueue>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QGuiApplication>
#include <optional>

namespace ui {
namespace {

// With no application object or no primary screen, this falls back to 96 DPI, where one pixel is
// 15 twips.
double dpiX()
{
    const QScreen* s = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double dpiY()
{
    const QScreen* s = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->logicalDotsPerInchY() : 96.0;
}

// The keys the senders know by name or by Windows virtual-key code. An
// empty name: no name in the notation.
struct KeyDef {
    const char* name;
    int key;
    const char* text;
    int virtualKey;
};

// namedKey reads the rows with an empty name only by code, through virtualKey. Duplicate names and
// codes map to the same key, so the first match is always the right one.
constexpr KeyDef kKeys[] = {
    {"tab", Qt::Key_Tab, "\t", 9},
    {"enter", Qt::Key_Return, "\r", 13},
    {"esc", Qt::Key_Escape, "\x1b", 27},
    {"escape", Qt::Key_Escape, "\x1b", 27},
    {"up", Qt::Key_Up, "", 38},
    {"down", Qt::Key_Down, "", 40},
    {"left", Qt::Key_Left, "", 37},
    {"right", Qt::Key_Right, "", 39},
    {"home", Qt::Key_Home, "", 36},
    {"end", Qt::Key_End, "", 35},
    {"pgup", Qt::Key_PageUp, "", 33},
    {"pgdn", Qt::Key_PageDown, "", 34},
    {"del", Qt::Key_Delete, "\x7f", 46},
    {"delete", Qt::Key_Delete, "\x7f", 46},
    {"ins", Qt::Key_Insert, "", 45},
    {"insert", Qt::Key_Insert, "", 45},
    {"bs", Qt::Key_Backspace, "\b", 8},
    {"bksp", Qt::Key_Backspace, "\b", 8},
    {"backspace", Qt::Key_Backspace, "\b", 8},
    {"", Qt::Key_Shift, "", 16},
    {"", Qt::Key_Control, "", 17},
    {"", Qt::Key_Alt, "", 18},
    {"", Qt::Key_Space, " ", 32},
};

// A one-character name never gets here, because appendNamed turns it into a character stroke.
std::optional<KeyStroke> namedKey(const QString& name)
{
    const QString lower = name.toLower();
    for (const KeyDef& k : kKeys)
        if (*k.name && lower == QLatin1String(k.name))
            return KeyStroke{k.key, Qt::NoModifier, QString::fromLatin1(k.text)};
    // "{f1}".."{f16}"
    if (lower.size() >= 2 && lower[0] == QLatin1Char('f')) {
        bool ok = false;
        const int n = lower.mid(1).toInt(&ok);
        // Comparing against QString::number(n) rejects spellings such as "f01" or "f+1". For
        // example, "F12" becomes "f12", n is 12, and the key is Key_F1 + 11.
        if (ok && n >= 1 && n <= 16 && lower.mid(1) == QString::number(n))
            return KeyStroke{Qt::Key_F1 + n - 1, Qt::NoModifier, QString()};
    }
    return std::nullopt;
}

// The key code is the upper-case character, as Qt reports letter keys. Ctrl or Alt leave the text
// empty, as with a real keyboard. For example, 'a' with Shift gives key 'A' and text "A", while
// 'B' with no modifier gains Shift by itself.
KeyStroke charStroke(QChar c, Qt::KeyboardModifiers mods)
{
    KeyStroke s;
    const QChar upper = c.toUpper();
    s.key = upper.unicode();
    if (c.isLetter() && c.isUpper())
        mods |= Qt::ShiftModifier;
    s.modifiers = mods;
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)))
        s.text = (mods & Qt::ShiftModifier) ? QString(upper) : QString(c);
    return s;
}

void appendNamed(QList<KeyStroke>& out, const QString& inside, Qt::KeyboardModifiers mods)
{
    QString name = inside;
    int repeat = 1;
    // "{x n}": n times; "{ }" is a literal blank.
    const int blank = inside.lastIndexOf(QLatin1Char(' '));
    // Requiring blank > 0 keeps "{ }" whole, so its name is the single blank. "{tab 3}" gives name
    // "tab" and a repeat of 3, and "{a 0}" appends nothing. A negative or non-numeric suffix
    // leaves the whole text as the name, which then fails the lookup as an unknown key.
    if (blank > 0) {
        bool ok = false;
        const int n = inside.mid(blank + 1).toInt(&ok);
        if (ok && n >= 0) {
            name = inside.left(blank);
            repeat = n;
        }
    }
    QList<KeyStroke> one;
    if (name.size() == 1) {
        one.append(charStroke(name[0], mods));
    } else {
        const std::optional<KeyStroke> named = namedKey(name);
        if (!named) {
            qWarning("sendKeys: unknown key {%s}", qPrintable(name));
            // An unknown name adds no stroke at all, and parseKeys goes on with the next
            // character.
            return;
        }
        KeyStroke s = *named;
        s.modifiers = mods;
        if (s.key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) {
            s.key = Qt::Key_Backtab;   // as the keyboard reports Shift+Tab
            s.text.clear();
        }
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            s.text.clear();
        one.append(s);
    }
    for (int i = 0; i < repeat; ++i)
        out.append(one);
}

// Key events waiting for the event loop, in order, over every call of
// both senders. An event that does not start a step goes out together with
// the one before it.
struct QueuedKey {
    QEvent::Type type;
    KeyStroke stroke;
    bool startsStep;
};

QQueue<QueuedKey>& pending()
{
    // A function-local static, so it is made on first use whatever the order of static
    // initialisation.
    static QQueue<QueuedKey> q;
    return q;
}
// Set while a deliverNext call is queued, so that however many senders run, only one delivery
// waits at a time.
bool g_deliveryScheduled = false;

// Shift, Ctrl and Alt held down through sendVirtualKeys.
Qt::KeyboardModifiers g_held;

void deliverNext();

void scheduleDelivery()
{
    // Without an application object the events stay queued until a later send finds one.
    if (g_deliveryScheduled || !qApp)
        return;
    g_deliveryScheduled = true;
    QMetaObject::invokeMethod(qApp, &deliverNext, Qt::QueuedConnection);
}

void deliverNext()
{
    // The flag is cleared first so that the reschedule at the end of this call can queue the next
    // step.
    g_deliveryScheduled = false;
    // One step is the first event in the queue plus every following event that does not start a
    // step. For sendKeys that is one press and its release per turn of the event loop. For
    // sendVirtualKeys it is the whole list of one call.
    do {
        if (pending().isEmpty())
            return;
        const QueuedKey k = pending().dequeue();
        // Each event goes to whatever has the focus after the one before.
        QWidget* target = QApplication::focusWidget();
        // An event that finds neither a focus widget nor an active window is dequeued and lost.
        if (!target)
            target = QApplication::activeWindow();
        if (target) {
            QKeyEvent ev(k.type, k.stroke.key, k.stroke.modifiers, k.stroke.text);
            // The send is synchronous, so a focus change caused by this key already decides the
            // target of the next one.
            QCoreApplication::sendEvent(target, &ev);
        }
    } while (!pending().isEmpty() && !pending().head().startsStep);
    if (!pending().isEmpty())
        scheduleDelivery();
}

Qt::KeyboardModifier modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

} // namespace

// 1440 twips make an inch. At 96 DPI, 1440 twips round to 96 pixels and 100 twips to 7.
int twipsToPixelsX(double twips) { return qRound(twips * dpiX() / 1440.0); }
int twipsToPixelsY(double twips) { return qRound(twips * dpiY() / 1440.0); }
double pixelsToTwipsX(int pixels) { return pixels * 1440.0 / dpiX(); }
double pixelsToTwipsY(int pixels) { return pixels * 1440.0 / dpiY(); }
double twipsPerPixelX() { return 1440.0 / dpiX(); }
double twipsPerPixelY() { return 1440.0 / dpiY(); }

void setGeometryTwips(QWidget* w, double left, double top, double width, double height)
{
    if (!w)
        return;
    const QRect r(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
    // A window's size is set as its client size, and its position goes through placeWindow, which
    // treats the point as the frame's corner.
    if (w->isWindow()) {
        w->resize(r.size());
        placeWindow(w, r.topLeft());
    } else {
        w->setGeometry(r);
    }
}

QPoint titleBarOnScreen(const QRect& frame, int titleHeight, const QRect& available)
{
    int x = frame.x();
    int y = frame.y();
    // Worked example with an available area of (0,0) to 1920x1040: a frame at x 1800 and 400 wide
    // moves to x 1520. A frame wider than the area first goes negative, and the next check puts
    // its left end at the area's left edge. With a titleHeight of 30, y 1030 becomes 1010.
    if (x + frame.width() > available.x() + available.width())
        x = available.x() + available.width() - frame.width();
    if (x < available.x())
        x = available.x();
    if (y + titleHeight > available.y() + available.height())
        y = available.y() + available.height() - titleHeight;
    if (y < available.y())
        y = available.y();
    return QPoint(x, y);
}

namespace {

QRect availableAround(const QRect& frame)
{
    const QScreen* s = QGuiApplication::screenAt(frame.center());
    if (!s)
        s = QGuiApplication::screenAt(frame.topLeft());
    if (!s)
        s = QGuiApplication::primaryScreen();
    // With no screen found, the frame is its own area, so the window is normally left where it is.
    return s ? s->availableGeometry() : frame;
}

// The window's frame as the window manager drew it; null margins while it
// has not framed the window yet.
QRect frameOf(QWindow* win, QMargins* margins)
{
    *margins = win->frameMargins();
    // The margins are written through the pointer. The caller uses them both to size the frame and
    // to learn the title bar's height from the top margin.
    return win->geometry().marginsAdded(*margins);
}

// Checks a placed window again once it is framed: at its first paints and
// its activation, until the frame is known (or the window turns out to
// have none), then leaves.
class TitleBarGuard : public QObject {
public:
    explicit TitleBarGuard(QWidget* w) : QObject(w), w_(w) { w->installEventFilter(this); }

    // Paint, Move and activation each schedule at most one queued check, because pending_
    // collapses a burst of events into a single call. The event itself always passes on.
    bool eventFilter(QObject*, QEvent* ev) override
    {
        const bool active = ev->type() == QEvent::WindowActivate;
        if ((active || ev->type() == QEvent::Paint || ev->type() == QEvent::Move) && !pending_) {
            pending_ = true;
            QMetaObject::invokeMethod(this, [this, active] { check(active); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void check(bool activated)
    {
        pending_ = false;
        QWindow* win = w_->windowHandle();
        if (!win || !w_->isVisible())
            return;
        QMargins m;
        const QRect frame = frameOf(win, &m);
        // Null margins mean the window is not framed yet, so the guard waits for the next event.
        // At activation it accepts them as a window without a frame.
        if (m.isNull() && !activated)
            return;
        const QPoint p = titleBarOnScreen(frame, m.top(), availableAround(frame));
        if (p != frame.topLeft())
            win->setFramePosition(p);
        // The guard's job is done once a framed position has been checked. It removes itself, and
        // being a child of the widget, it would otherwise die with it.
        deleteLater();
        w_->removeEventFilter(this);
    }

    QWidget* w_;
    bool pending_ = false;
};

} // namespace

void placeWindow(QWidget* w, const QPoint& framePos)
{
    if (!w)
        return;
    QWindow* win = w->windowHandle();
    // A visible window with a native handle is placed by its frame, whose size is the client size
    // grown by the current margins. When those margins are already known, no later check is
    // needed.
    if (win && w->isVisible()) {
        QMargins m;
        frameOf(win, &m);
        const QRect frame(framePos, w->size().grownBy(m));
        win->setFramePosition(titleBarOnScreen(frame, m.top(), availableAround(frame)));
        if (!m.isNull())
            return;
    } else {
        const QRect frame(framePos, w->size());
        w->move(titleBarOnScreen(frame, 0, availableAround(frame)));
    }
    // At most one guard per window. A second placement before framing reuses the guard already
    // waiting.
    if (!w->findChild<TitleBarGuard*>(QString(), Qt::FindDirectChildrenOnly))
        new TitleBarGuard(w);
}

QList<KeyStroke> parseKeys(const QString& keys)
{
    QList<KeyStroke> out;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    // Each "(" pushes the prefix modifiers that came before it, and they stay held until the
    // matching ")". An unmatched ")" only clears the prefix. For example, "+(ab)" gives Shift+A
    // and Shift+B, while "+ab" gives Shift+A and a plain b.
    QList<Qt::KeyboardModifiers> groups;   // modifiers held over "( ... )"
    auto held = [&] {
        Qt::KeyboardModifiers m = mods;
        for (Qt::KeyboardModifiers g : groups)
            m |= g;
        return m;
    };
    for (int i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (c == QLatin1Char('+')) {
            mods |= Qt::ShiftModifier;
        } else if (c == QLatin1Char('^')) {
            mods |= Qt::ControlModifier;
        } else if (c == QLatin1Char('%')) {
            mods |= Qt::AltModifier;
        } else if (c == QLatin1Char('(')) {
            groups.append(mods);
            mods = Qt::NoModifier;
        } else if (c == QLatin1Char(')')) {
            if (!groups.isEmpty())
                groups.removeLast();
            mods = Qt::NoModifier;
        } else if (c == QLatin1Char('{')) {
            // "{}}" is a literal closing brace.
            int end = keys.indexOf(QLatin1Char('}'), i + 2);
            if (i + 1 < keys.size() && keys[i + 1] == QLatin1Char('}'))
                end = i + 2 < keys.size() && keys[i + 2] == QLatin1Char('}') ? i + 2 : -1;
            if (end < 0) {
                qWarning("sendKeys: unclosed brace in %s", qPrintable(keys));
                break;
            }
            appendNamed(out, keys.mid(i + 1, end - i - 1), held());
            mods = Qt::NoModifier;
            i = end;
        } else if (c == QLatin1Char('~')) {
            appendNamed(out, QStringLiteral("enter"), held());
            mods = Qt::NoModifier;
        } else {
            out.append(charStroke(c, held()));
            mods = Qt::NoModifier;
        }
    }
    return out;
}

void sendKeys(const QString& keys)
{
    for (const KeyStroke& s : parseKeys(keys)) {
        // The press starts a step and the release does not, so each keystroke is delivered as a
        // pair in one turn of the event loop.
        pending().enqueue({QEvent::KeyPress, s, true});
        pending().enqueue({QEvent::KeyRelease, s, false});
    }
    scheduleDelivery();
}

std::optional<KeyStroke> virtualKey(int code)
{
    for (const KeyDef& k : kKeys)
        if (k.virtualKey == code)
            return KeyStroke{k.key, Qt::NoModifier, QString::fromLatin1(k.text)};
    // Digit and capital-letter codes are their ASCII values. A letter's text is lower case, and
    // sendVirtualKeys upper-cases it under Shift. Keypad codes 96-105 give the plain digit keys.
    // For example, code 113 gives F2 and code 100 gives Key_4 with text "4".
    if (code >= '0' && code <= '9')
        return KeyStroke{Qt::Key_0 + (code - '0'), Qt::NoModifier, QString(QChar(code))};
    if (code >= 'A' && code <= 'Z')
        return KeyStroke{Qt::Key_A + (code - 'A'), Qt::NoModifier, QString(QChar(code)).toLower()};
    if (code >= 96 && code <= 105)   // numeric keypad digits
        return KeyStroke{Qt::Key_0 + (code - 96), Qt::NoModifier, QString(QChar('0' + code - 96))};
    if (code >= 112 && code <= 135)
        return KeyStroke{Qt::Key_F1 + (code - 112), Qt::NoModifier, QString()};
    return std::nullopt;
}

void sendVirtualKeys(const QList<VirtualKeyEvent>& events)
{
    bool first = true;
    for (const VirtualKeyEvent& e : events) {
        std::optional<KeyStroke> s = virtualKey(e.code);
        if (!s)
            continue;
        const Qt::KeyboardModifier mod = modifierOf(s->key);
        // The held set changes as events are queued, not as they are delivered, and it carries
        // over between calls. A Shift press sent in one call therefore modifies keys sent in later
        // calls until its release is sent. Both the modifier's own press and its release carry
        // that modifier.
        if (mod != Qt::NoModifier && e.type == QEvent::KeyPress)
            g_held |= mod;
        s->modifiers |= g_held;
        if (mod != Qt::NoModifier && e.type == QEvent::KeyRelease)
            g_held &= ~Qt::KeyboardModifiers(mod);
        // Shift+Tab arrives as Backtab, as from the keyboard.
        if (s->key == Qt::Key_Tab && (s->modifiers & Qt::ShiftModifier)) {
            s->key = Qt::Key_Backtab;
            s->text.clear();
        }
        if (s->modifiers & (Qt::ControlModifier | Qt::AltModifier))
            s->text.clear();
        else if (s->modifiers & Qt::ShiftModifier)
            s->text = s->text.toUpper();
        // Only the first event of the call starts a step, so the whole list goes out together in
        // one turn, behind any keys queued before it.
        pending().enqueue({e.type, *s, first});
        first = false;
    }
    scheduleDelivery();
}

void restoreAllOverrideCursors()
{
    // Override cursors stack, so each setOverrideCursor needs its own restore, and the loop runs
    // until the stack is empty.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

namespace {

class InputDrop : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        // ShortcutOverride is swallowed too, so a dropped key cannot trigger a shortcut either.
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void discardPendingInput()
{
    // Only a widget application has windows and input to drop.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Installed on the application object, the filter sees every object's events. It lives on the
    // stack and is removed before it goes out of scope.
    InputDrop drop;
    QCoreApplication::instance()->installEventFilter(&drop);
    // Reads what the window system holds for the program, then delivers it.
    QGuiApplication::sync();
    QCoreApplication::instance()->removeEventFilter(&drop);
}

BusyCursor::BusyCursor()
{
    // The cursor is only set, and so only restored in the destructor, when a widget application
    // exists. Nesting guards stacks their cursors and unwinds them in order.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        active_ = true;
    }
}

BusyCursor::~BusyCursor()
{
    if (active_)
        QApplication::restoreOverrideCursor();
}

ActivationWatcher::ActivationWatcher(QWidget* window)
    : QObject(window), window_(window ? window->window() : nullptr)
{
    if (qApp)
        qApp->installEventFilter(this);
}

bool ActivationWatcher::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() != QEvent::WindowActivate || !obj->isWidgetType())
        return false;
    QWidget* w = static_cast<QWidget*>(obj);
    if (!w->isWindow())
        return false;
    if (w == window_) {
        // An activation fires on the first one seen, or after another window of this program was
        // active. Activation of windows that isMessageBox accepts, and of other programs' windows
        // (which send no event here), leaves otherActivated_ unset, so returning from them does
        // not fire.
        const bool fire = !seen_ || otherActivated_;
        seen_ = true;
        otherActivated_ = false;
        // pending_ keeps repeated activations before the queued emit runs down to a single signal.
        if (fire && !pending_) {
            pending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pending_ = false;
                    emit activated();
                },
                Qt::QueuedConnection);
        }
    } else if (!isMessageBox(w)) {
        otherActivated_ = true;
    }
    return false;
}

void TypeOver::arm(QLineEdit* edit, int cursor)
{
    armed_ = true;
    cursor_ = cursor;
    edit->selectAll();
}

void TypeOver::focusIn(QLineEdit* edit, Qt::FocusReason reason, bool first)
{
    switch (reason) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // Back from a box, a popup or another program: as it was left,
        // except at the window's first focus.
        if (first || armed_)
            arm(edit, armed_ ? cursor_ : -1);
        break;
    case Qt::MouseFocusReason:
        // The release places the cursor and selects.
        armed_ = true;
        cursor_ = -1;
        break;
    default:
        arm(edit);
        break;
    }
}

void TypeOver::focusOut(Qt::FocusReason reason)
{
    // Losing focus to a popup or another window keeps the armed state for focusIn to restore. Any
    // other focus loss disarms.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        armed_ = false;
}

void TypeOver::mousePress(QMouseEvent* ev)
{
    if (ev->button() == Qt::LeftButton)
        press_ = ev->position().toPoint();
}

void TypeOver::mouseRelease(QLineEdit* edit, QMouseEvent* ev)
{
    if (ev->button() != Qt::LeftButton)
        return;
    // Example: a press at x 10 and release at x 40, with a drag distance of 10, moves 30 pixels.
    // If text is now selected, that selection stands and the text is not typed over. A shorter
    // move arms with the cursor where the press fell.
    if ((ev->position().toPoint() - press_).manhattanLength() >= QApplication::startDragDistance()
        && edit->hasSelectedText()) {
        armed_ = false;   // a selection dragged on purpose
        return;
    }
    arm(edit, edit->cursorPositionAt(press_));
}

// A double click selects the whole date, as a click does, not a part.
void TypeOver::mouseDoubleClick(QLineEdit* edit, QMouseEvent* ev)
{
    if (ev->button() == Qt::LeftButton)
        arm(edit, edit->cursorPositionAt(ev->position().toPoint()));
}

void TypeOver::key(QLineEdit* edit, QKeyEvent* ev)
{
    if (!armed_)
        return;
    switch (ev->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        armed_ = false;
        edit->deselect();
        // The cursor goes back where the click put it, clamped to the current text. With cursor_ 7
        // and a text of 5 characters it lands at 5, and with -1 it lands at the end. The line edit
        // then applies the key from there.
        edit->setCursorPosition(cursor_ < 0 ? int(edit->text().size()) : qMin(cursor_, int(edit->text().size())));
        return;
    default:
        break;
    }
    // A paste or cut under the armed state acts on the whole text, so its selection is restored
    // before the line edit acts.
    if (ev->matches(QKeySequence::Paste) || ev->matches(QKeySequence::Cut)) {
        armed_ = false;
        edit->selectAll();
        return;
    }
    const QString t = ev->text();
    // Only printable text with no Ctrl, Alt or Meta replaces the text. Other keys, such as Tab or
    // Ctrl+C, leave it armed.
    if (!t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127
        && !(ev->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        armed_ = false;
        edit->selectAll();
    }
}

void TypeOver::paste(QLineEdit* edit)
{
    // An unarmed paste goes in at the cursor, as usual.
    if (!armed_)
        return;
    armed_ = false;
    edit->selectAll();
}

} // namespace ui
