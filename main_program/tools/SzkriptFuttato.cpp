/*
 * Runs a generation script file through the callbacks the caller sets. futtat reads the whole
 * file, splits it with sorok into CR-ended lines and classifies each line with
 * server::script::lineRule. An insert line runs alone; any other classified line starts a batch
 * gathered up to the next GO line. Each command goes through parancs, which turns a thrown failure
 * into a hiba call so the run goes on with the next line. jelez forwards status text to allapot,
 * and an empty text is sent when the run ends; an unset allapot, hiba or esemenyek is simply
 * skipped.
 */
#include "SzkriptFuttato.h"

#include "main_program/ProcessState.h"
#include "platform/ado/Connection.h"
#include "platform/server/GenerationScript.h"
#include "platform/ui/ErrorDescription.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace tools {

namespace {

// The error source reported when a failure carries no source of its own, and for a script that
// cannot run.
const QString kForras = QStringLiteral("general");

struct Szoveg {
    server::script::LineRule szabaly;
    const char* szoveg;
};

// The status text shown when a line of that rule starts a command; a rule not listed here gets an
// empty status.
const Szoveg kAllapotok[] = {
    {server::script::LineRule::Table, "Adattáblák generálása"},
    {server::script::LineRule::Index, "Indexek létrehozása"},
    {server::script::LineRule::Alter, "Adatbázis integrítás biztosítása"},
    {server::script::LineRule::View, "Nézettáblák létrehozása"},
    {server::script::LineRule::Procedure, "Tárolt eljárások létrehozása"},
    {server::script::LineRule::Insert, "Konstans adatok generálása"},
};

// Linear lookup in kAllapotok; LineRule::None and any unlisted rule give an empty string, which
// jelez passes on as it is.
QString allapotSzoveg(server::script::LineRule r)
{
    for (const Szoveg& s : kAllapotok)
        if (s.szabaly == r)
            return QString::fromUtf8(s.szoveg);
    return QString();
}

// The byte-order mark FF FE of a UTF-16 file, read as two characters.
const QByteArray kBom("\xFF\xFE", 2);

} // namespace

// Example: "A\r\nB\rC" gives "A", "B", "C", and "A\r\r" gives "A" and "" (an empty line between
// two CRs). A final CR adds no empty line, and "A\nB" stays one line.
QList<QByteArray> SzkriptFuttato::sorok(const QByteArray& tartalom)
{
    QList<QByteArray> out;
    qsizetype eleje = 0;
    const qsizetype n = tartalom.size();
    while (eleje < n) {
        qsizetype cr = tartalom.indexOf('\r', eleje);
        if (cr < 0)
            cr = n;
        out << tartalom.mid(eleje, cr - eleje);
        eleje = cr + 1;
        // Skips the LF of a CR LF pair so it does not begin the next line.
        if (eleje < n && tartalom.at(eleje) == '\n')
            ++eleje;
    }
    return out;
}

// The date goes in unquoted, so maiNap must be an SQL expression, not a literal date.
QStringList SzkriptFuttato::alapadatUtasitasok(const QString& maiNap)
{
    // As the program has always sent them; the date is the server's own.
    // The last one names its columns without the brackets of the other
    // server's quoting, which PostgreSQL does not read.
    return {
        QStringLiteral("INSERT INTO F_TUKOR(X_MSZID,ERVDATTOL,ERVDATIG,SZAM,MEGN,FOKIV,KTGSZAM,NYITOSZLA,KELLMSZAM,SZAM2,"
                       "MEGN2,SZAM3,MEGN3,SZAM4,MEGN4) SELECT X_MSZID, %1, ERVDATIG,SZAM,MEGN,FOKIV,KTGSZAM,NYITOSZLA,"
                       "KELLMSZAM,SZAM2,MEGN2,SZAM3,MEGN3,SZAM4,MEGN4 FROM F_UJTUK ORDER BY ID")
            .arg(maiNap),
        QStringLiteral("INSERT INTO F_NAPLO(SZAMID,SZALLAFAID,VEVOAFAID,KPSZALLID,KPVEVOID,ERVDATTOL,ERVDATIG,MEGN, "
                       "TARTKOV, AFAID, BEVET, KIAD,CLIPPERKOD) SELECT SZAMID,SZALLAFAID,VEVOAFAID,KPSZALLID,KPVEVOID, "
                       "%1, ERVDATIG,MEGN, TARTKOV, AFAID, BEVET, KIAD,CLIPPERKOD FROM F_UJNAPLO ORDER BY ID")
            .arg(maiNap),
        QStringLiteral("INSERT INTO X_PARTNER(KOD, MEGN, ERVDATTOL) SELECT KOD, MEGN, %1 FROM X_UJPARTNER ORDER BY ID")
            .arg(maiNap),
        QStringLiteral("INSERT INTO X_AFAKLC( AFAKLC, ERVDATTOL, ERVDATIG, JELZO, FELIRAT )  SELECT AFAKLC, %1, "
                       "ERVDATIG, JELZO, FELIRAT FROM X_UJAFAKLC")
            .arg(maiNap),
    };
}

void SzkriptFuttato::jelez(const QString& szoveg)
{
    if (allapot)
        allapot(szoveg);
}

// A failure is reported and swallowed, so the caller's loop continues with the next command.
void SzkriptFuttato::parancs(const QString& sql)
{
    try {
        vegrehajt(sql);
    } catch (...) {
        QString forras = kForras;
        // Rethrows inside the handler only to look at the type: just an ado::Error with a
        // non-empty source replaces kForras. The description and detail are read while the
        // exception is still the current one.
        try {
            throw;
        } catch (const ado::Error& e) {
            if (!e.source().isEmpty())
                forras = e.source();
        } catch (...) {
        }
        if (hiba)
            hiba(forras, ui::currentErrorDescription(), sql, ui::currentErrorDetail());
    }
}

void SzkriptFuttato::nemFuthat(const QString& fajl, const QString& leiras, const QString& reszletek)
{
    // Nothing runs, so the base data would only fail in turn.
    if (hiba)
        hiba(kForras, leiras, fajl, reszletek);
    // Sends the same empty status that ends a normal run.
    jelez(QString());
}

void SzkriptFuttato::futtat(const QString& fajl)
{
    QFile f(fajl);
    if (!f.open(QIODevice::ReadOnly)) {
        nemFuthat(fajl, QStringLiteral("A generáló script nem nyitható meg: %1").arg(fajl), f.errorString());
        return;
    }
    const QByteArray tartalom = f.readAll();
    // Checked after readAll because a partial read still returns data.
    if (f.error() != QFileDevice::NoError) {
        // What was read may end inside a statement: none of it runs.
        nemFuthat(fajl, QStringLiteral("A generáló script nem olvasható: %1").arg(fajl), f.errorString());
        return;
    }
    f.close();

    const QList<QByteArray> lines = sorok(tartalom);
    // Drops a leading FF FE pair from a line longer than two bytes before it is decoded as UTF-8;
    // lines gathered into a batch are decoded without this step.
    const auto sorSzovege = [](QByteArray nyers) {
        if (nyers.size() > 2 && nyers.startsWith(kBom))
            nyers.remove(0, 2);
        return QString::fromUtf8(nyers);
    };
    // Pre-scan: when no line classifies, the script is reported as empty and nothing runs, not
    // even the base data.
    if (std::none_of(lines.cbegin(), lines.cend(), [&](const QByteArray& l) {
            return server::script::lineRule(sorSzovege(l)) != server::script::LineRule::None;
        })) {
        nemFuthat(fajl, QStringLiteral("A generáló script üres, nincs benne végrehajtható utasítás: %1").arg(fajl));
        return;
    }

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString sor = sorSzovege(lines[i]);
        const server::script::LineRule r = server::script::lineRule(sor);
        if (r == server::script::LineRule::None)
            continue;
        jelez(allapotSzoveg(r));
        if (r == server::script::LineRule::Insert) {
            parancs(sor);
            continue;
        }
        // Events are let run once per batch, not for each insert line.
        if (esemenyek)
            esemenyek();
        // Lines inside a batch are never classified; a batch that the end
        // of the file cuts off before its GO runs as it stands.
        QString batch = sor + QStringLiteral(" \r");
        // Example: "CREATE TABLE T(", "a int)", "GO" gives the batch "CREATE TABLE T( \ra int)
        // \r". The loop stops on the GO line, and the outer ++i then steps past it. Only a line
        // that equals GO, letter case ignored, ends a batch; " GO" does not.
        for (++i; i < lines.size() && QString::fromUtf8(lines[i]).compare(QLatin1String("GO"), Qt::CaseInsensitive) != 0; ++i)
            batch += QString::fromUtf8(lines[i]) + QStringLiteral(" \r");
        parancs(batch);
    }

    // The base data are copied even when commands of the script failed.
    if (alapadatok) {
        jelez(QStringLiteral("Alapadatok feltöltése...."));
        for (const QString& sql : alapadatUtasitasok(maiNap))
            parancs(sql);
    }
    jelez(QString());
}

QString generaloSzkript(const ado::Connection& cn)
{
    return QDir(Vidrol::programMappa())
        .filePath(QStringLiteral("sql/%1/abmind.sql").arg(server::script::engineFolder(cn.engine())));
}

} // namespace tools
