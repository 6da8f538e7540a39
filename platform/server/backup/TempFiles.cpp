// The temporary file of a backup and the leftovers of backups cut short:
// partial files of this computer whose process is gone, and closing a
// written file with every failure seen.

#include "Internal.h"

#include <QSysInfo>
#include <csignal>

namespace server::admin::detail {

// This computer in the name of a partial backup: [A-Za-z0-9-] only.
QString hostTag()
{
    QString h = QSysInfo::machineHostName().section(u'.', 0, 0).left(32);
    h.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-'; });
    return h;
}

// A partial backup: ".<target>.<pid>-<6 hex>@<host>.tmp" (older ones
// without "@<host>").
const QRegularExpression& partialName()
{
    static const QRegularExpression re(
        QStringLiteral("^\\..+\\.(\\d+)-[0-9a-f]{6}(?:@([A-Za-z0-9-]*))?\\.tmp$"));
    return re;
}

bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Partial backups of this computer in folder whose process is gone (killed
// or crashed midway); a running backup of another program keeps its file.
void removeStalePartials(const QString& folder)
{
    const QDir dir(folder);
    const QString here = hostTag();
    for (const QString& name : dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = partialName().match(name);
        if (!m.hasMatch())
            continue;
        if (m.capturedLength(2) > 0 && m.captured(2) != here)
            continue;
        if (processGone(m.captured(1).toLongLong()))
            QFile::remove(dir.filePath(name));
    }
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
