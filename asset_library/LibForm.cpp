#include "LibForm.h"

#include <QHash>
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

} // namespace vidrol
