/*
 * Exercises name-based access to Qt objects: ui::invokeMember, invokeMemberInOut, hasMethod,
 * readProperty, writeProperty, hasProperty and findChildByName, with names matched regardless of
 * letter case. Sample exposes properties, overloaded invokable methods, a slot and reference
 * parameters. With these the tests check that an overload is chosen by argument count, that
 * arguments are converted, that reference arguments are written back, and that each failure
 * carries its exact ui::MemberError text. errorOf turns a thrown MemberError into its description
 * so failure cases can be compared as data.
 */
#include "platform/ui/Members.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Only members registered with moc (Q_PROPERTY, Q_INVOKABLE, slots) can be reached by name;
// Q_OBJECT and the .moc include at the end of the file make them visible, so a new test member
// needs one of these markers.
class Sample : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Szamlalo READ szamlalo WRITE setSzamlalo)
    Q_PROPERTY(QString Csak READ csak)
public:
    QString caption() const { return caption_; }
    void setCaption(const QString& c) { caption_ = c; }
    int szamlalo() const { return n_; }
    void setSzamlalo(int n) { n_ = n; }
    // Csak has a READ accessor and no WRITE, which the read-only refusal case relies on.
    QString csak() const { return QStringLiteral("olvasható"); }

    Q_INVOKABLE int Osszeg(int a, int b) { return a + b; }
    // This shares its name with the two-int Osszeg but takes three QString parameters, so the
    // number of arguments decides between the two.
    Q_INVOKABLE QString Osszeg(const QString& a, const QString& b, const QString& c) { return a + b + c; }
    Q_INVOKABLE QVariant Vissza(const QVariant& v) { return v; }
    Q_INVOKABLE double Fele(double x) { return x / 2; }
    Q_INVOKABLE void Frissit() { ++calls; }
    // The parameters are references, so only invokeMemberInOut can return the changed values;
    // given 4, n comes back as 40.
    Q_INVOKABLE void Cserel(QObject*& obj, int& n) { obj = this; n = n * 10; }
    // The parameter is a QWidget*, so a plain QObject argument must fail to convert, while nullptr
    // is accepted and yields the fallback text.
    Q_INVOKABLE QString Nev(QWidget* w) { return w ? w->objectName() : QStringLiteral("semmi"); }
public slots:
    void Torol() { caption_.clear(); }

public:
    // Counts Frissit calls; the test reads it directly.
    int calls = 0;

private:
    QString caption_;
    int n_ = 0;
};

// Returns an empty string when f throws nothing, so a case that wrongly succeeds fails its
// comparison; exceptions other than MemberError pass through to the test.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ui::MemberError& e) {
        return e.description();
    }
    return QString();
}

TEST(Members, MethodsByNameInAnyLetterCase)
{
    Sample s;
    // {2, 3} has two values, which picks the two-int Osszeg and gives 5.
    EXPECT_EQ(ui::invokeMember(&s, QStringLiteral("OSSZEG"), {2, 3}).toInt(), 5);
    // The overload with the matching parameter count.
    EXPECT_EQ(ui::invokeMember(&s, QStringLiteral("osszeg"), {QStringLiteral("a"), QStringLiteral("b"), 1}).toString(),
              QStringLiteral("ab1"));
    ui::invokeMember(&s, QStringLiteral("frissit"));
    EXPECT_EQ(s.calls, 1);
    // Frissit returns void, so the result is an invalid QVariant and not a default value.
    EXPECT_FALSE(ui::invokeMember(&s, QStringLiteral("Frissit")).isValid());
    s.setCaption(QStringLiteral("x"));
    ui::invokeMember(&s, QStringLiteral("torol"));   // a slot
    EXPECT_TRUE(s.caption().isEmpty());
    EXPECT_EQ(ui::invokeMember(&s, QStringLiteral("vissza"), {QStringLiteral("ő")}).toString(), QStringLiteral("ő"));
    EXPECT_TRUE(ui::hasMethod(&s, QStringLiteral("KIBONT")) == false);
    EXPECT_TRUE(ui::hasMethod(&s, QStringLiteral("fele")));
}

TEST(Members, ArgumentsAreConverted)
{
    Sample s;
    // The string 2 and the double 3.0 are converted to the int parameters, so the sum is 5.
    EXPECT_EQ(ui::invokeMember(&s, QStringLiteral("Osszeg"), {QStringLiteral("2"), 3.0}).toInt(), 5);
    EXPECT_DOUBLE_EQ(ui::invokeMember(&s, QStringLiteral("Fele"), {QStringLiteral("3")}).toDouble(), 1.5);
    // An empty QVariant converts to the parameter type's default, 0.0, so the call returns half of
    // that instead of failing.
    EXPECT_DOUBLE_EQ(ui::invokeMember(&s, QStringLiteral("Fele"), {QVariant()}).toDouble(), 0.0);

    QWidget w;
    w.setObjectName(QStringLiteral("Grd1"));
    EXPECT_EQ(ui::invokeMember(&s, QStringLiteral("nev"), {QVariant::fromValue(&w)}).toString(), QStringLiteral("Grd1"));
    EXPECT_EQ(ui::invokeMember(&s, QStringLiteral("nev"), {QVariant::fromValue<QObject*>(nullptr)}).toString(),
              QStringLiteral("semmi"));

    // Reference parameters come back changed.
    QObject other;
    // args is passed by reference: after the call, slot 0 holds the Sample itself and slot 1 holds
    // 4 times 10.
    QVariantList args{QVariant::fromValue<QObject*>(&other), 4};
    ui::invokeMemberInOut(&s, QStringLiteral("cserel"), args);
    EXPECT_EQ(args[0].value<QObject*>(), &s);
    EXPECT_EQ(args[1].toInt(), 40);
}

TEST(Members, FailuresAreReadable)
{
    Sample s;
    QObject plain;
    // Each case pairs a call with the exact message its MemberError must carry, with the member
    // name spelled as the caller gave it.
    struct Case {
        std::function<void()> call;
        QString expected;
    } cases[] = {
        {[&] { ui::invokeMember(&s, QStringLiteral("Nincsilyen")); },
         QStringLiteral("Az objektum nem támogatja ezt a tulajdonságot vagy metódust: Nincsilyen")},
        {[&] { ui::invokeMember(&s, QStringLiteral("Fele"), {1, 2}); },
         QStringLiteral("Az argumentumok száma nem megfelelő: Fele")},
        {[&] { ui::invokeMember(&s, QStringLiteral("Fele"), {QStringLiteral("abc")}); },
         QStringLiteral("Típuseltérés: Fele (1. argumentum)")},
        {[&] { ui::invokeMember(&s, QStringLiteral("Nev"), {QVariant::fromValue(&plain)}); },
         QStringLiteral("Típuseltérés: Nev (1. argumentum)")},
        {[&] { ui::readProperty(&s, QStringLiteral("Szin")); },
         QStringLiteral("Az objektum nem támogatja ezt a tulajdonságot vagy metódust: Szin")},
        {[&] { ui::writeProperty(&s, QStringLiteral("csak"), QStringLiteral("x")); },
         QStringLiteral("A tulajdonság csak olvasható: csak")},
        {[&] { ui::writeProperty(&s, QStringLiteral("szamlalo"), QStringLiteral("sok")); },
         QStringLiteral("Típuseltérés: szamlalo")},
        {[&] { ui::invokeMember(nullptr, QStringLiteral("show")); }, QStringLiteral("Az objektum nem létezik: show")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.expected);
    // None of the rejected writes may reach the object: the refused string for szamlalo leaves it
    // at 0.
    EXPECT_EQ(s.szamlalo(), 0);
}

TEST(Members, PropertiesAndChildrenByName)
{
    Sample s;
    ui::writeProperty(&s, QStringLiteral("CAPTION"), QStringLiteral("Értékcsökkenés"));
    EXPECT_EQ(ui::readProperty(&s, QStringLiteral("caption")).toString(), QStringLiteral("Értékcsökkenés"));
    // The string 12 is converted to int for the int property.
    ui::writeProperty(&s, QStringLiteral("szamlalo"), QStringLiteral("12"));
    EXPECT_EQ(s.szamlalo(), 12);
    // objectName is declared by QObject, so lookup also covers inherited properties.
    EXPECT_TRUE(ui::hasProperty(&s, QStringLiteral("objectname")));   // inherited
    EXPECT_FALSE(ui::hasProperty(&s, QStringLiteral("Tag")));
    // A dynamic property can be found only after it is set; just before this line hasProperty saw
    // no Tag.
    s.setProperty("Tag", 7);                                          // an existing dynamic one
    EXPECT_EQ(ui::readProperty(&s, QStringLiteral("tag")).toInt(), 7);

    QWidget form;
    auto* panel = new QWidget(&form);
    auto* field = new QLineEdit(panel);
    field->setObjectName(QStringLiteral("Uc_Bruttoertek"));
    // The search goes through panel, so it reaches grandchildren, and the name matches regardless
    // of letter case.
    EXPECT_EQ(ui::findChildByName(&form, QStringLiteral("uc_bruttoERTEK")), field);
    EXPECT_EQ(ui::findChildByName(&form, QStringLiteral("Uc_Nincs")), nullptr);
    EXPECT_EQ(ui::readProperty(field, QStringLiteral("ENABLED")).toBool(), true);
}

} // namespace

#include "MembersTest.moc"
