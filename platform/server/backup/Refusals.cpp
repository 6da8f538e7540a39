// The refusals of backup and restore: raising them, telling the cause of a
// write that failed (the disk full, no right to write, the folder missing),
// and what a file is at first sight, with the sentences that refuse it.

#include "Internal.h"

#include "../Schema.h"

#include <cstring>

namespace server::admin::detail {

[[noreturn]] void fail(const QString& text)
{
    throw ado::Error(text, kSource);
}

// The engine's or a tool's own text goes to the detail, never into the
// sentence the operator reads.
[[noreturn]] void fail(const QString& text, const QString& detail)
{
    throw ado::Error(text, kSource, 0, detail.trimmed());
}

WriteCause causeOfErrno(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteCause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return WriteCause::NoRight;
    case ENOENT:
    case ENOTDIR:
        return WriteCause::NoFolder;
    default:
        return WriteCause::Other;
    }
}

// The words as the tools write them (LC_MESSAGES=C) and as SQLite does.
WriteCause causeOfWords(const QString& words)
{
    static const struct {
        const char* text;
        WriteCause cause;
    } known[] = {
        {"No space left on device", WriteCause::DiskFull}, {"Disk quota exceeded", WriteCause::DiskFull},
        {"disk is full", WriteCause::DiskFull},            {"could not extend file", WriteCause::DiskFull},
        {"Read-only file system", WriteCause::NoRight},    {"Permission denied", WriteCause::NoRight},
        {"Operation not permitted", WriteCause::NoRight},  {"readonly database", WriteCause::NoRight},
        {"No such file or directory", WriteCause::NoFolder},
    };
    for (const auto& k : known)
        if (words.contains(QLatin1String(k.text), Qt::CaseInsensitive))
            return k.cause;
    return WriteCause::Other;
}

QString systemWords(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A backup that could not be written, told by the file the operator chose
// (never the temporary one); the system's or the tool's words go to the
// detail, with the file's whole path.
[[noreturn]] void refuseBackup(const QString& file, WriteCause cause, const QString& words)
{
    const QFileInfo fi(file);
    const QString head = QStringLiteral("A(z) \"%1\" mentés nem készült el a(z) %2 mappában: ")
                             .arg(fi.fileName(), QDir::toNativeSeparators(fi.absolutePath()));
    QString why;
    switch (cause) {
    case WriteCause::DiskFull:
        why = QStringLiteral("megtelt a lemez. Szabadítson fel helyet, vagy válasszon másik mappát!");
        break;
    case WriteCause::NoRight:
        why = QStringLiteral("a mappába nincs joga írni, vagy a mappa írásvédett. Válasszon másik mappát!");
        break;
    case WriteCause::NoFolder:
        why = QStringLiteral("a mappa nem létezik. Válasszon létező mappát!");
        break;
    case WriteCause::Other:
        why = QStringLiteral("a fájl nem írható.");
        break;
    }
    fail(head + why + QStringLiteral(" Az esetleges korábbi, azonos nevű mentés nem változott."),
         QDir::toNativeSeparators(fi.absoluteFilePath()) + QStringLiteral(": ") + words.trimmed());
}

// A restore that could not write the company's database, told by the
// company's database and the backup.
[[noreturn]] void refuseRestore(const QString& database, const QString& file, WriteCause cause, const QString& words)
{
    QString why;
    switch (cause) {
    case WriteCause::DiskFull:
        why = QStringLiteral("megtelt a lemez, amelyen az adatbázis van. Szabadítson fel helyet, és próbálja újra!");
        break;
    case WriteCause::NoRight:
        why = QStringLiteral("az adatbázis mappájába nincs joga írni, vagy a mappa írásvédett.");
        break;
    case WriteCause::NoFolder:
        why = QStringLiteral("az adatbázis mappája nem létezik.");
        break;
    case WriteCause::Other:
        why = QStringLiteral("az adatbázis nem írható.");
        break;
    }
    fail(QStringLiteral("A(z) %1 adatbázis nem tölthető vissza a(z) \"%2\" mentésből: %3 Az adatbázis nem változott.")
             .arg(database, QFileInfo(file).fileName(), why),
         words);
}

QByteArray fileStart(const QString& file, int bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A mentésfájl nem olvasható: %1").arg(file), f.errorString());
    return f.read(bytes);
}

bool isSqliteFile(const QByteArray& start)
{
    return start.startsWith(QByteArrayLiteral("SQLite format 3\0"));
}

bool isPgArchive(const QByteArray& start)
{
    return start.startsWith("PGDMP");
}

QString quoted(const QString& file)
{
    return u'"' + QFileInfo(file).fileName() + u'"';
}

QString tooNew(const QString& file, int version)
{
    return QStringLiteral("A(z) %1 mentés a program újabb változatával készült (adatszerkezet: %2. verzió, ez a "
                          "program a(z) %3. verzióig ismeri). Használja a program újabb változatát!")
        .arg(quoted(file))
        .arg(version)
        .arg(schemaVersion());
}

QString notOurs(const QString& file)
{
    return QStringLiteral("A(z) %1 fájl nem ennek a programnak az adatbázis-mentése (nincs benne a program "
                          "adatszerkezete).")
        .arg(quoted(file));
}

// The refusal of a damaged backup: one sentence naming it, a reason of
// our own under it at most; what the engine found goes to the detail.
[[noreturn]] void damaged(const QString& file, const QString& engineText, const QString& reason)
{
    const QString text =
        QStringLiteral("A(z) %1 mentés sérült vagy nem olvasható, ezért nem tölthető vissza; az adatbázis nem változott.")
            .arg(quoted(file));
    QStringList lines = engineText.trimmed().split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > 20)
        lines = lines.mid(0, 20);
    fail(reason.isEmpty() ? text : text + u'\n' + reason, lines.join(u'\n'));
}

} // namespace server::admin::detail
