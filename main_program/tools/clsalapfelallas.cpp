/*
 * Helpers the main program calls while setting up: the form caption with the process's computer
 * and user names, centring one form on another, writing the server type into Y_TECH, and filling a
 * combo box with ODBC driver names from the user's odbc.ini. Servertipus and providerfeltolt show
 * their errors in message boxes and do not pass them on.
 */
#include "clsalapfelallas.h"

#include "main_program/Forditas.h"
#include "main_program/ProcessState.h"
#include "platform/ado/Connection.h"
#include "platform/reports/DataSource.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QFile>
#include <QTextStream>
#include <QWidget>

namespace tools {

void clsalapfelallas::Nyomtato_beallitas()
{
}

void clsalapfelallas::tavszamolas(QWidget* frm)
{
    const Vidrol::GepAdatok a = Vidrol::gepAdatok();
    if (a.felhasznalo.isEmpty()) {
        frm->setWindowTitle(Vidrol::programVerzio());
        return;
    }
    Vidrol::Allapot& s = Vidrol::allapot();
    frm->setWindowTitle(Vidrol::forditas(QStringLiteral("HU"), s.AktNyelv, QStringLiteral("Gépnév")) + u':' + a.gep);
    s.GepNev = a.gep;
    // The user name is kept with a leading colon.
    s.FelhasznaloNev = u':' + a.felhasznalo;
}

// Centres in twips: frm 7000×5000 in par 12000×9000 gives (2500, 2000). Only a form more than 500
// wider than the parent goes to (0, 0), so one 12400 wide in 12000 is centred at x = −200.
QPointF clsalapfelallas::elhelyezes(const QSizeF& frm, const QSizeF& par)
{
    const float fw = float(frm.width());
    const float fh = float(frm.height());
    const float pw = float(par.width());
    const float ph = float(par.height());
    if (fw - 500.0f > pw)
        return QPointF(0, 0);
    return QPointF(pw / 2.0f - fw / 2.0f, ph / 2.0f - fh / 2.0f);
}

void clsalapfelallas::elhelyez(QWidget* frm, QWidget* par)
{
    const QRect f = frm->frameGeometry();
    const QRect p = par->frameGeometry();
    const QPointF hely = elhelyezes(QSizeF(ui::pixelsToTwipsX(f.width()), ui::pixelsToTwipsY(f.height())),
                                    QSizeF(ui::pixelsToTwipsX(p.width()), ui::pixelsToTwipsY(p.height())));
    // Converted back to pixels for move, which places frm in its parent's coordinates, or on the
    // screen when frm is a window.
    frm->move(ui::twipsToPixelsX(hely.x()), ui::twipsToPixelsY(hely.y()));
}

void clsalapfelallas::Servertipus()
{
    Vidrol::Allapot& s = Vidrol::allapot();
    try {
        if (!s.AktKapcsolat)
            throw ado::Error(QStringLiteral("Nincs adatbázis-kapcsolat."), QStringLiteral("clsalapfelallas"));
        ado::Connection& cn = *s.AktKapcsolat;
        // Reading the first id and then updating or inserting happen in one transaction, committed
        // only when both succeed.
        ado::Transaction tx(cn);
        ado::Recordset rs = cn.execute(QStringLiteral("select id from Y_TECH order by id limit 1"));
        // Only the row with the lowest id is updated; an empty table gets a new row.
        if (rs.recordCount() > 0)
            cn.execute(QStringLiteral("update Y_TECH set servertipus = ? where id = ?"),
                       ado::positional({s.SqlServerTipus, rs.value(0)}));
        else
            cn.execute(QStringLiteral("insert into Y_TECH (servertipus) values (?)"), ado::positional({s.SqlServerTipus}));
        tx.commit();
    } catch (...) {
        ui::Message m;
        m.title = QStringLiteral("Hiba a servertipus felírásakor");
        m.text = ui::currentErrorDescription();
        m.icon = QMessageBox::Critical;
        ui::show(m);
    }
}

// Example: "Foo Driver=Foo Driver (32 bit)" gives "Foo Driver", and the character before "(32
// bit)" is dropped too. A line without "=" keeps its whole text, and one whose text after "="
// starts with "(32 bit)" throws.
bool clsalapfelallas::providerSor(const QString& sor, QString* szoveg)
{
    // "Driver" from the second character on; a line that begins with it is not a driver's entry.
    if (sor.indexOf(QLatin1String("Driver")) < 1)
        return false;
    const qsizetype egyenlo = sor.indexOf(u'=');
    QString t = egyenlo < 0 ? sor : sor.mid(egyenlo + 1);
    const qsizetype p = t.indexOf(QLatin1String("(32 bit)"));
    if (p == 0)
        throw ado::Error(QStringLiteral("Hibás meghajtóleírás az ODBC beállítások között: \"%1\"").arg(sor),
                         QStringLiteral("clsalapfelallas"));
    if (p > 0)
        t = t.left(p - 1);
    *szoveg = t;
    return true;
}

void clsalapfelallas::providerfeltolt(QComboBox* cmb)
{
    try {
        const QString nev = reports::odbc::userIniFile();
        QFile f(nev);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            throw ado::Error(QStringLiteral("Az ODBC beállítások fájlja nem olvasható: %1 (%2)").arg(nev, f.errorString()),
                             QStringLiteral("clsalapfelallas"));
        QTextStream in(&f);
        QString sor;
        // An exception from providerSor ends the reading: entries already added stay in the list,
        // and the rest are skipped.
        while (in.readLineInto(&sor)) {
            QString szoveg;
            if (providerSor(sor, &szoveg))
                cmb->addItem(szoveg);
        }
    } catch (...) {
        ui::Message m;
        m.title = QStringLiteral("Providerek töltése közbeni hiba");
        m.text = ui::currentErrorDescription();
        m.icon = QMessageBox::Information;
        ui::show(m);
    }
}

} // namespace tools
