/*
 * Supplies the upload library: the factory set by tests when there is one, else NincsFeltoltes,
 * which sends nothing.
 */
#include "DorKuld.h"

#include "platform/ui/Messages.h"

#include <QWidget>

namespace tools {

namespace {

class NincsFeltoltes : public DorKuldInterface {
public:
    qint32 DorKuld(quintptr ablak, const QString&, const QString&, const QString&, const QString&, const QString&,
                   const QString&, const QString&, const QString&, const QString&, qint32) override
    {
        // The owner is looked up from the window handle; a handle that matches no widget gives a
        // null owner.
        ui::info(nincsFeltoltesSzoveg(), QStringLiteral("Üzenet"), QWidget::find(WId(ablak)));
        // The caller counts 0 as success.
        return 0;
    }
};

DorKuldFactory& factory()
{
    static DorKuldFactory f;
    return f;
}

} // namespace

QString nincsFeltoltesSzoveg()
{
    return QStringLiteral("Ebben a rendszerben nincs internetes feltöltési szolgáltatás, a mentés nem lett elküldve. "
                          "A mentésfájlt más úton (például adathordozón) juttassa el a címzetthez.");
}

std::unique_ptr<DorKuldInterface> createDorKuld()
{
    // An empty factory falls through to the built library.
    if (factory())
        return factory()();
    return std::make_unique<NincsFeltoltes>();
}

void setDorKuldFactory(DorKuldFactory f)
{
    factory() = std::move(f);
}

} // namespace tools
