#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

// Members called by name through Qt's meta-object system, letter case
// ignored: Q_INVOKABLE methods (and slots) and Q_PROPERTYs, and child
// objects by objectName. Failures throw ado-independent MemberError.
namespace ui {

class MemberError : public std::runtime_error {
public:
    explicit MemberError(const QString& description);
    QString description() const { return description_; }

private:
    QString description_;
};

// Calls the method; arguments are converted to the parameter types. Of
// several methods of the name, the one whose parameter count matches the
// arguments (and whose types they convert to) is called.
// Returns the method's result (invalid for void).
QVariant invokeMember(QObject* obj, const QString& name, const QVariantList& args = {});
// The same, and the arguments come back as the method left them (for
// reference parameters such as "QObject*&" or "int&").
QVariant invokeMemberInOut(QObject* obj, const QString& name, QVariantList& args);
bool hasMethod(const QObject* obj, const QString& name);
// Q_PROPERTYs first, then dynamic properties the object already has.
QVariant readProperty(const QObject* obj, const QString& name);
void writeProperty(QObject* obj, const QString& name, const QVariant& value);
bool hasProperty(const QObject* obj, const QString& name);
// The restricted lookup for member names held in configuration texts:
// declared Q_INVOKABLE methods and Q_PROPERTYs only (no slots, no dynamic
// properties), letter case ignored.
QVariant invokeDeclared(QObject* obj, const QString& name, const QVariantList& args = {});
bool hasDeclaredMethod(const QObject* obj, const QString& name);
bool hasDeclaredProperty(const QObject* obj, const QString& name);
QVariant readDeclaredProperty(const QObject* obj, const QString& name);
void writeDeclaredProperty(QObject* obj, const QString& name, const QVariant& value);
// A descendant by objectName, letter case ignored; nullptr when none.
QObject* findChildByName(QObject* parent, const QString& name);

} // namespace ui
