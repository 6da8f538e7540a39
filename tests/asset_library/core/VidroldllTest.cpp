/*
 * Tests the form dispatcher Vidroldll::Show and the settings its instances share. ProbaUrlap is a
 * small form registered the way the library's forms are, and it counts its constructions in loads,
 * so a test can tell a fresh load from a reused instance. Show takes a form name, a property name,
 * a pointer to a request or value, and an argument. The tests cover modal and modeless showing,
 * calling an invokable method, reading with VbGet and writing properties, and each failure shows a
 * Hiba! box that ScriptedResponder records. ShowTest deletes every loaded form before and after
 * each test, so the counter and the form list start from nothing.
 */
#include "asset_library/LibForm.h"
#include "asset_library/ModVidroldll.h"
#include "asset_library/Vidroldll.h"

#include "platform/ado/Connection.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

// A small form of the library, registered the way the real forms are.
class ProbaUrlap : public LibForm {
    Q_OBJECT
    Q_PROPERTY(QString Felirat READ felirat WRITE setFelirat)
    Q_PROPERTY(int Szam READ szam WRITE setSzam)
public:
    // Every construction counts, including the ones Show makes through the registry.
    ProbaUrlap()
    {
        ++loads;
        setWindowTitle(QStringLiteral("Próba űrlap"));
    }
    QString felirat() const { return felirat_; }
    void setFelirat(const QString& f) { felirat_ = f; }
    int szam() const { return szam_; }
    void setSzam(int s) { szam_ = s; }
    // Invokable, so Show can find it by name through the meta-object. It keeps the argument for
    // the test to check.
    Q_INVOKABLE void Jelol(const QVariant& x) { jelolt = x; }

    // Shared by all instances and reset by ShowTest::SetUp.
    static inline int loads = 0;
    QVariant jelolt;

private:
    // The starting value that the VbGet test reads back.
    QString felirat_ = QStringLiteral("kezdő");
    int szam_ = 0;
};

// Makes the form findable by name through vidrol::hasForm and vidrol::loadForm.
VIDROL_REGISTER_FORM(ProbaUrlap);

namespace {

void unloadAll()
{
    for (LibForm* f : vidrol::loadedForms())
        delete f;
}

// Closes the modal form as soon as its own event loop runs.
void closeModalSoon()
{
    // A zero timeout fires only once an event loop runs, and here that loop is the modal form's
    // own loop inside Show. The lambda then closes the active modal widget so Show can return.
    QTimer::singleShot(0, [] {
        if (auto* w = QApplication::activeModalWidget())
            w->close();
    });
}

class ShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Deletes the forms an earlier test left loaded, then resets the counter.
        unloadAll();
        ProbaUrlap::loads = 0;
    }
    void TearDown() override { unloadAll(); }
    QList<ProbaUrlap*> loaded() const
    {
        QList<ProbaUrlap*> out;
        for (LibForm* f : vidrol::loadedForms())
            if (auto* p = qobject_cast<ProbaUrlap*>(f))
                out.append(p);
        return out;
    }
    // Records the message boxes instead of showing them. The tests read them through boxes().
    ui::ScriptedResponder boxes;
    Vidroldll lib;
};

} // namespace

TEST_F(ShowTest, BlankNameReturnsFalseAndShowsNothing)
{
    // A null name and an all-blank name both fail before any lookup: no box appears and no form is
    // loaded.
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        QVariant v = QStringLiteral("show");
        EXPECT_FALSE(lib.Show(name, QString(), &v, 1));
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(ProbaUrlap::loads, 0);
}

TEST_F(ShowTest, UnknownNameShowsOneErrorBox)
{
    QVariant v = QStringLiteral("show");
    EXPECT_FALSE(lib.Show(QStringLiteral("NincsIlyenForm"), QString(), &v, 1));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_EQ(boxes.boxes()[0].buttons, QMessageBox::Ok);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("NincsIlyenForm")));
}

TEST_F(ShowTest, ModalShowFindsTheFormInAnyLetterCaseAndUnloadsIt)
{
    // Each spelling loads a fresh instance, because closing the modal form unloads it, so three
    // rounds bring loads to 3.
    for (const QString& name : {QStringLiteral("probaurlap"), QStringLiteral("PROBAURLAP"), QStringLiteral("ProbaUrlap")}) {
        // Must be queued before Show, which blocks in the modal loop until the form closes.
        closeModalSoon();
        QVariant v = QStringLiteral("show");
        EXPECT_TRUE(lib.Show(name, QString(), &v, 1)) << name.toStdString();
        // Pending events run before the form list is checked.
        QApplication::processEvents();
        EXPECT_TRUE(loaded().isEmpty()) << "the closed form stays unloaded";
    }
    EXPECT_EQ(ProbaUrlap::loads, 3);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ShowTest, NameWithBlanksIsNotTrimmedForTheLookup)
{
    QVariant v = QStringLiteral("show");
    // The leading blank makes the name unknown, so one box appears. The last argument 0 asks for a
    // modeless show.
    EXPECT_FALSE(lib.Show(QStringLiteral(" ProbaUrlap"), QString(), &v, 0));
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(ShowTest, MethodRequestPassesItsArgumentAndReusesALoadedForm)
{
    QVariant v = QStringLiteral("jelol");
    // A request other than show or VbGet is taken as a method name, and the argument is passed to
    // that method.
    ASSERT_TRUE(lib.Show(QStringLiteral("ProbaUrlap"), QString(), &v, QStringLiteral("első")));
    ASSERT_EQ(loaded().size(), 1);
    EXPECT_EQ(loaded()[0]->jelolt.toString(), QStringLiteral("első"));

    // The method name also matches in any letter case, and the form already loaded is used again.
    v = QStringLiteral("JELOL");
    ASSERT_TRUE(lib.Show(QStringLiteral("probaurlap"), QString(), &v, 2));
    ASSERT_EQ(loaded().size(), 1) << "no second instance";
    EXPECT_EQ(loaded()[0]->jelolt.toInt(), 2);
    EXPECT_EQ(ProbaUrlap::loads, 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ShowTest, MissingMethodLoadsTheFormAndShowsOneBox)
{
    // The form is loaded before the method lookup fails, so loads is 1.
    QVariant v = QStringLiteral("NincsIlyenMetodus");
    EXPECT_FALSE(lib.Show(QStringLiteral("ProbaUrlap"), QString(), &v, 1));
    EXPECT_EQ(ProbaUrlap::loads, 1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
}

TEST_F(ShowTest, ModalShowOfAFormShownModelesslyFails)
{
    QVariant v = QStringLiteral("show");
    ASSERT_TRUE(lib.Show(QStringLiteral("ProbaUrlap"), QString(), &v, 0));
    ASSERT_EQ(loaded().size(), 1);
    EXPECT_TRUE(loaded()[0]->isVisible());
    v = QStringLiteral("show");
    // A modal show of a form already shown modelessly fails with one box and leaves that one
    // instance loaded.
    EXPECT_FALSE(lib.Show(QStringLiteral("ProbaUrlap"), QString(), &v, 1));
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(loaded().size(), 1);
}

TEST_F(ShowTest, VbGetReadsThePropertyOnlyWhenSpelledExactly)
{
    // With a property name given, only the exact text VbGet reads the property into v, and any
    // other value in v is written to the property. The property name itself matches in any letter
    // case.
    QVariant v = QStringLiteral("VbGet");
    ASSERT_TRUE(lib.Show(QStringLiteral("ProbaUrlap"), QStringLiteral("felirat"), &v));
    EXPECT_EQ(v.toString(), QStringLiteral("kezdő"));

    v = QStringLiteral("vbget");
    ASSERT_TRUE(lib.Show(QStringLiteral("ProbaUrlap"), QStringLiteral("Felirat"), &v));
    ASSERT_EQ(loaded().size(), 1);
    EXPECT_EQ(loaded()[0]->felirat(), QStringLiteral("vbget")) << "any other spelling is a write";

    v = QStringLiteral("VbGet");
    ASSERT_TRUE(lib.Show(QStringLiteral("ProbaUrlap"), QStringLiteral("FELIRAT"), &v));
    EXPECT_EQ(v.toString(), QStringLiteral("vbget"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ShowTest, RefusedPropertyGivesOneBoxPerLoadedForm)
{
    // None loaded: one is loaded, refuses, and the call ends after one box.
    QVariant v = QStringLiteral("nem szám");
    // Text that is no number is refused by the int property Szam.
    EXPECT_FALSE(lib.Show(QStringLiteral("ProbaUrlap"), QStringLiteral("Szam"), &v));
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(ProbaUrlap::loads, 1);

    // Two loaded: two boxes, no further instance.
    vidrol::loadForm(QStringLiteral("ProbaUrlap"));
    boxes.clear();
    v = QStringLiteral("nem szám");
    EXPECT_FALSE(lib.Show(QStringLiteral("ProbaUrlap"), QStringLiteral("Szam"), &v));
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(ProbaUrlap::loads, 2);

    boxes.clear();
    // An unknown property fails the same way, with one box per loaded form.
    v = QStringLiteral("NincsIlyen");
    EXPECT_FALSE(lib.Show(QStringLiteral("ProbaUrlap"), QStringLiteral("NincsIlyenTulajdonsag"), &v));
    EXPECT_EQ(boxes.boxes().size(), 2);
    for (const ui::Message& m : boxes.boxes())
        EXPECT_EQ(m.title, QStringLiteral("Hiba!"));
}

TEST_F(ShowTest, PropertyWriteSucceedsOnTheFirstFormThatTakesIt)
{
    QVariant v = 42;
    // Both names match in lower case, and 42 is written to the freshly loaded form.
    EXPECT_TRUE(lib.Show(QStringLiteral("probaurlap"), QStringLiteral("szam"), &v));
    ASSERT_EQ(loaded().size(), 1);
    EXPECT_EQ(loaded()[0]->szam(), 42);
}

TEST(FormRegistry, TheLibrarysFormsAreFoundUnderTheCallersSpellings)
{
    // The library's own forms are found under these spellings, and the test form under its
    // lower-case name.
    for (const char* name : {"Ecsszamitas", "UtEcsStorno", "EvZaras", "Konverzio", "probaurlap"})
        EXPECT_TRUE(vidrol::hasForm(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(vidrol::hasForm(QStringLiteral("NincsIlyenForm")));
    // An unknown name gives a null pointer.
    EXPECT_EQ(vidrol::loadForm(QStringLiteral("NincsIlyenForm")), nullptr);
}

TEST(VidroldllState, InstancesShareWhatTheFirstWasGiven)
{
    ado::Connection cn;
    {
        // Values set through the first instance outlive it, because they are kept in shared state,
        // as ModVidroldll::state() shows for the connection.
        Vidroldll first;
        first.setConnection(&cn);
        first.setKezeloid(7);
        first.setNyelv(QStringLiteral("HU"));
    }
    Vidroldll second;
    EXPECT_EQ(second.connection(), &cn);
    EXPECT_EQ(second.kezeloid(), 7);
    EXPECT_EQ(second.nyelv(), QStringLiteral("HU"));
    // A later setter changes what every instance sees, including ones created afterwards.
    second.setKezeloid(8);
    Vidroldll third;
    EXPECT_EQ(third.kezeloid(), 8);
    EXPECT_EQ(ModVidroldll::state().AktKapcsolat, &cn);
    // A closed connection gives no company name, and no failure.
    EXPECT_TRUE(ModVidroldll::state().AktVallalatnev.isEmpty());
    // Clears the shared pointer so it does not point at cn after cn goes out of scope.
    third.setConnection(nullptr);
}

#include "VidroldllTest.moc"
