/*
 * Switches the user's default printer and puts it back: a cSetDfltPrinter records the default when
 * created, SetPrinterAsDefault changes it through the backend, and the destructor restores the
 * recorded one. The backend is a process-wide shared pointer, created as the CUPS one on first use
 * unless another was set.
 */
#include "cSetDfltPrinter.h"

#include <cups/cups.h>

namespace tools {

namespace {

class CupsBackend : public DefaultPrinterBackend {
public:
    QString defaultPrinter() override
    {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests(&dests);
        const cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests);
        const QString name = d && d->name ? QString::fromUtf8(d->name) : QString();
        cupsFreeDests(n, dests);
        return name;
    }

    bool setDefaultPrinter(const QString& name) override
    {
        if (name.isEmpty())
            return false;
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests(&dests);
        const QByteArray wanted = name.toUtf8();
        cups_dest_t* d = cupsGetDest(wanted.constData(), nullptr, n, dests);
        if (!d) {
            cupsFreeDests(n, dests);
            return false;
        }
        // Exactly one destination keeps is_default. cupsSetDests2 writes the whole list, and
        // success also needs the reread default to equal the name.
        for (int i = 0; i < n; ++i)
            dests[i].is_default = 0;
        d->is_default = 1;
        const int rc = cupsSetDests2(CUPS_HTTP_DEFAULT, n, dests);
        cupsFreeDests(n, dests);
        return rc == 0 && defaultPrinter() == name;
    }
};

std::shared_ptr<DefaultPrinterBackend>& backend()
{
    static std::shared_ptr<DefaultPrinterBackend> b;
    return b;
}

} // namespace

std::shared_ptr<DefaultPrinterBackend> defaultPrinterBackend()
{
    if (!backend())
        backend() = std::make_shared<CupsBackend>();
    return backend();
}

void setDefaultPrinterBackend(std::shared_ptr<DefaultPrinterBackend> b)
{
    backend() = std::move(b);
}

// The backend pointer is held here, so a later setDefaultPrinterBackend does not change the
// backend this object restores through.
cSetDfltPrinter::cSetDfltPrinter() : backend_(defaultPrinterBackend())
{
    initial_ = backend_->defaultPrinter();
    current_ = initial_;
}

cSetDfltPrinter::~cSetDfltPrinter()
{
    // Nothing is written when there was no default at creation, or when it is still the current
    // one.
    SetPrinterAsDefault(initial_);
}

bool cSetDfltPrinter::SetPrinterAsDefault(const QString& DeviceName)
{
    if (DeviceName == current_ && !DeviceName.isEmpty())
        return true;
    if (DeviceName.isEmpty() || !backend_->setDefaultPrinter(DeviceName))
        return false;
    current_ = DeviceName;
    return true;
}

} // namespace tools
