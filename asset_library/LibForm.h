#pragma once

#include <QDialog>
#include <QVariant>
#include <functional>

#include "platform/ui/Registration.h"

class QKeyEvent;

// Base of the library's forms: the members the entry class calls by name
// ("show" with 1 = modal, "zorder"), unloading by closing and deleting, and
// what every form of the library does alike.
//
// Hooks for the forms built on it:
// - Key preview: after enableKeyPreview(), formKeyDown sees every key press
//   meant for the form or any control in it, controls made later included,
//   once per key and before the control; returning true takes the key (the
//   control never gets it). Boxes and other windows opened over the form
//   are not previewed. Without it the form has no key handling of its own.
// - The dialog's own keys are off: Esc does not close a form and Enter
//   presses no default button, unless the form does so in formKeyDown.
// - refreshOnActivation(refresh): refresh runs when the form first becomes
//   active and each time the operator comes back to it from another window
//   of the program (not after the form's own message boxes, so a refresh
//   that fails with a box cannot loop).
// - showFailure(): inside a catch block, the failure's description in an
//   error box "Hiba!" with OK only, over the form.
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

protected:
    // target: the widget the key was sent to (the form or a control in it).
    virtual bool formKeyDown(QWidget* target, QKeyEvent* ev);
    void enableKeyPreview();
    void refreshOnActivation(std::function<void()> refresh);
    void showFailure();
    void keyPressEvent(QKeyEvent* ev) override;

private:
    friend class LibFormKeyPreview;
    QObject* keyPreview_ = nullptr;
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
// The loaded form of that name (letter case ignored), as the entry class's
// Show finds it, or a new instance when none is loaded; nullptr when the
// library has no such form.
LibForm* findOrLoadForm(const QString& name);

} // namespace vidrol

#define VIDROL_REGISTER_FORM(Class)                                                              \
    VIDROL_AT_LOAD(vidrolFormRegistration_##Class,                                               \
                   { vidrol::registerForm(QStringLiteral(#Class), [] { return new Class; }); })
