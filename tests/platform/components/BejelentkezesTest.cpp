// The login: names and passwords against x_kezelok's salted hashes.

#include "FixedBorderCheck.h"
#include "TestDb.h"
#include "platform/components/Bejelentkezes.h"
#include "platform/components/Jelszo.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using components::BelepesEredmeny;

class BejelentkezesTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        // The stored login settings are cleared before and after every test, so a name remembered
        // by one test is never offered in another.
        settings::remove(QStringLiteral("Vidrol"), QStringLiteral("Bejelentkezes"));
        // Three operators: one with a quote in the password, one with tiltott set, and one with no
        // password.
        ujKezelo(QStringLiteral("Kovács Éva"), QStringLiteral("10"), QStringLiteral("éva'jelszó"), false);
        ujKezelo(QStringLiteral("Tiltott Tamás"), QStringLiteral("10"), QStringLiteral("tt"), true);
        ujKezelo(QStringLiteral("Jelszó Nélkül"), QStringLiteral("10"), QString(), false);
    }
    void TearDown() override
    {
        settings::remove(QStringLiteral("Vidrol"), QStringLiteral("Bejelentkezes"));
        testdb::DbTest::TearDown();
    }
    void ujKezelo(const QString& nev, const QString& kod, const QString& jelszo, bool tiltott)
    {
        // An empty password is stored as NULL; any other is stored only as the hash from
        // jelszoKivonat.
        cn().execute(QStringLiteral("insert into x_kezelok (nev, kod, jelszo, tiltott) values (?, ?, ?, ?)"),
                     ado::positional({nev, kod, jelszo.isEmpty() ? QVariant() : components::jelszoKivonat(jelszo),
                                      tiltott ? 1 : 0}));
    }
    // k, when given, receives the operator's data on success.
    BelepesEredmeny belep(const QString& nev, const QString& jelszo, components::Kezelo* k = nullptr)
    {
        return components::belepesEllenorzes(cn(), nev, jelszo, k);
    }
};

TEST_P(BejelentkezesTest, PasswordsAreCheckedAgainstTheHash)
{
    components::Kezelo k;
    // The test database's own operator, whose kod is "99".
    EXPECT_EQ(belep(testdb::Database::operatorName(), testdb::Database::operatorPassword(), &k), BelepesEredmeny::Rendben);
    EXPECT_EQ(k.nev, testdb::Database::operatorName());
    EXPECT_EQ(k.kod, QStringLiteral("99"));
    EXPECT_GT(k.id, 0);

    const struct {
        const char* nev;
        const char* jelszo;
        BelepesEredmeny vart;
    } esetek[] = {
        {"Kovács Éva", "éva'jelszó", BelepesEredmeny::Rendben},
        {"  kovács éva ", "éva'jelszó", BelepesEredmeny::Rendben},   // blanks and letter case of the name
        {"Kovács Éva", "Éva'jelszó", BelepesEredmeny::HibasAdat},    // the password's case counts
        {"Kovács Éva", "", BelepesEredmeny::HibasAdat},
        {"Senki", "éva'jelszó", BelepesEredmeny::HibasAdat},
        {"", "", BelepesEredmeny::HibasAdat},
        {"Tiltott Tamás", "tt", BelepesEredmeny::Tiltott},
        {"Tiltott Tamás", "rossz", BelepesEredmeny::HibasAdat},   // a wrong password tells nothing more
        // Without a password the operator reads as unknown, whatever is typed.
        {"Jelszó Nélkül", "", BelepesEredmeny::HibasAdat},
        {"Jelszó Nélkül", "x", BelepesEredmeny::HibasAdat},
    };
    // The streamed name and password show which case failed.
    for (const auto& e : esetek)
        EXPECT_EQ(belep(QString::fromUtf8(e.nev), QString::fromUtf8(e.jelszo)), e.vart) << e.nev << " / " << e.jelszo;
    // Nothing of the password is stored in clear.
    ado::Recordset rs = cn().execute(QStringLiteral("select jelszo from x_kezelok where nev = ?"),
                                     ado::positional({QStringLiteral("Kovács Éva")}));
    // The stored value is an encoded argon2 hash string.
    EXPECT_TRUE(rs.value(0).toString().startsWith(QStringLiteral("$argon2")));
    EXPECT_FALSE(rs.value(0).toString().contains(QStringLiteral("jelszó")));
}

TEST_P(BejelentkezesTest, OnlyOperatorsWhoMayLogInAreOffered)
{
    // The list leaves out operators with tiltott set and those without a password.
    const QStringList nevek = components::belephetoKezelok(cn());
    EXPECT_TRUE(nevek.contains(QStringLiteral("Kovács Éva")));
    EXPECT_FALSE(nevek.contains(QStringLiteral("Tiltott Tamás")));
    EXPECT_FALSE(nevek.contains(QStringLiteral("Jelszó Nélkül")));
}

// The window: a wrong password is refused with a message and may be tried
// again; the right one closes the window with the operator.
TEST_P(BejelentkezesTest, WrongPasswordMayBeRetried)
{
    // boxes records each message box raised while it lives, with title, text and icon; the tests
    // inspect these records.
    ui::ScriptedResponder boxes;
    // The second argument preselects the name in cboKezelo.
    components::BejelentkezesAblak ablak(cn(), QStringLiteral("Kovács Éva"));
    auto* nev = ablak.findChild<QComboBox*>(QStringLiteral("cboKezelo"));
    auto* jelszo = ablak.findChild<QLineEdit*>(QStringLiteral("txtJelszo"));
    ASSERT_TRUE(nev && jelszo);
    EXPECT_EQ(nev->currentText(), QStringLiteral("Kovács Éva"));
    EXPECT_EQ(jelszo->echoMode(), QLineEdit::Password);
    jelszo->setText(QStringLiteral("rossz"));
    // belepes is called directly, without clicking a button.
    ablak.belepes();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Rossz adatok"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Hibás kezelőnév vagy jelszó!"));
    // After a refusal the dialog stays unfinished and the password field is cleared for the next
    // try.
    EXPECT_EQ(ablak.result(), int(QDialog::Rejected));
    EXPECT_TRUE(jelszo->text().isEmpty());
    jelszo->setText(QStringLiteral("éva'jelszó"));
    ablak.belepes();
    EXPECT_EQ(ablak.result(), int(QDialog::Accepted));
    EXPECT_EQ(ablak.kezelo().nev, QStringLiteral("Kovács Éva"));
}

// A name without a password and a wrong password get one and the same
// answer, so the window tells nothing about which names exist.
TEST_P(BejelentkezesTest, NoPasswordAndWrongPasswordReadAlike)
{
    ui::ScriptedResponder boxes;
    components::BejelentkezesAblak ablak(cn(), QString());
    auto* nev = ablak.findChild<QComboBox*>(QStringLiteral("cboKezelo"));
    auto* jelszo = ablak.findChild<QLineEdit*>(QStringLiteral("txtJelszo"));
    // A passwordless name, a known name with a wrong password, and an unknown name; each must
    // raise the same box.
    for (const char* n : {"Jelszó Nélkül", "Kovács Éva", "Senki"}) {
        nev->setCurrentText(QString::fromUtf8(n));
        jelszo->setText(QStringLiteral("rossz"));
        ablak.belepes();
    }
    ASSERT_EQ(boxes.boxes().size(), 3);
    for (const auto& b : boxes.boxes()) {
        EXPECT_EQ(b.title, boxes.boxes()[0].title);
        EXPECT_EQ(b.text, QStringLiteral("Hibás kezelőnév vagy jelszó!"));
        EXPECT_EQ(b.icon, boxes.boxes()[0].icon);
    }
}

// The window offers the operator who last logged in on this computer,
// never simply the first name of the list.
TEST_P(BejelentkezesTest, OffersTheLastOperatorOfThisComputer)
{
    ui::ScriptedResponder boxes;
    // No name is passed, so the window can only offer what was remembered.
    auto nyit = [this] { return std::make_unique<components::BejelentkezesAblak>(cn(), QString()); };
    auto nevMezo = [](components::BejelentkezesAblak& a) {
        return a.findChild<QComboBox*>(QStringLiteral("cboKezelo"))->currentText();
    };
    {
        auto a = nyit();
        EXPECT_EQ(nevMezo(*a), QString()) << "nobody logged in here yet";
        // Even with nothing preselected, the list holds at least the test operator and "Kovács
        // Éva".
        EXPECT_GE(a->findChild<QComboBox*>(QStringLiteral("cboKezelo"))->count(), 2);
    }
    {
        auto a = nyit();
        // The name is typed in lower case, yet the next window offers it as stored in x_kezelok.
        a->findChild<QComboBox*>(QStringLiteral("cboKezelo"))->setCurrentText(QStringLiteral("kovács éva"));
        a->findChild<QLineEdit*>(QStringLiteral("txtJelszo"))->setText(QStringLiteral("éva'jelszó"));
        a->belepes();
        ASSERT_EQ(a->result(), int(QDialog::Accepted));
    }
    {
        auto a = nyit();
        EXPECT_EQ(nevMezo(*a), QStringLiteral("Kovács Éva"));
    }
    // A name given by the caller wins.
    EXPECT_EQ(nevMezo(*std::make_unique<components::BejelentkezesAblak>(cn(), testdb::Database::operatorName())),
              testdb::Database::operatorName());
    // Once that operator may no longer log in, nobody is offered.
    cn().execute(QStringLiteral("update x_kezelok set tiltott = 1 where nev = ?"), ado::positional({QStringLiteral("Kovács Éva")}));
    // The remembered operator is now barred, so the field stays empty.
    EXPECT_EQ(nevMezo(*nyit()), QString());
    // Nothing but the name is kept.
    EXPECT_EQ(settings::all(QStringLiteral("Vidrol"), QStringLiteral("Bejelentkezes")).size(), 1);
    // A successful login raises no message box.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The component through its members, shown modally and driven by a timer;
// handed a connection string, it opens and closes a connection of its own.
TEST_P(BejelentkezesTest, ComponentGivesTheOperatorOrCancelled)
{
    ui::ScriptedResponder boxes;
    auto ir = [](const QString& nev, const QString& jelszo, bool megse) {
        // The zero-delay timer fires only once Megjelenit has started the modal dialog's event
        // loop, so the lambda finds the window as activeModalWidget.
        QTimer::singleShot(0, [=] {
            auto* a = qobject_cast<components::BejelentkezesAblak*>(QApplication::activeModalWidget());
            // A failing ASSERT here returns from the lambda only, not from the test.
            ASSERT_NE(a, nullptr);
            testui::expectFixedBorder(a);
            if (megse) {
                a->findChild<QPushButton*>(QStringLiteral("cmdMegse"))->click();
                return;
            }
            a->findChild<QComboBox*>(QStringLiteral("cboKezelo"))->setCurrentText(nev);
            a->findChild<QLineEdit*>(QStringLiteral("txtJelszo"))->setText(jelszo);
            a->findChild<QPushButton*>(QStringLiteral("cmdBelep"))->click();
        });
    };
    components::BejelentkezesDialogus login;
    // Given a string, the component opens a connection of its own; the second run is given the
    // test's open connection instead.
    login.setConnection(db->connectionString());
    login.setNyelv(QStringLiteral("HU"));
    ir(QStringLiteral("Kovács Éva"), QStringLiteral("éva'jelszó"), false);
    login.Megjelenit();
    EXPECT_FALSE(login.Megszakitva());
    EXPECT_EQ(login.KezeloNev(), QStringLiteral("Kovács Éva"));
    bool ok = false;
    // Kezeloid must parse as a number greater than zero.
    EXPECT_GT(login.Kezeloid().toLongLong(&ok), 0);
    EXPECT_TRUE(ok);

    login.setConnection(&cn());
    ir(QString(), QString(), true);
    login.Megjelenit();
    EXPECT_TRUE(login.Megszakitva());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

VIDROL_ENGINES(BejelentkezesTest);

TEST(JelszoTest, HashIsSaltedAndVerifies)
{
    const QString a = components::jelszoKivonat(QStringLiteral("titok"));
    const QString b = components::jelszoKivonat(QStringLiteral("titok"));
    // Two hashes of the same password differ because of the salt, yet each verifies.
    EXPECT_NE(a, b);
    EXPECT_TRUE(components::jelszoEgyezik(QStringLiteral("titok"), a));
    EXPECT_TRUE(components::jelszoEgyezik(QStringLiteral("titok"), b));
    EXPECT_FALSE(components::jelszoEgyezik(QStringLiteral("Titok"), a));
    // An empty stored value never matches.
    EXPECT_FALSE(components::jelszoEgyezik(QStringLiteral("titok"), QString()));
    // A stored value equal to the clear password does not match, since only hashes are accepted.
    EXPECT_FALSE(components::jelszoEgyezik(QStringLiteral("titok"), QStringLiteral("titok")));
}

} // namespace
