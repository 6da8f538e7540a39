#pragma once

#include <QString>

class QWidget;

// Control arrays: member k of array "Name" is the widget named "Name_k";
// member 0 is the template drawn at design time, further members are
// loaded at run time as its copies.
namespace vezerlotomb {

// The member's name: "Ucc_mx" and 3 give "Ucc_mx_3".
QString tagNev(const QString& tomb, int k);

// Member k of the array, searched below the form; nullptr when not loaded.
QWidget* tag(QWidget* form, const QString& tomb, int k);

// Loads member k as a copy of the template: same container, place, size,
// font and settings (an input field's type, length, formats, decimal
// character, colours, text; a label's text and alignment), hidden. Throws
// std::runtime_error when the template is missing or k is already loaded.
QWidget* betolt(QWidget* form, const QString& tomb, int k);

// Unloads member k (k > 0; the template stays); nothing when not loaded.
void kiurit(QWidget* form, const QString& tomb, int k);

// The highest loaded index plus one (1 with the template alone).
int darab(QWidget* form, const QString& tomb);

} // namespace vezerlotomb
