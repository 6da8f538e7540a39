#pragma once

namespace ui {

// The platform's rule for push buttons: Enter or keypad Enter without
// Shift, Ctrl, Alt or Meta on a focused push button clicks it, in every
// window of the process. Check boxes, option buttons and tool buttons are
// not push buttons and keep their own keys; a held key's repeats click
// nothing. The rule comes after every form's key preview (an application
// event filter installed later than it), so a form that takes Enter there
// still has it to itself.
//
// Installed when the application object is made; installing it again
// does nothing.
void installButtonEnter();

} // namespace ui
