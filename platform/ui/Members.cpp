/*
 * Looks up and calls Q_INVOKABLE methods, slots and properties of a QObject through its
 * meta-object, by a name compared without letter case. invokeImpl walks the methods from the end
 * and converts each argument with convertTo to the parameter's type. It calls the first method
 * whose name, count and types all fit, then copies the converted values back into the caller's
 * list. The public wrappers differ only in whether slots count and whether the list comes back.
 * Property reads and writes try declared properties first, most derived first, then dynamic ones;
 * every failure throws MemberError.
 */
#include "Members.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <vector>

namespace ui {
namespace {

// The QMetaMethod::invoke overload used below takes exactly ten argument slots; entries a method
// does not use stay default-constructed QGenericArguments.
const int kMaxArgs = 10;

// Method and property lookups both use this for a name that matches nothing, so they report the
// same text.
QString noSuchMember(const QString& name)
{
    return QStringLiteral("Az objektum nem támogatja ezt a tulajdonságot vagy metódust: %1").arg(name);
}

// Meta-object names are Latin-1 byte arrays; comparing them without case lets "Value" find a
// member declared as "value".
bool sameName(const QByteArray& a, const QString& b)
{
    return QString::fromLatin1(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The meta-object reports Q_INVOKABLE methods as QMetaMethod::Method, so declaredOnly keeps just
// those; otherwise slots count too, and signals and constructors never do.
bool callable(const QMetaMethod& m, bool declaredOnly = false)
{
    if (declaredOnly)
        return m.methodType() == QMetaMethod::Method;
    return m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot;
}

// The value converted to the given type; false when it does not convert.
bool convertTo(const QVariant& in, QMetaType type, QVariant& out)
{
    // A QVariant parameter takes the value unchanged, even an invalid one.
    if (type.id() == QMetaType::QVariant) {
        out = in;
        return true;
    }
    if (!in.isValid()) {
        // An empty value is the type's empty value (0, "", nullptr).
        out = QVariant(type, nullptr);
        return true;
    }
    // The output starts as the input, so an exact type match returns it untouched.
    out = in;
    if (out.metaType() == type)
        return true;
    // Texts that are not numbers must not become 0.
    if (in.typeId() == QMetaType::QString && (type.flags() & QMetaType::IsEnumeration) == 0) {
        const QString t = in.toString().trimmed();
        switch (type.id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        case QMetaType::Double: case QMetaType::Float: {
            bool ok = false;
            // This only checks that the text reads as a number, which stops a word like "abc"
            // quietly becoming 0; the conversion itself is left to convert at the end. Enumeration
            // targets skip the check, and their text goes straight to convert.
            t.toDouble(&ok);
            if (!ok)
                return false;
            break;
        }
        default:
            break;
        }
    }
    // A QObject pointer parameter accepts only an object of its class or a subclass. A null
    // pointer passes as a null of the parameter's type.
    if (in.canConvert<QObject*>() && (type.flags() & QMetaType::PointerToQObject)) {
        QObject* o = in.value<QObject*>();
        if (o && type.metaObject() && !o->metaObject()->inherits(type.metaObject()))
            return false;
        out = QVariant(type, &o);
        return true;
    }
    return out.convert(type);
}

// The parameter's type; a reference parameter ("int&") has no type of its
// own in the meta-object data and is taken as its base type.
QMetaType parameterType(const QMetaMethod& m, int p)
{
    // For a reference parameter, "int&" is stripped to "int" and looked up by name; a name that is
    // still unknown gives an invalid type.
    QMetaType t = m.parameterMetaType(p);
    if (t.isValid())
        return t;
    QByteArray name = m.parameterTypeName(p);
    while (name.endsWith('&'))
        name.chop(1);
    return QMetaType::fromName(name);
}

// A method that passed the name, count and type checks. Its converted values are also the storage
// the call reads from and writes through.
struct Candidate {
    QMetaMethod method;
    std::vector<QVariant> converted;
};

} // namespace

// The QString is kept beside the UTF-8 what() text, so callers get the description without a round
// trip through std::string.
MemberError::MemberError(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description)
{
}

// Slots count as well as Q_INVOKABLE methods, matching what invokeMemberInOut can call. Any
// parameter count matches.
bool hasMethod(const QObject* obj, const QString& name)
{
    if (!obj)
        return false;
    const QMetaObject* mo = obj->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (callable(m) && sameName(m.name(), name))
            return true;
    }
    return false;
}

namespace {
QVariant invokeImpl(QObject* obj, const QString& name, QVariantList& args, bool declaredOnly);
}

// The caller's list is the live argument storage: after the call each entry holds the converted
// value as the method left it, so an int& parameter hands its new value back. On a throw the list
// stays as it was.
QVariant invokeMemberInOut(QObject* obj, const QString& name, QVariantList& args)
{
    return invokeImpl(obj, name, args, false);
}

// The copy lets a const list go through the in/out path; whatever the method writes back is
// discarded.
QVariant invokeDeclared(QObject* obj, const QString& name, const QVariantList& args)
{
    QVariantList copy = args;
    return invokeImpl(obj, name, copy, true);
}

// The same walk as hasMethod, but slots are not counted, matching invokeDeclared.
bool hasDeclaredMethod(const QObject* obj, const QString& name)
{
    if (!obj)
        return false;
    const QMetaObject* mo = obj->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (callable(m, true) && sameName(m.name(), name))
            return true;
    }
    return false;
}

namespace {

// The search stops at the first method, counted from the end, whose arguments all convert; later
// candidates are not weighed for a better fit. For example, with foo(int) and foo(QString) called
// with "abc": if foo(int) comes first, "abc" fails its number check and foo(QString) is taken. The
// error thrown tells how far the best candidate got: no name, then wrong count, then a type
// failure.
QVariant invokeImpl(QObject* obj, const QString& name, QVariantList& args, bool declaredOnly)
{
    if (!obj)
        throw MemberError(QStringLiteral("Az objektum nem létezik: %1").arg(name));
    const QMetaObject* mo = obj->metaObject();
    bool nameFound = false;
    bool countFound = false;
    // A 1-based position that each failing candidate overwrites, so it names the argument of the
    // last one rejected.
    int badArg = 0;
    Candidate chosen;
    bool found = false;
    // The most derived class's methods come last: search from the end.
    for (int i = mo->methodCount() - 1; i >= 0 && !found; --i) {
        const QMetaMethod m = mo->method(i);
        if (!callable(m, declaredOnly) || !sameName(m.name(), name))
            continue;
        nameFound = true;
        if (m.parameterCount() != args.size())
            continue;
        countFound = true;
        Candidate c{m, {}};
        bool ok = true;
        for (int p = 0; p < m.parameterCount(); ++p) {
            QVariant v;
            if (!convertTo(args[p], parameterType(m, p), v)) {
                ok = false;
                badArg = p + 1;
                break;
            }
            c.converted.push_back(std::move(v));
        }
        if (ok) {
            chosen = std::move(c);
            found = true;
        }
    }
    if (!nameFound)
        throw MemberError(noSuchMember(name));
    if (!countFound)
        throw MemberError(QStringLiteral("Az argumentumok száma nem megfelelő: %1").arg(name));
    if (!found)
        throw MemberError(QStringLiteral("Típuseltérés: %1 (%2. argumentum)").arg(name).arg(badArg));
    // This is checked only after a candidate was chosen, so the name, count and type errors come
    // first for calls with more than ten arguments.
    if (args.size() > kMaxArgs)
        throw MemberError(QStringLiteral("Túl sok argumentum: %1").arg(name));

    // Each QGenericArgument points into chosen.converted, which must stay alive and unmoved until
    // invoke returns.
    QGenericArgument a[kMaxArgs];
    for (size_t p = 0; p < chosen.converted.size(); ++p) {
        QVariant& v = chosen.converted[p];
        // A QVariant parameter gets the variant itself, so the variant's address is passed; any
        // other type gets a pointer to the value held inside the variant.
        if (parameterType(chosen.method, int(p)).id() == QMetaType::QVariant)
            a[p] = QGenericArgument("QVariant", &v);
        else
            a[p] = QGenericArgument(v.typeName(), v.data());
    }

    // There are three invoke shapes: no return argument for void or an unregistered return type,
    // the result variant itself for a QVariant return, and otherwise a default-constructed value
    // of the return type that invoke fills in place.
    const QMetaType rt = chosen.method.returnMetaType();
    QVariant result;
    bool ok;
    if (rt.id() == QMetaType::Void || !rt.isValid()) {
        ok = chosen.method.invoke(obj, Qt::DirectConnection, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    } else if (rt.id() == QMetaType::QVariant) {
        ok = chosen.method.invoke(obj, Qt::DirectConnection, QGenericReturnArgument("QVariant", &result), a[0], a[1],
                                  a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    } else {
        result = QVariant(rt, nullptr);
        ok = chosen.method.invoke(obj, Qt::DirectConnection, QGenericReturnArgument(rt.name(), result.data()), a[0],
                                  a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    }
    // A false from invoke means the method did not run, and the arguments are then not copied
    // back.
    if (!ok)
        throw MemberError(QStringLiteral("A metódus nem hívható meg: %1").arg(name));
    // For reference parameters the method wrote through the pointers into converted, and those
    // values go back to the caller.
    for (size_t p = 0; p < chosen.converted.size(); ++p)
        args[int(p)] = chosen.converted[p];
    return result;
}

} // namespace

// The copy leaves the caller's list untouched, and any new values of reference parameters are
// dropped.
QVariant invokeMember(QObject* obj, const QString& name, const QVariantList& args)
{
    QVariantList copy = args;
    return invokeMemberInOut(obj, name, copy);
}

namespace {

// The walk runs from the end, so a property a subclass redeclares wins over the base class's; -1
// means none.
int findProperty(const QObject* obj, const QString& name)
{
    const QMetaObject* mo = obj->metaObject();
    for (int i = mo->propertyCount() - 1; i >= 0; --i)
        if (sameName(mo->property(i).name(), name))
            return i;
    return -1;
}

// Only dynamic properties already set on the object are found; an empty array stands for no match.
QByteArray findDynamic(const QObject* obj, const QString& name)
{
    for (const QByteArray& n : obj->dynamicPropertyNames())
        if (sameName(n, name))
            return n;
    return QByteArray();
}

} // namespace

bool hasProperty(const QObject* obj, const QString& name)
{
    return obj && (findProperty(obj, name) >= 0 || !findDynamic(obj, name).isEmpty());
}

// A declared property that cannot be read throws here and does not fall back to a dynamic property
// of the same name.
QVariant readProperty(const QObject* obj, const QString& name)
{
    if (!obj)
        throw MemberError(QStringLiteral("Az objektum nem létezik: %1").arg(name));
    const int i = findProperty(obj, name);
    if (i >= 0) {
        const QMetaProperty p = obj->metaObject()->property(i);
        if (!p.isReadable())
            throw MemberError(QStringLiteral("A tulajdonság csak írható: %1").arg(name));
        return p.read(obj);
    }
    const QByteArray dyn = findDynamic(obj, name);
    if (!dyn.isEmpty())
        return obj->property(dyn.constData());
    throw MemberError(noSuchMember(name));
}

// A declared property's value goes through convertTo, so the same number-text rule as for method
// arguments applies. A dynamic property stores the value as given. A name that matches nothing
// throws, so no new dynamic property is ever created.
void writeProperty(QObject* obj, const QString& name, const QVariant& value)
{
    if (!obj)
        throw MemberError(QStringLiteral("Az objektum nem létezik: %1").arg(name));
    const int i = findProperty(obj, name);
    if (i >= 0) {
        const QMetaProperty p = obj->metaObject()->property(i);
        if (!p.isWritable())
            throw MemberError(QStringLiteral("A tulajdonság csak olvasható: %1").arg(name));
        QVariant v;
        if (!convertTo(value, p.metaType(), v) || !p.write(obj, v))
            throw MemberError(QStringLiteral("Típuseltérés: %1").arg(name));
        return;
    }
    const QByteArray dyn = findDynamic(obj, name);
    if (!dyn.isEmpty()) {
        obj->setProperty(dyn.constData(), value);
        return;
    }
    throw MemberError(noSuchMember(name));
}

bool hasDeclaredProperty(const QObject* obj, const QString& name)
{
    return obj && findProperty(obj, name) >= 0;
}

// This check comes first, so a name that only a dynamic property has throws as unknown instead of
// reaching readProperty's dynamic branch.
QVariant readDeclaredProperty(const QObject* obj, const QString& name)
{
    if (!hasDeclaredProperty(obj, name))
        throw MemberError(noSuchMember(name));
    return readProperty(obj, name);
}

void writeDeclaredProperty(QObject* obj, const QString& name, const QVariant& value)
{
    if (!hasDeclaredProperty(obj, name))
        throw MemberError(noSuchMember(name));
    writeProperty(obj, name, value);
}

// All direct children are compared before any is searched into, so a direct child wins over a
// deeper namesake; below that the search is depth-first in child order. An empty name returns
// nullptr, so unnamed objects never match.
QObject* findChildByName(QObject* parent, const QString& name)
{
    if (!parent || name.isEmpty())
        return nullptr;
    for (QObject* c : parent->children())
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    for (QObject* c : parent->children())
        if (QObject* found = findChildByName(c, name))
            return found;
    return nullptr;
}

} // namespace ui
