/*
 * Finds the first CD drive and opens its tray. The device set lives in one function-local static,
 * filled with the real Linux sources on first use and replaceable through setCdEszkozok.
 * OpenCdDoor reads the kernel's drive list and the /dev/sr* files through that set, picks one
 * device with elsoCdEszkoz and hands it to the set's kiadas.
 */
#include "CDOPEN.h"

#include "ToolForms.h"

#include "platform/ui/Messages.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tools {

namespace {

CdEszkozok& eszkozok()
{
    static CdEszkozok e = valodiCdEszkozok();
    return e;
}

// sr2 before sr10: by the name without its number, then by the number.
void termeszetesRend(QStringList& nevek)
{
    // The key splits off the trailing digits: "sr10" gives ("sr", 10) and "sr2" gives ("sr", 2),
    // so sr2 sorts first; a name without digits gets number 0.
    const auto kulcs = [](const QString& n) {
        qsizetype i = n.size();
        while (i > 0 && n.at(i - 1).isDigit())
            --i;
        return std::pair(n.left(i), n.mid(i).toLongLong());
    };
    std::sort(nevek.begin(), nevek.end(), [&](const QString& a, const QString& b) { return kulcs(a) < kulcs(b); });
}

} // namespace

CdEszkozok valodiCdEszkozok()
{
    CdEszkozok e;
    e.cdromInfo = [] {
        QFile f(QStringLiteral("/proc/sys/dev/cdrom/info"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    e.srEszkozok = [] {
        QStringList out;
        for (const QString& n : QDir(QStringLiteral("/dev")).entryList({QStringLiteral("sr*")}, QDir::System | QDir::Files))
            out << QStringLiteral("/dev/") + n;
        return out;
    };
    e.kiadas = [](const QString& eszkoz) {
        // Non-blocking, so a drive without a disc opens as well.
        const int fd = ::open(QFile::encodeName(eszkoz).constData(), O_RDONLY | O_NONBLOCK);
        // A device that will not open is skipped, and the eject result is ignored, so no error
        // reaches the operator.
        if (fd < 0)
            return;
        (void)::ioctl(fd, CDROMEJECT, 0);
        ::close(fd);
    };
    return e;
}

void setCdEszkozok(CdEszkozok e)
{
    // Only cdromInfo is tested when deciding whether to restore the real set.
    eszkozok() = e.cdromInfo ? std::move(e) : valodiCdEszkozok();
}

QString elsoCdEszkoz(const QString& cdromInfo, const QStringList& srEszkozok)
{
    static const QRegularExpression sor(QStringLiteral("^drive name:\\s*(.*)$"), QRegularExpression::MultilineOption);
    // Only letters, digits and underscores pass, so a listed name cannot add path parts after
    // "/dev/".
    static const QRegularExpression ervenyes(QStringLiteral("^[A-Za-z0-9_]+$"));
    const QRegularExpressionMatch m = sor.match(cdromInfo);
    if (m.hasMatch()) {
        QStringList nevek;
        // Example: "drive name:\tsr1\tsr0" gives sr1 and sr0, sorted to sr0, so the result is
        // "/dev/sr0".
        for (const QString& n : m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (ervenyes.match(n).hasMatch())
                nevek << n;
        termeszetesRend(nevek);
        if (!nevek.isEmpty())
            return QStringLiteral("/dev/") + nevek.first();
    }
    QStringList sr = srEszkozok;
    termeszetesRend(sr);
    // value(0) gives "" for an empty list, which OpenCdDoor reports as no drive.
    return sr.value(0);
}

void OpenCdDoor()
{
    CdEszkozok& e = eszkozok();
    const QString eszkoz = elsoCdEszkoz(e.cdromInfo(), e.srEszkozok());
    if (eszkoz.isEmpty()) {
        ui::info(QStringLiteral("No CD drives were detected"), QStringLiteral("Oops!"));
        return;
    }
    e.kiadas(eszkoz);
}

VIDROL_REGISTER_TOOL_ROUTINE(OpenCdDoor, OpenCdDoor);

} // namespace tools
