/*
 * A fixed-size dialog that creates a new database from the server's template, with a name and a
 * company name given by the operator. ertekValtozott enables the button only while engedelyezett
 * accepts both fields. inditas locks the name and the button, runs letrehozas under a busy cursor
 * and unlocks them. letrehozas checks the name, the current connection, the name's availability on
 * master and the logged-in operator's stored name and password hash. It then creates the database
 * and reports any failure in an error box.
 */
#include "UjadatB.h"

#include "ToolForms.h"

#include "main_program/ProcessState.h"
#include "platform/ado/Connection.h"
#include "platform/server/Admin.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/FixedBorder.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tools {

namespace {

QLineEdit* beviteliMezo(QWidget* parent, const QString& nev, int hossz)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(nev);
    e->setMaxLength(hossz);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setBold(true);
    e->setFont(f);
    // Width of the digit '0' times the length (capped at 40) plus 2: 17 digits for the name's 15,
    // 42 for the company's 50.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (qMin(hossz, 40) + 2));
    return e;
}

const QString kHiba = QStringLiteral("Hiba!");

} // namespace

UjadatB::UjadatB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UjadatB"));
    setWindowTitle(QStringLiteral("Új adatbázis létrehozása"));
    ui::setFixedBorder(this);
    ui::setWithoutMinimise(this);
    // The dialog deletes itself when closed, as ToolFactory windows are expected to.
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(QStringLiteral("Adatbázis neve (minimum öt karakter)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Uc_AdatbNev = beviteliMezo(this, QStringLiteral("Uc_AdatbNev"), 15);
    Label2 = new QLabel(QStringLiteral("A vállalat neve:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Uc_Vallnev = beviteliMezo(this, QStringLiteral("Uc_Vallnev"), 50);
    Command1 = new QPushButton(QStringLiteral("Rendben"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setEnabled(false);
    Command1->setAutoDefault(false);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(Uc_AdatbNev);
    lay->addWidget(Label2);
    lay->addWidget(Uc_Vallnev);
    lay->addWidget(Command1);
    lay->setSizeConstraint(QLayout::SetFixedSize);

    connect(Uc_AdatbNev, &QLineEdit::textChanged, this, &UjadatB::ertekValtozott);
    connect(Uc_Vallnev, &QLineEdit::textChanged, this, &UjadatB::ertekValtozott);
    connect(Command1, &QPushButton::clicked, this, &UjadatB::inditas);
}

bool UjadatB::engedelyezett(const QString& nev, const QString& vallalat)
{
    static const QRegularExpression minta(QStringLiteral("^[A-Za-z0-9_]+$"));
    const QString n = nev.trimmed();
    // Examples: "abc_1" passes; " abcd " is four characters once trimmed and fails; "ab-cd1" fails
    // on the hyphen; a company name of spaces only fails.
    return n.size() >= 5 && minta.match(n).hasMatch() && !vallalat.trimmed().isEmpty();
}

QString UjadatB::hibaSzoveg(int kod)
{
    return QStringLiteral("Hiba történt, az adatbázis nem készült el! Hibakod:") + QString::number(kod);
}

void UjadatB::ertekValtozott()
{
    Command1->setEnabled(engedelyezett(Uc_AdatbNev->text(), Uc_Vallnev->text()));
}

void UjadatB::inditas()
{
    // The trimmed name is what letrehozas checks and creates.
    const QString nev = Uc_AdatbNev->text().trimmed();
    Command1->setEnabled(false);
    Uc_AdatbNev->setReadOnly(true);
    {
        ui::BusyCursor busy;
        letrehozas(nev);
    }
    // Re-enabled even after a failure, so the operator can try another name.
    Command1->setEnabled(true);
    Uc_AdatbNev->setReadOnly(false);
}

void UjadatB::letrehozas(const QString& nev)
{
    // The box shows the normal pointer over the busy one.
    const auto uzenet = [this](const QString& szoveg) { ui::error(szoveg, kHiba, this); };
    // A second check beyond engedelyezett; the message says a name that begins with a digit is
    // rejected here although the pattern accepts it.
    if (!ado::Dialect::isValidIdentifier(nev)) {
        uzenet(QStringLiteral("Az adatbázis neve nem kezdődhet számjeggyel, és csak ékezet nélküli betűket, "
                              "számjegyeket és aláhúzásjelet tartalmazhat!"));
        return;
    }
    Vidrol::Allapot& s = Vidrol::allapot();
    if (!s.AktKapcsolat) {
        uzenet(QStringLiteral("Nincs adatbázis-kapcsolat."));
        return;
    }
    int kod = 0;
    try {
        auto master = s.AktKapcsolat->connectionTo(QStringLiteral("master"));
        master->open();
        if (server::admin::nameTaken(*master, nev)) {
            uzenet(QStringLiteral("Már van ilyen nevű adatbázis!"));
            return;
        }
        // The logged-in operator, with the password hash stored for them.
        bool azonosito = false;
        // A non-numeric operator id skips the query and gets the message below.
        const qint64 id = s.AktKezeloid.trimmed().toLongLong(&azonosito);
        ado::Recordset kezelo;
        if (azonosito)
            kezelo = s.AktKapcsolat->execute(QStringLiteral("select nev, jelszo from x_kezelok where id = ?"),
                                             ado::positional({id}));
        // No row, or an empty stored password hash, stops the creation, because the new database
        // would have no operator.
        if (!azonosito || kezelo.recordCount() == 0 || kezelo.value(1).toString().isEmpty()) {
            uzenet(QStringLiteral("A bejelentkezett kezelő adatai nem olvashatók, ezért az új adatbázisnak nem "
                                  "lehetne kezelője. Az adatbázis nem készült el."));
            return;
        }
        kod = server::admin::createFromTemplate(*master, nev, Uc_Vallnev->text(), kezelo.value(0).toString(),
                                                kezelo.value(1).toString());
        // A zero result whose database cannot be found is turned into kNewDatabaseFailed so that
        // it is reported.
        if (kod == 0 && !server::admin::databaseExists(*master, nev))
            kod = server::admin::kNewDatabaseFailed;
    } catch (...) {
        uzenet(ui::currentErrorDescription());
        return;
    }
    if (kod != 0)
        uzenet(hibaSzoveg(kod));
}

// Registers the dialog under the name "UjadatB", the name the main window uses.
VIDROL_REGISTER_TOOL(UjadatB);

} // namespace tools
