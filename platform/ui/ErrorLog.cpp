/*
 * Appends one line per failure to a log file set at run time, with password values blanked. The
 * last logged detail is kept in g_lastDetail so that an identical next detail is skipped. Setting
 * the file or calling failureTold clears it. The file is opened without following links and
 * written only when it is a regular file owned by the user.
 */
#include "ErrorLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {
namespace {

QString g_file;
QString g_lastDetail;

QString oneLine(QString s)
{
    // "\r\n" is replaced first, so a Windows line break becomes one " / " rather than two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" / "));
    s.replace(u'\n', QLatin1String(" / "));
    s.replace(u'\r', QLatin1String(" / "));
    return s.trimmed();
}

// Every folder the log's path makes is the user's alone.
bool makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    // Parents are made first, recursing up to the root, where absolutePath returns the folder
    // itself.
    if (parent != folder && !makeFolder(parent))
        return false;
    // EEXIST covers a folder made between the check and mkdir.
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

void setErrorLogFile(const QString& path)
{
    g_file = path;
    g_lastDetail.clear();
}

QString errorLogFile()
{
    return g_file;
}

void failureTold()
{
    g_lastDetail.clear();
}

QString withoutPasswords(const QString& text)
{
    static const QRegularExpression password(
        QStringLiteral("(password\\s*=\\s*)(\"(?:[^\"]|\"\")*\"|'(?:[^']|'')*'|[^;\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(password, QStringLiteral("\\1***"));
    return out;
}

void logFailure(const QString& told, const QString& detail, const QString& source)
{
    // An empty detail never counts as a repeat.
    if (g_file.isEmpty() || (!detail.isEmpty() && detail == g_lastDetail))
        return;
    // The detail is remembered before the open, so it is skipped next time even if this write
    // fails.
    g_lastDetail = detail;
    if (!makeFolder(QFileInfo(g_file).absolutePath()))
        return;
    const QByteArray name = QFile::encodeName(g_file);
    // Never through a link someone else put in its place.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) {
        // A file that others can read or write is narrowed to 0600 before the line goes in.
        if ((st.st_mode & 0077) != 0)
            ::fchmod(fd, 0600);
        QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!source.isEmpty())
            line += QStringLiteral(" [%1]").arg(oneLine(source));
        line += u' ' + oneLine(told);
        if (!detail.isEmpty())
            line += QStringLiteral(" | ") + oneLine(detail);
        const QByteArray bytes = withoutPasswords(line).toUtf8() + '\n';
        qsizetype done = 0;
        // The loop continues after short writes and retries on EINTR; any other error or a
        // zero-byte write stops it.
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
    }
    ::close(fd);
}

} // namespace ui
