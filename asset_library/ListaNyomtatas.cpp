/*
 * Library-wide helpers around reports and the registry: the library's own folder, registry writes
 * that report failure as false, the ODBC data source the reports use, and printing a report file
 * from the listak folder. ListaForrasBeallitas builds the data source from a stored connection
 * string and the live connection; ListaNyomtatas turns name=value parameters into the report
 * engine's pairs and prints with the current connection and operator. Printing and data-source
 * failures end in a message box and a false return.
 */
#include "ModVidroldll.h"

#include "platform/ado/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/reports/DataSource.h"
#include "platform/reports/ListaNyomtato.h"
#include "platform/reports/ReportDefinition.h"
#include "platform/ui/ErrorDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace ModVidroldll {

namespace {

QString& konyvtarOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString KonyvtarUtvonal()
{
    if (!konyvtarOverride().isEmpty())
        return konyvtarOverride();
    // The folder of the file this code was loaded from (the shared library,
    // or the program that links the library's code).
    Dl_info info{};
    // dladdr on this function's own address gives the path of the loaded file that holds it.
    if (dladdr(reinterpret_cast<void*>(&KonyvtarUtvonal), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    // Falls back to the program's folder when dladdr finds nothing.
    return QCoreApplication::applicationDirPath();
}

void setKonyvtarUtvonal(const QString& folder)
{
    konyvtarOverride() = folder;
}

bool RegErtekIras(const QString& kulcs, const QString& alkulcs, const QString& ertekNev, const QString& adat)
{
    try {
        // Any exception becomes false, so callers only test the result.
        return registry::write(kulcs, alkulcs, ertekNev, adat);
    } catch (...) {
        return false;
    }
}

bool RegKulcsTorles(const QString& kulcs, const QString& alkulcs, const QVariant&)
{
    try {
        return registry::removeSingleKey(kulcs, alkulcs);
    } catch (...) {
        return false;
    }
}

bool OdbcForrasIras(const QString& server, const QString& user, const QString& database)
{
    const State& s = state();
    const ado::Engine engine = s.AktKapcsolat ? s.AktKapcsolat->engine() : ado::Engine::None;
    if (engine == ado::Engine::None)
        return false;   // no engine, no driver: the old entry stays
    const ado::Driver& engineDriver = s.AktKapcsolat->driver();
    const QString driver = engineDriver.odbcDriverName();
    QList<QPair<QString, QString>> values = {
        {QStringLiteral("Database"), engineDriver.odbcDatabase(s.AktKapcsolat->dataSource(), database)},
        {QStringLiteral("Description"), QStringLiteral("MSMQ Information Server Database")},
        {QStringLiteral("Driver"), driver},
        {QStringLiteral("LastUser"), user},
        {QStringLiteral("Server"), server},
    };
    // Engine-specific entries follow the common ones.
    values.append(engineDriver.odbcServerEntries(server, user));
    return reports::odbc::writeUserDataSource(QStringLiteral("MQIS"), values, driver);
}

bool ListaForrasBeallitas()
{
    const QString stored =
        registry::read(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Gelvora"), QStringLiteral("constring"),
                       QStringLiteral("nincs"));
    // Server and user come from the stored connection string; the database comes from the live
    // connection, empty when there is none.
    const QString server = SzovegKozott(stored, QStringLiteral("Data Source="), QStringLiteral(";"));
    const QString user = SzovegKozott(stored, QStringLiteral("User ID="), QStringLiteral(";"));
    const QString live = state().AktKapcsolat ? state().AktKapcsolat->connectionString() : QString();
    const QString database = SzovegKozott(live, QStringLiteral("Initial Catalog="), QStringLiteral(";"));
    if (OdbcForrasIras(server, user, database))
        return true;
    UzenetAblak(QStringLiteral("Registry bejegyzési hiba!"), QStringLiteral("Hba!"));
    return false;
}

namespace {

// The report file in "listak"; on a file system that tells letter case
// apart, a name differing only in case is found too.
QString reportPath(const QString& file)
{
    const QDir listak(QDir(KonyvtarUtvonal()).filePath(QStringLiteral("listak")));
    const QString exact = listak.filePath(file);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = listak.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(QFileInfo(file).fileName(), Qt::CaseInsensitive) == 0 && !file.contains(QLatin1Char('/')))
            return listak.filePath(e);
    // Returned even when missing, so the caller can show it in its error.
    return exact;
}

} // namespace

bool ListaNyomtatas(const QString& file, ado::Recordset& rs, bool flag, const QStringList& params)
{
    Q_UNUSED(flag)
    const qsizetype upper = std::max<qsizetype>(params.size() - 1, 0);
    reports::ParameterArray pairs = reports::makeParameterArray(int(upper));
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QString& p = params[i];
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? p : p.left(eq);
        const QString value = eq < 0 ? QString() : p.mid(eq + 1);
        pairs[1][i] = QLatin1Char('{') + name + QLatin1Char('}');
        pairs[2][i] = value;
    }

    QString failure;
    try {
        std::unique_ptr<reports::ListaNyomtato> printer = reports::create();
        const State& s = state();
        printer->setNyelv(QStringLiteral("HU"));
        printer->setConnection(s.AktKapcsolat);
        // The report engine takes the operator id as a 16-bit number, so an id outside that range
        // stops the print with a message.
        if (s.AktKezeloid < -32768 || s.AktKezeloid > 32767)
            throw reports::Error(
                QStringLiteral("A kezelő azonosítója (%1) nem adható át a listázónak.").arg(s.AktKezeloid));
        printer->setKezeloid(qint16(s.AktKezeloid));
        printer->setKimenet(0);
        printer->setFejlecLablec(true);

        const QString path = reportPath(file);
        if (!QFileInfo(path).isFile()) {
            UzenetAblak(QStringLiteral("A lista fájlja nem található: %1").arg(QDir::toNativeSeparators(path)),
                        QStringLiteral("Hiba!"));
            return false;
        }
        QStringList extra;
        // Ten empty texts are passed as the extra argument list.
        for (int i = 0; i < 10; ++i)
            extra.append(QString());
        printer->Nyomtatas(rs, path, pairs, extra, 25);
        return true;
    } catch (const reports::Error& e) {
        // Engine errors carry their own description; anything else gets the current error's
        // description with a default text.
        failure = e.description();
    } catch (...) {
        failure = ui::currentErrorDescription(QStringLiteral("Ismeretlen hiba a lista nyomtatásakor."));
    }
    UzenetAblak(failure, QStringLiteral("Hiba!"));
    return false;
}

} // namespace ModVidroldll
