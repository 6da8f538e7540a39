/*
 * Routes every message box through show, which fills in the title and buttons, attaches and logs
 * the detail of a failure being handled, and then asks either an installed Responder or a real
 * QMessageBox for the answer. The real box is modal, with Hungarian button texts, a fixed border
 * and a width that fits its title. Shared globals count the open boxes and note whether the latest
 * window activation followed a box, and boxJustClosed reports both. ScriptedResponder swaps in its
 * own responder for its lifetime and puts the previous one back.
 */
#include "Messages.h"

#include "ErrorLog.h"
#include "FixedBorder.h"

#include "platform/ado/Error.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui {
namespace {

// A dynamic property that marks a window as one of the service's boxes; isMessageBox reads it.
const char* const kBoxProperty = "vidrolMessageBox";
// Pixels a title bar takes besides its text (icon, buttons, margins).
constexpr int kTitleBarExtra = 140;

QString g_defaultTitle;
bool g_defaultTitleSet = false;
Responder g_responder;
std::function<void()> g_beeper;
// A nesting count raised around each exec, so a box opened during another's exec keeps it above
// zero.
int g_openBoxes = 0;
// The tracker's state: whether the last activated window was a box, and whether the activation now
// being handled follows one.
bool g_lastActiveWasBox = false;
bool g_activationFromBox = false;

// Watches every window activation of the program: an activation that
// comes right after one of the service's boxes was the active window is
// the one its closing caused.
class ActivationTracker : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::WindowActivate && obj->isWidgetType() && static_cast<QWidget*>(obj)->isWindow()) {
            const bool box = isMessageBox(obj);
            if (!box) {
                g_activationFromBox = g_lastActiveWasBox;
                if (g_activationFromBox)
                    QTimer::singleShot(0, [] { g_activationFromBox = false; });
            }
            g_lastActiveWasBox = box;
        }
        return false;
    }
};

// The tracker is created once and owned by the application object; before a QApplication exists
// nothing is installed, and a later call tries again.
void installTracker()
{
    static ActivationTracker* tracker = nullptr;
    if (!tracker && qApp) {
        tracker = new ActivationTracker;
        tracker->setParent(qApp);
        qApp->installEventFilter(tracker);
    }
}

// Order in which a box's first button is taken.
const QMessageBox::StandardButton kButtonOrder[] = {
    QMessageBox::Ok,     QMessageBox::Save,    QMessageBox::SaveAll, QMessageBox::Open,
    QMessageBox::Yes,    QMessageBox::YesToAll, QMessageBox::Abort,  QMessageBox::Retry,
    QMessageBox::Ignore, QMessageBox::No,      QMessageBox::NoToAll, QMessageBox::Cancel,
    QMessageBox::Close,  QMessageBox::Discard, QMessageBox::Apply,   QMessageBox::Reset,
    QMessageBox::RestoreDefaults, QMessageBox::Help,
};

// A missing parent falls back to the active window, so the box is modal over it. The QPointer lets
// the box be read after exec only if it still exists; otherwise the fallback answer below applies.
QMessageBox::StandardButton realBox(const Message& m, QWidget* parent)
{
    installTracker();
    if (!parent)
        parent = QApplication::activeWindow();
    QPointer<QMessageBox> box = new QMessageBox(m.icon, m.title, m.text, m.buttons, parent);
    // Plain text, so markup characters in a message show literally.
    box->setTextFormat(Qt::PlainText);
    if (!m.detail.isEmpty())
        box->setDetailedText(m.detail);
    setFixedBorder(box);
    markAsMessageBox(box);
    // Only the buttons the box actually has get the Hungarian text.
    for (QMessageBox::StandardButton b : kButtonOrder)
        if (QAbstractButton* button = box->button(b))
            button->setText(buttonText(b));
    const QMessageBox::StandardButton def = defaultAnswer(m);
    if (def != QMessageBox::NoButton)
        box->setDefaultButton(def);
    // A box with a short text is still wide enough for its whole title
    // (with room for the title bar's icon and buttons).
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        QFont titleFont = box->font();
        titleFont.setBold(true);
        const int width = QFontMetrics(titleFont).horizontalAdvance(m.title) + kTitleBarExtra;
        // A spacer row spanning every column sets the minimum width: for example, a title 300
        // pixels wide in bold gives a 440-pixel spacer.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }

    // The operator answers with the normal pointer, also during busy work.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The count covers the modal loop, so boxJustClosed is true while the box is open.
    ++g_openBoxes;
    box->exec();
    --g_openBoxes;
    QApplication::restoreOverrideCursor();

    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (box) {
        answer = box->standardButton(box->clickedButton());
        delete box;
    }
    // For example, Yes|No closed without a click answers No, and a box with OK alone answers its
    // default, OK.
    if (answer == QMessageBox::NoButton) {
        // Closed without a button: the way out the box offers.
        if (m.buttons & QMessageBox::Cancel)
            answer = QMessageBox::Cancel;
        else if (m.buttons & QMessageBox::No)
            answer = QMessageBox::No;
        else
            answer = def;
    }
    return answer;
}

// The detail of the failure being handled, when the text tells it.
QString handledDetail(const QString& text, QString* source)
{
    // Only inside a catch handler does current_exception return the failure being handled;
    // anywhere else it is null and there is no detail.
    const std::exception_ptr failure = std::current_exception();
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const ado::Error& e) {
        // The detail is attached only when the box text contains the failure's description, so an
        // unrelated box shown from a catch block gets none. Any other exception type gives no
        // detail.
        if (!e.detail().isEmpty() && !e.description().isEmpty() && text.contains(e.description())) {
            *source = e.source();
            return e.detail();
        }
    } catch (...) {
    }
    return QString();
}

} // namespace

QString buttonText(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return QStringLiteral("OK");
    case QMessageBox::Cancel: return QStringLiteral("Mégse");
    case QMessageBox::Yes: return QStringLiteral("Igen");
    case QMessageBox::No: return QStringLiteral("Nem");
    case QMessageBox::Abort: return QStringLiteral("Megszakítás");
    case QMessageBox::Retry: return QStringLiteral("Ismét");
    case QMessageBox::Ignore: return QStringLiteral("Kihagyás");
    case QMessageBox::Close: return QStringLiteral("Bezárás");
    case QMessageBox::Save: return QStringLiteral("Mentés");
    case QMessageBox::SaveAll: return QStringLiteral("Az összes mentése");
    case QMessageBox::Open: return QStringLiteral("Megnyitás");
    case QMessageBox::Discard: return QStringLiteral("Elvetés");
    case QMessageBox::Apply: return QStringLiteral("Alkalmaz");
    case QMessageBox::Reset: return QStringLiteral("Alaphelyzet");
    case QMessageBox::RestoreDefaults: return QStringLiteral("Alapértékek visszaállítása");
    case QMessageBox::Help: return QStringLiteral("Súgó");
    case QMessageBox::YesToAll: return QStringLiteral("Igen, mindet");
    case QMessageBox::NoToAll: return QStringLiteral("Nem, egyiket sem");
    default: return QString();
    }
}

// A default button the box lacks is ignored. For example, Yes|No with defaultButton Cancel gives
// Yes, the first of the two in kButtonOrder.
QMessageBox::StandardButton defaultAnswer(const Message& m)
{
    if (m.defaultButton != QMessageBox::NoButton && (m.buttons & m.defaultButton))
        return m.defaultButton;
    for (QMessageBox::StandardButton b : kButtonOrder)
        if (m.buttons & b)
            return b;
    return QMessageBox::NoButton;
}

// Works on a copy so the caller's Message is not altered, while the responder and the log see the
// completed one. With a detail, the failure is logged under its source, or the title when there is
// none, before the box; failureTold follows the answer.
QMessageBox::StandardButton show(const Message& msg, QWidget* parent)
{
    Message m = msg;
    if (m.title.isEmpty())
        m.title = defaultTitle();
    // No buttons at all become OK, so every box has a way to answer.
    if (!m.buttons)
        m.buttons = QMessageBox::Ok;
    QString source;
    if (m.detail.isEmpty())
        m.detail = handledDetail(m.text, &source);
    if (!m.detail.isEmpty())
        logFailure(m.text, m.detail, source.isEmpty() ? m.title : source);
    const QMessageBox::StandardButton answer = g_responder ? g_responder(m) : realBox(m, parent);
    if (!m.detail.isEmpty())
        failureTold();
    return answer;
}

QMessageBox::StandardButton info(const QString& text, const QString& title, QWidget* parent)
{
    return show(Message{title, text, QMessageBox::Ok, QMessageBox::Information}, parent);
}

QMessageBox::StandardButton error(const QString& text, const QString& title, QWidget* parent, const QString& detail)
{
    return show(Message{title, text, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::NoButton, detail}, parent);
}

bool ask(const QString& text, const QString& title, QWidget* parent, QMessageBox::Icon icon)
{
    return show(Message{title, text, QMessageBox::Yes | QMessageBox::No, icon, QMessageBox::Yes}, parent)
           == QMessageBox::Yes;
}

void setDefaultTitle(const QString& title)
{
    g_defaultTitle = title;
    g_defaultTitleSet = true;
}

QString defaultTitle()
{
    if (g_defaultTitleSet)
        return g_defaultTitle;
    return QCoreApplication::applicationName();
}

void setResponder(Responder r)
{
    g_responder = std::move(r);
}

void beep()
{
    if (g_beeper)
        g_beeper();
    else
        QApplication::beep();
}

void setBeeper(std::function<void()> b)
{
    g_beeper = std::move(b);
}

// True throughout an open box and while the activation its closing causes is being handled.
bool boxJustClosed()
{
    return g_openBoxes > 0 || g_activationFromBox;
}

bool isMessageBox(const QObject* window)
{
    return window && window->property(kBoxProperty).toBool();
}

void markAsMessageBox(QObject* window)
{
    if (window)
        window->setProperty(kBoxProperty, true);
    installTracker();
}

// The lambda is bound to this object and the restore puts back what was present at construction.
// Nested instances must therefore be destroyed in reverse order of creation.
ScriptedResponder::ScriptedResponder()
    : previous_(g_responder)
{
    setResponder([this](const Message& m) {
        boxes_.append(m);
        if (onBox)
            onBox(m);
        // Queued answers are used first in, first out, one for each box.
        if (!answers_.isEmpty())
            return answers_.takeFirst();
        return defaultAnswer(m);
    });
}

ScriptedResponder::~ScriptedResponder()
{
    setResponder(std::move(previous_));
}

} // namespace ui
