/*
 * Installs the working and template databases from shipped files and logs each step to a
 * TelepitoNaplo. telepites works only through the TelepitoSzerver interface. AdminSzerver
 * implements that interface with server::admin calls on a master connection opened in its
 * constructor, and uses connections taken from cn for version reads and the final list. When the
 * refresh's list is empty, the working database is copied and attached first. Then, if the
 * template's data file ships, the versions of both databases decide which of drop, copy, attach
 * and structure merge run. Each step logs a "Folyamatban..." state that kesz then overwrites in
 * the same line.
 */
#include "Telepito.h"

#include "main_program/ProcessState.h"
#include "platform/ado/Connection.h"
#include "platform/server/Admin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tools {

namespace {

// Colour values passed to naplo.sor, equal to the log window's own kFekete and kZold.
constexpr qint32 kFekete = 0;
constexpr qint32 kZold = 65280;

// Relative to the program folder; utvonal matches the folder part without regard to letter case.
const QString kAdat = QStringLiteral("ab/kavrunel_data.mdf");
const QString kNaplo = QStringLiteral("ab/kavrunel_log.ldf");
const QString kEtalonAdat = QStringLiteral("ab/kavrunelEtalon_data.mdf");
const QString kEtalonNaplo = QStringLiteral("ab/kavrunelEtalon_log.ldf");

// True only when the database opened, its version was read and it equals programVerzio, letter
// case ignored; an outer or inner nullopt both give false.
bool egyezik(const std::optional<std::optional<QString>>& v, const QString& programVerzio)
{
    return v && *v && (*v)->compare(programVerzio, Qt::CaseInsensitive) == 0;
}

class AdminSzerver : public TelepitoSzerver {
public:
    // The master connection is opened here, so a failure to open it is thrown from
    // adminTelepitoSzerver.
    explicit AdminSzerver(ado::Connection& cn) : cn_(cn), master_(cn.connectionTo(QStringLiteral("master")))
    {
        master_->open();
    }

    bool szallitott(const QString& fajl) const override { return !utvonal(fajl).isEmpty(); }

    // Only the file name of cel is used, placed in master's data folder. An existing file is a
    // failure without felulir and is removed first with it. A missing source or a failed copy
    // throws as well.
    void masol(const QString& fajl, const QString& cel, bool felulir) override
    {
        const QString forras = utvonal(fajl);
        const QString mappa = server::admin::dataFolder(*master_);
        QDir().mkpath(mappa);
        const QString ide = QDir(mappa).filePath(QFileInfo(cel).fileName());
        if (QFileInfo::exists(ide)) {
            if (!felulir)
                throw ado::Error(QStringLiteral("A fájl már létezik: %1").arg(ide), QStringLiteral("Telepito"));
            QFile::remove(ide);
        }
        if (forras.isEmpty() || !QFile::copy(forras, ide))
            throw ado::Error(QStringLiteral("A(z) %1 fájl nem másolható ide: %2").arg(fajl, ide), QStringLiteral("Telepito"));
    }

    // The log file argument is not used; only the data file's path in the data folder is passed
    // on.
    void csatol(const QString& adatbazis, const QString& adatFajl, const QString&) override
    {
        server::admin::createFromBackupFile(*master_, adatbazis,
                                            QDir(server::admin::dataFolder(*master_)).filePath(adatFajl));
    }

    // Open failure gives nullopt. A failed query, no row or a null value gives an outer value
    // holding an empty inner optional.
    std::optional<std::optional<QString>> verzio(const QString& adatbazis) override
    {
        std::unique_ptr<ado::Connection> db;
        try {
            db = cn_.connectionTo(adatbazis);
            db->open();
        } catch (const ado::Error&) {
            return std::nullopt;
        }
        try {
            const ado::Recordset rs = db->execute(QStringLiteral("Select Verzio FROM E_PARAM"));
            if (rs.recordCount() > 0 && !rs.value(0).isNull())
                return std::optional<QString>(rs.value(0).toString());
        } catch (const ado::Error&) {
        }
        return std::optional<QString>();
    }

    QList<qint64> folyamatok(const QString& adatbazis) override
    {
        return server::admin::processesUsing(*master_, {adatbazis});
    }
    void leallit(qint64 folyamat) override { server::admin::terminateProcess(*master_, folyamat); }
    void lecsatol(const QString& adatbazis) override { server::admin::dropDatabase(*master_, adatbazis); }

    ado::Recordset lista() override
    {
        // The procedure listzumerak is called with the connection's data source, and its first
        // result is returned.
        return cn_.call(QStringLiteral("listzumerak"), ado::positional({cn_.dataSource()})).value(0);
    }

private:
    // The shipped file, the folder's letter case as it is on disk.
    static QString utvonal(const QString& fajl)
    {
        // Splits at the first '/': "ab/kavrunel_data.mdf" gives the folder "ab" and the name
        // "kavrunel_data.mdf". Any subfolder whose name equals the folder part, letter case
        // ignored, is tried, and the name must exist there as a file; otherwise the result is "".
        const QString mappa = fajl.section(QLatin1Char('/'), 0, 0);
        const QString nev = fajl.section(QLatin1Char('/'), 1);
        const QDir program(Vidrol::programMappa());
        for (const QString& m : program.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (m.compare(mappa, Qt::CaseInsensitive) == 0) {
                const QString f = QDir(program.filePath(m)).filePath(nev);
                if (QFileInfo(f).isFile())
                    return f;
            }
        return QString();
    }

    ado::Connection& cn_;
    std::unique_ptr<ado::Connection> master_;
};

} // namespace

ado::Recordset telepites(TelepitoSzerver& szerver, TelepitoNaplo& naplo, const ado::Recordset& lista,
                         const QString& programVerzio, const QString& programMappa, QString* allapot)
{
    const auto lepes = [&](const QString& szoveg) {
        naplo.sor(szoveg, 0, kFekete);
        naplo.sor(QStringLiteral("Folyamatban..."), 1, kFekete);
    };
    const auto kesz = [&](const QString& szoveg = QStringLiteral("Sikeres")) { naplo.sor(szoveg, 1, kZold); };

    naplo.mutat();
    naplo.esemenyek();

    // Marks a working database made in this run, whose structure merge is then skipped.
    bool ujMunka = false;
    if (lista.recordCount() == 0) {
        ujMunka = true;
        lepes(QStringLiteral("Üres kavrunel adatbázis másolása"));
        // When the data file is not shipped, the copy is skipped without a log state, and the
        // attach still runs.
        if (szerver.szallitott(kAdat)) {
            bool masolva = false;
            try {
                szerver.masol(kAdat, QStringLiteral("kavrunel_Data.mdf"), false);
                masolva = true;
            } catch (const ado::Error&) {
                kesz(QStringLiteral("Már létezett..."));
            }
            if (masolva) {
                kesz();
                try {
                    szerver.masol(kNaplo, QStringLiteral("kavrunel_Log.ldf"), false);
                } catch (const ado::Error&) {
                }
            }
        }
        // Logged without lepes, so this line gets no "Folyamatban..." state before kesz.
        naplo.sor(QStringLiteral("Kavrunel adatbázis csatlakoztatása"), 0, kFekete);
        szerver.csatol(QStringLiteral("kavrunel"), QStringLiteral("kavrunel_Data.mdf"), QStringLiteral("kavrunel_Log.ldf"));
        kesz();
    }

    // Stays "" when the template's data file does not ship, and nothing more runs.
    QString all;
    if (szerver.szallitott(kEtalonAdat)) {
        all = telepitoAllapot::kIgen;
        try {
            // Example: with the template at the program's version and the working database at
            // another, the state becomes kMentesVissza, so only the merge step runs. A template
            // that cannot be opened gives kNincsAB, and an unreadable or other template version
            // gives kMasVerzio. An ado::Error from verzio keeps the state reached so far.
            const auto v = szerver.verzio(QStringLiteral("KavrunelEtalon"));
            if (!v)
                all = telepitoAllapot::kNincsAB;
            else if (!egyezik(v, programVerzio))
                all = telepitoAllapot::kMasVerzio;
            if (all == telepitoAllapot::kIgen && !egyezik(szerver.verzio(QStringLiteral("Kavrunel")), programVerzio))
                all = telepitoAllapot::kMentesVissza;
        } catch (const ado::Error&) {
        }
        naplo.esemenyek();

        if (all == telepitoAllapot::kMasVerzio) {
            lepes(QStringLiteral("Régi Etalon adatbázis eltávolítása"));
            try {
                // Ends each process using the template so it can be dropped; failures to list or
                // end them are passed over.
                for (qint64 p : szerver.folyamatok(QStringLiteral("kavrunelEtalon")))
                    try {
                        szerver.leallit(p);
                    } catch (const ado::Error&) {
                    }
            } catch (const ado::Error&) {
            }
            // A failure here is not caught and reaches the caller.
            szerver.lecsatol(QStringLiteral("kavrunelEtalon"));
            kesz();
        }
        // Runs for kNincsAB and kMasVerzio, and overwrites any files already in the data folder.
        if (all != telepitoAllapot::kIgen && all != telepitoAllapot::kMentesVissza) {
            lepes(QStringLiteral("Üres Etalon adatbázis másolása"));
            szerver.masol(kEtalonAdat, QStringLiteral("kavrunelEtalon_Data.mdf"), true);
            szerver.masol(kEtalonNaplo, QStringLiteral("kavrunelEtalon_Log.ldf"), true);
            kesz();
            lepes(QStringLiteral("Üres Etalon adatbázis csatlakoztatása"));
            szerver.csatol(QStringLiteral("kavrunelEtalon"), QStringLiteral("kavrunelEtalon_Data.mdf"),
                           QStringLiteral("kavrunelEtalon_Log.ldf"));
            kesz();
        }
        // The merge also runs for kMentesVissza, whose template is kept.
        if (all != telepitoAllapot::kIgen) {
            lepes(QStringLiteral("Adatbázis struktúracsere"));
            // A working database made by this run has the shipped structure.
            if (!ujMunka)
                naplo.osszeolvaszt(QDir(programMappa).filePath(QStringLiteral("AB/DvkKavrunel.dvk")));
            kesz();
        }
    }
    if (allapot)
        *allapot = all;
    return szerver.lista();
}

std::unique_ptr<TelepitoSzerver> adminTelepitoSzerver(ado::Connection& cn)
{
    return std::make_unique<AdminSzerver>(cn);
}

} // namespace tools
