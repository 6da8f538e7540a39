/*
 * Holds the process-wide Allapot and the hooks tests may replace, each kept in a function-local
 * static built on first use. The computer-data source and the end-of-program action start as the
 * real system behaviour, and an empty replacement restores it. gepAdatok reads the source and
 * gepnevbeolvasas copies its result into Allapot.
 */
#include "ProcessState.h"

#include "platform/ado/Connection.h"
#include "platform/components/Components.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#ifndef VIDROL_VERSION_MAJOR
#define VIDROL_VERSION_MAJOR 1
#define VIDROL_VERSION_MINOR 0
#define VIDROL_VERSION_PATCH 0
#endif

namespace Vidrol {

namespace {

GepAdatok rendszerGepAdatok()
{
    GepAdatok a;
    // The login name of the effective user comes first; USER is read only when that lookup gives
    // nothing.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        a.felhasznalo = QString::fromLocal8Bit(pw->pw_name);
    if (a.felhasznalo.isEmpty())
        a.felhasznalo = qEnvironmentVariable("USER");
    a.gep = QSysInfo::machineHostName();
    return a;
}

GepAdatForras& forras()
{
    static GepAdatForras f = rendszerGepAdatok;
    return f;
}

ProgramVege& vege()
{
    static ProgramVege v = [] { QCoreApplication::exit(0); };
    return v;
}

} // namespace

Allapot& allapot()
{
    static Allapot a;
    return a;
}

void allapotTorles()
{
    // The login dialog goes first, and the borrowed AktKapcsolat is cleared before the owned
    // connection is destroyed, so no member points at a freed object; the assignment then empties
    // every text field.
    Allapot& a = allapot();
    a.bejelentkezes.reset();
    a.AktKapcsolat = nullptr;
    a.kapcsolat.reset();
    a = Allapot();
}

void setGepAdatForras(GepAdatForras f)
{
    forras() = f ? std::move(f) : GepAdatForras(rendszerGepAdatok);
}

GepAdatok gepAdatok()
{
    GepAdatok a = forras()();
    // The computer name is cut before its first NUL, as the system gives it.
    if (const qsizetype nul = a.gep.indexOf(QChar(0)); nul >= 0)
        a.gep.truncate(nul);
    if (const qsizetype nul = a.felhasznalo.indexOf(QChar(0)); nul >= 0)
        a.felhasznalo.truncate(nul);
    return a;
}

void gepnevbeolvasas()
{
    const GepAdatok a = gepAdatok();
    if (a.felhasznalo.isEmpty())
        return;
    allapot().GepNev = a.gep;
    // The user name gets a ":" in front, so "user1" is stored as ":user1".
    allapot().FelhasznaloNev = QStringLiteral(":") + a.felhasznalo;
}

QString programVerzio()
{
    return QStringLiteral("%1.%2.%3").arg(VIDROL_VERSION_MAJOR).arg(VIDROL_VERSION_MINOR).arg(VIDROL_VERSION_PATCH);
}

namespace {
QString& mappaCsere()
{
    static QString m;
    return m;
}
} // namespace

QString programMappa()
{
    return mappaCsere().isEmpty() ? QCoreApplication::applicationDirPath() : mappaCsere();
}

void setProgramMappa(const QString& mappa)
{
    mappaCsere() = mappa;
}

QString SzovegKozott(const QString& szoveg, const QString& kezdo, const QString& veg)
{
    // An empty start marker is refused even though indexOf finds it at 0. Example: text "a[x]b"
    // with markers "[" and "]" gives k = 1, eleje = 2, v = 3 and the result "x"; without "]" in
    // the text the result is "x]b".
    const qsizetype k = szoveg.indexOf(kezdo, 0, Qt::CaseSensitive);
    if (k < 0 || kezdo.isEmpty())
        return QString();
    const qsizetype eleje = k + kezdo.size();
    const qsizetype v = veg.isEmpty() ? -1 : szoveg.indexOf(veg, eleje, Qt::CaseSensitive);
    return v < 0 ? szoveg.mid(eleje) : szoveg.mid(eleje, v - eleje);
}

void setProgramVege(ProgramVege v)
{
    vege() = v ? std::move(v) : ProgramVege([] { QCoreApplication::exit(0); });
}

void programVege()
{
    vege()();
}

} // namespace Vidrol
