#include "Widgets.h"

#include "Messages.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QQueue>
#include <QScreen>
#include <QWidget>

namespace ui {
namespace {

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

struct NamedKey {
    int key;
    const char* text;
};

const QHash<QString, NamedKey>& namedKeys()
{
    static const QHash<QString, NamedKey> keys = [] {
        QHash<QString, NamedKey> k;
        k.insert(QStringLiteral("tab"), {Qt::Key_Tab, "\t"});
        k.insert(QStringLiteral("enter"), {Qt::Key_Return, "\r"});
        k.insert(QStringLiteral("esc"), {Qt::Key_Escape, "\x1b"});
        k.insert(QStringLiteral("escape"), {Qt::Key_Escape, "\x1b"});
        k.insert(QStringLiteral("up"), {Qt::Key_Up, ""});
        k.insert(QStringLiteral("down"), {Qt::Key_Down, ""});
        k.insert(QStringLiteral("left"), {Qt::Key_Left, ""});
        k.insert(QStringLiteral("right"), {Qt::Key_Right, ""});
        k.insert(QStringLiteral("home"), {Qt::Key_Home, ""});
        k.insert(QStringLiteral("end"), {Qt::Key_End, ""});
        k.insert(QStringLiteral("pgup"), {Qt::Key_PageUp, ""});
        k.insert(QStringLiteral("pgdn"), {Qt::Key_PageDown, ""});
        k.insert(QStringLiteral("del"), {Qt::Key_Delete, "\x7f"});
        k.insert(QStringLiteral("delete"), {Qt::Key_Delete, "\x7f"});
        k.insert(QStringLiteral("ins"), {Qt::Key_Insert, ""});
        k.insert(QStringLiteral("insert"), {Qt::Key_Insert, ""});
        k.insert(QStringLiteral("bs"), {Qt::Key_Backspace, "\b"});
        k.insert(QStringLiteral("bksp"), {Qt::Key_Backspace, "\b"});
        k.insert(QStringLiteral("backspace"), {Qt::Key_Backspace, "\b"});
        for (int i = 1; i <= 16; ++i)
            k.insert(QStringLiteral("f%1").arg(i), {Qt::Key_F1 + i - 1, ""});
        return k;
    }();
    return keys;
}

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
        const auto it = namedKeys().constFind(name.toLower());
        if (it == namedKeys().constEnd()) {
            qWarning("sendKeys: unknown key {%s}", qPrintable(name));
            return;
        }
        KeyStroke s;
        s.key = it->key;
        s.modifiers = mods;
        s.text = QString::fromLatin1(it->text);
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

// Keystrokes waiting for the event loop, in order, over every call.
QQueue<KeyStroke>& pending()
{
    static QQueue<KeyStroke> q;
    return q;
}
bool g_deliveryScheduled = false;

void deliverNext();

void scheduleDelivery()
{
    if (g_deliveryScheduled || !qApp)
        return;
    g_deliveryScheduled = true;
    QMetaObject::invokeMethod(qApp, &deliverNext, Qt::QueuedConnection);
}

void deliverNext()
{
    g_deliveryScheduled = false;
    if (pending().isEmpty())
        return;
    const KeyStroke s = pending().dequeue();
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (target) {
        QPointer<QWidget> guard(target);
        QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text);
        QCoreApplication::sendEvent(target, &press);
        if (guard) {
            QKeyEvent release(QEvent::KeyRelease, s.key, s.modifiers, s.text);
            QCoreApplication::sendEvent(guard, &release);
        }
    }
    // The next keystroke goes to whatever has the focus after this one.
    if (!pending().isEmpty())
        scheduleDelivery();
}

} // namespace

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
    if (w->isWindow()) {
        w->resize(r.size());
        w->move(r.topLeft());
    } else {
        w->setGeometry(r);
    }
}

QList<KeyStroke> parseKeys(const QString& keys)
{
    QList<KeyStroke> out;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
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
    for (const KeyStroke& s : parseKeys(keys))
        pending().enqueue(s);
    scheduleDelivery();
}

void restoreAllOverrideCursors()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

BusyCursor::BusyCursor()
{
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
        const bool fire = !seen_ || otherActivated_;
        seen_ = true;
        otherActivated_ = false;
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

} // namespace ui
