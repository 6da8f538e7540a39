#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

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

// Calls the method; arguments are converted to the parameter types.
// Returns the method's result (invalid for void).
QVariant invokeMember(QObject* obj, const QString& name, const QVariantList& args = {});
bool hasMethod(const QObject* obj, const QString& name);
QVariant readProperty(const QObject* obj, const QString& name);
void writeProperty(QObject* obj, const QString& name, const QVariant& value);
bool hasProperty(const QObject* obj, const QString& name);
// A descendant by objectName, letter case ignored; nullptr when none.
QObject* findChildByName(QObject* parent, const QString& name);

} // namespace ui
