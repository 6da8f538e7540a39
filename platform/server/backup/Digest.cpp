// The digest of an SQLite backup and its trailer: length, SHA-256 and mark
// after the database's last page, written with the backup and checked
// before a restore.

#include "Digest.h"

#include "Internal.h"

#include <sqlite3.h>

namespace server::admin::detail {

// The digest of a backup follows the database's last page inside the file:
// the length of the database in bytes (8, big-endian), its digest (32, see
// RunDigests) and a mark (16). SQLite reads only the pages its header
// counts, so the file stays an ordinary database, and the digest goes with
// it wherever it is copied. A backup of an earlier version has none.
constexpr int kDigestBytes = 32;
constexpr int kTrailerBytes = 8 + kDigestBytes + 16;
const QByteArray kDigestMark = QByteArrayLiteral("vidrol-sha256-v1");

// The database's length by its header (page size times the page count),
// or -1 when the header does not give it (the count not kept valid).
// The page size by the header; -1 when it gives none that SQLite allows.
qint64 headerPageSize(const QByteArray& head)
{
    if (head.size() < 100 || !isSqliteFile(head))
        return -1;
    qint64 pageSize = qint64(quint8(head[16])) << 8 | quint8(head[17]);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return -1;
    return pageSize;
}

qint64 headerLength(const QByteArray& head)
{
    const qint64 pageSize = headerPageSize(head);
    if (pageSize < 0)
        return -1;
    const auto byte = [&](int i) { return quint32(quint8(head[i])); };
    const auto be32 = [&](int i) { return byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3); };
    // The page count holds only while "version valid for" equals the change counter.
    if (be32(24) != be32(92) || be32(28) == 0)
        return -1;
    return pageSize * qint64(be32(28));
}

// The digest of the database's length bytes written after them, at the
// end of out.
void writeTrailer(QFile& out, qint64 length, const QByteArray& digest, const TempTarget& target)
{
    if (digest.isEmpty())
        fail(QStringLiteral("A(z) \"%1\" mentés ellenőrzőösszege nem számítható; a mentés nem készült el.")
                 .arg(QFileInfo(target.file()).fileName()));
    QByteArray t(8, '\0');
    for (int i = 0; i < 8; ++i)
        t[i] = char((quint64(length) >> (56 - 8 * i)) & 0xff);
    t += digest + kDigestMark;
    if (out.write(t) != t.size())
        target.refuse(errno, out.errorString());
}

// The digest of the first length bytes of f, read from where it stands;
// empty when they cannot be read.
QByteArray digestOf(QFile& f, qint64 length)
{
    RunDigests hash;
    for (qint64 at = 0; at < length;) {
        QByteArray run = hash.buffer(int(qMin(kBytesPerRun, length - at)));
        if (f.read(run.data(), run.size()) != run.size())
            return QByteArray();
        at += run.size();
        hash.add(std::move(run));
    }
    return hash.result();
}

// The digest written after the database in the file at path (a backup
// made through the online backup), unless its header does not give the
// database's length.
void appendDigest(const TempTarget& target)
{
    QFile f(target.path());
    if (!f.open(QIODevice::ReadWrite))
        target.refuse(errno, f.errorString());
    const qint64 length = headerLength(f.read(100));
    // Every backup carries its digest (kFirstDigestedVersion).
    if (length < 0 || length != f.size())
        writeTrailer(f, length, QByteArray(), target);
    f.seek(0);
    writeTrailer(f, length, digestOf(f, length), target);
    closeWritten(f, target);
}

// The digest stored with the backup against its content. A file of whole
// pages alone has none: None. Bytes after the last whole page must be
// exactly the trailer, its mark in place, its length that of the pages and
// of the header, and its digest that of the pages: Holds; anything else is
// a damaged backup.
Digest storedDigest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("A mentésfájl nem olvasható: %1").arg(file), f.errorString());
    const qint64 size = f.size();
    const QByteArray head = f.read(100);
    const qint64 pageSize = headerPageSize(head);
    if (pageSize < 0)
        return Digest::Damaged;
    const qint64 pages = size / pageSize * pageSize;
    if (pages == size)
        return Digest::None;
    if (size - pages != kTrailerBytes || !f.seek(pages))
        return Digest::Damaged;
    const QByteArray t = f.read(kTrailerBytes);
    if (t.size() != kTrailerBytes || !t.endsWith(kDigestMark))
        return Digest::Damaged;
    quint64 length = 0;
    for (int i = 0; i < 8; ++i)
        length = length << 8 | quint8(t[i]);
    if (length != quint64(pages) || headerLength(head) != pages)
        return Digest::Damaged;
    f.seek(0);
    const QByteArray digest = digestOf(f, pages);
    if (digest.isEmpty())
        fail(QStringLiteral("A mentés ellenőrzőösszege nem számítható: %1").arg(file));
    return digest == t.mid(8, kDigestBytes) ? Digest::Holds : Digest::Damaged;
}

} // namespace server::admin::detail
