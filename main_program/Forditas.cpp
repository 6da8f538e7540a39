/*
 * Translates user-interface texts through the X_SZOTAR dictionary on the shared connection and
 * builds window captions from the translated pieces. gepnevfelirat also stores the computer and
 * user name in the process state, and foablakFelirat then takes that stored part as its first
 * piece.
 */
#include "Forditas.h"

#include "ProcessState.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Dialect.h"
#include "platform/ui/Messages.h"

#include <QWidget>

namespace Vidrol {

QString forditas(const QString& forras, const QString& cel, const QString& szoveg)
{
    // A case-insensitive match returns the text untrimmed, with no lookup, so "hu" to "HU" needs
    // no connection.
    if (forras.compare(cel, Qt::CaseInsensitive) == 0)
        return szoveg;
    if (forras.isEmpty() || cel.isEmpty()) {
        ui::Message m;
        m.title = QStringLiteral("Hiba");
        m.text = QStringLiteral("Nincs átadva a nyelvkód");
        m.icon = QMessageBox::Critical;
        m.buttons = QMessageBox::Ok;
        ui::show(m);
        return QString();
    }
    // A trailing colon is looked up without it and added back afterwards: " Név: " is searched as
    // "Név", and a row holding "Name" gives "Name:".
    QString text = szoveg.trimmed();
    bool kettospont = false;
    if (text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
        kettospont = true;
    }
    ado::Connection* cn = allapot().AktKapcsolat;
    if (!cn)
        throw ado::Error(QStringLiteral("Nincs adatbázis-kapcsolat."), QStringLiteral("forditas"));
    // The codes come from the program, yet they name columns: validated.
    // Of several rows of one text the first entered decides, on every engine.
    const ado::Dialect& d = cn->dialect();
    const QString sql = QStringLiteral("select %1 from %2 where %3 = ? order by %4")
                            .arg(d.identifier(cel), d.identifier(QStringLiteral("X_SZOTAR")), d.identifier(forras),
                                 d.identifier(QStringLiteral("id")));
    ado::Recordset rs = cn->execute(sql, ado::positional({text}));
    // When no row matches, the trimmed text comes back, its colon restored.
    QString eredmeny = text;
    if (!rs.eof()) {
        rs.moveFirst();
        // A NULL in the target column gives an empty string, not the source text.
        eredmeny = rs.value(0).isNull() ? QString() : rs.value(0).toString();
    }
    if (kettospont)
        eredmeny += QLatin1Char(':');
    return eredmeny;
}

void gepnevfelirat(QWidget* ablak)
{
    const GepAdatok a = gepAdatok();
    // With no user name, the caption is the version alone and GepNev and FelhasznaloNev keep their
    // earlier values.
    if (a.felhasznalo.isEmpty()) {
        ablak->setWindowTitle(programVerzio());
        return;
    }
    Allapot& s = allapot();
    s.GepNev = a.gep;
    // The leading colon makes the caption read "Felhasználó:name" with no space, unlike the
    // "Gépnév: " part.
    s.FelhasznaloNev = QStringLiteral(":") + a.felhasznalo;
    QString felirat = forditas(QStringLiteral("HU"), s.AktNyelv, QStringLiteral("Gépnév")) + QStringLiteral(": ") + s.GepNev;
    felirat += QStringLiteral(" ") + forditas(QStringLiteral("HU"), s.AktNyelv, QStringLiteral("Felhasználó")) + s.FelhasznaloNev;
    ablak->setWindowTitle(felirat);
}

QString foablakFelirat(const FeliratReszek& r)
{
    const QString ny = allapot().AktNyelv;
    // Each label is translated from Hungarian into the current language; the server, database and
    // operator values are inserted as they are.
    auto f = [&](const char* t) { return forditas(QStringLiteral("HU"), ny, QString::fromUtf8(t)); };
    return QStringLiteral("Dorn-Vek ") + f("Vidroleszköz nyilvántartó program") + QStringLiteral(" ") + programVerzio()
           + QStringLiteral(" ") + r.elsoResz + QStringLiteral(" ") + f("SQL Server") + QStringLiteral(":") + r.kiszolgalo
           + QStringLiteral(" ") + f("Adatbázis") + QStringLiteral(":") + r.adatbazis + QStringLiteral(" ") + f("Kezelö")
           + QStringLiteral(":") + r.kezeloNev;
}

} // namespace Vidrol
