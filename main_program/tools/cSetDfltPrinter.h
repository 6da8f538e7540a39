#pragma once

#include <QString>
#include <memory>

namespace tools {

// The user's default printer of the system (CUPS: the default destination
// of the user's lpoptions). Tests put a fake in place: the real one
// changes the machine's printers.
class DefaultPrinterBackend {
public:
    virtual ~DefaultPrinterBackend() = default;
    // "" when there is no default.
    virtual QString defaultPrinter() = 0;
    // False for an unknown printer or when the default cannot be written.
    virtual bool setDefaultPrinter(const QString& name) = 0;
};

std::shared_ptr<DefaultPrinterBackend> defaultPrinterBackend();
// An empty pointer restores the CUPS backend.
void setDefaultPrinterBackend(std::shared_ptr<DefaultPrinterBackend> backend);

// Makes a printer the user's default and, when destroyed, makes the one
// that was the default at its creation the default again.
class cSetDfltPrinter {
public:
    cSetDfltPrinter();
    ~cSetDfltPrinter();
    cSetDfltPrinter(const cSetDfltPrinter&) = delete;
    cSetDfltPrinter& operator=(const cSetDfltPrinter&) = delete;

    // True when the printer is the default afterwards (also when it already
    // was); false for an empty or unknown name, and when nothing changed.
    bool SetPrinterAsDefault(const QString& DeviceName);

private:
    std::shared_ptr<DefaultPrinterBackend> backend_;
    QString initial_;
    QString current_;
};

} // namespace tools
