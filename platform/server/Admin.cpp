// The database server's "master": listing, creating and dropping the
// databases of the companies, by the rules every engine shares (names,
// the template, the first operator); what each step means on an engine is
// its EngineAdmin's (AdminSqlite.cpp, AdminPostgres.cpp).

#include "Admin.h"

#include "AdminInternal.h"
#include "Backup.h"
#include "EngineAdmin.h"
#include "Schema.h"

#include "../ado/Dialect.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <sodium.h>

namespace server::admin {

namespace internal {

// Every failure here is an ado::Error tagged with kSource; being [[noreturn]], each call ends the
// checking function's path.
[[noreturn]] void fail(const QString& text)
{
    throw ado::Error(text, kSource);
}

// A name a restore works under is no company's, in any letter case.
bool isWorkName(const QString& name)
{
    // Lower-cased first, so a work name is caught in any letter case.
    return isRestoreWorkDatabase(name.toLower());
}

bool isReserved(const QString& name)
{
    // Compared without case, so "Master" or "TEMPLATE1" count as reserved too.
    for (const char* r : {"master", "postgres", "template0", "template1", kTemplateDatabase})
        if (name.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return isWorkName(name);
}

void checkName(const QString& name)
{
    if (!ado::Dialect::isValidIdentifier(name))
        fail(QStringLiteral("Érvénytelen adatbázisnév: \"%1\". A név betűvel vagy aláhúzással kezdődik, "
                            "ékezet nélküli betűkből, számjegyekből és aláhúzásból áll, legfeljebb 63 karakter.")
                 .arg(name));
}

QString uniqueSuffix()
{
    // Process id and 24 random bits as six hex digits; pid 4321 with 0xa3f9 gives "4321_00a3f9".
    return QStringLiteral("%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

void fillTemplate(ado::Connection& cn)
{
    // The schema must exist before the basic rows can be inserted into it.
    createSchema(cn);
    insertBasicRows(cn);
}

QSet<QString>& checkedTemplates()
{
    static QSet<QString> s;
    return s;
}

void upgradeTemplate(ado::Connection& master)
{
    const QString key = engineAdmin(master).serverKey(master);
    // The template is upgraded once per server key and process; the key is stored only after
    // createSchema returns, so a failure is retried on the next call.
    if (checkedTemplates().contains(key))
        return;
    auto cn = master.connectionTo(kTemplate);
    cn->open();
    createSchema(*cn);
    cn->close();
    checkedTemplates().insert(key);
}

} // namespace internal

namespace {

using namespace internal;

void requireOpen(ado::Connection& master)
{
    if (!master.isOpen())
        fail(QStringLiteral("Az adatbázis-kapcsolat le van zárva; a művelet nem hajtható végre."));
}

QString passwordHash(const QString& password)
{
    // sodium_init runs once per process; both 0 (started now) and 1 (already started) are
    // accepted.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        fail(QStringLiteral("A jelszókezelő könyvtár (libsodium) nem indítható."));
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Uses libsodium's interactive limits; the result is a NUL-terminated ASCII string, read as
    // Latin-1.
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        fail(QStringLiteral("A jelszó kivonata nem készíthető el (kevés a memória)."));
    return QString::fromLatin1(out);
}

// The company and the first operator of a new database.
void writeFirstRows(ado::Connection& cn, const QString& companyName, const QString& operatorName,
                    const QString& hash)
{
    ado::Transaction tx(cn);
    int updated = 0;
    // Any existing company rows are renamed; only when none was updated is one inserted.
    cn.execute(QStringLiteral("update x_vallalat set vallnev = ?"), ado::positional({companyName}), &updated);
    if (updated <= 0)
        cn.execute(QStringLiteral("insert into x_vallalat (vallnev) values (?)"), ado::positional({companyName}));
    // The first operator gets code "99" and is not disabled; all writes commit together.
    cn.execute(QStringLiteral("insert into x_kezelok (nev, kod, jelszo, tiltott) values (?, ?, ?, 0)"),
               ado::positional({operatorName, QStringLiteral("99"), hash}));
    tx.commit();
}

} // namespace

QStringList databases(ado::Connection& master)
{
    requireOpen(master);
    return engineAdmin(master).databases(master);
}

bool databaseExists(ado::Connection& master, const QString& name)
{
    requireOpen(master);
    // An invalid name cannot exist, so the engine is not asked.
    if (!ado::Dialect::isValidIdentifier(name))
        return false;
    return engineAdmin(master).databaseExists(master, name);
}

void ensureTemplate(ado::Connection& master)
{
    requireOpen(master);
    engineAdmin(master).ensureTemplate(master);
}

void createDatabase(ado::Connection& master, const QString& name, const QString& companyName,
                    const QString& operatorName, const QString& operatorPassword)
{
    requireOpen(master);
    checkName(name);
    if (isReserved(name))
        fail(QStringLiteral("A(z) \"%1\" név foglalt, válasszon másik adatbázisnevet!").arg(name));
    // Names are checked and stored trimmed, at most 100 characters for the company and 50 for the
    // operator.
    const QString company = companyName.trimmed();
    const QString op = operatorName.trimmed();
    if (company.isEmpty())
        fail(QStringLiteral("Adja meg a vállalat nevét!"));
    if (company.size() > 100)
        fail(QStringLiteral("A vállalat neve legfeljebb 100 karakter lehet."));
    if (op.isEmpty())
        fail(QStringLiteral("Adja meg az első kezelő nevét!"));
    if (op.size() > 50)
        fail(QStringLiteral("A kezelő neve legfeljebb 50 karakter lehet."));
    if (master.inTransaction())
        fail(QStringLiteral("Adatbázis tranzakció közben nem hozható létre."));
    if (nameTaken(master, name))
        fail(QStringLiteral("Már van \"%1\" nevű adatbázis.").arg(name));

    // The hash is made before anything is created, so a hashing failure leaves no database behind.
    const QString hash = passwordHash(operatorPassword);
    // The engine makes the database from the template and then calls back to write the first rows
    // over a separate connection to it.
    engineAdmin(master).createFromTemplate(master, name, [&] {
        auto cn = master.connectionTo(name);
        cn->open();
        writeFirstRows(*cn, company, op, hash);
        cn->close();
    });
}

bool nameTaken(ado::Connection& master, const QString& name)
{
    requireOpen(master);
    // Reserved names count as taken even when no such database exists.
    if (isReserved(name))
        return true;
    return engineAdmin(master).nameTakenApartFromCase(master, name);
}

int createFromTemplate(ado::Connection& master, const QString& name, const QString& companyName,
                       const QString& operatorName, const QString& operatorHash)
{
    requireOpen(master);
    checkName(name);
    if (nameTaken(master, name))
        fail(QStringLiteral("Már van \"%1\" nevű adatbázis.").arg(name));
    // This variant takes a ready hash; the company name is written as given, neither trimmed nor
    // length-checked.
    if (operatorName.trimmed().isEmpty() || operatorHash.isEmpty())
        fail(QStringLiteral("Az új adatbázis kezelője (név és jelszó) nincs megadva."));
    if (master.inTransaction())
        fail(QStringLiteral("Adatbázis tranzakció közben nem hozható létre."));

    return engineAdmin(master).createFromTemplateCoded(master, name, [&] {
        auto cn = master.connectionTo(name);
        cn->open();
        writeFirstRows(*cn, companyName, operatorName.trimmed(), operatorHash);
        cn->close();
    });
}

void dropDatabase(ado::Connection& master, const QString& name)
{
    requireOpen(master);
    checkName(name);
    if (isReserved(name))
        fail(QStringLiteral("A(z) \"%1\" adatbázis nem törölhető.").arg(name));
    if (!databaseExists(master, name))
        fail(QStringLiteral("Az adatbázis nem létezik: %1").arg(name));
    // The database the master connection stands on cannot be dropped; the names are compared
    // without case.
    if (master.databaseName().compare(name, Qt::CaseInsensitive) == 0)
        fail(QStringLiteral("A(z) \"%1\" adatbázis nem törölhető, amíg a kapcsolat rajta áll.").arg(name));
    engineAdmin(master).dropDatabase(master, name);
}

void createEmptyDatabase(ado::Connection& master, const QString& name)
{
    requireOpen(master);
    checkName(name);
    if (nameTaken(master, name))
        fail(QStringLiteral("Már van \"%1\" nevű adatbázis.").arg(name));
    if (master.inTransaction())
        fail(QStringLiteral("Adatbázis tranzakció közben nem hozható létre."));
    engineAdmin(master).createEmptyDatabase(master, name);
}

void createFromBackupFile(ado::Connection& master, const QString& name, const QString& file)
{
    // The backup is checked before the database is created, so an unusable file leaves nothing
    // behind.
    const BackupInfo checked = checkBackup(master, file);
    createEmptyDatabase(master, name);
    try {
        restore(master, name, file, checked);
    } catch (...) {
        try {
            dropDatabase(master, name);
        } catch (...) {
        }
        throw;
    }
}

QString dataFolder(ado::Connection& master)
{
    return engineAdmin(master).dataFolder(master);
}

QList<qint64> processesUsing(ado::Connection& master, const QStringList& databases)
{
    requireOpen(master);
    return engineAdmin(master).processesUsing(master, databases);
}

void terminateProcess(ado::Connection& master, qint64 pid)
{
    requireOpen(master);
    engineAdmin(master).terminateProcess(master, pid);
}

} // namespace server::admin
