/*
 * Runs the program's start sequence. It prepares the registry defaults once, creates the shared
 * connection, lets the operator choose a server and log in, upgrades the chosen company database
 * and opens the main window. State lives in allapot(). The first failure silently restarts the
 * connection and chooser part; a second failure is shown and ends the start.
 */
#include "Main.h"

#include "ProcessState.h"
#include "frmfolap.h"

#include "platform/ado/Connection.h"
#include "platform/components/Components.h"
#include "platform/rutinok/Rutinok.h"
#include "platform/server/Backup.h"
#include "platform/server/Procedures.h"
#include "platform/server/Schema.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Members.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDir>

#include <memory>

namespace Vidrol {

namespace {

// Created on first use and kept until the process ends.
gelvora::RutinokInterface& rutinok()
{
    // One shared-routines instance for the process.
    static std::unique_ptr<gelvora::RutinokInterface> r;
    if (!r)
        r = gelvora::create();
    return *r;
}

QString regOlvas(const char* nev, const QString& alap)
{
    return rutinok().RegOlvas(QString::fromLatin1(kGelvoraKulcs), QString::fromLatin1(kGelvoraSzekcio),
                              QString::fromLatin1(nev), alap, gelvora::HKEY_CURRENT_USER);
}

void regIr(const char* nev, const QString& ertek)
{
    rutinok().RegIr(QString::fromLatin1(kGelvoraKulcs), QString::fromLatin1(kGelvoraSzekcio), QString::fromLatin1(nev),
                    ertek);
}

// Reads a non-negative integer setting; a missing value reads as "0". " 30 " gives 30, while "-1"
// or "abc" throws ado::Error.
int egeszErtek(const char* nev)
{
    const QString szoveg = regOlvas(nev, QStringLiteral("0"));
    bool ok = false;
    const int v = szoveg.trimmed().toInt(&ok);
    if (!ok || v < 0)
        throw ado::Error(QStringLiteral("A(z) %1 beállítás értéke (%2) nem egész szám.").arg(QString::fromLatin1(nev), szoveg),
                         QStringLiteral("Main"));
    return v;
}

// Steps 2 to 6: once per process.
void elokeszites()
{
    Allapot& s = allapot();
    s.AktNyelv = QStringLiteral("HU");
    gepnevbeolvasas();
    // A missing report path is set to the "listak" folder beside the program.
    if (regOlvas("T_Reportelerut", QStringLiteral("nincs")).compare(QStringLiteral("nincs"), Qt::CaseInsensitive) == 0)
        regIr("T_Reportelerut", QDir(programMappa()).filePath(QStringLiteral("listak")));
    const QString mindig = regOlvas("MindigSqlServerValaszto", QStringLiteral("nincs"));
    // Any value other than Igen or Nem (case-insensitive), missing included, is replaced by
    // "Igen".
    if (mindig.compare(QStringLiteral("Igen"), Qt::CaseInsensitive) != 0
        && mindig.compare(QStringLiteral("Nem"), Qt::CaseInsensitive) != 0)
        regIr("MindigSqlServerValaszto", QStringLiteral("Igen"));
}

void kapcsolatLetrehozasa()
{
    Allapot& s = allapot();
    // The connection object and the server install are made only once per process; on later passes
    // it is reused.
    if (!s.kapcsolat) {
        s.kapcsolat = std::make_unique<ado::Connection>();
        s.AktKapcsolat = s.kapcsolat.get();
        server::install(s.AktKapcsolat);
    }
    // The cursor location is set only while the connection is closed.
    if (!s.AktKapcsolat->isOpen())
        s.AktKapcsolat->setCursorLocation(ado::adUseClient);
}

enum class Menet { Foablak, Vege };

// Steps 7 to 15.
Menet menet(components::SqlServerValaszto& valaszto, frmfolap*& foablak)
{
    Allapot& s = allapot();
    ado::Connection& cn = *s.AktKapcsolat;

    valaszto.setKulcs(QString::fromLatin1(kValasztoKulcs));
    valaszto.Valaszt();
    // An empty connection string means nothing was chosen, and the start ends without a main
    // window.
    if (valaszto.KapcsolatSzoveg().isEmpty())
        return Menet::Vege;

    cn.setConnectionTimeout(egeszErtek("connectiontimeout"));
    cn.setCommandTimeout(egeszErtek("commandtimeout"));

    const QString cs = valaszto.KapcsolatSzoveg();
    s.AktConstring = cs;
    cn.setConnectionString(cs);
    // The password is kept apart: the text between "Password=" and the next ";", or an empty
    // string when it is missing.
    s.AktJelszo = SzovegKozott(cs, QStringLiteral("Password="), QStringLiteral(";"));
    cn.open();
    // What a restore killed midway left on the server goes now, not only
    // at the next restore; a login without the right leaves it.
    try {
        server::admin::clearRestoreLeftovers(cn);
    } catch (const std::exception&) {
    }

    if (!s.bejelentkezes)
        s.bejelentkezes = components::factories().bejelentkezes();
    components::Bejelentkezes& login = *s.bejelentkezes;
    // With a known password, the login gets the connection string with the password appended;
    // otherwise it gets the connection object itself.
    if (!s.AktJelszo.isEmpty())
        login.setConnection(cn.connectionString() + QStringLiteral(";Password=") + s.AktJelszo);
    else
        login.setConnection(&cn);
    // The operator name is read both before and after the dialog, so it is set even before the
    // login runs.
    s.AktKezeloNev = login.KezeloNev().trimmed();
    login.setNyelv(s.AktNyelv);
    login.Megjelenit();
    if (login.Megszakitva())
        return Menet::Vege;
    s.AktKezeloid = login.Kezeloid();
    s.AktKezeloNev = login.KezeloNev().trimmed();
    // The operator id is read as a whole number; text that is not a number gives 0.
    cn.setOperatorId(s.AktKezeloid.trimmed().toLongLong());

    // A company of an earlier version is brought up to date before anyone
    // works on it. When it cannot be, the operator is told why and chooses
    // again; the database is as it was.
    try {
        cegMegnyitas(cn);
    } catch (const std::exception&) {
        ui::Message m;
        m.title = QStringLiteral("Hiba!");
        m.text = QStringLiteral("A(z) \"%1\" adatbázis nem nyitható meg.\n\n").arg(cn.databaseName())
                 + ui::currentErrorDescription();
        m.icon = QMessageBox::Critical;
        ui::show(m);
        try {
            cn.close();
        } catch (...) {
        }
        // The operator chooses again on a fresh chooser pass; each failed upgrade adds one
        // recursion level.
        return menet(valaszto, foablak);
    }

    foablak = new frmfolap;
    foablak->betoltes();
    foablak->megjelenites();
    return Menet::Foablak;
}

} // namespace

void cegMegnyitas(ado::Connection& cn)
{
    ui::BusyCursor kurzor;
    server::createSchema(cn);
}

frmfolap* Main(bool* hiba)
{
    if (hiba)
        *hiba = false;
    bool masodik = false;
    std::unique_ptr<components::SqlServerValaszto> valaszto;

    // The first failure anywhere takes the operator back to the chooser
    // once, without a message; the connection is closed first, so that the
    // second pass can set it up again.
    auto kudarc = [&](const std::exception_ptr& p, frmfolap*& foablak) {
        // A main window from a failed pass is deleted so that the retry cannot return it.
        delete foablak;
        foablak = nullptr;
        if (ado::Connection* cn = allapot().AktKapcsolat; cn && cn->isOpen()) {
            try {
                cn->close();
            } catch (...) {
            }
        }
        if (!masodik) {
            masodik = true;
            return true;
        }
        ui::Message m;
        m.title = QStringLiteral("Hiba!");
        m.text = QStringLiteral("A program nem indítható el.\n\n") + ui::errorDescription(p);
        m.icon = QMessageBox::Critical;
        ui::show(m);
        if (hiba)
            *hiba = true;
        return false;
    };

    frmfolap* foablak = nullptr;
    try {
        // A failure here also uses up the single silent retry, so one failure in the loop then
        // ends the start.
        elokeszites();
    } catch (...) {
        if (!kudarc(std::current_exception(), foablak))
            return nullptr;
    }
    // Each pass repeats the connection setup and the chooser; a successful menet returns from the
    // loop.
    for (;;) {
        try {
            kapcsolatLetrehozasa();
            if (!valaszto)
                valaszto = components::factories().sqlServerValaszto();
            return menet(*valaszto, foablak) == Menet::Foablak ? foablak : nullptr;
        } catch (...) {
            if (!kudarc(std::current_exception(), foablak))
                return nullptr;
        }
    }
}

} // namespace Vidrol
