// The databases of SQLite: a database is the file <name>.sqlite of the
// data folder; the template is copied as a file.

#include "AdminInternal.h"
#include "EngineAdmin.h"

#include "../ado/Dialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace server::admin {

namespace {

using namespace internal;

// The data source of the connection, trimmed and made absolute, is the folder that holds every
// database file of this engine; serverKey is built from it too.
QString sqliteFolder(ado::Connection& master)
{
    return QDir(master.dataSource().trimmed()).absolutePath();
}

// No check of the name here: "ceg1" becomes <folder>/ceg1.sqlite.
QString sqliteFile(ado::Connection& master, const QString& name)
{
    return QDir(sqliteFolder(master)).filePath(name + QStringLiteral(".sqlite"));
}

void ensureTemplateSqlite(ado::Connection& master)
{
    const QString target = sqliteFile(master, kTemplate);
    if (QFileInfo(target).isFile()) {
        upgradeTemplate(master);
        return;
    }
    // The file this folder's entry in checkedTemplates stood for is gone, so the entry is dropped
    // before a new template is made.
    checkedTemplates().remove(sqliteAdmin().serverKey(master));
    // Made under a temporary name and renamed, so a half-made template
    // is never taken for a template.
    const QString tmpName = kTemplate + QStringLiteral("_uj_") + uniqueSuffix();
    const QString tmpFile = sqliteFile(master, tmpName);
    {
        QFile f(tmpFile);
        // NewOnly refuses a file that already exists, so a temporary name that clashes fails
        // instead of being written over.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(QStringLiteral("A mintaadatbázis nem hozható létre a(z) %1 adatmappában: %2")
                     .arg(sqliteFolder(master), f.errorString()));
    }
    try {
        auto cn = master.connectionTo(tmpName);
        cn->open();
        fillTemplate(*cn);
        cn->close();
    } catch (...) {
        // A template half filled is removed before the error goes on to the caller.
        QFile::remove(tmpFile);
        throw;
    }
    // QFile::rename does not replace an existing file: when another program made the template
    // meanwhile, the rename fails, the own copy is removed and the other's template is used
    // without an error.
    if (!QFile::rename(tmpFile, target)) {
        QFile::remove(tmpFile);
        if (!QFileInfo(target).isFile())   // not made by another program meanwhile
            fail(QStringLiteral("A mintaadatbázis nem hozható létre: %1").arg(target));
    }
}

class SqliteAdmin final : public EngineAdmin {
public:
    QString serverKey(ado::Connection& master) const override
    {
        return QStringLiteral("sqlite:") + sqliteFolder(master);
    }

    QStringList databases(ado::Connection& master) const override
    {
        QStringList out;
        const QFileInfoList files =
            QDir(sqliteFolder(master)).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : files) {
            // chopped cuts the seven characters of ".sqlite": "ceg1.sqlite" gives "ceg1". Files
            // whose rest is no valid identifier are skipped, as are reserved names such as the
            // template.
            const QString name = f.fileName().chopped(int(strlen(".sqlite")));
            if (ado::Dialect::isValidIdentifier(name) && !isReserved(name))
                out << name;
        }
        return out;
    }

    bool databaseExists(ado::Connection& master, const QString& name) const override
    {
        return QFileInfo(sqliteFile(master, name)).isFile();
    }

    bool nameTakenApartFromCase(ado::Connection& master, const QString& name) const override
    {
        // Unlike databases(), every *.sqlite file counts here, valid name or not: "Ceg1.sqlite"
        // makes "ceg1" taken.
        const QFileInfoList files =
            QDir(sqliteFolder(master)).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files);
        for (const QFileInfo& f : files)
            if (f.fileName().chopped(int(strlen(".sqlite"))).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    void ensureTemplate(ado::Connection& master) const override { ensureTemplateSqlite(master); }

    void createFromTemplate(ado::Connection& master, const QString& name,
                            const std::function<void()>& firstRows) const override
    {
        ensureTemplateSqlite(master);
        const QString target = sqliteFile(master, name);
        // QFile::copy does not replace an existing file, so this fails rather than write over a
        // database of that name.
        if (!QFile::copy(sqliteFile(master, kTemplate), target))
            fail(QStringLiteral("Az adatbázis nem hozható létre: %1").arg(target));
        try {
            firstRows();
        } catch (...) {
            QFile::remove(target);
            throw;
        }
    }

    // Codes as Admin.h gives them: 1 when the template cannot be made or upgraded, 10 when the
    // copy fails, 1000 when firstRows fails.
    int createFromTemplateCoded(ado::Connection& master, const QString& name,
                                const std::function<void()>& firstRows) const override
    {
        try {
            ensureTemplateSqlite(master);
        } catch (...) {
            return kTemplateUnusable;
        }
        const QString target = sqliteFile(master, name);
        // The journal, write-ahead log and shared-memory files that writes by firstRows may leave
        // beside the copy go with it.
        const auto removeTarget = [&] {
            QFile::remove(target);
            for (const char* extra : {"-journal", "-wal", "-shm"})
                QFile::remove(target + QLatin1String(extra));
        };
        if (!QFile::copy(sqliteFile(master, kTemplate), target)) {
            removeTarget();
            return kTemplateCopyFailed;
        }
        try {
            firstRows();
        } catch (...) {
            removeTarget();
            return kNewDatabaseFailed;
        }
        return 0;
    }

    void dropDatabase(ado::Connection& master, const QString& name) const override
    {
        const QString file = sqliteFile(master, name);
        // Only the main file must go; the side files are removed when present, and their absence
        // is no error.
        if (!QFile::remove(file))
            fail(QStringLiteral("A(z) \"%1\" adatbázis nem törölhető: a(z) %2 fájl nem távolítható el.").arg(name, file));
        for (const char* extra : {"-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(extra));
    }

    void createEmptyDatabase(ado::Connection& master, const QString& name) const override
    {
        QFile f(sqliteFile(master, name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(QStringLiteral("Az adatbázis nem hozható létre: %1 (%2)").arg(f.fileName(), f.errorString()));
    }

    QString dataFolder(ado::Connection& master) const override { return sqliteFolder(master); }

    // No server processes: the other programs on the file are not listed.
    QList<qint64> processesUsing(ado::Connection&, const QStringList&) const override { return {}; }
    // Nothing to end, as processesUsing never lists a process here.
    void terminateProcess(ado::Connection&, qint64) const override {}
};

} // namespace

const EngineAdmin& sqliteAdmin()
{
    // One instance for the whole process, made at the first call.
    static const SqliteAdmin a;
    return a;
}

} // namespace server::admin
