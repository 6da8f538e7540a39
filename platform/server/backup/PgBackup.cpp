// The PostgreSQL backup (a pg_dump archive) and the check of an archive
// before a restore: this system's, of a schema version this program knows,
// its company and when it was made; the PostgreSQL part of EngineBackup.

#include "Internal.h"

#include "../EngineBackup.h"

#include "../Schema.h"

#include <QDateTime>

namespace server::admin::detail {

int pgTableCount(ado::Connection& master, const QString& database)
{
    auto cn = master.connectionTo(database);
    cn->open();
    const int n = cn->execute(QStringLiteral("select count(*) from pg_tables where schemaname = 'public'")).value(0).toInt();
    cn->close();
    return n;
}

void backupPg(ado::Connection& master, const QString& database, const QString& file, const BackupProgress& progress)
{
    const QString dump = pgTool("pg_dump");
    checkToolVersion(master, dump);
    // The table count is at least 1, so an empty database still gives tableProgress a positive
    // total to measure the dump's verbose lines against.
    const int tables = qMax(1, pgTableCount(master, database));
    // pg_dump writes to target.path(), not to file itself; commit() is reached only after the exit
    // code has been checked.
    TempTarget target(file);
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--verbose"),
                     QStringLiteral("--file=") + target.path()};
    args << pgConnectionArgs(master) << QStringLiteral("--dbname=") + database;
    // Progress comes from pg_dump's verbose lines that start with "dumping contents of table",
    // counted against the table count.
    const ToolRun r = runTool(dump, args, toolEnvironment(master.passwordForServerTools()),
                              tableProgress(QStringLiteral("dumping contents of table"), tables, progress));
    if (r.exitCode != 0) {
        // The tool names the temporary file; the operator knows the chosen one.
        ToolRun shown = r;
        for (QString& l : shown.errors)
            l.replace(target.path(), target.file());
        // A failure whose words causeOfWords recognises as a known write cause goes to
        // target.refuse first. Any other failure falls through to the generic toolFailed message.
        if (const WriteCause cause = causeOfWords(toolText(shown)); cause != WriteCause::Other)
            target.refuse(cause, toolText(shown));
        toolFailed(QStringLiteral("A(z) \"%1\" mentés nem készült el.").arg(QFileInfo(file).fileName()), shown);
    }
    target.commit();
    report(progress, 100);
}

// A value of pg_restore's COPY text: \N is null, backslash escapes as
// COPY writes them.
QString copyText(const QByteArray& field)
{
    // A whole field of \N is SQL null. Otherwise each backslash pair is decoded, for example
    // "a\tb" gives a, a tab, b. An unknown escape keeps its second character, and a lone trailing
    // backslash stays as it is.
    if (field == "\\N")
        return QString();
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            const char n = field[++i];
            c = n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 'b' ? '\b' : n == 'f' ? '\f' : n == 'v' ? '\v' : n;
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

// ";     Archive created at 2026-12-16 20:23:49 UTC" of pg_restore --list.
QDateTime archiveMade(const QByteArray& list)
{
    // Only the first 4096 bytes of the --list output are searched. If there is no match, the
    // result is an invalid QDateTime.
    static const QRegularExpression re(QStringLiteral("Archive created at (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(list.left(4096)));
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QDateTime();
}

BackupInfo checkPg(const QString& file, int* tableCount)
{
    // SQLite is tested before the pg_dump signature, so a SQLite backup gets its own message
    // rather than the generic "not a PostgreSQL backup" one.
    const QByteArray start = fileStart(file, 16);
    if (isSqliteFile(start))
        fail(QStringLiteral("A(z) %1 fájl SQLite adatbázis mentése; PostgreSQL-kiszolgálóra nem tölthető vissza.")
                 .arg(quoted(file)));
    if (!isPgArchive(start))
        fail(QStringLiteral("A(z) %1 fájl nem PostgreSQL-mentés (pg_dump archívum).").arg(quoted(file)));
    const QString restoreTool = pgTool("pg_restore");
    // The environment gets no password, because --list and the --file=- run below only read the
    // archive file.
    const QProcessEnvironment env = toolEnvironment(QString());
    const ToolRun list = runTool(restoreTool, {QStringLiteral("--list"), file}, env);
    if (list.exitCode != 0)
        damaged(file, toolText(list));
    int tables = 0;
    bool hasVersion = false;
    // Only TOC entries of type TABLE DATA are counted; lines starting with ';' are header
    // comments. The archive counts as this system's only if x_schemaver has such an entry.
    for (const QByteArray& l : list.out.split('\n')) {
        if (l.startsWith(';') || !l.contains(" TABLE DATA "))
            continue;
        ++tables;
        if (l.contains(" x_schemaver "))
            hasVersion = true;
    }
    if (!hasVersion)
        fail(notOurs(file));
    // The data of the two tables goes to stdout as COPY text, which the loop below parses.
    const ToolRun data = runTool(restoreTool,
                                 {QStringLiteral("--data-only"), QStringLiteral("--table=x_schemaver"),
                                  QStringLiteral("--table=x_vallalat"), QStringLiteral("--file=-"), file},
                                 env);
    if (data.exitCode != 0)
        damaged(file, toolText(data));
    int version = 0;
    QString company;
    enum { None, Versions, Companies } in = None;
    int companyColumn = -1;
    for (const QByteArray& l : data.out.split('\n')) {
        // The column list of a COPY header has its spaces and quotes removed. For example, COPY
        // public.x_vallalat (id, "vallnev") FROM stdin; gives ["id","vallnev"], so companyColumn
        // is 1.
        if (l.startsWith("COPY ")) {
            const QList<QByteArray> columns =
                l.mid(l.indexOf('(') + 1, l.indexOf(')') - l.indexOf('(') - 1).replace(' ', "").replace('"', "").split(',');
            if (l.contains("x_schemaver")) {
                in = Versions;
            } else if (l.contains("x_vallalat")) {
                in = Companies;
                companyColumn = int(columns.indexOf("vallnev"));
            }
            continue;
        }
        if (in == None)
            continue;
        // A line of \. ends the current COPY block, and the lines after it are ignored until the
        // next COPY header.
        if (l == "\\.") {
            in = None;
            continue;
        }
        // The version is the largest first column among the x_schemaver rows, so rows 3 and 5 give
        // 5. The company comes from the first x_vallalat row that yields a non-null name.
        if (in == Versions)
            version = qMax(version, l.split('\t').value(0).toInt());
        else if (companyColumn >= 0 && company.isNull())
            company = copyText(l.split('\t').value(companyColumn));
    }
    // No rows, or a non-numeric first column, leaves the version at 0. Versions older than
    // schemaVersion() pass; only newer ones are refused.
    if (version <= 0)
        fail(notOurs(file));
    if (version > schemaVersion())
        fail(tooNew(file, version));
    // tableCount is optional: check passes null and restore passes a counter.
    if (tableCount)
        *tableCount = tables;
    BackupInfo info;
    info.schemaVersion = version;
    info.company = company;
    info.made = archiveMade(list.out);
    return info;
}

} // namespace server::admin::detail

namespace server::admin {

namespace {

using namespace detail;

// The class holds no state, and postgresBackup hands out its single static instance.
class PgEngineBackup final : public EngineBackup {
public:
    void backup(ado::Connection& master, const QString& database, const QString& file,
                const BackupProgress& progress) const override
    {
        backupPg(master, database, file, progress);
    }
    // The third parameter is unused. The engine is taken from the master connection's driver.
    BackupInfo check(ado::Connection& master, const QString& file, const QString&) const override
    {
        BackupInfo info = checkPg(file, nullptr);
        info.engine = master.driver().engine();
        return info;
    }
    void admitRestore(ado::Connection& master, const QString& database, const QString&) const override
    {
        requireRestoreRights(master, database);
    }
    // The archive is read again in any case: its table count drives the progress.
    void restore(ado::Connection& master, const QString& database, const QString& file, const BackupInfo&,
                 const BackupProgress& progress) const override
    {
        // The BackupInfo handed to restore is ignored. A file that no longer passes checkPg stops
        // the restore before restorePg starts.
        int tables = 0;
        BackupInfo info = checkPg(file, &tables);
        info.engine = master.driver().engine();
        restorePg(master, database, file, info, tables, progress);
    }
    // force is false here, so a leftover database that a session still holds stays for a later
    // restore.
    void clearLeftovers(ado::Connection& master) const override { detail::clearLeftovers(master, false); }
};

} // namespace

const EngineBackup& postgresBackup()
{
    // A function-local static is initialised once, on the first call, and the language makes that
    // initialisation thread-safe.
    static const PgEngineBackup b;
    return b;
}

} // namespace server::admin
