/*
 * Menu commands that move the shared connection off the working database and back. The backup tool
 * and the drop of every data database both need the connection on master. visszaAdatbazisra then
 * reconnects to the database in use before, or tells the operator to restart. The drop step goes
 * through a replaceable function, so a test can run the whole sequence without dropping anything.
 */
#include "MentesTorles.h"

#include "ProcessState.h"
#include "tools/ToolForms.h"

#include "platform/ado/Connection.h"
#include "platform/components/Components.h"
#include "platform/server/Admin.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Members.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace Vidrol {

namespace {

const QString kCim = QStringLiteral("Hiba történt");

void hibaUzenet(const QString& szoveg, QMessageBox::Icon ikon, QWidget* hivo)
{
    ui::Message m;
    m.title = kCim;
    m.text = szoveg;
    m.icon = ikon;
    ui::show(m, hivo);
}

AdatbazisTorlo& torlo()
{
    // The server drop is the default; setAdatbazisTorlo replaces it, and an empty function
    // restores it.
    static AdatbazisTorlo t = server::admin::dropDatabase;
    return t;
}

// A value as a connection string may quote it ("..." or '...', the quote
// doubled inside); the provider property takes the value itself.
QString ertekIdezetNelkul(const QString& v)
{
    // Only a value quoted at both ends with the same quote is unquoted. "'a''b'" gives a'b, and
    // "ab" or "'ab" stays as it is.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
        QString t = v.mid(1, v.size() - 2);
        t.replace(QString(2, v.front()), QString(1, v.front()));
        return t;
    }
    return v;
}

} // namespace

void setAdatbazisTorlo(AdatbazisTorlo t)
{
    torlo() = t ? std::move(t) : AdatbazisTorlo(server::admin::dropDatabase);
}

QStringList torlendoAdatbazisok()
{
    return {QStringLiteral("KavrunelEtalon"), QStringLiteral("Kavrunel")};
}

bool visszaAdatbazisra(const QString& adatbazis, QWidget* hivo)
{
    Allapot& s = allapot();
    ado::Connection& cn = *s.AktKapcsolat;
    try {
        if (cn.isOpen())
            cn.close();
        // The stored connection string is restored first, then only the catalog is overridden, so
        // changes made for master are dropped.
        cn.setConnectionString(s.AktConstring);
        cn.setProviderProperty(QStringLiteral("Initial Catalog"), adatbazis);
        cn.open();
        return true;
    } catch (...) {
        hibaUzenet(QStringLiteral("Az adatbázis-kapcsolat nem állítható vissza a(z) %1 adatbázisra:\n%2\n\n"
                                  "A programot indítsa újra!")
                       .arg(adatbazis, ui::currentErrorDescription()),
                   QMessageBox::Critical, hivo);
        return false;
    }
}

void mentesVisszatoltes(QWidget* hivo)
{
    const QString eszkoz = QStringLiteral("frmBackup");
    if (!tools::hasTool(eszkoz)) {
        ui::info(tools::notAvailableText(eszkoz), QStringLiteral("Üzenet"), hivo);
        return;
    }
    Allapot& s = allapot();
    ado::Connection& cn = *s.AktKapcsolat;
    QString munka;
    try {
        // The working database is read before the switch, so the connection can be moved back to
        // it.
        munka = cn.providerProperty(QStringLiteral("Initial Catalog")).toString();
        cn.close();
        cn.setConnectionString(s.AktConstring);
        cn.setProviderProperty(QStringLiteral("Initial Catalog"), QStringLiteral("master"));
        cn.open();

        QWidget* w = tools::createTool(eszkoz, hivo);
        if (!w)
            throw ado::Error(tools::notAvailableText(eszkoz), QStringLiteral("frmfolap"));
        // The guard deletes the window only if it still exists when a setup step throws.
        QPointer<QWidget> ablak(w);
        try {
            ui::writeProperty(w, QStringLiteral("cnBackup"), QVariant::fromValue<QObject*>(&cn));
            QObject* cimke = ui::findChildByName(w, QStringLiteral("AdatBazis"));
            if (!cimke)
                throw ui::MemberError(QStringLiteral("A mentés ablakán nincs AdatBazis címke."));
            ui::writeProperty(cimke, QStringLiteral("text"), munka);
            ui::writeProperty(w, QStringLiteral("Hivo"), QVariant::fromValue<QObject*>(hivo));
        } catch (...) {
            delete ablak.data();
            throw;
        }
        tools::showModal(w);
    } catch (...) {
        hibaUzenet(ui::currentErrorDescription(), QMessageBox::Critical, hivo);
    }
    // Runs after success or failure alike, once the working database name is known.
    if (!munka.isEmpty())
        visszaAdatbazisra(munka, hivo);
}

void mindenAdatTorlese(QWidget* hivo)
{
    // Only an operator who may manage the rights drops databases.
    if (!components::jogKezeloKod(allapot().AktKezeloKod)) {
        ui::Message m;
        m.title = QStringLiteral("Nincs jogosultság");
        m.text = QStringLiteral("Minden adat törlését csak 99-es kódú kezelő indíthatja el.");
        m.icon = QMessageBox::Warning;
        ui::show(m, hivo);
        return;
    }
    const struct {
        const char* szoveg;
        const char* cim;
    } kerdesek[] = {
        {"Biztosan szeretne törölni minden adatot?", "Biztosan"},
        {"Egészen biztosan szeretne törölni minden adatot?", "Minden adat el fog veszni"},
        {"Most már tényleg biztosan szeretne törölni minden adatot?", "Utolsó figyelmeztetés!!"},
    };
    // Three confirmations in a row, each defaulting to No; any answer other than Yes stops before
    // the connection is touched.
    for (const auto& k : kerdesek) {
        ui::Message m;
        m.title = QString::fromUtf8(k.cim);
        m.text = QString::fromUtf8(k.szoveg);
        m.icon = QMessageBox::Critical;
        m.buttons = QMessageBox::Yes | QMessageBox::No;
        m.defaultButton = QMessageBox::No;
        if (ui::show(m, hivo) != QMessageBox::Yes) {
            ui::restoreAllOverrideCursors();
            return;
        }
    }

    ui::BusyCursor busy;
    Allapot& s = allapot();
    ado::Connection& cn = *s.AktKapcsolat;
    QString munka;
    try {
        munka = cn.providerProperty(QStringLiteral("Initial Catalog")).toString();
        cn.close();
        // Unlike the backup path, the connection string is not reset; the password is set as a
        // property and unquoted first.
        cn.setProviderProperty(QStringLiteral("Initial Catalog"), QStringLiteral("master"));
        cn.setProviderProperty(QStringLiteral("Password"), ertekIdezetNelkul(s.AktJelszo));
        cn.open();
    } catch (...) {
        ui::restoreAllOverrideCursors();
        hibaUzenet(ui::currentErrorDescription(), QMessageBox::Information, hivo);
        // When the catalog name was never read, there is nothing to return to.
        if (!munka.isEmpty())
            visszaAdatbazisra(munka, hivo);
        return;
    }

    const QStringList nevek = torlendoAdatbazisok();
    QStringList hibak;
    QStringList toroltek;
    QList<qint64> folyamatok;
    try {
        // Sessions still using the databases are ended before the drops; a failure to end one is
        // ignored.
        folyamatok = server::admin::processesUsing(cn, nevek);
    } catch (...) {
        // No list, no process ended; the drops below tell what that cost.
    }
    for (qint64 pid : folyamatok) {
        try {
            server::admin::terminateProcess(cn, pid);
        } catch (...) {
        }
    }
    for (const QString& nev : nevek) {
        try {
            // A database that does not exist is neither dropped nor counted as an error.
            if (!server::admin::databaseExists(cn, nev))
                continue;
            torlo()(cn, nev);
            toroltek.append(nev);
        } catch (...) {
            hibak.append(nev + QStringLiteral(": ") + ui::currentErrorDescription());
        }
    }
    ui::restoreAllOverrideCursors();

    // Only here, with at least one drop and no error, does the program end instead of
    // reconnecting.
    if (hibak.isEmpty() && !toroltek.isEmpty()) {
        ui::Message m;
        m.title = QStringLiteral("Minden rendben!");
        m.text = QStringLiteral("A művelet sikeresen befejeződött!\nA programot indítsa újra!");
        m.icon = QMessageBox::Information;
        ui::show(m, hivo);
        programVege();
        return;
    }

    if (!hibak.isEmpty()) {
        QString szoveg = QStringLiteral("Az adatok törlése nem sikerült:\n") + hibak.join(QLatin1Char('\n'));
        if (!toroltek.isEmpty())
            szoveg += QStringLiteral("\n\nTörölve: ") + toroltek.join(QStringLiteral(", "));
        hibaUzenet(szoveg, QMessageBox::Critical, hivo);
    } else {
        // Nothing failed and nothing was dropped, so neither database existed.
        ui::info(QStringLiteral("Nem történt törlés: a kiszolgálón nincs %1 adatbázis.")
                     .arg(nevek.join(QStringLiteral(" vagy "))),
                 QStringLiteral("Üzenet"), hivo);
    }
    // After any error, or when nothing was dropped, the connection returns to the working
    // database.
    visszaAdatbazisra(munka, hivo);
}

} // namespace Vidrol
