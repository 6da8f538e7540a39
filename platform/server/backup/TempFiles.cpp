// The temporary file of a backup, the staged copy of a restore, and the
// leftovers of both cut short: those of this computer whose process is
// gone; and closing a written file with every failure seen.

#include "Internal.h"

#include <QSysInfo>
#include <csignal>
#include <sys/stat.h>

namespace server::admin::detail {

// This computer in the name of a partial backup: [A-Za-z0-9-] only.
QString hostTag()
{
    QString h = QSysInfo::machineHostName().section(u'.', 0, 0).left(32);
    h.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-'; });
    return h;
}

namespace {

// A partial backup: ".<target>.<pid>-<6 hex>@<host>.tmp" (older ones
// without "@<host>").
const QRegularExpression& partialName()
{
    static const QRegularExpression re(
        QStringLiteral("^\\..+\\.(\\d+)-[0-9a-f]{6}(?:@([A-Za-z0-9-]*))?\\.tmp$"));
    return re;
}

// A staged copy: ".<database>.sqlite.<pid>-<6 hex>@<host>.visszatoltes".
const QRegularExpression& stagedName()
{
    static const QRegularExpression re(
        QStringLiteral("^\\..+\\.sqlite\\.(\\d+)-[0-9a-f]{6}@([A-Za-z0-9-]*)\\.visszatoltes$"));
    return re;
}

bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// The entries of folder that name, by re (the process in its first group,
// the computer in its second), a process of this computer that is gone
// (killed or crashed midway); a running one of another program keeps its own.
QStringList staleEntries(const QDir& folder, const QRegularExpression& re, const QStringList& patterns, QDir::Filters kind)
{
    const QString here = hostTag();
    QStringList out;
    for (const QString& name : folder.entryList(patterns, kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = re.match(name);
        if (!m.hasMatch())
            continue;
        if (m.capturedLength(2) > 0 && m.captured(2) != here)
            continue;
        if (processGone(m.captured(1).toLongLong()))
            out << folder.filePath(name);
    }
    return out;
}

} // namespace

// Partial backups of this computer in folder whose process is gone.
void removeStalePartials(const QString& folder)
{
    for (const QString& path : staleEntries(QDir(folder), partialName(), {QStringLiteral(".*.tmp")}, QDir::Files))
        QFile::remove(path);
}

StagedCopy::StagedCopy(const QString& dataFolder, const QString& database, const QString& backupFile)
{
    const QDir dir(dataFolder);
    folder_ = dir.absoluteFilePath(QStringLiteral(".%1.sqlite.%2-%3@%4.visszatoltes")
                                       .arg(database)
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'))
                                       .arg(hostTag()));
    const auto refuse = [&](int err) {
        const WriteCause cause = causeOfErrno(err);
        refuseRestore(database, backupFile, cause, folder_ + QStringLiteral(": ") + systemWords(err));
    };
    if (::mkdir(QFile::encodeName(folder_).constData(), 0700) != 0) {
        const int err = errno;
        folder_.clear();
        refuse(err);
    }
    file_ = QDir(folder_).filePath(database + QStringLiteral(".sqlite"));
    const int fd = ::open(QFile::encodeName(file_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        QDir(folder_).removeRecursively();
        folder_.clear();
        refuse(err);
    }
    ::close(fd);
}

StagedCopy::~StagedCopy()
{
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

// Staged copies in dataFolder of restores of this computer whose process is gone.
void removeStaleStagedCopies(const QString& dataFolder)
{
    for (const QString& path : staleEntries(QDir(dataFolder), stagedName(), {QStringLiteral(".*.visszatoltes")}, QDir::Dirs))
        QDir(path).removeRecursively();
}

// A written file closed, its buffered bytes and the close itself checked
// (a full disk or a network folder may tell only then).
void closeWritten(QFile& f, const TempTarget& target)
{
    const bool flushed = f.flush();
    int err = flushed ? 0 : errno;
    const int fd = f.handle();
    const int dup = fd >= 0 ? ::dup(fd) : -1;
    f.close();
    if (!err && f.error() != QFileDevice::NoError)
        err = errno;
    const bool closed = f.error() == QFileDevice::NoError && (dup < 0 || ::close(dup) == 0);
    if (!err && !closed)
        err = errno;
    if (!flushed || !closed)
        target.refuse(err, f.errorString());
}

} // namespace server::admin::detail
