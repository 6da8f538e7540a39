#include "LibForm.h"

#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <stdexcept>

namespace {

struct FormRegistry {
    // Keyed by the lower-case name; the value keeps the registered spelling.
    QHash<QString, QPair<QString, vidrol::FormFactory>> factories;
    QList<QPointer<LibForm>> loaded;
};

FormRegistry& registry()
{
    static FormRegistry r;
    return r;
}

constexpr const char* kUnloaded = "vidrolUnloaded";
constexpr const char* kModalUnload = "vidrolModalUnload";

} // namespace

LibForm::LibForm(QWidget* parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    registry().loaded.append(QPointer<LibForm>(this));
    // A finished form is on its way out (deleted by exec() or later by the
    // event loop) and no longer counts as loaded.
    connect(this, &QDialog::finished, this, [this] {
        if (testAttribute(Qt::WA_DeleteOnClose) || property(kModalUnload).toBool())
            setProperty(kUnloaded, true);
    });
}

void LibForm::show(const QVariant& modal)
{
    if (modal.toInt() == 1) {
        if (isVisible())
            throw std::runtime_error("A form már látható, ezért nem jeleníthető meg modálisan.");
        // exec() deletes the form when it closes (WA_DeleteOnClose), and
        // clears the attribute while it runs.
        setProperty(kModalUnload, testAttribute(Qt::WA_DeleteOnClose));
        exec();
        return;
    }
    QDialog::show();
}

void LibForm::zorder(const QVariant& position)
{
    if (position.toInt() == 0) {
        raise();
        activateWindow();
    } else {
        lower();
    }
}

void LibForm::unload()
{
    if (close())
        setProperty(kUnloaded, true);
}

// Watches the application's key presses and hands those meant for the
// form's window to formKeyDown: a filter on every control would miss the
// controls made after it was installed.
class LibFormKeyPreview : public QObject {
public:
    explicit LibFormKeyPreview(LibForm* form) : QObject(form), form_(form) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::KeyRelease || (ev->type() == QEvent::WindowActivate && obj == form_)) {
            // The press before it has gone its whole way. A release can be
            // lost (a message box the press opened took it): coming back
            // to the form ends the press too.
            last_ = nullptr;
            return false;
        }
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        if (w->window() != form_)
            return false;
        auto* key = static_cast<QKeyEvent*>(ev);
        // A key the control did not take travels on to its parents: it was
        // previewed at the first of them. A later press may be made at the
        // same address, so the time stamp is compared too.
        if (ev == last_ && key->timestamp() == lastTime_ && lastTarget_ && w != lastTarget_
            && w->isAncestorOf(lastTarget_))
            return false;
        last_ = ev;
        lastTime_ = key->timestamp();
        lastTarget_ = w;
        return form_->formKeyDown(w, key);
    }

private:
    LibForm* form_;
    const QEvent* last_ = nullptr;
    quint64 lastTime_ = 0;
    QPointer<QWidget> lastTarget_;
};

bool LibForm::formKeyDown(QWidget*, QKeyEvent*)
{
    return false;
}

void LibForm::enableKeyPreview()
{
    if (!keyPreview_ && qApp)
        keyPreview_ = new LibFormKeyPreview(this);
}

void LibForm::refreshOnActivation(std::function<void()> refresh)
{
    auto* watcher = new ui::ActivationWatcher(this);
    connect(watcher, &ui::ActivationWatcher::activated, this, std::move(refresh));
}

void LibForm::showFailure()
{
    ui::error(ui::currentErrorDescription(), QStringLiteral("Hiba!"), this);
}

void LibForm::keyPressEvent(QKeyEvent* ev)
{
    // QDialog's Esc (reject) and Enter (default button) are not the forms'.
    ev->ignore();
}

namespace vidrol {

void registerForm(const QString& name, FormFactory factory)
{
    registry().factories.insert(name.toLower(), {name, std::move(factory)});
}

bool hasForm(const QString& name)
{
    return registry().factories.contains(name.toLower());
}

LibForm* loadForm(const QString& name)
{
    auto it = registry().factories.constFind(name.toLower());
    if (it == registry().factories.constEnd())
        return nullptr;
    LibForm* form = it->second();
    if (form && form->objectName().isEmpty())
        form->setObjectName(it->first);
    return form;
}

QList<LibForm*> loadedForms()
{
    QList<LibForm*> forms;
    auto& loaded = registry().loaded;
    loaded.removeIf([](const QPointer<LibForm>& p) { return p.isNull(); });
    for (const auto& p : loaded)
        if (!p->property(kUnloaded).toBool())
            forms.append(p.data());
    return forms;
}

LibForm* findOrLoadForm(const QString& name)
{
    for (LibForm* f : loadedForms()) {
        const QString n = f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : f->objectName();
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return loadForm(name);
}

} // namespace vidrol
