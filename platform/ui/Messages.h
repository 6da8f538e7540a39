#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace ui {

struct Message {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // The engine's own words: the box's details part, never its sentence.
    QString detail = {};
};

using Responder = std::function<QMessageBox::StandardButton(const Message&)>;

// Every message box of the system goes through here. An empty title is
// replaced by the default title (the component's name). The standard
// buttons read in Hungarian ("OK", "Igen", "Nem", "Mégse", ...).
// A box shown while a failure is handled (inside a catch block) whose
// text tells that failure's description gets the failure's detail, when
// it has none of its own. A box with a detail shows it in its details
// part and writes it to the program's log (ErrorLog.h).
QMessageBox::StandardButton show(const Message& m, QWidget* parent = nullptr);

// Shorthands in the manner of the message boxes the forms use.
QMessageBox::StandardButton info(const QString& text, const QString& title, QWidget* parent = nullptr);
QMessageBox::StandardButton error(const QString& text, const QString& title = QStringLiteral("Hiba!"),
                                  QWidget* parent = nullptr, const QString& detail = QString());
// Yes/No question; true for Yes.
bool ask(const QString& text, const QString& title = QStringLiteral("Kérdés"), QWidget* parent = nullptr,
         QMessageBox::Icon icon = QMessageBox::Question);

// A value refused without a box (a paste that is no value the field
// takes): the system's bell. Every such refusal rings through here.
void beep();
// Replaces the bell (tests count the rings). An empty one restores it.
void setBeeper(std::function<void()> b);

// Initially the application's name.
void setDefaultTitle(const QString& title);
QString defaultTitle();

// Replaces the real boxes (tests). An empty responder restores them.
void setResponder(Responder r);

// The answer a box gets when nobody chooses: its default button, otherwise
// its first button in the usual order (OK, Yes, Abort, Retry, ...).
QMessageBox::StandardButton defaultAnswer(const Message& m);

// The Hungarian text of a standard button.
QString buttonText(QMessageBox::StandardButton b);

// True while a box of the service is open, and for the activation that
// follows its closing (see ActivationWatcher).
bool boxJustClosed();

// True for a window that is one of the service's own boxes.
bool isMessageBox(const QObject* window);
// Marks a window as one of the service's boxes (the service does this to
// its boxes; tests use it to stand in for a box).
void markAsMessageBox(QObject* window);

// Records every box and answers from a queue: the queued answer when there
// is one, otherwise the box's default answer (defaultAnswer).
class ScriptedResponder {
public:
    ScriptedResponder();    // installs itself
    ~ScriptedResponder();   // restores what was installed before
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;
    void answer(QMessageBox::StandardButton b) { answers_.append(b); }
    const QList<Message>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }
    // Runs a callback when a box appears (e.g. to check state while open).
    std::function<void(const Message&)> onBox;

private:
    QList<Message> boxes_;
    QList<QMessageBox::StandardButton> answers_;
    Responder previous_;
};

} // namespace ui
