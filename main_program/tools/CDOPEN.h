#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The CD tray: "K&ávészünet" of the service menu opens the tray of the
// first CD drive.
namespace tools {

// Where the drives are found and how a tray is opened; tests put their own.
struct CdEszkozok {
    // The kernel's list of CD drives (/proc/sys/dev/cdrom/info); "" when
    // there is none.
    std::function<QString()> cdromInfo;
    // The device files /dev/sr*.
    std::function<QStringList()> srEszkozok;
    // Opens the tray of a device; failures stay silent.
    std::function<void(const QString& eszkoz)> kiadas;
};
CdEszkozok valodiCdEszkozok();
// An empty set restores the real one.
void setCdEszkozok(CdEszkozok e);

// The first CD device: the lowest-numbered drive of the kernel's list
// (the list names the newest first), else the lowest /dev/sr*; "" for none.
QString elsoCdEszkoz(const QString& cdromInfo, const QStringList& srEszkozok);

// Opens the tray; without a drive it says "No CD drives were detected".
void OpenCdDoor();

} // namespace tools
