/*
 * Clicks a focused push button on unmodified Enter through one application-wide event filter,
 * installed by a startup hook once the application object exists. The filter is a child of the
 * application. The static QPointer marks it as installed and clears itself if the filter is
 * destroyed.
 */
#include "ButtonEnter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {

class ButtonEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            return false;
        // Masking KeypadModifier lets keypad Enter count as unmodified; any other modifier passes
        // the key on.
        if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* b = qobject_cast<QPushButton*>(obj);
        if (!b || !b->isEnabled() || !b->isVisible())
            return false;
        // A repeat is still consumed, so a held key neither clicks again nor reaches the button.
        if (!ke->isAutoRepeat())
            b->click();
        return true;
    }
};

QPointer<ButtonEnter>& installed()
{
    static QPointer<ButtonEnter> f;
    return f;
}

} // namespace

void installButtonEnter()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed())
        return;
    // Application filters run last-installed first: this one, installed
    // with the application, sees a key after every form's key preview.
    installed() = new ButtonEnter(app);
    app->installEventFilter(installed());
}

} // namespace ui

namespace {

void vidrolButtonEnterAtStart()
{
    ui::installButtonEnter();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(vidrolButtonEnterAtStart)
