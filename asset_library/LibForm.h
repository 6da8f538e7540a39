#pragma once

#include <QDialog>
#include <QVariant>
#include <functional>

#include "platform/ui/Registration.h"

// Base of the library's forms: the members the entry class calls by name
// ("show" with 1 = modal, "zorder"), unloading by closing and deleting.
class LibForm : public QDialog {
    Q_OBJECT
public:
    explicit LibForm(QWidget* parent = nullptr);
    using QDialog::show;
    // 1: modal (returns when the form has closed, after which it is gone);
    // 0: modeless.
    Q_INVOKABLE void show(const QVariant& modal);
    Q_INVOKABLE void zorder(const QVariant& position = 0);
    // Closes and deletes the form.
    Q_INVOKABLE void unload();
};

namespace vidrol {

using FormFactory = std::function<LibForm*()>;

// Forms register themselves by name (VIDROL_REGISTER_FORM); the entry
// class loads them by name, letter case ignored.
void registerForm(const QString& name, FormFactory factory);
bool hasForm(const QString& name);
// A new, not yet shown instance; nullptr when the library has no such form.
LibForm* loadForm(const QString& name);
// The library's loaded forms, in the order they were loaded.
QList<LibForm*> loadedForms();

} // namespace vidrol

#define VIDROL_REGISTER_FORM(Class)                                                              \
    VIDROL_AT_LOAD(vidrolFormRegistration_##Class,                                               \
                   { vidrol::registerForm(QStringLiteral(#Class), [] { return new Class; }); })
