/*
 * Restricts the user's files to the user at start-up. It sets umask 077, walks the data folder and
 * removes the group and others permissions from the user's own entries, then deletes leftover pass
 * files from the temporary folder.
 */
#include "MaganFajlok.h"

#include "platform/components/SqlServerValaszto.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace Vidrol {

namespace {

void szukit(const QString& ut)
{
    const QByteArray nev = QFile::encodeName(ut);
    struct stat st {};
    // Entries that cannot be stat'ed, symbolic links and entries owned by another user are left
    // untouched.
    if (::lstat(nev.constData(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::getuid())
        return;
    const mode_t jog = st.st_mode & 07777;
    // Examples: 0644 becomes 0600 and 0755 becomes 0700; 0664 (group-writable) and 0600 (already
    // private) are left as they are.
    if ((jog & (S_IRWXG | S_IRWXO)) == 0 || (jog & S_IWGRP))
        return;
    ::chmod(nev.constData(), jog & ~mode_t(S_IRWXG | S_IRWXO));
}

// Pass files (vidrol-pgpass-*) of an older version, killed while it ran a
// server tool: the password in clear in the shared temporary folder.
void regiJelszofajlok()
{
    const QDir tmp(QDir::tempPath());
    // Hidden and system entries are listed too, since the pattern must match every such file.
    for (const QString& f : tmp.entryList({QStringLiteral("vidrol-pgpass-*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st {};
        const QByteArray ut = QFile::encodeName(tmp.filePath(f));
        // Only regular files of this user are unlinked; a link or another user's file with the
        // same name stays.
        if (::lstat(ut.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            ::unlink(ut.constData());
    }
}

} // namespace

void adatmappaSzukitese(const QString& mappa)
{
    struct stat st {};
    // A path that is missing or is not a directory, including a link to one, does nothing.
    if (::lstat(QFile::encodeName(mappa).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    szukit(mappa);
    QDirIterator it(mappa, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        szukit(it.next());
}

void maganFajlok()
{
    ::umask(077);
    adatmappaSzukitese(components::valaszto::alapAdatmappa());
    regiJelszofajlok();
}

} // namespace Vidrol
